/*
 * Draws a one-line bar of text parts with a size grip at the right end, and turns drags of that
 * grip into resizes of the top-level window. Edges and texts sit in two vectors of equal length,
 * changed together by setParts(). partRect() derives the rectangles from the edges and the present
 * client width, and onPaint() draws from them, so nothing has to be recomputed when the bar
 * changes size. Setters store a value and invalidate. Mouse input comes through an event filter
 * that createBar() installs on the bar's widget.
 */
#include "platform/ui/frame/StatusBar.h"

#include <QEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QWidget>

#include "platform/gfx/DC.h"
#include "platform/gfx/QtBridge.h"
#include "platform/ui/WindowImpl.h"
#include "platform/ui/controls/ControlAccess.h"

namespace plat::ui {

namespace {

constexpr int kGripSize = 13;

// Dragging the size grip resizes the top-level window the bar sits in.
class SizeGripInput : public QObject {
public:
    // The widget is the filter's QObject parent, so Qt deletes the filter together with the widget
    // it watches.
    SizeGripInput(StatusBar& bar, QWidget* widget) : QObject(widget), m_bar(bar), m_widget(widget) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!ownsWidget(m_bar, watched)) return false;
        switch (event->type()) {
            case QEvent::MouseButtonPress: {
                auto* mouse = static_cast<QMouseEvent*>(event);
                const QPoint p = mouse->position().toPoint();
                // This test comes before the grip's, so eaten presses start no drag. Returning
                // true stops the event here.
                if (mouse->button() == Qt::LeftButton && m_bar.leftClicksEaten()) return true;
                if (mouse->button() != Qt::LeftButton || !m_bar.hasSizeGrip() ||
                    !m_bar.sizeGripRect().contains(gfx::Point{p.x(), p.y()}))
                    return false;
                m_dragging = true;
                // The start point is kept in global coordinates because the bar moves with the
                // window's edge during the drag, which would shift widget coordinates under the
                // pointer.
                m_start = mouse->globalPosition().toPoint();
                m_startSize = m_widget->window()->size();
                m_bar.setCapture();
                return true;
            }
            case QEvent::MouseMove: {
                auto* mouse = static_cast<QMouseEvent*>(event);
                const QPoint p = mouse->position().toPoint();
                // Moves arrive without a button held too, so the cursor shows the grip before a
                // press; during a drag it stays even when the pointer leaves the grip.
                m_widget->setCursor(m_dragging || (m_bar.hasSizeGrip() &&
                                                   m_bar.sizeGripRect().contains(gfx::Point{p.x(), p.y()}))
                                        ? Qt::SizeFDiagCursor
                                        : Qt::ArrowCursor);
                if (!m_dragging) return false;
                // The size is worked out from the start of the drag, not from the last move, so
                // steps do not add up errors. A window 400 wide whose pointer has gone 30 right
                // and then 10 back becomes 420.
                const QPoint delta = mouse->globalPosition().toPoint() - m_start;
                m_widget->window()->resize(m_startSize.width() + delta.x(), m_startSize.height() + delta.y());
                return true;
            }
            case QEvent::MouseButtonRelease:
                if (!m_dragging) return false;
                m_dragging = false;
                m_bar.releaseCapture();
                return true;
            default:
                return false;
        }
    }

private:
    StatusBar& m_bar;
    QWidget* m_widget;
    bool m_dragging = false;
    QPoint m_start;
    QSize m_startSize;
};

}  // namespace

StatusBar::StatusBar(Window* parent) : Window(parent) {}

bool StatusBar::createBar(int id) {
    if (!create(WindowKind::Child, gfx::Rect{0, 0, 0, 0})) return false;
    m_id = id;
    QWidget* w = widgetOf(this);
    // Without tracking Qt sends moves only while a button is down, and the cursor could not change
    // over the grip.
    w->setMouseTracking(true);
    w->installEventFilter(new SizeGripInput(*this, w));
    return true;
}

void StatusBar::setParts(const std::vector<int>& rightEdges) {
    // An empty list falls back to one part that runs to the end. Resizing the texts keeps those of
    // the parts that remain and gives new parts empty ones; setText() and text() index by part and
    // need both vectors equally long.
    m_parts = rightEdges.empty() ? std::vector<int>{-1} : rightEdges;
    m_texts.resize(m_parts.size());
    invalidate();
}

