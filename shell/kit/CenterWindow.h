#pragma once

namespace plat::ui {
class Window;
}

// Centres the window over the other window (the whole screen when null) and keeps it on the
// screen: a window larger than the space left is moved to the screen's left or top edge. The
// size stays as it is.
void CenterWindowOver(plat::ui::Window& window, const plat::ui::Window* other);
