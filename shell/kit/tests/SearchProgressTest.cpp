#include <gtest/gtest.h>

#include "platform/ui/Application.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialog.h"
#include "shell/kit/GenericProgress.h"
#include "shell/kit/SearchProgress.h"

namespace gfx = plat::gfx;
namespace ui = plat::ui;

namespace {

class SearchProgressTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui::ensureApplication();
        CSearchProgress::SetClock([this] { return now; });
        CGenericProgress::PumpThrottle().SetClock([this] { return now; });
        ASSERT_TRUE(owner.create(ui::WindowKind::TopLevel, gfx::Rect{100, 100, 700, 500}, "Owner"));
        owner.show();
        ui::processEvents();
    }
    void TearDown() override {
        CSearchProgress::SetClock(nullptr);
        CSearchProgress::SetShownHook(nullptr);
        CGenericProgress::PumpThrottle().SetClock(nullptr);
    }

    std::uint64_t now = 90000;
    ui::Window owner;
};

}  // namespace

// Half a second of steps shows nothing; the first step after it shows the dialog with Cancel
// and the bar at the step reached, once, and later steps move the bar.
TEST_F(SearchProgressTest, DialogAppearsOnlyAfterHalfASecond) {
    int shown = 0;
    CSearchProgress::SetShownHook([&shown](CSearchProgress&) { ++shown; });
    CSearchProgress progress(&owner);
    for (std::size_t step = 1; step <= 5; ++step) {
        now += 100;  // 500 ms in all: not more than half a second
        EXPECT_TRUE(progress.Step(step, 40));
    }
    EXPECT_EQ(progress.GetDialog(), nullptr);
    EXPECT_EQ(shown, 0);
    now += 1;
    EXPECT_TRUE(progress.Step(6, 40));
    ui::Dialog* dialog = progress.GetDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(dialog->control(ui::IDCANCEL).isVisible());
    EXPECT_EQ(dialog->item<ui::ProgressBar>(6869).pos(), 6);
    now += 200;
    EXPECT_TRUE(progress.Step(30, 40));
    EXPECT_EQ(progress.GetDialog(), dialog);
    EXPECT_EQ(dialog->item<ui::ProgressBar>(6869).pos(), 30);
    EXPECT_EQ(shown, 1);
}

// Messages waiting for the window run from the steps (at most once per 100 ms); Cancel pressed
// from one of them makes the next step answer false, and every step after it.
TEST_F(SearchProgressTest, CancelPressedWhileSteppingStopsTheSearch) {
    CSearchProgress progress(&owner);
    int delivered = 0;
    owner.onMessage(0x7002, [&](std::uintptr_t, std::intptr_t) {
        ++delivered;
        if (delivered == 2) progress.GetDialog()->control(ui::IDCANCEL).click();
        return 0;
    });
    now += 600;
    EXPECT_TRUE(progress.Step(1, 10'000'000'000ull));  // shows the dialog; a count beyond int is scaled
    owner.postMessage(0x7002);
    now += 50;
    EXPECT_TRUE(progress.Step(2, 10'000'000'000ull));
    EXPECT_EQ(delivered, 0);  // within 100 ms of the last pump
    now += 101;
    EXPECT_TRUE(progress.Step(3, 10'000'000'000ull));
    EXPECT_EQ(delivered, 1);
    EXPECT_FALSE(progress.IsCancelled());
    owner.postMessage(0x7002);
    now += 101;
    EXPECT_FALSE(progress.Step(4, 10'000'000'000ull));
    EXPECT_EQ(delivered, 2);
    EXPECT_TRUE(progress.IsCancelled());
    now += 101;
    EXPECT_FALSE(progress.Step(5, 10'000'000'000ull));
}