gfx::Rect StatusBar::partRect(int part) const {
    if (part < 0 || part >= partCount()) return {};
    const gfx::Rect client = clientRect();
    // Edges of -1 stop short of the grip. With a client 300 wide, the grip on and parts {100, -1},
    // end is 287, part 0 spans 0 to 100 and part 1 spans 102 to 287; the two pixels between hold
    // the dividing line.
    const int end = client.right - (m_grip ? kGripSize : 0);
    const auto edge = [&](int i) {
        return m_parts[static_cast<std::size_t>(i)] < 0 ? end : m_parts[static_cast<std::size_t>(i)];
    };
    const int left = part == 0 ? 0 : edge(part - 1) + 2;
    // On a bar too narrow for its fixed edges the right side is held at left, giving a part of no
    // width instead of a negative one.
    return gfx::Rect{left, 2, std::max(left, edge(part)), client.bottom};
}

void StatusBar::setText(int part, const std::string& text) {
    if (part < 0 || part >= partCount()) return;
    m_texts[static_cast<std::size_t>(part)] = text;
    invalidate();
}

std::string StatusBar::text(int part) const {
    return part >= 0 && part < partCount() ? m_texts[static_cast<std::size_t>(part)] : std::string();
}

std::string StatusBar::shownText(int part) const {
    // The flag decides, not the string, so an empty prompt also covers the first part. The part's
    // own text stays stored and returns with clearPrompt().
    if (part == 0 && m_hasPrompt) return m_prompt;
    return text(part);
}

void StatusBar::setPrompt(const std::string& prompt) {
    m_prompt = prompt;
    m_hasPrompt = true;
    invalidate();
}

void StatusBar::clearPrompt() {
    m_hasPrompt = false;
    invalidate();
}

void StatusBar::setSizeGrip(bool on) {
    m_grip = on;
    invalidate();
}

gfx::Rect StatusBar::sizeGripRect() const {
    const gfx::Rect client = clientRect();
    return gfx::Rect{client.right - kGripSize, client.bottom - kGripSize, client.right, client.bottom};
}

int StatusBar::barHeight() const {
    const QFontMetrics metrics(gfx::qt::toQFont(font(), 96));
    // Eight pixels of room around the font's height, never under 20: a height of 16 gives 24, one
    // of 10 gives 20.
    return std::max(metrics.height() + 8, 20);
}

// The last part and the size grip stand at the right edge: a new width moves them, so the whole
// bar is painted again, not only what the growth uncovered.
void StatusBar::onSize(int, int) {
    invalidate();
}

void StatusBar::onPaint(gfx::DC& dc) {
    const gfx::Rect client = clientRect();
    dc.fillRect(client, gfx::sysColor(gfx::kColorBtnFace));
    dc.selectFont(font());
    dc.setBkMode(gfx::BkMode::Transparent);
    dc.setTextColor(gfx::sysColor(gfx::kColorBtnText));
    for (int i = 0; i < partCount(); ++i) {
        const gfx::Rect part = partRect(i);
        if (i > 0) {
            // A sunken line between parts.
            dc.setPen(gfx::sysColor(gfx::kColorBtnShadow));
            // The shadow and highlight lines fill the two-pixel gap that partRect() leaves before
            // every part but the first.
            dc.moveTo(part.left - 2, part.top + 1);
            dc.lineTo(part.left - 2, part.bottom - 2);
            dc.setPen(gfx::sysColor(gfx::kColorBtnHighlight));
            dc.moveTo(part.left - 1, part.top + 1);
            dc.lineTo(part.left - 1, part.bottom - 2);
        }
        gfx::Rect text{part.left + 4, part.top, part.right - 2, part.bottom};
        dc.drawText(shownText(i), text,
                    gfx::dt::kSingleLine | gfx::dt::kVCenter | gfx::dt::kNoPrefix | gfx::dt::kEndEllipsis);
    }
    if (m_grip) {
        // Three diagonal rows of dots, light above dark, as the system draws its size grip.
        const gfx::Rect g = sizeGripRect();
        for (int row = 0; row < 3; ++row) {
            for (int i = 0; i <= row; ++i) {
                // Row 0 is the single dot in the corner; row 2 runs from the bottom left to the
                // top right of the grip. Its first dot has x at g.right - 12, and the light square
                // starts one pixel before, exactly kGripSize from the edge.
                const int x = g.right - 3 - 4 * (row - i) - 1;
                const int y = g.bottom - 3 - 4 * i - 1;
                dc.fillRect(gfx::Rect{x - 1, y - 1, x + 1, y + 1}, gfx::sysColor(gfx::kColorBtnHighlight));
                dc.fillRect(gfx::Rect{x, y, x + 2, y + 2}, gfx::sysColor(gfx::kColorBtnShadow));
            }
        }
    }
}

}  // namespace plat::ui
