/*
 * Turns scripted mouse, wheel, key, tip and scroll bar actions into Qt events and calls, delivered
 * before the method returns. Mouse actions share the pointer and held buttons in Impl: moveTo()
 * stores the pointer and publishes it as the simulated cursor, then send() picks the target and
 * builds the event from both. Keys take another path, through keyWindowOf() to find the native
 * window and sendKey() to enter Qt's key handling. Actions for modal loops wait in a queue outside
 * the driver, and a loop takes one entry with each runModalInput() call.
 */
#include "platform/ui/window/InputDriver.h"

#include <QApplication>
#include <QEnterEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollBar>
#include <QToolTip>
#include <QWheelEvent>
#include <QWindow>
#include <deque>

#include "platform/gfx/QtBridge.h"
#include "platform/ui/VirtualKeys.h"
#include "platform/ui/WindowImpl.h"

// Qt's own entry for key presses from the window system, which tests of Qt use too: the press
// passes the shortcut map (mnemonics, accelerators) before the focus widget gets it.
Q_GUI_EXPORT void qt_handleKeyEvent(QWindow* window, QEvent::Type type, int key,
                                    Qt::KeyboardModifiers modifiers, const QString& text, bool autorepeat,
                                    ushort count);

namespace plat::ui {

namespace {

// One queue for the whole program, because runModalInput() is a free function with no driver at
// hand.
std::deque<std::function<void()>>& modalInput() {
    static std::deque<std::function<void()>> queue;
    return queue;
}

}  // namespace

// Runs one queued entry, the oldest, and does nothing when none waits. An entry holds all the
// actions for one loop.
void runModalInput() {
    if (modalInput().empty()) return;
    const std::function<void()> actions = std::move(modalInput().front());
    // Taken off before it runs: the actions may open another modal loop, which must find the next
    // entry and not this one again.
    modalInput().pop_front();
    actions();
}

struct InputDriver::Impl {
    gfx::Point pointer;
    // Changed before the event is sent: a press already counts its own button as held, a release
    // no longer does.
    Qt::MouseButtons buttons;
    QPointer<QWidget> under;  // the widget the pointer was last over

    // The capture wins wherever the pointer is. The result can be null, when no widget lies at the
    // point or the holder has none.
    QWidget* targetAt(gfx::Point screen) const {
        if (Window* holder = Window::capture()) return holder->impl().widget.data();
        return widgetFromPoint(screen);
    }

    // Tells the widgets the pointer leaves and the one it enters, as Qt does.
    void track(QWidget* now, const QPoint& global) {
        QWidget* before = under.data();
        if (before == now) return;
        // Walks up from the old widget and stops at the first one that still contains the new one.
        // Going from one child to its sibling, the first child gets a leave but their common
        // parent does not. The walk ends after the top-level window, so an owner window above it
        // is not told.
        for (QWidget* w = before; w != nullptr; w = w->isWindow() ? nullptr : w->parentWidget()) {
            if (now != nullptr && (w == now || w->isAncestorOf(now))) break;
            QEvent leave(QEvent::Leave);
            QApplication::sendEvent(w, &leave);
        }
        if (now != nullptr) {
            const QPointF local = now->mapFromGlobal(QPointF(global));
            QEnterEvent enter(local, local, QPointF(global));
            QApplication::sendEvent(now, &enter);
        }
        // Stored even when null, so coming back from outside the windows counts as entering again.
        under = now;
    }

