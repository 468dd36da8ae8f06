/*
 * Checks the check box cell by its pixels, and the tracker by its hit codes, its drawing and whole
 * simulated drags. The drawing tests paint on a white image and read pixels back, so whatever is
 * not white counts as ink. The drag tests hand their mouse steps to duringNextMouseLoop before
 * they call track or trackRubberBand, because those calls return only when their modal loop has
 * ended.
 */
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "platform/gfx/DC.h"
#include "platform/gfx/tests/PixelCount.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "platform/ui/draw/CheckBoxCell.h"
#include "platform/ui/draw/RectTracker.h"
#include "platform/ui/window/InputDriver.h"

namespace gfx = plat::gfx;
namespace ui = plat::ui;
using ui::RectTracker;

namespace {

class DrawTest : public ::testing::Test {
protected:
    // The check box code asks QApplication for its style and palette, and the trackers run on real
    // windows, so the application must exist before each test.
    void SetUp() override { ui::ensureApplication(); }
};

constexpr gfx::Color kWhite = gfx::rgb(255, 255, 255);

// The cell's pixels as one comparable list.
std::vector<gfx::Color> pixels(const gfx::Image& image, const gfx::Rect& r) {
    // Pixels are listed row by row without the width, so only lists taken from equal rectangles
    // compare meaningfully.
    std::vector<gfx::Color> result;
    for (int y = r.top; y < r.bottom; ++y) {
        for (int x = r.left; x < r.right; ++x) result.push_back(image.pixel(x, y));
    }
    return result;
}

gfx::Rect inkBounds(const gfx::Image& image, const gfx::Rect& r) {
    // Starts inside out, so that the first ink pixel sets all four sides; an area without ink
    // returns this inverted rectangle. Right and bottom are exclusive, hence the + 1 below.
    gfx::Rect bounds{r.right, r.bottom, r.left, r.top};
    for (int y = r.top; y < r.bottom; ++y) {
        for (int x = r.left; x < r.right; ++x) {
            if (image.pixel(x, y) == kWhite) continue;
            bounds.left = std::min(bounds.left, x);
            bounds.top = std::min(bounds.top, y);
            bounds.right = std::max(bounds.right, x + 1);
            bounds.bottom = std::max(bounds.bottom, y + 1);
        }
    }
    return bounds;
}

}  // namespace

TEST_F(DrawTest, CheckBoxCellsDifferByStateAndEnablingAndSitCentred) {
    const gfx::Size box = ui::checkBoxSize();
    // The middle area checked below is inset by 3 on each side, so a box of 6 or less would leave
    // nothing to look at.
    ASSERT_GT(box.cx, 6);
    const gfx::Rect cell{0, 0, 40, 24};
    // Equal pictures collapse into one entry, so the final count of six proves that no two
    // combinations of state and enabling look alike.
    std::set<std::vector<gfx::Color>> seen;
    for (bool enabled : {true, false}) {
        for (ui::CheckState state :
             {ui::CheckState::Unchecked, ui::CheckState::Checked, ui::CheckState::Mixed}) {
            gfx::Image image(40, 24);
            image.fill(kWhite);
            gfx::DC dc(image);
            ui::drawCheckBox(dc, cell, state, enabled);
            const gfx::Rect ink = inkBounds(image, cell);
            // Centred: as much room left as right, above as below (within a pixel).
            EXPECT_LE(std::abs(ink.left - (cell.right - ink.right)), 1);
            EXPECT_LE(std::abs(ink.top - (cell.bottom - ink.bottom)), 1);
            EXPECT_LE(ink.width(), box.cx);
            seen.insert(pixels(image, cell));
            // A tick leaves dark marks in the middle of an enabled box; a clear one none.
            const gfx::Rect middle{ink.left + 3, ink.top + 3, ink.right - 3, ink.bottom - 3};
            // The tick is tested for dark marks only when enabled, since a greyed one need not be
            // dark.
            if (enabled && state == ui::CheckState::Checked) {
                EXPECT_GT(gfxtest::darkPixels(image, middle, 100), 3);
            }
            if (state == ui::CheckState::Unchecked) {
                EXPECT_EQ(gfxtest::darkPixels(image, middle, 100), 0);
            }
        }
    }
    EXPECT_EQ(seen.size(), 6u);  // six different pictures
}

