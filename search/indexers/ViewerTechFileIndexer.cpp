/*
 * Passes on a document's words from a content word source that is made anew at each open and
 * deleted at close. With no source, the page count is 0 and reading ends at once.
 */
#include "search/indexers/ViewerTechFileIndexer.h"

CViewerTechFileIndexer::CViewerTechFileIndexer(bool firstOpenFlag) : m_bFirstOpenFlag(firstOpenFlag) {}

CViewerTechFileIndexer::~CViewerTechFileIndexer() {
    CViewerTechFileIndexer::CloseFile();
}

bool CViewerTechFileIndexer::OpenFile(const std::string& path) {
    ShowProgressText("Opening Content...");
    CloseFile();
    m_pSource = CreateContentWordSource();
    return m_pSource && m_pSource->Open(path, m_bFirstOpenFlag, m_bSecondOpenFlag);
}

unsigned CViewerTechFileIndexer::GetItemCount() {
    return m_pSource ? m_pSource->GetNumPages() : 0;
}

bool CViewerTechFileIndexer::GetNextTextPiece(const char*& text, std::uint16_t& page, std::uint32_t& offset,
                                              std::uint8_t& lineByte) {
    if (!m_pSource || !m_pSource->GetNextWord(m_word)) return false;
    // Points into m_word, so the text holds only until the next call overwrites it.
    text = m_word.text.c_str();
    page = m_word.page;
    offset = m_word.offset;
    lineByte = m_word.line;
    return true;
}

bool CViewerTechFileIndexer::CloseFile() {
    m_pSource.reset();
    return true;
}
