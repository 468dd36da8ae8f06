#pragma once
#include <compare>
#include <cstdint>

// A place in a transcript: page in the high 16 bits, line number in bits 8-15, character
// position in the low 8 bits. Points order as unsigned numbers, so by page, line, position.
// The page part is a page index or a page number, as the user of the point says; position
// 255 stands for the end of a line.
class CTranscriptPoint {
public:
    static constexpr unsigned kEndOfLine = 255;

    constexpr CTranscriptPoint() = default;
    constexpr CTranscriptPoint(unsigned page, unsigned line, unsigned position) { Set(page, line, position); }
    static constexpr CTranscriptPoint FromValue(std::uint32_t value) {
        CTranscriptPoint point;
        point.m_dwValue = value;
        return point;
    }

    constexpr void Set(unsigned page, unsigned line, unsigned position) {
        m_dwValue = (static_cast<std::uint32_t>(page) << 16) | ((line << 8) & 0xFF00u) | (position & 0xFFu);
    }

    constexpr unsigned GetPage() const { return m_dwValue >> 16; }
    constexpr unsigned GetLine() const { return (m_dwValue >> 8) & 0xFFu; }
    constexpr unsigned GetPosition() const { return m_dwValue & 0xFFu; }
    constexpr std::uint32_t GetValue() const { return m_dwValue; }

    constexpr auto operator<=>(const CTranscriptPoint&) const = default;

private:
    std::uint32_t m_dwValue = 0;
};
