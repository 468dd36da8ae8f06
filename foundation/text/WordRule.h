#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/text/CharClass.h"

// The keyboard's mark that a word processor's typographic one stands for: the curly single
// quotes (0x91, 0x92) are the apostrophe, the curly double quotes (0x93, 0x94) the straight
// double quote and the en dash (0x96) the hyphen; any other character is itself. Find reads
// every character so, and a word reads the marks inside it so.
char KeyboardMark(char c);

// Where a word begins and ends: the one rule of the word indexes, which the query scanner, the
// word wheel's typed text and Find follow too. Texts are Windows-1252.
//
// A token begins at a letter or digit, at one of - ' / &, or at $ or # directly before a digit.
// A word processor's single quotes (0x91, 0x92) are the apostrophe wherever they stand.
// A character joins the token when it is a letter, a digit or one of - ' / &; when it is a ')'
// and the token holds a '('; when it is a '%' and the token so far is digits only; or when it is
// any other non-blank character directly before a letter, digit or one of - ' / & (so 3.5,
// 39,347.20, U.S.A and jdoe@firm.com stay one token). A dash between two words parts them: an
// em dash (0x97) never joins a token, nor does a hyphen or an en dash (0x96) directly before
// another once the token holds a letter or digit («went—I» and «went--I» are «went» and «I»),
// while a single hyphen or en dash inside a word joins it (well-known, 10–12). Any other
// character ends the token and is passed over. The word is the token without its leading
// punctuation ("$39,347.20" is the word "39,347.20", "'tis" is "tis") and without the closing
// punctuation and quotes that end it, but for one apostrophe directly after its last other
// character («‘lease’» is «lease'», «notice.’» is «notice», «‘Certainly,’» is «Certainly»); a
// token of punctuation only is no word. A token keeps at most kMaxTokenLength characters, its
// leading punctuation counted; the rest of a longer run is passed over. Inside a word a word
// processor's marks are the keyboard's (KeyboardMark): «O’Brien» is the word «O'Brien»,
// «witnesses’» the word «witnesses'» and «10–12» the word «10-12», however the text was written.
// Whoever looks for a word typed bare also takes the words that are it followed by an apostrophe
// or closing punctuation (IsClosingTail): «lease» is found as «lease'».
//
// The character classes are made once for the process and shared: a rule costs nothing to make.
// They do not hang on the process's locale, so that a text is cut the same way when it is
// indexed and when it is searched.
class CWordRule {
public:
    static constexpr std::size_t kMaxTokenLength = 255;

    // What the token read so far tells about the next character: what its characters hold,
    // gathered as they are read (Take).
    struct Token {
        static constexpr std::uint8_t kRead = 1;         // a character was read
        static constexpr std::uint8_t kOpenParen = 2;    // a '('
        static constexpr std::uint8_t kNotDigit = 4;     // a character other than 0-9
        static constexpr std::uint8_t kMarkAsOther = 8;  // a character KeyboardMark reads as another
        static constexpr std::uint8_t kWordChar = 16;    // a letter or a digit
        static constexpr std::uint8_t kPunct = 32;       // punctuation (IsPunct)
        std::uint8_t holds = 0;

        bool HoldsParen() const { return (holds & kOpenParen) != 0; }
        // Something read, all of it decimal digits.
        bool DigitsOnly() const { return (holds & (kRead | kNotDigit)) == kRead; }
        bool HoldsWordMarks() const { return (holds & kMarkAsOther) != 0; }
        bool HoldsWordChar() const { return (holds & kWordChar) != 0; }
        bool HoldsPunct() const { return (holds & kPunct) != 0; }
    };

    // One word: the offsets of its token's first character, of the word's first character
    // (after the leading punctuation) and one past its last character.
    struct Span {
        std::size_t tokenStart = 0;
        std::size_t wordStart = 0;
        std::size_t end = 0;
    };

    CWordRule();

    // How many times this process made the rule's character tables: once, by the first rule made.
    static std::size_t TablesMade();

