#pragma once
#include <memory>
#include <vector>

#include "platform/gfx/Color.h"
#include "platform/gfx/Geometry.h"
#include "platform/ui/Window.h"

namespace plat::ui {

// The width of a column as the splitter keeps it: its current width and the smallest it may
// take before it is dropped.
struct SplitterColumn {
    int current = 0;
    int minimum = 0;
};

// A static splitter of one row and several columns (the content pages use two). Each pane is a
// window it creates at (row, column); the bars between columns take the bar colour, and the
// user drags them with the mouse. Widths follow the system's static splitter: every column but
// the last gets its ideal width (none when that is below its minimum), the last the rest.
class Splitter : public Window {
public:
    explicit Splitter(Window* parent);
    ~Splitter() override;

    // Makes the splitter's window (a child of the parent) with rows x columns empty panes.
    bool createStatic(int rows, int columns, int id = 0xE900);
    int columnCount() const;

    // Takes the pane window for (row, column): made with this splitter as its parent, it is
    // created when it is not yet, at the initial size; the splitter owns it from now on.
    Window* createView(int row, int column, std::unique_ptr<Window> view, gfx::Size initial);
    Window* pane(int row, int column) const;

    SplitterColumn columnInfo(int column) const;
    // The ideal width and minimum of a column; the next layout pass applies them.
    void setColumnInfo(int column, int ideal, int minimum);
    // Hides a column and its panes, the others taking its space; showColumn() brings back the
    // column hidden last.
    void hideColumn(int column);
    void showColumn();
    bool isColumnHidden(int column) const;
    void recalcLayout();
    void setBarColor(gfx::Color color);
    int barWidth() const;
    gfx::Rect barRect(int index) const;  // the bar after column index, client coordinates

protected:
    // The user has ended a drag of a bar with the mouse (never for a move by code).
    virtual void onTrackEnd();
    void onPaint(gfx::DC& dc) override;
    void onSize(int width, int height) override;
    void onCaptureLost() override;

private:
    struct Impl;
    friend class SplitterInput;
    std::unique_ptr<Impl> m_split;
};

}  // namespace plat::ui
