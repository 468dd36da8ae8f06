#pragma once
#include "foundation/settings/WindowPlacement.h"

namespace plat::ui {
class Window;
}

// The placement of a window of the window layer, as the settings store reads and applies it.
class UiPlacementTarget : public WindowPlacementTarget {
public:
    explicit UiPlacementTarget(plat::ui::Window& window) : m_window(window) {}
    bool getPlacement(WindowPlacement& placement) const override;
    bool setPlacement(const WindowPlacement& placement) override;

private:
    plat::ui::Window& m_window;
};
