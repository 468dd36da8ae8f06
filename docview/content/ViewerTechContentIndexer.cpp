#include "docview/content/ViewerTechContentIndexer.h"

#include <new>

#include "devkit/VXException.h"
#include "devkit/VXLogger.h"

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

void CViewerTechContentIndexer::Close() {
    VXLogPPDebug("virtual CViewerTechContentIndexer::~CViewerTechContentIndexer()");
    VXLogPPDebug("void CViewerTechContentIndexer::Close()");
    m_Lines.Close();
}
