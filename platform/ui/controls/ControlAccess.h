#pragma once
// For the window layer's .cpp files only: the widget behind a control handle.
#include <QWidget>

#include "platform/ui/Controls.h"
#include "platform/ui/WindowImpl.h"

namespace plat::ui {

// The control's widget, or null when the handle is empty or its control is gone.
inline QWidget* widgetOfControl(const Control& control) {
    struct Access : Control {
        static QWidget* get(const Control& c) {
            const std::shared_ptr<Ref>& ref = c.*(&Access::m_ref);
            return ref ? ref->widget.data() : nullptr;
        }
    };
    return Access::get(control);
}

// Whether the widget is still the window object's own: a window being destroyed lets go of its
// widget first, so the widget's late events must not reach the object any more.
inline bool ownsWidget(const Window& window, const QObject* widget) {
    const auto* host = dynamic_cast<const HostWidget*>(widget);
    return host != nullptr && host->owner == &window;
}

}  // namespace plat::ui
