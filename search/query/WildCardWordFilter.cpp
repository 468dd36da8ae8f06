#include "search/query/WildCardWordFilter.h"

#include <cstring>
#include <string>

#include "foundation/text/WordRule.h"
#include "platform/text/CharClass.h"
#include "search/indexfiles/IndexLookups.h"
#include "search/query/HitRanges.h"
#include "search/words/NoiseWordSet.h"

namespace {

// The wildcard at a position of the pattern's text: '%', '_', or a blank where the character is
// itself.
char WildCardAt(const SWildCardPattern& pattern, std::size_t position) {
    if (!pattern.pWildCards) {
        const char c = pattern.pText[position];
        return c == '%' || c == '_' ? c : ' ';
    }
    return position < pattern.nWildCards ? pattern.pWildCards[position] : ' ';
}

// The word is its first `length` characters, which end where the word rule ends a word, followed
// by a closing tail.
bool EndsInClosingTail(std::string_view word, std::size_t length) {
    static const CWordRule rule;
    // Most words a walk meets go on with a letter or a digit, which begins no such tail.
    if (rule.IsWordLetter(word[length])) return false;
    return rule.WordEnd(word, 0, length) == length && rule.IsClosingTail(word.substr(length));
}

}  // namespace

SWildCardPattern MakeWildCardPattern(const char* text, const char* wildCards) {
    SWildCardPattern pattern;
    pattern.pText = text;
    pattern.pWildCards = wildCards;
    pattern.nWildCards = wildCards ? std::strlen(wildCards) : 0;
    const std::size_t length = std::strlen(text);
    std::size_t single = length;
    std::size_t any = length;
    for (std::size_t i = 0; i < length; ++i) {
        const char wildcard = WildCardAt(pattern, i);
        if (wildcard == '_' && single == length) single = i;
        if (wildcard == '%' && any == length) any = i;
        if (text[i] == '%' || (text[i] == '_' && wildcard != '_')) pattern.bPlainUnderscores = false;
    }
    pattern.bSingleChar = single < length;
    pattern.nPrefixLength = static_cast<int>(pattern.bSingleChar ? single : any);
    return pattern;
}

bool IsRunnablePattern(const SWildCardPattern& pattern) {
    return pattern.pText && (pattern.nPrefixLength > 0 || pattern.bSingleChar);
}

int ComparePattern(const SWildCardPattern& pattern, std::string_view word, const WordTextOrder& order) {
    const std::string_view text(pattern.pText);
    const auto prefix = static_cast<std::size_t>(pattern.nPrefixLength);
    if (pattern.bSingleChar && prefix == text.size()) {
        const std::size_t shorter = std::min(text.size(), word.size());
        for (std::size_t i = 0; i < shorter; ++i) {
            if (pattern.bPlainUnderscores) {
                if (text[i] == '_') continue;
            } else {
                const char wildcard = WildCardAt(pattern, i);
                if (wildcard == '_') continue;
                // A '%' ahead of the end of a pattern that holds '_' stands for no character:
                // such a pattern matches no word.
                if (wildcard == '%') return 1;
            }
            const int diff = order.comparePrefix(text.substr(i, 1), word.substr(i, 1), 1);
            if (diff != 0) return diff;
        }
        if (text.size() == word.size()) return 0;
        if (word.size() < text.size()) return 1;
        return pattern.bClosingTails && EndsInClosingTail(word, text.size()) ? 0 : -1;
    }
    return order.comparePrefix(text.substr(0, prefix), word, prefix);
}

bool CWildCardWordFilter::Run(const SWildCardPattern& pattern, CMatchedWordList& words,
                              const std::function<bool(std::size_t)>* walked) {
    constexpr std::size_t kReportEvery = 256;
    std::size_t steps = 0;
    // Counts a word walked; false when the walk is to stop.
    const auto step = [&] {
        if (!walked || ++steps < kReportEvery) return true;
        steps = 0;
        return (*walked)(kReportEvery);
    };
    SWildCardPattern prefixPattern = pattern;
    if (!Seek(prefixPattern)) return false;
    // Back to the last word before the prefix's words, or onto the first row.
    if (Prev()) {
        while (Matches(prefixPattern) && Prev()) {
            if (!step()) return true;
        }
    }
    SWildCardPattern fullPattern = pattern;
    // What the full pattern matches is the word's first characters, which the noise words are
    // looked up as: a noise word followed by a closing tail is none the less a noise word.
    std::size_t matched = std::string_view::npos;
    if (pattern.bSingleChar) {
        matched = std::strlen(pattern.pText);
        fullPattern.nPrefixLength = static_cast<int>(matched);
    }
    if (!Next()) return true;
    while (Matches(prefixPattern)) {
        if ((!pattern.bSingleChar || Matches(fullPattern)) && IsNotExcluded(matched)) EmitCurrent(words);
        if (!step() || !Next()) break;
    }
    return true;
}

bool CWildCardWordFilter::IsNotExcluded(std::size_t length) {
    const std::string word(GetCurrentText().substr(0, length));
    const auto& noise = m_NoiseWords.GetWords();
    if (noise.count(word)) return false;
    if (m_Order.kind() == WordTextOrder::Kind::CaseInsensitive && noise.count(plat::text::toLower(word)))
        return false;
    return true;
}

std::string_view CMainWildCardWordFilter::TextOfRow(const SLookTextRow* row) const {
    if (!row) return {};
    return WordIndexLookup::TextAt(m_Text, row->textOffset).value_or(std::string_view{});
}

bool CMainWildCardWordFilter::Seek(SWildCardPattern& pattern) {
    pattern.pWordBase = static_cast<const char*>(m_Text.GetData());
    m_pCurrent = nullptr;
    m_bAtStart = false;
    std::uint32_t lo = 0;
    std::uint32_t hi = m_LookText.GetCount();
    while (lo < hi) {
        const std::uint32_t mid = lo + (hi - lo) / 2;
        const SLookTextRow* row = m_LookText.Goto(mid);
        const int cmp = ComparePattern(pattern, TextOfRow(row), m_Order);
        if (cmp == 0) {
            m_pCurrent = row;
            return true;
        }
        if (cmp < 0)
            hi = mid;
        else
            lo = mid + 1;
    }
    return false;
}

bool CMainWildCardWordFilter::Prev() {
    const SLookTextRow* row = m_LookText.Prev();
    if (!row) {
        m_bAtStart = true;
        return false;
    }
    m_pCurrent = row;
    return true;
}

bool CMainWildCardWordFilter::Next() {
    if (m_bAtStart) {
        m_bAtStart = false;
        return m_pCurrent != nullptr;
    }
    const SLookTextRow* row = m_LookText.Next();
    if (!row) return false;
    m_pCurrent = row;
    return true;
}

bool CMainWildCardWordFilter::Matches(SWildCardPattern& pattern) {
    pattern.pWordBase = static_cast<const char*>(m_Text.GetData());
    return m_pCurrent && ComparePattern(pattern, TextOfRow(m_pCurrent), m_Order) == 0;
}

std::string_view CMainWildCardWordFilter::GetCurrentText() {
    return TextOfRow(m_pCurrent);
}

void CMainWildCardWordFilter::EmitCurrent(CMatchedWordList& words) {
    if (!m_pCurrent) return;
    const std::uint32_t wordId = m_pCurrent->wordId;  // rows are read by value
    words.push_back(std::make_shared<CMainLocatableWord>(wordId));
}
