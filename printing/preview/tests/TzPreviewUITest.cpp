#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/events/EventProducer.h"
#include "platform/gfx/Image.h"
#include "platform/ui/Application.h"
#include "platform/ui/draw/RectTracker.h"
#include "platform/ui/frame/Desktop.h"
#include "platform/ui/frame/StatusBar.h"
#include "platform/ui/window/InputDriver.h"
#include "printing/preview/PreviewStatusBar.h"
#include "printing/preview/PreviewToolbar.h"
#include "printing/preview/TzPreviewUI.h"
#include "printing/preview/tests/PreviewFixture.h"
#include "tools/testsupport/TestEnvironment.h"

namespace gfx = plat::gfx;
namespace ui = plat::ui;
using previewtest::ProbeHandler;

namespace {

// Announces page-setup changes as the page-setup sheets do.
class SetupNotifier : public CEventProducer {
public:
    const char* GetRegistryName() override { return "SetupNotifier"; }
};

// A preview dialog that counts the sizes it is laid out at.
class SizedPreview : public CTzPreviewUI {
public:
    using CTzPreviewUI::CTzPreviewUI;
    int sizes = 0;

protected:
    void onSize(int width, int height) override {
        CTzPreviewUI::onSize(width, height);
        ++sizes;
    }
};

// Runs the window events until the dialog's deferred start has shown its preview; false only
// when the hang bound passed first.
bool started(CTzPreviewUI& dialog) {
    return testsupport::waitUntil([&] { return dialog.GetPreview()->isCreated(); }, [] { ui::processEvents(); });
}

std::string pages(int n) {
    std::string text = "{\\rtf1 ";
    for (int i = 1; i <= n; ++i) text += "Cover page " + std::to_string(i) + (i < n ? "\\page " : "");
    return text + "}";
}

class TzPreviewUITest : public previewtest::PreviewFixture {
protected:
    void SetUp() override {
        PreviewFixture::SetUp();
        ASSERT_TRUE(main.create(ui::WindowKind::TopLevel, {60, 40, 760, 600}, "Viewer"));
        main.show();
        ui::setMainWindow(&main);
    }
    void TearDown() override {
        ui::setMainWindow(nullptr);
        PreviewFixture::TearDown();
    }

