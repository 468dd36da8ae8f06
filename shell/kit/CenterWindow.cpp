/*
 * Moves a window to the middle of another window's rectangle, or of the whole screen, working out
 * the centred corner first and then clamping it.
 */
#include "shell/kit/CenterWindow.h"

#include <algorithm>

#include "platform/ui/Window.h"
#include "platform/ui/frame/Desktop.h"

void CenterWindowOver(plat::ui::Window& window, const plat::ui::Window* other) {
    const plat::gfx::Size screen = plat::ui::screenSize();
    const plat::gfx::Rect over =
        other != nullptr ? other->windowRect() : plat::gfx::Rect{0, 0, screen.cx, screen.cy};
    const plat::gfx::Rect mine = window.windowRect();
    const int width = mine.width();
    const int height = mine.height();
    int x = over.left + (over.width() - width) / 2;
    int y = over.top + (over.height() - height) / 2;
    // The max runs last so that the left edge wins: with a screen 800 wide and a window 1000 wide,
    // x goes from -100 to -200 and ends at 0.
    x = std::max(std::min(x, screen.cx - width), 0);
    y = std::max(std::min(y, screen.cy - height), 0);
    window.moveWindow(plat::gfx::Rect{x, y, x + width, y + height});
}