    // A letter, a digit or one of - ' / & (a word processor's single quotes among them).
    bool Continues(char c) const { return Is(c, kContinues); }
    // One of - ' / & (a word processor's single quotes among them): the marks that join the
    // parts of a word.
    bool IsInnerMark(char c) const { return Is(c, kInnerMark); }
    // Blank, tab, or a line or page end.
    bool IsSpace(char c) const { return Is(c, kSpace); }
    bool IsPunct(char c) const { return Is(c, kPunct); }
    bool IsDigit(char c) const { return Is(c, kDigit); }
    // A letter or a digit by its Unicode class (plat::text::isWideAlphaNumeric): what the words
    // of a native document and of an OCR text are made of.
    bool IsWordLetter(char c) const { return Is(c, kWordLetter); }
    // A hyphen or an en dash.
    bool IsHyphen(char c) const { return Is(c, kHyphen); }
    // An apostrophe, straight or curly.
    bool IsApostrophe(char c) const { return Is(c, kApostrophe); }
    // Punctuation that may close a word: . , ; : ! ?, quotes and apostrophes, straight or curly.
    bool IsClosing(char c) const { return Is(c, kClosing); }

    // Whether c is a dash that parts the word read so far from the next: an em dash, or a hyphen
    // or an en dash directly before another once the token holds a letter or digit.
    bool Breaks(char c, char next, const Token& token) const {
        return Is(c, kEmDash) || (Is(c, kHyphen) && Is(next, kHyphen) && token.HoldsWordChar());
    }

    // Whether a token begins at c, `next` being the character after it ('\0' at the end).
    bool Begins(char c, char next) const {
        return Continues(c) || ((c == '$' || c == '#') && IsDigit(next));
    }
    // Whether c joins the token read so far, `next` being the character after it.
    bool Joins(char c, char next, const Token& token) const {
        const std::uint32_t entry = Entry(c);
        if ((entry & kJoinsAlways) != 0) return true;
        if ((entry & kNeverJoins) != 0) return false;
        if (Continues(c)) return !(Is(next, kHyphen) && token.HoldsWordChar());  // a hyphen
        return (c == ')' && token.HoldsParen()) || (c == '%' && token.DigitsOnly()) ||
               (c != '\0' && !IsSpace(c) && Continues(next) && !Breaks(c, next, token));
    }
    // Records c, which began or joined the token.
    void Take(char c, Token& token) const { token.holds |= static_cast<std::uint8_t>(Entry(c)); }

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
    std::size_t Scan(std::string_view text, std::size_t position, Reader& reader) const {
        return ScanText<false>(text, position, reader);
    }
    // The same over a whole string, whose terminating NUL is the '\0' after its last character:
    // the loop reads the character after each without a bound check.
    template <typename Reader>
    std::size_t Scan(const std::string& text, std::size_t position, Reader& reader) const {
        return ScanText<true>(text, position, reader);
    }

    // The parts of a reader that reads by the rule itself.
    struct PlainReader {
        const CWordRule& rule;
        bool Begins(char c, char next) const { return rule.Begins(c, next); }
        bool Joins(char c, char next, const Token& token) const { return rule.Joins(c, next, token); }
        bool Took(char, char, const Token&) { return true; }
        bool Other(char, char) { return true; }
    };

    // The parts of a reader that cuts a native document's text into the words its index holds: a
    // word begins at a letter or digit by its Unicode class and runs on over them and over the marks
    // that join the parts of a word (written with the keyboard or with a word processor), which it
    // skips, up to a dash that parts two words (two hyphens); the word, gathered in `word`, is its
    // letters and digits in lower case.
    struct NativeReader {
        const CWordRule& rule;
        std::string word;
        bool Begins(char c, char) const { return rule.IsWordLetter(c); }
        bool Joins(char c, char next, const Token&) const {
            if (rule.IsWordLetter(c)) return true;
            return rule.IsInnerMark(KeyboardMark(c)) && !(rule.IsHyphen(c) && rule.IsHyphen(next));
        }
        bool Took(char c, char, const Token&) {
            if (!rule.IsWordLetter(c)) return false;
            word += plat::text::toLower(c);
            return true;
        }
        bool Other(char, char) { return true; }
    };

    // Calls visit(word, start) for each word of a native document's text as its index holds it
    // (NativeReader), with the offset of its first character; the word is emptied after each call.
    template <typename Visit>
    void ForEachNativeWord(std::string_view text, Visit&& visit) const;
    // Appends each word of a native document's text, as its index holds it, to `words`.
    void AppendNativeWords(std::string_view text, std::vector<std::string>& words) const {
        ForEachNativeWord(text, [&words](const std::string& word, std::size_t) { words.push_back(word); });
    }

