#pragma once
#include <functional>
#include <memory>
#include <string>

#include "platform/gfx/Geometry.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DialogTemplate.h"

namespace plat::ui {

class Window;

// Controls are made by one table of factories, by kind, for dialog templates and code alike. A
// library adds its own kind under a class name; a template row naming that class (its
// className) is then made by the library's factory.
//
//   registerControlClass("FloatEdit", [](Window& parent, const ControlRow& row, const gfx::Rect& r) {
//       ControlRow edit = row;
//       edit.kind = ControlKind::Edit;
//       edit.className.clear();
//       Control c = createControl(parent, edit, r);
//       Edit(c).setCharFilter([](char ch) { return std::isdigit(ch) || ch == '.' || ch == '\b'; });
//       return c;
//   });
using ControlFactory = std::function<Control(Window& parent, const ControlRow& row, const gfx::Rect& rect)>;

// Registers (or replaces) the factory of a class name; reads and registrations are for the
// user-interface thread.
void registerControlClass(const std::string& className, ControlFactory factory);
bool isControlClassRegistered(const std::string& className);

// Makes a control on the parent at a rectangle in the parent's client pixels, from the row's
// class name when it has one, else from its kind; the text, font (the parent's), disabled and
// hidden styles are applied as for a template row. Notifications go to the parent's route
// (parent.routeCommand(id, code)). An invalid handle when the class name is unknown.
Control createControl(Window& parent, const ControlRow& row, const gfx::Rect& rect);

// Makes a created child window a control of its parent, found by the id and destroyed with the
// parent; the control owns the window object from now on. Factories of window-based kinds
// (a custom-drawn picture, a list view) return this.
Control adoptControl(std::unique_ptr<Window> window, int id);

// The window object behind a control that is a window of this layer (an adopted one, or a
// window put in place of a placeholder), or null.
Window* windowOfControl(const Control& control);

// Creates the window (whose parent is the placeholder's window) in place of a template control:
// the same rectangle, id and z-order; the placeholder goes. The caller keeps owning the window
// object (usually a member of its dialog). False when there is no such placeholder.
bool createInPlaceOf(Window& window, int placeholderId);

}  // namespace plat::ui
