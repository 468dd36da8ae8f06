/*
 * Builds a frame window out of its bars, docking pane and MDI area, and keeps them arranged as
 * parts are added or the size changes. Each successful add ends in recalcLayout, which hands out
 * the client area from the outside in. An event filter on the whole application turns key presses
 * into commands, which then travel through onCmdMsg until one step handles them. The same filter
 * drives the dragging of the pane's edge. The parts need the frame's window, so createFrame comes
 * first.
 */
#include "platform/ui/frame/Frame.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>

#include "platform/ui/Application.h"
#include "platform/ui/Menu.h"
#include "platform/ui/Resources.h"
#include "platform/ui/VirtualKeys.h"
#include "platform/ui/WindowImpl.h"
#include "platform/ui/frame/CommandStrings.h"
#include "platform/ui/frame/Desktop.h"

namespace plat::ui {

namespace {

constexpr int kPaneEdge = 4;  // the draggable edge between the pane and the client area

// Translates Qt's modifier flags into those of the accelerator table. Other modifiers, such as the
// keypad flag, are dropped so that they cannot spoil the exact comparison in accelerator().
unsigned modifiersOf(const QKeyEvent& event) {
    unsigned modifiers = 0;
    if (event.modifiers() & Qt::ShiftModifier) modifiers |= res::kAccelShift;
    if (event.modifiers() & Qt::ControlModifier) modifiers |= res::kAccelControl;
    if (event.modifiers() & Qt::AltModifier) modifiers |= res::kAccelAlt;
    return modifiers;
}

}  // namespace

// The frame owns its parts through the unique pointers; the application target is only borrowed.
// The pane's edge belongs to its Qt parent, so it is held by a pointer that clears itself when the
// widget goes.
struct Frame::Impl {
    std::unique_ptr<MenuBar> menuBar;
    std::vector<std::unique_ptr<ToolBar>> toolBars;
    std::unique_ptr<StatusBar> statusBar;
    std::unique_ptr<DockPane> pane;
    std::unique_ptr<MdiArea> mdiArea;
    CommandTarget* application = nullptr;
    std::vector<res::Accelerator> accelerators;
    QPointer<QWidget> paneEdge;
    QPointer<QObject> keys;
    bool paneAnnounced = false;
};

// The frame's own events: accelerators before the focused window, its first showing (the
// docking pane's notice) and drags of the pane's edge.
class FrameEvents : public QObject {
public:
    FrameEvents(Frame& frame, QObject* parent) : QObject(parent), m_frame(frame) {}
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool accelerator(QWidget* receiver, QKeyEvent* key);
    bool tabKey(int vk, unsigned modifiers);
    // The pointer's x in the frame's client coordinates.
    int xOf(QEvent* mouse) const {
        // The global position is mapped because, during a drag, the event's own position is
        // relative to whichever widget received it.
        return static_cast<int>(
            widgetOf(&m_frame)->mapFromGlobal(static_cast<QMouseEvent*>(mouse)->globalPosition()).x());
    }
    Frame& m_frame;
    bool m_dragging = false;
    int m_offset = 0;
};

// Returns true when the key is used up, which keeps it from the focused widget. The frame's table
// is searched first, so an entry for Ctrl+W there takes precedence over the built-in tab key.
bool FrameEvents::accelerator(QWidget* receiver, QKeyEvent* key) {
    QWidget* frameWidget = widgetOf(&m_frame);
    // The application filter also sees a key on its way to the native QWindow. That is no QWidget,
    // so the receiver is null and the key passes on, to be matched when it reaches the widget.
    if (frameWidget == nullptr || receiver == nullptr) return false;
    // isAncestorOf holds only within one window, so keys typed in a dialog above the frame are
    // left to that dialog.
    if (receiver != frameWidget && !frameWidget->isAncestorOf(receiver)) return false;
    const int vk = virtualKeyOf(*key);
    const unsigned modifiers = modifiersOf(*key);
    for (const res::Accelerator& accel : m_frame.m_frame->accelerators) {
        // Modifiers must match exactly: Ctrl+Shift+S does not trigger an entry for Ctrl+S. With
        // two equal entries, the first one in the table wins.
        if (accel.key != vk || accel.modifiers != modifiers) continue;
        // As the system's accelerators: the key is taken, and the command is sent only while
        // its update leaves it enabled.
        const int id = accel.command;
        callGuarded([this, id] {
            if (queryCommandState(m_frame, id).enabled) m_frame.routeCommand(id);
        });
        return true;
    }
    return tabKey(vk, modifiers);
}

// The keys of the tabbed pages, as the system's MDI client has them: Ctrl+Tab and Ctrl+F6 bring
// the next tab to the front and, with Shift, the one before (in the order the tabs show, round
// the end); Ctrl+F4 and Ctrl+W close the tab in front (a page may refuse).
bool FrameEvents::tabKey(int vk, unsigned modifiers) {
    MdiArea* area = m_frame.mdiArea();
    // Ctrl+Alt combinations are left alone, which also spares characters typed with AltGr on
    // systems that report it as Ctrl+Alt.
    if (area == nullptr || (modifiers & res::kAccelControl) == 0 || (modifiers & res::kAccelAlt) != 0)
        return false;
    MdiChild* active = area->activeChild();
    if (active == nullptr) return false;
    const bool shift = (modifiers & res::kAccelShift) != 0;
    if ((vk == vk::kF1 + 3 || vk == 'W') && !shift) {
        callGuarded([active] { active->close(); });
        return true;
    }
    if (vk != vk::kTab && vk != vk::kF1 + 5) return false;
    const int count = area->tabCount();
    int index = 0;
    while (index < count && area->tabChild(index) != active) ++index;
    if (count > 1 && index < count) {
        // Adding count - 1 steps back without a negative remainder: with 4 tabs and index 0, Shift
        // gives (0 + 3) % 4 = 3, the last tab, and without Shift index 3 gives 4 % 4 = 0.
        MdiChild* next = area->tabChild((index + (shift ? count - 1 : 1)) % count);
        callGuarded([area, next] { area->activate(next); });
    }
    // The key is taken even when there is only one tab to show, so it does not reach the page as
    // input.
    return true;
}

bool FrameEvents::eventFilter(QObject* watched, QEvent* event) {
    Frame::Impl& f = *m_frame.m_frame;
    switch (event->type()) {
        case QEvent::KeyPress:
            return accelerator(qobject_cast<QWidget*>(watched), static_cast<QKeyEvent*>(event));
        case QEvent::Show:
            if (watched == widgetOf(&m_frame) && f.pane && !f.paneAnnounced) {
                // Set before the notice goes out, so that a handler which shows the frame again
                // does not get a second one.
                f.paneAnnounced = true;
                callGuarded([this, &f] { m_frame.onDockPaneNotify(kPaneShown, *f.pane); });
                // The handler may have set new tracking widths, which take effect only in a layout
                // pass.
                m_frame.recalcLayout();
            }
            return false;
        case QEvent::MouseButtonPress:
            if (watched != f.paneEdge || static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton)
                return false;
            // The frame holds the mouse while the pane's edge is dragged; the edge keeps its
            // distance from the pointer.
            m_dragging = true;
            // With the pane's right edge at 200 and a press at x = 202 the offset is 2; a move to
            // x = 252 then asks for a width of 252 - 2 - 0 = 250.
            m_offset = xOf(event) - (f.pane ? f.pane->rect().right : 0);
            m_frame.setCapture();
            return true;
        case QEvent::MouseMove:
            // The receiver is not checked here: as an application filter this sees moves over any
            // of the program's widgets, so the drag goes on when the pointer leaves the narrow
            // edge.
            if (!m_dragging || !f.pane) return false;
            f.pane->setWidth(xOf(event) - m_offset - f.pane->rect().left);
            return true;
        case QEvent::MouseButtonRelease:
            if (!m_dragging) return false;
            m_dragging = false;
            m_frame.releaseCapture();
            return true;
        default:
            return false;
    }
}

Frame::Frame(Window* owner) : Window(owner), m_frame(std::make_unique<Impl>()) {}

// The application filter is removed first, so that no event reaches it while the parts are being
// torn down. The filter object has no Qt parent and is deleted here by hand.
Frame::~Frame() {
    if (mainWindow() == this) setMainWindow(nullptr);
    if (m_frame->keys) qApp->removeEventFilter(m_frame->keys);
    // The parts go before the frame's window: they are its children.
    m_frame->mdiArea.reset();
    m_frame->toolBars.clear();
    m_frame->statusBar.reset();
    m_frame->menuBar.reset();
    delete m_frame->keys.data();
}

bool Frame::createFrame(const gfx::Rect& rect, const std::string& title) {
    if (!create(WindowKind::TopLevel, rect, title)) return false;
    QWidget* w = widgetOf(this);
    // Made without a parent, because the destructor deletes it after the parts are gone.
    auto* events = new FrameEvents(*this, nullptr);
    m_frame->keys = events;
    qApp->installEventFilter(events);
    w->installEventFilter(events);
    if (mainWindow() == nullptr) setMainWindow(this);
    return true;
}

bool Frame::setMenuBar(std::unique_ptr<MenuBar> bar, int menuId) {
    const Menu* menu = res::findMenu(menuId);
    // Everything is checked before the current bar is replaced, so a failed call leaves the old
    // menu bar in place. The bar passed in is destroyed in that case.
    if (menu == nullptr || !bar || !isCreated()) return false;
    m_frame->menuBar = std::move(bar);
    m_frame->menuBar->attach(*this, *menu);
    recalcLayout();
    return true;
}

MenuBar* Frame::menuBar() const {
    return m_frame->menuBar.get();
}

bool Frame::setAccelerators(int tableId) {
    const std::vector<res::Accelerator>* table = res::findAccelerators(tableId);
    if (table == nullptr) return false;
    // The table is copied and replaces the earlier one; an unknown id leaves the earlier one in
    // force.
    m_frame->accelerators = *table;
    return true;
}

ToolBar* Frame::addToolBar(std::unique_ptr<ToolBar> bar) {
    // A bar made for another parent is refused and destroyed with the argument, so callers must
    // not keep a pointer to it after a null result.
    if (!bar || bar->parent() != this) return nullptr;
    if (!bar->isCreated() && !bar->createBar()) return nullptr;
    ToolBar* result = bar.get();
    if (result->owner() == nullptr) result->setOwner(this);
    m_frame->toolBars.push_back(std::move(bar));
    recalcLayout();
    return result;
}

std::vector<ToolBar*> Frame::toolBars() const {
    std::vector<ToolBar*> result;
    for (const auto& bar : m_frame->toolBars) result.push_back(bar.get());
    return result;
}

StatusBar* Frame::createStatusBar(int id) {
    if (m_frame->statusBar) return m_frame->statusBar.get();
    auto bar = std::make_unique<StatusBar>(this);
    if (!bar->createBar(id)) return nullptr;
    m_frame->statusBar = std::move(bar);
    recalcLayout();
    return m_frame->statusBar.get();
}

StatusBar* Frame::statusBar() const {
    return m_frame->statusBar.get();
}

DockPane* Frame::createDockPane(int id, int width) {
    // A second call returns the existing pane and ignores the new id and width. Before createFrame
    // the result is null.
    if (m_frame->pane || !isCreated()) return m_frame->pane.get();
    m_frame->pane = std::make_unique<DockPane>(*this, id, width);
    auto* edge = new QWidget(widgetOf(this));
    edge->setCursor(Qt::SplitHCursor);
    edge->installEventFilter(m_frame->keys);
    edge->show();
    m_frame->paneEdge = edge;
    recalcLayout();
    return m_frame->pane.get();
}

DockPane* Frame::dockPane() const {
    return m_frame->pane.get();
}

MdiArea* Frame::createMdiArea() {
    if (m_frame->mdiArea) return m_frame->mdiArea.get();
    auto area = std::make_unique<MdiArea>(this);
    if (!area->createArea()) return nullptr;
    m_frame->mdiArea = std::move(area);
    recalcLayout();
    return m_frame->mdiArea.get();
}

MdiArea* Frame::mdiArea() const {
    return m_frame->mdiArea.get();
}

void Frame::setApplicationTarget(CommandTarget* application) {
    m_frame->application = application;
}

// Takes space from the top for the menu bar and tool bars, from the bottom for the status bar,
// then from the left for the pane. In a client area of 800 by 600, with a menu bar of 20, one tool
// bar of 30, a status bar of 22 and a pane of 200, the MDI area gets left 204, top 50, right 800
// and bottom 578.
void Frame::recalcLayout() {
    if (!isCreated()) return;
    const gfx::Rect client = clientRect();
    const int width = client.width();
    int top = 0;
    int bottom = client.bottom;
    if (m_frame->menuBar) top += m_frame->menuBar->place(width);
    for (const auto& bar : m_frame->toolBars) {
        const int height = bar->heightForWidth(width);
        bar->moveWindow(gfx::Rect{0, top, width, top + height});
        bar->show();
        top += height;
    }
    if (m_frame->statusBar) {
        const int height = m_frame->statusBar->barHeight();
        m_frame->statusBar->moveWindow(gfx::Rect{0, bottom - height, width, bottom});
        m_frame->statusBar->show();
        bottom -= height;
    }
    int left = 0;
    if (m_frame->pane) {
        // The edge's width is held back first, so the edge stays reachable: a frame 300 wide gives
        // the pane 296 at most.
        const int paneWidth = m_frame->pane->place(gfx::Rect{0, top, std::max(width - kPaneEdge, 0), bottom});
        if (m_frame->paneEdge)
            m_frame->paneEdge->setGeometry(paneWidth, top, kPaneEdge, std::max(bottom - top, 0));
        left = paneWidth + kPaneEdge;
    }
    if (m_frame->mdiArea) {
        // The maxima keep the rectangle from turning inside out when the bars and pane need more
        // room than the frame has.
        m_frame->mdiArea->moveWindow(gfx::Rect{left, top, std::max(width, left), std::max(bottom, top)});
        m_frame->mdiArea->show();
    }
}

void Frame::showCommandPrompt(int id) {
    if (!m_frame->statusBar) return;
    // An update handler along the route may give the command a prompt of its own.
    const CommandUI state = queryCommandState(*this, id);
    m_frame->statusBar->setPrompt(state.prompt ? *state.prompt : commandPrompt(id));
}

void Frame::clearCommandPrompt() {
    if (m_frame->statusBar) m_frame->statusBar->clearPrompt();
}

bool Frame::routeToBars(CommandMessage& msg) {
    if (m_frame->menuBar && m_frame->menuBar->onCmdMsg(msg)) return true;
    for (const auto& bar : m_frame->toolBars) {
        if (bar->onCmdMsg(msg)) return true;
    }
    return false;
}

bool Frame::routeToActiveChild(CommandMessage& msg) {
    // activeChild() drops destroyed children first and may bring another one forward, so the
    // command goes to a child whose window still exists.
    MdiChild* child = m_frame->mdiArea ? m_frame->mdiArea->activeChild() : nullptr;
    return child != nullptr && child->onCmdMsg(msg);
}

bool Frame::routeToApplication(CommandMessage& msg) {
    return m_frame->application != nullptr && m_frame->application->onCmdMsg(msg);
}

bool Frame::onCmdMsg(CommandMessage& msg) {
    return routeToBars(msg) || routeToActiveChild(msg) || handleOwn(msg) || routeToApplication(msg);
}

// The event filter ignores the result and runs a layout pass either way.
bool Frame::onDockPaneNotify(int, DockPane&) {
    return false;
}

void Frame::onSize(int, int) {
    recalcLayout();
}

}  // namespace plat::ui
