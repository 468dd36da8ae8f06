/*
 * Reads, writes, builds and draws device-independent bitmaps held as one block of bytes: an info
 * header, a table of four-byte colours, then pixel rows padded to four bytes. DecodePixels turns a
 * block into 0x00RRGGBB pixels with the top row first, for DibToCanvas and DrawDIBToRect.
 * DibFromBitmap goes the other way, row by row through EncodeRow. ReadDIBFile and SaveDIBFile
 * convert between the block and a file, which may carry a file header in front. A header has to be
 * in the block before GetDIBPixelBits can find the rows.
 */
#include "foundation/imaging/DibApi.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <new>
#include <optional>
#include <utility>

#include "devkit/VXException.h"
#include "devkit/VXLogger.h"
#include "foundation/text/LogLocation.h"
#include "platform/fs/FileSystem.h"

namespace {

// This header exists in files but not in the block: the type at byte 0, the file size at 2, the
// offset of the pixel rows at 10.
constexpr std::size_t kFileHeaderBytes = 14;
// The short header has 16-bit sizes and three-byte colours. ReadDIBFile converts it to the long
// form.
constexpr std::size_t kCoreHeaderBytes = 12;
constexpr std::uint16_t kBitmapType = 0x4D42;  // "BM"

// Puts the value together byte by byte, so neither the host's byte order nor alignment matters:
// 0x42, 0x4D gives 0x4D42.
std::uint16_t ReadU16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

std::uint32_t ReadU32(const std::uint8_t* p) {
    // Each byte is widened before the shift, since a top byte of 0x80 or more shifted by 24 would
    // overflow an int.
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

void WriteU16(std::uint8_t* p, std::uint16_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}

void WriteU32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

void LogDibError(const char* what, int line, const char* function) {
    CVXLogger* logger = CVXLogger::GetLogger();
    // Leaves before building the text when there is no logger or the level is off.
    if (!logger || !logger->LoggingAtLevel(3)) return;
    std::string text = std::string(what) + CLogWin32Error().ToString();
    VXLogPPError(WithLogLocation(text, "dibapi", line, function).c_str());
}

// A macro, so that the line and function are those of the place that logs and not of LogDibError.
#define LOG_DIB_ERROR(what) LogDibError((what), __LINE__, __PRETTY_FUNCTION__)

// Bytes of the pixel rows as a header declares or implies them; 64-bit so that sizes from a
// file cannot wrap.
std::uint64_t ImageBytes(const DibInfoHeader& header) {
    // A declared size wins over the computed one, so callers must still compare it with the bytes
    // they really have.
    if (header.imageSize != 0) return header.imageSize;
    const std::uint64_t rowBytes = DibRowBytes(header.width, header.bitCount);
    // The height is negative for pictures stored top row first. The 64-bit form also copes with
    // the smallest 32-bit value, which has no positive 32-bit counterpart.
    const std::uint64_t rows = static_cast<std::uint64_t>(std::llabs(header.height));
    // Gives the largest value in place of a wrapped product, so that a later size limit refuses
    // it.
    if (rows != 0 && rowBytes > std::numeric_limits<std::uint64_t>::max() / rows)
        return std::numeric_limits<std::uint64_t>::max();
    return rowBytes * rows;
}

// The pixel rows of a DIB as 0x00RRGGBB, top row first, for drawing. Empty when the block
// is compressed, of an unknown depth or shorter than its header says.
std::vector<std::uint32_t> DecodePixels(const DibBlock& dib, DibInfoHeader& header) {
    if (dib.size() < DibInfoHeader::kBytes) return {};
    header = DibInfoHeader::FromBytes(dib.data());
    // The width must be positive, while a negative height is valid and just reverses the row
    // order.
    if (header.size != DibInfoHeader::kBytes || header.compression != kDibRgb || header.width <= 0 ||
        header.height == 0)
        return {};
    const int bits = header.bitCount;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return {};
    const std::uint64_t width = static_cast<std::uint64_t>(header.width);
    const std::uint64_t height = static_cast<std::uint64_t>(std::llabs(header.height));
    const std::uint64_t rowBytes = DibRowBytes(header.width, bits);
    const std::uint64_t tableBytes = GetDIBPaletteSize(header);
    // Compared by division: a header from outside can make the product overflow.
    const std::uint64_t available =
        dib.size() - std::min<std::uint64_t>(dib.size(), DibInfoHeader::kBytes + tableBytes);
    // A positive width makes a row at least 4 bytes, so the division is never by zero. With 100
    // bytes available and rows of 12, at most 8 rows are accepted.
    if (DibInfoHeader::kBytes + tableBytes > dib.size() || height > available / rowBytes) return {};

    const std::uint8_t* table = dib.data() + DibInfoHeader::kBytes;
    const std::uint32_t colors = CountDIBColors(header);
    auto tableColor = [&](std::uint32_t index) -> std::uint32_t {
        // An index at or past the colour count gives black.
        if (index >= colors) return 0;
        // An entry is stored as blue, green, red and a fourth byte that is ignored.
        const std::uint8_t* q = table + 4 * index;
        return (std::uint32_t(q[2]) << 16) | (std::uint32_t(q[1]) << 8) | q[0];
    };

    std::vector<std::uint32_t> out(width * height);
    const std::uint8_t* bitsStart = dib.data() + DibInfoHeader::kBytes + tableBytes;
    for (std::uint64_t y = 0; y < height; ++y) {
        // A positive height stores the bottom row first.
        const std::uint64_t stored = header.height > 0 ? height - 1 - y : y;
        // With a positive height of 3, the top row y = 0 is read from stored row 2, the last one.
        const std::uint8_t* row = bitsStart + stored * rowBytes;
        std::uint32_t* target = &out[y * width];
        for (std::uint64_t x = 0; x < width; ++x) {
            std::uint32_t color = 0;
            switch (bits) {
                case 1:
                    // The leftmost pixel sits in the highest bit: x = 10 is in byte 1, shifted
                    // right by 5.
                    color = tableColor((row[x / 8] >> (7 - x % 8)) & 1);
                    break;
                case 4:
                    // The even pixel of each pair sits in the upper half of the byte.
                    color = tableColor((row[x / 2] >> (x % 2 ? 0 : 4)) & 0x0F);
                    break;
                case 8:
                    color = tableColor(row[x]);
                    break;
                case 16: {
                    std::uint16_t v = ReadU16(row + 2 * x);
                    // Repeats the upper bits at the bottom so the full range is reached: 31
                    // becomes 248 | 7 = 255, and 0 stays 0.
                    auto widen = [](unsigned five) { return (five << 3) | (five >> 2); };
                    // Red sits in the upper five bits, then green, then blue; the top bit of the
                    // 16 is ignored.
                    color = (widen((v >> 10) & 31) << 16) | (widen((v >> 5) & 31) << 8) | widen(v & 31);
                    break;
                }
                case 24:
                case 32: {
                    // A step of 3 or 4 bytes. At 32 bits the fourth byte is skipped.
                    const std::uint8_t* p = row + x * (bits / 8);
                    color = (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[1]) << 8) | p[0];
                    break;
                }
            }
            target[x] = color;
        }
    }
    return out;
}

// Sums the squared differences of the three channels and ignores the top byte. The largest result,
// 3 * 255 * 255 = 195075, fits easily.
std::uint32_t ColorDistance(std::uint32_t a, std::uint32_t b) {
    std::uint32_t total = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        // Signed, because the difference may be negative before it is squared.
        int d = int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF);
        total += static_cast<std::uint32_t>(d * d);
    }
    return total;
}

