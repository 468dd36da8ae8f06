#pragma once
#include <optional>

#include "platform/gfx/DC.h"
#include "platform/gfx/Geometry.h"
#include "platform/ui/Input.h"

namespace plat::ui {

class Window;

// A rectangle the user moves and sizes with the mouse (the framework's tracker): drawn with
// its border and handles, hit-tested, with a cursor per handle, and tracked in a modal mouse
// loop on a window while the left button is down. Coordinates are the window's client ones.
class RectTracker {
public:
    // Style bits (the framework's values).
    static constexpr unsigned kSolidLine = 0x1;
    static constexpr unsigned kDottedLine = 0x2;
    static constexpr unsigned kResizeInside = 0x8;
    static constexpr unsigned kResizeOutside = 0x10;

    // Hit codes: the handles, the inside (moving) and nothing.
    static constexpr int kHitNothing = -1;
    static constexpr int kHitTopLeft = 0;
    static constexpr int kHitTopRight = 1;
    static constexpr int kHitBottomRight = 2;
    static constexpr int kHitBottomLeft = 3;
    static constexpr int kHitTop = 4;
    static constexpr int kHitRight = 5;
    static constexpr int kHitBottom = 6;
    static constexpr int kHitLeft = 7;
    static constexpr int kHitMiddle = 8;

    RectTracker() = default;
    RectTracker(const gfx::Rect& rect, unsigned style) : rect(rect), style(style) {}
    virtual ~RectTracker() = default;

    gfx::Rect rect;
    unsigned style = 0;
    int handleSize = 7;

    void draw(gfx::DC& dc) const;
    int hitTest(gfx::Point point) const;
    // The sizing cursor of the handle under the point (the moving one inside); none elsewhere.
    std::optional<Cursor> cursorAt(gfx::Point point) const;

    // Tracks the mouse from a press at the point until the left button is released (the new
    // rectangle kept) or Escape, the right button or a lost capture cancels (the old one kept).
    // The point's hit code says what moves. True when the rectangle changed. Without
    // allowInvert an edge stops at the one opposite.
    bool track(Window& window, gfx::Point point, bool allowInvert = false);
    // Tracks a new rectangle from the point, the bottom-right corner following the mouse. True
    // when the rectangle it leaves is not empty.
    bool trackRubberBand(Window& window, gfx::Point point, bool allowInvert = true);

protected:
    // Told each time the tracked rectangle changes, with the handle being dragged; may change it.
    virtual void adjustRect(int handle, gfx::Rect& rect);

private:
    gfx::Rect handleRect(int handle) const;
    bool hasHandle(int handle) const;
    bool trackHandle(Window& window, int handle, gfx::Point start, bool allowInvert);
};

}  // namespace plat::ui
