#include "docview/content/ViewerTechPageInfo.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <queue>
#include <string>
#include <vector>

#include "devkit/VXException.h"
#include "devkit/VXLogger.h"
#include "platform/fs/FileSystem.h"
#include "platform/xml/Sax.h"

CViewerTechPageInfo::~CViewerTechPageInfo() {
    Clear();
}

namespace {

// Reads the pages of a page-info file in one streaming pass: every "page" element wherever it
// stands, in document order; for each "body" element directly below a page, the runs directly
// below that body. A page's bounds run over all its bodies, and each body that ends with the
// bounds set gives the page one entry.
class PageInfoReader : public plat::xml::SaxHandler {
public:
    struct Page {
        std::uint16_t ordinal = 0;
        std::uint16_t name = 0;
        std::uint32_t first = 0xFFFFFFFFu;
        std::uint32_t last = 0;
        std::vector<SPageInfoEntry> entries;
    };

    std::vector<Page> pages;

    long startElement(const std::string& name, const plat::xml::SaxAttributes& attributes) override {
        Open open;
        const Open* parent = m_open.empty() ? nullptr : &m_open.back();
        if (name == "page") {
            open.kind = Open::Page;
            open.page = pages.size();
            Page page;
            std::string text;
            if (attributes.find("ordinal", text))
                page.ordinal = static_cast<std::uint16_t>(std::atoi(text.c_str()));
            if (attributes.find("name", text))
                page.name = static_cast<std::uint16_t>(std::atoi(text.c_str()));
            pages.push_back(std::move(page));
        } else if (parent && parent->kind == Open::Page && name == "body") {
            open.kind = Open::Body;
            open.page = parent->page;
        }
        if (parent && parent->kind == Open::Body) readRun(pages[parent->page], attributes);
        m_open.push_back(open);
        return 0;
    }

    long endElement(const std::string&) override {
        if (m_open.empty()) return 0;
        const Open open = m_open.back();
        m_open.pop_back();
        if (open.kind == Open::Body) {
            Page& page = pages[open.page];
            if (page.first < page.last)
                page.entries.push_back({page.ordinal, page.name, page.first, page.last});
        }
        return 0;
    }

    long characters(const char16_t*, std::size_t) override { return 0; }

private:
    struct Open {
        enum Kind { Other, Page, Body } kind = Other;
        std::size_t page = 0;
    };

    // A run must reach at least two positions beyond its start (compared unsigned).
    static void readRun(Page& page, const plat::xml::SaxAttributes& attributes) {
        std::string start, end;
        if (!attributes.find("startoffset", start) || !attributes.find("endoffset", end)) return;
        const auto s = static_cast<std::uint32_t>(std::atoi(start.c_str()));
        const auto e = static_cast<std::uint32_t>(std::atoi(end.c_str()));
        if (s >= e - 1) return;
        page.first = std::min(page.first, s);
        page.last = std::max(page.last, e);
    }

    std::vector<Open> m_open;
};

}  // namespace

bool CViewerTechPageInfo::Load(const std::string& path, bool deleteAfter) {
    m_path = path;
    m_deleteAfterLoad = deleteAfter;
    // A file that cannot be read or parsed adds nothing, as a file without pages.
    PageInfoReader reader;
    const plat::xml::ParseResult result = plat::xml::parseSaxFile(path, reader);
    if (result.code == plat::xml::kParsed) {
        for (const auto& page : reader.pages)
            for (const auto& entry : page.entries) AddEntry(entry);
    } else {
        VXLogPPErrorF("The page information file %s could not be read: %s", path.c_str(),
                      result.reason.c_str());
    }
    if (m_deleteAfterLoad) plat::fs::removeFile(path);
    m_loaded = true;
    return true;
}

bool CViewerTechPageInfo::LoadFromPageMLDoc(const CPageMLDoc& pageList) {
    for (const auto& page : pageList.GetPages()) {
        const auto bounds = page.GetBodyBounds();
        if (bounds.first < bounds.second)
            AddEntry({static_cast<std::uint16_t>(page.ordinal), static_cast<std::uint16_t>(page.name),
                      bounds.first, bounds.second});
    }
    m_path = pageList.GetPath();
    m_loaded = true;
    return true;
}

void CViewerTechPageInfo::AddEntry(const SPageInfoEntry& entry) {
    if (!m_entries.empty() && entry.first <= m_entries.back().last) m_entriesAscending = false;
    m_entries.push_back(entry);
    m_pageSegmentsBuilt = false;
    MergeRange({entry.first, entry.last});
    m_firstOffset = std::min(m_firstOffset, entry.first);
    m_lastOffset = std::max(m_lastOffset, entry.last);
    m_leastLast = std::min(m_leastLast, entry.last);
    if (entry.name < m_leastName || m_entries.size() == 1) m_leastNameOrdinal = entry.ordinal;
    if (entry.name > m_greatestName || m_entries.size() == 1) m_greatestNameOrdinal = entry.ordinal;
    m_leastName = std::min(m_leastName, entry.name);
    m_greatestName = std::max(m_greatestName, entry.name);
}