std::uint32_t NearestIndex(std::uint32_t color, const DibPalette& palette, std::size_t count) {
    std::uint32_t best = 0;
    std::uint32_t bestDistance = std::numeric_limits<std::uint32_t>::max();
    for (std::size_t i = 0; i < count; ++i) {
        std::uint32_t d = ColorDistance(color, palette[i]);
        // Strictly smaller, so of equally near colours the lowest index wins. With a count of 0
        // the result is 0.
        if (d < bestDistance) {
            bestDistance = d;
            best = static_cast<std::uint32_t>(i);
        }
    }
    return best;
}

// Writes one row of the block. The row must be zero beforehand: the 1-bit and 4-bit cases OR their
// pixels into shared bytes, and the 32-bit case leaves each fourth byte alone.
void EncodeRow(const std::uint32_t* source, int width, int bits, const DibPalette& palette,
               std::size_t paletteCount, std::uint8_t* row) {
    for (int x = 0; x < width; ++x) {
        const std::uint32_t c = source[x] & 0xFFFFFF;
        switch (bits) {
            case 1:
                row[x / 8] |=
                    static_cast<std::uint8_t>(NearestIndex(c, palette, paletteCount) << (7 - x % 8));
                break;
            case 4:
                row[x / 2] |=
                    static_cast<std::uint8_t>(NearestIndex(c, palette, paletteCount) << (x % 2 ? 0 : 4));
                break;
            case 8:
                row[x] = static_cast<std::uint8_t>(NearestIndex(c, palette, paletteCount));
                break;
            case 16:
                // Keeps the upper five bits of each channel: 0xFF8000 gives 31, 16 and 0, stored
                // as 0x7E00.
                WriteU16(row + 2 * x, static_cast<std::uint16_t>(((c >> 19) & 31) << 10 |
                                                                 ((c >> 11) & 31) << 5 | ((c >> 3) & 31)));
                break;
            default: {
                std::uint8_t* p = row + x * (bits / 8);
                p[0] = static_cast<std::uint8_t>(c);
                p[1] = static_cast<std::uint8_t>(c >> 8);
                p[2] = static_cast<std::uint8_t>(c >> 16);
                break;
            }
        }
    }
}

