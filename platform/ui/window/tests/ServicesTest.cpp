#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/Application.h"
#include "platform/ui/Resources.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/Window.h"
#include "platform/ui/window/Idle.h"
#include "platform/ui/window/InputDriver.h"
#include "platform/ui/window/PopupMenu.h"

namespace gfx = plat::gfx;
namespace ui = plat::ui;

namespace {

class ServicesTest : public ::testing::Test {
protected:
    void SetUp() override { ui::ensureApplication(); }
};

// A frame-like route: it handles the two tab commands and disables a third by a catch-all
// update.
class Frame : public ui::Window {
public:
    // Holds command ids in the order they were handled, so a test can tell a sent choice from one
    // that was only returned.
    std::vector<int> commands;
    Frame() {
        onCommand(32771, [this] { commands.push_back(32771); });
        onCommand(32772, [this] { commands.push_back(32772); });
        onUpdate(32773, [](ui::CommandUI& ui) { ui.enable(false); });
        onUpdate(32771, [](ui::CommandUI& ui) { ui.setCheck(); });
    }
};

// The top level holds only pop-ups, because contextMenuResource picks one of them by index: 0 is
// the tab menu, 1 is "Second". Command 32773 sits one level deeper, so greying it shows that
// updates reach sub-menus, and 32774 has no handler in Frame at all.
ui::Menu tabMenu() {
    ui::Menu resource;
    ui::Menu& popup = resource.appendPopup("Tab Context Menu");
    popup.append(32771, "Close All");
    popup.append(32772, "Close All But This");
    popup.appendSeparator();
    ui::Menu& more = popup.appendPopup("More");
    more.append(32773, "Disabled by its update");
    more.append(32774, "Handled by nobody");
    resource.appendPopup("Second").append(32775, "In the second pop-up");
    return resource;
}

}  // namespace

TEST_F(ServicesTest, PopupMenuFromAResourceIsUpdatedAlongItsRouteAndSendsTheChoice) {
    ui::res::addMenu(131, tabMenu());
    const ui::Menu* menu = ui::contextMenuResource(131);
    ASSERT_NE(menu, nullptr);
    Frame frame;
    ui::TestDriver driver;
    // The answer must be queued before the menu is tracked, since trackPopupMenu returns the
    // choice itself.
    driver.answerNextMenu(32772);
    EXPECT_EQ(ui::trackPopupMenu(*menu, gfx::Point{300, 40}, &frame), 32772);
    EXPECT_EQ(frame.commands, (std::vector<int>{32772}));
    ASSERT_EQ(driver.menus().size(), 1u);
    const ui::MenuRequest& shown = driver.menus()[0];
    EXPECT_EQ(shown.screen, (gfx::Point{300, 40}));
    EXPECT_TRUE(shown.menu.find(32771)->checked);
    EXPECT_FALSE(shown.menu.find(32772)->grayed);
    EXPECT_TRUE(shown.menu.find(32773)->grayed);  // in the sub-menu, by its update handler
    EXPECT_TRUE(shown.menu.find(32774)->grayed);  // nobody handles it

    // A grey command cannot be chosen; a dismissed menu sends nothing.
    driver.answerNextMenu(32773);
    // The queued 32773 was greyed by its update handler, so the result is 0 and the frame still
    // has one command. The call after it has no new answer queued and counts as dismissed.
    EXPECT_EQ(ui::trackPopupMenu(*menu, gfx::Point{}, &frame), 0);
    EXPECT_EQ(ui::trackPopupMenu(*menu, gfx::Point{}, &frame), 0);
    EXPECT_EQ(frame.commands.size(), 1u);
    EXPECT_EQ(ui::contextMenuResource(4711), nullptr);
    ASSERT_NE(ui::contextMenuResource(131, 1), nullptr);
    EXPECT_NE(ui::contextMenuResource(131, 1)->find(32775), nullptr);
    EXPECT_EQ(ui::contextMenuResource(131, 2), nullptr);
}

