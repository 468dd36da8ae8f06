/*
 * Checks how margins and sizes turn into text and back, how the list and edit controls of the
 * setup pages behave, and where a popup menu lands against its button. The conversion and
 * rectangle cases run plain functions over tables of values. The control cases attach a wrapper to
 * a control of a live dialog, fill or type through the wrapper, and read the result back from the
 * control. The last test clicks a tool bar button, so the placement function also runs as a
 * callback.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pdf/FontFaces.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Resources.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/frame/ToolBar.h"
#include "platform/ui/window/InputDriver.h"
#include "printstyles/ui/PopupBarPlacement.h"
#include "printstyles/ui/SetupControls.h"

namespace ui = plat::ui;
using plat::gfx::Rect;

namespace {

// Margins are whole thousandths and are shown without trailing zeros: 1250 gives "1.25" and 1000
// gives "1".
TEST(MarginTextTest, ShownAndParsedAsThePagesDo) {
    const std::vector<std::pair<int, std::string>> shown = {{1250, "1.25"}, {500, "0.5"}, {1000, "1"},
                                                            {0, "0"},       {3000, "3"},  {5, "0.005"}};
    for (const auto& [value, text] : shown) EXPECT_EQ(FormatMargin(value), text) << value;

    // Digits past the third decimal are cut, not rounded, so "1.2505" gives 1250 and "0.0009"
    // gives 0. Results stop at 3000, which is what "12" reaches. A second point is skipped, so
    // "0.5.5" reads as 0.55, and "1,5" ends at the limit just as 15 would.
    const std::vector<std::pair<std::string, int>> parsed = {
        {"1.2505", 1250}, {"12", 3000},    {".75", 750},
        {"0.5.5", 550},   {"", 0},         {"1,5", 3000},
        {"0.0009", 0},    {"2.999", 2999}, {"00000000000000000001", 0}};
    for (const auto& [text, value] : parsed) EXPECT_EQ(ParseMargin(text), value) << text;
    EXPECT_EQ(ReadSizeText("Auto"), 0);
    EXPECT_EQ(ReadSizeText("12"), 12);
    EXPECT_EQ(ReadSizeText(""), 0);
}

// The dialog is created but not shown here, so a test can look at a list before its first paint.
// Wrappers are locals of the test body and are gone before the fixture destroys the dialog they
// are attached to.
class SetupControlsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui::ensureApplication();
        ui::DialogTemplate t;
        t.caption = "Controls";
        t.width = 200;
        t.height = 120;
        const std::uint32_t list = ui::style::kComboDropDownList | ui::style::kTabStop;
        for (int i = 0; i < 6; ++i)
            t.controls.push_back({1001 + i, ui::ControlKind::ComboBox, "", 5, 5 + i * 16, 80, 100, list});
        // Only this list, used for the fonts, is sorted; the size and position lists above keep
        // the order in which they are filled.
        t.controls.push_back(
            {1010, ui::ControlKind::ComboBox, "", 100, 5, 90, 100, list | ui::style::kComboSort});
        t.controls.push_back({1011, ui::ControlKind::Edit, "", 100, 25, 60, 12, ui::style::kTabStop});
        dialog = std::make_unique<ui::Dialog>(t, nullptr);
        ASSERT_TRUE(dialog->createModeless());
    }
    std::unique_ptr<ui::Dialog> dialog;
};

TEST_F(SetupControlsTest, SizeAndPositionListsSelectAsTheValueSays) {
    // The two flags choose the wrapper class for a case; align is tested first, and with both
    // false the plain pitch list is used.
    struct Case {
        const char* what;
        std::function<void(CSpecialCombo&)> fill;
        bool wordIndex;
        bool align;
        std::string shown;
    };
    // A value without an entry leaves the current choice alone, and a fresh list starts on its
    // first entry. So 14 followed by 20 still shows "14", while a fresh 9 shows "10". In the word
    // index list 6 after 10 leaves "10", although a fresh 6 shows "6".
    const std::vector<Case> cases = {
        {"12 sizes only", [](CSpecialCombo& c) { c.FillAndSelect(12, true); }, false, false, "12"},
        {"0 with auto", [](CSpecialCombo& c) { c.FillAndSelect(0, false); }, false, false, "Auto"},
        {"fresh 9 sizes only", [](CSpecialCombo& c) { c.FillAndSelect(9, true); }, false, false, "10"},
        {"14 then unlisted 20",
         [](CSpecialCombo& c) { c.FillAndSelect(14, false), c.FillAndSelect(20, false); }, false, false,
         "14"},
        {"word index 6", [](CSpecialCombo& c) { c.FillAndSelect(6, false); }, true, false, "6"},
        {"word index 11", [](CSpecialCombo& c) { c.FillAndSelect(11, false); }, true, false, "11"},
        {"word index 10 then 6",
         [](CSpecialCombo& c) { c.FillAndSelect(10, false), c.FillAndSelect(6, false); }, true, false, "10"},
        {"word index 5", [](CSpecialCombo& c) { c.FillAndSelect(5, false); }, true, false, "6"},
        {"align 0", [](CSpecialCombo& c) { c.FillAndSelect(0, false); }, false, true, "<None>"},
        {"align 6", [](CSpecialCombo& c) { c.FillAndSelect(6, false); }, false, true, "Bottom Right"},
    };
    // New wrappers are attached to the same control in each pass. The filled flag belongs to the
    // wrapper, so the list is filled anew and an earlier case's choice does not leak into the
    // next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CPitchCombo pitch;
        CWiPitchCombo wiPitch;
        CStdAlignCombo align;
        // The casts give the branches one common base type; without them the conditional would mix
        // unrelated derived classes and not compile.
        CSpecialCombo& combo = c.align       ? static_cast<CSpecialCombo&>(align)
                               : c.wordIndex ? static_cast<CSpecialCombo&>(wiPitch)
                                             : pitch;
        combo.Attach(dialog->control(1001));
        c.fill(combo);
        EXPECT_EQ(combo.Box().text(), c.shown);
        EXPECT_TRUE(combo.m_bFilled);
    }
    CPitchCombo pitch;
    pitch.Attach(dialog->control(1001));
    // With sizes only, the list has seven entries and starts at "10"; the other form adds "Auto"
    // and has eight.
    pitch.FillAndSelect(12, true);
    EXPECT_EQ(pitch.Box().count(), 7);
    EXPECT_EQ(pitch.Box().itemText(0), "10");
}

TEST_F(SetupControlsTest, ListsNeverFilledGetTheirDefaultWhenTheyFirstPaint) {
    CPitchCombo pitch;
    CStdAlignCombo align;
    CPitchCombo filled;
    pitch.Attach(dialog->control(1002));
    align.Attach(dialog->control(1003));
    filled.Attach(dialog->control(1004));
    filled.FillAndSelect(13, true);
    EXPECT_EQ(pitch.Box().count(), 0);
    // The default fill hangs on painting, so the dialog has to be shown and drawn before the lists
    // are read. The list filled by hand keeps its 13.
    dialog->show();
    dialog->grab();
    EXPECT_EQ(pitch.Box().text(), "Auto");
    EXPECT_EQ(pitch.Box().count(), 8);
    EXPECT_EQ(align.Box().text(), "<None>");
    EXPECT_EQ(filled.Box().text(), "13");
}

TEST_F(SetupControlsTest, FontListFindsFacesWithoutLetterCase) {
    const std::vector<std::string>& faces = GetPrinterFontNames();
    // Taking the last face of an empty list would be undefined, so the test stops here if there
    // are no fonts.
    ASSERT_FALSE(faces.empty());
    CFontCombo font;
    font.Attach(dialog->control(1010));
    std::string upper = faces.back();
    // The cast to unsigned char matters for face names with bytes above 127, which toupper must
    // not receive as negative values.
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_TRUE(font.SelectFont(upper.c_str()));
    EXPECT_EQ(font.GetFont(), faces.back());
    EXPECT_EQ(font.Box().count(), static_cast<int>(faces.size()));
    // Unlike the size lists, an unknown face clears the selection, and the font then reads as an
    // empty string.
    font.SelectFont("No Such Face At All");
    EXPECT_EQ(font.Box().curSel(), -1);
    EXPECT_EQ(font.GetFont(), "");
}

TEST_F(SetupControlsTest, FloatEditTakesOnlyDigitsAndPointsFromTheKeyboard) {
    CFloatEdit edit;
    edit.Attach(dialog->control(1011));
    edit.EditControl().typeText("1a.5b");
    EXPECT_EQ(edit.EditControl().text(), "1.5");
    // Code that reads this field therefore can't count on finding only digits and points.
    edit.EditControl().setText("x2");  // set by code (or pasted): not filtered
    EXPECT_EQ(edit.EditControl().text(), "x2");
}

TEST(PopupBarPlacementTest, ModesLineTheMenuUpWithItsButton) {
    const Rect button{100, 50, 260, 70};  // 160 wide
    struct Case {
        int mode;
        Rect menu;
        Rect expected;
    };
    // Mode 2 shifts by the difference in widths: 160 - 100 = 60, so left goes from 100 to 160.
    // Mode 3 does so only for a menu above or below the button. Modes 0 and 7 leave the rectangle
    // as it is.
    const std::vector<Case> cases = {
        {1, {100, 70, 200, 170}, {100, 70, 260, 170}},  // widened to the button
        {1, {100, 70, 300, 170}, {100, 70, 300, 170}},  // wider than the button: unchanged
        {2, {100, 70, 200, 170}, {160, 70, 260, 170}},  // shifted right by the difference
        {2, {100, 70, 300, 170}, {100, 70, 300, 170}},
        {3, {100, 70, 200, 170}, {160, 70, 260, 170}},  // below: right edges meet
        {3, {100, -50, 200, 50}, {160, -50, 260, 50}},  // above: right edges meet
        {3, {260, 50, 360, 150}, {260, 50, 360, 150}},  // beside the button: unchanged
        {3, {100, 70, 400, 170}, {100, 70, 400, 170}},  // does not fit left of the button's right
        {0, {100, 70, 200, 170}, {100, 70, 200, 170}},
        {7, {100, 70, 200, 170}, {100, 70, 200, 170}},
    };
    for (const Case& c : cases) {
        const Rect r = AdjustPopupBarRect(c.mode, c.menu, button);
        EXPECT_EQ(r.left, c.expected.left) << c.mode;
        EXPECT_EQ(r.top, c.expected.top) << c.mode;
        EXPECT_EQ(r.right, c.expected.right) << c.mode;
        EXPECT_EQ(r.bottom, c.expected.bottom) << c.mode;
    }
}

}  // namespace

namespace {

// A command-bar button much wider than its menu, widening (mode 1) or shifting (mode 2) it.
TEST(PopupBarPlacementTest, ABarButtonsMenuIsWidenedOrShiftedToTheButton) {
    // This test has no fixture, so it must set up the application itself before creating windows.
    ui::ensureApplication();
    ui::Menu items;
    items.append(32811, "A");
    ui::Menu resource;
    resource.appendPopup("Popup") = items;
    ui::res::addMenu(32810, resource);
    for (int mode : {1, 2}) {
        SCOPED_TRACE(mode);
        ui::Window pane;
        pane.create(ui::WindowKind::TopLevel, Rect{100, 100, 700, 300}, "Pane");
        ui::ToolBar bar(&pane);
        bar.createBar(0xE800);
        ui::ToolControl button = bar.addPopup(32810, 32810);
        button.setWidth(400);
        bar.moveWindow(Rect{0, 0, 600, bar.heightForWidth(600)});
        pane.show();
        // The mode is captured by value because the bar keeps the callback and calls it later,
        // when the menu opens.
        bar.setPopupPlacement(32810, [mode](const Rect& menu, const Rect& opener) {
            return AdjustPopupBarRect(mode, menu, opener);
        });
        // The driver has to exist before the click, since the opened menu is read from its
        // records.
        ui::TestDriver driver;
        ui::InputDriver input;
        const Rect r = button.rect();
        ASSERT_GT(r.width(), 300);
        input.click(bar, plat::gfx::Point{r.left + 4, r.top + 4});
        ASSERT_EQ(driver.menus().size(), 1u);
        const Rect placed = bar.lastPopupRect();
        // The button's rectangle is in the bar's client coordinates but the menu's is on screen,
        // so the edge is converted before comparing.
        const int buttonRight = bar.clientToScreen(plat::gfx::Point{r.right, 0}).x;
        EXPECT_EQ(placed.right, buttonRight);
        if (mode == 1) {
            EXPECT_EQ(placed.width(), r.width());
            EXPECT_EQ(driver.menus()[0].minWidth, r.width());
        } else {
            EXPECT_LT(placed.width(), r.width());
            EXPECT_EQ(driver.menus()[0].screen.x, placed.left);
        }
    }
}

}  // namespace