std::uint32_t Combine(std::uint32_t target, std::uint32_t source, std::uint32_t rop) {
    switch (rop) {
        case kRopSrcPaint:
            return target | source;
        case kRopSrcAnd:
            return target & source;
        case kRopSrcInvert:
            return target ^ source;
        // DrawDIBToRect refuses unknown codes beforehand, so from there this case is plain
        // copying.
        default:
            return source;
    }
}

}  // namespace

// Reads 40 bytes at fixed offsets without a length check, so callers must first make sure that the
// block holds a whole header.
DibInfoHeader DibInfoHeader::FromBytes(const std::uint8_t* p) {
    DibInfoHeader h;
    h.size = ReadU32(p);
    h.width = static_cast<std::int32_t>(ReadU32(p + 4));
    // The cast back to signed keeps a negative height, which marks rows stored from the top.
    h.height = static_cast<std::int32_t>(ReadU32(p + 8));
    h.planes = ReadU16(p + 12);
    h.bitCount = ReadU16(p + 14);
    h.compression = ReadU32(p + 16);
    h.imageSize = ReadU32(p + 20);
    h.xPelsPerMeter = static_cast<std::int32_t>(ReadU32(p + 24));
    h.yPelsPerMeter = static_cast<std::int32_t>(ReadU32(p + 28));
    h.colorsUsed = ReadU32(p + 32);
    h.colorsImportant = ReadU32(p + 36);
    return h;
}

// The mirror of FromBytes. Both must keep the same offsets, and the buffer needs room for 40
// bytes.
void DibInfoHeader::ToBytes(std::uint8_t* p) const {
    WriteU32(p, size);
    WriteU32(p + 4, static_cast<std::uint32_t>(width));
    WriteU32(p + 8, static_cast<std::uint32_t>(height));
    WriteU16(p + 12, planes);
    WriteU16(p + 14, bitCount);
    WriteU32(p + 16, compression);
    WriteU32(p + 20, imageSize);
    WriteU32(p + 24, static_cast<std::uint32_t>(xPelsPerMeter));
    WriteU32(p + 28, static_cast<std::uint32_t>(yPelsPerMeter));
    WriteU32(p + 32, colorsUsed);
    WriteU32(p + 36, colorsImportant);
}

