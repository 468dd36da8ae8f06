#pragma once
// For the window layer's .cpp files only: the factories of the system's own control kinds.
#include "platform/gfx/Geometry.h"
#include "platform/ui/DialogTemplate.h"

class QWidget;

namespace plat::ui {

class Window;

// Makes the widget of a built-in kind as a child of the parent's widget, wired to send its
// notifications along the parent's route; null for a kind without a factory. The caller marks
// it, sets its font, geometry, text and styles.
QWidget* makeBuiltinControl(Window& parent, const ControlRow& row, const gfx::Rect& rect);

// A control's notices go to its parent's route unless an owner window was set for it.
void setNoticeOwner(QWidget* control, Window* owner);
void routeNotice(QWidget* control, Window& parent, int id, int code);

}  // namespace plat::ui
