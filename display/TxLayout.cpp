/*
 * Keeps two descriptions of one view in step: the top page with a pixel offset, and a scroll bar
 * position in units per page. Scrolling and jumping set the first; UpdateVScrollPos derives the
 * second and calls GoToScrollPos, which derives the first again and calls back if it moved, until
 * both agree or the depth guard stops them. Page heights are asked of the source when needed, and
 * effects go out through the sink. Units and scroll ranges are cached, so they must be recomputed
 * after the source, metrics or client size change.
 */
#include "display/TxLayout.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "devkit/VXLogger.h"
#include "platform/ui/Input.h"

namespace sb = plat::ui::sb;
using plat::gfx::Rect;

namespace {

// ceil(a / b) for b > 0, in integers so that an exact quotient is never rounded up.
std::int64_t ceilDiv(std::int64_t a, std::int64_t b) {
    // Integer division truncates toward zero, so a negative quotient is already the ceiling: 7 / 2
    // must go up to 4, while -7 / 2 is already -3.
    const std::int64_t q = a / b;
    return (a % b != 0 && a > 0) ? q + 1 : q;
}

}  // namespace

int CTxLayout::UnitsPerPage(int pageCount) {
    const double count = pageCount < 1 ? 1.0 : static_cast<double>(pageCount);
    // Rounds to the nearest unit: 300 pages give 413.33, so 413.
    return static_cast<int>(kScrollUnits / count + 0.5);
}

void CTxLayout::SetMetrics(int charWidth, int lineHeight, int aveWidth) {
    m_nCharWidth = charWidth;
    m_nLineHeight = lineHeight;
    // PointFromPosition divides by this width, so it is kept at 1 or more.
    m_nAveWidth = aveWidth > 0 ? aveWidth : 1;
}

void CTxLayout::SetClientSize(int width, int height) {
    m_nClientWidth = width;
    m_nClientHeight = height;
}

// Sets the fields directly, without telling the sink. The source must be set first, since the
// units come from its page count; the scroll ranges are left to UpdateScrollRanges.
void CTxLayout::ResetView() {
    m_nTopPage = 0;
    m_nTopOffset = 0;
    m_nHOffset = 0;
    m_nVPos = 0;
    RecomputeUnits();
}

int CTxLayout::PageCount() const {
    return m_pSource != nullptr ? m_pSource->PageCount() : 0;
}

int CTxLayout::PageHeight(int pageIndex) const {
    int rows = 0;
    int labelled = 0;
    if (m_pSource == nullptr || pageIndex < 0 || pageIndex >= PageCount() ||
        !m_pSource->PageRows(pageIndex, rows, labelled))
        return -1;
    // With a line height of 14, 25 rows, 3 labelled lines on rows of their own and the gap on, the
    // page is 14 * 28 + 8 = 400 high.
    return m_nLineHeight * (rows + (m_bLabelRows ? labelled : 0)) + (m_bPageGap ? kPageGap : 0);
}

bool CTxLayout::IsLastPage(int pageIndex) const {
    // A page that cannot be read ends the transcript for scrolling.
    return pageIndex + 1 >= PageCount() || PageHeight(pageIndex + 1) < 0;
}

// Pages without rows do not count toward the base range. A last page taller than the window adds
// the share of it that does not fit: with 10 pages of 12400 units, a window of 350 and a last page
// of 50 rows of 14, half of it fits and the maximum is 124000 + 12400 - 6200 = 130200.
int CTxLayout::ScrollMax() const {
    const int count = PageCount();
    int nonEmpty = 0;
    int lastRows = 0;
    for (int i = 0; i < count; ++i) {
        int rows = 0;
        int labelled = 0;
        if (m_pSource->PageRows(i, rows, labelled)) {
            if (rows > 0) ++nonEmpty;
            if (i == count - 1) lastRows = rows;
        }
    }
    nonEmpty = std::max(nonEmpty, 1);
    const int units = static_cast<int>(kScrollUnits / static_cast<double>(nonEmpty) + 0.5);
    const int base = std::max(nonEmpty * units, 1);
    const double x =
        static_cast<double>(m_nClientHeight) / static_cast<double>(std::max(m_nLineHeight * lastRows, 1));
    return x < 1.0 ? base + units - static_cast<int>(units * x) : base;
}

