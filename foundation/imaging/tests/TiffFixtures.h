#pragma once
// Test helper: TIFF pictures made in memory with libtiff in the layouts pictures come in, and one
// written byte by byte that libtiff would not write.
#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iterator>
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

inline void put16(std::string& bytes, unsigned value) {
    bytes += static_cast<char>(value & 0xFF);
    bytes += static_cast<char>((value >> 8) & 0xFF);
}

inline void put32(std::string& bytes, std::uint32_t value) {
    put16(bytes, value & 0xFFFF);
    put16(bytes, value >> 16);
}

}  // namespace detail

// How a TIFF made by tiffOf stores its picture.
struct TiffLayout {
    std::uint32_t width = 16, height = 16;
    std::uint16_t samples = 3, bits = 8;
    std::uint16_t photometric = PHOTOMETRIC_RGB;
    std::uint16_t compression = COMPRESSION_NONE;
    std::uint16_t planar = PLANARCONFIG_CONTIG;
    std::uint32_t rowsPerStrip = 8;
    std::uint32_t tileSide = 0;               // square tiles of this side (a multiple of 16), not strips
    std::vector<std::uint16_t> extraSamples;  // what the samples past the colour are (EXTRASAMPLE_*)
    std::vector<std::uint16_t> colormap;      // palette: all red entries, then green, then blue
};

// What libtiff's error handler is told while this lives (each message a line); the handler it
// had before is put back when it goes.
class TiffErrorsHeard {
public:
    TiffErrorsHeard() {
        heard().clear();
        m_before = TIFFSetErrorHandler([](const char*, const char* format, va_list list) {
            char line[256];
            std::vsnprintf(line, sizeof line, format, list);
            heard() += std::string(line) + "\n";
        });
    }
    ~TiffErrorsHeard() { TIFFSetErrorHandler(m_before); }
    TiffErrorsHeard(const TiffErrorsHeard&) = delete;
    TiffErrorsHeard& operator=(const TiffErrorsHeard&) = delete;
    const std::string& text() const { return heard(); }
    void clear() { heard().clear(); }

private:
    // libtiff's handler takes no context: the messages go to one place.
    static std::string& heard() {
        static std::string messages;
        return messages;
    }
    TIFFErrorHandler m_before = nullptr;
};

// The value of sample `s` of pixel (x, y), from the top left, within the layout's bits.
using TiffSample = std::function<unsigned(std::uint32_t x, std::uint32_t y, unsigned s)>;

// The bytes of a TIFF of the tags `layout` gives, whose strips or tiles `writeData` writes;
// empty when libtiff refuses it or `writeData` fails.
inline std::string tiffWritten(const TiffLayout& layout, const std::function<bool(TIFF*)>& writeData) {
    using detail::TiffMemoryFile;
    TiffMemoryFile file;
    TIFF* tiff = TIFFClientOpen("test.tif", "w", &file, TiffMemoryFile::Read, TiffMemoryFile::Write,
                                TiffMemoryFile::Seek, TiffMemoryFile::Close, TiffMemoryFile::Size,
                                TiffMemoryFile::Map, TiffMemoryFile::Unmap);
    if (!tiff) return {};
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, layout.width);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, layout.height);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, layout.samples);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, layout.bits);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, layout.photometric);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, layout.planar);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, layout.compression);
    if (!layout.extraSamples.empty())
        TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, static_cast<std::uint16_t>(layout.extraSamples.size()),
                     layout.extraSamples.data());
    if (!layout.colormap.empty()) {
        const std::size_t entries = std::size_t{1} << layout.bits;
        std::vector<std::uint16_t> map = layout.colormap;
        map.resize(3 * entries);
        TIFFSetField(tiff, TIFFTAG_COLORMAP, map.data(), map.data() + entries, map.data() + 2 * entries);
    }
    if (layout.tileSide > 0) {
        TIFFSetField(tiff, TIFFTAG_TILEWIDTH, layout.tileSide);
        TIFFSetField(tiff, TIFFTAG_TILELENGTH, layout.tileSide);
    } else {
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, layout.rowsPerStrip);
    }
    const bool written = writeData(tiff);
    TIFFClose(tiff);
    return written ? file.bytes : std::string();
}

