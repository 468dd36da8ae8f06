#pragma once
#include <cstdint>
#include <string_view>

// The tokens of transcript lines as NextWordToken cuts them (without wildcards), found in one
// pass over each line's bytes with no copy: each token is a view into the line. A token keeps at
// most kMaxTokenLength characters (the rest of a longer run is passed over), as NextWordToken's
// 256-byte buffer keeps them; a token's leading punctuation (ispunct) is taken off, and a token
// that is punctuation only is not delivered.
class CLineTokenizer {
public:
    static constexpr std::size_t kMaxTokenLength = 255;

    // Reads the character classes the tokens depend on; the white-space class is the C
    // library's under the current locale, as NextWordToken's is.
    CLineTokenizer();

    // Calls visit(word, start) for each token of the NUL-terminated text in order: the word
    // without its leading punctuation, and the offset of the token's first character (its
    // punctuation included) in the text.
    template <typename Visit>
    void ForEachWord(const char* text, Visit&& visit) const;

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
void CLineTokenizer::ForEachWord(const char* text, Visit&& visit) const {
    if (!text) return;
    const char* p = text;
    for (;;) {
        // A token begins at a word character, or at $ or # before a digit.
        while (*p != '\0' && !Is(*p, kContinues) && !((*p == '$' || *p == '#') && Is(p[1], kDigit))) ++p;
        if (*p == '\0') return;
        const char* start = p;
        // A character joins the token when it continues a word, closes a parenthesis the token
        // opened, is a percent sign after digits only, or is no blank and comes before a word
        // character. The character that ends the token is passed over.
        bool paren = false;
        bool digitsOnly = true;
        for (;; ++p) {
            const char c = *p;
            if (c == '\0') break;
            const bool part = Is(c, kContinues) || (c == ')' && paren) ||
                              (c == '%' && p != start && digitsOnly) ||
                              (!Is(c, kSpace) && Is(p[1], kContinues));
            if (!part) break;
            paren = paren || c == '(';
            digitsOnly = digitsOnly && Is(c, kDigit);
        }
        const char* end = p;
        if (*p != '\0') ++p;
        if (static_cast<std::size_t>(end - start) > kMaxTokenLength) end = start + kMaxTokenLength;
        const char* word = start;
        while (word != end && Is(*word, kPunct)) ++word;
        if (word != end)
            visit(std::string_view(word, static_cast<std::size_t>(end - word)),
                  static_cast<int>(start - text));
    }
}
