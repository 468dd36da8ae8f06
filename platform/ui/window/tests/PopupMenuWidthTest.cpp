/*
 * Checks that the minimum width asked for a pop-up menu reaches the driver's record, first passed
 * straight to trackPopupMenu, then taken from a tool bar's placement callback. One TestDriver
 * collects the requests, so the indexes into menus() follow the order of the calls.
 */
#include <gtest/gtest.h>

#include "platform/ui/Application.h"
#include "platform/ui/Resources.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/Window.h"
#include "platform/ui/frame/ToolBar.h"
#include "platform/ui/window/InputDriver.h"
#include "platform/ui/window/PopupMenu.h"

namespace gfx = plat::gfx;
namespace ui = plat::ui;

TEST(PopupMenuWidth, AMenuIsShownAtLeastAsWideAsAskedAndABarPassesItsPlacedWidth) {
    ui::ensureApplication();
    ui::Menu menu;
    menu.append(32801, "A");
    menu.append(32802, "B");
    ui::TestDriver driver;
    ui::trackPopupMenu(menu, gfx::Point{10, 10}, nullptr, nullptr, 240);
    // Without a width argument the request is recorded with a minimum of 0.
    ui::trackPopupMenu(menu, gfx::Point{10, 10}, nullptr);
    ASSERT_EQ(driver.menus().size(), 2u);
    EXPECT_EQ(driver.menus()[0].minWidth, 240);
    EXPECT_EQ(driver.menus()[1].minWidth, 0);

    ui::Menu resource;
    resource.appendPopup("Popup") = menu;
    ui::res::addMenu(32800, resource);
    ui::Window pane;
    pane.create(ui::WindowKind::TopLevel, gfx::Rect{100, 100, 600, 300}, "Pane");
    ui::ToolBar bar(&pane);
    bar.createBar(0xE800);
    ui::ToolControl button = bar.addPopup(32800, 32800);
    bar.moveWindow(gfx::Rect{0, 0, 500, bar.heightForWidth(500)});
    pane.show();
    // Only the right edge is moved, to left + 333, so the width is 333 wherever the bar placed the
    // button.
    bar.setPopupPlacement(32800, [](const gfx::Rect& placed, const gfx::Rect&) {
        gfx::Rect wide = placed;
        wide.right = wide.left + 333;
        return wide;
    });
    ui::InputDriver input;
    const gfx::Rect r = button.rect();
    input.click(bar, gfx::Point{r.left + 4, r.top + 4});
    ASSERT_EQ(driver.menus().size(), 3u);
    EXPECT_EQ(driver.menus()[2].minWidth, 333);
    EXPECT_EQ(bar.lastPopupRect().width(), 333);
}
