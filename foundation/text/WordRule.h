#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Where a word begins and ends: the one rule of the transcript word index, which the query
// scanner, the word wheel's typed text and Find follow too. Texts are Windows-1252.
//
// A token begins at a letter or digit, at one of - ' / &, or at $ or # directly before a digit.
// A character joins the token when it is a letter, a digit or one of - ' / &; when it is a ')'
// and the token holds a '('; when it is a '%' and the token so far is digits only; or when it is
// any other non-blank character directly before a letter, digit or one of - ' / & (so 3.5,
// 39,347.20, U.S.A and jdoe@firm.com stay one token). Any other character ends the token and is
// passed over. The word is the token without its leading punctuation ("$39,347.20" is the word
// "39,347.20", "'tis" is "tis"); a token of punctuation only is no word. A token keeps at most
// kMaxTokenLength characters, its leading punctuation counted; the rest of a longer run is
// passed over.
class CWordRule {
public:
    static constexpr std::size_t kMaxTokenLength = 255;

    // What the token read so far tells about the next character.
    struct Token {
        bool paren = false;       // it holds a '('
        bool digitsOnly = true;   // every character so far is a decimal digit
        bool empty = true;        // nothing read yet
    };

    // One word: the offsets of its token's first character, of the word's first character
    // (after the leading punctuation) and one past its last character.
    struct Span {
        std::size_t tokenStart = 0;
        std::size_t wordStart = 0;
        std::size_t end = 0;
    };

    // Reads the character classes; the white-space class is the C library's under the current
    // locale, letters and digits are plat::text's.
    CWordRule();

    // A letter, a digit or one of - ' / &.
    bool Continues(char c) const { return Is(c, kContinues); }
    bool IsSpace(char c) const { return Is(c, kSpace); }
    bool IsPunct(char c) const { return Is(c, kPunct); }
    bool IsDigit(char c) const { return Is(c, kDigit); }

    // Whether a token begins at c, `next` being the character after it ('\0' at the end).
    bool Begins(char c, char next) const {
        return Continues(c) || ((c == '$' || c == '#') && IsDigit(next));
    }
    // Whether c joins the token read so far, `next` being the character after it.
    bool Joins(char c, char next, const Token& token) const {
        if (c == '\0') return false;
        return Continues(c) || (c == ')' && token.paren) || (c == '%' && !token.empty && token.digitsOnly) ||
               (!IsSpace(c) && Continues(next));
    }
    // Records c, which began or joined the token.
    void Take(char c, Token& token) const {
        token.paren = token.paren || c == '(';
        token.digitsOnly = token.digitsOnly && IsDigit(c);
        token.empty = false;
    }

    // The next word of the text from `position`: false when none is left. `position` moves past
    // the character that ended the token.
    bool NextWord(std::string_view text, std::size_t& position, Span& span) const;

    // Calls visit(word, start) for each word of the NUL-terminated text in order: the word, and
    // the offset of its token's first character (leading punctuation included). One pass over
    // the bytes with no copy: each word is a view into the text.
    template <typename Visit>
    void ForEachWord(const char* text, Visit&& visit) const;

    // The first word of the text as the word index holds it (marks inside it kept, leading
    // punctuation taken off); empty when the text holds none. For what a user typed.
    std::string FirstWord(std::string_view text) const;

private:
    enum : std::uint8_t {
        kContinues = 1,  // a letter, a digit or one of - ' / &
        kSpace = 2,      // std::isspace
        kPunct = 4,      // plat::text::isPunct
        kDigit = 8,      // 0-9
    };
    bool Is(char c, std::uint8_t cls) const { return (m_classes[static_cast<unsigned char>(c)] & cls) != 0; }

    std::uint8_t m_classes[256];
};

template <typename Visit>
void CWordRule::ForEachWord(const char* text, Visit&& visit) const {
    if (!text) return;
    const char* p = text;
    for (;;) {
        while (*p != '\0' && !Begins(*p, p[1])) ++p;
        if (*p == '\0') return;
        const char* start = p;
        Token token;
        for (; *p != '\0' && Joins(*p, p[1], token); ++p) Take(*p, token);
        const char* end = p;
        if (*p != '\0') ++p;
        if (static_cast<std::size_t>(end - start) > kMaxTokenLength) end = start + kMaxTokenLength;
        const char* word = start;
        while (word != end && IsPunct(*word)) ++word;
        if (word != end)
            visit(std::string_view(word, static_cast<std::size_t>(end - word)), static_cast<int>(start - text));
    }
}
