#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace plat::text {

// The characters of one Windows, DOS or Mac code page, as documents that declare one write it
// (RTF). Single-byte code pages give a character per byte; the double-byte ones (932, 936, 949,
// 950) a character per lead byte and trail byte. Every code page the suite reads writes ASCII as
// ASCII.
class CodePage {
public:
    // The code page `number`, or null when the suite does not read it. Each is read from the
    // system's converter once per process (Windows-1252 from the one codec); safe from any thread,
    // and the object lives as long as the process.
    static const CodePage* find(long number);
    static const CodePage& windows1252();

    int number() const { return m_number; }
    // Whether `byte` leads a pair of bytes that stand for one character.
    bool leads(unsigned char byte) const { return m_leadRow[byte] >= 0; }
    // The character of a byte that leads no pair; U+FFFD for one the code page has no character for.
    char32_t character(unsigned char byte) const { return m_single[byte]; }
    // The character of a lead byte and its trail; U+FFFD for a pair that is none.
    char32_t character(unsigned char lead, unsigned char trail) const {
        const int row = m_leadRow[lead];
        return row < 0 ? U'\uFFFD' : m_pairs[static_cast<std::size_t>(row) * 256 + trail];
    }

private:
    explicit CodePage(int number) : m_number(number) {}
    // Reads the code page from the system's converter under its name there; false when the
    // converter lacks it.
    bool load(const char* converterName);

    int m_number;
    std::array<char32_t, 256> m_single{};
    std::array<std::int16_t, 256> m_leadRow{};  // -1: no lead byte
    std::vector<char32_t> m_pairs;              // 256 trail bytes per lead byte
};

}  // namespace plat::text