std::uint64_t DibRowBytes(std::int64_t width, int bitCount) {
    // Rounds a row up to whole 32-bit units: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 = 4
    // units, so 16 bytes. The 64-bit width keeps the product from overflowing.
    return static_cast<std::uint64_t>(((bitCount * width + 31) / 32) * 4);
}

std::uint32_t CountDIBColors(const DibInfoHeader& header) {
    // A count in the header wins at each depth, so even a 24-bit picture can carry a table.
    // Without one, depths above 8 bits have none.
    if (header.colorsUsed != 0) return header.colorsUsed;
    switch (header.bitCount) {
        case 1:
            return 2;
        case 4:
            return 16;
        case 8:
            return 256;
        default:
            return 0;
    }
}

std::uint32_t GetDIBPaletteSize(const DibInfoHeader& header) {
    return CountDIBColors(header) * 4;
}

bool GetDIBHeader(const HDIB& dib, DibInfoHeader& out) {
    if (!dib || dib->size() < DibInfoHeader::kBytes) return false;
    out = DibInfoHeader::FromBytes(dib->data());
    // Fills in sizes that the header left at 0. Just the copy in out changes, not the block.
    if (out.imageSize == 0) out.imageSize = static_cast<std::uint32_t>(ImageBytes(out));
    if (out.colorsUsed == 0) out.colorsUsed = CountDIBColors(out);
    return true;
}

// Needs a block with a complete header. The pointer leads into the block's own memory, so it
// becomes invalid when the block grows or is destroyed.
const std::uint8_t* GetDIBPixelBits(const DibBlock& dib) {
    const DibInfoHeader header = DibInfoHeader::FromBytes(dib.data());
    return dib.data() + header.size + GetDIBPaletteSize(header);
}

std::uint8_t* GetDIBPixelBits(DibBlock& dib) {
    // Reuses the const version. Casting const away is valid because the caller's block is not
    // const.
    return const_cast<std::uint8_t*>(GetDIBPixelBits(static_cast<const DibBlock&>(dib)));
}

HDIB CopyHandle(const HDIB& block) {
    if (!block) return nullptr;
    try {
        // Copies the bytes themselves, so the two blocks can change and be destroyed
        // independently.
        return std::make_unique<DibBlock>(*block);
    } catch (const std::bad_alloc&) {
        LOG_DIB_ERROR("Failed to get hCopy: ");
        return nullptr;
    }
}

HDIB CreateDIB(int width, int height, const std::uint8_t* pixels, std::size_t byteCount) {
    const std::uint64_t rowBytes = DibRowBytes(width, 24);
    HDIB dib;
    try {
        // Sizes that are not positive or do not fit in 32 bits are thrown as a failed allocation,
        // so they share its way out: a log entry and null.
        if (width <= 0 || height <= 0 ||
            rowBytes * std::uint64_t(height) > std::numeric_limits<std::uint32_t>::max())
            throw std::bad_alloc();
        // Filled with zeros, so pixels that the caller does not supply stay black and the row
        // padding is defined.
        dib = std::make_unique<DibBlock>(DibInfoHeader::kBytes + std::size_t(rowBytes) * height, 0);
    } catch (const std::bad_alloc&) {
        LOG_DIB_ERROR("Failed to allocate: ");
        return nullptr;
    }
    DibInfoHeader header;
    header.width = width;
    header.height = height;
    header.bitCount = 24;
    // Must come before GetDIBPixelBits, which reads the header from the block to find the rows.
    header.ToBytes(dib->data());

    // Never more pixels than the picture holds, whatever the byte count says.
    const std::size_t count = std::min(byteCount / 4, std::size_t(width) * std::size_t(height));
    std::uint8_t* bits = GetDIBPixelBits(*dib);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* source = pixels + 4 * i;
        // Steps by the padded row size: with width 5, pixel 7 is in row 1, column 2, at 16 + 6 =
        // 22. The height is positive, so the first source row becomes the bottom row of the
        // picture.
        std::uint8_t* target = bits + (i / width) * rowBytes + (i % width) * 3;
        // The source order is red, green, blue and a fourth byte that is dropped; the block stores
        // blue first.
        target[0] = source[2];
        target[1] = source[1];
        target[2] = source[0];
    }
    return dib;
}

