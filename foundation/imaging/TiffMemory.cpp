#include "foundation/imaging/TiffMemory.h"

#include <tiffio.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

// The buffer being read. libtiff hands its client handle to every procedure, but the
// memory source is one record for the process, so the handle is not used.
struct MemorySource {
    const unsigned char* data = nullptr;
    toff_t size = 0;
    toff_t position = 0;
};

MemorySource g_source;

tmsize_t ReadProc(thandle_t, void* buffer, tmsize_t count) {
    if (count <= 0 || g_source.position >= g_source.size) return 0;
    const toff_t left = g_source.size - g_source.position;
    const toff_t n = std::min<toff_t>(static_cast<toff_t>(count), left);
    std::memcpy(buffer, g_source.data + g_source.position, n);
    g_source.position += n;
    return static_cast<tmsize_t>(n);
}

tmsize_t WriteProc(thandle_t, void*, tmsize_t) {
    return 0;
}

toff_t SeekProc(thandle_t, toff_t offset, int whence) {
    if (offset == static_cast<toff_t>(-1)) return static_cast<toff_t>(-1);
    switch (whence) {
        case SEEK_CUR:
            g_source.position += offset;
            break;
        case SEEK_END: {
            // The offset is signed in intent: size + offset, but never past the end.
            const toff_t target = g_source.size + offset;
            g_source.position = static_cast<std::int64_t>(offset) > 0 ? g_source.size : target;
            break;
        }
        default:
            g_source.position = offset;
            break;
    }
    return g_source.position;
}

toff_t SizeProc(thandle_t) {
    return g_source.size;
}

int CloseProc(thandle_t) {
    g_source = MemorySource{};
    return 0;
}

// The buffer is handed to libtiff as a read-only mapping, as it maps a file it opens itself: read
// unmapped, libtiff's RGBA reader refuses an uncompressed tile ("Invalid tile byte count").
int MapProc(thandle_t, void** base, toff_t* size) {
    *base = const_cast<unsigned char*>(g_source.data);
    *size = g_source.size;
    return 1;
}

void UnmapProc(thandle_t, void*, toff_t) {}

// The largest strip or tile read whatever the image's size: twice a tile of 1,024 x 1,024 pixels
// of 16-bit RGBA, more than the tiles writers give a small picture.
constexpr std::uint64_t kDecodeFloorBytes = std::uint64_t{16} << 20;

constexpr const char* kModule = "ReadTiffRgba";

// Whether decoding the current image stays within what a picture of its size needs and within
// what a picture of `maxPixels` pixels may take (see ReadTiffRgba), asked of the directory's tags
// before libtiff allocates anything for the picture; the cause of a refusal goes to libtiff's
// error handler.
bool DecodeIsBounded(TIFF* tiff, std::uint32_t width, std::uint32_t height, std::uint64_t maxPixels) {
    std::uint16_t samples = 1, bits = 1;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
    if (samples > kMaxTiffSamplesPerPixel) {
        TIFFErrorExtR(tiff, kModule, "%u samples a pixel: more than the %u a picture may have",
                      unsigned{samples}, kMaxTiffSamplesPerPixel);
        return false;
    }
    // In floating point: a bogus bit depth must not wrap the product round.
    const double pictureBytes = double(width) * double(height) * samples * bits / 8;
    const double maxPictureBytes = double(maxPixels) * kMaxTiffBytesPerPixel;
    if (pictureBytes > maxPictureBytes) {
        TIFFErrorExtR(tiff, kModule,
                      "%u x %u pixels of %u samples of %u bits: %.0f bytes decoded, more than the %.0f "
                      "a picture may take here",
                      width, height, unsigned{samples}, unsigned{bits}, pictureBytes, maxPictureBytes);
        return false;
    }
    const bool tiled = TIFFIsTiled(tiff) != 0;
    // Zero when libtiff finds the size beyond its own arithmetic.
    const std::uint64_t unit = tiled ? TIFFTileSize64(tiff) : TIFFStripSize64(tiff);
    if (unit == 0 || (double(unit) > pictureBytes && unit > kDecodeFloorBytes)) {
        TIFFErrorExtR(tiff, kModule, "a %s of %llu bytes for a picture of %u x %u pixels of %u samples",
                      tiled ? "tile" : "strip", static_cast<unsigned long long>(unit), width, height,
                      unsigned{samples});
        return false;
    }
    return true;
}

}  // namespace

TIFF* OpenTiffFromMemory(const void* buffer, std::size_t size) {
    g_source.data = static_cast<const unsigned char*>(buffer);
    g_source.size = size;
    g_source.position = 0;
    TIFF* tiff = TIFFClientOpen("Dummy.tif", "ru", &g_source, ReadProc, WriteProc, SeekProc, CloseProc,
                                SizeProc, MapProc, UnmapProc);
    // A failed open does not close its source: forget the buffer here.
    if (!tiff) g_source = MemorySource{};
    return tiff;
}

bool ReadTiffRgba(TIFF* tiff, std::uint64_t maxPixels, std::uint32_t& width, std::uint32_t& height,
                  std::vector<std::uint32_t>& raster) {
    raster.clear();
    width = height = 0;
    if (!tiff) return false;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
    const std::uint64_t pixels = std::uint64_t{width} * height;
    if (pixels == 0) return false;
    if (pixels > maxPixels) {
        TIFFErrorExtR(tiff, kModule, "%u x %u pixels: more than the %llu a picture may have here", width,
                      height, static_cast<unsigned long long>(maxPixels));
        return false;
    }
    if (!DecodeIsBounded(tiff, width, height, maxPixels)) return false;
    raster.resize(static_cast<std::size_t>(pixels));
    if (TIFFReadRGBAImage(tiff, width, height, raster.data(), 0)) return true;
    raster.clear();
    return false;
}