    // Sends to the widget at the stored pointer, so the pointer and buttons must be up to date
    // before the call.
    void send(QEvent::Type type, Qt::MouseButton button, unsigned keys) {
        const QPoint global(pointer.x, pointer.y);
        QWidget* target = targetAt(pointer);
        // Under capture the move goes to the holder, yet enter and leave follow the widget really
        // below the pointer. This stands before the null check so that moving off all widgets
        // still sends the leave.
        if (type == QEvent::MouseMove)
            track(Window::capture() != nullptr ? widgetFromPoint(pointer) : target, global);
        if (target == nullptr) return;
        // A press on a control gives it the focus, as clicking a system control does.
        if (type == QEvent::MouseButtonPress && dynamic_cast<HostWidget*>(target) == nullptr &&
            (target->focusPolicy() & Qt::ClickFocus)) {
            target->setFocus(Qt::MouseFocusReason);
        }
        const QPointF local = target->mapFromGlobal(QPointF(global));
        QMouseEvent event(type, local, local, QPointF(global), button, buttons, modifiersOf(keys));
        QApplication::sendEvent(target, &event);
    }

    static Qt::KeyboardModifiers modifiersOf(unsigned keys) {
        Qt::KeyboardModifiers modifiers;
        if (keys & mk::kShift) modifiers |= Qt::ShiftModifier;
        if (keys & mk::kControl) modifiers |= Qt::ControlModifier;
        if (keys & kAltKey) modifiers |= Qt::AltModifier;
        return modifiers;
    }

    static Qt::MouseButton qtButton(MouseButton button) {
        switch (button) {
            case MouseButton::Right:
                return Qt::RightButton;
            case MouseButton::Middle:
                return Qt::MiddleButton;
            case MouseButton::Left:
                break;
        }
        return Qt::LeftButton;
    }

