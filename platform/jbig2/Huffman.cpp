/*
 * Reads and writes integers with JBIG2 Huffman tables, on top of bit-level access to byte buffers.
 * A table is a list of lines, each pairing a prefix code with a range of values; the constructor
 * derives the codes from the prefix lengths alone. Decode matches a prefix and then reads an
 * offset into that line's range, and Encode does the reverse. Tables come from the built-in
 * standard set, from a table segment in the data, or from a bare list of code lengths, and all of
 * them pass through the same constructor.
 */
#include "platform/jbig2/Huffman.h"

#include <algorithm>
#include <array>

namespace plat::jbig2 {

// Takes bits from the most significant end of each byte, so reading 3 bits of 0xA0 gives 5. The
// bounds are checked before anything moves, so a failed read changes neither the position nor the
// value. Reading 0 bits succeeds and gives 0.
bool BitReader::Read(int n, std::uint32_t& value) {
    if (n < 0 || n > 32 || m_bit + std::uint64_t(n) > std::uint64_t(m_size) * 8) return false;
    std::uint64_t v = 0;
    for (int i = 0; i < n; ++i, ++m_bit) v = (v << 1) | ((m_data[m_bit >> 3] >> (7 - (m_bit & 7))) & 1);
    value = std::uint32_t(v);
    return true;
}

bool BitReader::SkipBytes(std::uint64_t bytes) {
    SkipToByte();
    // Compares with the bytes left rather than adding to the position, so a huge count cannot wrap
    // past the check. The min keeps the subtraction from going below zero.
    if (bytes > m_size - std::min<std::uint64_t>(m_size, m_bit / 8)) return false;
    m_bit += bytes * 8;
    return true;
}

// m_used counts the bits taken in the last byte, and 0 means the next bit needs a new one. New
// bytes start at zero, so unused low bits stay 0: writing 1, 0, 1 leaves 0xA0.
void BitWriter::Bit(int bit) {
    if (m_used == 0) m_out.push_back('\0');
    if (bit) m_out.back() = char(std::uint8_t(m_out.back()) | (0x80 >> m_used));
    m_used = (m_used + 1) % 8;
}

// Assigns canonical codes: shorter ones first, and lines of equal length in list order. Lengths 1,
// 2, 3, 3 give first codes 0, 2 and 6, hence the codes 0, 10, 110 and 111. Reordering the lines
// therefore changes the codes.
HuffmanTable::HuffmanTable(std::vector<HuffmanLine> lines) : m_lines(std::move(lines)) {
    std::size_t longest = 0;
    for (const HuffmanLine& line : m_lines) {
        if (line.prefixLength > 32 || line.rangeLength > 32) m_usable = false;
        longest = std::max<std::size_t>(longest, line.prefixLength);
    }
    // An unusable table gets no codes, so Decode and Encode test this flag before touching the
    // arrays.
    if (!m_usable) return;
    std::vector<std::uint64_t> count(longest + 1, 0);
    // A prefix length of 0 means the line has no code, and counting it would shift the codes of
    // the others.
    for (const HuffmanLine& line : m_lines)
        if (line.prefixLength) ++count[line.prefixLength];
    m_firstCode.assign(longest + 1, 0);
    m_byLength.assign(longest + 1, {});
    m_codes.assign(m_lines.size(), 0);
    for (std::size_t length = 1; length <= longest; ++length) {
        // The first code of a length follows the last code of the length before, with a 0 bit
        // appended.
        m_firstCode[length] = (m_firstCode[length - 1] + (length > 1 ? count[length - 1] : 0)) << 1;
        std::uint64_t code = m_firstCode[length];
        for (std::size_t i = 0; i < m_lines.size(); ++i)
            if (m_lines[i].prefixLength == length) {
                m_codes[i] = code++;
                // Lines are stored in code order, so a code's distance from the first code of its
                // length is its index here.
                m_byLength[length].push_back(std::uint32_t(i));
            }
    }
}

// Grows the code one bit at a time until it falls among the codes of the current length. The value
// is set only when kValue is returned. A code that matches no line fails once the longest length
// has been tried.
HuffmanTable::Read HuffmanTable::Decode(BitReader& bits, std::int64_t& value) const {
    if (!m_usable) return Read::kFailed;
    std::uint64_t code = 0;
    for (std::size_t length = 1; length < m_byLength.size(); ++length) {
        std::uint32_t bit = 0;
        if (!bits.Read(1, bit)) return Read::kFailed;
        code = (code << 1) | bit;
        const std::vector<std::uint32_t>& lines = m_byLength[length];
        // The first comparison must come before the subtraction, which is unsigned and would wrap
        // for a smaller code.
        if (code < m_firstCode[length] || code - m_firstCode[length] >= lines.size()) continue;
        const HuffmanLine& line = m_lines[lines[std::size_t(code - m_firstCode[length])]];
        if (line.kind == HuffmanLine::kOutOfBand) return Read::kOutOfBand;
        std::uint32_t offset = 0;
        if (!bits.Read(line.rangeLength, offset)) return Read::kFailed;
        // The lower line counts downwards from its bound: with a bound of -257, an offset of 3
        // gives -260. The other lines count upwards.
        value = line.kind == HuffmanLine::kLower ? std::int64_t(line.rangeLow) - offset
                                                 : std::int64_t(line.rangeLow) + offset;
        return Read::kValue;
    }
    return Read::kFailed;
}

bool HuffmanTable::Encode(BitWriter& bits, std::optional<std::int64_t> value) const {
    if (!m_usable) return false;
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        const HuffmanLine& line = m_lines[i];
        if (!line.prefixLength) continue;
        std::uint64_t offset = 0;
        if (line.kind == HuffmanLine::kOutOfBand) {
            if (value) continue;
        } else if (!value) {
            continue;
        } else if (line.kind == HuffmanLine::kLower) {
            // The offset must fit in 32 bits, so values too far below the bound are left to other
            // lines or refused.
            if (*value > line.rangeLow || line.rangeLow - *value > 0xFFFFFFFFll) continue;
            offset = std::uint64_t(line.rangeLow - *value);
        } else {
            if (*value < line.rangeLow) continue;
            offset = std::uint64_t(*value - line.rangeLow);
            // Bits left above the range length mean the value lies past the end of this line. The
            // 64-bit offset keeps a shift by 32 defined.
            if (offset >> line.rangeLength) continue;
        }
        bits.Write(line.prefixLength, m_codes[i]);
        if (line.kind != HuffmanLine::kOutOfBand) bits.Write(line.rangeLength, offset);
        return true;
    }
    return false;
}

