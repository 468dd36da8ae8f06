#include "docview/content/ViewerTechContentIndexer.h"

#include <new>

#include "devkit/VXException.h"
#include "devkit/VXLogger.h"
#include "foundation/text/WordRule.h"

namespace {

constexpr const char* kDelimiters = " \t;:.,\r\n";

// The next token of the text from the position: leading delimiters skipped, the token runs to
// the next delimiter and the position moves one past it; at the end the token is empty and the
// position becomes -1.
std::string tokenize(const std::string& text, int& position) {
    if (position < 0) return {};
    const auto begin = text.find_first_not_of(kDelimiters, static_cast<std::size_t>(position));
    if (begin == std::string::npos) {
        position = -1;
        return {};
    }
    auto end = text.find_first_of(kDelimiters, begin);
    if (end == std::string::npos) end = text.size();
    position = static_cast<int>(end) + 1;
    return text.substr(begin, end - begin);
}

// The length of the word's first characters that a line begins with: letters and digits, and the
// marks that join the parts of a word (a hyphen before another ends it), as the word index reads
// them.
std::size_t leadingWord(const CWordRule& rule, const std::string& text) {
    std::size_t taken = 0;
    for (; taken < text.size(); ++taken) {
        const char c = text[taken];
        if (rule.IsWordLetter(c)) continue;
        const char next = taken + 1 < text.size() ? text[taken + 1] : '\0';
        if (!rule.IsInnerMark(KeyboardMark(c)) || (rule.IsHyphen(c) && rule.IsHyphen(next))) break;
    }
    return taken;
}

}  // namespace

CViewerTechContentIndexer::CViewerTechContentIndexer() {
    VXLogPPDebug("CViewerTechContentIndexer::CViewerTechContentIndexer()");
}

CViewerTechContentIndexer::~CViewerTechContentIndexer() {
    Close();
}

bool CViewerTechContentIndexer::Open(const std::string& path, bool createSideFiles) {
    VXLogPPDebug(
        "bool CViewerTechContentIndexer::Open(const CString& czPath, bool bFlag, bool bCreateSideFiles)");
    if (m_Lines.m_PageInfo.IsLoaded() && m_Lines.m_WordInfo.m_bOpen) {
        VXLogPPDebug("bool CViewerTechLines::Close()");
        m_Lines.Close();
    }
    try {
        if (m_Lines.Open(path, createSideFiles)) {
            // Side files that disagree (a page the lines name that the page information does not
            // hold) fail the open: its callers take false, not an exception, for an exhibit
            // they cannot index.
            try {
                return m_Lines.ParseParagraphs(m_Lines.m_PageInfo.m_firstOffset,
                                               m_Lines.m_PageInfo.m_lastOffset);
            } catch (CVXException* e) {
                VXLogPPErrorF("Unable to open the PEX file %s: %s", path.c_str(), e->GetError().c_str());
                delete e;
            }
        } else {
            VXLogPPErrorF("Unable to open the PEX file %s.", path.c_str());
        }
    } catch (const std::bad_alloc&) {
        // Side files too large for memory fail the open like unreadable ones.
        VXLogPPErrorF("Unable to open the PEX file %s: out of memory.", path.c_str());
    }
    m_Lines.Close();
    return false;
}

std::uint16_t CViewerTechContentIndexer::GetNumPages() {
    VXLogPPDebug("WORD CViewerTechContentIndexer::GetNumPages()");
    return static_cast<std::uint16_t>(m_Lines.m_PageInfo.GetPageCount());
}

bool CViewerTechContentIndexer::GetNextWord(std::string& word, std::uint16_t& page, std::uint32_t& position,
                                            std::uint8_t& lineInPage) {
    if (!m_Lines.m_PageInfo.IsLoaded() || !m_Lines.m_WordInfo.m_bOpen) return false;
    try {
        for (;;) {
            const ParagraphLine line = m_Lines.GetLine(m_nCurrentLine);
            const std::string token = tokenize(line.text, m_nTokenPos);
            if (line.page != m_nCurrentPage) {
                m_nCurrentPage = static_cast<std::uint16_t>(line.page);
                m_nLineInPage = 0;
            }
            if (!token.empty() && m_nTokenPos != -1) {
                word = token;
                page = static_cast<std::uint16_t>(line.page);
                // The document position of the token's first character (fill characters taken
                // out of the line's text still count).
                const auto index =
                    static_cast<std::uint32_t>(m_nTokenPos - static_cast<int>(token.size()) - 1);
                position = line.PositionOf(index);
                lineInPage = static_cast<std::uint8_t>(m_nLineInPage & 0xFF);
                if (static_cast<std::size_t>(m_nTokenPos) > line.text.size()) JoinBrokenWord(word);
                return true;
            }
            ++m_nLineInPage;
            ++m_nCurrentLine;
            m_nTokenPos = 0;
        }
    } catch (CVXException* e) {
        VXLogPPDebugF("The maximum line has been reached from PEX file %s at line number %d.",
                      m_Lines.GetPath().c_str(), static_cast<int>(m_nLineInPage));
        delete e;
        return false;
    }
}

void CViewerTechContentIndexer::JoinBrokenWord(std::string& word) {
    const CWordRule rule;
    const std::vector<ParagraphLine>& lines = m_Lines.m_ParagraphLines;
    for (;;) {
        const ParagraphLine& line = lines[m_nCurrentLine];
        if (m_nCurrentLine + 2 >= lines.size()) return;
        // The line's break, then the next line.
        const ParagraphLine& lineBreak = lines[m_nCurrentLine + 1];
        const ParagraphLine& next = lines[m_nCurrentLine + 2];
        if (lineBreak.text != "\n" || lineBreak.start != line.end + 1 || next.start != line.end + 2 ||
            next.text.empty())
            return;
        if (!rule.GoesOnAfterLine(word, next.text[0])) return;
        // A soft hyphen is no part of the word.
        if (word.back() == '\xAD') word.pop_back();
        const std::size_t taken = leadingWord(rule, next.text);
        word.append(next.text, 0, taken);
        // The line's break and the next line are passed as reading them would pass them.
        for (const ParagraphLine* passed : {&lineBreak, &next}) {
            ++m_nCurrentLine;
            ++m_nLineInPage;
            if (passed->page != m_nCurrentPage) {
                m_nCurrentPage = static_cast<std::uint16_t>(passed->page);
                m_nLineInPage = 0;
            }
        }
        m_nTokenPos = static_cast<int>(taken);
        // A word that fills the next line whole may go on at the one after.
        if (taken < next.text.size()) return;
    }
}

void CViewerTechContentIndexer::Close() {
    VXLogPPDebug("virtual CViewerTechContentIndexer::~CViewerTechContentIndexer()");
    VXLogPPDebug("void CViewerTechContentIndexer::Close()");
    m_Lines.Close();
}
