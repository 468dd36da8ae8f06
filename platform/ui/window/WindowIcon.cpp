#include "platform/ui/window/WindowIcon.h"

#include <QApplication>
#include <QIcon>
#include <QPixmap>
#include <QWidget>

#include "platform/gfx/QtBridge.h"
#include "platform/ui/WindowImpl.h"

namespace plat::ui {

namespace {

// Set on a window whose caption shows no picture at all.
constexpr const char* kNoIcon = "platNoIcon";

QIcon toIcon(const gfx::Image& image) {
    return image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image.impl().image));
}

}  // namespace

void setProgramIcon(const gfx::Image& icon) {
    QApplication::setWindowIcon(toIcon(icon));
}

void setWindowIcon(Window& window, const gfx::Image& icon) {
    QWidget* widget = widgetOf(&window);
    if (widget == nullptr) return;
    widget->setProperty(kNoIcon, icon.isNull());
    if (!icon.isNull()) {
        widget->setWindowIcon(toIcon(icon));
        return;
    }
    // An empty icon would fall back to the program's: a transparent one shows nothing.
    QPixmap none(16, 16);
    none.fill(Qt::transparent);
    widget->setWindowIcon(QIcon(none));
}

gfx::Image windowIcon(const Window& window) {
    const QWidget* widget = widgetOf(&window);
    if (widget == nullptr || widget->property(kNoIcon).toBool()) return {};
    const QIcon icon = widget->windowIcon();
    if (icon.isNull()) return {};
    const QList<QSize> sizes = icon.availableSizes();
    const QImage picture = icon.pixmap(sizes.isEmpty() ? QSize(32, 32) : sizes.front()).toImage();
    gfx::Image out(picture.width(), picture.height());
    out.impl().image = picture;
    return out;
}

}  // namespace plat::ui
