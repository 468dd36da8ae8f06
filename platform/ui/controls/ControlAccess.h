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

}  // namespace plat::ui
