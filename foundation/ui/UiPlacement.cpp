/*
 * Translates window placements between the settings store's structure and the window layer's,
 * field by field in both directions. Both calls return false and change nothing when the window
 * has not been created.
 */
#include "foundation/ui/UiPlacement.h"

#include "platform/ui/Window.h"

bool UiPlacementTarget::getPlacement(WindowPlacement& placement) const {
    if (!m_window.isCreated()) return false;
    const plat::ui::Placement p = m_window.placement();
    // The show command is signed in the window layer and unsigned in the settings; the casts here
    // and in setPlacement undo each other.
    placement.showCommand = static_cast<std::uint32_t>(p.showCommand);
    placement.minPosition = {p.minPosition.x, p.minPosition.y};
    placement.maxPosition = {p.maxPosition.x, p.maxPosition.y};
    placement.normalRect = {p.normalRect.left, p.normalRect.top, p.normalRect.right, p.normalRect.bottom};
    return true;
}

bool UiPlacementTarget::setPlacement(const WindowPlacement& placement) {
    if (!m_window.isCreated()) return false;
    // Each field of the settings structure is carried over before the window is touched, so the
    // placement is applied in one call.
    plat::ui::Placement p;
    p.showCommand = static_cast<int>(placement.showCommand);
    p.minPosition = {placement.minPosition.x, placement.minPosition.y};
    p.maxPosition = {placement.maxPosition.x, placement.maxPosition.y};
    p.normalRect = {placement.normalRect.left, placement.normalRect.top, placement.normalRect.right,
                    placement.normalRect.bottom};
    m_window.setPlacement(p);
    return true;
}