TEST_F(ServicesTest, ToolTipToolsShowTheirTextOverTheirRectangle) {
    ui::Window pane;
    ASSERT_TRUE(pane.create(ui::WindowKind::TopLevel, gfx::Rect{100, 100, 300, 300}));
    pane.show();
    pane.addToolTip(69, gfx::Rect{176, 8, 194, 26}, "Minimize Navigation Pane");
    pane.addToolTip(70, gfx::Rect{0, 100, 50, 120}, "Second tool");
    ui::InputDriver input;
    EXPECT_EQ(input.hover(pane, gfx::Point{180, 10}), "Minimize Navigation Pane");
    pane.setToolTipText(69, "Expand Navigation Pane");
    EXPECT_EQ(input.hover(pane, gfx::Point{180, 10}), "Expand Navigation Pane");
    EXPECT_EQ(input.hover(pane, gfx::Point{10, 110}), "Second tool");
    EXPECT_EQ(pane.toolTipAt(gfx::Point{10, 110}), 70);
    EXPECT_EQ(input.hover(pane, gfx::Point{100, 60}), "");
    // Tool 69 leaves its old rectangle, so (180, 10) now hits nothing and toolTipAt reports 0 for
    // no tool.
    pane.setToolTipRect(69, gfx::Rect{0, 0, 10, 10});
    EXPECT_EQ(pane.toolTipAt(gfx::Point{180, 10}), 0);
    pane.removeToolTips();
    EXPECT_EQ(input.hover(pane, gfx::Point{10, 110}), "");
}

TEST_F(ServicesTest, IdlePassRunsOnceEventsSettleAndOnDemand) {
    ui::Window w;
    ASSERT_TRUE(w.create(ui::WindowKind::TopLevel, gfx::Rect{0, 0, 100, 100}));
    w.show();
    // Creating and showing the window may leave events behind; they are drained before the handler
    // is added so that they don't blur the count.
    ui::processEvents();
    int passes = 0;
    const int id = ui::addIdleHandler([&] { ++passes; });
    // The first call after registration runs the handler once, although no input has been sent.
    ui::processEvents();
    EXPECT_EQ(passes, 1);
    ui::processEvents();
    EXPECT_EQ(passes, 1);  // nothing happened: no pass
    ui::InputDriver input;
    input.click(w, gfx::Point{5, 5});
    input.click(w, gfx::Point{6, 6});
    EXPECT_EQ(passes, 1);  // not while the input is being handled
    ui::processEvents();
    EXPECT_EQ(passes, 2);  // one pass for the burst
    // Runs the handlers directly, without any event before it, so the count goes from 2 to 3.
    ui::runIdlePass();
    EXPECT_EQ(passes, 3);
    ui::removeIdleHandler(id);
    ui::runIdlePass();
    EXPECT_EQ(passes, 3);
}

TEST_F(ServicesTest, BeepReachesTheDriverInsteadOfTheSpeaker) {
    ui::TestDriver driver;
    ui::messageBeep(0x10);
    // Called without an argument, the beep is recorded as 0.
    ui::messageBeep();
    EXPECT_EQ(driver.beeps(), (std::vector<unsigned>{0x10, 0}));
}

TEST_F(ServicesTest, ParentNamedBeforeCreationHoldsTheChild) {
    ui::Window host;
    ASSERT_TRUE(host.create(ui::WindowKind::TopLevel, gfx::Rect{0, 0, 300, 200}, "Host"));
    ui::Window child;  // made before its parent is known
    // A child window can't be created without a parent; the failed attempt leaves the object
    // usable, and the same call succeeds after setParent.
    EXPECT_FALSE(child.create(ui::WindowKind::Child, gfx::Rect{10, 20, 110, 70}));
    ASSERT_TRUE(child.setParent(&host));
    ASSERT_TRUE(child.create(ui::WindowKind::Child, gfx::Rect{10, 20, 110, 70}));
    EXPECT_EQ(child.parent(), &host);
    // windowRect is in screen coordinates, so the host's client origin is subtracted to get back
    // the 10 passed to create.
    EXPECT_EQ(child.windowRect().left - host.clientToScreen(gfx::Point{0, 0}).x, 10);

    ui::Window other;
    EXPECT_FALSE(child.setParent(&other));  // the window exists: its parent stays
    EXPECT_EQ(child.parent(), &host);
}
