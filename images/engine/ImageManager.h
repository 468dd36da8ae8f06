#pragma once

struct FIBITMAP;
struct tiff;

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
};

}  // namespace TzImage
