/*
 * Divides a window into a fixed grid of panes whose columns the user resizes by dragging the bars
 * between them. A column's wanted width and minimum are kept apart from the width and position it
 * currently has, which recalcLayout derives from them for the visible columns. Mouse events reach
 * the splitter through an event filter on its widget; a drag only rewrites the wanted width and
 * lays out again. createStatic must succeed before panes are added, since it sizes the grid that
 * createView fills.
 */
#include "platform/ui/frame/Splitter.h"

#include <QEvent>
#include <QMouseEvent>
#include <QWidget>
#include <algorithm>

#include "platform/gfx/DC.h"
#include "platform/ui/Application.h"
#include "platform/ui/WindowImpl.h"
#include "platform/ui/controls/ControlAccess.h"

namespace plat::ui {

namespace {
constexpr int kBarWidth = 4;
}  // namespace

struct Splitter::Impl {
    int rows = 1;
    // ideal and minimum are inputs, set by callers or a drag; current and left are results of the
    // last layout. A hidden column is skipped by the layout, so its results stay as they were when
    // it was last visible.
    struct Column {
        int ideal = 0;
        int minimum = 0;
        int current = 0;
        int left = 0;
        bool hidden = false;
    };
    std::vector<Column> columns;
    std::vector<std::unique_ptr<Window>> panes;  // row by row
    std::vector<int> hiddenOrder;                // columns hidden, the last hidden last
    gfx::Color barColor = gfx::sysColor(gfx::kColorBtnFace);
    int dragging = -1;  // the bar being dragged
    int dragOffset = 0;

    // Gives column indices from left to right. Layout, painting and hit testing share this list,
    // so they agree on which column is last and therefore has no bar.
    std::vector<int> visibleColumns() const {
        std::vector<int> result;
        for (int c = 0; c < static_cast<int>(columns.size()); ++c) {
            if (!columns[static_cast<std::size_t>(c)].hidden) result.push_back(c);
        }
        return result;
    }
};

// Drags of the bars: press on a bar, move, release ends the drag with the notice.
class SplitterInput : public QObject {
public:
    SplitterInput(Splitter& splitter, QWidget* widget)
        : QObject(widget), m_splitter(splitter), m_widget(widget) {}
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Names a bar by the column on its left, not by its position among the bars: with column 1 of
    // three hidden, the one remaining bar is 0, between columns 0 and 2.
    int barAt(const QPoint& p) const {
        const std::vector<int> visible = m_splitter.m_split->visibleColumns();
        for (std::size_t i = 0; i + 1 < visible.size(); ++i) {
            const gfx::Rect r = m_splitter.barRect(visible[i]);
            if (r.contains(gfx::Point{p.x(), p.y()})) return visible[i];
        }
        return -1;
    }
    Splitter& m_splitter;
    QWidget* m_widget;
};

bool SplitterInput::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_widget || !ownsWidget(m_splitter, watched)) return false;
    Splitter::Impl& s = *m_splitter.m_split;
    switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            const QPoint p = mouse->position().toPoint();
            const int bar = barAt(p);
            if (mouse->button() != Qt::LeftButton || bar < 0) return false;
            s.dragging = bar;
            // Keeps the grip point under the pointer: a press at x 102 on a bar starting at 100
            // stores 2, so a move to 152 asks for a width of 150 in a column that starts at 0.
            s.dragOffset = p.x() - m_splitter.barRect(bar).left;
            m_splitter.setCapture();
            return true;
        }
        case QEvent::MouseMove: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            const QPoint p = mouse->position().toPoint();
            if (s.dragging < 0) {
                m_widget->setCursor(barAt(p) >= 0 ? Qt::SplitHCursor : Qt::ArrowCursor);
                return false;
            }
            Splitter::Impl::Column& column = s.columns[static_cast<std::size_t>(s.dragging)];
            // Only negative widths are cut off here. The minimum and the available space are
            // applied by recalcLayout, so the ideal may exceed what fits.
            column.ideal = std::max(p.x() - s.dragOffset - column.left, 0);
            m_splitter.recalcLayout();
            return true;
        }
        case QEvent::MouseButtonRelease: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() != Qt::LeftButton || s.dragging < 0) return false;
            Splitter::Impl::Column& column = s.columns[static_cast<std::size_t>(s.dragging)];
            column.ideal = std::max(mouse->position().toPoint().x() - s.dragOffset - column.left, 0);
            // The drag is over before capture is released and before onTrackEnd runs, so an
            // override of the notice sees the final widths and no drag in progress.
            s.dragging = -1;
            m_splitter.releaseCapture();
            m_splitter.recalcLayout();
            callGuarded([this] { m_splitter.onTrackEnd(); });
            return true;
        }
        default:
            return false;
    }
}