// The first held range (in held order) that the range overlaps, or m_ranges.size().
std::size_t CViewerTechPageInfo::FirstOverlappingRange(const SOffsetSpan& range) const {
    const auto overlaps = [&range](const SOffsetSpan& held) {
        return held.end > range.start && held.start < range.end;
    };
    if (!m_rangesDisjoint) {
        for (std::size_t i = 0; i < m_ranges.size(); ++i)
            if (overlaps(m_ranges[i])) return i;
        return m_ranges.size();
    }
    // Ranges that do not overlap each other have their ends in the order of their starts: those
    // the range overlaps stand together just before the first range starting at or after its end.
    std::size_t first = m_ranges.size();
    for (auto it = m_rangesByStart.lower_bound(range.end); it != m_rangesByStart.begin();) {
        --it;
        if (!overlaps(m_ranges[it->second])) break;
        first = std::min(first, it->second);
    }
    return first;
}

// The range widens the first held range it overlaps (strictly; touching ranges stay apart),
// is dropped when equal to one, and is appended otherwise. Every held range has start < end,
// so an equal range is also the first overlapping one.
void CViewerTechPageInfo::MergeRange(const SOffsetSpan& range) {
    m_bodyUnionBuilt = false;
    const std::size_t index = FirstOverlappingRange(range);
    if (index == m_ranges.size()) {
        if (!m_ranges.empty() && range.start < m_ranges.back().end) m_rangesAscending = false;
        m_ranges.push_back(range);
        if (m_rangesDisjoint) m_rangesByStart.emplace(range.start, index);
        return;
    }
    SOffsetSpan& held = m_ranges[index];
    const std::uint32_t oldStart = held.start;
    held.start = std::min(held.start, range.start);
    held.end = std::max(held.end, range.end);
    if ((index > 0 && m_ranges[index - 1].end > held.start) ||
        (index + 1 < m_ranges.size() && held.end > m_ranges[index + 1].start))
        m_rangesAscending = false;
    if (!m_rangesDisjoint) return;
    // The widened range may now overlap its neighbours by start: then the ranges are walked in
    // held order from here on.
    m_rangesByStart.erase(oldStart);
    const auto next = m_rangesByStart.lower_bound(held.start);
    const bool overlapsNext = next != m_rangesByStart.end() && m_ranges[next->second].start < held.end;
    const bool overlapsPrevious =
        next != m_rangesByStart.begin() && m_ranges[std::prev(next)->second].end > held.start;
    if (overlapsNext || overlapsPrevious) {
        m_rangesDisjoint = false;
        m_rangesByStart.clear();
        return;
    }
    m_rangesByStart.emplace(held.start, index);
}

// Sweeps the entries by their first offset, keeping those that hold the current position in a
// heap by file order: each segment between two entry bounds gets the first entry in file order
// that holds it, the answer of a walk in file order.
void CViewerTechPageInfo::BuildPageSegments() {
    m_pageSegments.clear();
    m_pageSegmentsBuilt = true;
    std::vector<std::size_t> byFirst(m_entries.size());
    for (std::size_t i = 0; i < byFirst.size(); ++i) byFirst[i] = i;
    std::sort(byFirst.begin(), byFirst.end(),
              [this](std::size_t a, std::size_t b) { return m_entries[a].first < m_entries[b].first; });
    std::vector<std::uint64_t> bounds;
    bounds.reserve(2 * m_entries.size());
    for (const SPageInfoEntry& entry : m_entries) {
        bounds.push_back(entry.first);
        bounds.push_back(std::uint64_t{entry.last} + 1);
    }
    std::sort(bounds.begin(), bounds.end());
    bounds.erase(std::unique(bounds.begin(), bounds.end()), bounds.end());
    std::priority_queue<std::size_t, std::vector<std::size_t>, std::greater<>> holding;
    std::size_t next = 0;
    for (const std::uint64_t bound : bounds) {
        while (next < byFirst.size() && m_entries[byFirst[next]].first <= bound)
            holding.push(byFirst[next++]);
        while (!holding.empty() && m_entries[holding.top()].last < bound) holding.pop();
        const std::size_t entry = holding.empty() ? kNoEntry : holding.top();
        if (m_pageSegments.empty() || m_pageSegments.back().entry != entry)
            m_pageSegments.push_back({bound, entry});
    }
}

