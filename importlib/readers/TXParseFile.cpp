/*
 * Plays a stored transcript back as lines of text. Read copies the current line without moving on,
 * and NextLine steps through the page's line chain and fetches the next page when it ends, so a
 * caller alternates the two. CTXParseFile holds one page of an open session at a time;
 * CTXParseFileFly walks pages given to SetPage and keeps its own counters.
 */
#include "importlib/readers/TXParseFile.h"

#include <algorithm>
#include <cstring>

#include "foundation/files/XErrHandler.h"
#include "importlib/readers/WizardUtility.h"
#include "transcript/container/NumberedLine.h"
#include "transcript/container/TXFile.h"
#include "transcript/container/TXSessionMgr.h"
#include "transcript/container/TranscriptPage.h"

namespace {
constexpr unsigned kPageWithoutLineNumbers = 0x2;
}

CTXParseFile::CTXParseFile() = default;

// The page belongs to the session's file, so it is released before the session closes.
CTXParseFile::~CTXParseFile() {
    if (m_pTXFile) {
        if (m_pPage) m_pTXFile->ReleasePage(m_pPage);
        m_pPage = nullptr;
        m_pSessions->CloseSession(m_pTXFile);
    }
}

long CTXParseFile::GetPosition() const {
    return static_cast<long>(m_nPageIndex) * 25 + std::min(m_nLineNumber, 25);
}

bool CTXParseFile::Open(const char* name, unsigned) {
    m_nPageIndex = 0;
    m_nLineIndex = 0;
    m_nLineNumber = 1;
    m_nUnnumberedPages = 0;
    // A second Open first gives back the page and session of the one before.
    if (m_pTXFile) {
        if (m_pPage) m_pTXFile->ReleasePage(m_pPage);
        m_pPage = nullptr;
        m_pSessions->CloseSession(m_pTXFile);
    }
    m_pSessions = CWizardUtility::GetWizardUtility();
    m_pTXFile = m_pSessions->OpenSession(name, nullptr);
    if (!m_pTXFile) {
        XErrSetError("TPF_SESSIONERR", "Could not get transcript file session.");
        return false;
    }
    m_pPage = m_pTXFile->GetPage(0);
    if (!m_pPage) {
        XErrSetError("TPF_OPENERR", "Could not retrieve first page of imported transcript.");
        return false;
    }
    m_pLine = m_pPage->GetFirstLine();
    if (m_pPage->GetPageFlags() & kPageWithoutLineNumbers) ++m_nUnnumberedPages;
    return true;
}

int CTXParseFile::CopyLine(const CNumberedLine* line, void* buffer, int count) {
    if (!line || count < 1) return 0;
    const std::string& text = line->GetText();
    // One byte is set aside for the line feed: 10 characters with a count of 6 give 5 characters,
    // the line feed and a result of 6. No zero is added.
    const int n = static_cast<int>(std::min<std::size_t>(text.size(), static_cast<std::size_t>(count - 1)));
    std::memcpy(buffer, text.data(), static_cast<std::size_t>(n));
    static_cast<char*>(buffer)[n] = '\n';
    return n + 1;
}

int CTXParseFile::Read(void* buffer, int count) {
    if (!m_pPage || !m_pLine) return 0;
    m_nLineNumber = m_pLine->GetLineNumber();
    return CopyLine(m_pLine, buffer, count);
}

bool CTXParseFile::Close() {
    return XFile::Close();
}

bool CTXParseFile::NextLine() {
    if (!m_pPage) return false;
    if (m_pLine) {
        m_pLine = m_pLine->GetNext();
        ++m_nLineIndex;
    }
    // Pages without lines are passed over like the end of a page.
    while (!m_pLine) {
        // The lines belong to the page, so it is released only once m_pLine is null.
        m_pTXFile->ReleasePage(m_pPage);
        m_pPage = nullptr;
        // At the end m_pPage stays null, which makes further Read and NextLine calls fail, while
        // m_nPageIndex still names the last page.
        if (m_nPageIndex + 1 >= m_pTXFile->GetPageCount()) return false;
        m_pPage = m_pTXFile->GetPage(static_cast<unsigned>(++m_nPageIndex));
        if (!m_pPage) return false;
        m_nLineIndex = 0;
        m_nLineNumber = 1;
        m_pLine = m_pPage->GetFirstLine();
        if (m_pPage->GetPageFlags() & kPageWithoutLineNumbers) ++m_nUnnumberedPages;
    }
    return true;
}

long CTXParseFileFly::GetPosition() const {
    // The first page handed over counts as index 0, as in the base class; max keeps the result
    // from going negative before any page.
    return static_cast<long>(std::max(m_nFlyPages - 1, 0)) * 25 + std::min(m_nFlyLineNumber, 25);
}

bool CTXParseFileFly::Open(const char*, unsigned) {
    m_nFlyLineNumber = 1;
    m_nFlyLineIndex = 0;
    m_nFlyPages = 0;
    m_pFlyPage = nullptr;
    m_pFlyLine = nullptr;
    return true;
}

int CTXParseFileFly::Read(void* buffer, int count) {
    if (!m_pFlyPage || !m_pFlyLine) return 0;
    m_nFlyLineNumber = m_pFlyLine->GetLineNumber();
    return CopyLine(m_pFlyLine, buffer, count);
}

bool CTXParseFileFly::NextLine() {
    // False before the first SetPage and again after the last line, until another page is handed
    // over.
    if (!m_pFlyLine) return false;
    m_pFlyLine = m_pFlyLine->GetNext();
    ++m_nFlyLineIndex;
    return m_pFlyLine != nullptr;
}

void CTXParseFileFly::SetPage(CTranscriptPage* page) {
    ++m_nFlyPages;
    m_pFlyPage = page;
    // A null page is counted like any other but leaves nothing to read.
    m_pFlyLine = page ? page->GetFirstLine() : nullptr;
    m_nFlyLineIndex = 0;
    m_nFlyLineNumber = 1;
}
