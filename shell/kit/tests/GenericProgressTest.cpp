/*
 * Drives the two progress dialogs as a job would: create, update, perhaps cancel, then end or
 * destroy. A hand-moved clock feeds the shared pump throttle, and a private message counted by the
 * owner shows whether an update ran the event loop. Cancel is checked as a request that the job
 * learns of at its next update, while the dialog stays open until then. The last test sends real
 * window-system input to prove that the owner cannot be used while a dialog shows.
 */
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QTest>
#include <QWindow>

#include "platform/ui/Application.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/window/InputDriver.h"
#include "shell/kit/GenericProgress.h"

namespace gfx = plat::gfx;
namespace ui = plat::ui;

namespace {

class GenericProgressTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui::ensureApplication();
        // The throttle is reached through a static call and outlives the test, while this clock
        // captures the fixture; TearDown has to remove it.
        CGenericProgress::PumpThrottle().SetClock([this] { return now; });
        ASSERT_TRUE(owner.create(ui::WindowKind::TopLevel, gfx::Rect{100, 100, 700, 500}, "Owner"));
        owner.show();
        // The handler runs only when events are processed, so `delivered` tells whether an update
        // pumped.
        owner.onMessage(0x7001, [this](std::uintptr_t, std::intptr_t) { return ++delivered; });
        ui::processEvents();
    }
    void TearDown() override { CGenericProgress::PumpThrottle().SetClock(nullptr); }

    // Milliseconds; time stands still unless a test adds to it.
    std::uint64_t now = 50000;
    int delivered = 0;
    ui::Window owner;
};

}  // namespace

TEST_F(GenericProgressTest, UpdatesWithin100MsPumpOnce) {
    CGenericProgress progress(&owner, true, false, false);
    progress.Create();
    progress.Begin("Exporting", 10);  // the first update pumps
    owner.postMessage(0x7001);
    // Begin pumped at 50000. At 50060 only 60 ms have passed, at 50101 it is 101 and the message
    // is delivered. Counting restarts there: 50201 is exactly 100 ms later and waits, 50202 pumps.
    now += 60;
    EXPECT_TRUE(progress.Step(1));
    EXPECT_EQ(delivered, 0);  // within 100 ms of the last pump: the message waits
    now += 41;
    EXPECT_TRUE(progress.Step(1));
    EXPECT_EQ(delivered, 1);
    owner.postMessage(0x7001);
    now += 100;
    progress.SetMessage("still");  // exactly 100 ms is not more than 100 ms
    EXPECT_EQ(delivered, 1);
    now += 1;
    progress.SetDetail("more");
    EXPECT_EQ(delivered, 2);
    // Two steps of 1 were made, and the one that did not pump counted too.
    EXPECT_EQ(progress.GetDialog()->item<ui::ProgressBar>(6869).pos(), 2);
}

TEST_F(GenericProgressTest, CancelShowsTheTextAndTheNextUpdateEndsTheDialog) {
    // A negative range gives a busy bar without a position. The rows also pair both ways to
    // cancel, button and Escape, with both kinds of update that report it, Step and SetPos.
    struct Case {
        int range;
        bool escape;
        bool setPos;
    } cases[] = {{10, false, false}, {-1, false, false}, {10, true, true}, {-50, true, true}};
    for (const Case& c : cases) {
        CGenericProgress progress(&owner, true, false, false);
        progress.Create();
        progress.Begin("Saving", c.range);
        ui::Dialog* dlg = progress.GetDialog();
        ASSERT_NE(dlg, nullptr);
        EXPECT_TRUE(dlg->isVisible());
        EXPECT_EQ(dlg->item<ui::ProgressBar>(6869).isMarquee(), c.range < 0);
        EXPECT_TRUE(progress.Step(3));
        EXPECT_EQ(dlg->item<ui::ProgressBar>(6869).pos(), c.range < 0 ? 0 : 3);  // a busy bar does not step

        if (c.escape) {
            ui::InputDriver input;
            input.keyDown(*dlg, ui::vk::kEscape);
        } else {
            dlg->control(ui::IDCANCEL).click();
        }
        EXPECT_EQ(dlg->itemText(6870), "Canceling, please wait");
        EXPECT_TRUE(progress.IsCancelled());
        EXPECT_FALSE(dlg->isEnded());  // open until the job's next update
        now += 500;
        // The update returns false to tell the job to stop, and this same call is what lets the
        // dialog end.
        EXPECT_FALSE(c.setPos ? progress.SetPos(5) : progress.Step(1));
        ui::processEvents();
        EXPECT_TRUE(dlg->isEnded());
        EXPECT_EQ(dlg->result(), ui::IDCANCEL);
    }
}

TEST_F(GenericProgressTest, DetailShowsAmpersandsLiterally) {
    CGenericProgress progress(&owner, false, false, false);
    progress.Create();
    progress.SetDetail("R&D && Sons");
    // A static takes a single ampersand as the mark of a shortcut letter, so each one is doubled:
    // the three in the text become six.
    EXPECT_EQ(progress.GetDialog()->itemText(6871), "R&&D &&&& Sons");  // the static shows "R&D && Sons"
    progress.SetDetail(nullptr);
    EXPECT_EQ(progress.GetDialog()->itemText(6871), "");
}

