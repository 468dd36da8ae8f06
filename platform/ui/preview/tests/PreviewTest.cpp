#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gfx/DC.h"
#include "platform/gfx/Image.h"
#include "platform/ui/Application.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/draw/RectTracker.h"
#include "platform/ui/frame/Desktop.h"
#include "platform/ui/frame/StatusBar.h"
#include "platform/ui/frame/ToolBar.h"
#include "platform/ui/preview/PageCanvas.h"
#include "platform/ui/preview/PreviewDialog.h"
#include "platform/ui/window/Idle.h"
#include "platform/ui/window/InputDriver.h"
#include "tools/testsupport/TestEnvironment.h"

namespace ui = plat::ui;
namespace gfx = plat::gfx;

namespace {

class PreviewTest : public ::testing::Test {
protected:
    void SetUp() override { ui::ensureApplication(); }
};

// A page that runs past its printable area on every side: a grey band, a blue block and text.
class TestPage : public ui::PageRenderer {
public:
    std::vector<int> dpis;
    void renderCanvas(gfx::DC& dc) override {
        dpis.push_back(dc.dpiY());
        dc.fillRect({0, 0, 400, 30}, gfx::rgb(128, 128, 128));
        dc.fillRect({-20, 60, 90, 500}, gfx::rgb(0, 0, 255));
        dc.selectFont(gfx::FontSpec{"Arial", -14, 700});
        dc.setTextColor(gfx::rgb(200, 0, 0));
        dc.setBkMode(gfx::BkMode::Transparent);
        dc.textOut(100, 100, "Page 2 of 250, line 17: THE WITNESS: Yes.");
    }
};

TEST_F(PreviewTest, CanvasDrawsClippedToThePrintableRectLikeThePageRenderedToAnImage) {
    ui::Window preview;
    ASSERT_TRUE(preview.create(ui::WindowKind::TopLevel, {50, 50, 450, 450}, "Preview"));
    ui::PageCanvas canvas(&preview);
    ASSERT_TRUE(canvas.createCanvas({10, 10, 310, 360}));
    const gfx::Rect printable{12, 16, 288, 334};
    canvas.setPrintableRect(printable);
    TestPage page;
    canvas.setRenderer(&page);
    preview.show();
    canvas.repaintNow();

    const gfx::Image shot = canvas.grab();
    const gfx::Color white = gfx::rgb(255, 255, 255);
    // Outside the printable rectangle the page stays white; inside, the drawing shows.
    EXPECT_EQ(shot.pixel(50, 10), white);  // the grey band above the printable top
    EXPECT_EQ(shot.pixel(50, 20), gfx::rgb(128, 128, 128));
    EXPECT_EQ(shot.pixel(5, 200), white);  // the blue block left of it
    EXPECT_EQ(shot.pixel(12, 200), gfx::rgb(0, 0, 255));
    EXPECT_EQ(shot.pixel(50, 340), white);  // and below it
    EXPECT_EQ(shot.pixel(295, 20), white);  // the band right of it
    int red = 0;
    for (int x = 100; x < 288; ++x) {
        for (int y = 95; y < 120; ++y)
            red += gfx::redOf(shot.pixel(x, y)) > 150 && gfx::blueOf(shot.pixel(x, y)) < 100;
    }
    EXPECT_GT(red, 100);  // the text, cut at the printable edge
    for (int y = 95; y < 120; ++y) EXPECT_EQ(shot.pixel(295, y), white) << y;

    // The same page rendered to an image at the screen's resolution, pixel for pixel.
    const gfx::Image image = ui::renderPageImage(page, {300, 350}, 96, 96, printable);
    int differing = 0;
    for (int y = 0; y < 350; ++y) {
        for (int x = 0; x < 300; ++x) differing += shot.pixel(x, y) != image.pixel(x, y);
    }
    EXPECT_EQ(differing, 0);

    // At another resolution the renderer draws with that resolution's context.
    const gfx::Image fine = ui::renderPageImage(page, {900, 1050}, 288, 288, {36, 48, 864, 1002});
    EXPECT_EQ(fine.dpiX(), 288);
    EXPECT_EQ(page.dpis.back(), 288);
    EXPECT_EQ(fine.pixel(20, 300), white);
    EXPECT_EQ(fine.pixel(40, 300), gfx::rgb(0, 0, 255));
    EXPECT_EQ(canvas.memoryDC().dpiY(), 96);
}

class CountingPreview : public ui::PreviewDialog {
public:
    explicit CountingPreview(ui::Window* parent) : ui::PreviewDialog(previewTemplate(), parent) {
        onCommand(52, [this] { endDialog(ui::IDOK); });
    }
    int starts = 0;
    std::vector<gfx::Size> sizes;

protected:
    static ui::DialogTemplate previewTemplate() {
        ui::DialogTemplate t;
        t.caption = "Print Preview";
        t.width = 256;
        t.height = 156;
        t.controls = {{7005, ui::ControlKind::Static, "", 18, 22, 215, 107}};
        return t;
    }
    void onDeferredStart() override { ++starts; }
    void onSize(int width, int height) override {
        ui::PreviewDialog::onSize(width, height);
        sizes.push_back(gfx::Size{width, height});
    }
};

TEST_F(PreviewTest, PreviewDialogCoversTheMainWindowStartsLaterAndSizesByRubberBandOnce) {
    ui::Window main;
    ASSERT_TRUE(main.create(ui::WindowKind::TopLevel, {60, 40, 600, 440}, "Viewer"));
    main.show();
    ui::setMainWindow(&main);
    CountingPreview preview(&main);
    preview.setWindowToHide(&main);
    const gfx::Rect mainRect = main.windowRect();
    ui::TestDriver driver;
    driver.onNextDialog([&](ui::Dialog&) {
        EXPECT_TRUE(ui::hasOwnTaskbarEntry(preview));
        // The start waits for the message the dialog posted itself.
        EXPECT_EQ(preview.starts, 0);
        EXPECT_TRUE(main.isVisible());
        EXPECT_TRUE(testsupport::waitUntil([&] { return preview.starts > 0; }, [] { ui::processEvents(); }));
        EXPECT_EQ(preview.starts, 1);
        EXPECT_FALSE(main.isVisible());
        EXPECT_EQ(preview.windowRect(), mainRect);  // over the main window

        // The size command: the band follows the mouse, the dialog changes once at the end.
        const gfx::Rect before = preview.windowRect();
        preview.sizes.clear();
        ui::InputDriver input;
        const gfx::Point grip = preview.sizeHandlePoint(ui::RectTracker::kHitBottomRight);
        input.duringNextMouseLoop([&] {
            for (int step = 1; step <= 6; ++step) input.moveToScreen({grip.x + 10 * step, grip.y + 5 * step});
            EXPECT_EQ(preview.windowRect(), before);  // not resized live
            input.moveToScreen({grip.x + 60, grip.y + 30});
            input.release(preview, preview.screenToClient({grip.x + 60, grip.y + 30}));
        });
        EXPECT_TRUE(preview.sizeCommand(ui::RectTracker::kHitBottomRight));
        EXPECT_EQ(preview.windowRect(),
                  (gfx::Rect{before.left, before.top, before.right + 60, before.bottom + 30}));
        EXPECT_EQ(preview.sizes.size(), 1u);

        // Bounded by the screen: dragging the left edge past it stops at 0.
        const gfx::Point left = preview.sizeHandlePoint(ui::RectTracker::kHitLeft);
        input.duringNextMouseLoop([&] {
            input.moveToScreen({left.x - 500, left.y});
            input.release(preview, preview.screenToClient({left.x - 500, left.y}));
        });
        EXPECT_TRUE(preview.sizeCommand(ui::RectTracker::kHitLeft));
        EXPECT_EQ(preview.windowRect().left, 0);
        preview.routeCommand(52);
        return -1;
    });
    EXPECT_EQ(preview.doModal(), ui::IDOK);
    EXPECT_TRUE(main.isVisible());  // shown again when the preview ends
    ui::setMainWindow(nullptr);
}

// The preview's tool bar: navigation states set by the owner directly, and Close's caption
// drawn by the bar's owner over the standard button.
class PreviewBar : public ui::ToolBar {
public:
    using ui::ToolBar::ToolBar;
    int overDrawn = 0;

protected:
    void onDrawButtonOver(gfx::DC& dc, const ui::ToolControl& button) override {
        if (button.id() != 52) return;
        ++overDrawn;
        gfx::Rect r = button.rect();
        r.top += 4;
        dc.fillRect({r.left + 2, r.top, r.left + 8, r.top + 4}, gfx::rgb(0, 160, 0));
        dc.setTextColor(gfx::rgb(0, 0, 0));
        dc.drawText("&Close", r, gfx::dt::kCenter);
    }
};

TEST_F(PreviewTest, BarsTakeTheOwnersStatesAndDrawingAndTheStatusBarEatsLeftClicks) {
    ui::Window dialog;
    ASSERT_TRUE(dialog.create(ui::WindowKind::TopLevel, {0, 0, 500, 300}, "Print Preview"));
    PreviewBar bar(&dialog);
    ASSERT_TRUE(bar.createBar());
    for (const int id : {50, 52, 53, 54, 55, 56, 5002}) bar.addButton(id);
    bar.control(52).setWidth(40);
    int nextPage = 0;
    dialog.onCommand(55, [&] { ++nextPage; });
    bar.moveWindow({0, 0, 500, bar.heightForWidth(500)});
    dialog.show();

    // The owner enables and checks directly; the update pass leaves those states alone and
    // decides the rest (no handler: disabled; a handler: enabled).
    bar.control(54).setEnabled(true);
    bar.control(56).setEnabled(false);
    bar.control(5002).setChecked(true);
    ui::runIdlePass();
    EXPECT_TRUE(bar.control(54).isEnabled());
    EXPECT_FALSE(bar.control(56).isEnabled());
    EXPECT_TRUE(bar.control(5002).isChecked());
    EXPECT_FALSE(bar.control(53).isEnabled());
    EXPECT_TRUE(bar.control(55).isEnabled());
    bar.control(55).setEnabled(false);
    ui::runIdlePass();
    ui::InputDriver input;
    const gfx::Rect next = bar.control(55).rect();
    input.click(bar, {next.left + 5, next.top + 5});
    EXPECT_EQ(nextPage, 0);  // disabled by its owner, though a handler is there

    // Close is 40 pixels wide and carries the owner's drawing over the standard button.
    const gfx::Rect close = bar.control(52).rect();
    EXPECT_EQ(close.width(), 40);
    bar.repaintNow();
    EXPECT_GT(bar.overDrawn, 0);
    const gfx::Image shot = bar.grab();
    EXPECT_EQ(shot.pixel(close.left + 4, close.top + 5), gfx::rgb(0, 160, 0));
    int dark = 0;
    for (int x = close.left; x < close.right; ++x) {
        for (int y = close.top + 4; y < close.bottom; ++y) dark += gfx::redOf(shot.pixel(x, y)) < 80;
    }
    EXPECT_GT(dark, 10);  // the caption

    // The status bar of one part eats left clicks: neither its handlers nor its grip see them.
    struct ClickBar : ui::StatusBar {
        using ui::StatusBar::StatusBar;
        std::vector<ui::MouseButton> downs;
        void onMouseDown(ui::MouseButton b, gfx::Point p, unsigned k) override {
            downs.push_back(b);
            ui::StatusBar::onMouseDown(b, p, k);
        }
    };
    ClickBar status(&dialog);
    ASSERT_TRUE(status.createBar(501));
    status.setLeftClicksEaten(true);
    status.moveWindow({0, 270, 500, 300});
    status.setText(0, " Page 2 (2 of 250)");
    EXPECT_EQ(status.partCount(), 1);
    const gfx::Size before{dialog.clientRect().width(), dialog.clientRect().height()};
    const gfx::Rect grip = status.sizeGripRect();
    input.press(status, {grip.right - 4, grip.bottom - 4});
    input.moveToScreen(status.clientToScreen({grip.right + 30, grip.bottom + 20}));
    input.release(status, {grip.right + 30, grip.bottom + 20});
    input.click(status, {40, 10});
    input.click(status, {40, 10}, ui::MouseButton::Right);
    EXPECT_EQ(dialog.clientRect().width(), before.cx);
    EXPECT_EQ(status.downs, (std::vector<ui::MouseButton>{ui::MouseButton::Right}));
}

}  // namespace