Splitter::Splitter(Window* parent) : Window(parent), m_split(std::make_unique<Impl>()) {}

Splitter::~Splitter() {
    // The panes are children of the splitter's window: they go first.
    m_split->panes.clear();
}

// The third argument is ignored. The grid is allocated only once the window exists, so a failed
// call leaves the earlier rows, columns and panes untouched.
bool Splitter::createStatic(int rows, int columns, int) {
    if (rows < 1 || columns < 1) return false;
    if (!create(WindowKind::Child, gfx::Rect{0, 0, 0, 0})) return false;
    m_split->rows = rows;
    m_split->columns.assign(static_cast<std::size_t>(columns), Impl::Column{});
    m_split->panes.resize(static_cast<std::size_t>(rows * columns));
    QWidget* w = widgetOf(this);
    // Without tracking, Qt sends moves only while a button is down, and the cursor would not
    // change over a bar.
    w->setMouseTracking(true);
    w->installEventFilter(new SplitterInput(*this, w));
    return true;
}

int Splitter::columnCount() const {
    return static_cast<int>(m_split->columns.size());
}

// Takes ownership of the view even on failure: a rejected view is destroyed on return. The view
// must already have this splitter as its parent. Filling an occupied cell destroys the pane that
// was there.
Window* Splitter::createView(int row, int column, std::unique_ptr<Window> view, gfx::Size initial) {
    if (!view || view->parent() != this || row < 0 || row >= m_split->rows || column < 0 ||
        column >= columnCount())
        return nullptr;
    if (!view->isCreated() && !view->create(WindowKind::Child, gfx::Rect{0, 0, initial.cx, initial.cy}))
        return nullptr;
    // The initial width is the column's ideal width, as the system's static splitter takes it.
    Impl::Column& c = m_split->columns[static_cast<std::size_t>(column)];
    // Panes of one column share its width, so the widest request wins: 100 in row 0 and 150 in row
    // 1 give 150.
    c.ideal = std::max(c.ideal, initial.cx);
    auto& slot = m_split->panes[static_cast<std::size_t>(row * columnCount() + column)];
    slot = std::move(view);
    recalcLayout();
    return slot.get();
}

Window* Splitter::pane(int row, int column) const {
    if (row < 0 || row >= m_split->rows || column < 0 || column >= columnCount()) return nullptr;
    return m_split->panes[static_cast<std::size_t>(row * columnCount() + column)].get();
}

SplitterColumn Splitter::columnInfo(int column) const {
    if (column < 0 || column >= columnCount()) return {};
    const Impl::Column& c = m_split->columns[static_cast<std::size_t>(column)];
    return SplitterColumn{c.current, c.minimum};
}

// Stores the values without laying out; they take effect at the next recalcLayout.
void Splitter::setColumnInfo(int column, int ideal, int minimum) {
    if (column < 0 || column >= columnCount()) return;
    Impl::Column& c = m_split->columns[static_cast<std::size_t>(column)];
    c.ideal = std::max(ideal, 0);
    c.minimum = std::max(minimum, 0);
}

