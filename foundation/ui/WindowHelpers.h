#pragma once
#include <string>

namespace plat::ui {
class Window;
}

// Restores or saves a window's placement in the settings section of that name.
bool RestoreWindowPositionByName(plat::ui::Window& window, const std::string& name);
bool SaveWindowPositionByName(plat::ui::Window& window, const std::string& name);

// Puts the ANSI variable-pitch stock font on the window and on each of its direct children.
void SetAnsiVarFont(plat::ui::Window& window);
