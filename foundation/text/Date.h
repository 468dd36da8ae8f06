#pragma once
#include <cstdint>
#include <string>

// A calendar date in one 32-bit word: day in the low byte, month (1-12) in the next byte,
// year in the high 16 bits.
class CDate {
public:
    CDate() = default;
    explicit CDate(std::uint32_t dateWord) : m_dwDate(dateWord) {}
    CDate(int year, int month, int day)
        : m_dwDate((std::uint32_t(year) << 16) | ((std::uint32_t(month) & 0xFF) << 8) |
                   (std::uint32_t(day) & 0xFF)) {}
    virtual ~CDate() = default;

    std::uint32_t GetDateWord() const { return m_dwDate; }
    int GetYear() const { return int(m_dwDate >> 16); }
    int GetMonth() const { return int((m_dwDate >> 8) & 0xFF); }
    int GetDay() const { return int(m_dwDate & 0xFF); }

    // "Sept. 5, 2012": the abbreviated month, the day and the year; a month outside 1-12
    // gives an empty month text, so the result then starts with a blank.
    std::string FormatShortMonth() const;

protected:
    std::uint32_t m_dwDate = 0;
};