void Splitter::hideColumn(int column) {
    if (column < 0 || column >= columnCount()) return;
    Impl::Column& c = m_split->columns[static_cast<std::size_t>(column)];
    // At least one column stays visible, and hiding a column twice does not enter it twice in the
    // order.
    if (c.hidden || m_split->visibleColumns().size() < 2) return;
    c.hidden = true;
    m_split->hiddenOrder.push_back(column);
    recalcLayout();
}

// Undoes hides in reverse: after hiding 0 and then 2, the first call brings back 2.
void Splitter::showColumn() {
    if (m_split->hiddenOrder.empty()) return;
    const int column = m_split->hiddenOrder.back();
    m_split->hiddenOrder.pop_back();
    m_split->columns[static_cast<std::size_t>(column)].hidden = false;
    recalcLayout();
}

bool Splitter::isColumnHidden(int column) const {
    return column >= 0 && column < columnCount() && m_split->columns[static_cast<std::size_t>(column)].hidden;
}

// Ideals are read but never changed, so a column squeezed by a small window regains its width when
// the window grows. With a client width of 300, ideals 100 and 80 and a minimum of 90 on the
// second, the widths become 100, 0 and 192, starting at 0, 104 and 108.
void Splitter::recalcLayout() {
    if (!isCreated()) return;
    const gfx::Rect client = clientRect();
    const std::vector<int> visible = m_split->visibleColumns();
    int space = client.width();
    int x = 0;
    for (std::size_t i = 0; i < visible.size(); ++i) {
        Impl::Column& c = m_split->columns[static_cast<std::size_t>(visible[i])];
        c.left = x;
        if (i + 1 == visible.size()) {
            // The last visible column takes whatever remains; its ideal and minimum play no part.
            c.current = std::max(space, 0);
        } else {
            // A column narrower than its minimum is dropped to nothing, as the system's splitter
            // does; the bar stays.
            c.current = c.ideal < c.minimum ? 0 : std::clamp(c.ideal, 0, std::max(space - kBarWidth, 0));
            space -= c.current + kBarWidth;
        }
        x += c.current + kBarWidth;
    }
    for (int column = 0; column < columnCount(); ++column) {
        const Impl::Column& c = m_split->columns[static_cast<std::size_t>(column)];
        for (int row = 0; row < m_split->rows; ++row) {
            Window* view = pane(row, column);
            if (view == nullptr) continue;
            if (c.hidden) {
                view->hide();
                continue;
            }
            // Multiplying before dividing makes each row end where the next begins and spreads the
            // remainder: a height of 101 in three rows gives edges at 0, 33, 67 and 101.
            const int top = client.height() * row / m_split->rows;
            const int bottom = client.height() * (row + 1) / m_split->rows;
            view->moveWindow(gfx::Rect{c.left, top, c.left + c.current, bottom});
            view->show();
        }
    }
    invalidate();
}

void Splitter::setBarColor(gfx::Color color) {
    m_split->barColor = color;
    invalidate();
}

int Splitter::barWidth() const {
    return kBarWidth;
}

// For the last visible column this lies just past its right edge, where no bar is drawn, so
// callers here stop one column earlier.
gfx::Rect Splitter::barRect(int index) const {
    if (index < 0 || index >= columnCount() || isColumnHidden(index)) return {};
    const Impl::Column& c = m_split->columns[static_cast<std::size_t>(index)];
    const int left = c.left + c.current;
    return gfx::Rect{left, 0, left + kBarWidth, clientRect().height()};
}

void Splitter::onTrackEnd() {}

void Splitter::onPaint(gfx::DC& dc) {
    const std::vector<int> visible = m_split->visibleColumns();
    for (std::size_t i = 0; i + 1 < visible.size(); ++i) dc.fillRect(barRect(visible[i]), m_split->barColor);
}

void Splitter::onCaptureLost() {
    // A drag broken off (another window took the mouse) ends where it is, without the notice.
    m_split->dragging = -1;
}

void Splitter::onSize(int, int) {
    recalcLayout();
}

}  // namespace plat::ui
