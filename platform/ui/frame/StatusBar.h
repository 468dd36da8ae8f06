#pragma once
#include <string>
#include <vector>

#include "platform/gfx/Geometry.h"
#include "platform/ui/Window.h"

namespace plat::ui {

// The id of a frame's status bar (the framework's).
constexpr int kStatusBarId = 59393;

// A status bar along the bottom of a frame or any window: parts with texts and, at its right
// end, a size grip that resizes the top-level window. While a command is hot (a menu item or
// bar button under the mouse) its prompt takes the place of the first part's text.
class StatusBar : public Window {
public:
    explicit StatusBar(Window* parent);

    // Makes the bar's window, a child of the parent (placed by its frame, or by the parent's code).
    bool createBar(int id = kStatusBarId);
    int barId() const { return m_id; }

    // The parts by the right edges of all but the last in client pixels; -1 runs a part to the
    // end. One part by default.
    void setParts(const std::vector<int>& rightEdges);
    int partCount() const { return static_cast<int>(m_parts.size()); }
    gfx::Rect partRect(int part) const;
    void setText(int part, const std::string& text);
    std::string text(int part) const;
    // What the part shows now: the prompt in the first part while one is set.
    std::string shownText(int part) const;
    void setPrompt(const std::string& prompt);
    void clearPrompt();

    // Left-button presses are eaten: neither the window's handlers nor the size grip see them.
    void setLeftClicksEaten(bool eaten) { m_eatLeftClicks = eaten; }
    bool leftClicksEaten() const { return m_eatLeftClicks; }

    void setSizeGrip(bool on);
    bool hasSizeGrip() const { return m_grip; }
    gfx::Rect sizeGripRect() const;
    // The height the bar needs for its font.
    int barHeight() const;

protected:
    void onPaint(gfx::DC& dc) override;
    void onSize(int width, int height) override;

private:
    int m_id = kStatusBarId;
    std::vector<int> m_parts{-1};
    std::vector<std::string> m_texts{std::string()};
    std::string m_prompt;
    bool m_hasPrompt = false;
    bool m_grip = true;
    bool m_eatLeftClicks = false;
};

}  // namespace plat::ui
