#pragma once
#include <string>

#include "platform/gfx/Geometry.h"

namespace plat::ui {

class Window;

// The process's main window: the window dialogs and message boxes without an owner stand over.
// The first frame created sets itself when none is set; null when none is set or it has gone.
Window* mainWindow();
void setMainWindow(Window* window);

// Gives a top-level window a taskbar entry of its own (the system's application-window style):
// the desktop treats it as a main window, not as a dialog of its owner, while the layer's
// owner (centring, disabling during modal runs) stays. Off again restores the dialog's ways.
void setOwnTaskbarEntry(Window& window, bool own = true);
bool hasOwnTaskbarEntry(const Window& window);
// The window the desktop keeps a shown top-level window above: its owner as the desktop knows
// it. Null without an owner and for a window with a taskbar entry of its own.
Window* desktopOwner(const Window& window);

// Activates the first shown top-level window whose caption (its first 99 characters) is
// exactly the title and gives it the keyboard focus; false when there is none.
bool focusTopLevelWindow(const std::string& title);

// The primary screen's size in pixels, and its work area: the part the desktop's own panels
// leave to windows.
gfx::Size screenSize();
gfx::Rect workArea();

}  // namespace plat::ui
