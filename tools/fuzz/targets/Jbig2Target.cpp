// JBIG2 files through the program's JBIG2 plug-in: the page count and each page decoded into
// a FreeImage bitmap, under small ceilings so that an input's claimed size costs nothing.
#include <FreeImage.h>

#include "images/engine/ImageLibrary.h"
#include "images/engine/TzImageFIImpl.h"
#include "images/engine/jbig2/Jbig2Codec.h"
#include "tools/fuzz/targets/FuzzTargets.h"

namespace fuzz {

namespace {
constexpr int kMaxPages = 4;
constexpr std::uint64_t kMaxPixels = 1u << 22;
}  // namespace

void fuzzJbig2(const std::uint8_t* data, std::size_t size) {
    static const bool started = [] {
        StartImageLibrary();
        JBIG2::SetCodecLimits(kMaxPixels, std::size_t(64) << 20);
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
            FUZZ_CHECK(std::uint64_t(FreeImage_GetWidth(bitmap)) * FreeImage_GetHeight(bitmap) <= kMaxPixels);
            FreeImage_UnlockPage(pages, bitmap, FALSE);
        }
        FreeImage_CloseMultiBitmap(pages, 0);
    }
    FreeImage_CloseMemory(memory);
}

}  // namespace fuzz
