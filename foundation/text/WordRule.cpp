#include "foundation/text/WordRule.h"

#include <cctype>
#include <cstring>

#include "platform/text/CharClass.h"

CWordRule::CWordRule() {
    for (unsigned b = 0; b < 256; ++b) {
        const char c = static_cast<char>(b);
        std::uint8_t cls = 0;
        if (plat::text::isAlphaNumeric(c) || (c != '\0' && std::strchr("-'/&", c) != nullptr))
            cls |= kContinues;
        if (std::isspace(static_cast<int>(b)) != 0) cls |= kSpace;
        if (plat::text::isPunct(c)) cls |= kPunct;
        if (c >= '0' && c <= '9') cls |= kDigit;
        m_classes[b] = cls;
    }
}

bool CWordRule::NextWord(std::string_view text, std::size_t& position, Span& span) const {
    const auto at = [&text](std::size_t i) { return i < text.size() ? text[i] : '\0'; };
    std::size_t p = position;
    for (;;) {
        while (p < text.size() && !Begins(text[p], at(p + 1))) ++p;
        if (p >= text.size()) {
            position = text.size();
            return false;
        }
        const std::size_t start = p;
        Token token;
        for (; p < text.size() && Joins(text[p], at(p + 1), token); ++p) Take(text[p], token);
        std::size_t end = p;
        if (p < text.size()) ++p;
        if (end - start > kMaxTokenLength) end = start + kMaxTokenLength;
        std::size_t word = start;
        while (word != end && IsPunct(text[word])) ++word;
        if (word != end) {
            span = {start, word, end};
            position = p;
            return true;
        }
    }
}

std::string CWordRule::FirstWord(std::string_view text) const {
    std::size_t position = 0;
    Span span;
    if (!NextWord(text, position, span)) return {};
    return std::string(text.substr(span.wordStart, span.end - span.wordStart));
}
