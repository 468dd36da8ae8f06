#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gfx/Color.h"
#include "platform/gfx/DC.h"
#include "platform/gfx/Font.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "platform/ui/window/InputDriver.h"
#include "shell/kit/controls/TipUI.h"

namespace ui = plat::ui;
namespace gfx = plat::gfx;

namespace {

// An owner that hands its mouse moves and timers to the tips and answers every request with
// the next text of a list ("-" shows nothing); the hot rectangle is 20 pixels each way.
class TipOwner : public ui::Window, public CTipHandler {
public:
    CTipUI tips;
    std::vector<std::string> answers;
    std::vector<gfx::Point> requests;
    int created = 0;
    int placed = 0;

    void OnTipRequest(int x, int y) override {
        requests.push_back({x, y});
        const std::string text = requests.size() <= answers.size() ? answers[requests.size() - 1] : "-";
        if (text != "-") tips.ShowTip(text, this, x + 4, y + 16, x - 20, y - 20, x + 20, y + 20);
    }
    void PaintTip(ui::Window&, gfx::DC&) override {}
    void OnTipCreated(ui::Window&) override { ++created; }
    void PlaceTip(ui::Window&) override { ++placed; }

protected:
    void onMouseMove(gfx::Point, unsigned) override { tips.TestMouse(); }
    void onTimer(int id) override {
        if (!tips.OnTipTimer(0, id)) ++foreignTimers;
    }

public:
    int foreignTimers = 0;
};

class TipUITest : public ::testing::Test {
protected:
    void SetUp() override {
        ui::ensureApplication();
        ASSERT_TRUE(owner.create(ui::WindowKind::TopLevel, gfx::Rect{100, 100, 500, 400}, "Owner"));
        owner.show();
        owner.tips.Init(&owner, &owner);
    }
    TipOwner owner;
    ui::InputDriver input;
};

}  // namespace

TEST_F(TipUITest, ARestingMouseShowsATipAndMovesLeavingTheHotRectangleAskForTheNextAtOnce) {
    owner.answers = {"Exhibit 12", ""};
    input.moveTo(owner, {50, 60});
    EXPECT_TRUE(owner.hasTimer(CTipUI::kRestTimer));
    EXPECT_TRUE(owner.requests.empty());
    input.moveTo(owner, {50, 60});  // resting: nothing new
    owner.fireTimer(CTipUI::kRestTimer);
    ASSERT_EQ(owner.requests.size(), 1u);
    const gfx::Point at = owner.clientToScreen({50, 60});
    EXPECT_EQ(owner.requests[0].x, at.x);
    EXPECT_EQ(owner.requests[0].y, at.y);
    ASSERT_TRUE(owner.tips.IsTipShown());
    EXPECT_TRUE(owner.tips.IsTipsMode());
    EXPECT_FALSE(owner.hasTimer(CTipUI::kRestTimer));
    EXPECT_EQ(owner.created, 1);
    EXPECT_EQ(owner.placed, 1);

    // Sized to the text in the dialogs' variable font, plus 6 by 2, and drawn pale yellow.
    ui::Window* tip = owner.tips.TipWindow();
    gfx::DC measure = tip->measuringDC();
    measure.selectFont(gfx::stockFont(gfx::StockFont::AnsiVar));
    const gfx::Size text = measure.textExtent("Exhibit 12");
    EXPECT_EQ(tip->clientRect().width(), text.cx + 6);
    EXPECT_EQ(tip->clientRect().height(), text.cy + 2);
    tip->repaintNow();
    const gfx::Image shot = tip->grab();
    ASSERT_EQ(shot.width(), text.cx + 6);
    // Inside the pop-up's one-pixel border.
    EXPECT_EQ(shot.pixel(shot.width() - 2, shot.height() - 2), gfx::rgb(255, 255, 224));
    bool inked = false;
    for (int x = 2; x < shot.width() - 2 && !inked; ++x)
        for (int y = 1; y < shot.height() - 1 && !inked; ++y)
            inked = (shot.pixel(x, y)) != gfx::rgb(255, 255, 224);
    EXPECT_TRUE(inked);

    // The mouse passes through the tip to the owner.
    EXPECT_EQ(ui::windowFromPoint(tip->clientToScreen({3, 3})), &owner);

    // Inside the hot rectangle the tip stays; x equal to its right edge removes it and asks
    // at once for the next, which shows an empty text at the default size.
    input.moveTo(owner, {69, 79});
    EXPECT_TRUE(owner.tips.IsTipShown());
    EXPECT_EQ(owner.requests.size(), 1u);
    input.moveTo(owner, {70, 60});
    ASSERT_EQ(owner.requests.size(), 2u);
    ASSERT_TRUE(owner.tips.IsTipShown());
    EXPECT_EQ(owner.tips.TipWindow()->clientRect().width(), 100);
    EXPECT_EQ(owner.tips.TipWindow()->clientRect().height(), 30);

    // y equal to bottom: the next request shows nothing; after 500 ms tips mode ends.
    const gfx::Rect hot = owner.tips.HotRect();
    const gfx::Point bottom = owner.screenToClient({hot.left + 1, hot.bottom});
    input.moveTo(owner, bottom);
    EXPECT_EQ(owner.requests.size(), 3u);
    EXPECT_FALSE(owner.tips.IsTipShown());
    EXPECT_TRUE(owner.tips.IsTipsMode());
    EXPECT_TRUE(owner.hasTimer(CTipUI::kTipsModeTimer));
    owner.fireTimer(CTipUI::kTipsModeTimer);
    EXPECT_FALSE(owner.tips.IsTipsMode());

    // Outside tips mode a move waits for the rest timer again.
    input.moveTo(owner, {200, 200});
    EXPECT_EQ(owner.requests.size(), 3u);
    EXPECT_TRUE(owner.hasTimer(CTipUI::kRestTimer));
}

TEST_F(TipUITest, OtherTimersAreLeftToTheOwnerAndHideTipEndsTipsMode) {
    EXPECT_FALSE(owner.tips.OnTipTimer(0, 3));
    EXPECT_TRUE(owner.tips.OnTipTimer(0, CTipUI::kTipsModeTimer));
    owner.setTimer(7, 500);
    owner.fireTimer(7);
    EXPECT_EQ(owner.foreignTimers, 1);

    owner.answers = {"Tip"};
    input.moveTo(owner, {30, 30});
    owner.fireTimer(CTipUI::kRestTimer);
    ASSERT_TRUE(owner.tips.IsTipShown());
    owner.tips.HideTip();
    EXPECT_FALSE(owner.tips.IsTipShown());
    EXPECT_FALSE(owner.tips.IsTipsMode());
}
