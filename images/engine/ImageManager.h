#pragma once
#include <string>

#include "foundation/imaging/DibApi.h"
#include "images/engine/Geometry.h"

struct FIBITMAP;
struct tiff;
namespace pub4compat {
class CPdfExportOptions;
}

namespace TzImage {

// Static image helpers that the image, the plug-ins and the conversions share.
class CImageManager {
public:
    CImageManager() = delete;

    // Records the page's source resolution as the double metadata tag "OriginalRes".
    static void SetOriginalRes(FIBITMAP* page, double resolution);
    // True when directory `page` of the open TIFF is a 1-bit CCITT group 3 or 4 page with
    // min-is-black photometry (FreeImage shows those inverted).
    static bool IsMinIsBlackFaxPage(int page, struct tiff* file);
    static bool IsMinIsBlackFaxPageInFile(int page, const char* path);
    // The PDF display resolution / 72 from the transcript manager's image settings; read once
    // at start-up.
    static float ReadPdfDisplayResScale();

    // Conversions between image files. Names are system names (plat::fs maps them to the host).

    // Every page of a portable exhibit as images of the extension's format in `folder`: one
    // multi-page file for TIFF, else name.ext, name-2.ext ... (name-1.ext first with
    // alwaysNumber). progress, when given, hears each zero-based page. 1 when all were saved.
    static int SavePEXAs(const std::string& source, const std::string& folder, const std::string& name,
                         const std::string& extension, void (*progress)(short page, void* context),
                         void* context, bool alwaysNumber);
    // One page of a PDF file as folder\p<page>.jpg or .tif under the export options;
    // FreeImage's save result, 0 when nothing was saved (outPath then stays as it was).
    static int SavePdfPageBackwardsCompatability(const std::string& source, const std::string& folder,
                                                 std::string& outPath, int page,
                                                 pub4compat::CPdfExportOptions& options);
    // A region of a page bitmap of 24 bits or more, saved as 24 bits to the path's format;
    // the whole bitmap when the region cannot be cut and wholeOnCropFailure. 0 on failure.
    static int SaveBitmapRegion(const HDIB& bitmap, const RectF& region, const std::string& path,
                                bool wholeOnCropFailure);
    static int SaveBitmapRegion(const DibCanvas& bitmap, const RectF& region, const std::string& path,
                                bool wholeOnCropFailure);
};

}  // namespace TzImage
