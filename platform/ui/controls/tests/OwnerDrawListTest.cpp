/*
 * Checks a list whose rows are painted by its subclass. The fixture puts a ColourList inside a
 * shown top-level window, and the subclass records what the list asks of it: how often a row is
 * measured and which items are drawn. The tests fill the list, then paint it into an image or send
 * it mouse and key input, and compare pixels, indexes and rectangles with the 20 pixel row height.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gfx/DC.h"
#include "platform/gfx/Image.h"
#include "platform/ui/Application.h"
#include "platform/ui/Commands.h"
#include "platform/ui/Input.h"
#include "platform/ui/Window.h"
#include "platform/ui/controls/OwnerDrawList.h"
#include "platform/ui/window/InputDriver.h"

namespace gfx = plat::gfx;
namespace ui = plat::ui;

namespace {

// Rows of 20 pixels, each painted in the colour its data names, the selected one in black.
class ColourList : public ui::OwnerDrawList {
public:
    using ui::OwnerDrawList::OwnerDrawList;
    int measured = 0;
    std::vector<ui::OwnerDrawItem> drawn;

protected:
    int measureItem() override {
        ++measured;
        return 20;
    }
    void drawItem(gfx::DC& dc, const ui::OwnerDrawItem& item) override {
        drawn.push_back(item);
        const gfx::Color colour = item.selected ? gfx::rgb(0, 0, 0) : static_cast<gfx::Color>(item.data);
        dc.fillRect(item.rect, colour);
    }
};

class OwnerDrawListTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui::ensureApplication();
        host.create(ui::WindowKind::TopLevel, gfx::Rect{0, 0, 300, 200}, "Host");
        // At 100 pixels high the list shows five rows of 20; the scrolling test depends on this.
        list.create(ui::WindowKind::Child, gfx::Rect{0, 0, 200, 100});
        host.show();
    }
    ui::Window host;
    // Declared after host, so it is destroyed before the window it points to.
    ColourList list{&host};
    ui::InputDriver input;
};

}  // namespace

TEST_F(OwnerDrawListTest, RowsAreDrawnByTheClassAtTheMeasuredHeightOnce) {
    const gfx::Color red = gfx::rgb(255, 0, 0), blue = gfx::rgb(0, 0, 255);
    list.addString("one", static_cast<long long>(red));
    list.addString("two", static_cast<long long>(blue));
    // Inserting at 1 pushes "two" down to row 2, so the colours from the top are red, red, blue.
    EXPECT_EQ(list.insertString(1, "between", static_cast<long long>(red)), 1);
    const gfx::Image shot = list.grab();
    EXPECT_EQ(shot.pixel(10, 10), red);
    EXPECT_EQ(shot.pixel(10, 30), red);
    EXPECT_EQ(shot.pixel(10, 50), blue);
    // Three rows end at y = 60, so y = 70 shows the bare background.
    EXPECT_EQ(shot.pixel(10, 70), gfx::sysColor(gfx::kColorWindow));
    EXPECT_EQ(list.measured, 1);
    ASSERT_GE(list.drawn.size(), 3u);
    EXPECT_EQ(list.drawn[2].text, "two");
    EXPECT_EQ(list.drawn[2].rect, (gfx::Rect{0, 40, 200, 60}));
}

TEST_F(OwnerDrawListTest, AClickSelectsTheRowUnderItAndTellsTheParent) {
    for (int i = 0; i < 8; ++i) list.addString("row " + std::to_string(i));
    int changes = 0;
    host.onNotify(0, ui::notify::kSelChange, [&changes] { ++changes; });
    // y = 45 falls in row 45 / 20 = 2.
    input.click(list, {5, 45});
    EXPECT_EQ(list.curSel(), 2);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(list.itemFromPoint({5, 99}), 4);
    // Rows 5 to 7 exist, but y = 100 is already outside the list.
    EXPECT_EQ(list.itemFromPoint({5, 100}), -1);
    // Down past the visible rows scrolls the selection into view.
    for (int i = 0; i < 4; ++i) input.keyDown(list, ui::vk::kDown);
    EXPECT_EQ(list.curSel(), 6);
    // From row 2, four steps reach row 6; with five rows visible, the top must be 6 - 4 = 2.
    EXPECT_EQ(list.topIndex(), 2);
    EXPECT_EQ(list.itemRect(6), (gfx::Rect{0, 80, 200, 100}));
    EXPECT_EQ(list.itemFromPoint({5, 85}), 6);
}

TEST_F(OwnerDrawListTest, DeletingRowsKeepsTheSelectionOnItsRow) {
    for (const char* text : {"a", "b", "c", "d"}) list.addString(text);
    list.setCurSel(2);
    list.deleteString(0);
    EXPECT_EQ(list.curSel(), 1);
    EXPECT_EQ(list.itemText(1), "c");
    // This deletes the selected "c" itself, so no neighbour inherits the selection.
    list.deleteString(1);
    EXPECT_EQ(list.curSel(), -1);
    list.setCurSel(7);
    EXPECT_EQ(list.curSel(), -1);
    list.setHorizontalExtent(340);
    EXPECT_EQ(list.horizontalExtent(), 340);
}
