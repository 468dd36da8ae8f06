#include "docview/content/ViewerTechPageInfo.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "devkit/VXException.h"
#include "devkit/VXLogger.h"
#include "foundation/xml/XMLDoc.h"
#include "platform/fs/FileSystem.h"

namespace {
using plat::xml::Node;
using plat::xml::NodeType;
}  // namespace

CViewerTechPageInfo::~CViewerTechPageInfo() {
    Clear();
}

bool CViewerTechPageInfo::Load(const std::string& path, bool deleteAfter) {
    m_path = path;
    m_deleteAfterLoad = deleteAfter;
    {
        XMLDoc doc(1);
        doc.Load(path, true);
        XmlDocumentPtr* document = doc.GetDocument();
        const XmlNodeListPtr pages = document ? document->node().selectNodes("//page") : XmlNodeListPtr();
        const std::size_t count = pages.length();
        for (std::size_t i = 0; i < count; ++i) {
            const Node page = pages.item(i);
            const auto ordinal = static_cast<std::uint16_t>(std::atoi(page.attribute("ordinal").c_str()));
            const auto name = static_cast<std::uint16_t>(std::atoi(page.attribute("name").c_str()));
            std::uint32_t first = 0xFFFFFFFFu;
            std::uint32_t last = 0;
            for (Node body = page.firstChild(); body; body = body.nextSibling()) {
                if (body.type() != NodeType::Element || body.name() != "body") continue;
                for (Node run = body.firstChild(); run; run = run.nextSibling()) {
                    if (run.type() != NodeType::Element || !run.hasAttribute("startoffset") ||
                        !run.hasAttribute("endoffset"))
                        continue;
                    const auto s =
                        static_cast<std::uint32_t>(std::atoi(run.attribute("startoffset").c_str()));
                    const auto e = static_cast<std::uint32_t>(std::atoi(run.attribute("endoffset").c_str()));
                    // A run must reach at least two positions beyond its start.
                    if (s >= e - 1) continue;
                    first = std::min(first, s);
                    last = std::max(last, e);
                }
                if (first < last) AddEntry({ordinal, name, first, last});
            }
        }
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
    MergeRange({entry.first, entry.last});
    m_firstOffset = std::min(m_firstOffset, entry.first);
    m_lastOffset = std::max(m_lastOffset, entry.last);
    m_leastName = std::min(m_leastName, entry.name);
    m_greatestName = std::max(m_greatestName, entry.name);
}

// The range widens the first held range it overlaps (strictly; touching ranges stay apart),
// is dropped when equal to one, and is appended otherwise. Every held range has start < end,
// so an equal range is also the first overlapping one.
void CViewerTechPageInfo::MergeRange(const SOffsetSpan& range) {
    const auto overlaps = [&range](const SOffsetSpan& held) {
        return held.end > range.start && held.start < range.end;
    };
    std::size_t index = m_ranges.size();
    if (m_rangesAscending) {
        // Ends ascend with the starts: the first range ending after the start is the candidate.
        const auto it =
            std::upper_bound(m_ranges.begin(), m_ranges.end(), range.start,
                             [](std::uint32_t value, const SOffsetSpan& held) { return value < held.end; });
        if (it != m_ranges.end() && overlaps(*it)) index = static_cast<std::size_t>(it - m_ranges.begin());
    } else {
        for (std::size_t i = 0; i < m_ranges.size(); ++i) {
            if (overlaps(m_ranges[i])) {
                index = i;
                break;
            }
        }
    }
    if (index == m_ranges.size()) {
        if (!m_ranges.empty() && range.start < m_ranges.back().end) m_rangesAscending = false;
        m_ranges.push_back(range);
        return;
    }
    SOffsetSpan& held = m_ranges[index];
    held.start = std::min(held.start, range.start);
    held.end = std::max(held.end, range.end);
    if ((index > 0 && m_ranges[index - 1].end > held.start) ||
        (index + 1 < m_ranges.size() && held.end > m_ranges[index + 1].start))
        m_rangesAscending = false;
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
        for (const auto& entry : m_entries) {
            if (entry.first <= position && position <= entry.last) return entry.ordinal;
            if (entry.last < position) endsBefore = true;
        }
    }
    if (endsBefore) return m_entries.back().ordinal;
    const std::uint16_t page = position > m_lastOffset ? m_greatestName : m_leastName;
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
    if (m_rangesAscending) {
        const auto it =
            std::upper_bound(m_ranges.begin(), m_ranges.end(), position,
                             [](std::uint32_t value, const SOffsetSpan& r) { return value < r.start; });
        return it != m_ranges.begin() && in(*(it - 1));
    }
    for (std::size_t i = 1; i < m_ranges.size(); ++i)
        if (in(m_ranges[i])) return true;
    return false;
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
    m_firstOffset = 0xFFFFFFFFu;
    m_lastOffset = 0;
    m_leastName = 0xFFFF;
    m_greatestName = 0;
}
