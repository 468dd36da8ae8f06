// Mouse, keyboard, focus, cursor and capture of windows; private messages.
#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPixmap>
#include <QPointer>
#include <QStringList>
#include <QToolTip>
#include <QWheelEvent>
#include <QWindow>
#include <cmath>

#include "platform/gfx/QtBridge.h"
#include "platform/ui/ModalDriver.h"
#include "platform/ui/Resources.h"
#include "platform/ui/VirtualKeys.h"
#include "platform/ui/WindowImpl.h"

namespace plat::ui {

namespace {

struct CaptureState {
    QPointer<HostWidget> holder;
    bool grabbed = false;  // Qt grabs the mouse for it too
};

CaptureState& captureState() {
    static CaptureState state;
    return state;
}

std::optional<gfx::Point>& simulatedCursor() {
    static std::optional<gfx::Point> position;
    return position;
}

int& waitCursorDepth() {
    static int depth = 0;
    return depth;
}

// Qt's platforms without windows of their own (the offscreen one of tests) cannot grab the
// mouse; there the test driver routes input to the capture itself.
bool platformGrabsMouse() {
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

gfx::Point pointOf(const QPointF& p) {
    return gfx::Point{static_cast<int>(std::floor(p.x())), static_cast<int>(std::floor(p.y()))};
}

std::optional<MouseButton> buttonOf(Qt::MouseButton button) {
    switch (button) {
        case Qt::LeftButton:
            return MouseButton::Left;
        case Qt::RightButton:
            return MouseButton::Right;
        case Qt::MiddleButton:
            return MouseButton::Middle;
        default:
            return std::nullopt;
    }
}

// Windows-1252 codes of the characters a key typed.
std::string typedCharacters(const QKeyEvent& event) {
    if (event.text().isEmpty()) return {};
    return gfx::qt::fromQString(event.text());
}

}  // namespace

unsigned keyStateOf(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
    unsigned keys = 0;
    if (buttons & Qt::LeftButton) keys |= mk::kLButton;
    if (buttons & Qt::RightButton) keys |= mk::kRButton;
    if (buttons & Qt::MiddleButton) keys |= mk::kMButton;
    if (modifiers & Qt::ShiftModifier) keys |= mk::kShift;
    if (modifiers & Qt::ControlModifier) keys |= mk::kControl;
    return keys;
}

QCursor toQCursor(const Cursor& cursor) {
    switch (cursor.shape) {
        case Cursor::Shape::Arrow:
            return QCursor(Qt::ArrowCursor);
        case Cursor::Shape::IBeam:
            return QCursor(Qt::IBeamCursor);
        case Cursor::Shape::Hand:
            return QCursor(Qt::PointingHandCursor);
        case Cursor::Shape::Wait:
            return QCursor(Qt::WaitCursor);
        case Cursor::Shape::Cross:
            return QCursor(Qt::CrossCursor);
        case Cursor::Shape::SizeAll:
            return QCursor(Qt::SizeAllCursor);
        case Cursor::Shape::SizeNWSE:
            return QCursor(Qt::SizeFDiagCursor);
        case Cursor::Shape::SizeNESW:
            return QCursor(Qt::SizeBDiagCursor);
        case Cursor::Shape::SizeWE:
            return QCursor(Qt::SizeHorCursor);
        case Cursor::Shape::SizeNS:
            return QCursor(Qt::SizeVerCursor);
        case Cursor::Shape::Resource:
            if (const res::CursorResource* r = res::findCursor(cursor.resourceId)) {
                return QCursor(QPixmap::fromImage(r->image.impl().image), r->hotSpot.x, r->hotSpot.y);
            }
            break;
    }
    return QCursor(Qt::ArrowCursor);
}

Window* windowOfWidget(QWidget* widget) {
    for (QWidget* w = widget; w != nullptr; w = w->isWindow() ? nullptr : w->parentWidget()) {
        if (auto* host = dynamic_cast<HostWidget*>(w)) return host->owner;
    }
    return nullptr;
}

std::string& shownToolTip() {
    static std::string text;
    return text;
}

namespace {

// A tip's text as it is shown: with a maximum width (setToolTipMaxWidth), every line wider than
// it is broken at blanks into lines that fit; a word wider than the maximum stands alone.
QString tipText(const QWidget* host, const std::string& text) {
    const int maxWidth = host != nullptr ? host->property("platTipMaxWidth").toInt() : 0;
    const QString whole = gfx::qt::toQString(text);
    if (maxWidth <= 0) return whole;
    const QFontMetrics metrics(QToolTip::font());
    QStringList out;
    for (QString line : whole.split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
        QString current;
        for (const QString& word : line.split(QLatin1Char(' '))) {
            const QString candidate = current.isEmpty() ? word : current + QLatin1Char(' ') + word;
            if (!current.isEmpty() && metrics.horizontalAdvance(candidate) > maxWidth) {
                out << current;
                current = word;
            } else {
                current = candidate;
            }
        }
        out << current;
    }
    return out.join(QLatin1Char('\n'));
}

}  // namespace

void setSimulatedCursorPos(const std::optional<gfx::Point>& position) {
    simulatedCursor() = position;
}

gfx::Point cursorPos() {
    if (simulatedCursor()) return *simulatedCursor();
    const QPoint p = QCursor::pos();
    return gfx::Point{p.x(), p.y()};
}

WaitCursor::WaitCursor() {
    ++waitCursorDepth();
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}

WaitCursor::~WaitCursor() {
    --waitCursorDepth();
    QGuiApplication::restoreOverrideCursor();
}

bool isWaitCursorShown() {
    return waitCursorDepth() > 0;
}

void messageBeep(unsigned type) {
    if (ModalDriver* driver = modalDriver()) {
        driver->beep(type);
    } else {
        QApplication::beep();
    }
}

// HostWidget: input -----------------------------------------------------------------------

bool HostWidget::event(QEvent* event) {
    switch (event->type()) {
        case QEvent::KeyPress: {
            // A disabled window hears no keys, as the system gives it none (a wizard disabled
            // under a progress dialog whose work pumps events): Qt's own handling drops them.
            if (!isEnabled()) return QWidget::event(event);
            auto* key = static_cast<QKeyEvent*>(event);
            if (owner != nullptr && keyPress(key)) {
                key->accept();
                return true;
            }
            // A key the window declines goes on to its parent window; at the top the standard
            // handling (Tab moves the focus) takes it.
            if (isWindow() || windowOfWidget(parentWidget()) == nullptr) return QWidget::event(event);
            key->ignore();
            return false;
        }
        case QEvent::Leave:
            if (owner != nullptr && owner->impl().mouseInside) {
                owner->impl().mouseInside = false;
                HostAccess::mouseLeave(*owner);
            }
            break;
        case QEvent::ToolTip: {
            auto* help = static_cast<QHelpEvent*>(event);
            const int id = owner != nullptr ? owner->toolTipAt(pointOf(help->pos())) : 0;
            if (id == 0) {
                shownToolTip().clear();
                QToolTip::hideText();
                event->ignore();
                return true;
            }
            const ToolTipTool& tool = owner->impl().toolTips.at(id);
            const QRect area(tool.rect.left, tool.rect.top, tool.rect.width(), tool.rect.height());
            const QString shown = tipText(this, tool.text);
            shownToolTip() = gfx::qt::fromQString(shown);
            QToolTip::showText(help->globalPos(), shown, this, area);
            return true;
        }
        case QEvent::UngrabMouse:
            // Qt took the grab away (a menu opened, the desktop intervened).
            if (captureState().holder == this && owner != nullptr) loseCapture(*owner);
            break;
        case QEvent::WindowActivate:
            raiseStacking(this);
            break;
        case QEvent::Show:
            if (isWindow()) raiseStacking(this);
            // A window that comes out of hiding is painted whole, as the system has no picture of
            // a hidden window: a page that changed or was resized behind another tab shows as it
            // is now, not as it was when it was hidden.
            if (owner != nullptr) markForPaint(clientArea());
            // The owner is the transient parent of a top-level window; set again at each show,
            // since changing a window's flags makes its native window anew (not for a window with
            // a taskbar entry of its own, frame/Desktop.h).
            if (isWindow() && owner != nullptr && owner->parent() != nullptr &&
                !property("platOwnTaskbarEntry").toBool()) {
                QWidget* ownerWidget = widgetOf(owner->parent());
                if (ownerWidget != nullptr && windowHandle() != nullptr) {
                    ownerWidget->window()->winId();
                    windowHandle()->setTransientParent(ownerWidget->window()->windowHandle());
                }
            }
            break;
        default:
            break;
    }
    return QWidget::event(event);
}

namespace {
unsigned g_keyModifiers = 0;  // windows live on the interface thread only
}  // namespace

unsigned keyModifiers() {
    return g_keyModifiers;
}

bool HostWidget::keyPress(QKeyEvent* event) {
    Window& window = *owner;
    const bool escape = event->key() == Qt::Key_Escape;
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if ((escape || enter) && HostAccess::dialogKey(window, escape)) return true;
    QPointer<HostWidget> alive(this);
    bool handled = false;
    const int key = virtualKeyOf(*event);
    if (key != 0) {
        // The key's modifiers for keyModifiers() while the window handles it (nested keys restore).
        const unsigned outer = g_keyModifiers;
        g_keyModifiers = (event->modifiers() & Qt::ShiftModifier ? res::kAccelShift : 0u) |
                         (event->modifiers() & Qt::ControlModifier ? res::kAccelControl : 0u) |
                         (event->modifiers() & Qt::AltModifier ? res::kAccelAlt : 0u);
        handled = HostAccess::keyDown(window, key);
        g_keyModifiers = outer;
    }
    for (const char c : typedCharacters(*event)) {
        if (alive == nullptr || owner != &window) return true;
        handled = HostAccess::character(window, static_cast<unsigned char>(c)) || handled;
    }
    return handled;
}

void HostWidget::mousePressEvent(QMouseEvent* event) {
    event->accept();
    const std::optional<MouseButton> button = buttonOf(event->button());
    if (owner == nullptr || !button) return;
    owner->sendMouse(MouseEvent{MouseEvent::Type::Down, *button, pointOf(event->position()),
                                keyStateOf(event->buttons(), event->modifiers())});
}

void HostWidget::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    const std::optional<MouseButton> button = buttonOf(event->button());
    if (owner == nullptr || !button) return;
    owner->sendMouse(MouseEvent{MouseEvent::Type::Up, *button, pointOf(event->position()),
                                keyStateOf(event->buttons(), event->modifiers())});
}

void HostWidget::mouseDoubleClickEvent(QMouseEvent* event) {
    event->accept();
    const std::optional<MouseButton> button = buttonOf(event->button());
    if (owner == nullptr || !button) return;
    owner->sendMouse(MouseEvent{MouseEvent::Type::DoubleClick, *button, pointOf(event->position()),
                                keyStateOf(event->buttons(), event->modifiers())});
}

void HostWidget::mouseMoveEvent(QMouseEvent* event) {
    event->accept();
    if (owner == nullptr) return;
    Window& window = *owner;
    const gfx::Point point = pointOf(event->position());
    window.impl().mouseInside = rect().contains(event->position().toPoint());
    // The cursor is asked before the move is handled, as the system sends its set-cursor
    // message first.
    const Cursor cursor = HostAccess::cursorAt(window, point);
    if (owner != &window) return;
    if (!(cursor == window.impl().cursor) || !testAttribute(Qt::WA_SetCursor)) {
        window.impl().cursor = cursor;
        setCursor(toQCursor(cursor));
    }
    window.sendMouse(MouseEvent{MouseEvent::Type::Move, MouseButton::Left, point,
                                keyStateOf(event->buttons(), event->modifiers())});
}

void HostWidget::wheelEvent(QWheelEvent* event) {
    // A turn the window declines goes on to its parent window, as the system's default handling
    // passes it on; the walk is done here, so Qt is not to pass it on again.
    event->accept();
    const int delta = event->angleDelta().y();
    if (owner == nullptr || delta == 0) return;
    const gfx::Point screen = pointOf(event->globalPosition());
    const unsigned keys = keyStateOf(event->buttons(), event->modifiers());
    for (Window* w = owner; w != nullptr && w->isCreated();
         w = w->impl().kind == WindowKind::Child ? w->parent() : nullptr) {
        if (HostAccess::wheel(*w, delta, screen, keys)) return;
    }
}

void HostWidget::focusInEvent(QFocusEvent*) {
    if (owner != nullptr) HostAccess::setFocus(*owner);
}

void HostWidget::focusOutEvent(QFocusEvent*) {
    if (owner != nullptr) HostAccess::killFocus(*owner);
}

void HostWidget::contextMenuEvent(QContextMenuEvent* event) {
    event->accept();
    // A mouse request comes from the right button's release (onMouseUp); the keyboard's comes
    // without a point, as the system's (-1, -1).
    if (owner != nullptr && event->reason() == QContextMenuEvent::Keyboard)
        owner->contextMenu(gfx::Point{-1, -1});
}

// Window: input ---------------------------------------------------------------------------

void Window::setCapture() {
    HostWidget* w = m_impl->widget.data();
    if (w == nullptr) return;
    CaptureState& state = captureState();
    if (state.holder == w) return;
    if (state.holder != nullptr && state.holder->owner != nullptr) loseCapture(*state.holder->owner);
    state.holder = w;
    state.grabbed = platformGrabsMouse();
    if (state.grabbed) w->grabMouse();
}

void Window::releaseCapture() {
    CaptureState& state = captureState();
    HostWidget* w = m_impl->widget.data();
    if (w == nullptr || state.holder != w) return;
    state.holder.clear();
    if (state.grabbed) w->releaseMouse();
    state.grabbed = false;
}

bool Window::hasCapture() const {
    return m_impl->widget != nullptr && captureState().holder == m_impl->widget;
}

Window* Window::capture() {
    HostWidget* holder = captureState().holder.data();
    return holder != nullptr ? holder->owner : nullptr;
}

void loseCapture(Window& window) {
    if (!window.hasCapture()) return;
    window.releaseCapture();
    HostAccess::captureLost(window);
}

void windowGoing(Window& window) {
    // The window's object may be half destroyed: it gives things up without being told.
    if (window.hasCapture()) window.releaseCapture();
    window.destroyCaret();
    if (QToolTip::isVisible() && !window.impl().toolTips.empty()) {
        shownToolTip().clear();
        QToolTip::hideText();
    }
}

void Window::setMouseFilter(MouseFilter filter) {
    m_impl->mouseFilter = std::move(filter);
}

void Window::sendMouse(const MouseEvent& event) {
    if (!isCreated()) return;
    if (m_impl->mouseFilter) {
        // A copy runs: the filter may replace itself.
        const MouseFilter filter = m_impl->mouseFilter;
        if (filter(event)) return;
    }
    if (isCreated()) deliverMouse(event);
}

void Window::deliverMouse(const MouseEvent& event) {
    switch (event.type) {
        case MouseEvent::Type::Down:
            onMouseDown(event.button, event.point, event.keys);
            break;
        case MouseEvent::Type::Up:
            onMouseUp(event.button, event.point, event.keys);
            break;
        case MouseEvent::Type::DoubleClick:
            onDoubleClick(event.button, event.point, event.keys);
            break;
        case MouseEvent::Type::Move:
            onMouseMove(event.point, event.keys);
            break;
    }
}

bool Window::contextMenu(gfx::Point screen) {
    for (Window* w = this; w != nullptr && w->isCreated();
         w = w->m_impl->kind == WindowKind::Child ? w->parent() : nullptr) {
        if (HostAccess::contextMenu(*w, screen)) return true;
    }
    return false;
}

void Window::onMessage(int message, MessageHandler handler) {
    m_impl->messages[message] = std::move(handler);
}

std::intptr_t Window::sendMessage(int message, std::uintptr_t wParam, std::intptr_t lParam) {
    if (!isCreated()) return 0;
    const auto it = m_impl->messages.find(message);
    if (it == m_impl->messages.end()) return 0;
    const MessageHandler handler = it->second;  // the handler may register handlers again
    return handler(wParam, lParam);
}

void Window::postMessage(int message, std::uintptr_t wParam, std::intptr_t lParam) {
    HostWidget* w = m_impl->widget.data();
    if (w == nullptr) return;
    QPointer<HostWidget> target(w);
    QMetaObject::invokeMethod(
        w,
        [target, message, wParam, lParam] {
            if (target != nullptr && target->owner != nullptr)
                target->owner->sendMessage(message, wParam, lParam);
        },
        Qt::QueuedConnection);
}

// The window's widget as a guarded pointer: only the user-interface thread reads it, other
// threads only copy and drop the handle that holds it.
struct MessagePoster::Target {
    QPointer<HostWidget> widget;
};

MessagePoster Window::messagePoster() const {
    MessagePoster poster;
    if (HostWidget* w = m_impl->widget.data())
        poster.m_target =
            std::make_shared<const MessagePoster::Target>(MessagePoster::Target{QPointer<HostWidget>(w)});
    return poster;
}

void MessagePoster::post(int message, std::uintptr_t wParam, std::intptr_t lParam) const {
    QCoreApplication* application = QCoreApplication::instance();
    if (m_target == nullptr || application == nullptr) return;
    // Queued on the application object, which lives on the user-interface thread: the widget
    // is looked at there, never here.
    QMetaObject::invokeMethod(
        application,
        [target = m_target, message, wParam, lParam] {
            HostWidget* w = target->widget.data();
            if (w != nullptr && w->owner != nullptr) w->owner->sendMessage(message, wParam, lParam);
        },
        Qt::QueuedConnection);
}

void Window::onMouseDown(MouseButton, gfx::Point, unsigned) {}
void Window::onMouseUp(MouseButton button, gfx::Point point, unsigned) {
    if (button == MouseButton::Right) contextMenu(clientToScreen(point));
}
void Window::onDoubleClick(MouseButton, gfx::Point, unsigned) {}
void Window::onMouseMove(gfx::Point, unsigned) {}
void Window::onMouseLeave() {}
bool Window::onMouseWheel(int, gfx::Point, unsigned) {
    return false;
}
bool Window::onKeyDown(int) {
    return false;
}
bool Window::onChar(int) {
    return false;
}
void Window::onSetFocus() {}
void Window::onKillFocus() {}
bool Window::onContextMenu(gfx::Point) {
    return false;
}
void Window::onCaptureLost() {}
Cursor Window::cursorAt(gfx::Point) {
    return Cursor{};
}

// Tool tips -------------------------------------------------------------------------------

void Window::addToolTip(int id, const gfx::Rect& rect, const std::string& text) {
    m_impl->toolTips[id] = ToolTipTool{rect, text};
}

void Window::setToolTipText(int id, const std::string& text) {
    const auto it = m_impl->toolTips.find(id);
    if (it == m_impl->toolTips.end()) return;
    it->second.text = text;
    // A tip on the screen shows the new text at once.
    HostWidget* w = m_impl->widget.data();
    const gfx::Point pointer = cursorPos();
    if (w != nullptr && QToolTip::isVisible() && toolTipAt(screenToClient(pointer)) == id) {
        const QRect area(it->second.rect.left, it->second.rect.top, it->second.rect.width(),
                         it->second.rect.height());
        const QString shown = tipText(w, text);
        shownToolTip() = gfx::qt::fromQString(shown);
        QToolTip::showText(QPoint(pointer.x, pointer.y), shown, w, area);
    }
}

void Window::setToolTipRect(int id, const gfx::Rect& rect) {
    const auto it = m_impl->toolTips.find(id);
    if (it != m_impl->toolTips.end()) it->second.rect = rect;
}

void Window::removeToolTip(int id) {
    m_impl->toolTips.erase(id);
}

void Window::removeToolTips() {
    m_impl->toolTips.clear();
}

int Window::toolTipAt(gfx::Point point) const {
    for (const auto& [id, tool] : m_impl->toolTips) {
        if (tool.rect.contains(point) && !tool.text.empty()) return id;
    }
    return 0;
}

// The window under a point -----------------------------------------------------------------

namespace {

bool letsMouseThrough(const QWidget* window) {
    return window->testAttribute(Qt::WA_TransparentForMouseEvents) ||
           window->windowFlags().testFlag(Qt::WindowTransparentForInput);
}

// Pop-ups and tips stand above ordinary windows; among equals, the one shown or activated last.
long long stackingOf(const QWidget* window) {
    const Qt::WindowType type = window->windowType();
    const long long layer = (type == Qt::Popup || type == Qt::ToolTip || type == Qt::Tool) ? 1LL << 40 : 0;
    return layer + window->property("platStacking").toLongLong();
}

}  // namespace

void raiseStacking(QWidget* window) {
    static long long counter = 0;
    window->setProperty("platStacking", ++counter);
}

QWidget* widgetFromPoint(gfx::Point screen) {
    const QPoint p(screen.x, screen.y);
    QWidget* top = nullptr;
    for (QWidget* candidate : QApplication::topLevelWidgets()) {
        if (!candidate->isVisible() || letsMouseThrough(candidate)) continue;
        if (!candidate->frameGeometry().contains(p)) continue;
        if (top == nullptr || stackingOf(candidate) > stackingOf(top)) top = candidate;
    }
    if (top == nullptr) return nullptr;
    QWidget* child = top->childAt(top->mapFromGlobal(p));
    return child != nullptr ? child : top;
}

Window* windowFromPoint(gfx::Point screen) {
    return windowOfWidget(widgetFromPoint(screen));
}

}  // namespace plat::ui
