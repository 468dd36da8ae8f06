#pragma once
#include <cstdint>
#include <memory>

#include "foundation/files/XFile.h"

class CNumberedLine;
class CTranscriptPage;
class CTXFile;
class CTXSessionMgr;

// A finished transcript read again line by line as if it were a text file: each Read gives the
// current numbered line with a line feed; NextLine moves on, page after page. The position is
// page index × 25 + the line number (at most 25), a progress measure.
class CTXParseFile : public XFile {
public:
    CTXParseFile();
    ~CTXParseFile() override;

    long GetPosition() const override;
    // Opens the transcript through the import library's session manager and fetches its first
    // page; false with "TPF_SESSIONERR" or "TPF_OPENERR" recorded.
    bool Open(const char* name, unsigned flags) override;
    // The current line and a line feed (cut to fit `count`); 0 without a current page or line.
    int Read(void* buffer, int count) override;
    bool Close() override;
    // Moves to the next line, fetching the next page at the end of one; false when no page is left.
    virtual bool NextLine();

    int GetPageIndex() const { return m_nPageIndex; }
    int GetLineNumber() const { return m_nLineNumber; }
    // Pages read so far that have no line numbers.
    int GetUnnumberedPages() const { return m_nUnnumberedPages; }
    CTranscriptPage* GetCurrentPage() const { return m_pPage; }

protected:
    // Copies the text of `line` and a line feed into `buffer`.
    int CopyLine(const CNumberedLine* line, void* buffer, int count);

    int m_nLineNumber = 1;
    int m_nLineIndex = 0;
    int m_nPageIndex = 0;
    int m_nUnnumberedPages = 0;
    CTXFile* m_pTXFile = nullptr;
    CTranscriptPage* m_pPage = nullptr;
    const CNumberedLine* m_pLine = nullptr;
    std::shared_ptr<CTXSessionMgr> m_pSessions;
};

// Reads pages a writer hands over one at a time; never fetches.
class CTXParseFileFly : public CTXParseFile {
public:
    long GetPosition() const override;
    bool Open(const char* name, unsigned flags) override;
    int Read(void* buffer, int count) override;
    // Advances within the handed page; false when the page has no more lines.
    bool NextLine() override;
    // The next page (not owned; it must outlive its reading).
    void SetPage(CTranscriptPage* page);

private:
    int m_nFlyLineNumber = 1;
    int m_nFlyLineIndex = 0;
    int m_nFlyPages = 0;
    CTranscriptPage* m_pFlyPage = nullptr;
    const CNumberedLine* m_pFlyLine = nullptr;
};
