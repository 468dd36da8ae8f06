/*
 * Works out where a drop-down menu goes relative to its button, starting from the toolkit's
 * rectangle and changing only its left and right edges.
 */
#include "printstyles/ui/PopupBarPlacement.h"

plat::gfx::Rect AdjustPopupBarRect(int mode, const plat::gfx::Rect& menu, const plat::gfx::Rect& button) {
    plat::gfx::Rect r = menu;
    const int buttonWidth = button.width();
    const int menuWidth = menu.width();
    switch (static_cast<PopupPlacementMode>(mode)) {
        case PopupPlacementMode::kWiden:
            if (buttonWidth > menuWidth) r.right += buttonWidth - menuWidth;
            break;
        // A menu from 100 to 180 under a button 100 wide moves 20 to the right, to 120 to 200.
        case PopupPlacementMode::kShift:
            if (buttonWidth > menuWidth) {
                r.left += buttonWidth - menuWidth;
                r.right += buttonWidth - menuWidth;
            }
            break;
        case PopupPlacementMode::kRightAlign: {
            const bool below = menu.top > button.top && menu.top >= button.bottom;
            const bool above = button.top >= menu.bottom;
            // The first test keeps the new left edge from going below 0.
            if (button.right >= menuWidth && (below || above)) {
                r.left = button.right - menuWidth;
                r.right = button.right;
            }
            break;
        }
        default:
            break;
    }
    return r;
}
