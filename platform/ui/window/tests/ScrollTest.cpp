#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "platform/gfx/DC.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "platform/ui/window/InputDriver.h"
#include "platform/ui/window/ScrollView.h"

namespace gfx = plat::gfx;
namespace ui = plat::ui;
namespace sb = plat::ui::sb;
using ui::ScrollBar;

namespace {

class ScrollTest : public ::testing::Test {
protected:
    void SetUp() override { ui::ensureApplication(); }
};

class BarWindow : public ui::Window {
public:
    using ui::Window::Window;
    std::vector<std::pair<int, int>> vertical;
    std::vector<std::pair<int, int>> horizontal;
    std::vector<gfx::Size> sizes;

protected:
    void onVScroll(int code, int pos) override { vertical.emplace_back(code, pos); }
    void onHScroll(int code, int pos) override { horizontal.emplace_back(code, pos); }
    void onSize(int width, int height) override { sizes.push_back(gfx::Size{width, height}); }
};

}  // namespace

TEST_F(ScrollTest, EachBarActionArrivesAsItsCodeAndOnlyTheWindowMovesTheBar) {
    BarWindow w;
    ASSERT_TRUE(w.create(ui::WindowKind::TopLevel, gfx::Rect{0, 0, 200, 150}));
    w.setScrollBarStyle(true, true);
    w.setScrollInfo(ScrollBar::Vertical, ui::ScrollInfo{0, 100, 10, 50});
    w.setScrollInfo(ScrollBar::Horizontal, ui::ScrollInfo{0, 400, 100, 7});
    w.show();
    ui::InputDriver input;
    const struct {
        int code;
        std::vector<std::pair<int, int>> expected;
    } cases[] = {
        {sb::kLineUp, {{sb::kLineUp, 50}, {sb::kEndScroll, 0}}},
        {sb::kLineDown, {{sb::kLineDown, 50}, {sb::kEndScroll, 0}}},
        {sb::kPageUp, {{sb::kPageUp, 50}, {sb::kEndScroll, 0}}},
        {sb::kPageDown, {{sb::kPageDown, 50}, {sb::kEndScroll, 0}}},
        {sb::kTop, {{sb::kTop, 50}, {sb::kEndScroll, 0}}},
        {sb::kBottom, {{sb::kBottom, 50}, {sb::kEndScroll, 0}}},
    };
    for (const auto& c : cases) {
        w.vertical.clear();
        input.scroll(w, ScrollBar::Vertical, c.code);
        EXPECT_EQ(w.vertical, c.expected) << c.code;
        EXPECT_EQ(w.scrollPos(ScrollBar::Vertical), 50) << c.code;
    }
    // The thumb dragged to 70 and dropped: track, then position, with the track position.
    w.vertical.clear();
    input.scroll(w, ScrollBar::Vertical, sb::kThumbTrack, 70);
    EXPECT_EQ(w.scrollInfo(ScrollBar::Vertical).trackPos, 70);
    input.scroll(w, ScrollBar::Vertical, sb::kThumbPosition, 70);
    EXPECT_EQ(w.vertical, (std::vector<std::pair<int, int>>{
                              {sb::kThumbTrack, 70}, {sb::kThumbPosition, 70}, {sb::kEndScroll, 0}}));
    EXPECT_EQ(w.scrollPos(ScrollBar::Vertical), 50);
    input.scroll(w, ScrollBar::Horizontal, sb::kLineDown);
    EXPECT_EQ(w.horizontal, (std::vector<std::pair<int, int>>{{sb::kLineDown, 7}, {sb::kEndScroll, 0}}));
    // Disabled arrows send nothing.
    w.enableScrollBar(ScrollBar::Vertical, false);
    w.vertical.clear();
    input.scroll(w, ScrollBar::Vertical, sb::kLineDown);
    EXPECT_TRUE(w.vertical.empty());
    EXPECT_FALSE(w.isScrollBarEnabled(ScrollBar::Vertical));
}

