#pragma once
#include <memory>

#include "platform/gfx/Geometry.h"

namespace plat::ui {

class Window;

// The share of a window's growth (0 to 1, per axis) that an edge of a control follows when the
// window is resized: (0, 0) stays with the top left, (1, 1) goes with the bottom right,
// (0.5, 0) moves by half the change in width.
struct AnchorPoint {
    double x = 0;
    double y = 0;
};
constexpr AnchorPoint kAnchorTopLeft{0, 0};
constexpr AnchorPoint kAnchorTopRight{1, 0};
constexpr AnchorPoint kAnchorBottomLeft{0, 1};
constexpr AnchorPoint kAnchorBottomRight{1, 1};

// Makes a dialog or a page resizable: each anchored control keeps its place relative to the
// edges its anchors name, taken from the layout the window has when the anchors are made. The
// window cannot be made smaller than that layout; a direction switched off keeps its size.
//
//   ControlAnchors anchors(*this);
//   anchors.setAnchor(25258, kAnchorTopLeft, kAnchorBottomRight);  // the text fills the dialog
class ControlAnchors {
public:
    explicit ControlAnchors(Window& window);
    ~ControlAnchors();
    ControlAnchors(const ControlAnchors&) = delete;
    ControlAnchors& operator=(const ControlAnchors&) = delete;

    // Anchors a control by its id: where its top-left and bottom-right corners go.
    void setAnchor(int controlId, AnchorPoint topLeft, AnchorPoint bottomRight);
    void setDirections(bool horizontal, bool vertical);
    // Places the controls for the window's size now (done at every resize).
    void apply();

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace plat::ui
