#include "foundation/text/WordBoundary.h"

#include "foundation/text/WordRule.h"

bool IsWordBoundary(std::string_view text, std::size_t p) {
    return CWordBoundaries(text).IsBoundary(p);
}

bool CWordBoundaries::IsBoundary(std::size_t p) {
    if (p == 0 || p >= m_text.size()) return true;
    // No token holds a blank, and a scan reaches a run of non-blanks in the same state however
    // the text before it looked: the run around p decides alone.
    const CWordRule rule;
    if (rule.IsSpace(m_text[p - 1]) || rule.IsSpace(m_text[p])) return true;
    if (p <= m_runStart || p >= m_runEnd) ScanRun(p);
    return !m_inside[p - m_runStart];
}

void CWordBoundaries::ScanRun(std::size_t p) {
    const CWordRule rule;
    m_runStart = p;
    while (m_runStart > 0 && !rule.IsSpace(m_text[m_runStart - 1])) --m_runStart;
    m_runEnd = p;
    while (m_runEnd < m_text.size() && !rule.IsSpace(m_text[m_runEnd])) ++m_runEnd;
    const std::string_view run = m_text.substr(m_runStart, m_runEnd - m_runStart);
    // The run cut into tokens by the indexers' rule, without their length cap: a word longer
    // than the index keeps is still one word to a find. A NUL inside the run is read as a
    // character that joins nothing.
    m_inside.assign(run.size() + 1, false);
    struct Reader : CWordRule::PlainReader {
        std::string_view run;
        std::vector<bool>& inside;
        bool Word(std::size_t start, std::size_t tokenEnd, const CWordRule::Token& token) {
            CWordRule::Span span;
            if (!rule.WordSpan(run, start, tokenEnd, run.size(), token, span)) return true;
            // An apostrophe that ends a word may close a quotation: the word ends before it too.
            const std::size_t end = rule.IsApostrophe(run[span.end - 1]) ? span.end - 1 : span.end;
            for (std::size_t k = span.wordStart + 1; k < end; ++k) inside[k] = true;
            return true;
        }
    } reader{{rule}, run, m_inside};
    rule.Scan(run, 0, reader);
}
