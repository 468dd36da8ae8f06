#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "transcript/auxdata/AuxDataStream.h"
#include "transcript/container/IndexLumpFile.h"
#include "transcript/container/TranscriptPage.h"

class CTXAuxData;
class CThemeManager;

namespace plat::fs {
class File;
}

// An open transcript: the container seen as pages of numbered lines. Pages are decoded on
// demand and shared through a page cache; every GetPage is paired with a ReleasePage. The
// access count brackets each user's work and keeps the file open meanwhile.
class CTXFile : public CIndexLumpFile {
public:
    // `cacheChains` chains of the page cache, chosen by page index.
    explicit CTXFile(int cacheChains);
    virtual ~CTXFile();

    virtual std::uint16_t GetPageCount() const { return m_nPageCount; }
    // Pages at the start and at the end whose page flags hide the page number.
    virtual bool GetUnnumberedPageCounts(std::uint16_t& leading, std::uint16_t& trailing);
    // The page with that index, its use count raised; null when it is absent or unreadable.
    virtual CTranscriptPage* GetPage(unsigned pageIndex);
    virtual void ReleasePage(CTranscriptPage* page);
    // Releases `current` and moves to another page; false past the last page.
    virtual bool MoveToPage(CTranscriptPage*& current, unsigned pageIndex, CNumberedLine*& firstLine);
    // The page number that the directory stores; 0 for an index out of range.
    virtual std::uint32_t GetPageNumber(unsigned pageIndex) const;
    // The first page index whose number is at least `pageNumber`, 0xFFFF when none. Without
    // `allPages` the unnumbered pages at the start are skipped and the trailing ones past the
    // first are not searched.
    virtual std::uint16_t FindPageIndex(std::uint32_t pageNumber, bool allPages);
    // The physical line of numbered line `lineNumber` that holds character `charOffset`
    // (at most size - 1 characters) and where it starts in the line's text.
    virtual bool GetLineText(unsigned pageIndex, int lineNumber, std::string& dest, std::size_t size,
                             int charOffset, int& startOffset);
    virtual bool IsOpen() const { return IsHandleOpen(); }
    // Physical lines before the lineOrdinal-th numbered line (counted from 1), plus the line
    // feeds within its first charCount characters.
    virtual int CountPhysicalLines(unsigned pageIndex, int lineOrdinal, int charCount);
    // The longest label and the longest physical line of the transcript, from ScanPages.
    virtual int GetMaxLabelLength();
    virtual int GetMaxLineLength();
    // One walk over every page gathers what a view needs of the whole transcript: the longest
    // line, the longest label and each page's rows (physical lines) and labelled lines. Pages not
    // yet cached are decoded for the walk only and not classified. Later calls do nothing.
    virtual void ScanPages();
    // The rows and labelled lines of a page (ScanPages first); false, with zeros, when the page
    // is absent or unreadable.
    virtual bool GetPageRows(unsigned pageIndex, int& rows, int& labelledLines);
    virtual bool GetPhysicalLineIndex(unsigned pageIndex, int lineNumber, int charCount, int& index);
    // The transcript's aux data (see CAuxDataReader); `themes` is handed the stored theme. 1 on
    // success; 0 when the file cannot be read, has no aux data or the stream is malformed.
    // `mark` gets the stored mark, `version` (when given) the stream's version.
    virtual int ReadAuxData(CThemeManager& themes, CTXAuxData& aux, std::uint16_t& mark,
                            const SAuxReadOptions& options = {}, std::uint32_t* version = nullptr);
    // Only the aux data up to the transcript's GUID; 1 on success, 0 otherwise.
    virtual int ReadHeader(CThemeManager& themes, CTXAuxData& aux);
    // The part of the aux data that streams up to version 11 define; the position after it
    // within the aux-data item, or -1.
    virtual long ReadAuxDataThroughPtxVersion11(CThemeManager& themes, CTXAuxData& aux, std::uint16_t& mark,
                                                std::uint32_t& version);
    virtual bool Open(const char* path, const char* password);
    virtual bool BeginAccess();
    virtual void EndAccess();
    virtual bool IsInUse() const { return m_nAccessCount > 0; }
    virtual void CloseIfUnused();
    // Deletes the cached pages that nobody holds; pages still in use stay cached.
    virtual void FlushPageCache();

    // The longest label text (valid after ScanPages).
    const std::string& GetLongestLabel() const { return m_longestLabel; }
    int GetAccessCount() const { return m_nAccessCount; }

private:
    // The page decoded from its item, as stored (no classification); null when unreadable.
    std::unique_ptr<CTranscriptPage> ReadPage(unsigned pageIndex, bool& hasLineFlags);
    // ReadPage, then the line flags classified when the page stores none.
    std::unique_ptr<CTranscriptPage> LoadPage(unsigned pageIndex);
    CTranscriptPage* FindCached(unsigned pageIndex) const;
    void ClassifyOnLoad(CTranscriptPage& page);
    int StateBeforePage(unsigned pageIndex);

    // What ScanPages gathered; rows -1 for an unreadable page.
    struct PageRows {
        int rows = -1;
        int labelled = 0;
    };
    bool m_bScanned = false;
    std::vector<PageRows> m_pageRows;
    int m_nMaxLabelLength = 0;
    std::string m_longestLabel;
    int m_nMaxLineLength = 0;
    std::uint16_t m_nPageCount = 0;
    std::uint16_t m_nLeadingUnnumbered = 0xFFFF;
    std::uint16_t m_nTrailingUnnumbered = 0xFFFF;
    std::unique_ptr<plat::fs::File> m_accessHandle;
    std::vector<std::unique_ptr<CTranscriptPage>> m_cache;  // chain heads
    std::vector<std::int16_t> m_stateBefore;  // classification state before each page, -1 unknown
    int m_nChains;
    int m_nAccessCount = 0;
};
