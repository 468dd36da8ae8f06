#pragma once
#include <cstddef>

// libtiff's handle type (tiffio.h declares the same).
typedef struct tiff TIFF;

// Opens a TIFF image held in memory with libtiff, under the pseudo-name "Dummy.tif"; null
// when libtiff cannot read it. The caller reads it with libtiff (for example as an RGBA
// raster) and closes it with TIFFClose. The buffer stays the caller's and must outlive the
// handle. Only one memory TIFF can be open at a time, on one thread.
TIFF* OpenTiffFromMemory(const void* buffer, std::size_t size);