    // The system reports a move only when the pointer moved (a press where it stands brings
    // none), unless asked for one explicitly.
    void moveTo(gfx::Point screen, unsigned keys, bool always) {
        // Explicit moves pass true and are sent even on the same spot. Press, release, wheel and
        // hover pass false, so a click in one place brings no move between its press and release.
        if (!always && screen == pointer) return;
        pointer = screen;
        // Published before the event goes out, so a handler that asks for cursorPos() gets the new
        // point.
        setSimulatedCursorPos(pointer);
        send(QEvent::MouseMove, Qt::NoButton, keys);
    }
};

// Starts from where the cursor is now, so a first press at that very point sends no move.
InputDriver::InputDriver() : m_impl(std::make_unique<Impl>()) {
    m_impl->pointer = cursorPos();
    setSimulatedCursorPos(m_impl->pointer);
}

// Ends the simulated cursor and drops actions no loop has taken, which would otherwise run in a
// later test's loop.
InputDriver::~InputDriver() {
    setSimulatedCursorPos(std::nullopt);
    modalInput().clear();
}

void InputDriver::duringNextMouseLoop(std::function<void()> actions) {
    modalInput().push_back(std::move(actions));
}

gfx::Point InputDriver::pointer() const {
    return m_impl->pointer;
}

void InputDriver::moveTo(Window& window, gfx::Point point, unsigned keys) {
    m_impl->moveTo(window.clientToScreen(point), keys, true);
}

void InputDriver::moveToScreen(gfx::Point screen, unsigned keys) {
    m_impl->moveTo(screen, keys, true);
}

// The move comes first and carries only the buttons held before; the new one is added after it.
// Buttons pressed earlier stay held, so several can be down together.
void InputDriver::press(Window& window, gfx::Point point, MouseButton button, unsigned keys) {
    m_impl->moveTo(window.clientToScreen(point), keys, false);
    const Qt::MouseButton b = Impl::qtButton(button);
    m_impl->buttons |= b;
    m_impl->send(QEvent::MouseButtonPress, b, keys);
}

// The move to the release point still reports the button as held, which makes a press and a
// release at two points a drag.
void InputDriver::release(Window& window, gfx::Point point, MouseButton button, unsigned keys) {
    m_impl->moveTo(window.clientToScreen(point), keys, false);
    const Qt::MouseButton b = Impl::qtButton(button);
    m_impl->buttons &= ~b;
    m_impl->send(QEvent::MouseButtonRelease, b, keys);
}

void InputDriver::click(Window& window, gfx::Point point, MouseButton button, unsigned keys) {
    press(window, point, button, keys);
    release(window, point, button, keys);
}

void InputDriver::doubleClick(Window& window, gfx::Point point, MouseButton button, unsigned keys) {
    click(window, point, button, keys);
    const Qt::MouseButton b = Impl::qtButton(button);
    m_impl->buttons |= b;
    // Stands in for the second press. The pointer is already in place, so neither this nor the
    // last release moves it.
    m_impl->send(QEvent::MouseButtonDblClick, b, keys);
    m_impl->buttons &= ~b;
    m_impl->send(QEvent::MouseButtonRelease, b, keys);
}

void InputDriver::wheel(Window& window, gfx::Point point, int delta, unsigned keys) {
    m_impl->moveTo(window.clientToScreen(point), keys, false);
    // Looks below the pointer without asking for the capture, unlike the button events.
    QWidget* target = widgetFromPoint(m_impl->pointer);
    if (target == nullptr) return;
    const QPointF global(m_impl->pointer.x, m_impl->pointer.y);
    // The pixel delta stays empty and the turn is put in the vertical angle, so a delta of 120 is
    // one notch.
    QWheelEvent event(target->mapFromGlobal(global), global, QPoint(), QPoint(0, delta), m_impl->buttons,
                      Impl::modifiersOf(keys), Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &event);
}

namespace {

// Gives the native window that keys must enter, or null when the window has no widget. On the way
// it may activate the top-level window and set the focus, so a key can change both.
QWindow* keyWindowOf(Window& window) {
    QWidget* w = widgetOf(&window);
    if (w == nullptr) return nullptr;
    // An open pop-up (a drop-down list, a menu) holds the keyboard, as the desktop gives it
    // the keys while it is open.
    if (QWidget* popup = QApplication::activePopupWidget();
        popup != nullptr && popup->windowHandle() != nullptr)
        return popup->windowHandle();
    QWidget* top = w->window();
    top->winId();  // makes the native window the key goes to
    // The user types into the active window: shortcuts and mnemonics work only there.
    if (!top->isActiveWindow()) {
        top->activateWindow();
        // Lets the activation arrive before the key is sent; user input is held back so that it
        // cannot mix with the script.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    // Only a fallback: a control that already has the focus in this top-level window keeps it and
    // gets the key.
    if (top->focusWidget() == nullptr) w->setFocus(Qt::OtherFocusReason);
    return top->windowHandle();
}

// Sends the press and the release as a pair, with no repeat. Both enter at the window, and Qt
// finds the shortcut or focus widget from there.
void sendKey(QWindow* target, int qtKey, Qt::KeyboardModifiers modifiers, const QString& text) {
    qt_handleKeyEvent(target, QEvent::KeyPress, qtKey, modifiers, text, false, 1);
    qt_handleKeyEvent(target, QEvent::KeyRelease, qtKey, modifiers, text, false, 1);
}

}  // namespace

void InputDriver::keyDown(Window& window, int virtualKey, unsigned keys) {
    QWindow* target = keyWindowOf(window);
    if (target == nullptr) return;
    const int qtKey = qtKeyOf(virtualKey);
    const Qt::KeyboardModifiers modifiers = Impl::modifiersOf(keys);
    // The text a key types, as the keyboard would give it.
    QString text;
    if (virtualKey == vk::kReturn) {
        text = QStringLiteral("\r");
    } else if (virtualKey == vk::kBack) {
        text = QStringLiteral("\b");
    } else if (virtualKey == vk::kTab) {
        text = QStringLiteral("\t");
    } else if (virtualKey == vk::kEscape) {
        text = QString(QChar(0x1B));
    } else if (virtualKey == vk::kSpace || (virtualKey >= '0' && virtualKey <= '9')) {
        // The codes of these keys equal their characters, so '7' types "7".
        text = QString(QChar(virtualKey));
    } else if (virtualKey >= 'A' && virtualKey <= 'Z') {
        // Letter keys have the capital's code: 'S' alone types "s", and with Shift it types "S".
        text = QString(QChar((keys & mk::kShift) ? virtualKey : virtualKey + ('a' - 'A')));
    }
    // With Control or Alt the key is a command and not typing, so it carries no text that an edit
    // field could insert.
    if (modifiers & (Qt::ControlModifier | Qt::AltModifier)) text.clear();
    sendKey(target, qtKey, modifiers, text);
}

// The target is found once and used for the whole text.
void InputDriver::typeText(Window& window, const std::string& text) {
    QWindow* target = keyWindowOf(window);
    if (target == nullptr) return;
    for (const QChar ch : gfx::qt::toQString(text)) {
        const QChar upper = ch.toUpper();
        const bool letterOrDigit = (upper >= QLatin1Char('A') && upper <= QLatin1Char('Z')) ||
                                   (upper >= QLatin1Char('0') && upper <= QLatin1Char('9'));
        // Letters share the code of their capital, so "a" and "A" both send 65 and differ in text
        // and Shift. Other characters except the space go with key 0, and only their text tells
        // what was typed.
        const int qtKey = letterOrDigit ? upper.unicode() : (ch == QLatin1Char(' ') ? Qt::Key_Space : 0);
        const Qt::KeyboardModifiers modifiers = ch.isUpper() ? Qt::ShiftModifier : Qt::NoModifier;
        sendKey(target, qtKey, modifiers, QString(ch));
    }
}

std::string InputDriver::hover(Window& window, gfx::Point point) {
    m_impl->moveTo(window.clientToScreen(point), 0, false);
    QWidget* target = widgetFromPoint(m_impl->pointer);
    if (target == nullptr) return {};
    const QPoint global(m_impl->pointer.x, m_impl->pointer.y);
    // Asks for the tip directly, which spares the test the delay a resting pointer would need.
    QHelpEvent help(QEvent::ToolTip, target->mapFromGlobal(global), global);
    QApplication::sendEvent(target, &help);
    // Qt hides a tip after a delay: what the layer asked for last is what the user sees.
    return QToolTip::isVisible() ? shownToolTip() : std::string();
}

void InputDriver::scroll(Window& window, ScrollBar bar, int code, int pos) {
    HostWidget* host = window.impl().widget.data();
    QScrollBar* qbar = host != nullptr ? host->bars[bar == ScrollBar::Vertical ? 1 : 0] : nullptr;
    // A hidden or disabled bar cannot be worked by a user, so the call does nothing.
    if (qbar == nullptr || qbar->isHidden() || !qbar->isEnabled()) return;
    switch (code) {
        case sb::kLineUp:
            qbar->triggerAction(QAbstractSlider::SliderSingleStepSub);
            break;
        case sb::kLineDown:
            qbar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
            break;
        case sb::kPageUp:
            qbar->triggerAction(QAbstractSlider::SliderPageStepSub);
            break;
        case sb::kPageDown:
            qbar->triggerAction(QAbstractSlider::SliderPageStepAdd);
            break;
        case sb::kTop:
            qbar->triggerAction(QAbstractSlider::SliderToMinimum);
            break;
        case sb::kBottom:
            qbar->triggerAction(QAbstractSlider::SliderToMaximum);
            break;
        case sb::kThumbTrack:
            // The slider must be down before it moves: Qt reports a drag only while it is held. It
            // stays down until kThumbPosition drops it.
            qbar->setSliderDown(true);
            qbar->setSliderPosition(pos);
            break;
        case sb::kThumbPosition:
            // After a kThumbTrack the thumb is dropped where that left it and pos is not read.
            // Without one, the drag to pos is made here first.
            if (!qbar->isSliderDown()) {
                qbar->setSliderDown(true);
                qbar->setSliderPosition(pos);
            }
            qbar->setSliderDown(false);
            break;
        default:
            break;
    }
}

}  // namespace plat::ui
