/*
 * Ties a window to the settings section of a given name for one restore or save, and sets a common
 * font on a window and its children. The section and the placement adapter are temporary objects
 * that live for a single call, so nothing is cached between calls.
 */
#include "foundation/ui/WindowHelpers.h"

#include "foundation/ui/UiPlacement.h"
#include "foundation/ui/WindowPositions.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Window.h"

bool RestoreWindowPositionByName(plat::ui::Window& window, const std::string& name) {
    CWindowPositions positions(name);
    UiPlacementTarget target(window);
    return positions.RestoreWindowPlacement(target);
}

bool SaveWindowPositionByName(plat::ui::Window& window, const std::string& name) {
    CWindowPositions positions(name);
    UiPlacementTarget target(window);
    return positions.SaveWindowPlacement(target);
}

void SetAnsiVarFont(plat::ui::Window& window) {
    const plat::gfx::FontSpec font = plat::gfx::stockFont(plat::gfx::StockFont::AnsiVar);
    window.setFont(font);
    for (plat::ui::Control child : window.children()) child.setFont(font);
}
