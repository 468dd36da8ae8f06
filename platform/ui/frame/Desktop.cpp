#include "platform/ui/frame/Desktop.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>

#include "platform/ui/WindowImpl.h"

namespace plat::ui {

namespace {

struct MainWindow {
    Window* window = nullptr;
    QPointer<HostWidget> widget;
};

MainWindow& main() {
    static MainWindow instance;
    return instance;
}

}  // namespace

Window* mainWindow() {
    // A window whose object or widget went is no main window any more.
    const MainWindow& m = main();
    if (m.widget == nullptr || m.widget->owner != m.window) return nullptr;
    return m.window;
}

void setMainWindow(Window* window) {
    main().window = window;
    main().widget = window != nullptr ? window->impl().widget.data() : nullptr;
}

gfx::Size screenSize() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) return {};
    return gfx::Size{screen->geometry().width(), screen->geometry().height()};
}

gfx::Rect workArea() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) return {};
    const QRect r = screen->availableGeometry();
    return gfx::Rect{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

}  // namespace plat::ui
