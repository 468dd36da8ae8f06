/*
 * Answers the layout's questions about pages, rows and lines from the document given to
 * SetDocument. The pointer is not owned, and while it is null the answers are zero or false. A
 * page obtained from GetPage is released before the method returns.
 */
#include "display/TXFilePageSource.h"

#include "transcript/container/TXFile.h"

void CTXFilePageSource::SetDocument(CTXFile* document) {
    m_pDocument = document;
}

int CTXFilePageSource::PageCount() {
    return m_pDocument != nullptr ? m_pDocument->GetPageCount() : 0;
}

bool CTXFilePageSource::PageRows(int pageIndex, int& rows, int& labelledLines) {
    rows = 0;
    labelledLines = 0;
    // The negative test must come before the cast, which would turn -1 into a huge page number.
    if (m_pDocument == nullptr || pageIndex < 0) return false;
    return m_pDocument->GetPageRows(static_cast<unsigned>(pageIndex), rows, labelledLines);
}

bool CTXFilePageSource::PageLines(int pageIndex, std::vector<TxLineInfo>& lines) {
    lines.clear();
    if (m_pDocument == nullptr || pageIndex < 0) return false;
    CTranscriptPage* page = m_pDocument->GetPage(static_cast<unsigned>(pageIndex));
    if (page == nullptr) return false;
    for (const CNumberedLine* line = page->GetFirstLine(); line != nullptr; line = line->GetNext())
        lines.push_back(TxLineInfo{line->GetLineNumber(), line->GetText(), line->GetLabel() != nullptr});
    m_pDocument->ReleasePage(page);
    return true;
}

int CTXFilePageSource::RowsAbove(int pageIndex, int lineNumber, int position) {
    if (m_pDocument == nullptr || pageIndex < 0) return 0;
    CTranscriptPage* page = m_pDocument->GetPage(static_cast<unsigned>(pageIndex));
    if (page == nullptr) return 0;
    // The ordinal (from 1) of the first line numbered at least lineNumber.
    int ordinal = 1;
    // With lines numbered 1, 2 and 5, lineNumber 4 gives ordinal 3, while 9 runs off the end and
    // gives 4, one past the last line.
    for (const CNumberedLine* line = page->GetFirstLine();
         line != nullptr && line->GetLineNumber() < lineNumber; line = line->GetNext())
        ++ordinal;
    m_pDocument->ReleasePage(page);
    return m_pDocument->CountPhysicalLines(static_cast<unsigned>(pageIndex), ordinal, position);
}
