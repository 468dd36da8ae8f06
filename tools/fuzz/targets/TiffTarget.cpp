// TIFF images opened from memory and read as an RGBA raster.
#include <tiffio.h>

#include <vector>

#include "foundation/imaging/TiffMemory.h"
#include "tools/fuzz/targets/FuzzTargets.h"

namespace fuzz {

namespace {
// Rasters beyond this are not read: their size says nothing about the parsing.
constexpr std::uint64_t kMaxPixels = 1u << 20;
}  // namespace

void fuzzTiff(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = [] {
        TIFFSetWarningHandler(nullptr);
        TIFFSetErrorHandler(nullptr);
        return true;
    }();
    (void)quiet;
    TIFF* tiff = OpenTiffFromMemory(data, size);
    if (!tiff) return;
    std::uint32_t width = 0, height = 0;
    std::vector<std::uint32_t> raster;
    ReadTiffRgba(tiff, kMaxPixels, width, height, raster);
    TIFFClose(tiff);
    // The memory source is single-use per open; a second open must start afresh.
    if (TIFF* second = OpenTiffFromMemory(data, size)) TIFFClose(second);
}

}  // namespace fuzz
