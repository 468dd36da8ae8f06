/*
 * Runs the research properties dialog modally and inspects it from inside. Each test registers a
 * handler with the driver, then calls DoModal; the handler looks at the live controls, acts on
 * them and ends the dialog. Values the user entered are read from the dialog object after DoModal
 * returns. The later tests cover the extra panel: the room it takes, what it shows, and that two
 * dialogs keep separate ones.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/Color.h"
#include "platform/ui/Application.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/controls/ComboBox.h"
#include "wizardlib/dialogs/ResearchPropertiesDlg.h"
#include "wizardlib/tests/DialogTestDoubles.h"

namespace ui = plat::ui;

namespace {

// These must match the ids of the dialog's controls; kFlag is looked up on the panel instead.
constexpr int kTitle = 4012, kType = 4013, kAuthor = 4014, kCategory = 4015, kDateCheck = 4018, kDate = 4019;
constexpr int kOcr = 4020, kComments = 4021, kGroups = 4064, kHelp = 4065, kFlag = 4029;

using List = std::vector<std::string>;

// Makes sure the application exists before a test opens a window. The groups double is shared with
// the dialogs, so a test can read the recorded calls after the dialog has closed.
class ResearchDlgTest : public ::testing::Test {
protected:
    void SetUp() override { ui::ensureApplication(); }
    // Builds a dialog with the panel's texts filled in. The flag picture may be null.
    std::unique_ptr<CResearchPropertiesDlg> withPanel(const plat::gfx::Image* flag) {
        return std::make_unique<CResearchPropertiesDlg>(
            nullptr, 0, 9, "Search", "Case law", "Clerk", OleDateTime::FromFields(2015, 1, 2, 0, 0, 0), false,
            List{"a"}, List{"b"}, List{"c"}, 0, "2015-01-03", "Event text", "Cases DB", "2015-01-02 10:00",
            flag, false, true, groups);
    }
    ui::TestDriver driver;
    std::shared_ptr<GroupsDouble> groups = std::make_shared<GroupsDouble>(true);
};

}  // namespace

TEST_F(ResearchDlgTest, InvalidDateStaysInvalidAndListsFillTheBoxes) {
    // An invalid date opens with its check box off and the date field disabled, and OK must hand
    // back the invalid status rather than some real date.
    CResearchPropertiesDlg dlg(nullptr, 0, 5, "Memo", "Brief", "Clerk",
                               OleDateTime(0.0, OleDateTime::invalid), true, List{"Brief", "Note"},
                               List{"Clerk"}, List{}, false, true, true, groups);
    dlg.SetCategoryList({"Cases", "Statutes"});
    driver.onNextDialog([](ui::Dialog& d) {
        EXPECT_EQ(d.item<ui::Button>(kDateCheck).checked(), 0);
        EXPECT_FALSE(d.control(kDate).isEnabled());
        EXPECT_EQ(d.item<ui::ComboBox>(kType).count(), 2);
        EXPECT_EQ(d.item<ui::ComboBox>(kCategory).itemText(1), "Statutes");
        EXPECT_TRUE(d.control(kOcr).isEnabled());
        EXPECT_EQ(d.item<ui::Button>(kOcr).checked(), 1);
        // The field is emptied and then typed into, because the length limit is tested on keyboard
        // input: of 1025 characters typed, 1024 remain. The author field works the same way with
        // 256 and 255.
        d.setItemText(kComments, "");
        d.control(kComments).typeText(std::string(1025, 'c'));
        d.setItemText(kAuthor, "");
        d.control(kAuthor).typeText(std::string(256, 'a'));
        d.control(kGroups).click();
        d.control(ui::IDOK).click();
        // The click on OK has already decided the result, and DoModal returns IDOK; the other
        // handlers return the result they want.
        return -1;
    });
    EXPECT_EQ(dlg.DoModal(), ui::IDOK);
    EXPECT_EQ(dlg.GetDate().GetStatus(), OleDateTime::invalid);
    EXPECT_EQ(dlg.GetComments().size(), 1024u);
    EXPECT_EQ(dlg.GetAuthor().size(), 255u);
    EXPECT_TRUE(dlg.GetOCR());
    // Guards the access to the first call. Its 5 and "Memo" are the id and title given to the
    // constructor above.
    ASSERT_EQ(groups->calls.size(), 1u);
    EXPECT_EQ(groups->calls[0], std::make_tuple(20, 5, std::string("Memo")));
}

TEST_F(ResearchDlgTest, ReadOnlyKeepsCancelAndHelp) {
    CResearchPropertiesDlg dlg(0, true, true, true, nullptr, nullptr);
    driver.onNextDialog([](ui::Dialog& d) {
        EXPECT_EQ(d.text(), "Research Properties (Read-Only)");
        EXPECT_FALSE(d.control(ui::IDOK).isEnabled());
        EXPECT_FALSE(d.control(kTitle).isEnabled());
        EXPECT_TRUE(d.control(ui::IDCANCEL).isEnabled());
        EXPECT_TRUE(d.control(kHelp).isEnabled());
        // The groups button is hidden here, not merely disabled like the title field.
        EXPECT_FALSE(d.control(kGroups).isVisible());
        // The OCR rule comes after the read-only step: a known, changeable OCR box stays usable.
        EXPECT_TRUE(d.control(kOcr).isEnabled());
        return ui::IDCANCEL;
    });
    EXPECT_EQ(dlg.DoModal(), ui::IDCANCEL);
}

TEST_F(ResearchDlgTest, ServicePanelGrowsTheDialogAndShowsItsTexts) {
    // Measured on a dialog without the panel, so the growth can be checked against the panel's own
    // height instead of a fixed number. The plain dialog has to run first.
    int plainHeight = 0;
    {
        CResearchPropertiesDlg plain(0, false, true, true, groups, nullptr);
        driver.onNextDialog([&](ui::Dialog& d) {
            plainHeight = d.clientRect().height();
            return ui::IDCANCEL;
        });
        plain.DoModal();
    }
    auto dlg = withPanel(nullptr);
    driver.onNextDialog([&](ui::Dialog& d) {
        CVantorProperties* panel = dlg->GetVantorPanel();
        // ASSERT macros return void and can't be used in a handler that returns a value, so the
        // failure is added by hand and the dialog is closed before the null panel is used.
        if (panel == nullptr || !panel->isCreated()) {
            ADD_FAILURE() << "no panel window";
            return ui::IDCANCEL;
        }
        const int panelHeight = panel->clientRect().height();
        EXPECT_GT(panelHeight, 0);
        // The dialog grows by exactly the panel's height: 300 and a panel of 80 would give 380.
        EXPECT_EQ(d.clientRect().height(), plainHeight + panelHeight);
        EXPECT_EQ(d.item<ui::Button>(kOcr).checked(), 1);
        EXPECT_FALSE(d.control(kOcr).isEnabled());
        EXPECT_EQ(d.item<ui::ComboBox>(kType).count(), 0) << "the lists of this constructor are not used";
        EXPECT_EQ(panel->itemText(4025), "Event text");
        EXPECT_EQ(panel->itemText(4027), "Cases DB");
        EXPECT_EQ(panel->itemText(4028), "2015-01-02 10:00");
        // The buttons stand below the panel.
        EXPECT_GE(d.control(ui::IDOK).rect().top, panel->clientRect().height());
        // No picture: the flag stays empty.
        const plat::gfx::Rect flag = panel->control(kFlag).rect();
        plat::gfx::Image shot = panel->grab();
        // The pixel near the panel's corner serves as the background colour to compare with.
        EXPECT_EQ(shot.pixel(flag.left + 3, flag.top + 3), shot.pixel(1, 1));
        dlg->AddVantor();  // again: nothing happens
        // A second panel or a second enlargement would show here as twice the panel's height on
        // top of the plain one.
        EXPECT_EQ(d.clientRect().height(), plainHeight + panelHeight);
        return ui::IDCANCEL;
    });
    dlg->DoModal();

    // One value per pixel of the 16 by 16 picture, red in the third byte. Finding rgb(255, 0, 0)
    // on the panel also shows that red and blue are not swapped.
    const std::vector<std::uint32_t> red(16 * 16, 0x00FF0000);
    // Handed over by address, and declared before the dialog so that it outlives it.
    const plat::gfx::Image picture = plat::gfx::Image::fromRgb32(16, 16, red);
    auto flagged = withPanel(&picture);
    driver.onNextDialog([&](ui::Dialog&) {
        CVantorProperties* panel = flagged->GetVantorPanel();
        const plat::gfx::Rect flag = panel->control(kFlag).rect();
        EXPECT_EQ(panel->grab().pixel(flag.left + 3, flag.top + 3), plat::gfx::rgb(255, 0, 0));
        return ui::IDCANCEL;
    });
    flagged->DoModal();
}

TEST_F(ResearchDlgTest, TwoDialogsWithPanelsLiveAtOnceAndGoInEitherOrder) {
    // Both orders are tried because a panel shared between dialogs might survive one order and
    // fail in the other.
    for (const bool firstGoesFirst : {true, false}) {
        auto first = withPanel(nullptr);
        auto second = withPanel(nullptr);
        EXPECT_NE(first->GetVantorPanel(), second->GetVantorPanel());
        // A handler serves only the next dialog, so each DoModal needs its own.
        driver.onNextDialog([](ui::Dialog&) { return ui::IDCANCEL; });
        first->DoModal();
        driver.onNextDialog([](ui::Dialog&) { return ui::IDCANCEL; });
        second->DoModal();
        if (firstGoesFirst) {
            first.reset();
            // The survivor must still have its panel, with its text intact, after the other dialog
            // is destroyed; the ASSERT stops the test before a null panel is read.
            ASSERT_NE(second->GetVantorPanel(), nullptr);
            EXPECT_EQ(second->GetVantorPanel()->m_database, "Cases DB");
        } else {
            second.reset();
            EXPECT_EQ(first->GetVantorPanel()->m_database, "Cases DB");
        }
    }
}
