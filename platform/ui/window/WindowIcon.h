#pragma once
#include "platform/gfx/Image.h"

namespace plat::ui {

class Window;

// The program's picture, which every top-level window shows in its caption unless it has its
// own; a null image removes it.
void setProgramIcon(const gfx::Image& icon);
// The window's own picture; a null image takes every picture away, the program's too, as a
// dialog that removes its icon wants.
void setWindowIcon(Window& window, const gfx::Image& icon);
// The picture the window's caption shows: its own, else the program's; null for none.
gfx::Image windowIcon(const Window& window);

}  // namespace plat::ui