TEST_F(DrawTest, TrackerHandlesHitCodesAndCursors) {
    // Style 18: a dotted frame with the handles outside it.
    RectTracker tracker(gfx::Rect{50, 50, 150, 120}, RectTracker::kDottedLine | RectTracker::kResizeOutside);
    // The handles are 7 wide and lie outside, so the corner ones cover 43 to 49 and 150 to 156
    // across, and 43 to 49 and 120 to 126 down. The middle ones cover 96 to 102 across and 81 to
    // 87 down, which takes in the points at 100 and 85.
    const struct {
        gfx::Point at;
        int hit;
        ui::Cursor::Shape cursor;
    } cases[] = {
        {{45, 45}, RectTracker::kHitTopLeft, ui::Cursor::Shape::SizeNWSE},
        {{154, 45}, RectTracker::kHitTopRight, ui::Cursor::Shape::SizeNESW},
        {{154, 124}, RectTracker::kHitBottomRight, ui::Cursor::Shape::SizeNWSE},
        {{45, 124}, RectTracker::kHitBottomLeft, ui::Cursor::Shape::SizeNESW},
        {{100, 45}, RectTracker::kHitTop, ui::Cursor::Shape::SizeNS},
        {{154, 85}, RectTracker::kHitRight, ui::Cursor::Shape::SizeWE},
        {{100, 124}, RectTracker::kHitBottom, ui::Cursor::Shape::SizeNS},
        {{45, 85}, RectTracker::kHitLeft, ui::Cursor::Shape::SizeWE},
        {{100, 85}, RectTracker::kHitMiddle, ui::Cursor::Shape::SizeAll},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(tracker.hitTest(c.at), c.hit) << c.at.x << "," << c.at.y;
        // Asserted, because the next line dereferences the cursor.
        ASSERT_TRUE(tracker.cursorAt(c.at).has_value());
        EXPECT_EQ(tracker.cursorAt(c.at)->shape, c.cursor);
    }
    EXPECT_EQ(tracker.hitTest(gfx::Point{10, 10}), RectTracker::kHitNothing);
    EXPECT_FALSE(tracker.cursorAt(gfx::Point{10, 10}).has_value());
    // A small rectangle has no middle handles: its sides give them no room.
    RectTracker small(gfx::Rect{50, 50, 70, 70}, RectTracker::kDottedLine | RectTracker::kResizeOutside);
    // The point would lie on a top handle covering 56 to 62 across and 43 to 49 down. The side of
    // 20 is shorter than the room of 21, so that handle is absent, and the point is outside the
    // rectangle too.
    EXPECT_EQ(small.hitTest(gfx::Point{60, 45}), RectTracker::kHitNothing);

    gfx::Image image(200, 200);
    image.fill(kWhite);
    gfx::DC dc(image);
    tracker.draw(dc);
    EXPECT_EQ(image.pixel(45, 45), gfx::rgb(0, 0, 0));  // a handle
    EXPECT_EQ(image.pixel(50, 50), gfx::rgb(0, 0, 0));  // the dotted frame ...
    EXPECT_EQ(image.pixel(51, 50), kWhite);             // ... every other pixel
    EXPECT_EQ(image.pixel(100, 85), kWhite);            // the inside is left alone
}

