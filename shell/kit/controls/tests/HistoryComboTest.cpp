/*
 * Checks combo boxes that keep a history in the registry, and the helper that makes a dialog
 * read-only. The fixture points the settings at a test key, empties the history there and opens a
 * dialog with one combo box. Tests seed the registry with remember, work through a history object
 * attached to the combo, then compare the drop-down list from items with the registry content from
 * stored. The two can differ, since fixed entries appear in the list without being stored.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/settings/KvoSettings.h"
#include "foundation/settings/StringRegList.h"
#include "platform/reg/Registry.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/window/InputDriver.h"
#include "shell/kit/controls/HistoryComboBox.h"
#include "shell/kit/controls/ReadOnlyDialog.h"

namespace ui = plat::ui;

namespace {

constexpr int kComboId = 1001;
const char* const kList = "\\Test\\HistoryCombo";
const char* const kSettings = "SOFTWARE\\Tessaly\\HistoryComboTest";

class HistoryComboTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui::ensureApplication();
        // The history path is resolved below this key, so it must be set before dropList or any
        // history object touches the registry.
        SetKvoSettingsKey(kSettings);
        dropList();
        ui::DialogTemplate t;
        t.caption = "History";
        t.width = 200;
        t.height = 100;
        t.controls.push_back({kComboId, ui::ControlKind::ComboBox, "", 10, 10, 150, 80,
                              ui::style::kComboDropDown | ui::style::kTabStop});
        dialog = std::make_unique<ui::Dialog>(t, nullptr);
        ASSERT_TRUE(dialog->createModeless());
    }
    void TearDown() override {
        // The dialog goes first, while its key is still current. dropList also needs that key, so
        // the settings key is changed last.
        dialog.reset();
        dropList();
        SetKvoSettingsKey("");
    }
    static void dropList() {
        CStringRegList list(kList, 10);
        // Deletes from "Test", the first part of the history path, so the whole branch goes and no
        // test sees entries left by another.
        list.DeleteKeyTree(list.OpenAppKey(), "Test");
    }
    // Reads through a new list object, so the result is what reached the registry and not what a
    // combo holds in memory.
    static std::vector<std::string> stored() {
        CStringRegList list(kList, 10);
        std::vector<std::string> out;
        list.LoadEntries(out);
        return out;
    }
    static void remember(const std::vector<std::string>& entries) {
        CStringRegList(kList, 10).SetEntries(entries, true);
    }
    // Returns a new handle on each call; all of them refer to the same control, so tests mix
    // combo() with a kept copy.
    ui::ComboBox combo() { return dialog->item<ui::ComboBox>(kComboId); }
    static std::vector<std::string> items(const ui::ComboBox& c) {
        std::vector<std::string> out;
        for (int i = 0; i < c.count(); ++i) out.push_back(c.itemText(i));
        return out;
    }
    std::unique_ptr<ui::Dialog> dialog;
};

// Fixed entries are added before Attach and LoadHistory. The 10 is the same limit the registry
// helpers use, and the 20 caps the length of typed text.
std::unique_ptr<CHistoryComboBoxEx> makeEx(ui::ComboBox combo) {
    auto ex = std::make_unique<CHistoryComboBoxEx>(kList, 10, 20, nullptr);
    ex->AddFixedEntry("A");
    ex->AddFixedEntry("");  // ignored
    ex->AddFixedEntry("B");
    ex->Attach(combo);
    return ex;
}

}  // namespace

TEST_F(HistoryComboTest, FixedEntriesComeFirstAndDeleteRemovesAHighlightedRememberedEntry) {
    remember({"C", "D", "E"});
    auto ex = makeEx(combo());
    // The result counts the remembered entries only, 3 here, although the list shows five with the
    // two fixed ones.
    EXPECT_EQ(ex->LoadHistory(), 3);
    EXPECT_EQ(items(combo()), (std::vector<std::string>{"A", "B", "C", "D", "E"}));

    ui::InputDriver input;
    ui::ComboBox c = combo();
    c.setFocus();
    c.showDropDown(true);
    // Fixed entries shift the positions: A and B take 0 and 1, so C, D and E stand at 2, 3 and 4.
    c.setCurSel(3);  // D
    input.keyDown(*dialog, ui::vk::kDelete);
    EXPECT_EQ(stored(), (std::vector<std::string>{"C", "E"}));
    EXPECT_EQ(items(c), (std::vector<std::string>{"A", "B", "C", "E"}));
    EXPECT_EQ(c.curSel(), 3);  // E now stands where D stood

    // A fixed entry is never deleted, nor anything while the list is closed.
    c.setCurSel(1);
    input.keyDown(*dialog, ui::vk::kDelete);
    c.showDropDown(false);
    // Position 2 is C, a remembered entry that could be deleted if the list were open, so only the
    // closed list protects it here.
    c.setCurSel(2);
    input.keyDown(*dialog, ui::vk::kDelete);
    EXPECT_EQ(stored(), (std::vector<std::string>{"C", "E"}));
    EXPECT_EQ(items(c).size(), 4u);
}

TEST_F(HistoryComboTest, SavingKeepsFixedEntriesOutAndMovesARememberedTextToTheTop) {
    auto ex = makeEx(combo());
    ex->LoadHistory();
    ui::ComboBox c = combo();

    // A fixed entry with nothing remembered: the text is cleared, nothing is stored.
    c.setText("a");
    ex->SaveHistory();
    EXPECT_TRUE(stored().empty());
    EXPECT_EQ(c.text(), "");
    EXPECT_EQ(items(c), (std::vector<std::string>{"A", "B"}));

    // Surrounding blanks are cut before storing, and the newest text goes to the front.
    c.setText("  Smith ");
    ex->SaveHistory();
    c.setText("Jones");
    ex->SaveHistory();
    EXPECT_EQ(stored(), (std::vector<std::string>{"Jones", "Smith"}));

    // Remembered entries exist now, so a fixed text goes into the history too.
    c.setText("B");
    ex->SaveHistory();
    EXPECT_EQ(stored(), (std::vector<std::string>{"B", "Jones", "Smith"}));

    c.setText("Smith");
    ex->SaveHistory();
    EXPECT_EQ(stored(), (std::vector<std::string>{"Smith", "B", "Jones"}));
    // B shows twice, once as a fixed entry and once from the history. Smith was moved and not
    // copied, and is selected at position 2, the first place after the fixed entries.
    EXPECT_EQ(items(c), (std::vector<std::string>{"A", "B", "Smith", "B", "Jones"}));
    EXPECT_EQ(c.curSel(), 2);
}

TEST_F(HistoryComboTest, SelectHistoryTextAddsAnUnknownTextAndTheLimitHolds) {
    remember({"C"});
    auto ex = makeEx(combo());
    ex->LoadHistory();
    ui::ComboBox c = combo();
    ex->SelectHistoryText("C");
    EXPECT_EQ(c.curSel(), 2);
    // An empty text leaves the selection where it was.
    ex->SelectHistoryText("");
    EXPECT_EQ(c.curSel(), 2);
    // An unknown text joins the drop-down list and is selected, but the registry keeps only C
    // until something is saved.
    ex->SelectHistoryText("Unknown");
    EXPECT_EQ(c.itemText(c.curSel()), "Unknown");
    EXPECT_EQ(stored(), std::vector<std::string>{"C"});

    // The plain class, attached to the same control, adds nothing for an unknown text, so the
    // earlier selection remains.
    CHistoryComboBox plain(kList, 10);
    plain.Attach(c);
    plain.SelectHistoryText("missing");
    EXPECT_EQ(c.itemText(c.curSel()), "Unknown");

    c.setText("");
    c.setFocus();
    ui::InputDriver input;
    // Types 24 characters, of which the first 20 fit. The field is cleared first so that the count
    // covers typed text only.
    input.typeText(*dialog, "123456789012345678901234");
    EXPECT_EQ(c.text().size(), 20u);
}

TEST_F(HistoryComboTest, ADropHistoryComboLeavesNoKey) {
    // Creates the key beforehand, so finding it missing later shows that it was removed and not
    // merely never written.
    remember({"C"});
    {
        // The inner block destroys the object before the registry is examined, so anything done on
        // destruction is included.
        auto ex = makeEx(combo());
        ex->SetDropHistory(true);
        ex->LoadHistory();
        combo().setText("D");
        ex->SaveHistory();
    }
    plat::reg::Key key;
    EXPECT_EQ(plat::reg::Key::root(plat::reg::Hive::CurrentUser)
                  .open(std::string(kSettings) + "\\Test\\HistoryCombo", plat::reg::kRead, key),
              plat::reg::kFileNotFound);
    {
        auto kept = makeEx(combo());
        combo().setText("D");
        kept->SaveHistory();
    }
    // Without the drop setting the saved text survives the object. C is absent because the first
    // block removed the old history.
    EXPECT_EQ(stored(), std::vector<std::string>{"D"});
}

TEST_F(HistoryComboTest, ReadOnlyDialogDisablesControlsDropsMnemonicsAndKeepsCancelAndHelp) {
    ui::DialogTemplate t;
    t.caption = "Bundle";
    t.width = 200;
    t.height = 120;
    t.controls = {
        {100, ui::ControlKind::Static, "&Plaintiff && co", 5, 5, 80, 10},
        {101, ui::ControlKind::Edit, "x", 5, 20, 80, 12},
        {102, ui::ControlKind::ComboBox, "", 5, 35, 80, 60, ui::style::kComboDropDown},
        {103, ui::ControlKind::ComboBox, "", 5, 50, 80, 60, ui::style::kComboDropDownList},
        {104, ui::ControlKind::Static, "&Type", 5, 65, 80, 10},
        {105, ui::ControlKind::CheckBox, "&Keep", 5, 80, 80, 10},
        {1, ui::ControlKind::Button, "OK", 100, 100, 30, 12},
        {2, ui::ControlKind::Button, "Cancel", 130, 100, 30, 12},
        {9, ui::ControlKind::Button, "&Help", 160, 100, 30, 12},
    };
    ui::Dialog d(t, nullptr);
    ASSERT_TRUE(d.createModeless());
    // The list names controls to leave alone: 105 stays enabled and keeps its mnemonic. Cancel and
    // Help stay usable without being listed, while OK is disabled.
    MakeDialogReadOnly(d, {105});
    EXPECT_EQ(d.text(), "Bundle (Read-Only)");
    // Every ampersand is removed, even the doubled one that stands for a literal character, so two
    // blanks remain between the words.
    EXPECT_EQ(d.itemText(100), "Plaintiff  co");
    EXPECT_EQ(d.itemText(104), "Type");
    EXPECT_EQ(d.itemText(105), "&Keep");
    EXPECT_EQ(d.itemText(9), "&Help");
    for (int id : {101, 102, 103, 1}) EXPECT_FALSE(d.control(id).isEnabled()) << id;
    for (int id : {2, 9, 105}) EXPECT_TRUE(d.control(id).isEnabled()) << id;
}
