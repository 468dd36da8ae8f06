/*
 * Holds one transcript open through the session manager, together with the page and line being
 * read. Opening closes whatever came before, and closing twice does no harm, since the pointers
 * are null after the first time.
 */
#include "search/indexers/PtxFileIndexer.h"

#include "transcript/container/TXFile.h"
#include "transcript/container/TXSessionMgr.h"

CPtxFileIndexer::CPtxFileIndexer() : m_pSessionMgr(std::make_unique<CTXSessionMgr>()) {}

CPtxFileIndexer::~CPtxFileIndexer() {
    CPtxFileIndexer::CloseFile();
}

bool CPtxFileIndexer::OpenFile(const std::string& path) {
    CloseFile();
    m_pTXFile = m_pSessionMgr->OpenSession(path.c_str(), nullptr);
    if (!m_pTXFile) return false;
    m_nPageIndex = 0;
    m_nLineCounter = 0;
    m_nPageCount = m_pTXFile->GetPageCount();
    return true;
}

unsigned CPtxFileIndexer::GetItemCount() {
    return static_cast<unsigned>(m_nPageCount);
}

bool CPtxFileIndexer::CloseFile() {
    if (m_pTXFile) {
        // A loop left midway still holds its page, which must go back through the file before the
        // session ends.
        if (m_pPage) m_pTXFile->ReleasePage(m_pPage);
        m_pSessionMgr->CloseSession(m_pTXFile);
    }
    m_pTXFile = nullptr;
    m_pPage = nullptr;
    m_pLine = nullptr;
    m_nPageIndex = m_nLineCounter = m_nPageCount = 0;
    return true;
}
