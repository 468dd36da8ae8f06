/*
 * Shows a set of child windows as tabbed pages, one visible at a time below a painted tab strip.
 * Two lists hold the children: one in creation order for the strip, and one in order of use, whose
 * front is the active child. Children can go at any moment, so most queries first call prune,
 * which drops those without a window and activates a successor. Painting and mouse input share the
 * same rectangle functions, so what is drawn and what is clicked agree. Mouse input arrives
 * through an event filter on the area's widget.
 */
#include "platform/ui/frame/MdiArea.h"

#include <QEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <algorithm>

#include "platform/gfx/DC.h"
#include "platform/gfx/QtBridge.h"
#include "platform/ui/Application.h"
#include "platform/ui/WindowImpl.h"
#include "platform/ui/controls/ControlAccess.h"

namespace plat::ui {

namespace {

constexpr int kTabTop = 4;
constexpr int kFirstTab = 4;
// Tab widths are kept between these two limits, however short or long the caption is.
constexpr int kMinTab = 60;
constexpr int kMaxTab = 220;
constexpr int kCloseSize = 16;

}  // namespace

// The lists point to children without owning them, and a child is entered in both or in neither.
// While a child is active it stands at the front of zorder; activate and activateNext keep the two
// in step. The hot tab is an index into tabs, with -1 for none.
struct MdiArea::Impl {
    std::vector<MdiChild*> zorder;  // the active child first
    std::vector<MdiChild*> tabs;    // in the order they were made
    MdiChild* active = nullptr;
    std::unique_ptr<TabPainter> painter = std::make_unique<TabPainter>();
    std::function<void(int, gfx::Point)> rightClick;
    int hotTab = -1;
    TabButtonState closeState = TabButtonState::Normal;
    // True from a left press on the close button until the release, or until the pointer leaves
    // the widget.
    bool closePressed = false;
};

// Mouse input of the tab strip.
class TabStripInput : public QObject {
public:
    TabStripInput(MdiArea& area, QWidget* widget) : QObject(widget), m_area(area) {}
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    MdiArea& m_area;
};

// Notices that a child window went (destroyed by its own code rather than through the area),
// so that the strip drops its tab.
class ChildWatcher : public QObject {
public:
    ChildWatcher(MdiArea& area, QWidget* child)
        : QObject(child), m_area(area), m_areaWidget(widgetOf(&area)) {}
    bool eventFilter(QObject*, QEvent* event) override {
        // A child being destroyed hides first; the strip looks again once the handler is done.
        if (event->type() == QEvent::Hide && m_areaWidget) {
            // The area's widget is the timer's context, so Qt drops the call if that widget is
            // destroyed first. The lambda captures the area rather than this watcher, because the
            // watcher goes with the child's widget.
            QTimer::singleShot(0, m_areaWidget.data(), [area = &m_area, widget = m_areaWidget] {
                if (ownsWidget(*area, widget)) area->updateTabs();
            });
        }
        return false;
    }

private:
    MdiArea& m_area;
    QPointer<QWidget> m_areaWidget;
};

// MdiChild ------------------------------------------------------------------------------------

MdiChild::MdiChild(MdiArea* area) : Window(area), m_area(area) {}

// The area pointer is null when the area was destroyed first; otherwise the child must leave both
// lists now, since prune calls into each listed child.
MdiChild::~MdiChild() {
    if (m_area != nullptr) m_area->removeChild(this);
}

bool MdiChild::createChild(const std::string& title) {
    if (m_area == nullptr || !m_area->isCreated()) return false;
    if (!create(WindowKind::Child, m_area->childRect(), title)) return false;
    QWidget* w = widgetOf(this);
    // The watcher has the child's widget as its Qt parent and is deleted with it.
    w->installEventFilter(new ChildWatcher(*m_area, w));
    // Comes after create, because activate ignores a child that has no window.
    m_area->addChild(this);
    return true;
}

// A child is given the whole area below the strip, so one that exists inside an area counts as
// maximized.
bool MdiChild::isMaximized() const {
    return isCreated() && m_area != nullptr;
}

std::string MdiChild::caption() const {
    return text();
}

void MdiChild::onMdiActivate(bool) {}

void MdiChild::onClose() {
    destroy();
    // With the window gone, updateTabs prunes the child's tab and brings the next child in the
    // z-order forward.
    if (m_area != nullptr) m_area->updateTabs();
}

// TabPainter ----------------------------------------------------------------------------------

void TabPainter::drawStrip(gfx::DC& dc, const gfx::Rect& strip) {
    dc.fillRect(strip, gfx::sysColor(gfx::kColorBtnFace));
    dc.setPen(gfx::sysColor(gfx::kColorBtnShadow));
    // The bottom edge is exclusive, so the line runs along the last pixel row of the strip.
    dc.moveTo(strip.left, strip.bottom - 1);
    dc.lineTo(strip.right, strip.bottom - 1);
}

void TabPainter::drawTab(gfx::DC& dc, const gfx::Rect& tab, const std::string& caption, TabState state) {
    const gfx::Color fill = state == TabState::Selected ? gfx::sysColor(gfx::kColorWindow)
                            : state == TabState::Hot    ? gfx::rgb(229, 241, 251)
                                                        : gfx::sysColor(gfx::kColorBtnFace);
    dc.fillRect(tab, fill);
    dc.frameRect(tab, gfx::sysColor(gfx::kColorBtnShadow));
    dc.setBkMode(gfx::BkMode::Transparent);
    dc.setTextColor(gfx::sysColor(gfx::kColorBtnText));
    // The inset of 6 on both sides leaves a tab of the greatest width, 220, with 208 pixels for
    // text; a longer caption ends in an ellipsis.
    gfx::Rect text{tab.left + 6, tab.top, tab.right - 6, tab.bottom};
    dc.drawText(caption, text,
                gfx::dt::kSingleLine | gfx::dt::kVCenter | gfx::dt::kCenter | gfx::dt::kNoPrefix |
                    gfx::dt::kEndEllipsis);
}

void TabPainter::drawCloseButton(gfx::DC& dc, const gfx::Rect& button, TabButtonState state) {
    if (state == TabButtonState::Pressed) dc.fillRect(button, gfx::sysColor(gfx::kColorBtnShadow));
    if (state != TabButtonState::Normal) dc.frameRect(button, gfx::sysColor(gfx::kColorBtnText));
    dc.setPen(gfx::sysColor(gfx::kColorBtnText));
    // Each pass draws both diagonals of the cross, the second one pixel further right, which makes
    // the strokes two pixels thick. For a button from 0 to 16 the first pass runs from (4, 4) to
    // (12, 12) and from (11, 4) to (3, 12).
    for (int i = 0; i < 2; ++i) {
        dc.moveTo(button.left + 4 + i, button.top + 4);
        dc.lineTo(button.right - 4 + i, button.bottom - 4);
        dc.moveTo(button.right - 5 + i, button.top + 4);
        dc.lineTo(button.left + 3 + i, button.bottom - 4);
    }
}

// MdiArea -------------------------------------------------------------------------------------

MdiArea::MdiArea(Window* parent) : Window(parent), m_area(std::make_unique<Impl>()) {}

MdiArea::~MdiArea() {
    // Children may outlive the area; without this their destructors would call removeChild on an
    // area that no longer exists.
    for (MdiChild* child : m_area->tabs) child->m_area = nullptr;
}

bool MdiArea::createArea() {
    if (!create(WindowKind::Child, gfx::Rect{0, 0, 0, 0})) return false;
    QWidget* w = widgetOf(this);
    // Without tracking, Qt reports moves only while a button is held, and the tabs and close
    // button could not light up under the pointer.
    w->setMouseTracking(true);
    w->installEventFilter(new TabStripInput(*this, w));
    return true;
}

// Brings the lists back in line with the windows that still exist. It is const so that plain
// queries can call it, although it may activate another child and so run onMdiActivate handlers.
// It dereferences the listed pointers and relies on ~MdiChild having removed deleted objects.
void MdiArea::prune() const {
    Impl& a = *m_area;
    const auto gone = [](MdiChild* c) { return !c->isCreated(); };
    a.tabs.erase(std::remove_if(a.tabs.begin(), a.tabs.end(), gone), a.tabs.end());
    a.zorder.erase(std::remove_if(a.zorder.begin(), a.zorder.end(), gone), a.zorder.end());
    if (a.active != nullptr && !a.active->isCreated()) {
        // The active child went: the next one in the z-order takes its place.
        a.active = nullptr;
        // Both lists were cleaned above, so the front is a child that still has its window.
        if (!a.zorder.empty()) const_cast<MdiArea*>(this)->activate(a.zorder.front());
    }
    if (a.hotTab >= static_cast<int>(a.tabs.size())) a.hotTab = -1;
}

std::vector<MdiChild*> MdiArea::children() const {
    prune();
    return m_area->zorder;
}

MdiChild* MdiArea::activeChild() const {
    prune();
    return m_area->active;
}

// Brings a child to the front and leaves the rest in their order: A, B, C becomes C, A, B when C
// is activated. Null, the child already active and a child not in the list are ignored, so a
// repeated call sends no second notice.
void MdiArea::activate(MdiChild* child) {
    Impl& a = *m_area;
    if (child == nullptr || child == a.active || !child->isCreated()) return;
    const auto it = std::find(a.zorder.begin(), a.zorder.end(), child);
    if (it == a.zorder.end()) return;
    a.zorder.erase(it);
    a.zorder.insert(a.zorder.begin(), child);
    MdiChild* previous = a.active;
    a.active = child;
    child->moveWindow(childRect());
    child->show();
    for (MdiChild* other : a.zorder) {
        // Hiding sets off the ChildWatcher too; its delayed updateTabs finds the child still
        // created and keeps its tab.
        if (other != child) other->hide();
    }
    // The notices come last, when lists and windows are settled: a handler that asks for the
    // active child already gets the new one.
    if (previous != nullptr && previous->isCreated()) previous->onMdiActivate(false);
    child->onMdiActivate(true);
    invalidate();
}

// Steps through the children in z-order by sending the active one to the back: A, B, C becomes B,
// C, A, so repeated calls reach each child in turn. Calling activate here instead would only swap
// the first two back and forth.
void MdiArea::activateNext() {
    prune();
    Impl& a = *m_area;
    if (a.zorder.size() < 2 || a.active == nullptr) return;
    MdiChild* current = a.zorder.front();
    std::rotate(a.zorder.begin(), a.zorder.begin() + 1, a.zorder.end());
    MdiChild* next = a.zorder.front();
    a.active = next;
    next->moveWindow(childRect());
    next->show();
    current->hide();
    current->onMdiActivate(false);
    next->onMdiActivate(true);
    invalidate();
}

void MdiArea::addChild(MdiChild* child) {
    m_area->tabs.push_back(child);
    // Joins at the back; activate then finds it in the list and moves it to the front.
    m_area->zorder.push_back(child);
    activate(child);
}

void MdiArea::removeChild(MdiChild* child) {
    Impl& a = *m_area;
    a.tabs.erase(std::remove(a.tabs.begin(), a.tabs.end(), child), a.tabs.end());
    a.zorder.erase(std::remove(a.zorder.begin(), a.zorder.end(), child), a.zorder.end());
    if (a.active == child) {
        // Cleared before a successor is activated, so that the child being removed, which may be
        // in its destructor, gets no onMdiActivate call.
        a.active = nullptr;
        prune();
        // With no active child recorded, prune only cleans the lists, so the successor is chosen
        // here.
        if (a.active == nullptr && !a.zorder.empty()) activate(a.zorder.front());
    }
    invalidate();
}

int MdiArea::tabCount() const {
    prune();
    return static_cast<int>(m_area->tabs.size());
}

MdiChild* MdiArea::tabChild(int index) const {
    prune();
    return index >= 0 && index < static_cast<int>(m_area->tabs.size())
               ? m_area->tabs[static_cast<std::size_t>(index)]
               : nullptr;
}

// Adds up the widths of the tabs before this one, so a changed caption moves the tabs to its
// right. Text widths of 100, 10 and 300 pixels give tabs of 124, 60 and 220: the first spans 4 to
// 128, the second 128 to 188 and the third 188 to 408.
gfx::Rect MdiArea::tabRect(int index) const {
    prune();
    const Impl& a = *m_area;
    if (index < 0 || index >= static_cast<int>(a.tabs.size())) return {};
    const QFontMetrics metrics(gfx::qt::toQFont(font(), 96));
    const int strip = a.painter->stripHeight();
    int x = kFirstTab;
    for (int i = 0; i <= index; ++i) {
        const int text =
            metrics.horizontalAdvance(gfx::qt::toQString(a.tabs[static_cast<std::size_t>(i)]->caption()));
        const int width = std::clamp(text + 24, kMinTab, kMaxTab);
        if (i == index) return gfx::Rect{x, kTabTop, x + width, strip};
        x += width;
    }
    return {};
}

int MdiArea::hitTest(gfx::Point point) const {
    for (int i = 0; i < tabCount(); ++i) {
        if (tabRect(i).contains(point)) return i;
    }
    return -1;
}

// Stands at the right end of the strip, 4 pixels in. With a strip 26 high and a client area 800
// wide, the top is (26 - 16) / 2 + 1 = 6 and the button spans 780 to 796.
gfx::Rect MdiArea::closeButtonRect() const {
    const int strip = m_area->painter->stripHeight();
    const int right = clientRect().right - 4;
    const int top = (strip - kCloseSize) / 2 + 1;
    return gfx::Rect{right - kCloseSize, top, right, top + kCloseSize};
}

gfx::Rect MdiArea::childRect() const {
    const gfx::Rect client = clientRect();
    // In an area lower than the strip the top stops at the bottom, which gives an empty rectangle
    // rather than an inverted one.
    return gfx::Rect{0, std::min(m_area->painter->stripHeight(), client.bottom), client.right, client.bottom};
}

void MdiArea::updateTabs() {
    prune();
    // Only the active child is resized; a hidden one gets its place when it is activated.
    if (m_area->active != nullptr) m_area->active->moveWindow(childRect());
    invalidate();
}

void MdiArea::setTabPainter(std::unique_ptr<TabPainter> painter) {
    // Null brings back the standard painter. The new painter's strip may have another height, so
    // updateTabs places the active child again.
    m_area->painter = painter ? std::move(painter) : std::make_unique<TabPainter>();
    updateTabs();
}

void MdiArea::setRightClickHandler(std::function<void(int, gfx::Point)> handler) {
    m_area->rightClick = std::move(handler);
}

void MdiArea::onSize(int, int) {
    updateTabs();
}

void MdiArea::onPaint(gfx::DC& dc) {
    prune();
    const Impl& a = *m_area;
    const gfx::Rect client = clientRect();
    const gfx::Rect strip{0, 0, client.right, std::min(a.painter->stripHeight(), client.bottom)};
    dc.selectFont(font());
    a.painter->drawStrip(dc, strip);
    for (int i = 0; i < static_cast<int>(a.tabs.size()); ++i) {
        MdiChild* child = a.tabs[static_cast<std::size_t>(i)];
        const TabState state = child == a.active ? TabState::Selected
                               : i == a.hotTab   ? TabState::Hot
                                                 : TabState::Normal;
        a.painter->drawTab(dc, tabRect(i), child->caption(), state);
    }
    // Drawn after the tabs, so the button stays visible over a tab that reaches beneath it.
    if (a.active != nullptr) a.painter->drawCloseButton(dc, closeButtonRect(), a.closeState);
    if (a.zorder.empty()) dc.fillRect(childRect(), gfx::sysColor(gfx::kColorAppWorkspace));
}

bool TabStripInput::eventFilter(QObject* watched, QEvent* event) {
    if (!ownsWidget(m_area, watched)) return false;
    MdiArea::Impl& a = m_area.areaImpl();
    // Repaints only when the state changes, since this runs on every mouse move.
    const auto setClose = [this, &a](TabButtonState state) {
        if (a.closeState == state) return;
        a.closeState = state;
        m_area.invalidate();
    };
    switch (event->type()) {
        case QEvent::MouseMove: {
            const QPoint p = static_cast<QMouseEvent*>(event)->position().toPoint();
            const gfx::Point point{p.x(), p.y()};
            const int hot = m_area.hitTest(point);
            if (hot != a.hotTab) {
                a.hotTab = hot;
                m_area.invalidate();
            }
            const bool overClose = m_area.closeButtonRect().contains(point);
            // While the press is held, the button looks pressed only under the pointer: moving off
            // shows it normal, moving back shows it pressed again.
            setClose(overClose && a.closePressed ? TabButtonState::Pressed
                     : overClose                 ? TabButtonState::Hot
                                                 : TabButtonState::Normal);
            return false;
        }
        case QEvent::Leave:
            a.hotTab = -1;
            a.closePressed = false;
            a.closeState = TabButtonState::Normal;
            m_area.invalidate();
            return false;
        case QEvent::MouseButtonPress: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            const QPoint p = mouse->position().toPoint();
            const gfx::Point point{p.x(), p.y()};
            const int tab = m_area.hitTest(point);
            if (mouse->button() == Qt::RightButton) {
                if (a.rightClick) {
                    const QPoint global = mouse->globalPosition().toPoint();
                    // A copy is called, so the handler may install another one while it runs. The
                    // tab it receives is -1 for a click outside the tabs, and the point is in
                    // screen coordinates.
                    const auto handler = a.rightClick;
                    callGuarded([&] { handler(tab, gfx::Point{global.x(), global.y()}); });
                }
                return true;
            }
            if (mouse->button() != Qt::LeftButton) return false;
            // Tested before the tabs, in keeping with the painting order: where the two overlap,
            // the click belongs to the button.
            if (m_area.activeChild() != nullptr && m_area.closeButtonRect().contains(point)) {
                a.closePressed = true;
                setClose(TabButtonState::Pressed);
                return true;
            }
            if (tab >= 0) m_area.activate(m_area.tabChild(tab));
            return tab >= 0;
        }
        case QEvent::MouseButtonRelease: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() != Qt::LeftButton || !a.closePressed) return false;
            // The press and the button's look are settled before the child is closed, because
            // closing can run handlers that change the area. A release away from the button closes
            // nothing.
            a.closePressed = false;
            const QPoint p = mouse->position().toPoint();
            const bool overClose = m_area.closeButtonRect().contains(gfx::Point{p.x(), p.y()});
            setClose(overClose ? TabButtonState::Hot : TabButtonState::Normal);
            if (overClose) {
                if (MdiChild* child = m_area.activeChild()) callGuarded([child] { child->close(); });
            }
            return true;
        }
        default:
            return false;
    }
}

}  // namespace plat::ui