// The bytes of a TIFF holding the picture `sample` gives, stored as `layout` says; empty when
// libtiff refuses to write it.
inline std::string tiffOf(const TiffLayout& layout, const TiffSample& sample) {
    // Pixels [x0, x0 + count) of row y, samples [first, last) of each, packed as libtiff takes
    // them: from the high bit, 16-bit samples in the machine's order; outside the picture, zero.
    const auto packed = [&](std::uint32_t x0, std::uint32_t count, std::uint32_t y, unsigned first,
                            unsigned last) {
        std::vector<std::uint8_t> row;
        const std::size_t rowBytes = (std::size_t{count} * (last - first) * layout.bits + 7) / 8;
        row.reserve(rowBytes);
        unsigned pending = 0, pendingBits = 0;
        const std::uint32_t end = y < layout.height ? std::min(x0 + count, layout.width) : x0;
        for (std::uint32_t x = x0; x < end; ++x) {
            for (unsigned s = first; s < last; ++s) {
                const unsigned value = sample(x, y, s);
                if (layout.bits == 16) {
                    const std::uint16_t wide = static_cast<std::uint16_t>(value);
                    std::uint8_t two[2];
                    std::memcpy(two, &wide, 2);
                    row.insert(row.end(), two, two + 2);
                    continue;
                }
                pending = (pending << layout.bits) | (value & ((1u << layout.bits) - 1));
                pendingBits += layout.bits;
                if (pendingBits == 8) {
                    row.push_back(static_cast<std::uint8_t>(pending));
                    pending = pendingBits = 0;
                }
            }
        }
        if (pendingBits > 0) row.push_back(static_cast<std::uint8_t>(pending << (8 - pendingBits)));
        row.resize(rowBytes);  // the pixels outside the picture
        return row;
    };
    const bool separate = layout.planar == PLANARCONFIG_SEPARATE;
    const unsigned planes = separate ? layout.samples : 1;
    return tiffWritten(layout, [&](TIFF* tiff) {
        for (unsigned plane = 0; plane < planes; ++plane) {
            const unsigned first = separate ? plane : 0, last = separate ? plane + 1 : layout.samples;
            const std::uint16_t s = static_cast<std::uint16_t>(plane);
            if (layout.tileSide == 0) {
                for (std::uint32_t y = 0; y < layout.height; ++y) {
                    std::vector<std::uint8_t> row = packed(0, layout.width, y, first, last);
                    if (TIFFWriteScanline(tiff, row.data(), y, s) != 1) return false;
                }
                continue;
            }
            for (std::uint32_t ty = 0; ty < layout.height; ty += layout.tileSide)
                for (std::uint32_t tx = 0; tx < layout.width; tx += layout.tileSide) {
                    std::vector<std::uint8_t> tile;
                    for (std::uint32_t y = ty; y < ty + layout.tileSide; ++y) {
                        const std::vector<std::uint8_t> row = packed(tx, layout.tileSide, y, first, last);
                        tile.insert(tile.end(), row.begin(), row.end());
                    }
                    if (TIFFWriteTile(tiff, tile.data(), tx, ty, 0, s) <= 0) return false;
                }
        }
        return true;
    });
}

// The bytes of a TIFF holding one strip of 8-bit RGB pixels, rows from the top; empty when
// libtiff refuses it.
inline std::string rgbTiff(std::uint32_t width, std::uint32_t height, const std::vector<std::uint8_t>& rgb) {
    if (rgb.size() != std::size_t(width) * height * 3) return {};
    TiffLayout layout;
    layout.width = width;
    layout.height = height;
    layout.rowsPerStrip = height;
    return tiffOf(layout, [&](std::uint32_t x, std::uint32_t y, unsigned s) {
        return rgb[(std::size_t(y) * width + x) * 3 + s];
    });
}

// A TIFF of 125 bytes whose directory declares a picture of `width` x `height` pixels of `samples`
// samples of `bits` bits in one strip packed with PackBits, of which the file holds three bytes.
// libtiff opens it (samples past the colour taken as extra, with a warning) and, read as RGBA,
// allocates and clears the strip whole, as large as the declared picture's samples, before it
// finds the data short, then answers with a picture all the same.
inline std::string declaredTiff(std::uint32_t width, std::uint32_t height, std::uint16_t samples,
                                std::uint16_t bits, std::uint16_t photometric) {
    using detail::put16;
    using detail::put32;
    std::string bytes = std::string("II*\0", 4);
    put32(bytes, 8);  // the directory
    const struct {
        std::uint16_t tag, type;
        std::uint32_t value;
    } entries[] = {
        {TIFFTAG_IMAGEWIDTH, TIFF_LONG, width},
        {TIFFTAG_IMAGELENGTH, TIFF_LONG, height},
        {TIFFTAG_BITSPERSAMPLE, TIFF_SHORT, bits},
        {TIFFTAG_COMPRESSION, TIFF_SHORT, COMPRESSION_PACKBITS},
        {TIFFTAG_PHOTOMETRIC, TIFF_SHORT, photometric},
        {TIFFTAG_STRIPOFFSETS, TIFF_LONG, 122},
        {TIFFTAG_SAMPLESPERPIXEL, TIFF_SHORT, samples},
        {TIFFTAG_ROWSPERSTRIP, TIFF_LONG, height},
        {TIFFTAG_STRIPBYTECOUNTS, TIFF_LONG, 3},
    };
    put16(bytes, std::size(entries));
    for (const auto& entry : entries) {
        put16(bytes, entry.tag);
        put16(bytes, entry.type);
        put32(bytes, 1);
        if (entry.type == TIFF_SHORT) {
            put16(bytes, entry.value);
            put16(bytes, 0);
        } else {
            put32(bytes, entry.value);
        }
    }
    put32(bytes, 0);  // no next directory
    // The strip: three bytes, which PackBits decodes to one.
    bytes += std::string("\x80\x00\x00", 3);
    return bytes;
}

// A TIFF of 125 bytes that says its 128 x 128 pixels of RGB have 58,113 samples each: its strip,
// read as RGBA, takes 952 MB.
inline std::string manySamplesTiff() {
    return declaredTiff(128, 128, 58113, 8, PHOTOMETRIC_RGB);
}

}  // namespace testsupport
