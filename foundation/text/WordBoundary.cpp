#include "foundation/text/WordBoundary.h"

#include "foundation/text/WordRule.h"

namespace {

const CWordRule& Rule() {
    static const CWordRule rule;
    return rule;
}

}  // namespace

bool IsWordBoundary(std::string_view text, std::size_t p) {
    return CWordBoundaries(text).IsBoundary(p);
}

bool CWordBoundaries::IsBoundary(std::size_t p) {
    if (p == 0 || p >= m_text.size()) return true;
    // No token holds a blank, and a scan reaches a run of non-blanks in the same state however
    // the text before it looked: the run around p decides alone.
    const CWordRule& rule = Rule();
    if (rule.IsSpace(m_text[p - 1]) || rule.IsSpace(m_text[p])) return true;
    if (p <= m_runStart || p >= m_runEnd) ScanRun(p);
    return !m_inside[p - m_runStart];
}

void CWordBoundaries::ScanRun(std::size_t p) {
    const CWordRule& rule = Rule();
    m_runStart = p;
    while (m_runStart > 0 && !rule.IsSpace(m_text[m_runStart - 1])) --m_runStart;
    m_runEnd = p;
    while (m_runEnd < m_text.size() && !rule.IsSpace(m_text[m_runEnd])) ++m_runEnd;
    const std::string_view run = m_text.substr(m_runStart, m_runEnd - m_runStart);
    const auto at = [&run](std::size_t i) { return i < run.size() ? run[i] : '\0'; };
    // The run cut into tokens by the indexers' rule, without their length cap: a word longer
    // than the index keeps is still one word to a find. A NUL inside the run is read as a
    // character that joins nothing.
    m_inside.assign(run.size() + 1, false);
    std::size_t i = 0;
    while (i < run.size()) {
        if (!rule.Begins(run[i], at(i + 1))) {
            ++i;
            continue;
        }
        const std::size_t start = i;
        CWordRule::Token token;
        for (; i < run.size() && rule.Joins(run[i], at(i + 1), token); ++i) rule.Take(run[i], token);
        std::size_t wordStart = start;
        while (wordStart < i && rule.IsPunct(run[wordStart])) ++wordStart;
        for (std::size_t k = wordStart + 1; k < i; ++k) m_inside[k] = true;
        if (i < run.size()) ++i;  // the character that ended the token is passed over
    }
}
