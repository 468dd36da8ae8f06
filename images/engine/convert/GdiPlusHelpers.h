#pragma once
#include <memory>
#include <string>

#include "images/engine/Geometry.h"

namespace TzImage {

class ArgbBitmap;

// The picture side of copying and dragging an image selection: the selection cut out of the
// page at the size the user saw it, and the RTF picture group of a picture.
class CImageManagerGdiPlusBase {
public:
    CImageManagerGdiPlusBase() = delete;

    // The part of the page shown at cropOrigin with cropSize while the page was drawn at
    // scaledSize: that part is cut at the page's own resolution and only it is scaled, so a
    // deep zoom costs no more than the selection. Null when a size is below 1 pixel or no
    // memory can be had.
    static std::shared_ptr<ArgbBitmap> CropGdipBitmap(const ArgbBitmap& source, const SizeF& scaledSize,
                                                      const PointF& cropOrigin, const SizeF& cropSize);
    // True when a PNG writer is there; `format` receives its FreeImage format id.
    static bool GetPngEncoderClsid(int& format);
    // "{\pict\pngblip " + the picture as a PNG file in upper-case hexadecimal + "}"; no digits
    // when no PNG can be written.
    static std::string ToRtfPngPicture(const ArgbBitmap& bitmap);
    // prefix, two upper-case hexadecimal digits per byte, suffix.
    static std::string AppendHex(const std::string& prefix, const unsigned char* data, unsigned count,
                                 const std::string& suffix);
};

}  // namespace TzImage
