#include "platform/ui/window/WindowActivation.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QWidget>

#include "platform/ui/WindowImpl.h"

namespace plat::ui {

void activateWindow(Window& window) {
    QWidget* widget = widgetOf(&window);
    if (widget == nullptr) return;
    QWidget* top = widget->window();
    // The offscreen desktop has no stacking order to change (and says so at every try).
    if (QGuiApplication::platformName() != QLatin1String("offscreen")) top->raise();
    top->activateWindow();
    // The desktop's answer comes as an event: take it before returning.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

bool isActiveWindow(const Window& window) {
    const QWidget* widget = widgetOf(&window);
    return widget != nullptr && QApplication::activeWindow() == widget->window();
}

void setOwnTaskBarButton(Window& window, bool own) {
    QWidget* widget = widgetOf(&window);
    if (widget == nullptr || !widget->isWindow()) return;
    // A dialog owned by another window is left off the task bar by the desktop; the normal
    // window type, with the owner kept, gets a button of its own.
    const Qt::WindowFlags flags = widget->windowFlags();
    const Qt::WindowFlags type = own ? Qt::Window : Qt::Dialog;
    if ((flags & Qt::WindowType_Mask) == type) return;
    const bool shown = widget->isVisible();
    widget->setWindowFlags((flags & ~Qt::WindowType_Mask) | type);
    if (shown) widget->show();
}

bool hasOwnTaskBarButton(const Window& window) {
    const QWidget* widget = widgetOf(&window);
    return widget != nullptr && widget->isWindow() && widget->windowType() == Qt::Window;
}

}  // namespace plat::ui
