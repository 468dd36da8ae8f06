#pragma once
#include "platform/gfx/Geometry.h"
#include "platform/ui/Commands.h"
#include "platform/ui/Menu.h"

namespace plat::ui {

class Window;

// Shows a pop-up menu at a screen point until the user picks a command or dismisses it, and
// returns the command (0 for none). Before it shows, its items take their state from the
// route's update handlers (grey, checked, text), as the system's menus update when they open;
// the chosen command is then sent along the route. Without a route nothing is updated or sent.
// A test's modal driver answers in place of the user.
// With minWidth the menu is at least that wide and its items take its whole width.
int trackPopupMenu(const Menu& menu, gfx::Point screen, CommandTarget* route, Window* owner = nullptr,
                   int minWidth = 0);

// A pop-up of a menu resource by its position (context menus are kept as the pop-ups of a
// menu resource: 131's first, 8149's second); null when there is none.
const Menu* contextMenuResource(int id, int index = 0);

}  // namespace plat::ui
