#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/jbig2/Huffman.h"
#include "platform/jbig2/Jbig2.h"
#include "platform/jbig2/MqCoder.h"

// JBIG2 files written segment by segment, for the tests of what the decoder is given.
namespace jbig2files {

inline void putBigEndian(std::string& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(char(value >> shift));
}

// One segment: its header (no referred-to segments, the page association in one byte) and data.
inline std::string segment(std::uint32_t number, std::uint8_t type, std::uint8_t page, const std::string& data) {
    std::string out;
    putBigEndian(out, number);
    out.push_back(char(type));
    out.push_back(0);  // no referred-to segments
    out.push_back(char(page));
    putBigEndian(out, std::uint32_t(data.size()));
    return out + data;
}

// A segment whose referred-to part is given as it stands: the count byte of the short form, or
// the four bytes and retention flags of the long form, followed by the referred-to numbers.
inline std::string segmentReferring(std::uint32_t number, std::uint8_t type, const std::string& referredTo,
                                    std::uint8_t page, const std::string& data) {
    std::string out;
    putBigEndian(out, number);
    out.push_back(char(type));
    out += referredTo;
    out.push_back(char(page));
    putBigEndian(out, std::uint32_t(data.size()));
    return out + data;
}

// The data of an immediate region segment (at 0, 0, combined by OR) of the given type and size:
// its region information, its flags, what its flags call for and a few bytes of coded data.
// A halftone region's grid is `grid` cells wide and `gridRows` high.
inline std::string regionData(std::uint8_t type, std::uint32_t width, std::uint32_t height,
                              std::uint32_t grid = 1, std::uint32_t gridRows = 1) {
    std::string data;
    for (std::uint32_t v : {width, height, 0u, 0u}) putBigEndian(data, v);
    data.push_back(0);
    switch (type) {
        case 38:  // generic: template 0 and its four adaptive pixels
            data.push_back(0);
            data += std::string("\x03\xFF\xFD\xFF\x02\xFE\xFE\xFE", 8);
            break;
        case 42:  // refinement: template 0 and its two adaptive pixels
            data.push_back(0);
            data += std::string("\xFF\xFF\xFF\xFF", 4);
            break;
        case 22:  // halftone: the grid's size, position and vector
            data.push_back(0);
            for (std::uint32_t v : {grid, gridRows, 0u, 0u}) putBigEndian(data, v);
            data += std::string("\x01\x00\x00\x00", 4);
            break;
        default:  // text: two bytes of flags and one symbol instance
            data += std::string(2, '\0');
            putBigEndian(data, 1);
            break;
    }
    return data + std::string("\xA5\x5A", 2);
}

// The same with the region placed `top` rows down the page.
inline std::string regionDataAt(std::uint8_t type, std::uint32_t width, std::uint32_t height,
                                std::uint32_t top) {
    std::string data = regionData(type, width, height);
    std::string row;
    putBigEndian(row, top);
    return data.replace(12, 4, row);
}

// An end-of-stripe segment naming the last row of the stripe it ends.
inline std::pair<std::uint8_t, std::string> endOfStripe(std::uint32_t row) {
    std::string data;
    putBigEndian(data, row);
    return {50, data};
}

struct PageSpec {
    std::uint32_t width;
    std::uint32_t height;
    std::vector<std::pair<std::uint8_t, std::string>> segments;  // type and data, after the page's information
};

// The data of a page information segment: the page's size, no resolution, and for a page of
// unknown height (0xFFFFFFFF) striping in stripes of 16 rows.
inline std::string pageInformationData(std::uint32_t width, std::uint32_t height) {
    std::string info;
    for (std::uint32_t v : {width, height, 0u, 0u}) putBigEndian(info, v);
    return info + (height == 0xFFFFFFFFu ? std::string("\x00\x80\x10", 3) : std::string(3, '\0'));
}

struct Segment {
    std::uint8_t type;
    std::uint8_t page;  // its page association, 0 for global
    std::string data;
    // The segments it refers to, as segmentReferring takes them; none when empty.
    std::string referredTo = {};
};

// A file declaring `pages` pages of the segments given, numbered from 0 in their order;
// sequential, or in the random-access organisation (all headers first).
inline std::string segmentsFile(const std::vector<Segment>& segments, std::uint32_t pages,
                                bool randomAccess = false) {
    std::string headers(reinterpret_cast<const char*>(plat::jbig2::kFileId), 8);
    headers.push_back(randomAccess ? 0x00 : 0x01);
    putBigEndian(headers, pages);
    std::string datas;
    std::uint32_t number = 0;
    for (const Segment& s : segments) {
        const std::string whole = s.referredTo.empty()
                                      ? segment(number, s.type, s.page, s.data)
                                      : segmentReferring(number, s.type, s.referredTo, s.page, s.data);
        ++number;
        if (randomAccess) {
            headers += whole.substr(0, whole.size() - s.data.size());
            datas += s.data;
        } else {
            headers += whole;
        }
    }
    return headers + datas;
}

// A file of the pages given, each its information, its segments and its end, then the end of
// the file; sequential, or in the random-access organisation (all headers first).
inline std::string pagesFile(const std::vector<PageSpec>& pages, bool randomAccess = false) {
    std::vector<Segment> segments;
    std::uint8_t page = 1;
    for (const PageSpec& spec : pages) {
        segments.push_back({48, page, pageInformationData(spec.width, spec.height)});
        for (const auto& [type, data] : spec.segments) segments.push_back({type, page, data});
        segments.push_back({49, page, ""});
        ++page;
    }
    segments.push_back({51, 0, ""});
    return segmentsFile(segments, std::uint32_t(pages.size()), randomAccess);
}

// The data of a pattern dictionary (arithmetic coded, template 0) of `patterns` patterns of
// width x height pixels each, and a few bytes of coded data.
inline std::string patternDictionaryData(std::uint32_t patterns, std::uint8_t width, std::uint8_t height) {
    std::string data(1, '\0');
    data.push_back(char(width));
    data.push_back(char(height));
    putBigEndian(data, patterns - 1);
    return data + std::string("\xA5\x5A", 2);
}

// A sequential file of one 64 x 48 page whose generic region of 8,388,672 x `rows` pixels
// follows an extension segment with the referred-to part given: where the header is read as the
// decoder library reads it, the region comes next.
inline std::string regionAfterReferringSegment(const std::string& referredTo, std::uint32_t rows) {
    std::string file(reinterpret_cast<const char*>(plat::jbig2::kFileId), 8);
    file.push_back(0x01);
    putBigEndian(file, 1);
    std::string info;
    for (std::uint32_t v : {64u, 48u, 0u, 0u}) putBigEndian(info, v);
    file += segment(0, 48, 1, info + std::string(3, '\0'));
    file += segmentReferring(1, 62, referredTo, 1, std::string(8, '\0'));
    file += segment(2, 38, 1, regionData(38, 8388672, rows));
    return file + segment(3, 49, 1, "") + segment(4, 51, 0, "");
}

// Files of a few hundred bytes to a few kilobytes that had the decoder work for seconds to
// minutes under the product's ceilings (a Letter page filled by one generic region takes a
// tenth of a second).

// A pattern dictionary, then the information of its 64 x 48 page and a generic region of 8 x 8
// on it; with the arguments given, a dictionary of 398,458,880 pixels in the random-access
// organisation.
inline std::string dictionaryBeforeThePage(std::uint32_t patterns = 65536, std::uint8_t width = 80,
                                           std::uint8_t height = 76, bool randomAccess = true) {
    return segmentsFile({{16, 1, patternDictionaryData(patterns, width, height)},
                         {48, 1, pageInformationData(64, 48)},
                         {38, 1, regionData(38, 8, 8)},
                         {49, 1, ""},
                         {51, 0, ""}},
                        1, randomAccess);
}

// A Letter page at 300 dpi (2,550 x 3,300) holding `count` segments of a type and data.
inline std::string letterPageOf(int count, std::uint8_t type, const std::string& data) {
    return pagesFile(
        {{2550, 3300, std::vector<std::pair<std::uint8_t, std::string>>(std::size_t(count), {type, data})}});
}
// 1,000 pattern dictionaries of 8,388,608 pixels each, and 1,000 generic regions each filling the page.
inline std::string letterPageOfDictionaries() {
    return letterPageOf(1000, 16, patternDictionaryData(4096, 32, 64));
}
inline std::string letterPageOfRegions() {
    return letterPageOf(1000, 38, regionData(38, 2550, 3300));
}

// A halftone region of one pixel on a 10,000 x 10,000 page whose grid of as many cells refers to
// a dictionary of 65,536 patterns: 16 bit planes.
inline std::string halftoneGridInBitPlanes() {
    return segmentsFile({{48, 1, pageInformationData(10000, 10000)},
                         {16, 1, patternDictionaryData(65536, 1, 1)},
                         {22, 1, regionData(22, 1, 1, 10000, 10000), std::string("\x20\x01", 2)},
                         {49, 1, ""},
                         {51, 0, ""}},
                        1);
}

// Arithmetic-coded integers of the standard over 512 contexts of a coder from `base`; nullopt
// codes the out-of-band value.
inline void encodeInteger(plat::jbig2::MqEncoder& coder, std::uint32_t base,
                          std::optional<std::int64_t> value) {
    std::uint32_t prev = 1;
    const auto bit = [&](std::uint32_t b) {
        coder.Encode(base + prev, int(b));
        prev = prev < 256 ? (prev << 1) | b : (((prev << 1) | b) & 511) | 256;
    };
    if (!value) {
        for (std::uint32_t b : {1u, 0u, 0u, 0u}) bit(b);
        return;
    }
    const std::uint64_t magnitude = std::uint64_t(*value < 0 ? -*value : *value);
    bit(*value < 0);
    static constexpr struct {
        std::uint64_t below;
        int bits;
        std::uint64_t offset;
    } kRanges[] = {{4, 2, 0}, {20, 4, 4}, {84, 6, 20}, {340, 8, 84}, {4436, 12, 340}, {~0ull, 32, 4436}};
    for (const auto& range : kRanges) {
        if (range.below != ~0ull) bit(magnitude >= range.below);
        if (magnitude < range.below) {
            for (int i = range.bits - 1; i >= 0; --i) bit(std::uint32_t((magnitude - range.offset) >> i) & 1);
            return;
        }
    }
}

struct SymbolSize {
    std::uint32_t width;
    std::uint32_t height;
};

// The four adaptive pixels of template 0, x and y of each; and its nominal ones.
using AdaptivePixels = std::array<std::int8_t, 8>;
inline constexpr AdaptivePixels kNominalPixels = {3, -1, -3, -1, 2, -2, -2, -2};

// Whether a symbol's pixel is black: every pixel with the nominal adaptive pixels; in diagonal
// stripes with others.
inline bool symbolPixel(std::uint32_t x, std::uint32_t y, const AdaptivePixels& at) {
    return at == kNominalPixels || (x + 2 * y) % 5 < 2;
}

// Codes a symbol of width x height pixels (symbolPixel) as a generic region of a template (its
// adaptive pixels the first of `at` for templates 1 to 3), each pixel's context read from the
// pixels around it.
inline void encodeSymbol(plat::jbig2::MqEncoder& coder, std::uint32_t width, std::uint32_t height,
                         const AdaptivePixels& at, unsigned genericTemplate = 0) {
    if (at == kNominalPixels && genericTemplate == 0) {
        const std::vector<std::uint8_t> black((std::size_t(width) + 7) / 8 * height, 0xFF);
        plat::jbig2::EncodeGenericRegion(coder, black.data(), width, height);
        return;
    }
    const auto pixel = [&](std::int64_t x, std::int64_t y) -> std::uint32_t {
        return x >= 0 && y >= 0 && x < width && y < height &&
               symbolPixel(std::uint32_t(x), std::uint32_t(y), at);
    };
    for (std::int64_t y = 0; y < height; ++y)
        for (std::int64_t x = 0; x < width; ++x) {
            const auto p = [&](std::int64_t dx, std::int64_t dy) { return pixel(x + dx, y + dy); };
            if (genericTemplate != 0) {
                const std::uint32_t cx =
                    genericTemplate == 1
                        ? p(-1, 0) | p(-2, 0) << 1 | p(-3, 0) << 2 | p(at[0], at[1]) << 3 | p(2, -1) << 4 |
                              p(1, -1) << 5 | p(0, -1) << 6 | p(-1, -1) << 7 | p(-2, -1) << 8 |
                              p(2, -2) << 9 | p(1, -2) << 10 | p(0, -2) << 11 | p(-1, -2) << 12
                    : genericTemplate == 2
                        ? p(-1, 0) | p(-2, 0) << 1 | p(at[0], at[1]) << 2 | p(1, -1) << 3 | p(0, -1) << 4 |
                              p(-1, -1) << 5 | p(-2, -1) << 6 | p(1, -2) << 7 | p(0, -2) << 8 | p(-1, -2) << 9
                        : p(-1, 0) | p(-2, 0) << 1 | p(-3, 0) << 2 | p(-4, 0) << 3 | p(at[0], at[1]) << 4 |
                              p(1, -1) << 5 | p(0, -1) << 6 | p(-1, -1) << 7 | p(-2, -1) << 8 |
                              p(-3, -1) << 9;
                coder.Encode(cx, int(pixel(x, y)));
                continue;
            }
            const std::uint32_t cx =
                pixel(x - 1, y) | pixel(x - 2, y) << 1 | pixel(x - 3, y) << 2 | pixel(x - 4, y) << 3 |
                pixel(x + at[0], y + at[1]) << 4 | pixel(x + 2, y - 1) << 5 | pixel(x + 1, y - 1) << 6 |
                pixel(x, y - 1) << 7 | pixel(x - 1, y - 1) << 8 | pixel(x - 2, y - 1) << 9 |
                pixel(x + at[2], y + at[3]) << 10 | pixel(x + at[4], y + at[5]) << 11 |
                pixel(x + 1, y - 2) << 12 | pixel(x, y - 2) << 13 | pixel(x - 1, y - 2) << 14 |
                pixel(x + at[6], y + at[7]) << 15;
            coder.Encode(cx, int(pixel(x, y)));
        }
}

// The data of a symbol dictionary as symbolDictionaryData makes it, after `inputs` symbols of
// the dictionaries it refers to (not exported); its generic coding contexts starting from `used`
// (those a dictionary before it retained), and retained into `retained`, where given.
inline std::string contextDictionaryData(const std::vector<SymbolSize>& symbols, std::uint32_t inputs,
                                         const std::vector<std::uint8_t>* used,
                                         std::vector<std::uint8_t>* retained,
                                         const AdaptivePixels& at = kNominalPixels, bool withBitmaps = true,
                                         unsigned genericTemplate = 0) {
    std::string data(1, char(genericTemplate << 2 | (retained ? 0x02 : 0) | (used ? 0x01 : 0)));
    data.push_back('\0');
    for (std::size_t i = 0; i < (genericTemplate == 0 ? 8u : 2u); ++i) data.push_back(char(at[i]));
    putBigEndian(data, std::uint32_t(symbols.size()));
    putBigEndian(data, std::uint32_t(symbols.size()));
    const std::uint32_t heights = plat::jbig2::kGenericRegionContexts, widths = heights + 512,
                        exports = widths + 512;
    plat::jbig2::MqEncoder coder(exports + 512);
    if (used) coder.SetStates(0, *used);
    std::uint32_t height = 0;
    for (std::size_t i = 0; i < symbols.size();) {
        encodeInteger(coder, heights, std::int64_t(symbols[i].height) - height);
        height = symbols[i].height;
        std::uint32_t width = 0;
        for (; i < symbols.size() && symbols[i].height == height; ++i) {
            encodeInteger(coder, widths, std::int64_t(symbols[i].width) - width);
            width = symbols[i].width;
            if (withBitmaps) encodeSymbol(coder, width, height, at, genericTemplate);
        }
        encodeInteger(coder, widths, std::nullopt);
    }
    encodeInteger(coder, exports, inputs);
    encodeInteger(coder, exports, std::int64_t(symbols.size()));
    if (retained) *retained = coder.States(0, plat::jbig2::kGenericRegionContexts);
    return data + coder.Flush();
}

// The data of a symbol dictionary (arithmetic coded, template 0, no refinement) of symbols of
// these sizes (symbolPixel), all exported; symbols of one height standing together make a
// height class. Without `withBitmaps` only the sizes are coded, as far as a reader stops that
// refuses them.
inline std::string symbolDictionaryData(const std::vector<SymbolSize>& symbols,
                                        const AdaptivePixels& at = kNominalPixels, bool withBitmaps = true,
                                        unsigned genericTemplate = 0) {
    return contextDictionaryData(symbols, 0, nullptr, nullptr, at, withBitmaps, genericTemplate);
}

// Codes a refined bitmap of width x height, the same pixels as its reference (symbolPixel),
// with refinement template 1 over contexts from `base`, the reference not moved.
inline void encodeRefinement(plat::jbig2::MqEncoder& coder, std::uint32_t base, std::uint32_t width,
                             std::uint32_t height, const AdaptivePixels& at) {
    const auto pixel = [&](std::int64_t x, std::int64_t y) -> std::uint32_t {
        return x >= 0 && y >= 0 && x < width && y < height &&
               symbolPixel(std::uint32_t(x), std::uint32_t(y), at);
    };
    for (std::int64_t y = 0; y < height; ++y)
        for (std::int64_t x = 0; x < width; ++x) {
            const std::uint32_t cx = pixel(x - 1, y) | pixel(x + 1, y - 1) << 1 | pixel(x, y - 1) << 2 |
                                     pixel(x - 1, y - 1) << 3 | pixel(x + 1, y + 1) << 4 |
                                     pixel(x, y + 1) << 5 | pixel(x + 1, y) << 6 | pixel(x, y) << 7 |
                                     pixel(x - 1, y) << 8 | pixel(x, y - 1) << 9;
            coder.Encode(base + cx, int(pixel(x, y)));
        }
}

// The data of an immediate text region of width x height at 0, 0 (arithmetic coded, one strip,
// combined by OR) placing the symbols given (by their number among `symbols`, the symbols of the
// dictionaries it refers to) one after another from its top left corner: each instance after the
// first moved back by the one before, so that all stand at the corner. With `refined`, the
// region refines (template 1) and the instances marked are refined to their own pixels.
inline std::string textRegionData(std::uint32_t width, std::uint32_t height,
                                  const std::vector<SymbolSize>& symbols,
                                  const std::vector<std::uint32_t>& placed,
                                  const std::vector<bool>& refined = {},
                                  const AdaptivePixels& at = kNominalPixels) {
    const bool refine = !refined.empty();
    std::string data;
    for (std::uint32_t v : {width, height, 0u, 0u}) putBigEndian(data, v);
    data.push_back(0);
    // Reference corner top left; refinement template 1.
    data += refine ? std::string("\x80\x12", 2) : std::string("\x00\x10", 2);
    putBigEndian(data, std::uint32_t(placed.size()));
    std::uint32_t codeLength = 0;
    while ((std::uint64_t(1) << codeLength) < symbols.size()) ++codeLength;
    const std::uint32_t dt = 0, fs = 512, ds = 1024, ri = 1536, rdw = 2048, rdh = 2560, rdx = 3072,
                        rdy = 3584, refinement = 4096, ids = refinement + 1024;
    plat::jbig2::MqEncoder coder(ids + (1u << codeLength));
    encodeInteger(coder, dt, 0);  // the first strip's T
    encodeInteger(coder, dt, 0);
    encodeInteger(coder, fs, 0);
    for (std::size_t i = 0; i < placed.size(); ++i) {
        if (i > 0) encodeInteger(coder, ds, -(std::int64_t(symbols[placed[i - 1]].width) - 1));
        std::uint32_t prev = 1;
        for (int b = int(codeLength) - 1; b >= 0; --b) {
            const std::uint32_t bit = (placed[i] >> b) & 1;
            coder.Encode(ids + prev, int(bit));
            prev = (prev << 1) | bit;
        }
        if (!refine) continue;
        encodeInteger(coder, ri, refined[i] ? 1 : 0);
        if (!refined[i]) continue;
        for (std::uint32_t base : {rdw, rdh, rdx, rdy}) encodeInteger(coder, base, 0);
        encodeRefinement(coder, refinement, symbols[placed[i]].width, symbols[placed[i]].height, at);
    }
    encodeInteger(coder, ds, std::nullopt);
    return data + coder.Flush();
}

// The data of a table segment: values from `low` to `high` in ranges of the prefix and range
// lengths given (each range 2^length values), then the prefix lengths of the lower range, the
// upper range and the out-of-band value (0: none).
struct TableSpec {
    std::int32_t low;
    std::int32_t high;
    std::vector<std::pair<std::uint8_t, std::uint8_t>> lines;
    std::uint8_t lower;
    std::uint8_t upper;
    std::uint8_t outOfBand;
};
inline std::string tableSegmentData(const TableSpec& table) {
    // Prefix lengths in 3 bits, range lengths in 5.
    std::string data(1, char((table.outOfBand ? 0x01 : 0x00) | (2 << 1) | (4 << 4)));
    putBigEndian(data, std::uint32_t(table.low));
    putBigEndian(data, std::uint32_t(table.high));
    plat::jbig2::BitWriter bits;
    for (const auto& [prefix, range] : table.lines) {
        bits.Write(3, prefix);
        bits.Write(5, range);
    }
    bits.Write(3, table.lower);
    bits.Write(3, table.upper);
    if (table.outOfBand) bits.Write(3, table.outOfBand);
    return data + bits.Bytes();
}

// The table of a table segment's data.
inline plat::jbig2::HuffmanTable tableOf(const std::string& segmentData) {
    std::string why;
    return *plat::jbig2::HuffmanTable::FromSegment(reinterpret_cast<const std::uint8_t*>(segmentData.data()),
                                                   segmentData.size(), why);
}

// A collective bitmap of one height class coded by MMR, every row white: each row one vertical
// code of no difference from the row above.
inline std::string whiteRowsByMmr(std::uint32_t rows) {
    plat::jbig2::BitWriter bits;
    for (std::uint32_t i = 0; i < rows; ++i) bits.Bit(1);
    return bits.Bytes();
}

// The data of a Huffman-coded symbol dictionary (standard tables, no refinement) of symbols of
// these sizes, all exported; symbols of one height standing together make a height class, the
// heights rising and the widths of a class not falling. Each class's collective bitmap is
// stored uncompressed (symbolPixel), or with `whiteByMmr` coded by MMR as white.
inline std::string huffmanSymbolDictionaryData(const std::vector<SymbolSize>& symbols,
                                               bool whiteByMmr = false,
                                               const AdaptivePixels& at = kNominalPixels) {
    using plat::jbig2::HuffmanTable;
    std::string data("\x00\x01", 2);
    putBigEndian(data, std::uint32_t(symbols.size()));
    putBigEndian(data, std::uint32_t(symbols.size()));
    plat::jbig2::BitWriter bits;
    std::uint32_t height = 0;
    for (std::size_t i = 0; i < symbols.size();) {
        HuffmanTable::Standard(4).Encode(bits, std::int64_t(symbols[i].height) - height);
        height = symbols[i].height;
        std::uint32_t width = 0;
        const std::size_t first = i;
        for (; i < symbols.size() && symbols[i].height == height; ++i) {
            HuffmanTable::Standard(2).Encode(bits, std::int64_t(symbols[i].width) - width);
            width = symbols[i].width;
        }
        HuffmanTable::Standard(2).Encode(bits, std::nullopt);
        std::string bitmap;
        if (whiteByMmr) {
            bitmap = whiteRowsByMmr(height);
        } else {
            plat::jbig2::BitWriter rows;
            for (std::uint32_t y = 0; y < height; ++y) {
                for (std::size_t k = first; k < i; ++k)
                    for (std::uint32_t x = 0; x < symbols[k].width; ++x) rows.Bit(symbolPixel(x, y, at));
                rows.PadToByte();
            }
            bitmap = rows.Bytes();
        }
        HuffmanTable::Standard(1).Encode(bits, whiteByMmr ? std::int64_t(bitmap.size()) : 0);
        std::string before = bits.Bytes();
        bits = plat::jbig2::BitWriter();
        data += before + bitmap;
    }
    HuffmanTable::Standard(1).Encode(bits, 0);
    HuffmanTable::Standard(1).Encode(bits, std::int64_t(symbols.size()));
    return data + bits.Bytes();
}

// The data of an immediate Huffman-coded text region of width x height at 0, 0, placing the
// symbols as textRegionData does: standard tables (the separations of table B.8 or, given, of a
// custom table), every symbol ID coded in as many bits as the symbols need. With `refined`, the
// region refines (template 1) and the instances marked are refined to their own pixels.
inline std::string huffmanTextRegionData(
    std::uint32_t width, std::uint32_t height, const std::vector<SymbolSize>& symbols,
    const std::vector<std::uint32_t>& placed,
    const std::optional<plat::jbig2::HuffmanTable>& separations = std::nullopt,
    const std::vector<bool>& refined = {}) {
    using plat::jbig2::HuffmanTable;
    const bool refine = !refined.empty();
    std::string data;
    for (std::uint32_t v : {width, height, 0u, 0u}) putBigEndian(data, v);
    data.push_back(0);
    data += refine ? std::string("\x80\x13", 2) : std::string("\x00\x11", 2);
    // Huffman flags: FS B.6, DS B.8 or custom, DT B.11, the refinements' B.14 and B.1.
    data += separations ? std::string("\x00\x0C", 2) : std::string(2, '\0');
    putBigEndian(data, std::uint32_t(placed.size()));
    std::uint32_t codeLength = 1;
    while ((std::uint64_t(1) << codeLength) < symbols.size()) ++codeLength;
    plat::jbig2::BitWriter bits;
    // The run codes: only that of the code length, one bit long; then each symbol's length.
    for (std::uint32_t code = 0; code < 35; ++code) bits.Write(4, code == codeLength ? 1 : 0);
    for (std::size_t i = 0; i < symbols.size(); ++i) bits.Bit(0);
    bits.PadToByte();
    const HuffmanTable& ds = separations ? *separations : HuffmanTable::Standard(8);
    HuffmanTable::Standard(11).Encode(bits, 1);  // the first strip's T, less one
    HuffmanTable::Standard(11).Encode(bits, 1);
    HuffmanTable::Standard(6).Encode(bits, 0);
    std::string out = data;
    for (std::size_t i = 0; i < placed.size(); ++i) {
        if (i > 0) ds.Encode(bits, -(std::int64_t(symbols[placed[i - 1]].width) - 1));
        bits.Write(int(codeLength), placed[i]);
        if (!refine) continue;
        bits.Bit(refined[i] ? 1 : 0);
        if (!refined[i]) continue;
        for (int k = 0; k < 4; ++k) HuffmanTable::Standard(14).Encode(bits, 0);
        plat::jbig2::MqEncoder coder(1024);
        encodeRefinement(coder, 0, symbols[placed[i]].width, symbols[placed[i]].height, kNominalPixels);
        const std::string bitmap = coder.Flush();
        HuffmanTable::Standard(1).Encode(bits, std::int64_t(bitmap.size()));
        out += bits.Bytes() + bitmap;
        bits = plat::jbig2::BitWriter();
    }
    ds.Encode(bits, std::nullopt);
    return out + bits.Bytes();
}

// A page of width x height holding a symbol dictionary of the symbols given and a text region of
// the page's size placing them as textRegionData does.
inline std::string pageOfText(std::uint32_t width, std::uint32_t height,
                              const std::vector<SymbolSize>& symbols,
                              const std::vector<std::uint32_t>& placed,
                              const AdaptivePixels& at = kNominalPixels,
                              const std::vector<bool>& refined = {}, unsigned genericTemplate = 0) {
    return segmentsFile(
        {{48, 1, pageInformationData(width, height)},
         {0, 1, symbolDictionaryData(symbols, at, true, genericTemplate)},
         {6, 1, textRegionData(width, height, symbols, placed, refined, at), std::string("\x20\x01", 2)},
         {49, 1, ""},
         {51, 0, ""}},
        1);
}

// A page of width x height holding a dictionary of two symbols that retains its coding contexts
// (or, without `retains`, does not) and one after it of the symbols given that takes them over,
// whose symbols a text region places.
inline std::string pageOfContextsHandedOn(std::uint32_t width, std::uint32_t height,
                                          const std::vector<SymbolSize>& symbols,
                                          const std::vector<std::uint32_t>& placed, bool retains = true) {
    std::vector<std::uint8_t> contexts;
    const std::string first = contextDictionaryData({{8, 8}, {16, 4}}, 0, nullptr, &contexts);
    std::string second = contextDictionaryData(symbols, 2, &contexts, nullptr);
    std::string firstData = first;
    if (!retains) firstData[0] = char(firstData[0] & ~0x02);
    return segmentsFile({{48, 1, pageInformationData(width, height)},
                         {0, 1, firstData},
                         {0, 1, second, std::string("\x20\x01", 2)},
                         {6, 1, textRegionData(width, height, symbols, placed), std::string("\x20\x02", 2)},
                         {49, 1, ""},
                         {51, 0, ""}},
                        1);
}

// A page whose arithmetic-coded text region refines the symbol of a Huffman-coded dictionary.
inline std::string pageRefiningHuffmanSymbols() {
    return segmentsFile({{48, 1, pageInformationData(64, 48)},
                         {0, 1, huffmanSymbolDictionaryData({{8, 8}})},
                         {6, 1, textRegionData(64, 48, {{8, 8}}, {0}, {true}), std::string("\x20\x01", 2)},
                         {49, 1, ""},
                         {51, 0, ""}},
                        1);
}

// A page of width x height whose text region places the symbols (`placed`) of a refining and
// aggregating dictionary: after the 8 x 8 symbol of a dictionary before it, an 8 x 8 symbol
// refined from it and a 16 x 8 one of two of it side by side, all three exported.
inline std::string pageOfAggregates(std::uint32_t width, std::uint32_t height,
                                    const std::vector<std::uint32_t>& placed) {
    const std::vector<SymbolSize> symbols = {{8, 8}, {8, 8}, {16, 8}};
    // Refinement template 1, no adaptive pixels of its own; generic template 0 and its pixels.
    std::string data("\x10\x02", 2);
    for (std::int8_t v : kNominalPixels) data.push_back(char(v));
    putBigEndian(data, 3);
    putBigEndian(data, 2);
    const std::uint32_t refinement = plat::jbig2::kGenericRegionContexts, dh = refinement + 1024,
                        dw = dh + 512, ex = dw + 512, ai = ex + 512, dt = ai + 512, fs = dt + 512,
                        ds = fs + 512, ri = ds + 512, rdx = ri + 512, rdy = rdx + 512, ids = rdy + 512;
    plat::jbig2::MqEncoder coder(ids + 4);
    const auto id = [&](std::uint32_t value) {
        coder.Encode(ids + 1, int(value >> 1));
        coder.Encode(ids + 2 + (value >> 1), int(value & 1));
    };
    encodeInteger(coder, dh, 8);
    encodeInteger(coder, dw, 8);
    encodeInteger(coder, ai, 1);  // refined from the first symbol, not moved
    id(0);
    encodeInteger(coder, rdx, 0);
    encodeInteger(coder, rdy, 0);
    encodeRefinement(coder, refinement, 8, 8, kNominalPixels);
    encodeInteger(coder, dw, 8);
    encodeInteger(coder, ai, 2);  // two of the first symbol in one strip
    encodeInteger(coder, dt, 0);
    encodeInteger(coder, dt, 0);
    encodeInteger(coder, fs, 0);
    id(0);
    encodeInteger(coder, ri, 0);
    encodeInteger(coder, ds, 1);
    id(0);
    encodeInteger(coder, ri, 0);
    encodeInteger(coder, ds, std::nullopt);
    encodeInteger(coder, dw, std::nullopt);
    encodeInteger(coder, ex, 0);
    encodeInteger(coder, ex, 3);
    return segmentsFile({{48, 1, pageInformationData(width, height)},
                         {0, 1, symbolDictionaryData({{8, 8}})},
                         {0, 1, data + coder.Flush(), std::string("\x20\x01", 2)},
                         {6, 1, textRegionData(width, height, symbols, placed), std::string("\x20\x02", 2)},
                         {49, 1, ""},
                         {51, 0, ""}},
                        1);
}

// The same Huffman coded, the dictionary's bitmaps stored uncompressed; with a custom table of
// the text region's separations, that table in a table segment the region refers to besides.
inline std::string pageOfHuffmanText(std::uint32_t width, std::uint32_t height,
                                     const std::vector<SymbolSize>& symbols,
                                     const std::vector<std::uint32_t>& placed,
                                     const std::optional<TableSpec>& separations = std::nullopt,
                                     bool whiteByMmr = false, const std::vector<bool>& refined = {}) {
    std::vector<Segment> segments = {{48, 1, pageInformationData(width, height)},
                                     {0, 1, huffmanSymbolDictionaryData(symbols, whiteByMmr)}};
    std::optional<plat::jbig2::HuffmanTable> table;
    if (separations) {
        segments.push_back({53, 1, tableSegmentData(*separations)});
        table = tableOf(segments.back().data);
    }
    segments.push_back({6, 1, huffmanTextRegionData(width, height, symbols, placed, table, refined),
                        separations ? std::string("\x40\x01\x02", 3) : std::string("\x20\x01", 2)});
    segments.push_back({49, 1, ""});
    segments.push_back({51, 0, ""});
    return segmentsFile(segments, 1);
}

// A table of separations coding -(width - 1) in one bit: a symbol `width` wide placed again and
// again at one spot costs a bit and its symbol ID.
inline TableSpec separationsOfOneBit(std::int32_t width) {
    return TableSpec{-(width - 1), -(width - 2), {{1, 0}}, 3, 3, 2};
}

// A 2,000 x 2,000 page on which a text region places its one symbol of 2,000 x 2,000 pixels
// 65,000 times.
inline std::string pageOfOneSymbolManyTimes() {
    return pageOfText(2000, 2000, {{2000, 2000}}, std::vector<std::uint32_t>(65000, 0));
}

// The same Huffman coded: the symbol's collective bitmap white by MMR, and the instances'
// separations of a custom table, two bits an instance.
inline std::string pageOfOneSymbolManyTimesByHuffman() {
    return pageOfHuffmanText(2000, 2000, {{2000, 2000}}, std::vector<std::uint32_t>(65000, 0),
                             separationsOfOneBit(2000), true);
}

// A page 64 pixels wide of unknown height in stripes of 16 rows holding a pattern dictionary of
// 65,536 patterns of 80 x 76 pixels (398,458,880 pixels, within the page-pixel ceiling).
inline std::string stripedPageOfPatterns() {
    return pagesFile({{64, 0xFFFFFFFFu, {{16, patternDictionaryData(65536, 80, 76)}}}});
}

// That page holding a dictionary of 65,536 patterns of one pixel and a halftone region of one
// pixel whose grid of 5,000 x 5,000 cells is decoded in 16 bit planes.
inline std::string stripedPageOfHalftone() {
    return segmentsFile({{48, 1, pageInformationData(64, 0xFFFFFFFFu)},
                         {16, 1, patternDictionaryData(65536, 1, 1)},
                         {22, 1, regionData(22, 1, 1, 5000, 5000), std::string("\x20\x01", 2)},
                         {49, 1, ""},
                         {51, 0, ""}},
                        1);
}

// A page of 10,000 x 10,000 pixels refined whole three times.
inline std::string pageOfRefinements() {
    return pagesFile(
        {{10000, 10000,
          std::vector<std::pair<std::uint8_t, std::string>>(3, {42, regionData(42, 10000, 10000)})}});
}

// A page one pixel wide and 184,549,377 rows tall holding one region of one pixel.
inline std::string onePixelWidePage() {
    return pagesFile({{1, 184549377, {{38, regionData(38, 1, 1)}}}});
}

}  // namespace jbig2files
