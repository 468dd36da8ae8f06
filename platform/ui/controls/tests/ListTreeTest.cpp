/*
 * Checks the list and tree controls by driving them with simulated input and reading back their
 * state, their notices and the pixels they paint. The subclasses TickList, LazyTree and TipTree
 * override the controls' hooks, partly to act and partly to record what reached them. Notices go
 * to the host window under the control's id, and handlers fetch the details from lastNotice().
 * Clicks are sent to the host at points computed from the control's own rectangles, which works
 * because those controls sit at the host's origin. Paint checks count pixels against thresholds,
 * since smoothed glyphs have few pure ones.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "platform/gfx/DC.h"
#include "platform/ui/Application.h"
#include "platform/ui/Input.h"
#include "platform/ui/Window.h"
#include "platform/ui/controls/ControlFactory.h"
#include "platform/ui/controls/ListView.h"
#include "platform/ui/controls/TreeView.h"
#include "platform/ui/draw/CheckBoxCell.h"
#include "platform/ui/window/InputDriver.h"
#include "tools/testsupport/TestEnvironment.h"

namespace gfx = plat::gfx;
namespace ui = plat::ui;

namespace {

class ListTreeTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui::ensureApplication();
        host.create(ui::WindowKind::TopLevel, gfx::Rect{0, 0, 400, 300}, "Host");
        host.show();
    }
    // A fixture member, so it outlives the controls the tests create as locals with it as their
    // parent.
    ui::Window host;
    ui::InputDriver input;
};

// A notice code of TickList's own, sent to the owner the same way as the built-in ones; it must
// differ from any code the list itself sends.
constexpr int kTickChanged = -356;

// A list that sorts its rows by a clicked column (swapping rows' texts, as the check-box lists
// do) and draws a tick cell in column 0.
class TickList : public ui::ListView {
public:
    using ui::ListView::ListView;
    // One entry per row, in row order. Drawing and clicking index it unchecked, so whoever inserts
    // a row has to add its entry before the list is painted or clicked.
    std::vector<bool> ticked;
    int sortColumn = -1;

protected:
    // Returning false leaves the cell to the list's own drawing, true says it is done; only column
    // 0 is drawn here.
    bool onDrawCell(gfx::DC& dc, const ui::ListCell& cell) override {
        if (cell.column != 0) return false;
        dc.fillRect(cell.rect, gfx::sysColor(gfx::kColorWindow));
        const int cx = (cell.rect.left + cell.rect.right) / 2;
        const int cy = (cell.rect.top + cell.rect.bottom) / 2;
        // The frame is 14 pixels square around the cell's centre, and the tick an 8 pixel square
        // inside it. In a cell from 0 to 24 the centre is 12, the frame runs from 5 to 19 and the
        // tick from 8 to 16.
        const gfx::Rect box{cx - 7, cy - 7, cx + 7, cy + 7};
        dc.frameRect(box, gfx::rgb(0, 0, 0));
        if (ticked[static_cast<std::size_t>(cell.row)])
            dc.fillRect(gfx::Rect{cx - 4, cy - 4, cx + 4, cy + 4}, gfx::rgb(0, 160, 0));
        return true;
    }
    void onHeaderClick(int column) override {
        sortColumn = column;
        // A plain exchange sort by the column's text, rows swapped whole.
        for (int i = 0; i < itemCount(); ++i) {
            for (int j = i + 1; j < itemCount(); ++j) {
                // After each outer pass row i holds the smallest text of the rows from i down. The
                // comparison is by bytes, as in the std::sort the test checks against, and being
                // strict it does not swap equal texts.
                if (itemText(j, column) < itemText(i, column)) swapRows(i, j);
            }
        }
        setSortArrow(column, ui::SortArrow::Up);
        // The base handler comes last, so whatever it sets off finds the rows sorted and the arrow
        // in place.
        ui::ListView::onHeaderClick(column);
    }
    void onItemClick(const ui::ListNotice& notice) override {
        // Called first so that the owner gets the plain click before the tick change; the test
        // relies on that order.
        ui::ListView::onItemClick(notice);
        // A negative row means no row was hit and must not reach the index into ticked.
        if (notice.row >= 0 && notice.column == 0) {
            const bool tick = !ticked[static_cast<std::size_t>(notice.row)];
            ticked[static_cast<std::size_t>(notice.row)] = tick;
            redrawItems(notice.row, notice.row);
            // The tick change goes to the owner with row, column and the new tick.
            notifyOwner(ui::ListNotice{kTickChanged, notice.row, notice.column, notice.point, tick ? 1 : 0});
        }
    }
    void onDrawHeaderItem(gfx::DC& dc, int, const gfx::Rect& rect) override {
        dc.fillRect(rect, gfx::rgb(0, 0, 160));
    }

private:
    // A row's state lies in three places: the cell texts, the item data and ticked. All three have
    // to move together, or a tick or data value would stay behind at the old position and belong
    // to another row.
    void swapRows(int a, int b) {
        for (int c = 0; c < columnCount(); ++c) {
            const std::string t = itemText(a, c);
            setItemText(a, c, itemText(b, c));
            setItemText(b, c, t);
        }
        const long long d = itemData(a);
        setItemData(a, itemData(b));
        setItemData(b, d);
        // Elements of vector<bool> are proxy objects and not real bool references, so the vector's
        // own static swap is used instead of std::swap.
        std::vector<bool>::swap(ticked[static_cast<std::size_t>(a)], ticked[static_cast<std::size_t>(b)]);
    }
};

}  // namespace

TEST_F(ListTreeTest, ListSortsTenRowsByAClickedColumnAndTellsItsOwner) {
    TickList list(&host);
    ASSERT_TRUE(list.createList(gfx::Rect{0, 0, 400, 300}, 1500));
    list.setExtendedStyle(ui::ListView::kFullRowSelect);
    list.insertColumn(0, "", 24);
    list.insertColumn(1, "Name", 150);
    list.insertColumn(2, "Date", 150);
    const std::vector<std::string> names = {"kilo",    "echo",  "alpha", "juliet", "golf",
                                            "charlie", "india", "bravo", "hotel",  "delta"};
    for (int i = 0; i < 10; ++i) {
        list.insertItem(i, "");
        list.setItemText(i, 1, names[static_cast<std::size_t>(i)]);
        list.setItemText(i, 2, "2024-01-" + std::to_string(10 + i));
        // The data is the row's first index, so after sorting it tells where a row came from; only
        // row 4, "golf", starts ticked.
        list.setItemData(i, i);
        list.ticked.push_back(i == 4);
    }
    std::vector<ui::ListNotice> notices;
    // The notice is copied while the handler runs, because lastNotice() moves on with the next
    // one. All three handlers append to one vector, which also records their order.
    host.onNotify(1500, ui::listnotify::kColumnClick, [&] { notices.push_back(list.lastNotice()); });
    host.onNotify(1500, ui::listnotify::kClick, [&] { notices.push_back(list.lastNotice()); });
    host.onNotify(1500, kTickChanged, [&] { notices.push_back(list.lastNotice()); });
    // Only the first header item is drawn by TickList; its blue is looked for in the grabbed image
    // below.
    list.setHeaderOwnerDraw(0, true);

    const gfx::Rect header = list.headerItemRect(1);
    input.click(host, gfx::Point{(header.left + header.right) / 2, (header.top + header.bottom) / 2});
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].code, ui::listnotify::kColumnClick);
    EXPECT_EQ(notices[0].column, 1);
    std::vector<std::string> sorted = names;
    std::sort(sorted.begin(), sorted.end());
    for (int i = 0; i < 10; ++i) EXPECT_EQ(list.itemText(i, 1), sorted[static_cast<std::size_t>(i)]) << i;
    EXPECT_EQ(list.itemText(9, 2), "2024-01-10");  // "kilo" took its date along
    // "kilo" was inserted first, with data 0, and sorts last, so row 9 must now carry 0.
    EXPECT_EQ(list.itemData(9), 0);
    EXPECT_EQ(list.sortArrow(1), ui::SortArrow::Up);
    EXPECT_EQ(list.sortArrow(2), ui::SortArrow::None);

    // "golf" (ticked) is now row 5; a click on row 2's check cell ticks it, and the owner hears
    // row and column.
    const gfx::Rect cell = list.subItemRect(2, 0);
    input.click(host, gfx::Point{(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2});
    // One click on the check cell adds two notices, the click and then the tick change, to the
    // column click already there.
    ASSERT_EQ(notices.size(), 3u);
    EXPECT_EQ(notices[1].code, ui::listnotify::kClick);
    EXPECT_EQ(notices[1].row, 2);
    EXPECT_EQ(notices[1].column, 0);
    EXPECT_EQ(notices[2].code, kTickChanged);
    EXPECT_EQ(notices[2].row, 2);
    EXPECT_EQ(notices[2].value, 1);
    EXPECT_TRUE(list.ticked[2]);
    // One pixel below the cell's top edge still belongs to the row, so the hit test agrees with
    // subItemRect near the border.
    EXPECT_EQ(list.hitTest(gfx::Point{(cell.left + cell.right) / 2, cell.top + 1}).row, 2);

    // The style's check box in each check cell: a tick mark in the ticked rows' boxes only.
    const gfx::Image shot = host.grab();
    const gfx::Rect owned = list.headerItemRect(0);
    EXPECT_EQ(shot.pixel((owned.left + owned.right) / 2, (owned.top + owned.bottom) / 2),
              gfx::rgb(0, 0, 160));
    // Row 2 was ticked by the click, row 5 got its tick through the sort, and row 9 has none.
    for (int row : {2, 5, 9}) {
        const gfx::Rect r = list.subItemRect(row, 0);
        const gfx::Point centre{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        int dark = 0;
        // The 7 by 7 sample lies inside the tick square and clear of the frame 7 pixels out, so an
        // unticked box gives no dark pixel.
        for (int y = centre.y - 3; y <= centre.y + 3; ++y) {
            for (int x = centre.x - 3; x <= centre.x + 3; ++x) {
                const gfx::Color c = shot.pixel(x, y);
                // Dark means that the three channels add up to less than 300: the tick's green
                // gives 160, white 765.
                dark += gfx::redOf(c) + gfx::greenOf(c) + gfx::blueOf(c) < 300 ? 1 : 0;
            }
        }
        EXPECT_EQ(dark > 0, row != 9) << row;
        // The box's own frame stands out from the cell at its left edge in every row.
        const gfx::Size box = ui::checkBoxSize();
        // TickList puts its frame 7 pixels left of the centre, so this hits the frame when
        // checkBoxSize() is 14 or 15 wide. The two sizes have to agree.
        EXPECT_NE(shot.pixel(centre.x - box.cx / 2, centre.y), gfx::sysColor(gfx::kColorWindow)) << row;
    }
}

namespace {

// A tree whose folders fill their children on the first expansion, as the navigation trees do.
class LazyTree : public ui::TreeView {
public:
    using ui::TreeView::TreeView;
    // Counts the expansions that put in children; a second expansion of the same folder must not
    // raise it.
    int fills = 0;
    bool refuse = false;
    std::vector<ui::SelectCause> causes;
    ui::TreeItem rightClicked = nullptr;
    gfx::Point rightPoint;
    bool styled = false;
    // Counts item paints, which lets a test tell whether the tree has drawn at all since a given
    // moment.
    int prePaints = 0;

protected:
    // Returning false stops the expansion. A refusal leaves before the fill, so the folder keeps
    // its placeholder and can still be filled later.
    bool onItemExpanding(ui::TreeItem item, bool expandedOnce) override {
        if (refuse) return false;
        if (!expandedOnce) {
            // Each folder needs one child from the start, since this deletes the first child
            // without asking whether there is one.
            deleteItem(childItem(item));  // the placeholder
            for (const char* name : {"one", "two", "three"}) insertItem(name, item);
            ++fills;
        }
        return true;
    }
    void onSelChanged(ui::TreeItem, ui::TreeItem, ui::SelectCause cause) override { causes.push_back(cause); }
    void onItemRightClick(ui::TreeItem item, gfx::Point screen) override {
        rightClicked = item;
        rightPoint = screen;
    }
    int onItemPrePaint(gfx::DC&, ui::TreeItemDraw& draw) override {
        ++prePaints;
        // onItemPostPaint follows only when kNotifyPostPaint is returned; with kDoDefault the tree
        // draws the item alone.
        if (!styled) return ui::customdraw::kDoDefault;
        draw.textColor = draw.textBackground;  // the tree's own text disappears
        return ui::customdraw::kNotifyPostPaint;
    }
    void onItemPostPaint(gfx::DC& dc, const ui::TreeItemDraw& draw) override {
        gfx::Rect r = itemRect(draw.item, true);
        dc.setTextColor(gfx::rgb(255, 0, 0));
        // Transparent, so the red text is laid over the row's background and does not paint a box
        // of its own behind it.
        dc.setBkMode(gfx::BkMode::Transparent);
        dc.drawText(itemText(draw.item), r, gfx::dt::kSingleLine | gfx::dt::kVCenter | gfx::dt::kNoPrefix);
    }
};

// Pixels of text in a rectangle: red ones, or dark ones (smoothed text has few pure pixels).
int countRed(const gfx::Image& image, const gfx::Rect& r) {
    // Right and bottom are outside the rectangle, as in the loops' bounds, so an empty rectangle
    // counts 0.
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y) {
        for (int x = r.left; x < r.right; ++x) {
            const gfx::Color c = image.pixel(x, y);
            n += gfx::redOf(c) > 200 && gfx::greenOf(c) < 90 && gfx::blueOf(c) < 90 ? 1 : 0;
        }
    }
    return n;
}
// All three channels must be low, so pure red text, with 255 in red, is not counted as dark. That
// lets the two counters tell the owner's text from the tree's own.
int countDark(const gfx::Image& image, const gfx::Rect& r) {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y) {
        for (int x = r.left; x < r.right; ++x) {
            const gfx::Color c = image.pixel(x, y);
            n += gfx::redOf(c) < 110 && gfx::greenOf(c) < 110 && gfx::blueOf(c) < 110 ? 1 : 0;
        }
    }
    return n;
}

}  // namespace

TEST_F(ListTreeTest, TreeFillsChildrenOnTheFirstExpansionOnly) {
    LazyTree tree(&host);
    ASSERT_TRUE(tree.createTree(gfx::Rect{0, 0, 400, 300}, 1600));
    ui::TreeItem folders[2];
    for (int i = 0; i < 2; ++i) {
        folders[i] = tree.insertItem(i == 0 ? "Exhibits" : "Notes");
        tree.insertItem("", folders[i]);  // placeholder
    }
    // Two folders and a placeholder in each.
    EXPECT_EQ(tree.count(), 4);
    EXPECT_TRUE(tree.expand(folders[0], ui::TreeView::Expand::Expand));
    EXPECT_EQ(tree.fills, 1);
    EXPECT_EQ(tree.itemText(tree.childItem(folders[0])), "one");
    EXPECT_TRUE(tree.itemState(folders[0], ui::itemstate::kExpandedOnce));
    tree.expand(folders[0], ui::TreeView::Expand::Collapse);
    tree.expand(folders[0], ui::TreeView::Expand::Expand);
    EXPECT_EQ(tree.fills, 1);
    // Two folders, the three children of the first, and the placeholder still in the second.
    EXPECT_EQ(tree.count(), 6);

    // A refused expansion leaves the item closed; a double click on a label expands it as the
    // user does, through the same hook.
    tree.refuse = true;
    EXPECT_FALSE(tree.expand(folders[1], ui::TreeView::Expand::Expand));
    EXPECT_FALSE(tree.itemState(folders[1], ui::itemstate::kExpanded));
    tree.refuse = false;
    const gfx::Rect label = tree.itemRect(folders[1], true);
    input.doubleClick(host, gfx::Point{label.left + 3, (label.top + label.bottom) / 2});
    EXPECT_TRUE(tree.itemState(folders[1], ui::itemstate::kExpanded));
    // The refused attempt did not count as a first expansion, so the double click still came in
    // with expandedOnce false and filled the folder.
    EXPECT_EQ(tree.fills, 2);

    // Selection causes: the click above was the mouse's; code gives no cause.
    ASSERT_FALSE(tree.causes.empty());
    EXPECT_EQ(tree.causes.back(), ui::SelectCause::Mouse);
    tree.selectItem(folders[0]);
    EXPECT_EQ(tree.causes.back(), ui::SelectCause::Unknown);

    // A right click reports its item and screen point and leaves the selection alone.
    const gfx::Rect second = tree.itemRect(tree.childItem(folders[0]), true);
    const gfx::Point at{second.left + 2, (second.top + second.bottom) / 2};
    input.click(host, at, ui::MouseButton::Right);
    EXPECT_EQ(tree.rightClicked, tree.childItem(folders[0]));
    EXPECT_EQ(tree.rightPoint, host.clientToScreen(at));
    EXPECT_EQ(tree.selectedItem(), folders[0]);

    const ui::TreeHit onLabel = tree.hitTest(at);
    EXPECT_EQ(onLabel.flags, ui::treehit::kOnItemLabel);
    // The same row seen from its other parts: 20 pixels past the label is to its right, and x = 2
    // is in the indent before it. The last point, near the bottom, is below all the rows.
    EXPECT_EQ(tree.hitTest(gfx::Point{second.right + 20, at.y}).flags, ui::treehit::kOnItemRight);
    EXPECT_EQ(tree.hitTest(gfx::Point{2, at.y}).flags, ui::treehit::kOnItemIndent);
    EXPECT_EQ(tree.hitTest(gfx::Point{5, 290}).flags, ui::treehit::kNowhere);
}

TEST_F(ListTreeTest, TreeItemsDrawnByTheirOwnerShowOnlyTheOwnersText) {
    LazyTree tree(&host);
    tree.createTree(gfx::Rect{0, 0, 400, 300}, 1600);
    ui::TreeItem item = tree.insertItem("Deposition of Smith");
    tree.insertItem("Second");
    const gfx::Rect text = tree.itemRect(item, true);
    gfx::Image plain = host.grab();
    EXPECT_EQ(countRed(plain, text), 0);
    EXPECT_GT(countDark(plain, text), 10);

    tree.styled = true;
    tree.setRedraw(true);
    const gfx::Image styled = host.grab();
    EXPECT_GT(countRed(styled, text), 10);
    // Zero dark pixels shows that the tree's own text vanished into its background and was not
    // just painted over by the red one.
    EXPECT_EQ(countDark(styled, text), 0);
    // Redraw off: changes draw nothing until redraw comes back on.
    tree.styled = false;
    tree.setRedraw(false);
    // Read after redraw is off, so any later increase could only come from the changes that
    // follow.
    const int drawn = tree.prePaints;
    tree.insertItem("Third");
    tree.setItemText(item, "Deposition of Jones");
    // The paints the changes asked for are waiting events: run, they draw nothing.
    ui::processEvents();
    EXPECT_EQ(tree.prePaints, drawn);
    tree.setRedraw(true);
    // Painting comes through the event queue, so the test pumps events until an item is drawn and
    // does not expect it right after the call.
    EXPECT_TRUE(testsupport::waitUntil([&] { return tree.prePaints > drawn; }, [] { ui::processEvents(); }));
    EXPECT_GT(countDark(host.grab(), text), 10);
}

TEST_F(ListTreeTest, TreeFollowsTheSizeOfItsWindow) {
    // Made empty and placed later by its parent's layout, as panes place their trees.
    LazyTree tree(&host);
    ASSERT_TRUE(tree.createTree(gfx::Rect{}, 1600));
    ui::TreeItem item = tree.insertItem("Deposition of Smith");
    // The item went in while the tree had no area; its rectangle is asked for only after the move,
    // when there is a layout to measure.
    tree.moveWindow(gfx::Rect{0, 0, 400, 300});
    const gfx::Rect text = tree.itemRect(item, true);
    EXPECT_GT(countDark(host.grab(), text), 10);
    EXPECT_GT(tree.prePaints, 0);
}

TEST_F(ListTreeTest, ListFollowsTheSizeOfItsWindow) {
    // Made empty and placed later by its parent's layout, as the media-clip pane places its list.
    ui::ListView list(&host);
    ASSERT_TRUE(list.createList(gfx::Rect{}, 1601));
    list.insertColumn(0, "Location", 125);
    const int row = list.insertItem(0, "3:3 - 3:8");
    list.moveWindow(gfx::Rect{0, 0, 400, 300});
    list.show();
    const gfx::Rect text = list.itemRect(row);
    // Stops here if the row got no area, as the dark count over an empty rectangle would be 0 and
    // hide the cause.
    ASSERT_FALSE(text.isEmpty());
    EXPECT_GT(countDark(host.grab(), text), 10);
}

TEST_F(ListTreeTest, TemplateRowsMakeListsAndTreesOfTheirParent) {
    ui::ControlRow row;
    row.id = 1700;
    row.kind = ui::ControlKind::ListView;
    const ui::Control list = ui::createControl(host, row, gfx::Rect{0, 0, 200, 100});
    // The same row object is used again with a new id and kind; the fields not set here keep their
    // defaults for both controls.
    row.id = 1701;
    row.kind = ui::ControlKind::TreeView;
    const ui::Control tree = ui::createControl(host, row, gfx::Rect{200, 0, 400, 100});
    EXPECT_EQ(host.control(1700).kind(), ui::ControlKind::ListView);
    // The cast gives null when the window behind the control is of another class, so both pointers
    // are asserted before use.
    auto* listView = dynamic_cast<ui::ListView*>(ui::windowOfControl(list));
    auto* treeView = dynamic_cast<ui::TreeView*>(ui::windowOfControl(tree));
    ASSERT_NE(listView, nullptr);
    ASSERT_NE(treeView, nullptr);
    listView->insertColumn(0, "Name", 100);
    EXPECT_EQ(listView->insertItem(0, "first"), 0);
    EXPECT_EQ(listView->itemText(0, 0), "first");
    EXPECT_NE(treeView->insertItem("root"), nullptr);
    EXPECT_EQ(treeView->count(), 1);
}

namespace {
class TipTree : public ui::TreeView {
public:
    using ui::TreeView::TreeView;
    ui::TreeItem tipItem = nullptr;

protected:
    bool onTooltipShow(ui::TreeItem item, gfx::Rect& tip) override {
        tipItem = item;
        // Over the item's text, as the navigation trees place it.
        const gfx::Rect text = itemRect(item, true);
        const gfx::Point at = clientToScreen(gfx::Point{text.left, text.top});
        // The tip arrives in screen coordinates and is shifted, not resized: with its left at 50
        // and the text at 120 it moves by 70 and lands on 120.
        tip.offset(at.x - tip.left, at.y - tip.top);
        return true;
    }
};
}  // namespace

TEST_F(ListTreeTest, TreeTipOverACutOffItemGoesWhereTheTreeMovesIt) {
    TipTree tree(&host);
    // At 90 pixels wide the tree has room for "Short" but cuts off the long label, and only a
    // cut-off label gets a tip. An empty string from hover means that none was shown.
    tree.createTree(gfx::Rect{0, 0, 90, 200}, 1601);
    ui::TreeItem shortItem = tree.insertItem("Short");
    ui::TreeItem longItem = tree.insertItem("Deposition of Dr. Jonathan Smith, volume two");
    const gfx::Rect shortText = tree.itemRect(shortItem, true);
    EXPECT_EQ(input.hover(host, gfx::Point{shortText.left + 3, (shortText.top + shortText.bottom) / 2}), "");
    const gfx::Rect longText = tree.itemRect(longItem, true);
    const gfx::Point at{longText.left + 3, (longText.top + longText.bottom) / 2};
    EXPECT_EQ(input.hover(host, at), "Deposition of Dr. Jonathan Smith, volume two");
    EXPECT_EQ(tree.tipItem, longItem);
    const gfx::Rect tip = tree.showItemTooltip(at);
    // Only the corner is compared, since onTooltipShow leaves the tip's size alone.
    EXPECT_EQ((gfx::Point{tip.left, tip.top}), host.clientToScreen(gfx::Point{longText.left, longText.top}));
}

TEST_F(ListTreeTest, ListWithSeveralSelectableRowsTellsItsOwnerOfSelectionAndKeys) {
    ui::ListView list(&host);
    list.setMultipleSelection(true);
    ASSERT_TRUE(list.createList(gfx::Rect{0, 0, 300, 200}, 1710));
    list.insertColumn(0, "Path", 200);
    for (const char* text : {"a", "b", "c"}) list.insertItem(list.itemCount(), text);
    int changes = 0;
    std::vector<int> keys;
    host.onNotify(1710, ui::listnotify::kItemChanged, [&] { ++changes; });
    host.onNotify(1710, ui::listnotify::kKeyDown, [&] { keys.push_back(list.lastNotice().value); });
    list.setItemState(0, ui::itemstate::kSelected, ui::itemstate::kSelected);
    list.setItemState(2, ui::itemstate::kSelected, ui::itemstate::kSelected);
    // Both rows stay selected: the second selection does not replace the first.
    EXPECT_EQ(list.itemState(0, ui::itemstate::kSelected), ui::itemstate::kSelected);
    EXPECT_EQ(list.itemState(2, ui::itemstate::kSelected), ui::itemstate::kSelected);
    // One notice for each row selected; a third would mean that row 0 had lost its selection to
    // row 2.
    EXPECT_EQ(changes, 2);
    list.pressKey(ui::vk::kDelete);
    // For a key notice the value field carries the virtual key code.
    EXPECT_EQ(keys, (std::vector<int>{ui::vk::kDelete}));
}

namespace {

// Rows asked for on demand: a hundred thousand rows cost no texts; painting asks only for the
// rows on screen, and what it shows is what the owner gave.
TEST_F(ListTreeTest, ListWithRowsOnDemandAsksTheOwnerForTheCellsOnScreen) {
    ui::ListView list(&host);
    ASSERT_TRUE(list.createList(gfx::Rect{0, 0, 400, 300}, 1510));
    list.insertColumn(0, "Name", 150);
    list.insertColumn(1, "Page", 150);
    std::vector<std::pair<int, int>> asked;
    list.setRowsOnDemand([&](int row, int column) {
        asked.emplace_back(row, column);
        // Row 3 has no name, to show that the owner's text is what is drawn.
        return row == 3 && column == 0 ? std::string()
                                       : "r" + std::to_string(row) + "c" + std::to_string(column);
    });
    EXPECT_TRUE(list.rowsOnDemand());
    list.setItemCount(100000);
    ASSERT_EQ(list.itemCount(), 100000);
    EXPECT_EQ(list.itemText(1, 1), "r1c1");
    // The last row is 99999, so 100000 is one past the end, and column 2 is past the two columns;
    // both read as empty text.
    EXPECT_EQ(list.itemText(99999, 0), "r99999c0");
    EXPECT_EQ(list.itemText(100000, 0), "");
    EXPECT_EQ(list.itemText(5, 2), "");
    // Refused, because in this mode the texts belong to the owner and the list has nowhere to keep
    // one.
    EXPECT_FALSE(list.setItemText(2, 0, "kept"));

    // The itemText calls above asked the owner too, and row 99999 among them would spoil the
    // highest row measured below.
    asked.clear();
    const gfx::Image shot = host.grab();
    ASSERT_FALSE(asked.empty());
    int highest = 0;
    for (const auto& [row, column] : asked) highest = std::max(highest, row);
    // The margin of 1 leaves room for a row that is only partly visible at the bottom.
    EXPECT_LE(highest, list.countPerPage() + 1);
    for (int row : {1, 9}) {
        EXPECT_NE(std::find(asked.begin(), asked.end(), std::make_pair(row, 0)), asked.end()) << row;
        EXPECT_NE(std::find(asked.begin(), asked.end(), std::make_pair(row, 1)), asked.end()) << row;
        EXPECT_GT(countDark(shot, list.subItemRect(row, 0)), 5) << row;
    }
    EXPECT_EQ(countDark(shot, list.subItemRect(3, 0)), 0);
    EXPECT_GT(countDark(shot, list.subItemRect(3, 1)), 5);

    // Shrinking drops the rows past the count with their selection; rows below keep theirs.
    list.setItemState(2, ui::itemstate::kSelected, ui::itemstate::kSelected);
    list.setItemCount(5);
    EXPECT_EQ(list.itemCount(), 5);
    EXPECT_EQ(list.itemState(2, ui::itemstate::kSelected), ui::itemstate::kSelected);
    EXPECT_EQ(list.itemText(4, 0), "r4c0");
    EXPECT_EQ(list.itemText(5, 0), "");
    // A negative count is taken as 0 and empties the list.
    list.setItemCount(-3);
    EXPECT_EQ(list.itemCount(), 0);
}

TEST_F(ListTreeTest, ListGridLinesRunAlongEveryCellOnlyWithTheStyle) {
    ui::ListView list(&host);
    ASSERT_TRUE(list.createList(gfx::Rect{0, 0, 400, 300}, 1511));
    list.insertColumn(0, "A", 100);
    list.insertColumn(1, "B", 100);
    // The cells have no text, so no glyph can cover a pixel that is checked for a line.
    for (int i = 0; i < 10; ++i) list.insertItem(i, "");
    const gfx::Color grid = gfx::sysColor(gfx::kColorBtnFace);
    // Tells, for one row, whether there is a line at the bottom of the first cell, at its right
    // edge and at the bottom of the second cell. Right and bottom lie just outside a rectangle,
    // hence the - 1.
    auto gridAt = [&](const gfx::Image& shot, int row) {
        const gfx::Rect a = list.subItemRect(row, 0);
        const gfx::Rect b = list.subItemRect(row, 1);
        return std::array<bool, 3>{shot.pixel((a.left + a.right) / 2, a.bottom - 1) == grid,
                                   shot.pixel(a.right - 1, (a.top + a.bottom) / 2) == grid,
                                   shot.pixel((b.left + b.right) / 2, b.bottom - 1) == grid};
    };
    const gfx::Image plain = host.grab();
    EXPECT_EQ(gridAt(plain, 1), (std::array<bool, 3>{false, false, false}));
    list.setExtendedStyle(ui::ListView::kGridLines);
    const gfx::Image lined = host.grab();
    for (int row : {0, 1, 9}) EXPECT_EQ(gridAt(lined, row), (std::array<bool, 3>{true, true, true})) << row;
    // Between the lines the cell keeps its background.
    const gfx::Rect a = list.subItemRect(1, 0);
    EXPECT_NE(lined.pixel((a.left + a.right) / 2, (a.top + a.bottom) / 2), grid);
}

}  // namespace

namespace {

TEST_F(ListTreeTest, ListHeaderBorderRunsRoundTheWholeHeader) {
    ui::ListView list(&host);
    ASSERT_TRUE(list.createList(gfx::Rect{0, 0, 400, 300}, 1512));
    list.insertColumn(0, "A", 100);
    list.insertColumn(1, "B", 100);
    const gfx::Rect first = list.headerItemRect(0);
    // The left strip stays 3 pixels clear of top and bottom, so the top border cannot make it
    // pass. The columns end at 200, so the strip from 300 to 390 is dark only if the border goes
    // on past them.
    auto borderPixels = [&] {
        const gfx::Image shot = host.grab();
        // The header's left edge, and its top edge over the empty part past the last column.
        return std::array<bool, 2>{
            countDark(shot, gfx::Rect{first.left, first.top + 3, first.left + 1, first.bottom - 3}) > 0,
            countDark(shot, gfx::Rect{300, first.top, 390, first.top + 1}) > 0};
    };
    EXPECT_EQ(borderPixels(), (std::array<bool, 2>{false, false}));
    list.setHeaderBorder(true);
    EXPECT_EQ(borderPixels(), (std::array<bool, 2>{true, true}));
    list.setHeaderBorder(false);
    EXPECT_EQ(borderPixels(), (std::array<bool, 2>{false, false}));
}

}  // namespace

TEST_F(ListTreeTest, ListColumnsDeletedAndScrolledIntoView) {
    ui::ListView list(&host);
    ASSERT_TRUE(list.createList(gfx::Rect{0, 0, 400, 300}, 1513));
    // Each width is 100 plus the column's number, so a width read later tells which column it came
    // from.
    for (int c = 0; c < 10; ++c) list.insertColumn(c, "H" + std::to_string(c), 100 + c);
    for (int r = 0; r < 3; ++r) {
        list.insertItem(r, "r" + std::to_string(r) + "c0");
        for (int c = 1; c < 10; ++c)
            list.setItemText(r, c, "r" + std::to_string(r) + "c" + std::to_string(c));
    }
    // The second column goes: those after it move left with their cells and widths.
    ASSERT_TRUE(list.deleteColumn(1));
    // Nine columns are left, 0 to 8, so index 9 is refused and the count stays the same.
    EXPECT_FALSE(list.deleteColumn(9));
    ASSERT_EQ(list.columnCount(), 9);
    EXPECT_EQ(list.columnText(0), "H0");
    EXPECT_EQ(list.columnText(1), "H2");
    EXPECT_EQ(list.columnText(8), "H9");
    EXPECT_EQ(list.columnWidth(1), 102);
    EXPECT_EQ(list.columnWidth(8), 109);
    EXPECT_EQ(list.itemText(2, 1), "r2c2");
    EXPECT_EQ(list.itemText(2, 8), "r2c9");
    ui::processEvents();

    // A column to the right comes in at the right edge, one to the left at the left edge.
    const int shown = list.clientRect().width();
    // The nine columns take 944 pixels in a list 400 wide. Column 7 is now "H8" and ends at 835,
    // so the list has to scroll right to show it.
    list.ensureColumnVisible(7);
    ui::processEvents();
    gfx::Rect seven = list.headerItemRect(7);
    EXPECT_LE(seven.right, shown);
    EXPECT_GE(seven.right, shown - 30);
    list.ensureColumnVisible(7);  // already in view: nothing moves
    EXPECT_EQ(list.headerItemRect(7).left, seven.left);
    // Column 1 starts at 100, which the scroll above has pushed out on the left, so it must come
    // back to the left edge.
    list.ensureColumnVisible(1);
    ui::processEvents();
    EXPECT_LE(list.headerItemRect(1).left, 2);
    EXPECT_GE(list.headerItemRect(1).left, 0);
}

TEST_F(ListTreeTest, ListItemDataOnDemandComesFromTheOwner) {
    ui::ListView list(&host);
    ASSERT_TRUE(list.createList(gfx::Rect{0, 0, 400, 300}, 1514));
    list.insertColumn(0, "Row", 100);
    list.setRowsOnDemand([](int row, int) { return std::to_string(row); });
    list.setItemCount(100000);
    std::vector<int> asked;
    list.setItemDataOnDemand([&asked](int row) {
        asked.push_back(row);
        // The long long factor makes the lambda return the wide type of item data; row 99999 gives
        // 3 * 99999 + 1 = 299998.
        return 3LL * row + 1;
    });
    EXPECT_EQ(list.itemData(1), 4);
    EXPECT_EQ(list.itemData(99999), 299998);
    EXPECT_EQ(list.itemData(100000), 0);  // no such row: the owner is not asked
    EXPECT_EQ(asked, (std::vector<int>{1, 99999}));
    // Without the source the rows' own data is read again.
    list.setItemDataOnDemand({});
    list.setItemData(9, 77);
    EXPECT_EQ(list.itemData(9), 77);
    // Row 1 gave 4 while the owner was asked; its own data was never set and reads as 0, so the
    // owner's answers were not stored.
    EXPECT_EQ(list.itemData(1), 0);
}
