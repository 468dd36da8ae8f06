#pragma once
#include <cstdint>
#include <string>
#include <vector>

// One paragraph of a word-offset file: text[i] stands at document position position + i.
// The text is Windows-1252, one byte per UTF-16 code unit of the document, and may hold the
// fill character 0x06 for positions without readable text.
class ParagraphData {
public:
    ParagraphData() = default;
    ParagraphData(std::uint32_t position, std::string text) : m_position(position), m_text(std::move(text)) {}

    // Texts are compared when either is shorter than 40 characters, keys otherwise.
    bool operator==(const ParagraphData& other) const {
        if (m_text.size() < 40 || other.m_text.size() < 40) return m_text == other.m_text;
        return m_key == other.m_key;
    }

    std::uint32_t m_position = 0;
    std::string m_text;
    std::int32_t m_key = 0;
};

using ParagraphList = std::vector<ParagraphData>;

// The character that stands for positions without readable text.
constexpr char kFillChar = '\x06';

// Windows-1252 text of UTF-16 code units, one byte per unit: '?' for a unit without a
// Windows-1252 character (each half of a pair beyond the Basic Multilingual Plane included).
std::string narrowPerUnit(const std::u16string& units);
