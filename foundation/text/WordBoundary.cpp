#include "foundation/text/WordBoundary.h"

#include <cctype>
#include <cstring>
#include <string>

#include "foundation/text/TextHelpers.h"
#include "platform/text/CharClass.h"

namespace {

bool isSpace(char c) {
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

}  // namespace

bool IsWordBoundary(std::string_view text, std::size_t p) {
    return CWordBoundaries(text).IsBoundary(p);
}

bool CWordBoundaries::IsBoundary(std::size_t p) {
    if (p == 0 || p >= m_text.size()) return true;
    // No token holds a blank, and a scan reaches a run of non-blanks in the same state however
    // the text before it looked: the run around p decides alone.
    if (isSpace(m_text[p - 1]) || isSpace(m_text[p])) return true;
    if (p <= m_runStart || p >= m_runEnd) ScanRun(p);
    return !m_inside[p - m_runStart];
}

void CWordBoundaries::ScanRun(std::size_t p) {
    m_runStart = p;
    while (m_runStart > 0 && !isSpace(m_text[m_runStart - 1])) --m_runStart;
    m_runEnd = p;
    while (m_runEnd < m_text.size() && !isSpace(m_text[m_runEnd])) ++m_runEnd;
    // The run as a text of its own, NUL-free so that the scanner sees all of it.
    std::string run(m_text.substr(m_runStart, m_runEnd - m_runStart));
    for (char& c : run)
        if (c == '\0') c = ' ';
    m_inside.assign(run.size() + 1, false);
    std::string word(run.size() + 1, '\0');
    int position = 0;
    int tokenStart = 0;
    while (NextWordToken(run.c_str(), position, word.data(), static_cast<int>(word.size()), &tokenStart,
                         false)) {
        const std::size_t start = static_cast<std::size_t>(tokenStart);
        const std::size_t end = start + std::strlen(word.c_str());
        std::size_t wordStart = start;
        while (wordStart < end && plat::text::isPunct(run[wordStart])) ++wordStart;
        for (std::size_t i = wordStart + 1; i < end; ++i) m_inside[i] = true;
    }
}
