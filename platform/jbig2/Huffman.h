#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The Huffman coding of JBIG2 text regions and symbol dictionaries: its tables (the standard
// ones, those a table segment defines, and the symbol ID tables of text regions), and the bits
// they are read from. Shared by the decoder's reading of symbol sizes and the tests' writer.
namespace plat::jbig2 {

// Bits from the most significant of each byte. Past the end nothing is read: the decoder
// library stops there too.
class BitReader {
public:
    BitReader(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
    // n bits (at most 32); false past the end.
    bool Read(int n, std::uint32_t& value);
    // Leaves the rest of the byte begun.
    void SkipToByte() { m_bit = (m_bit + 7) & ~std::uint64_t(7); }
    // Whole bytes from a byte boundary; false past the end.
    bool SkipBytes(std::uint64_t bytes);
    // The bytes from the first byte not begun.
    std::size_t ByteOffset() const { return std::size_t((m_bit + 7) / 8); }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::uint64_t m_bit = 0;
};

class BitWriter {
public:
    void Write(int n, std::uint64_t value) {
        for (int i = n - 1; i >= 0; --i) Bit(int(value >> i) & 1);
    }
    void Bit(int bit);
    // Fills the byte begun with zeros.
    void PadToByte() { m_used = 0; }
    std::string Bytes() const { return m_out; }

private:
    std::string m_out;
    int m_used = 0;  // bits of the last byte written
};

// One line of a table: its prefix length (0: no code), its range length, and the lowest value
// of its range; the lower range line's value is the highest of its range.
struct HuffmanLine {
    enum Kind : std::uint8_t { kRange, kLower, kUpper, kOutOfBand };
    std::uint8_t prefixLength;
    std::uint8_t rangeLength;
    std::int32_t rangeLow;
    Kind kind = kRange;
};

class HuffmanTable {
public:
    // Codes assigned in the order of the lines, shortest first, as the standard assigns them.
    // Prefixes longer than 32 bits, and ranges of more than 32, make an unusable table.
    explicit HuffmanTable(std::vector<HuffmanLine> lines);

    // Standard table B.n, n from 1 to 15.
    static const HuffmanTable& Standard(int n);
    // The table a table segment's data define; nullopt with the reason where they cannot.
    static std::optional<HuffmanTable> FromSegment(const std::uint8_t* data, std::size_t size,
                                                   std::string& why);
    // A table of the values 0, 1, ... coded with the prefix lengths given (0: not coded).
    static HuffmanTable OfLengths(const std::vector<std::uint8_t>& lengths);

    bool usable() const { return m_usable; }

    enum class Read { kValue, kOutOfBand, kFailed };
    // kFailed past the end of the data or on bits that are no code of the table.
    Read Decode(BitReader& bits, std::int64_t& value) const;
    // Codes a value (nullopt: out of band); false where the table has no code for it.
    bool Encode(BitWriter& bits, std::optional<std::int64_t> value) const;

private:
    std::vector<HuffmanLine> m_lines;
    std::vector<std::uint64_t> m_codes;
    // Per prefix length, its first code and its lines in the order of their codes.
    std::vector<std::uint64_t> m_firstCode;
    std::vector<std::vector<std::uint32_t>> m_byLength;
    bool m_usable = true;
};

}  // namespace plat::jbig2
