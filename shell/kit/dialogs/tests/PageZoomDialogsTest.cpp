/*
 * Drives a page number dialog, a zoom dialog with radio buttons and a zoom combo box, changing
 * their controls as a user would and then checking the results left in the dialog objects. Each
 * handler is given to a TestDriver before doModal and runs while the dialog is open. Its return
 * value matters: IDCANCEL ends the dialog with that result, while with -1 the result comes from
 * the button clicked.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "platform/ui/Application.h"
#include "platform/ui/Controls.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/controls/ComboBox.h"
#include "shell/kit/dialogs/BasicZoomDialog.h"
#include "shell/kit/dialogs/GoToPageDlg.h"
#include "shell/kit/dialogs/ZoomDialog.h"

namespace ui = plat::ui;

TEST(GoToPageDlg, OpensWithThePageSelectedAndRefusesANumberOutsideTheRange) {
    ui::ensureApplication();
    ui::TestDriver driver;
    CGoToPageDlg dlg(nullptr);
    // The arguments are the current page, the lowest and the highest.
    dlg.SetPageRange(12, 5, 250);
    driver.onNextDialog([](ui::Dialog& d) {
        ui::Edit edit = d.item<ui::Edit>(CGoToPageDlg::kPageEdit);
        EXPECT_EQ(edit.text(), "12");
        // With both digits of "12" selected, the first digit typed replaces the old number.
        EXPECT_EQ(edit.getSel(), std::make_pair(0, 2));
        edit.typeText("x4");  // digits only: the selection is replaced by "4"
        EXPECT_EQ(edit.text(), "4");
        // 4 lies just below the range and 251 just above it. Each refusal keeps the dialog open
        // and shows one message box, which makes the two counted at the end.
        d.control(ui::IDOK).click();
        EXPECT_FALSE(d.isEnded());
        d.setItemText(CGoToPageDlg::kPageEdit, "251");
        d.control(ui::IDOK).click();
        EXPECT_FALSE(d.isEnded());
        d.setItemText(CGoToPageDlg::kPageEdit, "17");
        d.control(ui::IDOK).click();
        EXPECT_TRUE(d.isEnded());
        return -1;
    });
    EXPECT_EQ(dlg.doModal(), ui::IDOK);
    EXPECT_EQ(dlg.GetPage(), 17);
    ASSERT_EQ(driver.messageBoxes().size(), 2u);
    EXPECT_EQ(driver.messageBoxes()[0].text, "Please enter an integer between 5 and 250.");
}

TEST(ZoomDialog, RadiosFollowTheTypedPercentAndOkReadsTheSpin) {
    ui::ensureApplication();
    // 150 matches neither shortcut, so both radio buttons must start unchecked.
    const struct {
        int opened;
        int radio200;
        int radio100;
    } opening[] = {{150, 0, 0}, {200, 1, 0}, {100, 0, 1}};
    for (const auto& c : opening) {
        ui::TestDriver driver;
        CZoomDialog dlg(c.opened, nullptr);
        driver.onNextDialog([&](ui::Dialog& d) {
            EXPECT_EQ(d.itemText(CZoomDialog::kPercentEdit), std::to_string(c.opened));
            EXPECT_EQ(d.item<ui::Button>(CZoomDialog::kRadio200).checked(), c.radio200) << c.opened;
            EXPECT_EQ(d.item<ui::Button>(CZoomDialog::kRadio100).checked(), c.radio100) << c.opened;
            return ui::IDCANCEL;
        });
        EXPECT_EQ(dlg.doModal(), ui::IDCANCEL);
    }

    ui::TestDriver driver;
    CZoomDialog dlg(150, nullptr);
    driver.onNextDialog([](ui::Dialog& d) {
        auto r200 = d.item<ui::Button>(CZoomDialog::kRadio200);
        auto r100 = d.item<ui::Button>(CZoomDialog::kRadio100);
        d.setItemText(CZoomDialog::kPercentEdit, "200");
        EXPECT_EQ(r200.checked(), 1);
        EXPECT_EQ(r100.checked(), 0);
        d.setItemText(CZoomDialog::kPercentEdit, "175");
        EXPECT_EQ(r200.checked(), 0);
        // Here the link runs the other way: a click on the radio button writes its number into the
        // edit box.
        r100.click();
        EXPECT_EQ(d.itemText(CZoomDialog::kPercentEdit), "100");
        EXPECT_EQ(r100.checked(), 1);
        // One step from 100 gives 101, which is no longer a shortcut value, so the radio button
        // must lose its check.
        d.item<ui::UpDown>(CZoomDialog::kSpin).step(1);
        EXPECT_EQ(d.itemText(CZoomDialog::kPercentEdit), "101");
        EXPECT_EQ(r100.checked(), 0);
        d.setItemText(CZoomDialog::kPercentEdit, "1500");  // the spin holds it to 1000
        d.control(ui::IDOK).click();
        return -1;
    });
    EXPECT_EQ(dlg.doModal(), ui::IDOK);
    EXPECT_EQ(dlg.m_nZoom, 1000);
    // The number held to 1000 matches neither shortcut, hence -1.
    EXPECT_EQ(dlg.m_nRadio, -1);
}

TEST(BasicZoomDialog, ShowsTheZoomAndPutsALeftNumberToAPresetOrItsPercentText) {
    ui::ensureApplication();
    ui::TestDriver driver;
    struct Case {
        int opened;
        int selected;       // preset index shown at the start, -1 for none
        std::string typed;  // typed and left; empty: nothing typed
        std::string shownAfter;
        int zoom;
    };
    // 150 is not a preset, so nothing is selected, yet it is shown and kept. Of the typed numbers,
    // 0 is raised to 25 and 999 lowered to 400, while 130 stays and gains its percent sign.
    const Case cases[] = {
        {150, -1, "", "150%", 150},   {100, 3, "", "100%", 100},    {100, 3, "0", "25%", 25},
        {100, 3, "999", "400%", 400}, {100, 3, "130", "130%", 130},
    };
    for (const Case& c : cases) {
        CBasicZoomDialog dialog(c.opened, nullptr);
        // -2 is neither a preset index nor the -1 for none, so the check fails if the handler
        // never ran.
        int selectedAtStart = -2;
        std::string shown;
        std::pair<int, int> caret{-1, -1};
        driver.onNextDialog([&](ui::Dialog& d) {
            auto combo = d.item<ui::ComboBox>(CBasicZoomDialog::kZoomCombo);
            selectedAtStart = combo.curSel();
            if (!c.typed.empty()) {
                combo.setText(c.typed);
                // Leaving the box is imitated by its kill-focus notification; the corrected text
                // is read before OK is sent.
                d.routeCommand(CBasicZoomDialog::kZoomCombo, ui::notify::kComboKillFocus);
                caret = combo.editSel();
            }
            shown = combo.text();
            d.routeCommand(ui::IDOK);
            return d.result();
        });
        ASSERT_EQ(dialog.doModal(), ui::IDOK);
        EXPECT_EQ(selectedAtStart, c.selected) << c.opened << " " << c.typed;
        EXPECT_EQ(shown, c.shownAfter) << c.typed;
        EXPECT_EQ(dialog.m_nZoom, c.zoom) << c.typed;
        if (c.typed == "130") {
            // Position 3 in "130%" is between the last digit and the percent sign, and the equal
            // pair means that nothing is selected.
            EXPECT_EQ(caret, (std::pair<int, int>{3, 3}));
        }
    }
}
