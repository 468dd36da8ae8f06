/*
 * Draws a rectangle with up to eight handles, finds what lies under a point, and lets the mouse
 * move or size the rectangle. Drawing, hit-testing and cursors all rest on hasHandle and
 * handleRect, so a handle is hit just where it is painted. track and trackRubberBand both lead to
 * trackHandle, which runs a nested event loop and shows each new rectangle as a temporary frame on
 * the window. trackHandle keeps the changing rectangle in a local and writes the rect member only
 * after the loop has ended.
 */
#include "platform/ui/draw/RectTracker.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QTimer>
#include <algorithm>

#include "platform/ui/Window.h"
#include "platform/ui/WindowImpl.h"

namespace plat::ui {

namespace {

gfx::Rect normalized(const gfx::Rect& r) {
    return gfx::Rect{std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
                     std::max(r.top, r.bottom)};
}

// Which edges a handle moves: left, top, right, bottom.
struct Edges {
    bool left = false;
    bool top = false;
    bool right = false;
    bool bottom = false;
};

Edges edgesOf(int handle) {
    switch (handle) {
        case RectTracker::kHitTopLeft:
            return {true, true, false, false};
        case RectTracker::kHitTopRight:
            return {false, true, true, false};
        case RectTracker::kHitBottomRight:
            return {false, false, true, true};
        case RectTracker::kHitBottomLeft:
            return {true, false, false, true};
        case RectTracker::kHitTop:
            return {false, true, false, false};
        case RectTracker::kHitRight:
            return {false, false, true, false};
        case RectTracker::kHitBottom:
            return {false, false, false, true};
        case RectTracker::kHitLeft:
            return {true, false, false, false};
        // Moving is treated as sizing by all four edges: the same offset on each shifts the
        // rectangle and keeps its size.
        case RectTracker::kHitMiddle:
            return {true, true, true, true};
        default:
            return {};
    }
}

// Ends the loop on Escape and when the window loses the capture.
class LoopWatch : public QObject {
public:
    LoopWatch(Window& window, QEventLoop& loop, bool& cancelled)
        : m_window(window), m_loop(loop), m_cancelled(cancelled) {}
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            m_cancelled = true;
            m_loop.quit();
            // Escape is swallowed here, so that it ends the drag without also reaching a widget.
            return true;
        }
        // The capture is checked on whatever event passes through the application, so its loss is
        // noticed with the next event rather than at once.
        if (!m_window.hasCapture()) {
            m_cancelled = true;
            m_loop.quit();
        }
        return false;
    }

private:
    Window& m_window;
    QEventLoop& m_loop;
    bool& m_cancelled;
};

}  // namespace

void RectTracker::adjustRect(int, gfx::Rect&) {}

bool RectTracker::hasHandle(int handle) const {
    if ((style & (kResizeInside | kResizeOutside)) == 0) return false;
    // The corners have codes 0 to 3, below those of the middle handles, so this comparison depends
    // on the order of the constants.
    if (handle <= kHitBottomLeft) return true;
    // The middle handles show where the sides are long enough for them.
    const int room = handleSize * 3;
    // With a handle size of 7 the room is 21, so a side shows its middle handle from a length of
    // 26 on. The absolute value lets an inverted rectangle count by its true length.
    if (handle == kHitTop || handle == kHitBottom) return std::abs(rect.width()) - room > 4;
    return std::abs(rect.height()) - room > 4;
}

gfx::Rect RectTracker::handleRect(int handle) const {
    const gfx::Rect r = normalized(rect);
    const int h = handleSize;
    // Outside handles sit against the rectangle's outer side, inside ones within it.
    const int out = (style & kResizeOutside) ? h : 0;
    // Start positions of the three handle columns, picked by col; ys does the same for rows. For a
    // rectangle from 50 to 150 and handles of 7, they are 43, 96 and 150 outside, or 50, 96 and
    // 143 inside.
    const int xs[3] = {r.left - out, r.left + (r.width() - h) / 2, r.right - h + out};
    const int ys[3] = {r.top - out, r.top + (r.height() - h) / 2, r.bottom - h + out};
    int col = 0;
    int row = 0;
    switch (handle) {
        case kHitTopLeft:
            break;
        case kHitTopRight:
            col = 2;
            break;
        case kHitBottomRight:
            col = 2;
            row = 2;
            break;
        case kHitBottomLeft:
            row = 2;
            break;
        case kHitTop:
            col = 1;
            break;
        case kHitRight:
            col = 2;
            row = 1;
            break;
        case kHitBottom:
            col = 1;
            row = 2;
            break;
        case kHitLeft:
            row = 1;
            break;
        default:
            return {};
    }
    return gfx::Rect{xs[col], ys[row], xs[col] + h, ys[row] + h};
}

void RectTracker::draw(gfx::DC& dc) const {
    const gfx::Rect r = normalized(rect);
    // The dotted line wins when both line bits are set.
    if (style & kDottedLine) {
        dc.drawFocusRect(r);
    } else if (style & kSolidLine) {
        dc.frameRect(r, gfx::rgb(0, 0, 0));
    }
    for (int handle = kHitTopLeft; handle <= kHitLeft; ++handle) {
        if (hasHandle(handle)) dc.fillRect(handleRect(handle), gfx::rgb(0, 0, 0));
    }
}

int RectTracker::hitTest(gfx::Point point) const {
    // Handles are tried before the interior, so one drawn inside the rectangle wins over
    // kHitMiddle. Where handles overlap, the lower code wins, which puts corners first.
    for (int handle = kHitTopLeft; handle <= kHitLeft; ++handle) {
        if (hasHandle(handle) && handleRect(handle).contains(point)) return handle;
    }
    return normalized(rect).contains(point) ? kHitMiddle : kHitNothing;
}

