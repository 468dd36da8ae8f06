/*
 * Shows a document larger than its window through two scroll bars, whose positions are the only
 * record of where the view stands. Setting the sizes or resizing the window leads to updateBars(),
 * which fits the ranges and pulls the positions back into them. Bar messages, the wheel and
 * scrollToPosition() all end in onScrollBy(), which limits the move, stores it in the bars and
 * shifts the picture. Painting reads the same positions to move the origin, so onDraw() can draw
 * in document coordinates.
 */
#include "platform/ui/window/ScrollView.h"

#include <algorithm>

namespace plat::ui {

ScrollView::ScrollView(Window* parent) : Window(parent) {}

void ScrollView::setScrollSizes(gfx::Size total, gfx::Size page, gfx::Size line) {
    setSizes(total, page, line, false);
}

void ScrollView::setScrollSizesWithWindowPage(gfx::Size total, gfx::Size line) {
    setSizes(total, {}, line, true);
}

void ScrollView::setSizes(gfx::Size total, gfx::Size page, gfx::Size line, bool windowPage) {
    m_total = gfx::Size{std::max(0, total.cx), std::max(0, total.cy)};
    m_windowPage = windowPage;
    m_page = page;
    // Without a page given, a tenth of the document is used and at least 1: a width of 500 gives
    // 50. In window-page mode pageSize() does not read this value.
    if (m_page.cx <= 0) m_page.cx = std::max(1, m_total.cx / 10);
    if (m_page.cy <= 0) m_page.cy = std::max(1, m_total.cy / 10);
    m_line = line;
    setScrollBarStyle(true, true);
    updateBars();
}

gfx::Size ScrollView::pageSize() const {
    if (!m_windowPage) return m_page;
    // Taken now, not when the sizes were set: a window often gets its size only after that.
    const gfx::Rect client = clientRect();
    return gfx::Size{std::max(1, client.width()), std::max(1, client.height())};
}

gfx::Size ScrollView::lineSize() const {
    const gfx::Size page = pageSize();
    // Without a line given, a tenth of the current page and at least 1; in window-page mode it
    // therefore changes with the window.
    return gfx::Size{m_line.cx > 0 ? m_line.cx : std::max(1, page.cx / 10),
                     m_line.cy > 0 ? m_line.cy : std::max(1, page.cy / 10)};
}

gfx::Point ScrollView::scrollPosition() const {
    return gfx::Point{scrollPos(ScrollBar::Horizontal), scrollPos(ScrollBar::Vertical)};
}

void ScrollView::scrollToPosition(gfx::Point point) {
    const gfx::Point now = scrollPosition();
    // Passed on as a distance so that onScrollBy() limits it; a point outside the document ends at
    // the nearest edge.
    onScrollBy(gfx::Size{point.x - now.x, point.y - now.y}, true);
}

void ScrollView::updateBars() {
    // Showing one bar narrows the client area, which may call for the other: a second pass
    // settles it (the size messages of the change come back here, and are let through once).
    if (m_updating) return;
    m_updating = true;
    for (int pass = 0; pass < 2; ++pass) {
        const gfx::Rect client = clientRect();
        const int extents[2] = {m_total.cx, m_total.cy};
        const int sizes[2] = {client.width(), client.height()};
        const ScrollBar bars[2] = {ScrollBar::Horizontal, ScrollBar::Vertical};
        for (int i = 0; i < 2; ++i) {
            ScrollInfo info = scrollInfo(bars[i]);
            info.min = 0;
            // The maximum is the last unit shown, not a count. For an extent of 500 and a client
            // size of 200 the range is 0 to 499 with a page of 200, and the last position is 300.
            info.max = std::max(0, extents[i] - 1);
            info.page = std::max(1, sizes[i]);
            const int last = std::max(0, extents[i] - sizes[i]);
            const int old = info.pos;
            info.pos = std::clamp(info.pos, 0, last);
            setScrollInfo(bars[i], info);
            // A window that grew shows more: the picture follows the position it lost.
            if (old != info.pos) {
                // At position 300 of 500, growing the client from 200 to 400 lowers the last
                // position to 100, so the picture moves 200 towards the end.
                scrollWindow(i == 0 ? old - info.pos : 0, i == 1 ? old - info.pos : 0);
            }
        }
    }
    m_updating = false;
}

void ScrollView::prepareDC(gfx::DC& dc) const {
    const gfx::Point pos = scrollPosition();
    // At position 40, document point 40 lands on client point 0.
    dc.setViewportOrg(gfx::Point{-pos.x, -pos.y});
}

void ScrollView::onPaint(gfx::DC& dc) {
    prepareDC(dc);
    onDraw(dc);
}

void ScrollView::onDraw(gfx::DC&) {}

void ScrollView::onSize(int, int) {
    updateBars();
}

// Turns a bar code into a distance and leaves the limits to onScrollBy(). With doScroll false
// nothing moves, and the result only says whether it would. Unknown codes give false.
bool ScrollView::onScroll(ScrollBar bar, int code, int pos, bool doScroll) {
    const bool vertical = bar == ScrollBar::Vertical;
    const int current = scrollPos(bar);
    const gfx::Size pageStep = pageSize(), lineStep = lineSize();
    const int page = vertical ? pageStep.cy : pageStep.cx;
    const int line = vertical ? lineStep.cy : lineStep.cx;
    int target = current;
    switch (code) {
        case sb::kLineUp:
            target -= line;
            break;
        case sb::kLineDown:
            target += line;
            break;
        case sb::kPageUp:
            target -= page;
            break;
        case sb::kPageDown:
            target += page;
            break;
        case sb::kThumbTrack:
        case sb::kThumbPosition:
            target = pos;
            break;
        case sb::kTop:
            target = 0;
            break;
        case sb::kBottom:
            // Aims past the last position on purpose; onScrollBy() cuts it back to the end.
            target = vertical ? m_total.cy : m_total.cx;
            break;
        default:
            return false;
    }
    const gfx::Size delta = vertical ? gfx::Size{0, target - current} : gfx::Size{target - current, 0};
    return onScrollBy(delta, doScroll);
}

bool ScrollView::onScrollBy(gfx::Size delta, bool doScroll) {
    const gfx::Rect client = clientRect();
    const gfx::Point now = scrollPosition();
    // A document smaller than the window leaves only position 0.
    const int x = std::clamp(now.x + delta.cx, 0, std::max(0, m_total.cx - client.width()));
    const int y = std::clamp(now.y + delta.cy, 0, std::max(0, m_total.cy - client.height()));
    if (x == now.x && y == now.y) return false;
    if (!doScroll) return true;
    // Both positions are stored before the picture shifts, because prepareDC() reads them when the
    // uncovered strip is painted.
    setScrollPos(ScrollBar::Horizontal, x);
    setScrollPos(ScrollBar::Vertical, y);
    scrollWindow(now.x - x, now.y - y);
    return true;
}

bool ScrollView::onMouseWheel(int delta, gfx::Point screen, unsigned keys) {
    const gfx::Rect client = clientRect();
    // The wheel turns the vertical bar whenever the height does not fit, and the horizontal one
    // only when it does. If both fit, the base class gets the turn.
    const bool vertical = m_total.cy > client.height();
    if (!vertical && m_total.cx <= client.width()) return Window::onMouseWheel(delta, screen, keys);
    constexpr int kNotch = 120;
    constexpr int kLinesPerNotch = 3;
    // A wheel of fine steps turns less than a notch at a time: the rest waits for the next turn.
    m_wheelRest += delta;
    // Two turns of 30: the first gives 90 / 120, so 0 lines and 30 kept; the second makes 60,
    // which is 1 line, and keeps 60 - 40 = 20.
    const int lines = m_wheelRest * kLinesPerNotch / kNotch;
    m_wheelRest -= lines * kNotch / kLinesPerNotch;
    // The turn counts as handled although nothing moved yet, as its rest is kept.
    if (lines == 0) return true;
    const gfx::Size pageStep = pageSize(), lineStep = lineSize();
    const int line = vertical ? lineStep.cy : lineStep.cx;
    const int page = vertical ? pageStep.cy : pageStep.cx;
    // A positive delta moves towards the start, hence the minus sign. One message moves a page at
    // most: 3 lines of 30 with a page of 60 move 60.
    const int distance = std::clamp(-lines * line, -page, page);
    onScrollBy(vertical ? gfx::Size{0, distance} : gfx::Size{distance, 0}, true);
    return true;
}

void ScrollView::onVScroll(int code, int pos) {
    onScroll(ScrollBar::Vertical, code, pos, true);
}

void ScrollView::onHScroll(int code, int pos) {
    onScroll(ScrollBar::Horizontal, code, pos, true);
}

}  // namespace plat::ui
