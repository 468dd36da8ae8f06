/*
 * Checks the sort tool bar and the popup menus behind it. The fixture supplies an owner window
 * that counts command 32910, and the first test follows a choice from the click on the button,
 * through the menu answered by the driver, to that count. The second test builds a popup from a
 * menu it registers and looks at the submenu given to a secondary entry.
 */
#include <gtest/gtest.h>

#include "platform/ui/Application.h"
#include "platform/ui/Resources.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/window/InputDriver.h"
#include "shell/kit/controls/SortByToolBar.h"

namespace gfx = plat::gfx;
namespace ui = plat::ui;

namespace {

class SortByToolBarTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui::ensureApplication();
        pane.create(ui::WindowKind::TopLevel, gfx::Rect{0, 0, 300, 200}, "Pane");
        pane.onCommand(32910, [this] { ++dated; });
    }
    ui::Window pane;
    int dated = 0;
};

}  // namespace

TEST_F(SortByToolBarTest, SortCommandSetsCaptionTooltipAndOptionallyTheIcon) {
    CSortByToolBar bar(&pane, gfx::rgb(255, 255, 255), gfx::rgb(180, 210, 248), 8137);
    ASSERT_TRUE(bar.Create());
    // This icon has to survive the calls that leave out the second argument; passing true replaces
    // it with the command's own id, so 32939 becomes 32911.
    bar.SetIconId(32939);
    bar.SetSortCommand(32909);
    EXPECT_EQ(bar.GetButton().caption(), "Sort by Title");
    bar.SetSortCommand(32910);
    EXPECT_EQ(bar.GetSortCommand(), 32910);
    EXPECT_EQ(bar.GetButton().caption(), "Sort by Date");
    EXPECT_EQ(bar.GetButton().tooltip(), "Sort by Date");
    EXPECT_EQ(bar.GetButton().iconId(), 32939);
    bar.SetSortCommand(32911, true);
    EXPECT_EQ(bar.GetButton().iconId(), 32911);

    // The button opens the sort menu; the choice goes to the bar's owner.
    bar.moveWindow(gfx::Rect{0, 0, 300, bar.heightForWidth(300)});
    pane.show();
    ui::TestDriver driver;
    // Queued before the click, because the click opens the menu that takes this answer.
    driver.answerNextMenu(32910);
    // The bars' update pass runs as the program idles: nobody on the route claims the button.
    bar.updateControls();
    EXPECT_TRUE(bar.GetButton().isEnabled());
    ui::InputDriver input;
    // The button's rectangle is in the bar's coordinates, so the click goes to the bar, four
    // pixels inside the button.
    const gfx::Rect r = bar.GetButton().rect();
    input.click(bar, gfx::Point{r.left + 4, r.top + 4});
    ASSERT_EQ(driver.menus().size(), 1u);
    EXPECT_EQ(driver.menus()[0].menu.items.size(), 3u);
    EXPECT_EQ(dated, 1);
    // The theme's background fills the bar.
    EXPECT_EQ(bar.grab().pixel(r.right + 20, 3), gfx::rgb(255, 255, 255));
}

TEST(SortPopup, SecondaryEntriesOpenTheirOwnMenus) {
    ui::ensureApplication();
    RegisterSortMenuResources();
    ui::Menu groups;
    ui::Menu& popup = groups.appendPopup("Groups");
    popup.append(32909, "Sort by Title");
    popup.append(33524, "Secondary");
    ui::res::addMenu(9001, groups);
    ui::Menu menu;
    std::string caption;
    ASSERT_TRUE(CTzXTPControlPopup::BuildMenu(9001, menu, caption));
    EXPECT_EQ(caption, "Groups");
    // The built menu keeps the outer "Groups" level, so the entry is the second one inside
    // items[0]. It was added as a plain command, so its popup can only come from BuildMenu.
    const ui::MenuItem& secondary = menu.items[0].popup->items[1];
    ASSERT_TRUE(secondary.popup != nullptr);
    EXPECT_EQ(secondary.popup->items[0].id, 40319);  // menu 801
    // The test registers no menu 9002, and BuildMenu reports that with false.
    EXPECT_FALSE(CTzXTPControlPopup::BuildMenu(9002, menu, caption));
}