    // The word of the token [start, end) of the text, which the token loop read into `token`: past
    // its leading punctuation, and cut after `maxLength` characters (at least one) of the token.
    // False when the token holds no word. A token without punctuation is its word whole.
    bool WordSpan(std::string_view text, std::size_t start, std::size_t end, std::size_t maxLength,
                  const Token& token, Span& span) const {
        if (end - start > maxLength) end = start + maxLength;
        if (!token.HoldsPunct()) {
            span = {start, start, end};
            return true;
        }
        std::size_t word = start;
        while (word != end && IsPunct(text[word])) ++word;
        if (word == end) return false;
        span = {start, word, WordEnd(text, word, end)};
        return true;
    }

    // The end of the word [start, end) of the text without the closing punctuation and quotes
    // that end it, but for one apostrophe directly after its last other character. The word's
    // first character is no punctuation.
    std::size_t WordEnd(std::string_view text, std::size_t start, std::size_t end) const {
        return IsClosing(text[end - 1]) ? ClosingEnd(text, start, end) : end;
    }

    // Whether a word an index holds is a word typed bare followed by `tail`: closing punctuation
    // and apostrophes, then nothing, or a dash and what followed it. An index written before
    // closing punctuation and dashes ended words holds such words («notice.'», «went—i»,
    // «went--i»); one written now holds the apostrophe alone («lease'»). "'s" is no such tail.
    bool IsClosingTail(std::string_view tail) const;

    // Whether the last word of a line goes on at the next line's start, `next` being that line's
    // first character: the line ends in a hyphen, an en dash or a soft hyphen (0xAD) directly
    // after a letter or digit, and the next line begins with a letter. «cross-» before
    // «examination» is the word «cross-examination», «exami-» before «nation» a word a typesetter
    // hyphenated, as a reader reads them; a line ending in two hyphens («went--») goes on in no
    // word.
    bool GoesOnAfterLine(std::string_view line, char next) const;

    // The next word of the text from `position`: false when none is left. `position` moves past
    // the character that ended the token.
    bool NextWord(std::string_view text, std::size_t& position, Span& span) const;

    // Calls visit(word, start) for each word of the text in order: the word as the index holds
    // it, and the offset of its token's first character (leading punctuation included). One pass
    // over the bytes: a word is a view into the text, or into `spelling` when a mark inside it
    // is read as another.
    template <typename Visit>
    void ForEachWord(const std::string& text, Visit&& visit) const;

    // The word's characters as the index holds them: each mark inside it read by KeyboardMark.
    static std::string Spelling(std::string_view word);

    // The first word of the text as the word index holds it (marks inside it kept, leading
    // punctuation taken off); empty when the text holds none. For what a user typed.
    std::string FirstWord(std::string_view text) const;

private:
    // A character's classes, above the byte of what it adds to a token (Token::holds).
    enum : std::uint32_t {
        kContinues = 1u << 8,       // a letter, a digit or one of - ' / & (curly single quotes too)
        kSpace = 1u << 9,           // white space
        kPunct = 1u << 10,          // plat::text::isPunct
        kDigit = 1u << 11,          // 0-9
        kInnerMark = 1u << 12,      // one of - ' / & (curly single quotes too)
        kWordMark = 1u << 13,       // read as another character inside a word (KeyboardMark)
        kWordLetter = 1u << 14,     // plat::text::isWideAlphaNumeric
        kHyphen = 1u << 15,         // a hyphen or an en dash
        kEmDash = 1u << 16,         // an em dash
        kApostrophe = 1u << 17,     // an apostrophe, straight or curly
        kClosing = 1u << 18,        // . , ; : ! ?, quotes and apostrophes, straight or curly
        kJoinsAlways = 1u << 19,    // kContinues but the hyphen: joins a token whatever follows
        kNeverJoins = 1u << 20,     // white space, '\0' and the em dash: join no token
    };
    // Per character one entry: its classes and what it adds to a token that takes it, so that a
    // character of a word is read with one look-up.
    struct Tables {
        std::uint32_t entries[256];
    };
    std::uint32_t Entry(char c) const { return m_tables->entries[static_cast<unsigned char>(c)]; }
    bool Is(char c, std::uint32_t cls) const { return (Entry(c) & cls) != 0; }
    // The tables, made at the first call.
    static const Tables* SharedTables();

