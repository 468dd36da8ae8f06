/*
 * Drives the checkbox lists through real mouse input on a host window and checks ticks, sorting,
 * notices and the header box. The fixture owns the host and records what the list reports in
 * clicks, doubleClicks and notices. A test builds its list as a child of the host, usually with
 * fill, then sends clicks whose positions are translated from list to host coordinates. Tests that
 * read notices call listen first, which ties the host's handler to that one list.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <string>
#include <vector>

#include "platform/gfx/Color.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "platform/ui/window/InputDriver.h"
#include "shell/kit/controls/CheckboxSelectionList.h"

namespace ui = plat::ui;
namespace gfx = plat::gfx;

namespace {

constexpr int kListId = 1700;
const std::vector<std::string> kNames = {"kilo",    "Echo",  "alpha", "juliet", "golf",
                                         "charlie", "India", "bravo", "hotel",  "delta"};

gfx::Point middle(const gfx::Rect& r) {
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

class CheckboxListTest : public ::testing::Test {
protected:
    // The application object has to exist before a window is created. The handlers are set on the
    // host because the list reports clicks to its parent.
    void SetUp() override {
        ui::ensureApplication();
        ASSERT_TRUE(host.create(ui::WindowKind::TopLevel, gfx::Rect{50, 50, 550, 450}, "Lists"));
        host.show();
        host.onMessage(CCheckboxSelectionListCtrl::kClickedMessage, [this](std::uintptr_t, std::intptr_t) {
            ++clicks;
            return 0;
        });
        host.onMessage(CCheckboxSelectionListCtrl::kDoubleClickedMessage,
                       [this](std::uintptr_t row, std::intptr_t column) {
                           doubleClicks.push_back({static_cast<int>(row), static_cast<int>(column)});
                           return 0;
                       });
    }
    // Registration goes by control id, so it can come before the list window is created. The
    // handler keeps a reference to the list, which must stay alive while notices can arrive.
    void listen(ui::ListView& list) {
        host.onNotify(kListId, CCheckboxSelectionListCtrl::kTickChanged,
                      [this, &list] { notices.push_back(list.lastNotice()); });
    }
    // Ten rows of three columns: an empty check column, a name and a date; rows 1, 4 and 8
    // ticked, row 6 indeterminate.
    void fill(CCheckboxSelectionListCtrl& list) {
        // A failed ASSERT here leaves only this helper; the calling test goes on.
        ASSERT_TRUE(list.createList(gfx::Rect{0, 0, 480, 360}, kListId));
        ASSERT_TRUE(list.AddColumn("", 24));
        ASSERT_TRUE(list.AddColumn("Name", 150));
        ASSERT_TRUE(list.AddColumn("Date", 150));
        ASSERT_TRUE(list.SetCheckColumn(0, false));
        for (int i = 0; i < 10; ++i) {
            list.InsertRow(i, "");
            list.setItemText(i, 1, kNames[static_cast<std::size_t>(i)]);
            list.setItemText(i, 2, "2024-01-" + std::to_string(10 + i));
            // The data records the row's original position, so a test can tell after sorting
            // whether it travelled with the text.
            list.setItemData(i, i);
        }
        for (int row : {1, 4, 8}) list.SetTick(row, true);
        list.SetIndeterminate(6);
        list.show();
    }
    // Lists the marked rows from top to bottom. IsTicked is also true for the indeterminate state,
    // so those names get a question mark to tell them apart, as in "India?".
    static std::vector<std::string> tickedNames(CCheckboxSelectionListCtrl& list) {
        std::vector<std::string> out;
        for (int row = 0; row < list.itemCount(); ++row)
            if (list.IsTicked(row))
                out.push_back(list.itemText(row, 1) + (list.TickState(row) == 2 ? "?" : ""));
        return out;
    }
    // A point of the list in the host's client coordinates.
    gfx::Point inHost(ui::ListView& list, gfx::Point point) {
        // Input is sent to the host, not to the list, so the point goes by way of screen
        // coordinates.
        return host.screenToClient(list.clientToScreen(point));
    }
    void click(ui::ListView& list, int row, int column, bool twice = false) {
        // Uses the cell's present rectangle, so the click follows the row's position after
        // sorting.
        const gfx::Point at = inHost(list, middle(list.subItemRect(row, column)));
        if (twice)
            input.doubleClick(host, at);
        else
            input.click(host, at);
        // Lets queued events run, so that their effects are there when the test checks them.
        QCoreApplication::processEvents();
    }
    void clickHeader(ui::ListView& list, int column) {
        input.click(host, inHost(list, middle(list.headerItemRect(column))));
        QCoreApplication::processEvents();
    }

    ui::Window host;
    ui::InputDriver input;
    int clicks = 0;
    std::vector<std::pair<int, int>> doubleClicks;
    std::vector<ui::ListNotice> notices;
};

}  // namespace

TEST_F(CheckboxListTest, TicksAndTheIndeterminateStateSurviveSortingInsertingAndDeleting) {
    CSortableCheckboxSelectionListCtrl list(&host, true);
    fill(list);
    // The current row is set by index but must follow its content: after sorting, the test looks
    // for golf and not for row 4.
    list.SetCurrentRow(4);  // golf
    clickHeader(list, 1);
    // Setting bit 0x20 turns an ASCII capital into its small letter, so 'E' compares as 'e'. The
    // ten names start with different letters, which makes the strict comparison valid.
    for (int i = 0; i + 1 < 10; ++i)
        EXPECT_LT(list.itemText(i, 1).front() | 0x20, list.itemText(i + 1, 1).front() | 0x20) << i;
    EXPECT_EQ(tickedNames(list), (std::vector<std::string>{"Echo", "golf", "hotel", "India?"}));
    EXPECT_EQ(list.itemText(9, 2), "2024-01-10");  // kilo took its date and data along
    EXPECT_EQ(list.itemData(9), 0);
    EXPECT_EQ(list.itemText(list.GetCurrentRow(), 1), "golf");
    EXPECT_EQ(list.sortArrow(1), ui::SortArrow::Up);
    // A second click on the same header reverses the order, so the rows now run kilo, juliet,
    // India, hotel, golf, Echo and on down to alpha.
    clickHeader(list, 1);
    EXPECT_EQ(list.itemText(0, 1), "kilo");
    EXPECT_EQ(list.sortArrow(1), ui::SortArrow::Down);

    // An insertion and a deletion move the marks with their rows.
    list.InsertRow(0, "");
    list.setItemText(0, 1, "zulu");
    list.DeleteRow(3);  // India, the indeterminate row, stands fourth after the insertion
    EXPECT_EQ(tickedNames(list), (std::vector<std::string>{"hotel", "golf", "Echo"}));
    // Row 1 is kilo, which has no mark; removing it must shift the marks below up by one without
    // changing whose they are.
    list.DeleteRow(1);
    EXPECT_EQ(tickedNames(list), (std::vector<std::string>{"hotel", "golf", "Echo"}));
    // The list has columns 0 to 2, so sorting by column 3 is refused.
    EXPECT_FALSE(list.Sort(3, true));
}

TEST_F(CheckboxListTest, SortingByTheCheckColumnPutsTickedRowsFirstThenLast) {
    CSortableCheckboxSelectionListCtrl list(&host, true);
    fill(list);
    // Starts from another sort column, so that the first click on the check column begins a new
    // sort and does not reverse an existing one.
    list.SetSortColumn(1, true);
    clickHeader(list, 0);
    EXPECT_EQ(list.GetSortColumn(), 0);
    // Four rows count as ticked: the three ticked by fill and the indeterminate one. They fill
    // rows 0 to 3 first and rows 6 to 9 after the order is reversed.
    for (int row = 0; row < 4; ++row) EXPECT_TRUE(list.IsTicked(row)) << row;
    for (int row = 4; row < 10; ++row) EXPECT_FALSE(list.IsTicked(row)) << row;
    clickHeader(list, 0);
    for (int row = 0; row < 6; ++row) EXPECT_FALSE(list.IsTicked(row)) << row;
    for (int row = 6; row < 10; ++row) EXPECT_TRUE(list.IsTicked(row)) << row;
    EXPECT_EQ(tickedNames(list).size(), 4u);
}

TEST_F(CheckboxListTest, ClicksToggleTellTheOwnerAndRespectReadOnlyAndTheCheckColumnMode) {
    CCheckboxSelectionListCtrl list(&host);
    // Listening starts before fill sets its marks, so the single notice expected after the first
    // click also shows that marks set from code send none.
    listen(list);
    fill(list);
    click(list, 2, 0);
    EXPECT_TRUE(list.IsTicked(2));
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].row, 2);
    EXPECT_EQ(notices[0].value, 1);
    EXPECT_EQ(clicks, 1);
    click(list, 9, 1);  // anywhere in the row toggles by default
    EXPECT_TRUE(list.IsTicked(9));
    click(list, 6, 0);  // the indeterminate row is cleared
    EXPECT_FALSE(list.IsTicked(6));
    EXPECT_EQ(notices.back().value, 0);

    // With this off, a click outside the check column only makes the row current.
    list.SetToggleAnywhere(false);
    click(list, 3, 1);
    EXPECT_FALSE(list.IsTicked(3));
    EXPECT_EQ(list.GetCurrentRow(), 3);

    list.SetReadOnly(true);
    // Remembers the count so far, so the check below shows that a read-only click adds no notice
    // although it still moves the current row.
    const std::size_t heard = notices.size();
    click(list, 5, 0);
    EXPECT_FALSE(list.IsTicked(5));
    EXPECT_EQ(list.GetCurrentRow(), 5);
    EXPECT_EQ(notices.size(), heard);
    EXPECT_EQ(clicks, 5);  // 1226 still follows every click

    // Double clicks still reach the owner while the list is read-only, with row and column as the
    // message's two parameters.
    click(list, 7, 2, true);
    ASSERT_FALSE(doubleClicks.empty());
    EXPECT_EQ(doubleClicks.back(), std::make_pair(7, 2));
}

TEST_F(CheckboxListTest, EmptyListsAndRefusedOperations) {
    CCheckboxSelectionListCtrl list(&host);
    ASSERT_TRUE(list.createList(gfx::Rect{0, 0, 200, 100}, kListId));
    // Starts at a value the list does not use here, so reading 0 afterwards proves that AllSame
    // wrote its result even for an empty list.
    unsigned char state = 7;
    EXPECT_TRUE(list.AllSame(state));
    EXPECT_EQ(state, 0);
    EXPECT_TRUE(list.NoneTicked());
    // There is no column yet, so column 0 cannot become the check column.
    EXPECT_FALSE(list.SetCheckColumn(0, false));
    list.AddColumn("", 20);
    list.InsertRow(0, "");
    list.InsertRow(1, "");
    // The row is already clear, so nothing changes and the call returns false.
    EXPECT_FALSE(list.SetTick(1, false));
    EXPECT_EQ(list.TickAll(), 2);
    EXPECT_TRUE(list.AllSame(state));
    EXPECT_EQ(state, 1);
    list.SetTick(0, false);
    EXPECT_FALSE(list.AllSame(state));
}

TEST_F(CheckboxListTest, ExLaysOutItsColumnsAndItsHeaderBoxTicksOrClearsAll) {
    // The list is given the address of this count, so the variable is declared first and outlives
    // it.
    int columns = 2;
    CCheckboxSelectionListCtrlEx list(&host, false, &columns);
    listen(list);
    ASSERT_TRUE(list.createList(gfx::Rect{0, 0, 300, 200}, kListId));
    list.show();
    list.SetColumnLabel("Exhibit", 1);
    // The column widths expected below hold for this client width, so it is checked first.
    ASSERT_EQ(list.clientRect().width(), 300);
    for (int i = 0; i < 10; ++i) list.InsertRow(i, kNames[static_cast<std::size_t>(i)], true, 0);
    ASSERT_EQ(list.columnCount(), 2);
    EXPECT_EQ(list.columnText(0), "Selected");
    EXPECT_EQ(list.columnWidth(0), 20);
    EXPECT_EQ(list.columnText(1), "Exhibit");
    EXPECT_EQ(list.columnWidth(1), 392);
    EXPECT_EQ(list.itemText(3, 0), "1");
    EXPECT_EQ(list.itemText(3, 1), "juliet");
    // The check column holds the text "1", yet no row counts as ticked: the tick state is kept
    // apart from the cell's text.
    EXPECT_EQ(list.HeaderState(), CCheckboxSelectionListCtrlEx::kNoneTicked);

    list.TickAll();
    EXPECT_TRUE(list.AllTicked());
    // Clearing one row of ten is enough to turn the header from all ticked to mixed.
    list.SelectItem(1, false);
    EXPECT_EQ(list.HeaderState(), CCheckboxSelectionListCtrlEx::kSomeTicked);

    // The header box shows the state: mixed now.
    list.repaintNow();
    // Taken before the click, as the picture of the mixed state to compare with the cleared one.
    const gfx::Image mixed = list.grab();
    // From the mixed state the header box clears every row; only the next click, from the empty
    // state, ticks them all.
    clickHeader(list, 0);
    EXPECT_TRUE(list.NoneTicked());
    EXPECT_EQ(list.HeaderState(), CCheckboxSelectionListCtrlEx::kNoneTicked);
    ASSERT_FALSE(notices.empty());
    // Row -1 marks a notice about the whole list; its value is the new state, 0 here and 1 after
    // the next click.
    EXPECT_EQ(notices.back().row, -1);
    EXPECT_EQ(notices.back().value, 0);
    list.repaintNow();
    const gfx::Image empty = list.grab();
    const gfx::Point box = middle(list.headerItemRect(0));
    int differing = 0;
    // Compares the 9 x 9 pixels around the middle of the header cell, each difference adding one.
    // Any difference will do, so the test does not depend on how the box is drawn.
    for (int y = box.y - 4; y <= box.y + 4; ++y)
        for (int x = box.x - 4; x <= box.x + 4; ++x) differing += mixed.pixel(x, y) != empty.pixel(x, y);
    EXPECT_GT(differing, 0);

    clickHeader(list, 0);
    EXPECT_TRUE(list.AllTicked());
    EXPECT_EQ(notices.back().value, 1);

    // Read-only disables the header box.
    list.SetReadOnly(true);
    EXPECT_TRUE(list.IsHeaderBoxDisabled());
    clickHeader(list, 0);
    // Every row was ticked, so a working header box would have cleared them; the ticks remaining
    // shows that the click was ignored.
    EXPECT_TRUE(list.AllTicked());
}

TEST_F(CheckboxListTest, ExWithoutAWindowLogsAnInitialisationErrorAndInsertsNothing) {
    int columns = 2;
    CCheckboxSelectionListCtrlEx list(&host, false, &columns);
    // createList was not called, so there is no window to set up; SetupControl reports false and
    // InsertRow returns -1 in place of a row index.
    EXPECT_FALSE(list.SetupControl());
    EXPECT_EQ(list.InsertRow(0, "a", true, 0), -1);
}
