#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "docview/content/PageMLDoc.h"

// One page of a page list: its numbers and the bounds of its body.
struct SPageInfoEntry {
    std::uint16_t ordinal = 0;
    std::uint16_t name = 0;
    std::uint32_t first = 0;
    std::uint32_t last = 0;
};

class IViewerTechPageInfo {
public:
    virtual ~IViewerTechPageInfo() = default;
    virtual std::uint16_t GetPage(std::uint32_t position) = 0;
    virtual bool IsInBody(std::uint32_t position, bool inclusiveEnd) = 0;
    virtual int GetPageCount() = 0;
};

// The pages of a page-info file with one body range each, the merged body ranges and the
// bounds of all offsets and page names. Lookups use a binary search while the entries (and
// the ranges) stand in ascending order; in any other order the entries and ranges are sorted
// once, at the first lookup after they changed, into tables that give the answers of a walk in
// file order.
class CViewerTechPageInfo : public IViewerTechPageInfo {
public:
    CViewerTechPageInfo() = default;
    ~CViewerTechPageInfo() override;

    // Adds the file's pages; deletes the file afterwards when asked. Always true.
    bool Load(const std::string& path, bool deleteAfter);
    // Adds the pages of a loaded page list (bounds by SPageMLPage::GetBodyBounds). Always true.
    bool LoadFromPageMLDoc(const CPageMLDoc& pageList);
    std::uint16_t GetPage(std::uint32_t position) override;
    bool IsInBody(std::uint32_t position, bool inclusiveEnd) override;
    int GetPageCount() override { return static_cast<int>(m_entries.size()); }
    virtual std::uint16_t GetLastPage();
    // The first entry with that ordinal; throws the kit's exception (type 1) when none has it.
    SPageInfoEntry GetPageRange(int ordinal) const;
    void Clear();

    bool IsLoaded() const { return m_loaded; }
    const std::string& GetPath() const { return m_path; }
    const std::vector<SPageInfoEntry>& GetEntries() const { return m_entries; }
    const std::vector<SOffsetSpan>& GetBodyRanges() const { return m_ranges; }

    bool m_loaded = false;
    bool m_deleteAfterLoad = true;
    std::string m_path;
    // Smallest first and greatest last body offset of any entry.
    std::uint32_t m_firstOffset = 0xFFFFFFFFu;
    std::uint32_t m_lastOffset = 0;
    std::uint16_t m_leastName = 0xFFFF;
    std::uint16_t m_greatestName = 0;

private:
    // From `start` up to the next segment's start, the position lies in the entry at `entry` (the
    // first in file order that holds it), or in none (kNoEntry).
    struct PageSegment {
        std::uint64_t start = 0;
        std::size_t entry = 0;
    };
    static constexpr std::size_t kNoEntry = static_cast<std::size_t>(-1);

    void AddEntry(const SPageInfoEntry& entry);
    void MergeRange(const SOffsetSpan& range);
    std::size_t FirstOverlappingRange(const SOffsetSpan& range) const;
    void BuildPageSegments();
    void BuildBodyUnion();

    std::vector<SPageInfoEntry> m_entries;
    // The ordinals of the first entries of the least and the greatest name: the interpolated
    // page of a position no entry holds (none when there are no entries: the names' bounds).
    std::uint16_t m_leastNameOrdinal = 0xFFFF;
    std::uint16_t m_greatestNameOrdinal = 0;
    std::vector<SOffsetSpan> m_ranges;
    // Each entry starts after the previous one ends.
    bool m_entriesAscending = true;
    // Each range starts at or after the previous one's end.
    bool m_rangesAscending = true;
    // No two ranges overlap (touching is allowed); then m_rangesByStart finds each range (its
    // position in m_ranges) by its start.
    bool m_rangesDisjoint = true;
    std::map<std::uint32_t, std::size_t> m_rangesByStart;
    // The smallest last body offset of any entry.
    std::uint32_t m_leastLast = 0xFFFFFFFFu;
    // Built at the first lookup after a change, for entries or ranges out of order.
    std::vector<PageSegment> m_pageSegments;
    bool m_pageSegmentsBuilt = false;
    std::vector<SOffsetSpan> m_bodyUnion;
    bool m_bodyUnionBuilt = false;
};