TEST_F(ScrollTest, PositionsKeepToTheRangeAndBarsShowOnlyWhenNeeded) {
    BarWindow w;
    ASSERT_TRUE(w.create(ui::WindowKind::TopLevel, gfx::Rect{0, 0, 200, 150}));
    w.setScrollBarStyle(false, true);
    w.show();
    const ui::ScrollBarMetrics metrics = ui::scrollBarMetrics();
    ASSERT_GT(metrics.verticalWidth, 0);
    EXPECT_FALSE(w.isScrollBarShown(ScrollBar::Vertical));  // an empty range
    EXPECT_EQ(w.clientRect(), (gfx::Rect{0, 0, 200, 150}));
    w.sizes.clear();
    w.setScrollInfo(ScrollBar::Vertical, ui::ScrollInfo{0, 99, 10, 500});
    EXPECT_TRUE(w.isScrollBarShown(ScrollBar::Vertical));
    EXPECT_EQ(w.clientRect(), (gfx::Rect{0, 0, 200 - metrics.verticalWidth, 150}));
    EXPECT_EQ(w.sizes, (std::vector<gfx::Size>{{200 - metrics.verticalWidth, 150}}));
    // The last page ends at the range's end.
    EXPECT_EQ(w.scrollPos(ScrollBar::Vertical), 90);
    EXPECT_EQ(w.setScrollPos(ScrollBar::Vertical, -4), 90);
    EXPECT_EQ(w.scrollPos(ScrollBar::Vertical), 0);
    // A page covering the range hides the bar and gives the width back.
    w.setScrollInfo(ScrollBar::Vertical, ui::ScrollInfo{0, 99, 100, 0});
    EXPECT_FALSE(w.isScrollBarShown(ScrollBar::Vertical));
    EXPECT_EQ(w.clientRect().width(), 200);
    // Without the style a range shows nothing.
    w.setScrollRange(ScrollBar::Horizontal, 0, 1000);
    EXPECT_FALSE(w.isScrollBarShown(ScrollBar::Horizontal));
}

TEST_F(ScrollTest, ScrollViewStepsClampsAndDrawsAtItsPosition) {
    // A 1000 x 800 area with a black marker at (200, 300).
    class Area : public ui::ScrollView {
    public:
        using ui::ScrollView::ScrollView;

    protected:
        void onDraw(gfx::DC& dc) override {
            dc.fillRect(gfx::Rect{0, 0, 1000, 800}, gfx::rgb(255, 255, 255));
            dc.fillRect(gfx::Rect{200, 300, 210, 310}, gfx::rgb(0, 0, 0));
        }
    };
    Area view;
    ASSERT_TRUE(view.create(ui::WindowKind::TopLevel, gfx::Rect{0, 0, 300, 200}));
    view.setScrollSizes(gfx::Size{1000, 800}, gfx::Size{100, 80}, gfx::Size{10, 8});
    view.show();
    const gfx::Rect client = view.clientRect();
    EXPECT_TRUE(view.isScrollBarShown(ScrollBar::Vertical));
    EXPECT_TRUE(view.isScrollBarShown(ScrollBar::Horizontal));
    EXPECT_EQ(client.width(), 300 - ui::scrollBarMetrics().verticalWidth);

    ui::InputDriver input;
    input.scroll(view, ScrollBar::Vertical, sb::kLineDown);
    EXPECT_EQ(view.scrollPosition(), (gfx::Point{0, 8}));
    input.scroll(view, ScrollBar::Vertical, sb::kPageDown);
    EXPECT_EQ(view.scrollPosition(), (gfx::Point{0, 88}));
    input.scroll(view, ScrollBar::Horizontal, sb::kThumbTrack, 150);
    input.scroll(view, ScrollBar::Horizontal, sb::kThumbPosition, 150);
    EXPECT_EQ(view.scrollPosition(), (gfx::Point{150, 88}));

    view.scrollToPosition(gfx::Point{150, 250});
    view.updateWindow();
    EXPECT_EQ(view.grab().pixel(55, 55), gfx::rgb(0, 0, 0));
    EXPECT_EQ(view.grab().pixel(45, 55), gfx::rgb(255, 255, 255));
    // As far as the area goes, no further.
    view.scrollToPosition(gfx::Point{5000, 5000});
    EXPECT_EQ(view.scrollPosition(), (gfx::Point{1000 - client.width(), 800 - client.height()}));
    input.scroll(view, ScrollBar::Vertical, sb::kTop);
    EXPECT_EQ(view.scrollPosition().y, 0);
}