int CTxLayout::HScrollMax() const {
    return std::max(TotalWidth() - m_nClientWidth, 0);
}

// Records the view and reports a page change, nothing more; callers must repaint or scroll the
// pixels and then call UpdateVScrollPos.
void CTxLayout::SetTop(int page, int offset) {
    const bool pageChanged = page != m_nTopPage;
    m_nTopPage = page;
    m_nTopOffset = offset;
    if (pageChanged) m_pSink->TopPageChanged(page);
}

void CTxLayout::UpdateVScrollPos(bool redraw) {
    if (PageCount() == 0) return;
    const int units = m_nUnitsPerPage;
    std::int64_t f = 0;
    const int height = PageHeight(m_nTopPage);
    // Rounding up lets GoToScrollPos, which rounds down, get the same offset back as long as the
    // page is no higher than its units. With 413 units, height 400 and offset 100, 103.25 becomes
    // 104, which maps back to 100; 103 would map to 99 and the view would creep.
    if (height > 0) f = ceilDiv(static_cast<std::int64_t>(units) * m_nTopOffset, height);
    if (std::llabs(f) > units && m_nTopPage > 0) {
        const int previous = PageHeight(m_nTopPage - 1);
        if (previous > 0) f = ceilDiv(static_cast<std::int64_t>(units) * m_nTopOffset, previous);
    }
    const int pos = units * m_nTopPage + (std::llabs(f) <= units ? static_cast<int>(f) : 0);
    const int oldPos = m_nVPos;
    // The clamp affects the stored position and the bar; the exchange below gets the unclamped
    // value, so m_nVMax does not move the view.
    m_nVPos = std::clamp(pos, 0, std::max(m_nVMax, 0));
    m_pSink->SetVScrollPos(m_nVPos, redraw);
    // The exchange settles after one round (the offset made from a position gives that
    // position back); the depth guard only protects against a page whose height changed.
    if (m_nDepth < 3) {
        ++m_nDepth;
        // This round also resolves a negative offset left by ScrollTo. On page 2 with 12400 units,
        // height 400 and offset -100, the position is 24800 - 3100 = 21700, which is page 1 with
        // three quarters of its height above the window's top.
        GoToScrollPos(pos);
        --m_nDepth;
    }
    m_pSink->VScrolled(redraw, oldPos, pos);
}

void CTxLayout::GoToScrollPos(int pos) {
    const int count = PageCount();
    if (count == 0) return;
    const int units = m_nUnitsPerPage;
    pos = std::max(pos, 0);
    int page = pos / units;
    int remainder = pos % units;
    // A position past the last page means the bottom of that page: a remainder of a full page's
    // units gives an offset equal to its height.
    if (page > count - 1) {
        page = count - 1;
        remainder = units;
    }
    const int height = PageHeight(page);
    // The product is taken in 64 bits because it can exceed an int: a height of 20000 times 124000
    // already does.
    const int offset =
        height > 0 ? static_cast<int>(static_cast<std::int64_t>(height) * remainder / units) : 0;
    // Returning when nothing moved is what normally ends the mutual calls with UpdateVScrollPos.
    if (page == m_nTopPage && offset == m_nTopOffset) return;
    SetTop(page, offset);
    m_pSink->InvalidateArea(nullptr);
    UpdateVScrollPos(true);
}

int CTxLayout::ScrollBy(int delta, bool redraw) {
    if (delta == 0 || PageCount() == 0) return 0;
    int page = m_nTopPage;
    int offset = m_nTopOffset + delta;
    int applied = delta;
    if (delta > 0) {
        for (;;) {
            // An unreadable page has height -1 and counts as 0 here, so it cannot shift the
            // offset.
            const int height = std::max(PageHeight(page), 0);
            if (offset < height) break;
            if (IsLastPage(page)) {
                // The view stops with the offset at the last page's height, and the excess is
                // taken off the answer: height 400, offset 390 and delta 50 give offset 400 and 10
                // applied.
                applied -= offset - height;
                offset = height;
                break;
            }
            offset -= height;
            ++page;
        }
    } else {
        while (offset < 0) {
            if (page == 0) {
                // The same at the top: offset 10 and delta -30 give offset 0 and -10 applied.
                applied -= offset;
                offset = 0;
                break;
            }
            --page;
            offset += std::max(PageHeight(page), 0);
        }
    }
    SetTop(page, offset);
    // The content moves against the view, hence the minus sign.
    if (applied != 0) m_pSink->ScrollPixels(0, -applied);
    const Rect margin{0, 0, m_nTextLeft - m_nHOffset, m_nClientHeight};
    m_pSink->InvalidateArea(&margin);
    UpdateVScrollPos(redraw);
    return applied;
}

