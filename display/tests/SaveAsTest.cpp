/*
 * Drives the transcript save dialog and its stored text-export settings without a user. Run
 * registers an action for the next dialog, opens the dialog modally over the host window and hands
 * the action the dialog together with its inner panel; the action checks and changes controls and
 * must itself end the dialog with accept or cancel. The settings are shared state reached through
 * SaveTXAsRecord and SaveTXAsPreset, so a test that needs a certain style stores it before Run and
 * reads the record afterwards to see what the panel left there.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "display/SaveTXAsSettings.h"
#include "display/TranscriptSaveAsDlg.h"
#include "platform/ui/Application.h"
#include "platform/ui/Commands.h"
#include "platform/ui/Controls.h"
#include "platform/ui/TestDriver.h"
#include "tools/testsupport/TestEnvironment.h"

namespace ui = plat::ui;

namespace {

constexpr int kStyleList = 6826;
constexpr int kStyleLabel = 6892;
constexpr int kMarginList = 6835;
constexpr int kLeaderList = 6838;
constexpr int kPlacementList = 6792;
constexpr int kZeroPad = 6796;
constexpr int kDigitsLabel = 6832;
constexpr int kDigitsList = 6839;
// The controls that a fixed style must leave disabled. The style list and its label are kept out
// because they follow the format: for text they stay enabled even while these are disabled.
constexpr int kOptionControls[] = {6833, 6841, 6831, 6842, 6837, 6862, 6863, 6894, 6835,
                                   6895, 6838, 6830, 6796, 6832, 6839, 6893, 6792};

class SaveAsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Chosen before anything else, since StorePreset and the dialog both go through the
        // settings store.
        SetKvoSettingsKey(kOrvikZevudezirSettingsKey);
        ui::ensureApplication();
        ASSERT_TRUE(host.create(ui::WindowKind::TopLevel, plat::gfx::Rect{0, 0, 300, 200}, "Host"));
    }
    // Stores a style position as the last run would have.
    static void StorePreset(int preset) {
        // Construct before assigning: the constructor resets the record and the position to 0, so
        // in the other order Save would write 0 instead of the wanted position.
        CSaveTXAsSettings settings;
        SaveTXAsPreset() = preset;
        ASSERT_TRUE(settings.Save());
    }
    // Runs the dialog; the action drives it and ends it.
    int Run(int format, const std::string& name,
            const std::function<void(CTranscriptSaveAsDlg&, ui::Dialog&)>& act) {
        ui::TestDriver driver;
        // Registered before doModal, which returns when the dialog has ended.
        driver.onNextDialog([&](ui::Dialog& d) {
            auto& dlg = dynamic_cast<CTranscriptSaveAsDlg&>(d);
            ui::Dialog* panel = dlg.panel();
            // ASSERT_NE needs a function returning void and this lambda returns an int, so the
            // null case is reported by EXPECT_NE and kept from the action by the if.
            EXPECT_NE(panel, nullptr);
            if (panel != nullptr) act(dlg, *panel);
            return -1;
        });
        CTranscriptSaveAsDlg dlg(format, name, &host);
        const int result = dlg.doModal();
        // Kept in the fixture because the dialog object dies with this function, while tests
        // compare the format after Run has returned.
        lastFormat = dlg.GetFormat();
        return result;
    }
    // Gives the text of the selected entry, or an empty string when curSel is negative, so a
    // comparison with a real entry fails instead of asking for entry -1.
    static std::string Shown(ui::Dialog& panel, int list) {
        auto l = panel.item<ui::ListControl>(list);
        return l.curSel() < 0 ? std::string() : l.itemText(l.curSel());
    }
    // Stops at the first enabled control. EXPECT_FALSE on it therefore covers the whole table,
    // while EXPECT_TRUE shows no more than that one control is enabled.
    static bool AnyOptionEnabled(ui::Dialog& panel) {
        for (int id : kOptionControls)
            if (panel.control(id).isEnabled()) return true;
        return false;
    }
    // Selects first and then routes the selection-change command by hand, so that the panel's
    // handler finds the new index when it reads the list.
    static void PickStyle(ui::Dialog& panel, int index) {
        panel.item<ui::ListControl>(kStyleList).setCurSel(index);
        panel.routeCommand(kStyleList, ui::notify::kSelChange);
    }

    ui::Window host;
    int lastFormat = 0;
};

}  // namespace

TEST_F(SaveAsTest, TitleTypeAndStyleListFollowTheFormat) {
    const struct {
        int format;
        const char* title;
        bool styleEnabled;
    } cases[] = {{2, "Save As ASCII", true},
                 {1, "Save As Scrivex", false},
                 {6, "Save As Portable Transcript Format", false}};
    for (const auto& c : cases) {
        Run(c.format, "Smith", [&](CTranscriptSaveAsDlg& dlg, ui::Dialog& panel) {
            EXPECT_EQ(dlg.text(), c.title);
            EXPECT_EQ(dlg.filterIndex(), c.format);
            EXPECT_EQ(panel.control(kStyleList).isEnabled(), c.styleEnabled);
            EXPECT_EQ(panel.control(kStyleLabel).isEnabled(), c.styleEnabled);
            EXPECT_EQ(Shown(panel, kStyleList), "Amicus");  // style 0 by default
            EXPECT_FALSE(AnyOptionEnabled(panel));          // a fixed style: shown, not editable
            // The last of the seven, at position 6, is "Custom...", which other tests pick by that
            // number.
            EXPECT_EQ(panel.item<ui::ListControl>(kStyleList).count(), 7);
            dlg.cancel();
        });
        EXPECT_EQ(lastFormat, c.format);
    }
    // A format number is the one-based position of its pair in this string: 2 is Text File, 4 Rich
    // Text and 7 Summation SBF. Moving a pair would change what the numbers mean.
    EXPECT_STREQ(CTranscriptSaveAsDlg::kFilter,
                 "Scrivex File(*.ptx)|*.ptx|Text File (*.txt)|*.txt|Scrivex XML File(*.xml)|*.xml|Rich Text "
                 "File(*.rtf)|*.rtf|Vivuri XML File(*.xml)|*.xml|Portable Transcript Format (*.ptf)|*.ptf|"
                 "Summation SBF File (*.sbf)|*.sbf|Sanction MDB File (*.mdb)|*.mdb||");
}

TEST_F(SaveAsTest, FixedStyleIsShownDisabledAndCustomStartsFromItNextTime) {
    StorePreset(1);  // "Page Image"
    const std::string target = (testsupport::makeTempDir("out") / "Smith.txt").string();
    const int result = Run(2, "Smith.txt", [&](CTranscriptSaveAsDlg& dlg, ui::Dialog& panel) {
        EXPECT_EQ(Shown(panel, kStyleList), "Page Image");
        EXPECT_FALSE(AnyOptionEnabled(panel));
        EXPECT_EQ(Shown(panel, kMarginList), "9");
        EXPECT_EQ(Shown(panel, kLeaderList), "3");
        EXPECT_EQ(Shown(panel, kPlacementList), "Top Right");
        dlg.typeName(target);
        dlg.accept();
    });
    EXPECT_EQ(result, ui::IDOK);
    EXPECT_EQ(SaveTXAsRecord().m_nLeftMargin, 9);  // what the panel showed is the record now
    EXPECT_EQ(SaveTXAsRecord().m_nHdrFtr, 1);

    // Depends on the run above: the custom style starts from the record which that accepted dialog
    // stored, so margin 9 and leader 3 are still there.
    Run(2, "Smith.txt", [&](CTranscriptSaveAsDlg& dlg, ui::Dialog& panel) {
        PickStyle(panel, 6);  // "Custom..."
        EXPECT_EQ(Shown(panel, kStyleList), "Custom...");
        EXPECT_TRUE(panel.control(kMarginList).isEnabled());
        EXPECT_EQ(Shown(panel, kMarginList), "9");
        EXPECT_EQ(Shown(panel, kLeaderList), "3");
        EXPECT_EQ(Shown(panel, kPlacementList), "Top Right");
        EXPECT_FALSE(panel.control(kDigitsList).isEnabled());  // not zero padded
        // Position and margin agree in this list: entry 12 is read back below as m_nLeftMargin 12.
        panel.item<ui::ListControl>(kMarginList).setCurSel(12);
        dlg.cancel();
    });
    // Cancel stores and saves the panel too.
    CSaveTXAsSettings stored;
    // The constructor has just reset the record in memory, so a margin of 12 after this call can
    // come from the store alone.
    stored.Load();
    EXPECT_EQ(SaveTXAsPreset(), 6);
    EXPECT_EQ(SaveTXAsRecord().m_nLeftMargin, 12);
    EXPECT_EQ(SaveTXAsRecord().m_nPageLocation, 1);
}

TEST_F(SaveAsTest, RichTextTypeDisablesTheOptionsAndRenamesTheFile) {
    StorePreset(6);
    Run(2, "Smith.txt", [&](CTranscriptSaveAsDlg& dlg, ui::Dialog& panel) {
        EXPECT_TRUE(AnyOptionEnabled(panel));
        dlg.pickType(4);
        EXPECT_EQ(dlg.GetFormat(), 4);
        EXPECT_FALSE(AnyOptionEnabled(panel));
        EXPECT_FALSE(panel.control(kStyleList).isEnabled());
        EXPECT_EQ(dlg.typedName(), "Smith.rtf");
        dlg.pickType(2);
        EXPECT_TRUE(AnyOptionEnabled(panel));
        EXPECT_EQ(dlg.typedName(), "Smith.txt");
        dlg.setTypedName("Jones");  // a name without '.' gets one and the extension
        dlg.pickType(7);
        EXPECT_EQ(dlg.typedName(), "Jones.sbf");
        // Just the part after the last dot is replaced; the earlier dot belongs to the name.
        dlg.setTypedName("a.b.txt");
        dlg.pickType(3);
        EXPECT_EQ(dlg.typedName(), "a.b.xml");
        dlg.cancel();
    });
    // Cancelling keeps the last picked type, so 3 comes back and not the 2 that Run was given.
    EXPECT_EQ(lastFormat, 3);
}

TEST_F(SaveAsTest, ZeroPaddedDecidesTheDigits) {
    StorePreset(6);
    Run(2, "Smith.txt", [&](CTranscriptSaveAsDlg& dlg, ui::Dialog& panel) {
        EXPECT_FALSE(panel.control(kDigitsList).isEnabled());
        panel.control(kZeroPad).click();
        EXPECT_TRUE(panel.control(kDigitsLabel).isEnabled());
        EXPECT_TRUE(panel.control(kDigitsList).isEnabled());
        // The list begins at 4 digits, so position 1 stands for 1 + 4 = 5.
        panel.item<ui::ListControl>(kDigitsList).setCurSel(1);  // "5"
        panel.control(kZeroPad).click();
        EXPECT_FALSE(panel.control(kDigitsLabel).isEnabled());
        EXPECT_FALSE(panel.control(kDigitsList).isEnabled());
        dlg.cancel();
    });
    // Two clicks cancel out and leave the flag at 0, while the size chosen between them survives
    // the disabling of its list.
    EXPECT_EQ(SaveTXAsRecord().m_nZeroPad, 0);
    EXPECT_EQ(SaveTXAsRecord().m_nZeroPadSize, 5);  // still the list's entry plus 4
}

TEST(SaveTXAsSettings, ConstructionResetsTheRecordAndLoadFillsEveryKey) {
    SetKvoSettingsKey(kOrvikZevudezirSettingsKey);
    // Values unlike the defaults, so that the constructor's reset can be seen.
    SaveTXAsRecord().m_nLeftMargin = 7;
    SaveTXAsPreset() = 3;
    CSaveTXAsSettings settings;
    EXPECT_TRUE(SaveTXAsRecord().SameLayout(SSaveTXAsRecord{}));
    EXPECT_EQ(SaveTXAsPreset(), 0);
    settings.Load();  // an empty store: the defaults
    const SSaveTXAsRecord& r = SaveTXAsRecord();
    EXPECT_EQ(r.m_nZeroPadSize, 4);
    EXPECT_EQ(r.m_nPageLocation, 1);
    EXPECT_EQ(r.m_nDoubleSpace, 1);
    EXPECT_EQ(r.m_nTextLeader, 3);
    EXPECT_EQ(r.m_nSecurePathSelected, 1);
    EXPECT_EQ(r.m_strDefaultPath, "");
}
