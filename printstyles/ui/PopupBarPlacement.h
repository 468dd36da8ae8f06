#pragma once
#include "platform/gfx/Geometry.h"

// How a drop-down menu of a command-bar button is lined up with the button that opened it.
enum class PopupPlacementMode {
    kToolkit = 0,     // the toolkit's placement alone
    kWiden = 1,       // at least as wide as the button
    kShift = 2,       // moved right by the width the button has over the menu
    kRightAlign = 3,  // right edges lined up when the menu opens above or below the button
};

// The menu's screen rectangle after the adjustment of a mode, from the toolkit's rectangle and
// the rectangle of the button that opened it. Modes outside 1-3 leave it as it is. In mode 1
// the menu's items take the width of the result less the bar's borders.
plat::gfx::Rect AdjustPopupBarRect(int mode, const plat::gfx::Rect& menu, const plat::gfx::Rect& button);
