#pragma once
#include "platform/gfx/DC.h"
#include "platform/gfx/Geometry.h"

namespace plat::ui {

enum class CheckState { Unchecked, Checked, Mixed };

// Draws the style's check box centred in a cell (a list's check column): clear, ticked or
// mixed, each also greyed when disabled.
void drawCheckBox(gfx::DC& dc, const gfx::Rect& cell, CheckState state, bool enabled = true);
// The size of that check box.
gfx::Size checkBoxSize();

}  // namespace plat::ui
