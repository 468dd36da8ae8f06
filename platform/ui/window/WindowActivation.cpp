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

}  // namespace plat::ui