    // WordEnd where the word ends in closing punctuation or a quote.
    std::size_t ClosingEnd(std::string_view text, std::size_t start, std::size_t end) const;

    // Whether the reader joins and takes characters as the rule does (PlainReader's Joins and
    // Took): its token loop then takes a run of letters and digits a look-up per character.
    template <typename Reader>
    static constexpr bool kReadsPlainly =
        std::is_same_v<decltype(&Reader::Joins), decltype(&PlainReader::Joins)> &&
        std::is_same_v<decltype(&Reader::Took), decltype(&PlainReader::Took)>;

    // Takes into the token the characters from `p` on that join it whatever follows them
    // (kJoinsAlways), and returns the offset of the first other one. With `endsInNul` the
    // '\0' at s[size], which joins nothing, ends the run without a bound check.
    template <bool endsInNul>
    std::size_t TakeJoining(const char* s, std::size_t size, std::size_t p, Token& token) const {
        const std::uint32_t* const entries = m_tables->entries;
        const auto* const first = reinterpret_cast<const unsigned char*>(s);
        const unsigned char* q = first + p;
        std::uint32_t holds = token.holds;
        for (;; ++q) {
            if constexpr (!endsInNul)
                if (q == first + size) break;
            const std::uint32_t entry = entries[*q];
            if ((entry & kJoinsAlways) == 0) break;
            holds |= entry;
        }
        token.holds = static_cast<std::uint8_t>(holds);
        return static_cast<std::size_t>(q - first);
    }

    // The token loop of Scan; `endsInNul`: text[text.size()] may be read, and is '\0'.
    template <bool endsInNul, typename Reader>
    std::size_t ScanText(std::string_view text, std::size_t position, Reader& reader) const;

    const Tables* m_tables;
};

template <bool endsInNul, typename Reader>
std::size_t CWordRule::ScanText(std::string_view text, std::size_t position, Reader& reader) const {
    const char* const s = text.data();
    const std::size_t size = text.size();
    if (position >= size) return position;
    // The character after p: '\0' after the last.
    const auto after = [=](std::size_t p) {
        if constexpr (endsInNul)
            return s[p + 1];
        else
            return p + 1 < size ? s[p + 1] : '\0';
    };
    for (std::size_t p = position; p < size; ++p) {
        char c = s[p];
        if (reader.Begins(c, after(p))) {
            const std::size_t start = p;
            Token token;
            do {
                if (reader.Took(c, after(p), token)) Take(c, token);
                ++p;
                if constexpr (kReadsPlainly<Reader>) p = TakeJoining<endsInNul>(s, size, p, token);
                if (p == size) {
                    reader.Word(start, p, token);
                    return p;
                }
                c = s[p];
            } while (reader.Joins(c, after(p), token));
            if (!reader.Word(start, p, token)) return p + 1;
        }
        if (!reader.Other(c, after(p))) return p + 1;
    }
    return size;
}

template <typename Visit>
void CWordRule::ForEachNativeWord(std::string_view text, Visit&& visit) const {
    struct Reader : NativeReader {
        Visit& visit;
        bool Word(std::size_t start, std::size_t, const Token&) {
            visit(word, start);
            word.clear();
            return true;
        }
    } reader{{*this, {}}, visit};
    Scan(text, 0, reader);
}

template <typename Visit>
void CWordRule::ForEachWord(const std::string& text, Visit&& visit) const {
    struct Reader : PlainReader {
        std::string_view text;
        Visit& visit;
        std::string spelling;
        bool Word(std::size_t start, std::size_t end, const Token& token) {
            Span span;
            if (!rule.WordSpan(text, start, end, kMaxTokenLength, token, span)) return true;
            std::string_view word(text.data() + span.wordStart, span.end - span.wordStart);
            if (token.HoldsWordMarks()) {
                spelling = Spelling(word);
                word = spelling;
            }
            visit(word, static_cast<int>(start));
            return true;
        }
    } reader{{*this}, text, visit, {}};
    Scan(text, 0, reader);
}