    ui::Window main;
};

TEST_F(TzPreviewUITest, DialogCoversTheMainWindowStartsLaterAndClosesWithOk) {
    CTXFile* file = transcript(5);
    ASSERT_NE(file, nullptr);
    ProbeHandler handler(file, &aux, 1, &full);
    gfx::Image icon(32, 32);
    icon.fill(gfx::rgb(0, 128, 0));
    CTzPreviewUI dialog(&handler, icon, &main, &main);
    const gfx::Rect mainRect = main.windowRect();
    driver.onNextDialog([&](ui::Dialog&) {
        EXPECT_TRUE(main.isVisible()) << "hidden only once the preview starts";
        EXPECT_FALSE(dialog.GetPreview()->isCreated());
        EXPECT_TRUE(started(dialog));
        EXPECT_FALSE(main.isVisible());
        EXPECT_EQ(dialog.windowRect(), mainRect);
        EXPECT_EQ(dialog.text(), "Print Preview");
        dialog.GetToolbar()->updateControls();
        EXPECT_TRUE(dialog.GetToolbar()->control(51).isEnabled()) << "Page Setup serves the preview";
        EXPECT_FALSE(dialog.GetToolbar()->control(53).isEnabled()) << "on the first page";
        CNewPreviewUI& preview = *dialog.GetPreview();
        EXPECT_EQ(preview.GetPageCount(), 5);
        EXPECT_EQ(dialog.GetStatusBar()->GetWindow()->text(0), " Page 10 (1 of 5)");

        // Toolbar on top, status bar at the bottom, the preview in the frame between.
        const gfx::Rect client = dialog.clientRect();
        const int toolbar = dialog.GetToolbar()->GetHeight();
        const int status = dialog.GetStatusBar()->GetHeight() + 1;
        EXPECT_EQ(dialog.control(CTzPreviewUI::kFrameId).rect(),
                  (gfx::Rect{1, toolbar + 1, client.right - 1, client.bottom - status - 1}));
        const gfx::Point previewTopLeft =
            dialog.screenToClient(gfx::Point{preview.windowRect().left, preview.windowRect().top});
        EXPECT_EQ(previewTopLeft, (gfx::Point{2, toolbar + 2}));

        dialog.routeCommand(55);  // the toolbar's Next Page reaches the preview
        EXPECT_EQ(preview.GetCurrentPage(), 1);
        dialog.routeCommand(52);
        return -1;
    });
    EXPECT_EQ(dialog.doModal(), ui::IDOK);
    EXPECT_TRUE(main.isVisible()) << "shown again when the preview ends";
}

TEST_F(TzPreviewUITest, PageSetupChangeLaysThePreviewOutAgainAndKeepsThePageWithinTheCount) {
    CRTFPrintHandler cover;
    cover.SetPrintKind(7);
    const std::string five = pages(5);
    const std::string two = pages(2);
    cover.SetRtfText(five.data(), static_cast<int>(five.size()));
    CTzImagePreviewUI dialog(&cover, {}, &main, nullptr);
    SetupNotifier notifier;
    driver.onNextDialog([&](ui::Dialog&) {
        EXPECT_TRUE(started(dialog));
        CNewPreviewUI& preview = *dialog.GetPreview();
        EXPECT_TRUE(dialog.GetToolbar()->control(5002).isValid()) << "the image toolbar";
        EXPECT_EQ(preview.GetPageCount(), 5);
        preview.GoToPage(1, false);
        notifier.Fire(14600, 13);
        EXPECT_EQ(preview.GetPageCount(), 5);
        EXPECT_EQ(preview.GetCurrentPage(), 1) << "the page kept";

        preview.GoToPage(3, false);
        cover.SetRtfText(two.data(), static_cast<int>(two.size()));
        notifier.Fire(14600, 12);  // not a setup change
        EXPECT_EQ(preview.GetPageCount(), 5);
        notifier.Fire(14600, 13);
        EXPECT_EQ(preview.GetPageCount(), 2);
        EXPECT_EQ(preview.GetCurrentPage(), 1) << "clamped to the new count";
        dialog.routeCommand(52);
        return -1;
    });
    EXPECT_EQ(dialog.doModal(), ui::IDOK);
}

TEST_F(TzPreviewUITest, RubberBandResizesTheDialogOnceWhenTheDragEnds) {
    CTXFile* file = transcript(2);
    ASSERT_NE(file, nullptr);
    ProbeHandler handler(file, &aux, 1, &full);
    SizedPreview dialog(&handler, {}, &main, nullptr);
    driver.onNextDialog([&](ui::Dialog&) {
        EXPECT_TRUE(started(dialog));
        const gfx::Rect before = dialog.windowRect();
        const int previewWidth = dialog.GetPreview()->windowRect().width();
        dialog.sizes = 0;
        ui::InputDriver input;
        const gfx::Point grip = dialog.sizeHandlePoint(ui::RectTracker::kHitBottomRight);
        input.duringNextMouseLoop([&] {
            for (int step = 1; step <= 4; ++step) input.moveToScreen({grip.x - 10 * step, grip.y - 5 * step});
            EXPECT_EQ(dialog.windowRect(), before) << "not resized live";
            input.release(dialog, dialog.screenToClient({grip.x - 40, grip.y - 20}));
        });
        EXPECT_TRUE(dialog.sizeCommand(ui::RectTracker::kHitBottomRight));
        EXPECT_EQ(dialog.windowRect(),
                  (gfx::Rect{before.left, before.top, before.right - 40, before.bottom - 20}));
        EXPECT_EQ(dialog.sizes, 1);
        EXPECT_EQ(dialog.GetPreview()->windowRect().width(), previewWidth - 40) << "laid out at the new size";
        dialog.routeCommand(52);
        return -1;
    });
    EXPECT_EQ(dialog.doModal(), ui::IDOK);
}

}  // namespace
