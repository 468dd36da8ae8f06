// JBIG2 files through the program's JBIG2 plug-in: the page count and each page decoded into
// a FreeImage bitmap, under the product's ceilings, so that a file costing many times what a
// page of its size costs shows as a slow input (under ceilings a hundred times lower it would
// take a hundredth of the time, within the unit's).
#include <FreeImage.h>

#include "images/engine/ImageLibrary.h"
#include "images/engine/TzImageFIImpl.h"
#include "images/engine/jbig2/Jbig2Codec.h"
#include "platform/jbig2/Jbig2.h"
#include "tools/fuzz/targets/FuzzTargets.h"

namespace fuzz {

namespace {
constexpr int kMaxPages = 4;
}  // namespace

void fuzzJbig2(const std::uint8_t* data, std::size_t size) {
    static const bool started = [] {
        StartImageLibrary();
        const plat::jbig2::Limits product;
        JBIG2::SetCodecLimits(product.maxPagePixels, product.maxMemoryBytes);
        return true;
    }();
    (void)started;
    const auto format = FREE_IMAGE_FORMAT(g_fifJBIG2);
    FIMEMORY* memory = FreeImage_OpenMemory(const_cast<BYTE*>(data), DWORD(size));
    FIMULTIBITMAP* pages = FreeImage_LoadMultiBitmapFromMemory(format, memory, 0);
    if (pages) {
        const int count = FreeImage_GetPageCount(pages);
        FUZZ_CHECK(count >= 0);
        for (int page = 0; page < count && page < kMaxPages; ++page) {
            FIBITMAP* bitmap = FreeImage_LockPage(pages, page);
            if (!bitmap) continue;
            FUZZ_CHECK(FreeImage_GetBPP(bitmap) == 1);
            FUZZ_CHECK(plat::jbig2::PagePixels(FreeImage_GetWidth(bitmap), FreeImage_GetHeight(bitmap)) <=
                       JBIG2::PagePixelCeiling());
            FreeImage_UnlockPage(pages, bitmap, FALSE);
        }
        FreeImage_CloseMultiBitmap(pages, 0);
    }
    FreeImage_CloseMemory(memory);
}

}  // namespace fuzz
