#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "transcript/container/NumberedLine.h"

// Page flags.
enum : std::uint32_t {
    TXPAGE_NO_PAGE_NUMBER = 0x1,
    TXPAGE_NO_LINE_NUMBERS = 0x2,
};

// One decoded transcript page: its numbered lines, header and footer texts and flags.
// Pages live in the page cache of their CTXFile, which counts their users.
class CTranscriptPage {
public:
    // A page made from its content, as an import builds it for the transcript writer: the
    // numbered lines in order (the page takes them over), the header and footer texts and the
    // page flags. Its page index is 0; the writer stores it under `pageNumber` by default.
    CTranscriptPage(std::uint32_t pageNumber, std::uint32_t pageFlags,
                    std::vector<std::unique_ptr<CNumberedLine>> lines, std::string header = {},
                    std::string footer = {});
    // Builds a page from the decoded bytes of its container item. Null when the bytes are
    // not a page (a record runs past the end). `hasLineFlags` tells whether the item carried
    // stored line flags; without them the caller classifies the lines.
    static std::unique_ptr<CTranscriptPage> FromItem(const std::uint8_t* data, std::size_t size,
                                                     std::uint16_t pageIndex, std::uint32_t pageNumber,
                                                     bool& hasLineFlags);
    virtual ~CTranscriptPage();

    virtual std::uint32_t GetPageFlags() const { return m_nPageFlags; }
    virtual CNumberedLine* GetFirstLine() const { return m_lines.empty() ? nullptr : m_lines.front().get(); }
    // Copies physical line `physicalIndex` (numbered lines split at their line feeds) into
    // `dest`, at most size - 1 characters. False, with an empty dest and offset 0, past the last.
    virtual bool GetPhysicalLine(int physicalIndex, std::string& dest, std::size_t size, int& offset,
                                 int& lineNumber, int& lineFlags) const;
    // Physical lines before the numbered line `lineNumber`, plus the line feeds within its
    // first `charCount` characters; `lastLineFeed` (when given) gets the offset of the last of
    // those line feeds, or -1.
    virtual bool CountPhysicalLinesBefore(int lineNumber, int charCount, int& count, int* lastLineFeed) const;
    virtual int GetMaxLineLength() const;
    virtual int GetMaxLabelLength() const { return static_cast<int>(m_longestLabel.size()); }
    virtual CTranscriptPage* GetNextInChain() const { return m_nextInChain.get(); }

    const std::string& GetLongestLabel() const { return m_longestLabel; }
    const std::string& GetHeader() const { return m_header; }
    const std::string& GetFooter() const { return m_footer; }
    std::uint16_t GetPageIndex() const { return m_nPageIndex; }
    std::uint32_t GetPageNumber() const { return m_nPageNumber; }
    int GetPhysicalLineCount() const { return m_nPhysicalLines; }
    int GetLabelledLineCount() const { return m_nLabelledLines; }
    int GetUseCount() const { return m_nUseCount; }

    struct ClassifyResult {
        bool hasLines = false;
        bool anyNonZero = false;
        int first = 0;
        int last = 0;
    };
    // Classifies every line in order, starting from the flags `previous` of the line before
    // the page; with `store` each line keeps its result.
    ClassifyResult ClassifyLines(int previous, bool store);

private:
    friend class CTXFile;
    CTranscriptPage() = default;
    // Links the line after the last one and counts its physical lines and its label.
    void AppendLine(std::unique_ptr<CNumberedLine> line);

    std::unique_ptr<CTranscriptPage> m_nextInChain;
    int m_nUseCount = 0;
    std::uint16_t m_nPageIndex = 0;
    std::uint32_t m_nPageNumber = 0;
    std::uint32_t m_nPageFlags = 0;
    int m_nPhysicalLines = 0;
    int m_nLabelledLines = 0;
    std::string m_longestLabel;
    std::vector<std::unique_ptr<CNumberedLine>> m_lines;
    std::string m_header;
    std::string m_footer;
};
