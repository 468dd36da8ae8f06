#include <gtest/gtest.h>

#include <vector>

#include "platform/gfx/DC.h"
#include "platform/gfx/Image.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowImpl.h"

namespace gfx = plat::gfx;
namespace ui = plat::ui;

namespace {

class ResizeTest : public ::testing::Test {
protected:
    void SetUp() override { ui::ensureApplication(); }
};

// Paints 16-pixel rows whose colour depends on the row and column band, so that a picture
// whose lines were laid out wrongly, or kept pixels from another size, shows it.
class Banded : public ui::Window {
public:
    using ui::Window::Window;
    int paints = 0;

protected:
    void onPaint(gfx::DC& dc) override {
        ++paints;
        const gfx::Rect box = dc.clipBox();
        for (int y = box.top - (box.top % 16); y < box.bottom; y += 16)
            for (int x = box.left - (box.left % 32); x < box.right; x += 32)
                dc.fillRect(gfx::Rect{x, y, x + 32, y + 16},
                            gfx::rgb((y / 16 * 37) % 256, (x / 32 * 53) % 256, 90));
    }
};

}  // namespace

TEST_F(ResizeTest, ABurstOfResizesReusesThePicture) {
    ui::Window host;
    ASSERT_TRUE(host.create(ui::WindowKind::TopLevel, gfx::Rect{0, 0, 900, 700}, "Host"));
    Banded child(&host);
    ASSERT_TRUE(child.create(ui::WindowKind::Child, gfx::Rect{0, 0, 640, 480}, ""));
    host.show();
    child.grab();
    // Shrinking and growing back within the first size, as a frame lays out its panes.
    const long long start = ui::pictureAllocations();
    for (int i = 1; i <= 20; ++i) child.moveWindow(gfx::Rect{0, 0, 640 - i * 10, 480 - i * 7});
    for (int i = 20; i >= 0; --i) child.moveWindow(gfx::Rect{0, 0, 640 - i * 10, 480 - i * 7});
    EXPECT_EQ(ui::pictureAllocations() - start, 0);
    // Growing a pixel at a time, as a border dragged outwards: one allocation, with room to spare.
    for (int i = 1; i <= 40; ++i) child.moveWindow(gfx::Rect{0, 0, 640 + i, 480 + i});
    EXPECT_EQ(ui::pictureAllocations() - start, 1);
    EXPECT_EQ(child.clientRect(), (gfx::Rect{0, 0, 680, 520}));
}

TEST_F(ResizeTest, PixelsAfterShrinkingAndGrowingAgainMatchAFreshWindow) {
    ui::Window host;
    ASSERT_TRUE(host.create(ui::WindowKind::TopLevel, gfx::Rect{0, 0, 400, 300}, "Host"));
    Banded child(&host);
    ASSERT_TRUE(child.create(ui::WindowKind::Child, gfx::Rect{0, 0, 300, 200}, ""));
    host.show();
    child.grab();
    {
        // Drawn outside painting: one mark stays inside the smaller size, one is cut away.
        gfx::DC dc = child.windowDC();
        dc.fillRect(gfx::Rect{10, 10, 20, 20}, gfx::rgb(255, 0, 0));
        dc.fillRect(gfx::Rect{200, 150, 210, 160}, gfx::rgb(0, 0, 255));
    }
    child.updateWindow();
    child.moveWindow(gfx::Rect{0, 0, 60, 40});
    child.grab();
    child.moveWindow(gfx::Rect{0, 0, 260, 180});
    const gfx::Image grown = child.grab();

    Banded fresh(&host);
    ASSERT_TRUE(fresh.create(ui::WindowKind::Child, gfx::Rect{0, 0, 260, 180}, ""));
    fresh.show();
    const gfx::Image reference = fresh.grab();
    ASSERT_EQ(grown.width(), 260);
    ASSERT_EQ(grown.height(), 180);
    ASSERT_EQ(reference.width(), 260);
    EXPECT_EQ(grown.pixel(15, 15), gfx::rgb(255, 0, 0)) << "kept where the window never lost it";
    int differences = 0;
    for (int y = 0; y < 180; ++y)
        for (int x = 0; x < 260; ++x) {
            if (x >= 10 && x < 20 && y >= 10 && y < 20) continue;
            if (grown.pixel(x, y) != reference.pixel(x, y)) ++differences;
        }
    EXPECT_EQ(differences, 0);
}

TEST_F(ResizeTest, AWindowDCHeldAcrossAResizeDrawsNowhere) {
    ui::Window host;
    ASSERT_TRUE(host.create(ui::WindowKind::TopLevel, gfx::Rect{0, 0, 400, 300}, "Host"));
    Banded child(&host);
    ASSERT_TRUE(child.create(ui::WindowKind::Child, gfx::Rect{0, 0, 300, 200}, ""));
    host.show();
    const gfx::Image before = child.grab();
    gfx::DC dc = child.windowDC();
    child.moveWindow(gfx::Rect{0, 0, 200, 150});
    dc.fillRect(gfx::Rect{0, 0, 100, 100}, gfx::rgb(255, 0, 0));
    child.invalidateRect(gfx::Rect{150, 100, 160, 110});  // an unrelated paint shows the picture
    const gfx::Image after = child.grab();
    EXPECT_EQ(after.pixel(50, 50), before.pixel(50, 50));
}
