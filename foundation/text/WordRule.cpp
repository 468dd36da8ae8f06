#include "foundation/text/WordRule.h"

#include <array>
#include <cstring>

#include "platform/text/CharClass.h"

char KeyboardMark(char c) {
    switch (c) {
        case '\x91':
        case '\x92':
            return '\'';
        case '\x93':
        case '\x94':
            return '"';
        case '\x96':
            return '-';
        default:
            return c;
    }
}

// White space is the C locale's, which no locale of the C library widens for single bytes: blank,
// tab and the line and page ends.
const std::uint8_t* CWordRule::Classes() {
    static const std::array<std::uint8_t, 256> classes = [] {
        std::array<std::uint8_t, 256> table{};
        for (unsigned b = 0; b < 256; ++b) {
            const char c = static_cast<char>(b);
            const bool innerMark = c != '\0' && std::strchr("-'/&", c) != nullptr;
            std::uint8_t cls = 0;
            if (plat::text::isAlphaNumeric(c) || innerMark) cls |= kContinues;
            if (c != '\0' && std::strchr(" \t\n\v\f\r", c) != nullptr) cls |= kSpace;
            if (plat::text::isPunct(c)) cls |= kPunct;
            if (c >= '0' && c <= '9') cls |= kDigit;
            if (innerMark) cls |= kInnerMark;
            if (KeyboardMark(c) != c) cls |= kWordMark;
            table[b] = cls;
        }
        return table;
    }();
    return classes.data();
}

CWordRule::CWordRule() : m_classes(Classes()) {}

bool CWordRule::WordSpan(std::string_view text, std::size_t start, std::size_t end, std::size_t maxLength,
                         Span& span) const {
    if (end - start > maxLength) end = start + maxLength;
    std::size_t word = start;
    while (word != end && IsPunct(text[word])) ++word;
    if (word == end) return false;
    span = {start, word, end};
    return true;
}

bool CWordRule::NextWord(std::string_view text, std::size_t& position, Span& span) const {
    struct Reader : PlainReader {
        std::string_view text;
        Span& span;
        bool found = false;
        bool Word(std::size_t start, std::size_t end, const Token&) {
            found = rule.WordSpan(text, start, end, kMaxTokenLength, span);
            return !found;
        }
    } reader{{*this}, text, span};
    position = Scan(text, position, reader);
    return reader.found;
}

std::string CWordRule::Spelling(std::string_view word) {
    std::string spelling(word);
    for (char& c : spelling) c = KeyboardMark(c);
    return spelling;
}

std::string CWordRule::FirstWord(std::string_view text) const {
    std::size_t position = 0;
    Span span;
    if (!NextWord(text, position, span)) return {};
    return Spelling(text.substr(span.wordStart, span.end - span.wordStart));
}
