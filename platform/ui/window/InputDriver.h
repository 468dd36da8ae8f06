#pragma once
#include <functional>
#include <memory>
#include <string>

#include "platform/gfx/Geometry.h"
#include "platform/ui/Input.h"
#include "platform/ui/Window.h"

namespace plat::ui {

// Drives windows in tests as the user's mouse and keyboard would. Points are client points of
// the window named (turned into screen points); the mouse goes where the system sends it: to
// the window holding the capture, else to the window (or control) under the pointer. While the
// driver lives, cursorPos() is its pointer. The buttons it holds down come with every message;
// `keys` adds mk::kShift and mk::kControl, and for keys also kAltKey.
class InputDriver {
public:
    static constexpr unsigned kAltKey = 0x1000;

    InputDriver();
    ~InputDriver();
    InputDriver(const InputDriver&) = delete;
    InputDriver& operator=(const InputDriver&) = delete;

    void moveTo(Window& window, gfx::Point point, unsigned keys = 0);
    void moveToScreen(gfx::Point screen, unsigned keys = 0);
    void press(Window& window, gfx::Point point, MouseButton button = MouseButton::Left, unsigned keys = 0);
    void release(Window& window, gfx::Point point, MouseButton button = MouseButton::Left, unsigned keys = 0);
    // Move, press and release; two of them in a row are two clicks, never a double click.
    void click(Window& window, gfx::Point point, MouseButton button = MouseButton::Left, unsigned keys = 0);
    // Press, release, double click and release, as the system reports a double click.
    void doubleClick(Window& window, gfx::Point point, MouseButton button = MouseButton::Left,
                     unsigned keys = 0);
    // Turns the wheel under the pointer at the point by a delta in 120ths of a notch.
    void wheel(Window& window, gfx::Point point, int delta, unsigned keys = 0);

    // A key pressed and released in the window that has the focus in the window's top-level
    // window (the window itself when none has it); shortcuts and mnemonics apply.
    void keyDown(Window& window, int virtualKey, unsigned keys = 0);
    // Each character typed as a key with its text.
    void typeText(Window& window, const std::string& text);

    // Rests the pointer on the point and answers the tool tip shown ("" for none).
    std::string hover(Window& window, gfx::Point point);

    // Works one of the window's scroll bars: an arrow, the page areas, the thumb dragged to a
    // position (kThumbTrack) and dropped (kThumbPosition).
    void scroll(Window& window, ScrollBar bar, int code, int pos = 0);

    // Queues actions for the next modal mouse loop (a rectangle tracker's): they run once the
    // loop has started and waits for the mouse.
    void duringNextMouseLoop(std::function<void()> actions);

    gfx::Point pointer() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace plat::ui
