/*
 * Adds behaviour to windows and controls that already exist, by means of Qt event filters, focus
 * policies, dynamic properties and child labels. The functions first turn their Window or Control
 * into a QWidget and do nothing, or answer empty or false, when there is none. An event filter
 * made here is a QObject child of the widget it serves and is deleted with it, so whatever its
 * callbacks refer to must last as long as that widget.
 */
#include "platform/ui/controls/ControlHooks.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QWheelEvent>
#include <QWidget>

#include "platform/gfx/QtBridge.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowImpl.h"
#include "platform/ui/controls/ControlAccess.h"

namespace plat::ui {

namespace {

// The control widget (a direct child of the window's widget) that holds `widget`.
QWidget* controlWidgetOf(QWidget* host, QWidget* widget) {
    while (widget != nullptr && widget->parentWidget() != host) widget = widget->parentWidget();
    // Null when `widget` is the host itself or lies outside it: the climb then runs off the top of
    // the parent chain.
    return widget;
}

// Hover events are passed on in every case; only a wheel callback that answers true stops its
// event. An empty callback counts as "not interested".
class MouseHooks : public QObject {
public:
    MouseHooks(QObject* parent, std::function<void(bool)> hover, std::function<bool(int)> wheel)
        : QObject(parent), m_hover(std::move(hover)), m_wheel(std::move(wheel)) {}
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
            case QEvent::Enter:
            case QEvent::MouseMove:
            case QEvent::HoverMove:
                if (m_hover) m_hover(true);
                return false;
            case QEvent::Leave:
                if (m_hover) m_hover(false);
                return false;
            case QEvent::Wheel:
                return m_wheel && m_wheel(static_cast<QWheelEvent*>(event)->angleDelta().y());
            default:
                return false;
        }
    }

private:
    std::function<void(bool)> m_hover;
    std::function<bool(int)> m_wheel;
};

// The desktop's "?" caption button arrives as Qt's what's-this request of the active window.
class CaptionHelpFilter : public QObject {
public:
    CaptionHelpFilter(QWidget* host, std::function<void()> onHelp)
        : QObject(host), m_host(host), m_onHelp(std::move(onHelp)) {}
    bool eventFilter(QObject*, QEvent* event) override {
        // The filter sits on the application and so sees the events of all objects; the
        // active-window test picks the host's own request. Returning true keeps Qt from entering
        // its what's-this mode.
        if (event->type() == QEvent::EnterWhatsThisMode && QApplication::activeWindow() == m_host) {
            if (m_onHelp) m_onHelp();
            return true;
        }
        return false;
    }

private:
    QWidget* m_host;
    std::function<void()> m_onHelp;
};

}  // namespace

Control nextTabStop(Window& window, int id, bool previous) {
    QWidget* host = widgetOf(&window);
    QWidget* from = widgetOfControl(window.control(id));
    if (host == nullptr || from == nullptr) return Control();
    QWidget* w = from;
    for (int guard = 0; guard < 10000; ++guard) {
        w = previous ? w->previousInFocusChain() : w->nextInFocusChain();
        if (w == nullptr || w == from) break;
        QWidget* owner = controlWidgetOf(host, w);
        // A compound control can have several widgets in the focus chain. Those inside the
        // starting control are passed over, or Tab would find the control it came from.
        if (owner == nullptr || owner == from) continue;
        // isVisibleTo(host) leaves out whether the host itself is shown, so the order can be asked
        // for before the window appears.
        if (!w->isEnabled() || !w->isVisibleTo(host) || !(w->focusPolicy() & Qt::TabFocus)) continue;
        const Control c = controlFor(owner);
        if (c.isValid()) return c;
    }
    return Control();
}