HDIB ReadDIBFile(const std::string& path) {
    std::optional<std::string> host = plat::fs::hostPath(path);
    if (!host) return nullptr;
    std::ifstream in(*host, std::ios::binary);
    if (!in) return nullptr;
    std::string file;
    try {
        file.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    } catch (const std::bad_alloc&) {
        LOG_DIB_ERROR("Failed to get DIB: ");
        return nullptr;
    }
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(file.data());
    const std::size_t fileSize = file.size();

    // A file without the file header starts directly with the bitmap header.
    std::size_t pos = 0;
    std::optional<std::uint32_t> bitsOffset;
    if (fileSize >= kFileHeaderBytes && ReadU16(bytes) == kBitmapType) {
        bitsOffset = ReadU32(bytes + 10);
        pos = kFileHeaderBytes;
    }
    // The next four bytes hold the header's own size, which decides between the two forms.
    if (fileSize < pos + 4) return nullptr;

    DibInfoHeader header;
    const std::uint32_t headerSize = ReadU32(bytes + pos);
    const bool core = headerSize == kCoreHeaderBytes;
    if (core) {
        if (fileSize < pos + kCoreHeaderBytes) return nullptr;
        // Sizes in the short header are unsigned 16-bit values, so its height is never negative
        // and its rows start at the bottom.
        header.width = ReadU16(bytes + pos + 4);
        header.height = ReadU16(bytes + pos + 6);
        header.planes = ReadU16(bytes + pos + 8);
        header.bitCount = ReadU16(bytes + pos + 10);
        pos += kCoreHeaderBytes;
    } else if (headerSize == DibInfoHeader::kBytes) {
        if (fileSize < pos + DibInfoHeader::kBytes) return nullptr;
        header = DibInfoHeader::FromBytes(bytes + pos);
        pos += DibInfoHeader::kBytes;
    } else {
        return nullptr;
    }

    const std::uint64_t imageBytes = ImageBytes(header);
    // The full 64-bit value is kept for the range check below, which returns before a shortened
    // size could be used.
    header.imageSize = static_cast<std::uint32_t>(imageBytes);
    if (header.colorsUsed == 0) header.colorsUsed = CountDIBColors(header);

    // Sizes come from the file: a table or image larger than what the file holds is refused
    // before anything is allocated for it.
    const std::uint64_t colors = header.colorsUsed;
    // The long header's colours have four bytes, the short header's three.
    const std::uint64_t entryBytes = core ? 3 : 4;
    // The subtraction cannot wrap, as the header was already found to lie inside the file.
    if (imageBytes > std::numeric_limits<std::uint32_t>::max() || colors * entryBytes > fileSize - pos)
        return nullptr;

    HDIB dib;
    try {
        // The block uses the long header and four-byte colours whatever the file had, so the other
        // functions need to know one layout.
        dib = std::make_unique<DibBlock>(DibInfoHeader::kBytes + colors * 4, 0);
    } catch (const std::bad_alloc&) {
        LOG_DIB_ERROR("Failed to get DIB: ");
        return nullptr;
    }
    header.ToBytes(dib->data());
    std::uint8_t* table = dib->data() + DibInfoHeader::kBytes;
    for (std::uint64_t i = 0; i < colors; ++i) {
        std::memcpy(table + 4 * i, bytes + pos, entryBytes);  // a 3-byte entry keeps its zero fourth byte
        pos += entryBytes;
    }

    if (bitsOffset) {
        // Keeps the subtraction in the size check below from wrapping.
        if (*bitsOffset > fileSize) return nullptr;
        // The file header decides where the rows start, even if a gap follows the table. Without
        // it they are taken from right behind the table.
        pos = *bitsOffset;
    }
    if (imageBytes > fileSize - pos) return nullptr;
    try {
        // Growing the block may move it, so the table pointer must not be used after this.
        dib->insert(dib->end(), bytes + pos, bytes + pos + imageBytes);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    return dib;
}

bool SaveDIBFile(const HDIB& dib, const std::string& path) {
    if (!dib || dib->size() < DibInfoHeader::kBytes) return false;
    std::optional<std::string> host = plat::fs::hostPath(path);
    if (!host) return false;
    std::ofstream out(*host, std::ios::binary | std::ios::trunc);
    if (!out) return false;

    const DibInfoHeader header = DibInfoHeader::FromBytes(dib->data());
    std::uint8_t fileHeader[kFileHeaderBytes] = {};
    WriteU16(fileHeader, kBitmapType);
    WriteU32(fileHeader + 2, static_cast<std::uint32_t>(dib->size() + kFileHeaderBytes));
    // With a 40-byte header and 256 colours the rows start at 14 + 40 + 1024 = 1078; without
    // colours, at 54.
    WriteU32(fileHeader + 10,
             static_cast<std::uint32_t>(kFileHeaderBytes + header.size + GetDIBPaletteSize(header)));
    out.write(reinterpret_cast<const char*>(fileHeader), sizeof fileHeader);
    out.write(reinterpret_cast<const char*>(dib->data()), static_cast<std::streamsize>(dib->size()));
    // Closing writes out what is still buffered, so an error there shows in the result too.
    out.close();
    return static_cast<bool>(out);
}

const DibPalette& DefaultDibPalette() {
    // Colours are 0x00RRGGBB like the canvas pixels, since NearestIndex compares the two directly.
    // The static object is built once and lives on, so a pointer to it stays valid.
    static const DibPalette palette = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080,
                                       0xC0C0C0, 0xC0DCC0, 0xA6CAF0, 0xFFFBF0, 0xA0A0A4, 0x808080, 0xFF0000,
                                       0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
    return palette;
}

HDIB DibFromBitmap(const DibCanvas* bitmap, std::uint32_t compression, int bitCount,
                   const DibPalette* palette, std::int32_t pelsPerMeter) {
    if (!bitmap) return nullptr;
    // A null palette means the default one, and a bit count of 0 means 32.
    if (!palette) palette = &DefaultDibPalette();
    if (bitCount == 0) bitCount = 32;
    if (compression != kDibRgb || bitmap->width <= 0 || bitmap->height <= 0 ||
        bitmap->pixels.size() < std::size_t(bitmap->width) * bitmap->height)
        return nullptr;
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 16 && bitCount != 24 && bitCount != 32)
        return nullptr;

    DibInfoHeader header;
    header.width = bitmap->width;
    header.height = bitmap->height;
    header.bitCount = static_cast<std::uint16_t>(bitCount);
    header.xPelsPerMeter = pelsPerMeter;
    header.yPelsPerMeter = pelsPerMeter;
    const std::uint64_t rowBytes = DibRowBytes(bitmap->width, bitCount);
    // The header's size field has 32 bits, so a larger picture is refused before the value is
    // narrowed.
    if (rowBytes * std::uint64_t(bitmap->height) > std::numeric_limits<std::uint32_t>::max()) return nullptr;
    header.imageSize = static_cast<std::uint32_t>(rowBytes * std::uint64_t(bitmap->height));
    const std::uint32_t colors = CountDIBColors(header);
    // A palette longer than the depth allows is cut: at 4 bits, 16 of the default 20 colours
    // count. A shorter one leaves black entries that no pixel is matched to.
    const std::size_t paletteCount = std::min<std::size_t>(palette->size(), colors);
    // Depths above 8 bits have no table here and so need no palette.
    if (colors != 0 && paletteCount == 0) return nullptr;

    HDIB dib;
    try {
        // The zeros matter: EncodeRow relies on them, as do the fourth bytes of the table.
        dib = std::make_unique<DibBlock>(DibInfoHeader::kBytes + colors * 4 + header.imageSize, 0);
    } catch (const std::bad_alloc&) {
        LOG_DIB_ERROR("Failed to get dib: ");
        return nullptr;
    }
    header.ToBytes(dib->data());
    std::uint8_t* table = dib->data() + DibInfoHeader::kBytes;
    for (std::size_t i = 0; i < paletteCount; ++i) {
        const std::uint32_t c = (*palette)[i];
        table[4 * i] = static_cast<std::uint8_t>(c);
        table[4 * i + 1] = static_cast<std::uint8_t>(c >> 8);
        table[4 * i + 2] = static_cast<std::uint8_t>(c >> 16);
    }
    std::uint8_t* bits = table + colors * 4;
    for (int y = 0; y < bitmap->height; ++y) {
        // The height is positive, so the bottom row comes first: y = 0 takes the last row of the
        // canvas.
        const std::uint32_t* source = &bitmap->pixels[std::size_t(bitmap->height - 1 - y) * bitmap->width];
        EncodeRow(source, bitmap->width, bitCount, *palette, paletteCount, bits + std::size_t(y) * rowBytes);
    }
    return dib;
}

