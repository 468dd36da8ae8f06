#include "display/links/TxExhibitLinkRenderer.h"

#include <algorithm>
#include <array>
#include <memory>

#include "bundle/manager/BundleManager.h"
#include "bundle/model/TranscriptLinks.h"
#include "display/KvoWaitCursor.h"
#include "platform/gfx/DC.h"
#include "shell/kit/frame/OpenPaneItemEvent.h"
#include "transcript/container/TXFile.h"

namespace gfx = plat::gfx;

namespace {

constexpr int kLineEnd = 255;
// Only the first 254 characters of a line take part in trimming a link's blanks.
constexpr std::size_t kTrimChars = 254;
// Line numbers are stored in a byte of a point; a page's lines past 255 cannot be linked.
constexpr long kMaxLine = 255;
constexpr gfx::Color kTickColor = gfx::rgb(255, 255, 255);

using LinePos = std::pair<long, long>;  // (page index, line), ordered as points are

CTranscriptPoint PackPoint(long page, long line, long position) {
    return CTranscriptPoint(static_cast<unsigned>(page), static_cast<unsigned>(line),
                            static_cast<unsigned>(position));
}

int ClampColumn(long column) {
    return static_cast<int>(std::clamp<long>(column, 0, kLineEnd));
}

// Splits columns 0..255 into unlinked and linked pieces. Outside a link the nearest span start
// opens a linked piece; inside one the nearest span end beyond the piece's start closes it, so
// that a span overlapping the end of an earlier piece adds only what lies after that end.
std::vector<CTxExhibitLinkRenderer::Segment> PartitionLine(const std::vector<std::pair<int, int>>& spans) {
    std::vector<CTxExhibitLinkRenderer::Segment> segments;
    int current = 0;
    while (current < kLineEnd) {
        int start = -1;
        for (const auto& [first, end] : spans)
            if (first >= current && (start < 0 || first < start)) start = first;
        if (start < 0) {
            segments.push_back({current, kLineEnd, 0});
            break;
        }
        if (start > current) segments.push_back({current, start, 0});
        int close = -1;
        for (const auto& [first, end] : spans)
            if (end > start && (close < 0 || end < close)) close = end;
        if (close < 0) close = kLineEnd;
        segments.push_back({start, close, 1});
        current = close;
    }
    return segments;
}

}  // namespace

CTxExhibitLinkRenderer::CTxExhibitLinkRenderer(CTXFile* document, const CContentId& id)
    : m_contentId(id), m_pDocument(document) {
    RegisterProducer(COpenPaneItemEvent::kCategory, COpenPaneItemEvent::kCode);
}

CTxExhibitLinkRenderer::~CTxExhibitLinkRenderer() {
    Clear();
    UnregisterAll();
}

void CTxExhibitLinkRenderer::Clear() {
    m_lineMap.clear();
    m_links.clear();
    m_extents.clear();
    m_covered.clear();
}

// Line `line` of page `pageIndex` lies within the link when it is neither before the link's
// start line nor after its end line; a link stored with its start after its end covers none.
bool CTxExhibitLinkRenderer::Covers(const Extent& link, long pageIndex, long line) {
    const LinePos at{pageIndex, line};
    return LinePos{link.startPage, link.startLine} <= at && at <= LinePos{link.endPage, link.endLine};
}

bool CTxExhibitLinkRenderer::LineHasLink(int pageIndex, int line) const {
    const LinePos at{pageIndex, line};
    auto after =
        std::upper_bound(m_covered.begin(), m_covered.end(), at,
                         [](const LinePos& value, const auto& interval) { return value < interval.first; });
    return after != m_covered.begin() && at <= std::prev(after)->second;
}