TEST_F(GenericProgressTest, CancelLessDialogsAndPlacement) {
    CGenericProgress full(&owner, true, false, false);
    full.Create();
    CGenericProgress shorter(&owner, false, false, false);
    shorter.Create();
    // Without Cancel the dialog normally loses the button's row. With both last flags set it keeps
    // the full height and starts hidden.
    CGenericProgress hidden(&owner, false, true, true);
    hidden.Create();

    ui::Dialog& f = *full.GetDialog();
    const int fullHeight = f.clientRect().height();
    // From the bottom of the bar to the bottom of Cancel: the height that the shorter dialog gives
    // up.
    const int gap = f.control(ui::IDCANCEL).rect().bottom - f.control(6869).rect().bottom;
    EXPECT_GT(gap, 0);
    EXPECT_TRUE(f.control(ui::IDCANCEL).isVisible());

    EXPECT_FALSE(shorter.GetDialog()->control(ui::IDCANCEL).isVisible());
    EXPECT_EQ(shorter.GetDialog()->clientRect().height(), fullHeight - gap);
    EXPECT_EQ(shorter.GetDialog()->clientRect().width(), f.clientRect().width());

    EXPECT_FALSE(hidden.GetDialog()->control(ui::IDCANCEL).isVisible());
    EXPECT_EQ(hidden.GetDialog()->clientRect().height(), fullHeight);
    EXPECT_FALSE(hidden.GetDialog()->isVisible());  // started hidden
    hidden.Show();
    EXPECT_TRUE(hidden.GetDialog()->isVisible());

    // Centred on the parent's window.
    const gfx::Rect o = owner.windowRect();
    const gfx::Rect d = f.windowRect();
    // Halving whole pixels rounds, so the centres may differ slightly.
    EXPECT_NEAR((d.left + d.right) / 2, (o.left + o.right) / 2, 2);
    EXPECT_NEAR((d.top + d.bottom) / 2, (o.top + o.bottom) / 2, 2);
}

TEST_F(GenericProgressTest, ExportDialogCancelWaitsForTheNextUpdate) {
    CExportProgressDlg dialog(&owner);
    ASSERT_TRUE(dialog.Create());
    ui::Dialog* dlg = dialog.GetDialog();
    EXPECT_EQ(dlg->itemText(1004), "Initializing...");
    owner.postMessage(0x7001);
    // 0 tells the export to go on, 1 that the user cancelled.
    EXPECT_EQ(UpdateExportProgress("Exporting Bundle", "Copying viewer files...", 37, &dialog), 0);
    EXPECT_EQ(delivered, 1);  // pumps on every call
    EXPECT_EQ(dlg->itemText(1004), "Copying viewer files...");
    EXPECT_EQ(dlg->item<ui::ProgressBar>(1003).pos(), 37);

    dlg->control(ui::IDCANCEL).click();
    EXPECT_FALSE(dlg->isEnded());
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_EQ(UpdateExportProgress("Exporting Bundle", "Saving bundle...", 20, &dialog), 1);
    // Cancel leaves the window standing even after the update has reported it; the caller takes it
    // down.
    dialog.DestroyWindow();
    EXPECT_EQ(dialog.GetDialog(), nullptr);
}

// The job runs on the user-interface thread and pumps events: a click or key the user aims at
// the frame meanwhile would start another command (or end the program) in the middle of the job.
// The input goes through the window system, as the display's does.
TEST_F(GenericProgressTest, TheUsersInputWaitsOutsideTheOwnerWhileEitherDialogShows) {
    class Counting : public ui::Window {
    public:
        int heard = 0;
        void onMouseDown(ui::MouseButton, gfx::Point, unsigned) override { ++heard; }
        // The count is above zero after the increment, so the key is always reported as handled.
        bool onKeyDown(int) override { return ++heard > 0; }
    };
    Counting frame;
    ASSERT_TRUE(frame.create(ui::WindowKind::TopLevel, gfx::Rect{150, 150, 650, 450}, "Frame"));
    frame.show();
    ui::processEvents();
    // The input has to enter at the Qt window, since calling the frame's handlers directly would
    // bypass the blocking under test. The title identifies it.
    QWindow* frameWindow = nullptr;
    for (QWindow* w : QGuiApplication::topLevelWindows())
        if (w->title() == QStringLiteral("Frame")) frameWindow = w;
    ASSERT_NE(frameWindow, nullptr);
    const auto userAimsAtTheFrame = [&] {
        QTest::mouseClick(frameWindow, Qt::LeftButton, {}, QPoint(30, 30));
        QTest::keyClick(frameWindow, Qt::Key_F);
    };

    for (const bool startHidden : {false, true}) {
        frame.heard = 0;
        {
            CGenericProgress progress(&frame, true, false, startHidden);
            progress.Create();
            progress.Begin("Exporting", 10);
            progress.Show();
            userAimsAtTheFrame();
            // Lets Step pump, so a click or key that was merely queued for the frame would be
            // counted here.
            now += 500;
            EXPECT_TRUE(progress.Step(1));
            EXPECT_EQ(frame.heard, 0) << startHidden;
        }
        userAimsAtTheFrame();
        ui::processEvents();
        // One click and one key, made after the dialog was destroyed at the end of the block. A
        // count of 4 would mean that the earlier pair had been held back and delivered late.
        EXPECT_EQ(frame.heard, 2) << startHidden;
    }

    frame.heard = 0;
    {
        CExportProgressDlg dialog(&frame);
        ASSERT_TRUE(dialog.Create());
        userAimsAtTheFrame();
        // This dialog pumps on every update, so the clock need not move first.
        EXPECT_EQ(UpdateExportProgress("Exporting Bundle", "Saving bundle...", 20, &dialog), 0);
        EXPECT_EQ(frame.heard, 0);
        dialog.DestroyWindow();
    }
    userAimsAtTheFrame();
    ui::processEvents();
    EXPECT_EQ(frame.heard, 2);
}
