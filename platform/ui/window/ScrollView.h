#pragma once
#include "platform/gfx/DC.h"
#include "platform/gfx/Geometry.h"
#include "platform/ui/Window.h"

namespace plat::ui {

// A window that shows a larger area through its client area, with scroll bars where the area
// is larger than the window (the framework's scroll view, in device pixels). onDraw draws in
// the area's coordinates: the DC's origin follows the scroll position.
class ScrollView : public Window {
public:
    explicit ScrollView(Window* parent = nullptr);

    // The size of the whole area, and how far one page and one line scroll (each defaulting,
    // when empty, to a tenth of the area and a tenth of a page).
    void setScrollSizes(gfx::Size total, gfx::Size page = {}, gfx::Size line = {});
    // The same with a page that is the client area as large as it is at each scroll: a window
    // sized or resized after the call pages by what it shows (a line, when empty, is a tenth of
    // that page).
    void setScrollSizesWithWindowPage(gfx::Size total, gfx::Size line = {});
    gfx::Size totalSize() const { return m_total; }
    // The area's point at the window's top left.
    gfx::Point scrollPosition() const;
    // Scrolls so that the point is at the top left, as far as the area allows.
    void scrollToPosition(gfx::Point point);

protected:
    virtual void onDraw(gfx::DC& dc);
    // Sets the DC's origin to the scroll position (for a window DC taken outside painting).
    void prepareDC(gfx::DC& dc) const;
    // One scroll-bar action: the new position from the code, then onScrollBy with the change.
    // With doScroll false only the answer is wanted: whether it would scroll.
    virtual bool onScroll(ScrollBar bar, int code, int pos, bool doScroll);
    // Scrolls by a change of position, clamped to the area; true when it moved.
    virtual bool onScrollBy(gfx::Size delta, bool doScroll);

    void onPaint(gfx::DC& dc) override;
    void onSize(int width, int height) override;
    // The wheel scrolls three lines a notch (at most a page), down the vertical range, else
    // along the horizontal one; a view without a range leaves the wheel to its parent.
    bool onMouseWheel(int delta, gfx::Point screen, unsigned keys) override;
    void onVScroll(int code, int pos) override;
    void onHScroll(int code, int pos) override;

private:
    void setSizes(gfx::Size total, gfx::Size page, gfx::Size line, bool windowPage);
    void updateBars();
    gfx::Size pageSize() const;
    gfx::Size lineSize() const;
    gfx::Size m_total;
    gfx::Size m_page;
    gfx::Size m_line;  // as given: an empty line is a tenth of the page at the time
    bool m_windowPage = false;
    bool m_updating = false;
    int m_wheelRest = 0;  // the part of a notch turned but not yet scrolled
};

}  // namespace plat::ui