std::optional<Cursor> RectTracker::cursorAt(gfx::Point point) const {
    switch (hitTest(point)) {
        case kHitTopLeft:
        case kHitBottomRight:
            return Cursor{Cursor::Shape::SizeNWSE};
        case kHitTopRight:
        case kHitBottomLeft:
            return Cursor{Cursor::Shape::SizeNESW};
        case kHitTop:
        case kHitBottom:
            return Cursor{Cursor::Shape::SizeNS};
        case kHitLeft:
        case kHitRight:
            return Cursor{Cursor::Shape::SizeWE};
        case kHitMiddle:
            return Cursor{Cursor::Shape::SizeAll};
        default:
            return std::nullopt;
    }
}

bool RectTracker::track(Window& window, gfx::Point point, bool allowInvert) {
    const int handle = hitTest(point);
    if (handle == kHitNothing) return false;
    return trackHandle(window, handle, point, allowInvert);
}

bool RectTracker::trackRubberBand(Window& window, gfx::Point point, bool allowInvert) {
    // The band starts empty at the press point. A cancelled drag restores this empty rectangle, so
    // the result of trackHandle can be ignored and the emptiness check below answers for both
    // outcomes.
    rect = gfx::Rect{point.x, point.y, point.x, point.y};
    trackHandle(window, kHitBottomRight, point, allowInvert);
    return !normalized(rect).isEmpty();
}

bool RectTracker::trackHandle(Window& window, int handle, gfx::Point start, bool allowInvert) {
    if (!window.isCreated()) return false;
    const gfx::Rect original = rect;
    const Edges edges = edgesOf(handle);
    gfx::Rect current = rect;
    std::optional<gfx::Rect> shown;  // the feedback frame on the window
    // Drawing a focus frame a second time over the same pixels removes it. The old frame is
    // therefore erased by repeating it, and shown must name exactly the frame now on the window.
    // Passing nullopt only erases.
    const auto showFeedback = [&](const std::optional<gfx::Rect>& frame) {
        gfx::DC dc = window.windowDC();
        if (shown) dc.drawFocusRect(normalized(*shown));
        if (frame) dc.drawFocusRect(normalized(*frame));
        shown = frame;
    };

    QEventLoop loop;
    bool cancelled = false;
    const auto follow = [&](gfx::Point p) {
        const int dx = p.x - start.x;
        const int dy = p.y - start.y;
        // Each step starts from the original rectangle and the total travel, so steps do not add
        // up: offsets of 26 and then 46 move an edge by 46, not 72. Clamping or hook changes from
        // one step do not carry into the next either.
        gfx::Rect next = original;
        if (edges.left) next.left += dx;
        if (edges.top) next.top += dy;
        if (edges.right) next.right += dx;
        if (edges.bottom) next.bottom += dy;
        // Only the dragged edge is held back. If the right edge of a rectangle from 50 to 150 is
        // pulled by -120, it reaches 30 and is set back to 50, leaving a width of 0. A move needs
        // no limit, as all its edges shift together.
        if (!allowInvert && handle != kHitMiddle) {
            if (edges.left) next.left = std::min(next.left, next.right);
            if (edges.right) next.right = std::max(next.right, next.left);
            if (edges.top) next.top = std::min(next.top, next.bottom);
            if (edges.bottom) next.bottom = std::max(next.bottom, next.top);
        }
        // The hook runs after the clamping, so its changes stand. It also runs before the
        // comparison, so a step it cancels out causes no redraw.
        adjustRect(handle, next);
        if (next == current) return;
        current = next;
        showFeedback(current);
        window.updateWindow();
    };

    // The loop takes the window's mouse through its filter, so that the window's own handlers
    // do not see the drag.
    Window::MouseFilter previous = std::move(window.impl().mouseFilter);
    window.setMouseFilter([&](const MouseEvent& e) {
        if (e.type == MouseEvent::Type::Move) {
            follow(e.point);
        } else if (e.type == MouseEvent::Type::Up && e.button == MouseButton::Left) {
            // The release point counts as a last step, since the button may come up at a place no
            // move event reported.
            follow(e.point);
            loop.quit();
        } else if (e.type == MouseEvent::Type::Down && e.button == MouseButton::Right) {
            cancelled = true;
            loop.quit();
        }
        return true;
    });
    // The capture must be held before the watch is installed, because the watch cancels the drag
    // on the first event it sees without it.
    window.setCapture();
    LoopWatch watch(window, loop, cancelled);
    QApplication::instance()->installEventFilter(&watch);
    // What waits to be painted is painted first, or it would cover the feedback frame and the
    // frame's removal would then draw it instead.
    window.updateWindow();
    showFeedback(current);
    window.updateWindow();
    // The zero timer fires only once exec is handling events, so runModalInput is called from
    // inside the loop.
    QTimer::singleShot(0, &loop, [] { runModalInput(); });
    loop.exec();
    // Removed before the capture is given up below: a watch still in place would take that for a
    // lost capture and cancel a finished drag.
    QApplication::instance()->removeEventFilter(&watch);
    if (window.isCreated()) {
        // The tracking filter refers to locals of this call, so it has to be replaced before
        // returning.
        window.setMouseFilter(std::move(previous));
        window.releaseCapture();
        showFeedback(std::nullopt);
        window.updateWindow();
    }
    if (cancelled) {
        rect = original;
        return false;
    }
    // An inverted result such as 60, 90, 20, 30 is stored as 20, 30, 60, 90.
    rect = allowInvert ? normalized(current) : current;
    return !(rect == original);
}

}  // namespace plat::ui