bool DibToCanvas(const HDIB& dib, DibCanvas& out) {
    if (!dib) return false;
    DibInfoHeader header;
    std::vector<std::uint32_t> pixels = DecodePixels(*dib, header);
    // Nothing is written to out before this point, so a failure leaves the caller's canvas as it
    // was.
    if (pixels.empty()) return false;
    out.width = header.width;
    // The sign goes because the decoded rows already start at the top.
    out.height = std::abs(header.height);
    out.pixels = std::move(pixels);
    return true;
}

bool DrawDIBToRect(DibCanvas& target, const DibRect& destination, const HDIB& dib, const DibRect& source,
                   std::uint32_t rasterOperation) {
    if (!dib) return false;
    // The canvas's fields are public: a size that its pixels do not cover would be written past.
    if (target.width < 0 || target.height < 0 ||
        target.pixels.size() < std::size_t(target.width) * std::size_t(target.height))
        return false;
    // Unknown operations are refused here, before the picture is decoded, as Combine would treat
    // them as a plain copy.
    if (rasterOperation != kRopSrcCopy && rasterOperation != kRopSrcPaint && rasterOperation != kRopSrcAnd &&
        rasterOperation != kRopSrcInvert)
        return false;
    DibInfoHeader header;
    const std::vector<std::uint32_t> pixels = DecodePixels(*dib, header);
    if (pixels.empty()) return false;
    const int width = header.width;
    const int height = std::abs(header.height);

    const int dw = destination.Width();
    const int dh = destination.Height();
    const int sw = source.Width();
    const int sh = source.Height();
    // Empty or reversed rectangles count as success. This also keeps dh and dw from being 0 in the
    // divisions below.
    if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) return true;  // nothing to draw

    // Each destination pixel takes the source pixel it falls on; the parts of either
    // rectangle outside its picture are left out.
    for (int dy = std::max(0, destination.top); dy < std::min(target.height, destination.bottom); ++dy) {
        // Measured from the rectangle's own top even when the loop starts lower, so clipping does
        // not shift the picture. With sh = 10 and dh = 20, the eighth row takes source row 7 * 10
        // / 20 = 3. The product is 64-bit so that it cannot overflow.
        const int sy = source.top + int(std::int64_t(dy - destination.top) * sh / dh);
        if (sy < 0 || sy >= height) continue;
        for (int dx = std::max(0, destination.left); dx < std::min(target.width, destination.right); ++dx) {
            const int sx = source.left + int(std::int64_t(dx - destination.left) * sw / dw);
            // The source rectangle may reach outside the picture, and pixels that fall there leave
            // the target unchanged.
            if (sx < 0 || sx >= width) continue;
            // A reference, so Combine receives the old target pixel and its result is stored in
            // the same place.
            std::uint32_t& out = target.pixel(dx, dy);
            out = Combine(out, pixels[std::size_t(sy) * width + sx], rasterOperation);
        }
    }
    return true;
}