void CTxLayout::OnVScroll(int code, int pos) {
    const int current = m_nVPos;
    switch (code) {
        case sb::kLineUp:
            if (current > 0) ScrollBy(-std::min(m_nLineHeight, current), true);
            break;
        case sb::kLineDown:
            if (current >= m_nVMax) {
                VXLogPPDebugF(
                    "OnVScroll, SB_LINEDOWN: returning because pos: %d + GetLineHeight(): %d > max: %d",
                    current, m_nLineHeight, m_nVMax);
                return;
            }
            ScrollBy(std::min(m_nLineHeight, m_nVMax - current), true);
            break;
        case sb::kPageUp:
            ScrollBy(-m_nClientHeight, true);
            break;
        case sb::kPageDown:
            ScrollBy(m_nClientHeight, true);
            break;
        case sb::kThumbPosition:
        case sb::kThumbTrack:
            // The thumb delivers an absolute position in scroll units, not a pixel distance.
            GoToScrollPos(pos);
            break;
        default:
            break;
    }
}

// Moves by what the range allows: at offset 90 of a maximum of 100, a delta of 30 scrolls 10. The
// maximum is the one UpdateScrollRanges last stored.
void CTxLayout::ScrollHorz(int delta) {
    const int target = std::clamp(m_nHOffset + delta, 0, std::max(m_nHMax, 0));
    const int applied = target - m_nHOffset;
    if (applied == 0) return;
    m_nHOffset = target;
    const Rect strip{0, 0, 50, m_nClientHeight};
    m_pSink->InvalidateArea(&strip);
    m_pSink->ScrollPixels(-applied, 0);
    m_pSink->SetHScrollPos(m_nHOffset);
}

void CTxLayout::OnHScroll(int code, int pos) {
    switch (code) {
        case sb::kLineUp:
            ScrollHorz(-m_nCharWidth);
            break;
        case sb::kLineDown:
            ScrollHorz(m_nCharWidth);
            break;
        case sb::kPageUp:
            ScrollHorz(-m_nClientWidth);
            break;
        case sb::kPageDown:
            ScrollHorz(m_nClientWidth);
            break;
        case sb::kThumbPosition:
        case sb::kThumbTrack:
            // The thumb position is absolute, so it is turned into a distance from the current
            // offset.
            ScrollHorz(pos - m_nHOffset);
            break;
        default:
            break;
    }
}

void CTxLayout::UpdateScrollRanges() {
    m_nHMax = HScrollMax();
    m_nVMax = PageCount() > 0 ? ScrollMax() : 0;
    m_pSink->SetVScrollRange(m_nVMax);
    m_pSink->SetHScrollRange(m_nHMax);
    // A wider window shrinks the range and can strand the offset beyond it. With a total width of
    // 676, growing from 600 to 650 lowers the maximum from 76 to 26, and an offset of 76 is pulled
    // back by 50.
    if (m_nHOffset > m_nHMax) ScrollHorz(m_nHMax - m_nHOffset);
}

void CTxLayout::SetScrollPosition(int topPage, int topOffset) {
    SetTop(topPage, topOffset);
    m_pSink->InvalidateArea(nullptr);
    UpdateVScrollPos(true);
}