TEST_F(DrawTest, TrackerMovesSizesAndRubberBandsInAModalMouseLoop) {
    class Canvas : public ui::Window {
    public:
        int downs = 0;

    protected:
        void onMouseDown(ui::MouseButton, gfx::Point, unsigned) override { ++downs; }
        // The white background is what the later pixel check expects to find where the feedback
        // frame was.
        void onPaint(gfx::DC& dc) override { dc.fillRect(clientRect(), kWhite); }
    };
    Canvas canvas;
    ASSERT_TRUE(canvas.create(ui::WindowKind::TopLevel, gfx::Rect{100, 100, 400, 400}));
    canvas.show();
    ui::InputDriver input;

    // Sizing by the bottom-right handle.
    RectTracker tracker(gfx::Rect{50, 50, 150, 120}, RectTracker::kDottedLine | RectTracker::kResizeOutside);
    // These steps are only stored here and run once track has entered its loop.
    input.duringNextMouseLoop([&] {
        input.moveTo(canvas, gfx::Point{180, 150});
        input.moveTo(canvas, gfx::Point{200, 160});
        input.release(canvas, gfx::Point{200, 160});
    });
    EXPECT_TRUE(tracker.track(canvas, gfx::Point{154, 124}));
    // From the press at 154, 124 to the release at 200, 160 the travel is 46 and 36, so the right
    // edge goes from 150 to 196 and the bottom from 120 to 156. The earlier move to 180, 150
    // leaves no trace.
    EXPECT_EQ(tracker.rect, (gfx::Rect{50, 50, 196, 156}));
    EXPECT_FALSE(canvas.hasCapture());
    EXPECT_EQ(canvas.grab().pixel(50, 50), kWhite);  // the feedback frame is gone

    // Moving from inside; a release where it started changes nothing.
    input.duringNextMouseLoop([&] { input.release(canvas, gfx::Point{100, 80}); });
    EXPECT_FALSE(tracker.track(canvas, gfx::Point{100, 80}));
    input.duringNextMouseLoop([&] {
        input.moveTo(canvas, gfx::Point{90, 70});
        input.release(canvas, gfx::Point{90, 70});
    });
    EXPECT_TRUE(tracker.track(canvas, gfx::Point{100, 80}));
    // A travel of -10 both ways shifts all four edges, so the size of 146 by 106 is kept.
    EXPECT_EQ(tracker.rect, (gfx::Rect{40, 40, 186, 146}));

    // Escape cancels and keeps the rectangle.
    input.duringNextMouseLoop([&] {
        // The rectangle is really moved before Escape comes, so the test shows that a change
        // already made is thrown away.
        input.moveTo(canvas, gfx::Point{10, 10});
        input.keyDown(canvas, ui::vk::kEscape);
    });
    EXPECT_FALSE(tracker.track(canvas, gfx::Point{100, 80}));
    EXPECT_EQ(tracker.rect, (gfx::Rect{40, 40, 186, 146}));
    EXPECT_EQ(canvas.downs, 0);  // the window's own handlers never saw the drags

    // A rubber band dragged up and left comes out normalised.
    RectTracker band;
    input.duringNextMouseLoop([&] {
        input.moveTo(canvas, gfx::Point{20, 30});
        input.release(canvas, gfx::Point{20, 30});
    });
    // The band starts as an empty rectangle at 60, 90 and its bottom-right corner is pulled to 20,
    // 30. Inverting is allowed by default here, so the edges cross freely and are put in order at
    // the end.
    EXPECT_TRUE(band.trackRubberBand(canvas, gfx::Point{60, 90}));
    EXPECT_EQ(band.rect, (gfx::Rect{20, 30, 60, 90}));
    input.duringNextMouseLoop([&] { input.release(canvas, gfx::Point{60, 90}); });
    // Released at the press point, the band stays empty. The rectangle left by the previous band
    // does not matter, as each call starts afresh.
    EXPECT_FALSE(band.trackRubberBand(canvas, gfx::Point{60, 90}));
}

TEST_F(DrawTest, TrackerHookKeepsEdgesWhileTheRectangleChanges) {
    // A size tracker that lets only the left and top edges move.
    class LeftTopOnly : public RectTracker {
    public:
        using RectTracker::RectTracker;
        gfx::Rect start;
        int calls = 0;

    protected:
        // The hook gets the rectangle by reference and puts back the two edges that must not move,
        // so both the feedback frame and the final result follow it.
        void adjustRect(int, gfx::Rect& r) override {
            ++calls;
            r.right = start.right;
            r.bottom = start.bottom;
        }
    };
    ui::Window canvas;
    ASSERT_TRUE(canvas.create(ui::WindowKind::TopLevel, gfx::Rect{100, 100, 400, 400}));
    canvas.show();
    ui::InputDriver input;
    LeftTopOnly tracker(gfx::Rect{50, 50, 150, 120}, RectTracker::kSolidLine | RectTracker::kResizeInside);
    // The hook reads start, so it has to be set before tracking begins.
    tracker.start = tracker.rect;
    input.duringNextMouseLoop([&] {
        input.moveTo(canvas, gfx::Point{90, 70});
        input.release(canvas, gfx::Point{90, 70});
    });
    EXPECT_TRUE(tracker.track(canvas, gfx::Point{100, 80}));  // moving from the middle
    // The travel of -10 alone would give 40, 40, 140, 110; the hook restores the right edge to 150
    // and the bottom to 120, so a move turns into sizing.
    EXPECT_EQ(tracker.rect, (gfx::Rect{40, 40, 150, 120}));
    // The count depends on how many mouse steps are delivered, so only a lower bound is checked.
    EXPECT_GE(tracker.calls, 1);
}