// The positions of all body ranges as sorted ranges that neither overlap nor touch: a position
// lies in one of these exactly when it lies in a held range, held ranges being unions of the
// ranges merged into them.
void CViewerTechPageInfo::BuildBodyUnion() {
    m_bodyUnion = m_ranges;
    m_bodyUnionBuilt = true;
    std::sort(m_bodyUnion.begin(), m_bodyUnion.end(),
              [](const SOffsetSpan& a, const SOffsetSpan& b) { return a.start < b.start; });
    std::size_t kept = 0;
    for (std::size_t i = 0; i < m_bodyUnion.size(); ++i) {
        if (kept > 0 && m_bodyUnion[i].start <= m_bodyUnion[kept - 1].end)
            m_bodyUnion[kept - 1].end = std::max(m_bodyUnion[kept - 1].end, m_bodyUnion[i].end);
        else
            m_bodyUnion[kept++] = m_bodyUnion[i];
    }
    m_bodyUnion.resize(kept);
}

std::uint16_t CViewerTechPageInfo::GetPage(std::uint32_t position) {
    bool endsBefore = false;
    if (m_entriesAscending) {
        const auto it =
            std::upper_bound(m_entries.begin(), m_entries.end(), position,
                             [](std::uint32_t value, const SPageInfoEntry& e) { return value < e.first; });
        if (it != m_entries.begin()) {
            const SPageInfoEntry& candidate = *(it - 1);
            if (position <= candidate.last) return candidate.ordinal;
            endsBefore = true;
        }
    } else {
        if (!m_pageSegmentsBuilt) BuildPageSegments();
        const auto it = std::upper_bound(
            m_pageSegments.begin(), m_pageSegments.end(), std::uint64_t{position},
            [](std::uint64_t value, const PageSegment& segment) { return value < segment.start; });
        if (it != m_pageSegments.begin() && (it - 1)->entry != kNoEntry)
            return m_entries[(it - 1)->entry].ordinal;
        endsBefore = m_leastLast < position;
    }
    if (endsBefore) return m_entries.back().ordinal;
    // The page of the greatest or the least name, by its ordinal as every other answer: pages
    // named by printed numbers ("5", "6" for the first two) have names no ordinal matches.
    const std::uint16_t page = position > m_lastOffset ? m_greatestNameOrdinal : m_leastNameOrdinal;
    VXLogPPF(
        3,
        "CViewerTechPageInfo::GetPage did not find page num for position %d. Returning interpolated page %d.",
        static_cast<int>(position), static_cast<int>(page));
    return page;
}

bool CViewerTechPageInfo::IsInBody(std::uint32_t position, bool inclusiveEnd) {
    if (m_ranges.empty()) return false;
    const auto in = [&](const SOffsetSpan& r) {
        return r.start <= position && (inclusiveEnd ? position <= r.end : position < r.end);
    };
    const SOffsetSpan& front = m_ranges.front();
    if (inclusiveEnd ? position <= front.end : position < front.end) return true;
    if (position >= m_ranges.back().start) return true;
    const std::vector<SOffsetSpan>* sorted = &m_ranges;
    if (!m_rangesAscending) {
        if (!m_bodyUnionBuilt) BuildBodyUnion();
        sorted = &m_bodyUnion;
    }
    const auto it =
        std::upper_bound(sorted->begin(), sorted->end(), position,
                         [](std::uint32_t value, const SOffsetSpan& r) { return value < r.start; });
    return it != sorted->begin() && in(*(it - 1));
}

std::uint16_t CViewerTechPageInfo::GetLastPage() {
    return m_entries.empty() ? 0 : m_entries.back().ordinal;
}

SPageInfoEntry CViewerTechPageInfo::GetPageRange(int ordinal) const {
    for (const auto& entry : m_entries)
        if (static_cast<std::uint32_t>(entry.ordinal) == static_cast<std::uint32_t>(ordinal)) return entry;
    const std::string text =
        "Unable to locate page number " + std::to_string(ordinal) + " in " + m_path + ".";
    ThrowVXExceptionFn(1, text.c_str(), "", "ViewerTechPageInfo", 377, true);
}

void CViewerTechPageInfo::Clear() {
    m_loaded = false;
    m_entries.clear();
    m_ranges.clear();
    m_entriesAscending = true;
    m_rangesAscending = true;
    m_rangesDisjoint = true;
    m_rangesByStart.clear();
    m_leastLast = 0xFFFFFFFFu;
    m_pageSegments.clear();
    m_pageSegmentsBuilt = false;
    m_bodyUnion.clear();
    m_bodyUnionBuilt = false;
    m_firstOffset = 0xFFFFFFFFu;
    m_lastOffset = 0;
    m_leastName = 0xFFFF;
    m_greatestName = 0;
    m_leastNameOrdinal = 0xFFFF;
    m_greatestNameOrdinal = 0;
}
