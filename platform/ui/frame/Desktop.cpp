/*
 * Keeps the process-wide main window and tells the desktop how top-level windows relate to each
 * other. For the taskbar entry, a widget property remembers the choice, while the window type and
 * the native window's transient parent carry it to the desktop; desktopOwner reads the owner back
 * from that transient parent. The screen queries answer for the primary screen and return a
 * default value when there is none.
 */
#include "platform/ui/frame/Desktop.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWindow>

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
    // The widget pointer clears itself when Qt destroys the widget, and the owner check only
    // compares addresses, so the stored window is not dereferenced here.
    if (m.widget == nullptr || m.widget->owner != m.window) return nullptr;
    return m.window;
}

void setMainWindow(Window* window) {
    main().window = window;
    main().widget = window != nullptr ? window->impl().widget.data() : nullptr;
}

bool focusTopLevelWindow(const std::string& title) {
    const QString wanted = QString::fromStdString(title);
    for (QWidget* w : QApplication::topLevelWidgets()) {
        // The caption is cut to 99 characters but the title is not, so a longer title matches
        // nothing.
        if (!w->isVisible() || w->windowTitle().left(99) != wanted) continue;
        w->activateWindow();
        w->setFocus();
        return true;
    }
    return false;
}

void setOwnTaskbarEntry(Window& window, bool own) {
    QWidget* w = widgetOf(&window);
    if (w == nullptr || !w->isWindow()) return;
    w->setProperty("platOwnTaskbarEntry", own);
    // Read before the flags change, because setWindowFlags hides the widget.
    const bool shown = w->isVisible();
    // A window type of its own instead of the dialog's; changing it makes the native window
    // anew, so a shown window is shown again.
    const Qt::WindowFlags type = own ? Qt::Window : Qt::Dialog;
    if ((w->windowFlags() & Qt::WindowType_Mask) != type) {
        w->setWindowFlags((w->windowFlags() & ~Qt::WindowType_Mask) | type);
        if (shown) w->show();
    }
    if (w->windowHandle() != nullptr) {
        QWindow* owner = nullptr;
        if (!own && window.parent() != nullptr && widgetOf(window.parent()) != nullptr) {
            QWidget* ownerWidget = widgetOf(window.parent())->window();
            // Asking for the id makes Qt create the native window, without which windowHandle()
            // could be null.
            ownerWidget->winId();
            owner = ownerWidget->windowHandle();
        }
        w->windowHandle()->setTransientParent(owner);
    }
}

bool hasOwnTaskbarEntry(const Window& window) {
    const QWidget* w = widgetOf(&window);
    return w != nullptr && w->property("platOwnTaskbarEntry").toBool();
}

Window* desktopOwner(const Window& window) {
    const QWidget* w = widgetOf(&window);
    if (w == nullptr || w->window()->windowHandle() == nullptr) return nullptr;
    const QWindow* owner = w->window()->windowHandle()->transientParent();
    if (owner == nullptr) return nullptr;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->windowHandle() == owner) return windowOfWidget(top);
    }
    return nullptr;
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
    // QRect::right() is left + width - 1, so the exclusive edges are summed: left 0 and width 1920
    // give right 1920, not 1919.
    return gfx::Rect{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

}  // namespace plat::ui