void setTakesFocus(Window& window, bool takes) {
    if (QWidget* w = widgetOf(&window)) {
        w->setFocusPolicy(takes ? Qt::StrongFocus : Qt::NoFocus);
        // Reaches all descendants that exist now, not just direct children; widgets added later
        // keep their own policy.
        for (QWidget* child : w->findChildren<QWidget*>())
            child->setFocusPolicy(takes ? Qt::StrongFocus : Qt::NoFocus);
    }
}

void setMouseHooks(Control control, std::function<void(bool)> hover, std::function<bool(int)> wheel) {
    QWidget* w = widgetOfControl(control);
    if (w == nullptr) return;
    auto* hooks = new MouseHooks(w, std::move(hover), std::move(wheel));
    w->setMouseTracking(true);
    w->installEventFilter(hooks);
    // The line edit of an editable combo box is a widget of its own and gets the mouse events over
    // the text, so the same filter watches both.
    if (auto* combo = qobject_cast<QComboBox*>(w); combo != nullptr && combo->lineEdit() != nullptr) {
        combo->lineEdit()->setMouseTracking(true);
        combo->lineEdit()->installEventFilter(hooks);
    }
}

void postCommand(Window& window, int id) {
    QWidget* host = widgetOf(&window);
    if (host == nullptr) return;
    QPointer<QWidget> guard(host);
    Window* target = &window;
    // With the host as its context, the timer is dropped if that widget is destroyed before the
    // event loop runs again. A delay of 0 means the command is never routed from inside this call.
    QTimer::singleShot(0, host, [guard, target, id] {
        if (guard != nullptr) target->routeCommand(id);
    });
}

void setContextHelpButton(Window& window, std::function<void()> onHelp) {
    QWidget* w = widgetOf(&window);
    if (w == nullptr) return;
    const bool visible = w->isVisible();
    w->setWindowFlag(Qt::WindowContextHelpButtonHint, true);
    // Changing a window flag hides the widget in Qt, so a window that was visible has to be shown
    // again.
    if (visible) w->show();
    qApp->installEventFilter(new CaptionHelpFilter(w, std::move(onHelp)));
}

bool hasContextHelpButton(const Window& window) {
    const QWidget* w = widgetOf(&window);
    return w != nullptr && w->windowFlags().testFlag(Qt::WindowContextHelpButtonHint);
}

void setStaticPicture(Control control, const gfx::Image& picture) {
    QWidget* host = widgetOfControl(control);
    if (host == nullptr) return;
    // The picture stands at the control's top-left corner, over its (empty) text.
    auto* label = host->findChild<QLabel*>(QStringLiteral("platPicture"), Qt::FindDirectChildrenOnly);
    if (label == nullptr) {
        label = new QLabel(host);
        label->setObjectName(QStringLiteral("platPicture"));
    }
    const QImage& image = picture.impl().image;
    label->setPixmap(QPixmap::fromImage(image));
    label->setGeometry(0, 0, image.width(), image.height());
    label->show();
}

void setStaticTextColor(Control control, gfx::Color color) {
    auto* label = qobject_cast<QLabel*>(widgetOfControl(control));
    if (label == nullptr) return;
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, gfx::qt::toQColor(color));
    label->setPalette(palette);
    label->setAutoFillBackground(false);
    label->update();
}

void setToolTipMaxWidth(Window& window, int pixels) {
    if (QWidget* host = widgetOf(&window)) host->setProperty("platTipMaxWidth", pixels > 0 ? pixels : 0);
}

bool createChildDialog(Dialog& dialog, Window& parent, gfx::Point topLeft) {
    QWidget* host = widgetOf(&parent);
    if (host == nullptr || !dialog.createModeless()) return false;
    QWidget* w = widgetOf(&dialog);
    // Taking the Qt::Widget flag turns the top-level dialog into a plain child. The move comes
    // after it because the position then counts from the parent, and show() because setParent()
    // hides the widget.
    w->setParent(host, Qt::Widget);
    w->move(topLeft.x, topLeft.y);
    w->show();
    return true;
}

}  // namespace plat::ui
