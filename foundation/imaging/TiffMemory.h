#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// libtiff's handle type (tiffio.h declares the same).
typedef struct tiff TIFF;

// Opens a TIFF image held in memory with libtiff, under the pseudo-name "Dummy.tif"; null
// when libtiff cannot read it. The caller reads it with libtiff (for example as an RGBA
// raster) and closes it with TIFFClose. The buffer stays the caller's and must outlive the
// handle. Only one memory TIFF can be open at a time, on one thread.
TIFF* OpenTiffFromMemory(const void* buffer, std::size_t size);

// Samples a pixel of a TIFF read as RGBA: four inks and up to four extra samples (alpha, masks).
inline constexpr unsigned kMaxTiffSamplesPerPixel = 8;

// The decoded samples of a picture of n pixels may take n times this many bytes: four samples of
// 16 bits a pixel, the widest colour a picture needs.
inline constexpr unsigned kMaxTiffBytesPerPixel = 8;

// Reads the current image of `tiff` as `width` x `height` 4-byte pixels R, G, B, A, bottom row
// first, as CreateDIB takes them. Refused (false, `raster` empty) before libtiff allocates for it
// when it has more than `maxPixels` pixels, when its samples decoded would take more than
// `maxPixels` x kMaxTiffBytesPerPixel bytes, or when it asks libtiff for more memory than a picture
// of its size needs: more than kMaxTiffSamplesPerPixel samples a pixel, or a strip or tile
// (libtiff allocates and clears one whole before decoding into it) larger than both the image's
// own samples and 16 MB. libtiff accepts each with at most a warning, and a file of a hundred
// bytes would take gigabytes. So a read takes at most 4 x `maxPixels` bytes for the raster and
// the larger of 8 x `maxPixels` bytes and 16 MB for a strip or tile. A refusal names its cause
// through libtiff's error handler. Also false when libtiff cannot read the image.
bool ReadTiffRgba(TIFF* tiff, std::uint64_t maxPixels, std::uint32_t& width, std::uint32_t& height,
                  std::vector<std::uint32_t>& raster);