bool CTxExhibitLinkRenderer::BuildLinks() {
    if (m_pDocument == nullptr) return false;
    Clear();
    CBundleManager* manager = GetBundleManager();
    const std::unique_ptr<CTranscriptLinks> links =
        manager ? manager->GetTranscriptLinks(m_contentId) : nullptr;
    if (!links || !links->IsValid()) return false;
    // The TranscriptLink elements in one walk over the Transcript element's children: asking
    // for the count and the i-th link each time walks the children again for every link.
    XmlDocumentPtr* xml = links->GetDocument();
    for (XmlNodePtr child = links->GetTranscriptElement().firstChild(); xml != nullptr && child;
         child = child.nextSibling()) {
        if (child.type() != plat::xml::NodeType::Element || child.name() != "TranscriptLink") continue;
        const CTranscriptLink link(*xml, child);
        const Extent extent{link.GetStartPage(), link.GetStartLine(), link.GetStartPos(),
                            link.GetEndPage(),   link.GetEndLine(),   link.GetEndPos()};
        CExhibitLinkData record;
        record.m_start = PackPoint(extent.startPage, extent.startLine, extent.startPos);
        record.m_end = PackPoint(extent.endPage, extent.endLine, extent.endPos);
        record.m_strExhibitId = link.GetExhibitID();
        record.m_bEnabled = 1;
        record.m_nLinkType = 0;
        m_links.push_back(std::move(record));
        m_extents.push_back(extent);
    }

    // The covered lines as merged intervals of (page, line): LineHasLink is one binary search.
    for (const Extent& e : m_extents) {
        const LinePos from{e.startPage, e.startLine};
        const LinePos to{e.endPage, e.endLine};
        if (from <= to) m_covered.emplace_back(from, to);
    }
    std::sort(m_covered.begin(), m_covered.end());
    std::size_t merged = 0;
    for (std::size_t i = 0; i < m_covered.size(); ++i) {
        if (merged > 0 && m_covered[i].first <= m_covered[merged - 1].second)
            m_covered[merged - 1].second = std::max(m_covered[merged - 1].second, m_covered[i].second);
        else
            m_covered[merged++] = m_covered[i];
    }
    m_covered.resize(merged);

    // A sweep over the pages keeps the links that reach the current page (in the bundle's
    // order), so that pages without links are not read and a line is matched against the few
    // links of its page only.
    std::vector<std::size_t> byStart;
    for (std::size_t i = 0; i < m_extents.size(); ++i)
        if (Covers(m_extents[i], m_extents[i].startPage, m_extents[i].startLine)) byStart.push_back(i);
    std::stable_sort(byStart.begin(), byStart.end(), [this](std::size_t a, std::size_t b) {
        return m_extents[a].startPage < m_extents[b].startPage;
    });
    std::vector<std::size_t> active;
    std::size_t next = 0;
    const long pageCount = m_pDocument->GetPageCount();
    for (long p = 0; p < pageCount; ++p) {
        bool added = false;
        while (next < byStart.size() && m_extents[byStart[next]].startPage <= p) {
            active.push_back(byStart[next++]);
            added = true;
        }
        std::erase_if(active, [&](std::size_t i) { return m_extents[i].endPage < p; });
        if (added) std::sort(active.begin(), active.end());
        if (active.empty()) continue;
        CTranscriptPage* page = m_pDocument->GetPage(static_cast<unsigned>(p));
        if (page == nullptr) continue;
        // The page's lines counted, and the first line of each number found.
        long lineCount = 0;
        std::array<const CNumberedLine*, kMaxLine + 1> byNumber{};
        for (const CNumberedLine* line = page->GetFirstLine(); line != nullptr; line = line->GetNext()) {
            ++lineCount;
            const int number = line->GetLineNumber();
            if (number >= 0 && number <= kMaxLine && byNumber[static_cast<std::size_t>(number)] == nullptr)
                byNumber[static_cast<std::size_t>(number)] = line;
        }
        for (long l = 1; l <= std::min(lineCount, kMaxLine); ++l) {
            if (!LineHasLink(static_cast<int>(p), static_cast<int>(l))) continue;
            const CNumberedLine* numbered = byNumber[static_cast<std::size_t>(l)];
            std::array<char, kLineEnd> buffer{};
            if (numbered != nullptr) {
                const std::string& text = numbered->GetText();
                std::copy_n(text.begin(), std::min(text.size(), kTrimChars), buffer.begin());
            }
            std::vector<std::pair<int, int>> spans;
            for (std::size_t i : active) {
                const Extent& e = m_extents[i];
                if (!Covers(e, p, l)) continue;
                const bool afterStart = e.startPage < p || (e.startPage == p && e.startLine < l);
                const bool beforeEnd = e.endPage > p || (e.endPage == p && e.endLine > l);
                int first = afterStart ? 0 : ClampColumn(e.startPos);
                int end = beforeEnd ? kLineEnd : ClampColumn(e.endPos);
                if (numbered != nullptr) {
                    while (first < end && buffer[static_cast<std::size_t>(first)] == ' ') ++first;
                    for (int c = end - 1; c >= first + 1; --c) {
                        const char ch = buffer[static_cast<std::size_t>(c)];
                        if (ch == ' ')
                            --end;
                        else if (ch != '\0')
                            break;
                    }
                }
                // A link whose start lies after its end on this line links nothing.
                if (first < end) spans.emplace_back(first, end);
            }
            m_lineMap[PackPoint(p, l, 0)] = PartitionLine(spans);
        }
        m_pDocument->ReleasePage(page);
    }
    return false;
}

