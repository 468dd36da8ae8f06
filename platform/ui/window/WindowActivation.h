#pragma once

namespace plat::ui {

class Window;

// Brings a top-level window (an owned one included) in front of the program's other windows
// and makes it the active one, as a window shown again after being hidden wants.
void activateWindow(Window& window);
// Whether the window is the program's active window.
bool isActiveWindow(const Window& window);

// Gives an owned top-level window (a dialog or modeless sheet) its own button on the desktop's
// task bar, as the system's application-window style does, or takes it away again. The window
// keeps its owner and stays above it; a shown window stays shown.
void setOwnTaskBarButton(Window& window, bool own);
bool hasOwnTaskBarButton(const Window& window);

}  // namespace plat::ui
