#include "platform/ui/window/WindowActivation.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QWidget>

#include "platform/ui/WindowImpl.h"

namespace plat::ui {

void activateTopLevel(QWidget* top) {
    if (top == nullptr) return;
    // The offscreen desktop has no stacking order to change (and says so at every try).
    if (QGuiApplication::platformName() != QLatin1String("offscreen")) top->raise();
    top->activateWindow();
    // The desktop's answer comes as an event: take it before returning.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void activateWindow(Window& window) {
    QWidget* widget = widgetOf(&window);
    if (widget != nullptr) activateTopLevel(widget->window());
}

bool isActiveWindow(const Window& window) {
    const QWidget* widget = widgetOf(&window);
    return widget != nullptr && QApplication::activeWindow() == widget->window();
}

}  // namespace plat::ui
