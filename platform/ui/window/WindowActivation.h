#pragma once

namespace plat::ui {

class Window;

// Brings a top-level window (an owned one included) in front of the program's other windows
// and makes it the active one, as a window shown again after being hidden wants.
void activateWindow(Window& window);
// Whether the window is the program's active window.
bool isActiveWindow(const Window& window);

}  // namespace plat::ui