namespace {

// The standard tables as the standard lists them: their ranges, then the lower range line, the
// upper range line (prefix length 0 where a table has none) and the out-of-band line where it
// has one.
struct StandardTable {
    std::vector<std::array<std::int32_t, 3>> lines;  // prefix length, range length, lowest value
    bool outOfBand;
};

HuffmanTable standardTable(const StandardTable& table) {
    std::vector<HuffmanLine> lines;
    // The trailing special lines are told apart by position alone. The second table has 8 entries
    // with an out-of-band line, so 5 are ranges and entries 5, 6 and 7 are the lower, upper and
    // out-of-band lines.
    const std::size_t ranges = table.lines.size() - (table.outOfBand ? 3 : 2);
    for (std::size_t i = 0; i < table.lines.size(); ++i) {
        const auto& [prefix, range, low] = table.lines[i];
        HuffmanLine::Kind kind = HuffmanLine::kRange;
        if (i == ranges) kind = HuffmanLine::kLower;
        if (i == ranges + 1) kind = HuffmanLine::kUpper;
        if (i == ranges + 2) kind = HuffmanLine::kOutOfBand;
        lines.push_back(HuffmanLine{std::uint8_t(prefix), std::uint8_t(range), low, kind});
    }
    return HuffmanTable(std::move(lines));
}

// Table n sits at index n - 1. Row order matters within a table, because lines of equal prefix
// length take their codes in that order: the first table's lengths 1, 2, 3, 0, 3 give 0, 10, 110,
// no code and 111.
const StandardTable kStandard[15] = {
    {{{1, 4, 0}, {2, 8, 16}, {3, 16, 272}, {0, 32, -1}, {3, 32, 65808}}, false},
    {{{1, 0, 0}, {2, 0, 1}, {3, 0, 2}, {4, 3, 3}, {5, 6, 11}, {0, 32, -1}, {6, 32, 75}, {6, 0, 0}}, true},
    {{{8, 8, -256},
      {1, 0, 0},
      {2, 0, 1},
      {3, 0, 2},
      {4, 3, 3},
      {5, 6, 11},
      {8, 32, -257},
      {7, 32, 75},
      {6, 0, 0}},
     true},
    {{{1, 0, 1}, {2, 0, 2}, {3, 0, 3}, {4, 3, 4}, {5, 6, 12}, {0, 32, -1}, {5, 32, 76}}, false},
    {{{7, 8, -255}, {1, 0, 1}, {2, 0, 2}, {3, 0, 3}, {4, 3, 4}, {5, 6, 12}, {7, 32, -256}, {6, 32, 76}},
     false},
    {{{5, 10, -2048},
      {4, 9, -1024},
      {4, 8, -512},
      {4, 7, -256},
      {5, 6, -128},
      {5, 5, -64},
      {4, 5, -32},
      {2, 7, 0},
      {3, 7, 128},
      {3, 8, 256},
      {4, 9, 512},
      {4, 10, 1024},
      {6, 32, -2049},
      {6, 32, 2048}},
     false},
    {{{4, 9, -1024},
      {3, 8, -512},
      {4, 7, -256},
      {5, 6, -128},
      {5, 5, -64},
      {4, 5, -32},
      {4, 5, 0},
      {5, 5, 32},
      {5, 6, 64},
      {4, 7, 128},
      {3, 8, 256},
      {3, 9, 512},
      {3, 10, 1024},
      {5, 32, -1025},
      {5, 32, 2048}},
     false},
    {{{8, 3, -15}, {9, 1, -7},  {8, 1, -5},  {9, 0, -3},   {7, 0, -2},   {4, 0, -1},    {2, 1, 0},
      {5, 0, 2},   {6, 0, 3},   {3, 4, 4},   {6, 1, 20},   {4, 4, 22},   {4, 5, 38},    {5, 6, 70},
      {5, 7, 134}, {6, 7, 262}, {7, 8, 390}, {6, 10, 646}, {9, 32, -16}, {9, 32, 1670}, {2, 0, 0}},
     true},
    {{{8, 4, -31},   {9, 2, -15},  {8, 2, -11},   {9, 1, -7},  {7, 1, -5},  {4, 1, -3},
      {3, 1, -1},    {3, 1, 1},    {5, 1, 3},     {6, 1, 5},   {3, 5, 7},   {6, 2, 39},
      {4, 5, 43},    {4, 6, 75},   {5, 7, 139},   {5, 8, 267}, {6, 8, 523}, {7, 9, 779},
      {6, 11, 1291}, {9, 32, -32}, {9, 32, 3339}, {2, 0, 0}},
     true},
    {{{7, 4, -21}, {8, 0, -5},  {7, 0, -4},    {5, 0, -3},    {2, 2, -2},   {5, 0, 2},     {6, 0, 3},
      {7, 0, 4},   {8, 0, 5},   {2, 6, 6},     {5, 5, 70},    {6, 5, 102},  {6, 6, 134},   {6, 7, 198},
      {6, 8, 326}, {6, 9, 582}, {6, 10, 1094}, {7, 11, 2118}, {8, 32, -22}, {8, 32, 4166}, {2, 0, 0}},
     true},
    {{{1, 0, 1},
      {2, 1, 2},
      {4, 0, 4},
      {4, 1, 5},
      {5, 1, 7},
      {5, 2, 9},
      {6, 2, 13},
      {7, 2, 17},
      {7, 3, 21},
      {7, 4, 29},
      {7, 5, 45},
      {7, 6, 77},
      {0, 32, 0},
      {7, 32, 141}},
     false},
    {{{1, 0, 1},
      {2, 0, 2},
      {3, 1, 3},
      {5, 0, 5},
      {5, 1, 6},
      {6, 1, 8},
      {7, 0, 10},
      {7, 1, 11},
      {7, 2, 13},
      {7, 3, 17},
      {7, 4, 25},
      {8, 5, 41},
      {0, 32, 0},
      {8, 32, 73}},
     false},
    {{{1, 0, 1},
      {3, 0, 2},
      {4, 0, 3},
      {5, 0, 4},
      {4, 1, 5},
      {3, 3, 7},
      {6, 1, 15},
      {6, 2, 17},
      {6, 3, 21},
      {6, 4, 29},
      {6, 5, 45},
      {7, 6, 77},
      {0, 32, 0},
      {7, 32, 141}},
     false},
    {{{3, 0, -2}, {3, 0, -1}, {1, 0, 0}, {3, 0, 1}, {3, 0, 2}, {0, 32, -1}, {0, 32, 3}}, false},
    {{{7, 4, -24},
      {6, 2, -8},
      {5, 1, -4},
      {4, 0, -2},
      {3, 0, -1},
      {1, 0, 0},
      {3, 0, 1},
      {4, 0, 2},
      {5, 1, 3},
      {6, 2, 5},
      {7, 4, 9},
      {7, 32, -25},
      {7, 32, 25}},
     false},
};

}  // namespace

