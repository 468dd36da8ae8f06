/*
 * Checks which picture a window reports: none at first, then the program's, then its own, and none
 * again once its own is set to a null image.
 */
#include <gtest/gtest.h>

#include "platform/gfx/Color.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "platform/ui/window/WindowIcon.h"

namespace gfx = plat::gfx;
namespace ui = plat::ui;

namespace {

gfx::Image picture(gfx::Color fill) {
    gfx::Image image(32, 32);
    image.fill(fill);
    // One odd pixel off the centre shows up mirroring: flipped left to right it would sit at x =
    // 26, not 5.
    image.setPixel(5, 7, gfx::rgb(0, 0, 255));
    return image;
}

}  // namespace

TEST(WindowIcon, WindowsShowTheProgramsPictureTheirOwnOrNone) {
    ui::ensureApplication();
    ui::Window window;
    ASSERT_TRUE(window.create(ui::WindowKind::TopLevel, {10, 10, 210, 110}, "Icon"));
    EXPECT_TRUE(ui::windowIcon(window).isNull()) << "no program picture yet";

    ui::setProgramIcon(picture(gfx::rgb(0, 160, 0)));
    EXPECT_EQ(ui::windowIcon(window).pixel(20, 20), gfx::rgb(0, 160, 0));

    ui::setWindowIcon(window, picture(gfx::rgb(200, 20, 20)));
    const gfx::Image own = ui::windowIcon(window);
    ASSERT_EQ(own.width(), 32);
    EXPECT_EQ(own.pixel(5, 7), gfx::rgb(0, 0, 255));
    EXPECT_EQ(own.pixel(20, 20), gfx::rgb(200, 20, 20));

    ui::setWindowIcon(window, gfx::Image());
    EXPECT_TRUE(ui::windowIcon(window).isNull());
    // Clears the program picture, as the first check needs none to be set.
    ui::setProgramIcon(gfx::Image());
}
