/*
 * Covers the dialog that polls a job until it ends, and the plain progress dialog that a caller
 * updates itself. FakeJob ends after a chosen number of polls, and the test driver acts inside the
 * modal loop, firing the poll timer or pressing buttons. A hand-moved tick source controls the
 * throttling of paints and event pumping. Both dialogs disable their owner while open, and the
 * tests check that it is enabled again afterwards.
 */
#include <gtest/gtest.h>

#include <QTimer>

#include "platform/ui/Application.h"
#include "platform/ui/TestDriver.h"
#include "shell/kit/LongProcessDlg.h"
#include "shell/kit/LongProcessProgress.h"
#include "tools/testsupport/TestEnvironment.h"

namespace gfx = plat::gfx;
namespace ui = plat::ui;

namespace {

// A job that finishes after a number of polls.
class FakeJob : public ILongProcess {
public:
    // The poll that reports the end is included in the count: with 3, two polls answer false and
    // the third true. With `starts` false the job refuses to start.
    FakeJob(int pollsToFinish, bool succeeds, bool starts = true)
        : m_pollsToFinish(pollsToFinish), m_succeeds(succeeds), m_starts(starts) {}
    bool Start() override { return m_starts; }
    bool Poll(bool& succeeded) override {
        // Until the job ends, `succeeded` is left untouched, so it has a meaning only when Poll
        // returns true.
        if (++polls < m_pollsToFinish) return false;
        succeeded = m_succeeds;
        return true;
    }
    void Stop() override { ++stops; }
    std::string GetDescription() override { return "Creating video clip..."; }
    int polls = 0;
    int stops = 0;

private:
    int m_pollsToFinish;
    bool m_succeeds;
    bool m_starts;
};

class LongProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui::ensureApplication();
        SetLongProcessTickSource([this] { return now; });
        ASSERT_TRUE(owner.create(ui::WindowKind::TopLevel, gfx::Rect{0, 0, 400, 300}, "Owner"));
        owner.show();
    }
    // The tick source captures the fixture and is kept outside it, so it must not stay behind.
    void TearDown() override { SetLongProcessTickSource(nullptr); }
    std::uint64_t now = 10000;
    ui::Window owner;
};

}  // namespace

TEST(ProgressFill, ClampsHalvesAndDividesLikeTheBar) {
    // A range of 0 counts as full, and positions outside the range are clamped. 2500 of 5000 on
    // 625 pixels fills 312 after cutting 312.5, and the percentage agrees with the pixels: 31200 /
    // 625 is 49, although the position alone would give 50.
    const struct {
        int pos, range, width, fill, percent;
    } cases[] = {
        {5, 0, 200, 200, 100},      {50, 10, 200, 200, 100}, {-3, 10, 200, 0, 0},
        {2500, 5000, 625, 312, 49}, {1, 3, 100, 33, 33},     {1000, 1000, 50, 50, 100},
    };
    for (const auto& c : cases) {
        const ProgressFill fill = ComputeProgressFill(c.pos, c.range, c.width);
        EXPECT_EQ(fill.fill, c.fill) << c.pos << "/" << c.range;
        EXPECT_EQ(fill.percent, c.percent) << c.pos << "/" << c.range;
    }
}

TEST_F(LongProcessTest, JobDialogPollsUntilTheJobEnds) {
    const struct {
        bool succeeds;
        int expected;
    } cases[] = {{true, 1}, {false, 0}};
    for (const auto& c : cases) {
        FakeJob job(3, c.succeeds);
        ui::TestDriver driver;
        driver.onNextDialog([&](ui::Dialog& d) {
            EXPECT_EQ(d.itemText(6997), "Creating video clip...");
            EXPECT_TRUE(d.item<ui::Animation>(6998).isPlaying());
            EXPECT_TRUE(d.hasTimer(CLongProcessDlg::kPollTimer));
            EXPECT_FALSE(owner.isEnabled());
            d.routeCommand(ui::IDOK);  // Enter does not end it
            // The third poll ends the dialog; the limit of ten keeps a dialog that never ends from
            // hanging the test.
            for (int i = 0; i < 10 && !d.isEnded(); ++i) d.fireTimer(CLongProcessDlg::kPollTimer);
            return -1;
        });
        CLongProcessDlg dlg(&job, &owner);
        // The result is the job's outcome, 1 or 0, and not the -1 that the handler returned.
        EXPECT_EQ(dlg.DoModal(), c.expected);
        EXPECT_EQ(job.polls, 3);
        // Stop is for cancelling; a job that ended by itself does not get it.
        EXPECT_EQ(job.stops, 0);
        EXPECT_TRUE(owner.isEnabled());
    }
}

