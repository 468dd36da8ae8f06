/*
 * Takes the message icons from the application's current Qt style, so their look follows that
 * style, and puts them into label widgets.
 */
#include "platform/ui/controls/SystemIcon.h"

#include <QApplication>
#include <QLabel>
#include <QStyle>

#include "platform/gfx/QtBridge.h"
#include "platform/ui/controls/ControlAccess.h"

namespace plat::ui {

namespace {
QStyle::StandardPixmap pixmapOf(SystemIcon icon) {
    switch (icon) {
        case SystemIcon::Error:
            return QStyle::SP_MessageBoxCritical;
        case SystemIcon::Question:
            return QStyle::SP_MessageBoxQuestion;
        case SystemIcon::Information:
            return QStyle::SP_MessageBoxInformation;
        case SystemIcon::Warning:
            // Shares the return below with values outside the enumeration, so there is an icon for
            // those too.
            break;
    }
    return QStyle::SP_MessageBoxWarning;
}
}  // namespace

gfx::Image systemIcon(SystemIcon icon) {
    gfx::Image image;
    // Needs a running QApplication, which owns the style.
    const QIcon qicon = QApplication::style()->standardIcon(pixmapOf(icon));
    // The conversion gives the same pixel format whatever the style's icon used.
    image.impl().image = qicon.pixmap(32, 32).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    return image;
}

bool setSystemIcon(Control staticControl, SystemIcon icon) {
    auto* label = qobject_cast<QLabel*>(widgetOfControl(staticControl));
    if (label == nullptr) return false;
    label->setPixmap(QPixmap::fromImage(systemIcon(icon).impl().image));
    return true;
}

}  // namespace plat::ui