// Takes numbers from 1 to 15; others make at() throw std::out_of_range, including 0, which wraps
// to a huge index. The tables are built once, on the first call, and the returned reference stays
// valid until static objects are destroyed.
const HuffmanTable& HuffmanTable::Standard(int n) {
    static const std::vector<HuffmanTable> tables = [] {
        std::vector<HuffmanTable> all;
        for (const StandardTable& table : kStandard) all.push_back(standardTable(table));
        return all;
    }();
    return tables.at(std::size_t(n - 1));
}

// Parses one flag byte, two 32-bit bounds and then the packed lines. Each failure returns no table
// and puts the reason in why.
std::optional<HuffmanTable> HuffmanTable::FromSegment(const std::uint8_t* data, std::size_t size,
                                                      std::string& why) {
    if (size < 9) {
        why = "a table segment of " + std::to_string(size) + " bytes, fewer than its fields take";
        return std::nullopt;
    }
    const bool outOfBand = data[0] & 0x01;
    // The flags hold both field widths less one: 0x42 gives 2-bit prefix lengths, 5-bit range
    // lengths and no out-of-band line.
    const int prefixBits = ((data[0] >> 1) & 0x07) + 1;
    const int rangeBits = ((data[0] >> 4) & 0x07) + 1;
    const auto s32 = [](const std::uint8_t* p) {
        return std::int32_t((std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) |
                            (std::uint32_t(p[2]) << 8) | p[3]);
    };
    const std::int32_t low = s32(data + 1);
    const std::int32_t high = s32(data + 5);
    BitReader bits(data + 9, size - 9);
    std::vector<HuffmanLine> lines;
    const auto read = [&](int n, std::uint32_t& value) {
        if (bits.Read(n, value)) return true;
        why = "a table segment whose lines run past its data";
        return false;
    };
    // Each line takes a few bits of the segment: their count is bounded by its size.
    for (std::int64_t current = low; current < high;) {
        std::uint32_t prefix = 0, range = 0;
        if (!read(prefixBits, prefix) || !read(rangeBits, range)) return std::nullopt;
        // An 8-bit field can hold up to 255, so this check must come before the shift below.
        if (range > 32) {
            why = "a table segment with a range of " + std::to_string(range) + " bits";
            return std::nullopt;
        }
        lines.push_back(HuffmanLine{std::uint8_t(prefix), std::uint8_t(range), std::int32_t(current)});
        current += std::int64_t(1) << range;
    }
    // The lower, upper and out-of-band lines follow in that fixed order and store only a prefix
    // length, as their range lengths are implied.
    std::uint32_t prefix = 0;
    if (!read(prefixBits, prefix)) return std::nullopt;
    lines.push_back(
        HuffmanLine{std::uint8_t(prefix), 32, std::int32_t(std::int64_t(low) - 1), HuffmanLine::kLower});
    if (!read(prefixBits, prefix)) return std::nullopt;
    lines.push_back(HuffmanLine{std::uint8_t(prefix), 32, high, HuffmanLine::kUpper});
    if (outOfBand) {
        if (!read(prefixBits, prefix)) return std::nullopt;
        lines.push_back(HuffmanLine{std::uint8_t(prefix), 0, 0, HuffmanLine::kOutOfBand});
    }
    HuffmanTable table(std::move(lines));
    // Range lengths were checked above, so only a prefix length over 32 can make the table
    // unusable here.
    if (!table.usable()) {
        why = "a table segment with codes longer than 32 bits";
        return std::nullopt;
    }
    return table;
}

// Each index becomes a symbol whose line covers just that value, with no offset bits. Lengths 2,
// 0, 1, 2 give symbol 2 the code 0, symbol 0 the code 10 and symbol 3 the code 11, while symbol 1
// has none. A length over 32 makes the table unusable, which callers can learn from usable().
HuffmanTable HuffmanTable::OfLengths(const std::vector<std::uint8_t>& lengths) {
    std::vector<HuffmanLine> lines;
    lines.reserve(lengths.size());
    for (std::size_t i = 0; i < lengths.size(); ++i)
        lines.push_back(HuffmanLine{lengths[i], 0, std::int32_t(i)});
    return HuffmanTable(std::move(lines));
}

}  // namespace plat::jbig2
