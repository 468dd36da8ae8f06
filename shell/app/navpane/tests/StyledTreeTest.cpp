/*
 * Tests the styled tree through what it paints and which hooks it calls. The fixture puts a
 * HookTree over the whole host window, so tree and host coordinates agree and a point from
 * itemRect can be clicked on the host or looked up in its image. The painting tests give each
 * style its own colour and count matching pixels; the input test compares hook counters after
 * selection by program, keyboard and mouse.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/gfx/DC.h"
#include "platform/ui/Application.h"
#include "platform/ui/window/InputDriver.h"
#include "platform/ui/window/WindowActivation.h"
#include "shell/app/navpane/NavPaneResources.h"
#include "shell/app/navpane/StyledTreeCtrl.h"

namespace gfx = plat::gfx;
namespace ui = plat::ui;

namespace {

// Right and bottom are excluded, as in the rectangles themselves. The match is a plain function
// pointer, so a lambda passed here must not capture anything.
int countColor(const gfx::Image& image, const gfx::Rect& r, bool (*match)(gfx::Color)) {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) n += match(image.pixel(x, y)) ? 1 : 0;
    return n;
}
// The limits leave room for blended glyph edges, which are seldom the pure text colour.
bool isRed(gfx::Color c) {
    return gfx::redOf(c) > 200 && gfx::greenOf(c) < 90 && gfx::blueOf(c) < 90;
}
bool isBlue(gfx::Color c) {
    return gfx::blueOf(c) > 200 && gfx::redOf(c) < 90 && gfx::greenOf(c) < 90;
}

// A styled tree that records the hooks the facade calls.
class HookTree : public CTextStyleTreeCtrl {
public:
    using CTextStyleTreeCtrl::CTextStyleTreeCtrl;
    int activations = 0;
    int selChanges = 0;
    ui::TreeItem contextItem = nullptr;
    int background = 0;

protected:
    void OnItemActivate(ui::TreeItem, bool*) override { ++activations; }
    void OnItemSelChanged(ui::TreeItem) override { ++selChanges; }
    void OnItemContextMenu(ui::TreeItem item, gfx::Point) override { contextItem = item; }
    void OnNoItemContextMenu(gfx::Point) override { ++background; }
};

class StyledTreeTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui::ensureApplication();
        host.create(ui::WindowKind::TopLevel, gfx::Rect{0, 0, 400, 300}, "Host");
        ASSERT_TRUE(tree.createTree(gfx::Rect{0, 0, 400, 300}, 59648));
        tree.SetStateImages(NavStateImages());
        host.show();
        // Tests rely on keyboard focus, so the host is activated and its pending events are
        // handled before a test body starts.
        ui::activateWindow(host);
        ui::processEvents();
    }
    ui::Window host;
    HookTree tree{&host};
};

}  // namespace

// The quotes are part of the result, and each channel has two digits: 1, 2, 3 becomes 010203, not
// 123.
TEST(FormatHtmlColor, WritesQuotedHexInRedGreenBlueOrder) {
    EXPECT_EQ(FormatHtmlColor(gfx::rgb(255, 0, 16)), "\"#FF0010\"");
    EXPECT_EQ(FormatHtmlColor(gfx::rgb(1, 2, 3)), "\"#010203\"");
}

TEST_F(StyledTreeTest, MarkupReplacesTheControlsTextAndFollowsSelectionAndFocus) {
    ui::TreeItem plain = tree.insertItem("Plain item");
    ui::TreeItem styled = tree.insertItem("Styled item");
    // Red is the normal style, green the selected one and blue the selected one without focus, so
    // the colour found tells which markup was drawn.
    const std::string unfocused = " <font color=\"#0000FF\">Styled item</font>";
    tree.SetItemStyle(styled, " <font color=\"#FF0000\">Styled item</font>",
                      " <font color=\"#00FF00\" bgcolor=\"#000000\">Styled item</font>", &unfocused);
    const gfx::Rect text = tree.itemRect(styled, true);

    gfx::Image shot = host.grab();
    EXPECT_GT(countColor(shot, text, isRed), 10);
    EXPECT_EQ(countColor(shot, tree.itemRect(plain, true), isRed), 0);

    // Selected while the tree has the focus: the selected style (green on black).
    tree.selectItem(styled);
    tree.focusTree();
    // Fatal, because the colour counts below mean nothing unless the tree has the focus.
    ASSERT_TRUE(tree.treeHasFocus());
    shot = host.grab();
    EXPECT_EQ(countColor(shot, text, isRed), 0);
    EXPECT_GT(
        countColor(shot, text, [](gfx::Color c) { return gfx::greenOf(c) > 200 && gfx::redOf(c) < 90; }), 10);
    // Without the focus: the unfocused style; once it is removed, the selected style again.
    host.setFocus();
    shot = host.grab();
    EXPECT_GT(countColor(shot, text, isBlue), 10);
    // Leaving out the unfocused markup removes the old one, so the item falls back to green
    // although the focus is still elsewhere.
    tree.ChangeItemStyle(styled, " <font color=\"#FF0000\">Styled item</font>",
                         " <font color=\"#00FF00\">Styled item</font>");
    EXPECT_FALSE(tree.HasUnfocusedStyle(styled));
    shot = host.grab();
    EXPECT_EQ(countColor(shot, text, isBlue), 0);
    EXPECT_GT(
        countColor(shot, text, [](gfx::Color c) { return gfx::greenOf(c) > 200 && gfx::redOf(c) < 90; }), 10);
}

TEST_F(StyledTreeTest, ClickablePictureLeavesItsLinkRectangle) {
    ui::TreeItem first = tree.insertItem("First");
    ui::TreeItem second = tree.insertItem("Second (video)");
    tree.SetItemStyle(first, " First", " First");
    tree.SetItemStyle(second, " Second<IMGA INDEX=8/>", " Second<IMGA INDEX=8/>");
    // Paints the tree before the link rectangles are asked for, as they come from drawing the
    // markup.
    host.grab();
    gfx::Rect link;
    EXPECT_FALSE(tree.GetItemLinkRect(first, link));
    ASSERT_TRUE(tree.GetItemLinkRect(second, link));
    const gfx::Rect text = tree.itemRect(second, true);
    EXPECT_EQ(link.width(), 16);
    // The picture follows the word in the markup, so its rectangle must begin well to the right of
    // the text's left edge.
    EXPECT_GT(link.left, text.left + 10);
    EXPECT_GE(link.top, text.top);
    // Deleting the item through the tree forgets its styles and link.
    EXPECT_TRUE(tree.DeleteTreeItem(second));
    EXPECT_EQ(tree.GetNormalStyle(second), "");
    EXPECT_EQ(tree.count(), 1);
}

TEST_F(StyledTreeTest, FacadeActivatesTheSelectedItemAndReportsKeyboardSelection) {
    ui::TreeItem a = tree.insertItem("Alpha");
    ui::TreeItem b = tree.insertItem("Beta");
    ui::InputDriver input;
    tree.selectItem(a);
    EXPECT_EQ(tree.selChanges, 1);  // by program
    tree.focusTree();
    // Enter is sent to the host and reaches the tree through the focus set above.
    input.keyDown(host, 13);
    EXPECT_EQ(tree.activations, 1);
    input.keyDown(host, 0x28);  // down: by keyboard
    EXPECT_EQ(tree.selectedItem(), b);
    EXPECT_EQ(tree.selChanges, 2);
    // A mouse selection is not reported as a selection change.
    const gfx::Rect ra = tree.itemRect(a, true);
    // Aims just inside the text and halfway down the row. The click moves the selection from b
    // back to a, yet the counter has to stay at 2.
    input.click(host, gfx::Point{ra.left + 3, (ra.top + ra.bottom) / 2});
    EXPECT_EQ(tree.selChanges, 2);
    input.doubleClick(host, gfx::Point{ra.left + 3, (ra.top + ra.bottom) / 2});
    EXPECT_EQ(tree.activations, 2);
    // Right clicks: on an item, and outside every item.
    input.click(host, gfx::Point{ra.left + 3, (ra.top + ra.bottom) / 2}, ui::MouseButton::Right);
    EXPECT_EQ(tree.contextItem, a);
    // The hook received the item, but once the click is over the tree reports no right-clicked
    // item.
    EXPECT_EQ(tree.GetRightClickedItem(), nullptr);
    // Near the bottom of the 300 pixel tree, far below its two rows, so the background hook runs
    // and not the item hook.
    input.click(host, gfx::Point{20, 280}, ui::MouseButton::Right);
    EXPECT_EQ(tree.background, 1);
}
