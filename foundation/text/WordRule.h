#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The keyboard's mark that a word processor's typographic one stands for: the curly single
// quotes (0x91, 0x92) are the apostrophe, the curly double quotes (0x93, 0x94) the straight
// double quote and the en dash (0x96) the hyphen; any other character is itself. Find reads
// every character so, and a word reads the marks inside it so.
char KeyboardMark(char c);

// Where a word begins and ends: the one rule of the word indexes, which the query scanner, the
// word wheel's typed text and Find follow too. Texts are Windows-1252.
//
// A token begins at a letter or digit, at one of - ' / &, or at $ or # directly before a digit.
// A character joins the token when it is a letter, a digit or one of - ' / &; when it is a ')'
// and the token holds a '('; when it is a '%' and the token so far is digits only; or when it is
// any other non-blank character directly before a letter, digit or one of - ' / & (so 3.5,
// 39,347.20, U.S.A and jdoe@firm.com stay one token). Any other character ends the token and is
// passed over. The word is the token without its leading punctuation ("$39,347.20" is the word
// "39,347.20", "'tis" is "tis"); a token of punctuation only is no word. A token keeps at most
// kMaxTokenLength characters, its leading punctuation counted; the rest of a longer run is
// passed over. Inside a word a word processor's marks are the keyboard's (KeyboardMark):
// «O’Brien» is the word «O'Brien» and «10–12» the word «10-12», however the text was written.
//
// The character classes are made once for the process and shared: a rule costs nothing to make.
// They do not hang on the process's locale, so that a text is cut the same way when it is
// indexed and when it is searched.
class CWordRule {
public:
    static constexpr std::size_t kMaxTokenLength = 255;

    // What the token read so far tells about the next character.
    struct Token {
        bool paren = false;       // it holds a '('
        bool digitsOnly = true;   // every character so far is a decimal digit
        bool empty = true;        // nothing read yet
        bool wordMarks = false;   // it holds a character that KeyboardMark reads as another
    };

    // One word: the offsets of its token's first character, of the word's first character
    // (after the leading punctuation) and one past its last character.
    struct Span {
        std::size_t tokenStart = 0;
        std::size_t wordStart = 0;
        std::size_t end = 0;
    };

    CWordRule();

    // A letter, a digit or one of - ' / &.
    bool Continues(char c) const { return Is(c, kContinues); }
    // One of - ' / &: the marks that join the parts of a word.
    bool IsInnerMark(char c) const { return Is(c, kInnerMark); }
    // Blank, tab, or a line or page end.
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
        token.wordMarks = token.wordMarks || Is(c, kWordMark);
    }

    // The rule's token loop, which every reader of words runs over a text from `position`. The
    // reader tells where a token begins and what joins it, and hears of each part:
    //   bool Begins(char c, char next)                      a token begins at c
    //   bool Joins(char c, char next, const Token& token)   c joins the token read so far
    //   bool Took(char c, char next, const Token& token)    c began or joined the token read
    //                                                      so far; false when c stands in the
    //                                                      token without being read into it
    //   bool Word(std::size_t start, std::size_t end, const Token& token)
    //                                                      the token [start, end) is complete
    //   bool Other(char c, char next)                       c is in no token: a character before
    //                                                      a token, or the one that ended a token
    // `next` is the character after c, '\0' at the end of the text. Word and Other answer false
    // to stop the loop. Returns the offset after the last character read: the one that ended
    // the token where Word stopped the loop, else the text's length. PlainReader reads by the
    // rule itself.
    template <typename Reader>
    std::size_t Scan(std::string_view text, std::size_t position, Reader& reader) const;

    // The parts of a reader that reads by the rule itself.
    struct PlainReader {
        const CWordRule& rule;
        bool Begins(char c, char next) const { return rule.Begins(c, next); }
        bool Joins(char c, char next, const Token& token) const { return rule.Joins(c, next, token); }
        bool Took(char, char, const Token&) { return true; }
        bool Other(char, char) { return true; }
    };

    // The word of the token [start, end) of the text: past its leading punctuation, and cut after
    // `maxLength` characters of the token. False when the token holds no word.
    bool WordSpan(std::string_view text, std::size_t start, std::size_t end, std::size_t maxLength,
                  Span& span) const;

    // The next word of the text from `position`: false when none is left. `position` moves past
    // the character that ended the token.
    bool NextWord(std::string_view text, std::size_t& position, Span& span) const;

    // Calls visit(word, start) for each word of the text in order: the word as the index holds
    // it, and the offset of its token's first character (leading punctuation included). One pass
    // over the bytes: a word is a view into the text, or into `spelling` when a mark inside it
    // is read as another.
    template <typename Visit>
    void ForEachWord(std::string_view text, Visit&& visit) const;

    // The word's characters as the index holds them: each mark inside it read by KeyboardMark.
    static std::string Spelling(std::string_view word);

    // The first word of the text as the word index holds it (marks inside it kept, leading
    // punctuation taken off); empty when the text holds none. For what a user typed.
    std::string FirstWord(std::string_view text) const;

private:
    enum : std::uint8_t {
        kContinues = 1,   // a letter, a digit or one of - ' / &
        kSpace = 2,       // white space
        kPunct = 4,       // plat::text::isPunct
        kDigit = 8,       // 0-9
        kInnerMark = 16,  // one of - ' / &
        kWordMark = 32,   // read as another character inside a word (KeyboardMark)
    };
    bool Is(char c, std::uint8_t cls) const { return (m_classes[static_cast<unsigned char>(c)] & cls) != 0; }
    // The classes of the 256 characters, made at the first call.
    static const std::uint8_t* Classes();

    const std::uint8_t* m_classes;
};

template <typename Reader>
std::size_t CWordRule::Scan(std::string_view text, std::size_t position, Reader& reader) const {
    const std::size_t size = text.size();
    const auto at = [&text, size](std::size_t i) { return i < size ? text[i] : '\0'; };
    std::size_t p = position;
    while (p < size) {
        const char c = text[p];
        if (!reader.Begins(c, at(p + 1))) {
            if (!reader.Other(c, at(p + 1))) return p + 1;
            ++p;
            continue;
        }
        const std::size_t start = p;
        Token token;
        do {
            if (reader.Took(text[p], at(p + 1), token)) Take(text[p], token);
            ++p;
        } while (p < size && reader.Joins(text[p], at(p + 1), token));
        if (!reader.Word(start, p, token)) return p < size ? p + 1 : p;
        if (p < size) {
            if (!reader.Other(text[p], at(p + 1))) return p + 1;
            ++p;
        }
    }
    return p;
}

template <typename Visit>
void CWordRule::ForEachWord(std::string_view text, Visit&& visit) const {
    struct Reader : PlainReader {
        std::string_view text;
        Visit& visit;
        std::string spelling;
        bool Word(std::size_t start, std::size_t end, const Token& token) {
            Span span;
            if (!rule.WordSpan(text, start, end, kMaxTokenLength, span)) return true;
            std::string_view word = text.substr(span.wordStart, span.end - span.wordStart);
            if (token.wordMarks) {
                spelling = Spelling(word);
                word = spelling;
            }
            visit(word, static_cast<int>(start));
            return true;
        }
    } reader{{*this}, text, visit, {}};
    Scan(text, 0, reader);
}