// The wheel scrolls three lines a notch, at most a page, down the vertical range (along the
// horizontal one when there is no vertical one); fine steps add up to whole lines; a view
// without a range passes the wheel to its parent.
TEST_F(ScrollTest, TheWheelScrollsThreeLinesANotch) {
    class Parent : public ui::Window {
    public:
        int wheels = 0;

    protected:
        bool onMouseWheel(int, gfx::Point, unsigned) override {
            ++wheels;
            return true;
        }
    };
    Parent parent;
    ASSERT_TRUE(parent.create(ui::WindowKind::TopLevel, gfx::Rect{0, 0, 400, 300}));
    ui::ScrollView view(&parent);
    ASSERT_TRUE(view.create(ui::WindowKind::Child, gfx::Rect{0, 0, 300, 200}));
    parent.show();
    ui::InputDriver input;
    const gfx::Point at{50, 50};

    view.setScrollSizes(gfx::Size{200, 1000}, gfx::Size{0, 25}, gfx::Size{0, 10});
    input.wheel(view, at, -120);
    EXPECT_EQ(view.scrollPosition(), (gfx::Point{0, 25})) << "three lines, but no more than a page";
    view.setScrollSizes(gfx::Size{200, 1000}, gfx::Size{0, 100}, gfx::Size{0, 10});
    input.wheel(view, at, -120);
    EXPECT_EQ(view.scrollPosition(), (gfx::Point{0, 55}));
    for (int i = 0; i < 4; ++i) input.wheel(view, at, -30);  // a notch in fine steps
    EXPECT_EQ(view.scrollPosition(), (gfx::Point{0, 85}));
    input.wheel(view, at, 240);
    EXPECT_EQ(view.scrollPosition(), (gfx::Point{0, 25}));
    input.wheel(view, at, 1200);
    EXPECT_EQ(view.scrollPosition(), (gfx::Point{0, 0}));
    EXPECT_EQ(parent.wheels, 0);

    // Only a horizontal range: the wheel moves along it.
    view.setScrollSizes(gfx::Size{1000, 100}, gfx::Size{100, 0}, gfx::Size{20, 0});
    input.wheel(view, at, -120);
    EXPECT_EQ(view.scrollPosition(), (gfx::Point{60, 0}));
    // No range at all: the parent gets the wheel.
    view.setScrollSizes(gfx::Size{100, 100});
    input.wheel(view, at, -120);
    EXPECT_EQ(parent.wheels, 1);
}

// A window page set before the window has its size follows the size it gets: the bar's page,
// the wheel (three lines a notch, at most a page) and the line default all take the client area
// at the time of the scroll. A wheel turned over a scroll bar scrolls as it does over the window.
TEST_F(ScrollTest, AWindowPageFollowsTheClientAreaAtEachScroll) {
    ui::Window parent;
    ASSERT_TRUE(parent.create(ui::WindowKind::TopLevel, gfx::Rect{0, 0, 500, 700}));
    ui::ScrollView view(&parent);
    ASSERT_TRUE(view.create(ui::WindowKind::Child, gfx::Rect{0, 0, 0, 0}));
    view.setScrollSizesWithWindowPage(gfx::Size{300, 5000}, gfx::Size{0, 16});
    view.moveWindow(gfx::Rect{0, 0, 400, 300});
    parent.show();
    ASSERT_TRUE(view.isScrollBarShown(ScrollBar::Vertical));
    const int height = view.clientRect().height();
    ASSERT_EQ(height, 300);
    ui::InputDriver input;
    const gfx::Point at{50, 50};

    input.wheel(view, at, -120);
    EXPECT_EQ(view.scrollPosition().y, 48) << "three lines of 16";
    input.scroll(view, ScrollBar::Vertical, sb::kPageDown);
    EXPECT_EQ(view.scrollPosition().y, 48 + height);
    input.scroll(view, ScrollBar::Vertical, sb::kPageUp);
    EXPECT_EQ(view.scrollPosition().y, 48);
    // Over the bar, the wheel is the window's, not the bar's step of one.
    const gfx::Point overBar{view.clientRect().width() + ui::scrollBarMetrics().verticalWidth / 2, 150};
    input.wheel(view, overBar, -120);
    EXPECT_EQ(view.scrollPosition().y, 96);

    // Resized, the view pages by its new height; a notch is still no more than a page.
    view.moveWindow(gfx::Rect{0, 0, 400, 30});
    input.scroll(view, ScrollBar::Vertical, sb::kPageDown);
    EXPECT_EQ(view.scrollPosition().y, 126);
    input.wheel(view, gfx::Point{50, 10}, -120);
    EXPECT_EQ(view.scrollPosition().y, 156);
    // An empty line is a tenth of the page as it is now; the horizontal page is the width.
    view.setScrollSizesWithWindowPage(gfx::Size{3000, 5000});
    view.moveWindow(gfx::Rect{0, 0, 400, 300});
    const gfx::Rect client = view.clientRect();
    input.scroll(view, ScrollBar::Vertical, sb::kLineDown);
    EXPECT_EQ(view.scrollPosition().y, 156 + client.height() / 10);
    input.scroll(view, ScrollBar::Horizontal, sb::kPageDown);
    EXPECT_EQ(view.scrollPosition().x, client.width());
}