// Walks the rows down from the top page, noting the latest one reached. A y in a page gap or below
// the last row therefore answers with the row above it; a y above the first row answers false.
bool CTxLayout::PointFromPosition(int x, int y, TxPoint& point) const {
    const int count = PageCount();
    if (count == 0) return false;
    const int column = x + m_nHOffset - m_nTextIndent - m_nTextLeft + 4;
    int rowTop = -m_nTopOffset;
    bool found = false;
    std::vector<TxLineInfo> lines;
    for (int page = m_nTopPage; page < count; ++page) {
        if (!m_pSource->PageLines(page, lines)) break;
        for (const TxLineInfo& line : lines) {
            if (m_bLabelRows && line.hasLabel) {
                if (rowTop > y) return found;
                point = TxPoint{page, line.lineNumber, 0};
                found = true;
                if (y < rowTop + m_nLineHeight) return true;  // a row owns [top, top + H)
                rowTop += m_nLineHeight;
            }
            std::size_t rowStart = 0;
            for (;;) {
                const std::size_t end = line.text.find('\n', rowStart);
                const std::size_t rowLength = (end == std::string::npos ? line.text.size() : end) - rowStart;
                if (rowTop > y) return found;
                int position = static_cast<int>(rowStart);
                // Left of the text gives the row's start, and beyond its end the row's end. The
                // position counts from the start of the line: column 2 in the second row of
                // "ab\ncdef" is position 5.
                if (column >= 0) position += std::min(column / m_nAveWidth, static_cast<int>(rowLength));
                point = TxPoint{page, line.lineNumber, position};
                found = true;
                if (y < rowTop + m_nLineHeight) return true;  // a row owns [top, top + H)
                rowTop += m_nLineHeight;
                if (end == std::string::npos) break;
                rowStart = end + 1;
            }
        }
        if (m_bPageGap) rowTop += kPageGap;
    }
    return found;
}

Rect CTxLayout::GetLineRect(int pageIndex, int line, int position) const {
    TxPoint first;
    TxPoint last;
    // The first and last places on screen come from hit tests at the window's top and bottom; a
    // line outside them gets the empty rectangle.
    if (!PointFromPosition(0, 0, first) || !PointFromPosition(0, m_nClientHeight, last)) return Rect{};
    const std::pair<int, int> key{pageIndex, line};
    if (key < std::pair<int, int>{first.page, first.line} || key > std::pair<int, int>{last.page, last.line})
        return Rect{};
    int top = 0;
    for (int page = m_nTopPage; page < pageIndex; ++page) top += std::max(PageHeight(page), 0);
    // With 400 pixels of pages above, a top offset of 300 and 5 rows of 14 above the line, the
    // row's top is 400 - 300 + 70 = 170.
    top -= m_nTopOffset;
    top += m_nLineHeight * m_pSource->RowsAbove(pageIndex, line, position);
    return Rect{m_nTextLeft - m_nHOffset, top, m_nClientWidth, top + m_nLineHeight};
}

void CTxLayout::ScrollTo(int pageIndex, int line, bool redraw, bool atTop) {
    const int count = PageCount();
    if (count == 0) return;
    pageIndex = std::clamp(pageIndex, 0, count - 1);
    const int d = m_nLineHeight * m_pSource->RowsAbove(pageIndex, line, 0);
    const int third = m_nClientHeight / 3;
    // A line already in the top third of the window stays where it is, even when `atTop` is set.
    if (pageIndex == m_nTopPage && d >= m_nTopOffset && d <= m_nTopOffset + third) return;
    // This is negative for a line near the top of its page; ScrollBy or the exchange in
    // UpdateVScrollPos then moves the view onto the page before.
    const int target = atTop ? d : d - third;
    if (pageIndex == m_nTopPage && std::abs(target - m_nTopOffset) < m_nClientHeight - m_nLineHeight) {
        ScrollBy(target - m_nTopOffset, redraw);
        return;
    }
    const Rect rect = GetLineRect(pageIndex, line, 0);
    if (!rect.isEmpty()) {
        // `d - target` is where the line should stand in the window, so the distance is its
        // present top less that: a top of 500 with a third of 200 scrolls by 300.
        ScrollBy(rect.top - d + target, redraw);
        return;
    }
    // The line is too far away to scroll to, so the view jumps and the whole window is repainted.
    SetTop(pageIndex, target);
    m_pSink->InvalidateArea(nullptr);
    UpdateVScrollPos(redraw);
}
