/*
 * Drives the suggestion combo boxes through simulated keys, mouse moves and wheel turns in a real
 * modeless dialog, then checks the text, the suggestion list, the focus and the dialog's result.
 * The fixture's open function builds the dialog, attaches the box under test to its combo control,
 * adds the entries and sets the focus, so a test can type at once. What the box posts takes effect
 * only when events are processed, which is why some checks come before and some after that call.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/ui/Application.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Input.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/window/InputDriver.h"
#include "wizardlib/framework/ComboBoxEditEx.h"

namespace ui = plat::ui;

namespace {

constexpr int kBox = 1001;
constexpr int kNextEdit = 1002;

// A dialog with the box, then either an edit or OK as the next tab stop.
ui::DialogTemplate boxTemplate(bool okNext) {
    // The order of the controls is the tab order. With okNext the stops are box, OK, edit, Cancel;
    // without it they are box, edit, OK, Cancel.
    ui::DialogTemplate t;
    t.caption = "Names";
    t.width = 200;
    t.height = 120;
    const auto stop = ui::style::kTabStop;
    t.controls.push_back(
        {kBox, ui::ControlKind::ComboBox, "", 10, 10, 120, 14, stop | ui::style::kComboDropDown});
    if (okNext) t.controls.push_back({ui::IDOK, ui::ControlKind::Button, "OK", 10, 90, 50, 14, stop});
    t.controls.push_back({kNextEdit, ui::ControlKind::Edit, "", 10, 60, 120, 12, stop});
    if (!okNext) t.controls.push_back({ui::IDOK, ui::ControlKind::Button, "OK", 10, 90, 50, 14, stop});
    t.controls.push_back({ui::IDCANCEL, ui::ControlKind::Button, "Cancel", 70, 90, 50, 14, stop});
    return t;
}

class ComboBoxTest : public ::testing::Test {
protected:
    void SetUp() override { ui::ensureApplication(); }
    // Replaces the dialog of an earlier call, so a test can go through several boxes in turn. The
    // entries go through AddUniqueString, so duplicates and empty strings would not be added.
    void open(CComboBoxEditEx& box, bool okNext, const std::vector<std::string>& entries) {
        dialog = std::make_unique<ui::Dialog>(boxTemplate(okNext), nullptr);
        ASSERT_TRUE(dialog->createModeless());
        ASSERT_TRUE(box.SubclassDlgItem(kBox, *dialog));
        for (const std::string& e : entries) box.AddUniqueString(e.c_str());
        // Typed keys go to the focused control, so the box needs the focus before the test sends
        // input.
        box.Combo().setFocus();
    }
    ui::TestDriver driver;
    ui::InputDriver input;
    std::unique_ptr<ui::Dialog> dialog;
};

}  // namespace

TEST_F(ComboBoxTest, TypedPrefixShowsMatchingEntriesAtMostSevenRowsHigh) {
    CComboBoxEditEx box;
    open(box, false, {"Apple", "Apricot", "Banana", "Ap"});
    input.typeText(*dialog, "Apr");
    ASSERT_TRUE(box.IsSuggestionListVisible());
    EXPECT_EQ(box.GetSuggestionCount(), 2);  // "Ap" agrees over its own length, "Apricot" over "Apr"
    const int row = box.GetSuggestionList()->GetItemHeight();
    // Two suggestions make a list three rows high, one more than their number.
    EXPECT_EQ(box.GetSuggestionList()->clientRect().height() + 0, 3 * row);
    EXPECT_EQ(box.GetSuggestionIndex(), 0);

    // Nothing agrees: the list goes.
    box.Combo().setText("");
    // The text was cleared first so that "Z" stands alone and does not extend "Apr".
    input.typeText(*dialog, "Z");
    EXPECT_FALSE(box.IsSuggestionListVisible());

    // Pairs of entry count and expected height in rows. The height is the count plus one, up to
    // seven: 5 gives 6, 6 gives 7, and 9 stays at 7. The entries name0, name1 and so on share the
    // typed prefix, so they are all suggested.
    for (const auto& [count, rows] : std::vector<std::pair<int, int>>{{5, 6}, {6, 7}, {9, 7}}) {
        CComboBoxEditEx many;
        std::vector<std::string> entries;
        for (int i = 0; i < count; ++i) entries.push_back("name" + std::to_string(i));
        open(many, false, entries);
        input.typeText(*dialog, "na");
        EXPECT_EQ(many.GetSuggestionCount(), count);
        EXPECT_EQ(many.GetSuggestionList()->clientRect().height(),
                  rows * many.GetSuggestionList()->GetItemHeight())
            << count;
    }
}

TEST_F(ComboBoxTest, ArrowsWrapAndTabTakesTheHighlight) {
    CComboBoxEditEx box;
    open(box, false, {"Apple", "Apricot", "Avocado"});
    input.typeText(*dialog, "A");
    ASSERT_EQ(box.GetSuggestionCount(), 3);
    // The highlight starts at index 0, so Up wraps to index 2, and the box text follows the
    // highlight.
    input.keyDown(*dialog, ui::vk::kUp);  // from the first to the last
    EXPECT_EQ(box.GetSuggestionIndex(), 2);
    EXPECT_EQ(box.GetText(), "Avocado");
    input.keyDown(*dialog, ui::vk::kDown);  // from the last to the first
    EXPECT_EQ(box.GetSuggestionIndex(), 0);
    EXPECT_EQ(box.GetText(), "Apple");
    input.keyDown(*dialog, ui::vk::kDown);
    // Down has moved from index 0 to 1, so Tab takes "Apricot", closes the list and still moves on
    // to the next stop.
    input.keyDown(*dialog, ui::vk::kTab);
    EXPECT_EQ(box.GetText(), "Apricot");
    EXPECT_FALSE(box.IsSuggestionListVisible());
    EXPECT_TRUE(dialog->control(kNextEdit).hasFocus());

    // Shift+Tab goes back (here, round to the last tab stop, Cancel).
    box.Combo().setFocus();
    // The box is the first stop, so going backwards wraps to the last one.
    input.keyDown(*dialog, ui::vk::kTab, ui::mk::kShift);
    EXPECT_TRUE(dialog->control(ui::IDCANCEL).hasFocus());
}

TEST_F(ComboBoxTest, TabWithoutHighlightTakesTheBestMatch) {
    CComboBoxEditEx box;
    open(box, false, {"Bart", "Barn", "Bx"});
    input.typeText(*dialog, "Barn");
    ASSERT_TRUE(box.IsSuggestionListVisible());
    // With the highlight gone, Tab has to find the match itself. "Bart" stands before "Barn" in
    // the box, so taking the first entry would fail the check.
    box.GetSuggestionList()->SetCurSel(-1);  // nothing highlighted
    input.keyDown(*dialog, ui::vk::kTab);
    EXPECT_EQ(box.GetText(), "Barn");
}

TEST_F(ComboBoxTest, EscapeRestoresTheFirstTextOrCancelsTheDialog) {
    CComboBoxEditEx plain;
    open(plain, false, {"Alpha"});
    // Set after opening and before typing, this is the text that Escape must bring back.
    plain.SetText("Original");
    input.typeText(*dialog, "Al");
    input.keyDown(*dialog, ui::vk::kEscape);
    // Cancelling is posted, so events are processed before the checks; otherwise a wrongly posted
    // cancel would go unnoticed.
    ui::processEvents();
    EXPECT_EQ(plain.GetText(), "Original");
    EXPECT_FALSE(plain.IsSuggestionListVisible());
    EXPECT_FALSE(dialog->isEnded());

    CCharacterNameComboBox names;
    open(names, false, {});
    std::vector<std::pair<unsigned long, std::string>> people{{2, "smith"}, {1, "Jones"}, {3, "Adams"}};
    // With true the entries are sorted, and the caller's vector is reordered as well: "Adams"
    // moves to the front and "smith", with id 2, to index 2. The item data carries the person's
    // id.
    names.SetCharacters(people, true);
    EXPECT_EQ(people[0].second, "Adams");
    EXPECT_EQ(names.Combo().itemText(1), "Jones");
    EXPECT_EQ(names.Combo().itemData(2), 2);
    names.SetText("Jones");
    input.typeText(*dialog, "A");  // "JonesA" fits no name: no list
    ASSERT_FALSE(names.IsSuggestionListVisible());
    // With no list open, Escape cancels the dialog. The dialog must still be open right after the
    // key and end only once the posted message is handled.
    input.keyDown(*dialog, ui::vk::kEscape);
    EXPECT_FALSE(dialog->isEnded()) << "posted, not sent";
    ui::processEvents();
    EXPECT_TRUE(dialog->isEnded());
    EXPECT_EQ(dialog->result(), ui::IDCANCEL);
}

TEST_F(ComboBoxTest, NameBoxMatchesWithoutCaseAndAddsNothingTyped) {
    CCharacterNameComboBox names;
    open(names, false, {});
    std::vector<std::pair<unsigned long, std::string>> people{{1, "Smith"}, {2, "smithers"}, {3, "Jones"}};
    names.SetCharacters(people, false);
    // "SMI" fits both "Smith" and "smithers" despite the different case, but not "Jones".
    input.typeText(*dialog, "SMI");
    EXPECT_EQ(names.GetSuggestionCount(), 2);
    const plat::gfx::Rect r = names.Combo().rect();
    // The pointer is at the middle of the box. One wheel step moves the highlight from index 0 to
    // 1 and the text with it, while the box's own selection stays at -1.
    input.wheel(*dialog, {(r.left + r.right) / 2, (r.top + r.bottom) / 2}, -120);  // towards the user
    EXPECT_EQ(names.GetSuggestionIndex(), 1);
    EXPECT_EQ(names.GetText(), "smithers");
    EXPECT_EQ(names.Combo().curSel(), -1) << "the wheel does not pick in the box itself";
    dialog->control(kNextEdit).setFocus();  // focus leaves: the typed text stays, nothing is added
    // The count is still the three people passed in, so losing the focus has not added an entry.
    EXPECT_EQ(names.Combo().count(), 3);
}

TEST_F(ComboBoxTest, EnterCommitsAndPressesOKWhenItIsTheNextTabStop) {
    CComboBoxEditEx box;
    open(box, true, {});
    // The box starts empty, so the single entry counted after Enter is the typed text.
    input.typeText(*dialog, "New entry");
    input.keyDown(*dialog, ui::vk::kReturn);
    EXPECT_EQ(box.Combo().count(), 1);
    EXPECT_TRUE(dialog->isEnded());
    EXPECT_EQ(dialog->result(), ui::IDOK);

    // Here the edit follows the box, so Enter moves the focus there and leaves the dialog open.
    CComboBoxEditEx other;
    open(other, false, {});
    input.typeText(*dialog, "Typed");
    input.keyDown(*dialog, ui::vk::kReturn);
    EXPECT_FALSE(dialog->isEnded());
    EXPECT_TRUE(dialog->control(kNextEdit).hasFocus());
}

TEST_F(ComboBoxTest, UniqueStringsAndDeleteInTheDroppedList) {
    CComboBoxEditEx box;
    open(box, false, {"one", "two", "three"});
    // Adding an existing text returns the index of the entry already there, 1 for "two", and
    // leaves the count at three. Empty and null texts are refused with -1.
    EXPECT_EQ(box.AddUniqueString("two"), 1);
    EXPECT_EQ(box.Combo().count(), 3);
    EXPECT_EQ(box.AddUniqueString(""), -1);
    EXPECT_EQ(box.AddUniqueString(nullptr), -1);
    EXPECT_EQ(box.RemoveString("four"), -1);

    box.Combo().showDropDown(true);
    // Index 1 is "two". Delete in the dropped list removes that entry and empties the box text
    // too.
    box.SetCurSel(1);
    input.keyDown(*dialog, ui::vk::kDelete);
    EXPECT_EQ(box.Combo().count(), 2);
    EXPECT_EQ(box.Combo().findStringExact("two"), -1);
    EXPECT_EQ(box.GetText(), "");
    box.Combo().showDropDown(false);
    // "one" and "three" are left, so the entry returns at the end, at index 2, not at its former
    // place.
    EXPECT_EQ(box.AddUniqueString("two"), 2) << "the removed entry is new again";
}

TEST_F(ComboBoxTest, HoverAndLeaveReachTheDialog) {
    CComboBoxEditEx box;
    open(box, false, {});
    std::vector<std::pair<int, std::uintptr_t>> heard;
    // Both handlers write to one vector, and each copies its own message number, so the entries
    // show which message came and in what order.
    for (const int message : {WM_COMBO_MOUSEHOVER, WM_COMBO_MOUSELEAVE})
        dialog->onMessage(message, [&heard, message](std::uintptr_t id, std::intptr_t) {
            heard.emplace_back(message, id);
            return std::intptr_t{0};
        });
    const plat::gfx::Rect r = box.Combo().rect();
    input.moveTo(*dialog, {r.left + 5, (r.top + r.bottom) / 2});
    // Stops the test here if nothing was heard, because back() on an empty vector is undefined.
    ASSERT_FALSE(heard.empty());
    EXPECT_EQ(heard.back(), (std::pair<int, std::uintptr_t>{WM_COMBO_MOUSEHOVER, kBox}));
    // A point 40 below the bottom edge lies outside the box, so the last message heard must be the
    // leave.
    input.moveTo(*dialog, {r.left + 5, r.bottom + 40});
    EXPECT_EQ(heard.back().first, WM_COMBO_MOUSELEAVE);
}
