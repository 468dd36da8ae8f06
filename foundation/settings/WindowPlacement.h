#pragma once
#include <cstdint>

// A window's placement as the settings store keeps it: show state, minimised and maximised
// positions and the rectangle of the restored window, in screen pixels.
struct WindowPlacement {
    struct Point {
        int x = 0;
        int y = 0;
    };
    struct Rect {
        int left = 0;
        int top = 0;
        int right = 0;
        int bottom = 0;
        bool isEmpty() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
    };

    // Show commands the placement code relies on.
    static constexpr std::uint32_t kShowNormal = 1;
    static constexpr std::uint32_t kShowMinimized = 2;
    static constexpr std::uint32_t kShowMaximized = 3;
    static constexpr std::uint32_t kMinimize = 6;
    static constexpr std::uint32_t kRestore = 9;

    std::uint32_t length = 44;  // the size of the record in the stored layout
    std::uint32_t flags = 0;
    std::uint32_t showCommand = 0;
    Point minPosition;
    Point maxPosition;
    Rect normalRect;
};

// A window whose placement can be read and applied. The window layer implements it for its
// frames and dialogs; tests use a fake.
class WindowPlacementTarget {
public:
    virtual ~WindowPlacementTarget() = default;
    // The window's current placement; false when it cannot be read.
    virtual bool getPlacement(WindowPlacement& placement) const = 0;
    // Moves, sizes and shows the window as the placement says; false when it cannot.
    virtual bool setPlacement(const WindowPlacement& placement) = 0;
};
