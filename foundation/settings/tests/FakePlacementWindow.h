#pragma once
#include "foundation/settings/WindowPlacement.h"

namespace testsupport {

// A window whose placement a test sets and reads back; counts how often a placement was applied.
class FakePlacementWindow : public WindowPlacementTarget {
public:
    bool getPlacement(WindowPlacement& placement) const override {
        placement = current;
        return true;
    }
    bool setPlacement(const WindowPlacement& placement) override {
        current = placement;
        ++applied;
        return true;
    }
    WindowPlacement current;
    int applied = 0;
};

}  // namespace testsupport
