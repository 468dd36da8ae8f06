#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gfx/Image.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "platform/ui/controls/ComboBox.h"
#include "platform/ui/frame/StatusBar.h"
#include "platform/ui/window/InputDriver.h"
#include "printing/preview/PreviewStatusBar.h"
#include "printing/preview/PreviewToolbar.h"

namespace gfx = plat::gfx;
namespace ui = plat::ui;

namespace {

// A window that records the mouse presses it hears.
class RecordingWindow : public ui::Window {
public:
    int presses = 0;

protected:
    void onMouseDown(ui::MouseButton, gfx::Point, unsigned) override { ++presses; }
};

class PreviewBarsTest : public ::testing::Test {
protected:
    PreviewBarsTest() { ui::ensureApplication(); }

    void SetUp() override {
        ASSERT_TRUE(host.create(ui::WindowKind::TopLevel, {40, 40, 640, 440}, "Print Preview"));
        host.show();
    }

    // The zoom box's entries, the selected one in brackets.
    static std::string entries(const ui::ComboBox& zoom) {
        std::string text;
        for (int i = 0; i < zoom.count(); ++i) {
            const std::string entry = zoom.itemText(i);
            text += (text.empty() ? "" : " ") + (i == zoom.curSel() ? "[" + entry + "]" : entry);
        }
        return text;
    }

    RecordingWindow host;
};

TEST_F(PreviewBarsTest, ZoomBoxListsThePresetsWithThePercentageInOrder) {
    CPreviewToolbarVX bar;
    ASSERT_TRUE(bar.CreateBar(&host));
    const struct {
        int percent;
        const char* entries;
    } cases[] = {
        {100, "50% 75% 87% [100%] 125% 150% 200%"},
        {60, "50% [60%] 75% 87% 100% 125% 150% 200%"},
        {25, "[25%] 50% 75% 87% 100% 125% 150% 200%"},
        {250, "50% 75% 87% 100% 125% 150% 200%"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.percent);
        bar.ShowZoomPercent(c.percent);
        EXPECT_EQ(entries(bar.GetZoomBox()), c.entries);
    }
}

TEST_F(PreviewBarsTest, ButtonsInTheirOrderWithWidthsByCommandAndTips) {
    CPreviewToolbarVX transcript;
    ASSERT_TRUE(transcript.CreateBar(&host));
    transcript.moveWindow({0, 0, 600, 26});
    std::vector<int> ids;
    std::vector<int> widths;
    int right = -1;
    for (const ui::ToolControl& c : transcript.controls()) {
        ids.push_back(c.id());
        widths.push_back(c.rect().width());
        EXPECT_GE(c.rect().left, right) << c.id();
        right = c.rect().right;
    }
    EXPECT_EQ(ids, (std::vector<int>{50, 51, 52, 59, 60, 61, 53, 54, 55, 56, 59}));
    // Only the first separator with command 59 gets its 12 pixels; the last keeps the default.
    EXPECT_EQ(widths[2], 40);
    EXPECT_EQ(widths[3], 12);
    EXPECT_EQ(widths[4], 64);
    EXPECT_EQ(widths[5], 12);
    EXPECT_LT(widths[10], 12);
    EXPECT_EQ(widths[0], widths[6]);
    EXPECT_EQ(transcript.control(50).tooltip(), "Print");
    EXPECT_EQ(transcript.control(54).tooltip(), "Previous Page");
    EXPECT_EQ(transcript.control(60).tooltip(), "Zoom");
    EXPECT_FALSE(transcript.control(59).isEnabled());

    CImagePreviewToolbar image;
    ASSERT_TRUE(image.CreateBar(&host));
    ids.clear();
    for (const ui::ToolControl& c : image.controls()) ids.push_back(c.id());
    EXPECT_EQ(ids, (std::vector<int>{50, 51, 59, 60, 61, 53, 54, 55, 56, 0, 5002, 5000, 5001, 0, 52}));
    EXPECT_EQ(image.control(5002).tooltip(), "Best Fit");
    EXPECT_EQ(image.control(5001).tooltip(), "Zoom Out");
}

TEST_F(PreviewBarsTest, CloseCaptionIsDrawnCentredOverItsButton) {
    CPreviewToolbarVX bar;
    ASSERT_TRUE(bar.CreateBar(&host));
    bar.moveWindow({0, 0, 600, 26});
    bar.repaintNow();
    const gfx::Image shot = bar.grab();
    const gfx::Rect close = bar.control(52).rect();
    int dark = 0;
    int left = close.right;
    int right = close.left;
    for (int y = close.top; y < close.bottom; ++y) {
        for (int x = close.left; x < close.right; ++x) {
            if (gfx::redOf(shot.pixel(x, y)) < 80) {
                ++dark;
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    }
    EXPECT_GT(dark, 20);
    // Centred: about as much room on either side of the caption.
    EXPECT_LE(std::abs((left - close.left) - (close.right - 1 - right)), 3);
}

TEST_F(PreviewBarsTest, BestFitIsCheckedWhileOnAndNeverDisabled) {
    CImagePreviewToolbar bar;
    ASSERT_TRUE(bar.CreateBar(&host));
    bar.EnableButton(5002, false);
    bar.SetBestFitState(true);
    EXPECT_TRUE(bar.control(5002).isChecked());
    EXPECT_TRUE(bar.control(5002).isEnabled());
    bar.SetBestFitState(false);
    EXPECT_FALSE(bar.control(5002).isChecked());
    EXPECT_TRUE(bar.control(5002).isEnabled());
}

TEST_F(PreviewBarsTest, HeightsWithoutWindowsAndMeasuredOnce) {
    CPreviewStatusBar status;
    EXPECT_EQ(status.GetHeight(), 22);
    ASSERT_TRUE(status.Create(&host));
    EXPECT_EQ(status.GetWindow()->barId(), 501);
    EXPECT_TRUE(status.GetWindow()->hasSizeGrip());
    EXPECT_EQ(status.GetPartWidth(), host.clientRect().width());

    CPreviewToolbarVX bar;
    ASSERT_TRUE(bar.CreateBar(&host));
    bar.moveWindow({0, 0, 600, 0});
    EXPECT_EQ(bar.GetHeight(), 26);
    bar.moveWindow({0, 0, 600, 40});
    EXPECT_EQ(bar.GetHeight(), 26) << "measured once";
}

TEST_F(PreviewBarsTest, StatusBarShowsThePageCounterAndEatsLeftClicks) {
    CPreviewStatusBar status;
    ASSERT_TRUE(status.Create(&host));
    status.GetWindow()->moveWindow({0, 370, 600, 392});
    status.SetPageText(12, 3, 40);
    EXPECT_EQ(status.GetWindow()->text(0), " Page 12 (3 of 40)");
    status.SetPageText(0, 1, 40);
    EXPECT_EQ(status.GetWindow()->text(0), " Cover page (1 of 40)") << "a page without a number";

    const gfx::Rect before = host.windowRect();
    ui::InputDriver input;
    const gfx::Rect grip = status.GetWindow()->sizeGripRect();
    input.press(*status.GetWindow(), {grip.left + 2, grip.top + 2});
    input.moveTo(*status.GetWindow(), {grip.left + 40, grip.top + 30});
    input.release(*status.GetWindow(), {grip.left + 40, grip.top + 30});
    input.click(*status.GetWindow(), {20, 10});
    EXPECT_EQ(host.presses, 0);
    EXPECT_EQ(host.windowRect(), before) << "the size grip never saw the press";
}

}  // namespace
