/*
 * Checks, on real windows, that the frame keeps a 20-pixel strip above its child and writes the
 * shown page range into it. The one test nests a preview in the frame and the frame in a top-level
 * window, then changes the page range or the size, lets the events run, and reads geometry or
 * grabbed pixels. The helper reduces a grabbed image to one column number, so two captions can be
 * compared by width whatever the font.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "importlib/wizard/pages/PreviewTxFrame.h"
#include "platform/gfx/Color.h"
#include "platform/gfx/Image.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"

namespace ui = plat::ui;
namespace gfx = plat::gfx;

namespace {

// The rightmost inked column of the strip's left third (where the shown pages are written).
int inkRight(const gfx::Image& image) {
    // Stays -1 when nothing but white is found, so a blank strip fails the "greater than 4" check
    // below.
    int right = -1;
    // Rows and columns start at 2 to pass over the black outline. A 400-pixel image is scanned
    // over columns 2 to 132.
    for (int y = 2; y < 18; ++y)
        for (int x = 2; x < image.width() / 3; ++x)
            if (image.pixel(x, y) != gfx::rgb(255, 255, 255)) right = std::max(right, x);
    return right;
}

}  // namespace

TEST(PreviewTxFrameTest, StripShowsThePagesAndTheChildStaysBelowItOnResize) {
    ui::ensureApplication();
    ui::Window top;
    ASSERT_TRUE(top.create(ui::WindowKind::TopLevel, {0, 0, 420, 300}));
    impora::CPreviewTxFrame frame(&top);
    ASSERT_TRUE(frame.create(ui::WindowKind::Child, {10, 10, 410, 210}));
    ui::Window preview(&frame);
    ASSERT_TRUE(preview.create(ui::WindowKind::Child, {0, 0, 50, 50}));
    frame.SetChild(&preview);
    top.show();
    frame.show();
    preview.show();
    ui::processEvents();
    // The frame is 400 by 200, so the child's created size of 50 by 50 gives way to 400 by 200 -
    // 20 = 180.
    EXPECT_EQ(preview.clientRect().width(), 400);
    EXPECT_EQ(preview.clientRect().height(), 180);

    frame.m_nFirstPageNumber = 1;
    frame.m_nLinesPerPage = 25;
    frame.SetPageRange(3, 3);
    ui::processEvents();
    const gfx::Image one = frame.grab();
    ASSERT_EQ(one.width(), 400);
    // The strip is white inside its three-sided line.
    EXPECT_EQ(one.pixel(0, 10), gfx::rgb(0, 0, 0));
    EXPECT_EQ(one.pixel(399, 10), gfx::rgb(0, 0, 0));
    EXPECT_EQ(one.pixel(200, 0), gfx::rgb(0, 0, 0));
    EXPECT_EQ(one.pixel(2, 18), gfx::rgb(255, 255, 255));
    EXPECT_EQ(one.pixel(398, 18), gfx::rgb(255, 255, 255));

    // "Pages: 3-4" is written wider than "Page: 3".
    frame.SetPageRange(3, 4);
    ui::processEvents();
    const gfx::Image two = frame.grab();
    EXPECT_EQ(frame.m_nFirstShown, 3);
    EXPECT_EQ(frame.m_nLastShown, 4);
    ASSERT_GT(inkRight(one), 4);
    EXPECT_GT(inkRight(two), inkRight(one));

    // After a resize the preview is kept at (0, 20) with the frame's width.
    frame.moveWindow({10, 10, 310, 260});
    ui::processEvents();
    EXPECT_EQ(preview.clientRect().width(), 300);
    // The frame is now 250 high, which leaves 250 - 20 = 230.
    EXPECT_EQ(preview.clientRect().height(), 230);
    EXPECT_EQ(preview.windowRect().top - frame.windowRect().top, 20);
    EXPECT_EQ(preview.windowRect().left - frame.windowRect().left, 0);
}