std::vector<CTxExhibitLinkRenderer::Segment> CTxExhibitLinkRenderer::GetSegments(int pageIndex,
                                                                                 int line) const {
    const auto found = m_lineMap.find(PackPoint(pageIndex, line, 0));
    return found != m_lineMap.end() ? found->second : std::vector<Segment>{};
}

void CTxExhibitLinkRenderer::DrawLineText(gfx::DC& dc, int x, int y, const char* text, int count,
                                          int firstColumn, int pageIndex, int line,
                                          const gfx::TextMetrics& metrics, bool useLinkFont,
                                          const gfx::FontSpec& linkFont) const {
    const auto found = m_lineMap.find(PackPoint(pageIndex, line, 0));
    if (found == m_lineMap.end()) {
        dc.textOut(x, y, std::string_view(text, static_cast<std::size_t>(std::max(count, 0))));
        return;
    }
    int drawn = 0;
    for (const Segment& segment : found->second) {
        int a = segment.first - firstColumn;
        if (a > count) continue;
        a = std::max(a, 0);
        const int b = std::max(std::min(segment.end - firstColumn, count), 0);
        if (a >= b) continue;
        gfx::Color oldColor = 0;
        gfx::FontSpec oldFont;
        const bool linked = segment.linked != 0;
        if (linked) {
            oldColor = dc.setTextColor(m_linkColor);
            if (useLinkFont) oldFont = dc.selectFont(linkFont);
        }
        dc.textOut(x, y, std::string_view(text + a, static_cast<std::size_t>(b - a)));
        const int width = metrics.aveCharWidth * (b - a);
        if (linked) {
            // The underline on the cell's last row, with two white pixels before and after it
            // so that the underlines of touching links stay apart.
            const int baseline = y + metrics.height - 1;
            dc.setPen(kTickColor, 1);
            dc.moveTo(x - 2, baseline);
            dc.lineTo(x, baseline);
            dc.setPen(m_linkColor, 1);
            dc.lineTo(x + width, baseline);
            dc.setPen(kTickColor, 1);
            dc.lineTo(x + width + 2, baseline);
            dc.setTextColor(oldColor);
            if (useLinkFont) dc.selectFont(oldFont);
        }
        x += width;
        drawn = b;
    }
    // Columns past 255 (a long physical row of a line) lie beyond every segment: they are
    // drawn plain rather than dropped.
    if (drawn < count && firstColumn + drawn >= kLineEnd)
        dc.textOut(x, y, std::string_view(text + drawn, static_cast<std::size_t>(count - drawn)));
}

bool CTxExhibitLinkRenderer::HitTest(CTranscriptPoint point, std::string& exhibitId, int& linkType,
                                     bool skipTyped, CTranscriptRange* range) const {
    exhibitId.clear();
    linkType = 0;
    for (const CExhibitLinkData& link : m_links) {
        if (skipTyped && link.m_nLinkType != 0) continue;
        // A link without an exhibit leads nowhere: it never takes a click from a later link.
        if (link.m_strExhibitId.empty()) continue;
        const CTranscriptRange linkRange(link.m_start, link.m_end);
        if (linkRange.Contains(point) && link.m_bEnabled != 0) {
            exhibitId = link.m_strExhibitId;
            linkType = link.m_nLinkType;
            if (range != nullptr) *range = linkRange;
            break;
        }
    }
    return !exhibitId.empty();
}

bool CTxExhibitLinkRenderer::FollowLink(CTranscriptPoint point) {
    CKvoWaitCursor wait;
    std::string exhibitId;
    int linkType = 0;
    if (!HitTest(point, exhibitId, linkType, false, nullptr) || linkType != 0) return false;
    COpenPaneItemEvent event(CContentId(CContentId::kindTranscript, exhibitId),
                             COpenPaneItemEvent::kindDocument);
    Fire(&event);
    return true;
}
