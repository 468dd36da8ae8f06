#include "foundation/text/TypedTextFind.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "foundation/text/TextHelpers.h"
#include "foundation/text/WordBoundary.h"
#include "foundation/text/WordRule.h"
#include "platform/text/CharClass.h"

namespace {

bool isSpace(char c) {
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

bool isDoubleQuote(char c) {
    return KeyboardMark(c) == '"';
}

// A quote that may open a word: an apostrophe or a double quote, straight or curly.
bool isOpening(char c) {
    const char mark = KeyboardMark(c);
    return mark == '\'' || mark == '"';
}

// Each byte as it is compared: letters in lower case, a word processor's marks as the keyboard's.
const std::array<char, 256>& foldTable() {
    static const std::array<char, 256> table = [] {
        std::array<char, 256> t{};
        for (unsigned b = 0; b < 256; ++b) {
            const char c = static_cast<char>(b);
            t[b] = plat::text::toLower(KeyboardMark(c));
        }
        return t;
    }();
    return table;
}

char fold(char c) {
    return foldTable()[static_cast<unsigned char>(c)];
}

// The typed text with its blanks collapsed and an opening and a closing double quote taken off
// when no other double quote stands between them.
std::string typedText(std::string_view typed) {
    std::string text;
    CollapseWhiteSpace(text, std::string(typed));
    std::size_t first = 0;
    std::size_t last = text.size();
    if (first < last && isDoubleQuote(text[first])) ++first;
    if (first < last && isDoubleQuote(text[last - 1])) --last;
    if (std::any_of(text.begin() + static_cast<std::ptrdiff_t>(first),
                    text.begin() + static_cast<std::ptrdiff_t>(last), isDoubleQuote))
        return text;
    std::string inner;
    CollapseWhiteSpace(inner, text.substr(first, last - first));
    return inner;
}

}  // namespace

CTypedTextFinder::CTypedTextFinder(std::string_view typed, ELineEndHyphens lineEndHyphens)
    : m_text(typedText(typed)), m_bJoinWords(lineEndHyphens == ELineEndHyphens::JoinWords) {
    m_folded.reserve(m_text.size());
    for (char c : m_text) m_folded += fold(c);
}

std::size_t CTypedTextFinder::LineEndHyphenAt(std::string_view text, std::size_t at, bool& soft) const {
    if (!m_bJoinWords) return 0;
    soft = text[at] == '\xAD';
    std::size_t after = at + 1;
    if (after < text.size() && text[after] == '\r') ++after;
    if (after + 1 >= text.size() || text[after] != '\n') return 0;
    return CWordRule().GoesOnAfterLine(text.substr(0, at + 1), text[after + 1]) ? after + 1 - at : 0;
}

bool CTypedTextFinder::GoesOnAt(std::string_view text, std::size_t at) const {
    if (!m_bJoinWords || at < 2 || text[at - 1] != '\n') return false;
    const std::size_t lineEnd = text[at - 2] == '\r' ? at - 2 : at - 1;
    return CWordRule().GoesOnAfterLine(text.substr(0, lineEnd), text[at]);
}

std::size_t CTypedTextFinder::MatchAt(std::string_view text, std::size_t at) const {
    const CWordRule rule;
    std::size_t j = at;
    for (std::size_t i = 0; i < m_folded.size(); ++i) {
        const char wanted = m_folded[i];
        if (wanted == ' ') {
            // A blank typed stands for any run of white space, and the words on either side are
            // found whatever closes the one before it and opens the one after it («weeks’
            // notice», «said ‘I»), as the word index finds them.
            while (j < text.size() && rule.IsClosing(text[j])) ++j;
            if (j >= text.size() || !isSpace(text[j])) return 0;
            while (j < text.size() && isSpace(text[j])) ++j;
            const char after = i + 1 < m_folded.size() ? m_folded[i + 1] : '\0';
            while (j < text.size() && isOpening(text[j]) && fold(text[j]) != after) ++j;
            continue;
        }
        bool soft = false;
        if (const std::size_t hyphen = j < text.size() && i > 0 ? LineEndHyphenAt(text, j, soft) : 0) {
            // A typed hyphen is the line's hyphen; a typed word goes on over the line's end.
            if (wanted == '-' && !soft) {
                j += hyphen;
                continue;
            }
            if (rule.IsWordLetter(m_folded[i - 1])) j += hyphen;
        }
        if (j >= text.size() || fold(text[j]) != wanted) return 0;
        ++j;
    }
    return j - at;
}

std::vector<CTypedTextFinder::Span> CTypedTextFinder::FindAll(std::string_view text) const {
    std::vector<Span> hits;
    if (m_folded.empty()) return hits;
    const char first = m_folded.front();
    CWordBoundaries boundaries(text);
    for (std::size_t at = 0; at < text.size();) {
        if (fold(text[at]) == first && boundaries.IsBoundary(at) && !GoesOnAt(text, at)) {
            const std::size_t length = MatchAt(text, at);
            if (length > 0 && boundaries.IsBoundary(at + length)) {
                hits.push_back({at, at + length});
                at += length;
                continue;
            }
        }
        ++at;
    }
    return hits;
}

bool IsWordIndexQuery(std::string_view typed) {
    if (std::none_of(typed.begin(), typed.end(), [](char c) { return plat::text::isAlphaNumeric(c); }))
        return true;
    const std::string text = typedText(typed);
    if (std::any_of(text.begin(), text.end(), isDoubleQuote)) return true;
    std::vector<std::string> words;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = std::min(text.find(' ', at), text.size());
        words.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& w = words[i];
        const bool inner = i > 0 && i + 1 < words.size();
        if (w == "&" || w == "%") return true;
        if (inner && (w == "AND" || w == "OR" || (w == "BUT" && words[i + 1] == "NOT"))) return true;
        if (w.size() > 1 && (w[0] == '/' || w[0] == '+') &&
            std::all_of(w.begin() + 1, w.end(), [](char c) { return plat::text::isAlphaNumeric(c); }))
            return true;
        // A wildcard after a mark ("100%!", "file_!") applies to the term as typed, mark included.
        if (w.size() > 1 && w.back() == '!' &&
            std::any_of(w.begin(), w.end() - 1, [](char c) { return plat::text::isAlphaNumeric(c); }))
            return true;
        if (w.find('*') != std::string::npos) return true;
    }
    return false;
}
