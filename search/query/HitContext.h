#pragma once
#include <cstdint>
#include <vector>

#include "search/ESCResult.h"
#include "search/locations/DocLocationIndex.h"

struct SPageIndexRow;

class IDocPageIndex;
class IDocVTPageIndex;

// The context range of a hit: the stretch of its document shown around it.
namespace HitContext {

// A transcript hit: `contextLines` whole lines around the hit line, the first step going up.
// start and end come in as the hit line's first and last character and keep what was set
// when a step fails. 28 without a page index; Find's and GetRow's failures pass through.
ESCResult TranscriptLines(IDocPageIndex* pages, std::uint32_t point, std::uint32_t contextLines,
                          std::uint32_t& start, std::uint32_t& end);

// A native document's hit: its line and `moreLines` lines more, the first step going down; start
// and end are the character offsets of the first and last line. The hit's line is looked up as
// page << 16 | the low half of the second point.
ESCResult DocumentLines(IDocVTPageIndex* lines, std::uint16_t page, std::uint32_t secondPoint,
                        std::uint32_t moreLines, std::uint32_t& start, std::uint32_t& end);

// A transcript's line rows (a run of the page table) whose line keys rise strictly: Find
// answers as the page table's binary search does. With the rows' page starts it searches only
// the rows of the point's page (a few, in one or two cache lines); without them it starts from
// the line it found last, since the rows a search writes come in location order.
class AscendingLines : public IDocPageIndex {
public:
    // Whether the rows rise strictly, so that every key has at most one row.
    static bool Rise(const SPageIndexRow* rows, std::uint32_t count);
    // For rows that rise: element p is the first row whose page (key >> 16) is p or more, for p
    // from 0 to the last row's page + 1.
    static std::vector<std::uint32_t> PageStarts(const SPageIndexRow* rows, std::uint32_t count);
    // `pageStarts` (PageStarts of the same rows, or null) must outlive this.
    AscendingLines(const SPageIndexRow* rows, std::uint32_t count,
                   const std::vector<std::uint32_t>* pageStarts = nullptr)
        : m_pRows(rows), m_nCount(count), m_pPageStarts(pageStarts) {}
    std::uint32_t GetLastIndex() override { return m_nCount - 1; }
    ESCResult Find(std::uint32_t point, std::uint32_t& ordinal) override;
    ESCResult GetRow(std::uint32_t ordinal, std::uint32_t& point) override;

private:
    std::uint32_t KeyAt(std::uint32_t index) const;

    const SPageIndexRow* m_pRows;
    std::uint32_t m_nCount;
    const std::vector<std::uint32_t>* m_pPageStarts;
    std::uint32_t m_nLast = 0;
};

}  // namespace HitContext
