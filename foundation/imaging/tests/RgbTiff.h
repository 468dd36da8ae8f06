/*
 * Hands libtiff callbacks over a growing string, so a picture is encoded without touching the
 * disk. rgbTiff opens a handle on that memory file, sets the tags, writes the rows in order and
 * closes the handle; only then do the bytes form a complete file. The memory file must outlive the
 * handle, because the callbacks reach it through the client pointer.
 */
#pragma once
// Test helper: small RGB TIFF pictures made in memory with libtiff.
#include <tiffio.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace testsupport {

namespace detail {

// A growing memory file that libtiff writes into.
struct TiffMemoryFile {
    std::string bytes;
    toff_t position = 0;

    static tmsize_t Read(thandle_t, void*, tmsize_t) { return 0; }
    static tmsize_t Write(thandle_t h, void* data, tmsize_t n) {
        auto* f = static_cast<TiffMemoryFile*>(h);
        // The string never shrinks: a write inside it overwrites in place, and one that starts
        // past the end zero-fills the gap first.
        if (f->bytes.size() < f->position + n) f->bytes.resize(f->position + n);
        std::memcpy(f->bytes.data() + f->position, data, n);
        f->position += n;
        return n;
    }
    static toff_t Seek(thandle_t h, toff_t offset, int whence) {
        auto* f = static_cast<TiffMemoryFile*>(h);
        f->position = whence == SEEK_SET   ? offset
                      : whence == SEEK_CUR ? f->position + offset
                                           : f->bytes.size() + offset;
        return f->position;
    }
    static int Close(thandle_t) { return 0; }
    static toff_t Size(thandle_t h) { return static_cast<TiffMemoryFile*>(h)->bytes.size(); }
    static int Map(thandle_t, void**, toff_t*) { return 0; }
    static void Unmap(thandle_t, void*, toff_t) {}
};

}  // namespace detail

// The bytes of a TIFF file holding one strip of 8-bit RGB pixels, rows from the top; empty
// when libtiff refuses it.
inline std::string rgbTiff(std::uint32_t width, std::uint32_t height, const std::vector<std::uint8_t>& rgb) {
    using detail::TiffMemoryFile;
    TiffMemoryFile file;
    TIFF* tiff = TIFFClientOpen("test.tif", "w", &file, TiffMemoryFile::Read, TiffMemoryFile::Write,
                                TiffMemoryFile::Seek, TiffMemoryFile::Close, TiffMemoryFile::Size,
                                TiffMemoryFile::Map, TiffMemoryFile::Unmap);
    // Tested after the open, so a size mismatch must still close the handle. A 2 x 2 picture needs
    // 2 * 2 * 3 = 12 bytes; any other count gives an empty string.
    if (!tiff || rgb.size() != std::size_t(width) * height * 3) {
        if (tiff) TIFFClose(tiff);
        return {};
    }
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, height);
    std::vector<std::uint8_t> row;
    for (std::uint32_t y = 0; y < height; ++y) {
        // Copied because TIFFWriteScanline takes a non-const buffer; at width 2, row 1 is bytes 6
        // up to 12.
        row.assign(rgb.begin() + std::ptrdiff_t(y) * width * 3,
                   rgb.begin() + std::ptrdiff_t(y + 1) * width * 3);
        if (TIFFWriteScanline(tiff, row.data(), y, 0) != 1) {
            TIFFClose(tiff);
            return {};
        }
    }
    // Closing flushes the strip and writes the directory, so the bytes are taken only afterwards.
    TIFFClose(tiff);
    return file.bytes;
}

}  // namespace testsupport
