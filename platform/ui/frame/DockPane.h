#pragma once
#include <climits>

#include "platform/gfx/Geometry.h"

namespace plat::ui {

class Frame;
class Window;

// The notices a frame hears about its docking panes (Frame::onDockPaneNotify).
constexpr int kPaneShown = 1;

// A docking pane at the left of a frame, holding one window (a child of the frame). Its width
// stays within its minimum and maximum tracking widths, applied at each layout pass of the
// frame; the user drags the edge between the pane and the frame's client area.
class DockPane {
public:
    DockPane(Frame& frame, int id, int width) : m_frame(frame), m_id(id), m_width(width) {}

    int id() const { return m_id; }
    Frame& frame() const { return m_frame; }
    // Places the window (a child of the frame) in the pane; null takes it out.
    void attach(Window* window);
    Window* window() const { return m_window; }
    bool isAttached() const { return m_window != nullptr; }

    // The width the pane has after the last layout pass; setWidth asks for another one, as a
    // drag of the pane's edge does (the next pass keeps it within the tracking widths).
    int width() const { return m_width; }
    void setWidth(int width);
    void setMinTrackWidth(int width) { m_minWidth = width; }
    int minTrackWidth() const { return m_minWidth; }
    void setMaxTrackWidth(int width) { m_maxWidth = width; }
    int maxTrackWidth() const { return m_maxWidth; }
    gfx::Rect rect() const { return m_rect; }  // in the frame's client coordinates

    // The frame's layout pass places the pane; returns the width it takes.
    int place(const gfx::Rect& area);

private:
    Frame& m_frame;
    int m_id;
    int m_width;
    int m_minWidth = 0;
    int m_maxWidth = INT_MAX;
    Window* m_window = nullptr;
    gfx::Rect m_rect;
};

}  // namespace plat::ui
