/*
 * Builds the character table behind the word rule and finds single words with it. Each of the 256
 * characters has one entry of class bits, made once and shared by the rules through a pointer.
 * NextWord runs the header's token loop with a small reader, and the cut at the word's end comes
 * back here to ClosingEnd. The remaining functions judge line ends and word tails, or spell a
 * found word with keyboard marks.
 */
#include "foundation/text/WordRule.h"

#include <atomic>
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

namespace {

// How many times this process made the rule's tables.
std::atomic<std::size_t> g_tablesMade{0};

}  // namespace

// White space is the C locale's, which no locale of the C library widens for single bytes: blank,
// tab and the line and page ends.
const CWordRule::Tables* CWordRule::SharedTables() {
    // A function's static is initialized once even when threads race to it, so the counter inside
    // the initializer counts real builds.
    static const Tables tables = [] {
        ++g_tablesMade;
        Tables made{};
        for (unsigned b = 0; b < 256; ++b) {
            const char c = static_cast<char>(b);
            // A word processor's single quotes are the apostrophe, at a word's edge as inside it.
            const bool apostrophe = KeyboardMark(c) == '\'';
            const bool innerMark = apostrophe || (c != '\0' && std::strchr("-/&", c) != nullptr);
            const bool digit = c >= '0' && c <= '9';
            const bool markAsOther = KeyboardMark(c) != c;
            const bool wordChar = plat::text::isAlphaNumeric(c);
            std::uint32_t cls = 0;
            if (wordChar || innerMark) cls |= kContinues;
            // The hyphen is left out because whether it joins depends on the character after it;
            // Joins decides that. The bulk loop TakeJoining stops at it for the same reason.
            if ((wordChar || innerMark) && c != '-') cls |= kJoinsAlways;
            if (c != '\0' && std::strchr(" \t\n\v\f\r", c) != nullptr) cls |= kSpace;
            if (plat::text::isPunct(c)) cls |= kPunct;
            if (digit) cls |= kDigit;
            if (innerMark) cls |= kInnerMark;
            if (markAsOther) cls |= kWordMark;
            if (plat::text::isWideAlphaNumeric(c)) cls |= kWordLetter;
            if (KeyboardMark(c) == '-') cls |= kHyphen;
            if (c == '\x97') cls |= kEmDash;
            if (apostrophe) cls |= kApostrophe;
            if (apostrophe || KeyboardMark(c) == '"' || (c != '\0' && std::strchr(".,;:!?", c) != nullptr))
                cls |= kClosing;
            if (c == '\0' || c == '\x97' || (cls & kSpace) != 0) cls |= kNeverJoins;
            // The low byte holds the Token bits and the classes start at bit 8, so Take can add a
            // character by narrowing the entry to a byte.
            made.entries[b] = cls | Token::kRead | (c == '(' ? Token::kOpenParen : 0) |
                              (digit ? 0 : Token::kNotDigit) | (markAsOther ? Token::kMarkAsOther : 0) |
                              (wordChar ? Token::kWordChar : 0) | ((cls & kPunct) != 0 ? Token::kPunct : 0);
        }
        return made;
    }();
    return &tables;
}

std::size_t CWordRule::TablesMade() {
    return g_tablesMade.load();
}

CWordRule::CWordRule() : m_tables(SharedTables()) {}

bool CWordRule::NextWord(std::string_view text, std::size_t& position, Span& span) const {
    struct Reader : PlainReader {
        std::string_view text;
        Span& span;
        bool found = false;
        bool Word(std::size_t start, std::size_t end, const Token& token) {
            // A token of punctuation only gives no word, so the scan goes on. After a word it
            // stops past the character that ended the token: in "went--I" the first call finds [0,
            // 4) and leaves position at 5.
            found = rule.WordSpan(text, start, end, kMaxTokenLength, token, span);
            return !found;
        }
    } reader{{*this}, text, span};
    position = Scan(text, position, reader);
    return reader.found;
}

// Expects text[end - 1] to be closing and the first character not to be. In "lease'." last goes
// from 6 to 5, finds the apostrophe and returns 6; in "notice.'" it stops at the point and returns
// 6, without it.
std::size_t CWordRule::ClosingEnd(std::string_view text, std::size_t start, std::size_t end) const {
    std::size_t last = end - 1;
    while (last > start && IsClosing(text[last - 1])) --last;
    return IsApostrophe(text[last]) ? last + 1 : last;
}

// The line must come without its break characters, as the typed-text finder passes it. The soft
// hyphen is tested apart because IsHyphen does not cover it.
bool CWordRule::GoesOnAfterLine(std::string_view line, char next) const {
    return line.size() >= 2 && (IsHyphen(line.back()) || line.back() == '\xAD') &&
           IsWordLetter(line[line.size() - 2]) && plat::text::isWideAlpha(next);
}

bool CWordRule::IsClosingTail(std::string_view tail) const {
    std::size_t i = 0;
    while (i < tail.size() && IsClosing(tail[i])) ++i;
    // An empty tail is refused here. A single hyphen after the closing marks is not enough below:
    // "'--i" is a closing tail, "'-i" is not.
    if (i == tail.size()) return i > 0;
    return Is(tail[i], kEmDash) || (i + 1 < tail.size() && IsHyphen(tail[i]) && IsHyphen(tail[i + 1]));
}

std::string CWordRule::Spelling(std::string_view word) {
    std::string spelling(word);
    // Marks are replaced one for one, so the length and the offsets inside the word stay the same.
    for (char& c : spelling) c = KeyboardMark(c);
    return spelling;
}

std::string CWordRule::FirstWord(std::string_view text) const {
    std::size_t position = 0;
    Span span;
    if (!NextWord(text, position, span)) return {};
    return Spelling(text.substr(span.wordStart, span.end - span.wordStart));
}