TEST_F(LongProcessTest, JobDialogPollsOnItsOwnTimer) {
    FakeJob job(1, true);
    ui::TestDriver driver;
    driver.onNextDialog([](ui::Dialog& d) {
        testsupport::waitUntil([&] { return d.isEnded(); }, [] { ui::runEventsFor(10); });
        // The dialog has already ended through its own timer, so this value does not replace the
        // result 1.
        return ui::IDCANCEL;
    });
    CLongProcessDlg dlg(&job, &owner);
    EXPECT_EQ(dlg.DoModal(), 1);
}

TEST_F(LongProcessTest, CancelStopsTheJobAndAJobThatCannotStartShowsNothing) {
    FakeJob job(100, true);
    ui::TestDriver driver;
    driver.onNextDialog([](ui::Dialog& d) {
        d.fireTimer(CLongProcessDlg::kPollTimer);
        d.control(ui::IDCANCEL).click();
        return -1;
    });
    CLongProcessDlg dlg(&job, &owner);
    EXPECT_EQ(dlg.DoModal(), ui::IDCANCEL);
    EXPECT_EQ(job.stops, 1);
    EXPECT_EQ(job.polls, 1);

    FakeJob lazy(1, true, false);
    CLongProcessDlg never(&lazy, &owner);
    // Start is tried before anything is shown. When it fails, the result is the same as for
    // Cancel, and the one recorded caption belongs to the first dialog.
    EXPECT_EQ(never.DoModal(), ui::IDCANCEL);
    EXPECT_EQ(driver.dialogCaptions().size(), 1u);
}

TEST_F(LongProcessTest, ProgressDialogReachesFullWithThrottledPaints) {
    int cancel = 0;
    ui::Dialog* dlg = BeginLongProcessDlg(&owner, "Printing Progress", &cancel);
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->text(), "Printing Progress");
    EXPECT_FALSE(dlg->isVisible());  // hidden until the first update
    EXPECT_FALSE(owner.isEnabled());
    EXPECT_TRUE(dlg->control(ui::IDCANCEL).isVisible());

    LongProcessBarState state;
    // Ten updates 30 ms apart span only 300 ms, so most of them fall inside the paint limit.
    for (int step = 1; step <= 10; ++step) {
        now += 30;
        PumpMessagesThrottled();
        UpdateLongProcessDlg(dlg, step, 10);
        ASSERT_TRUE(GetLongProcessBarState(dlg, state));
        EXPECT_EQ(state.pos, step);  // every update is kept ...
    }
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_LT(state.paintCount, 10);  // ... but painted at most every 100 ms
    EXPECT_LT(state.paintedPercent, 100);
    // The tenth update came too soon to be painted, so the bar still looked unfinished. Another
    // update after the limit has passed brings the screen up to date.
    now += 150;
    UpdateLongProcessDlg(dlg, 10, 10);
    ASSERT_TRUE(GetLongProcessBarState(dlg, state));
    EXPECT_EQ(state.paintedPercent, 100);

    // The bar shows the done part in grey.
    const gfx::Image pixels = dlg->grab();
    EXPECT_EQ(pixels.pixel(15, 15), gfx::rgb(128, 128, 128));
    EXPECT_EQ(cancel, 0);
    EndLongProcessDlg(dlg, &owner);
    EXPECT_TRUE(owner.isEnabled());
}

TEST_F(LongProcessTest, ProgressCancelOnlySetsTheFlag) {
    int cancel = 0;
    ui::Dialog* dlg = BeginLongProcessDlg(&owner, "Verify transcript signature...", &cancel);
    UpdateLongProcessDlg(dlg, 1, 4);
    // The click writes 1 through the pointer given at the start, so that variable must live as
    // long as the dialog.
    dlg->control(ui::IDCANCEL).click();
    EXPECT_EQ(cancel, 1);
    EXPECT_TRUE(dlg->isVisible());
    EndLongProcessDlg(dlg, &owner);

    ui::Dialog* plain = BeginLongProcessDlg(&owner, "Progress", nullptr);
    EXPECT_FALSE(plain->control(ui::IDCANCEL).isValid());
    // A null flag means no Cancel button and a lower window. Vertical dialog units are eighths of
    // the base unit height, hence the division by 8.
    EXPECT_EQ(plain->windowRect().height(), plain->dialogTemplate().height * plain->baseUnits().cy / 8 - 2);
    EndLongProcessDlg(plain, &owner);
}

TEST_F(LongProcessTest, PumpRunsEventsAtMostEveryHundredMilliseconds) {
    int ran = 0;
    // Due at once, so only the throttle holds it back: 50 ms after the first call is too early,
    // 110 ms is enough.
    QTimer::singleShot(0, [&] { ++ran; });
    PumpMessagesThrottled();  // the first call only notes the time
    EXPECT_EQ(ran, 0);
    now += 50;
    PumpMessagesThrottled();
    EXPECT_EQ(ran, 0);
    now += 60;
    PumpMessagesThrottled();
    EXPECT_EQ(ran, 1);
}
