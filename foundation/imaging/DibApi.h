#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Device-independent bitmaps (DIBs) as the system passes them around: one block of memory
// holding a 40-byte bitmap header, the colour table (4 bytes per colour) and the pixel rows,
// bottom row first, each row padded to a multiple of 4 bytes. All numbers are little-endian.

// The bytes of one DIB block.
using DibBlock = std::vector<std::uint8_t>;
// An owned DIB block; null means "no DIB". Whoever receives one owns it.
using HDIB = std::unique_ptr<DibBlock>;

// The 40-byte bitmap header at the start of every DIB block.
struct DibInfoHeader {
    std::uint32_t size = 40;
    std::int32_t width = 0;
    std::int32_t height = 0;  // positive: bottom row first
    std::uint16_t planes = 1;
    std::uint16_t bitCount = 0;
    std::uint32_t compression = 0;  // kDibRgb: uncompressed
    std::uint32_t imageSize = 0;    // bytes of pixel rows; 0 allowed when uncompressed
    std::int32_t xPelsPerMeter = 0;
    std::int32_t yPelsPerMeter = 0;
    std::uint32_t colorsUsed = 0;
    std::uint32_t colorsImportant = 0;

    static constexpr std::size_t kBytes = 40;
    // Reads the header from the start of a block of at least kBytes bytes.
    static DibInfoHeader FromBytes(const std::uint8_t* bytes);
    void ToBytes(std::uint8_t* bytes) const;
};

inline constexpr std::uint32_t kDibRgb = 0;
inline constexpr std::uint32_t kDibRle8 = 1;
inline constexpr std::uint32_t kDibRle4 = 2;

// Bytes of one pixel row of `width` pixels at `bitCount` bits, padded to 4 bytes.
std::uint64_t DibRowBytes(std::int64_t width, int bitCount);

// Colour-table entries: the used-colour count when not 0, else 2, 16 or 256 for 1, 4 or 8
// bits per pixel and 0 for deeper pixels.
std::uint32_t CountDIBColors(const DibInfoHeader& header);
// Bytes of the colour table.
std::uint32_t GetDIBPaletteSize(const DibInfoHeader& header);
// Copies the block's header, filling in an image size and a colour count of 0; false for a
// null or too short block.
bool GetDIBHeader(const HDIB& dib, DibInfoHeader& out);
// The pixel bits: header size plus colour-table size past the start of the block.
std::uint8_t* GetDIBPixelBits(DibBlock& dib);
const std::uint8_t* GetDIBPixelBits(const DibBlock& dib);

// A copy of the block; null when the source is null or no memory can be had.
HDIB CopyHandle(const HDIB& block);

// A 24-bit DIB of width x height from 4-byte pixels (R, G, B and an unused byte), the first
// pixel being the bottom-left one. At most width x height pixels are taken.
HDIB CreateDIB(int width, int height, const std::uint8_t* pixels, std::size_t byteCount);

// ".bmp"/".dib" files, with or without the 14-byte file header; files with the older 12-byte
// core header are converted. Names are system names (plat::fs maps them to the host).
HDIB ReadDIBFile(const std::string& path);
bool SaveDIBFile(const HDIB& dib, const std::string& path);

// A picture in memory as 32-bit pixels 0x00RRGGBB, top row first. It stands for the device
// contexts and device-dependent bitmaps that DIBs are drawn into and made from here; the
// window layer copies its own images to and from it.
struct DibCanvas {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;  // width * height, row by row from the top

    DibCanvas() = default;
    DibCanvas(int w, int h, std::uint32_t fill = 0)
        : width(w), height(h), pixels(static_cast<std::size_t>(w) * h, fill) {}
    std::uint32_t pixel(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
    std::uint32_t& pixel(int x, int y) { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// A rectangle in pixels, right and bottom exclusive, y growing downwards.
struct DibRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
};

// The DIB's pixels as a canvas of its own size (0x00RRGGBB, top row first), for drawing it
// elsewhere. False, with the canvas left as it was, when the DIB cannot be decoded
// (compressed or a broken block).
bool DibToCanvas(const HDIB& dib, DibCanvas& out);

// Colours 0x00RRGGBB of a logical palette.
using DibPalette = std::vector<std::uint32_t>;
// The 20 reserved colours of the default palette.
const DibPalette& DefaultDibPalette();

// Raster operations of DrawDIBToRect.
inline constexpr std::uint32_t kRopSrcCopy = 0x00CC0020;
inline constexpr std::uint32_t kRopSrcPaint = 0x00EE0086;  // OR
inline constexpr std::uint32_t kRopSrcAnd = 0x008800C6;
inline constexpr std::uint32_t kRopSrcInvert = 0x00660046;  // XOR

// A DIB of the bitmap (uncompressed; 0 bits keeps the bitmap's own 32). Depths of 8 bits or
// fewer take the nearest colours of the palette (the default palette when none is given).
// Null for a null bitmap or a depth or compression that cannot be written.
HDIB DibFromBitmap(const DibCanvas* bitmap, std::uint32_t compression, int bitCount,
                   const DibPalette* palette, std::int32_t pelsPerMeter);

// Stretches the source rectangle of the DIB (y from the top of the picture) into the
// destination rectangle of the canvas, pixel rows and columns dropped or repeated as needed,
// combined with the raster operation. False when the DIB cannot be decoded (compressed or
// a broken block), the canvas's pixels do not cover its size, or the raster operation is
// not one of the above.
bool DrawDIBToRect(DibCanvas& target, const DibRect& destination, const HDIB& dib, const DibRect& source,
                   std::uint32_t rasterOperation);
