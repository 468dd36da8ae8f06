// Image files of every format the image engine opens (FreeImage's, PDF and portable exhibits
// through the program's plug-ins), loaded page by page through the paged image.
#include <FreeImage.h>
#include <tiffio.h>

#include "images/engine/ImageLibrary.h"
#include "images/engine/Plugins.h"
#include "images/engine/TzImageFIImpl.h"
#include "images/engine/jbig2/Jbig2Codec.h"
#include "platform/pdf/Pdf.h"
#include "tools/fuzz/targets/FuzzTargets.h"
#include "tools/fuzz/targets/FuzzWorkspace.h"

namespace fuzz {

namespace {
// Pages and pixels beyond these are not loaded: their size says nothing about the parsing.
constexpr int kMaxPages = 8;
constexpr unsigned kMaxPixels = 1u << 22;

// FreeImage's header-only load, where the format has one: false for a raster too large.
bool smallEnough(const std::string& path) {
    const FREE_IMAGE_FORMAT format = FreeImage_GetFileType(path.c_str(), 0);
    if (format == FIF_UNKNOWN || format == g_fifPDF || format == g_fifPEX) return true;
    if (!FreeImage_FIFSupportsNoPixels(format)) return true;
    FIBITMAP* header = FreeImage_Load(format, path.c_str(), FIF_LOAD_NOPIXELS);
    if (!header) return true;
    const bool small = std::uint64_t(FreeImage_GetWidth(header)) * FreeImage_GetHeight(header) <= kMaxPixels;
    FreeImage_Unload(header);
    return small;
}
}  // namespace

void fuzzImagePages(const std::uint8_t* data, std::size_t size) {
    static const bool started = [] {
        TIFFSetWarningHandler(nullptr);
        TIFFSetErrorHandler(nullptr);
        StartImageLibrary();
        g_nPdfPixelCeiling = kMaxPixels;
        g_nPexPixelLimit = kMaxPixels;
        JBIG2::SetCodecLimits(kMaxPixels, std::size_t(64) << 20);
        // A PDF whose repair runs long ends its check process within the unit's time.
        plat::pdf::OpenLimits limits = plat::pdf::openLimits();
        limits.seconds = 3;
        limits.memoryMegabytes = 256;
        plat::pdf::setOpenLimits(limits);
        return true;
    }();
    (void)started;
    Workspace workspace;
    const std::string path = workspace.writeInput("input.img", data, size);
    if (!smallEnough(path)) return;
    CTzImageFIImpl image(true);
    if (!image.Load(path, 0)) return;
    FUZZ_CHECK(image.GetPageCount() >= 0);
    for (int page = 0; page < image.GetPageCount() && page < kMaxPages; ++page) {
        image.SetPage(page);
        if (!image.IsLoaded()) continue;
        const TzImage::SizeF pixels = image.GetSize();
        FUZZ_CHECK(pixels.Width > 0 && pixels.Height > 0);
        const TzImage::SizeF res = image.GetRes();
        FUZZ_CHECK(res.Width > 0 && res.Height > 0);
        std::shared_ptr<const CPagePicture> picture = image.GetPagePicture();
        FUZZ_CHECK(picture != nullptr);
        FUZZ_CHECK(picture->Width() == int(pixels.Width));
        picture->PixelArgb(picture->Width() - 1, picture->Height() - 1);
    }
}

}  // namespace fuzz
