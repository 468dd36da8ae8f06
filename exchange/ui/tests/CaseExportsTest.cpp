/*
 * Drives the path-too-long dialog, the registration of the case exporter and the bundle save
 * dialog with scripted answers instead of a user. A handler given to a TestDriver before a dialog
 * opens reads or fills its controls, copies the texts out for later checks and returns the result
 * that closes it. The registered exporter is global state, so the tests that set it clear it again
 * at their end.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "controllers/ops/BundleSaveAsDlg.h"
#include "controllers/ops/CaseExport.h"
#include "exchange/PubCaseExportMDB.h"
#include "exchange/ui/CaseExports.h"
#include "exchange/ui/DBPathTooLong.h"
#include "platform/ui/Application.h"
#include "platform/ui/Controls.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/dialogs/FileDialog.h"
#include "tools/testsupport/TestEnvironment.h"

namespace ui = plat::ui;

namespace {

class DBPathTooLongTest : public ::testing::Test {
protected:
    void SetUp() override { ui::ensureApplication(); }

    struct Seen {
        std::string message;
        std::string caseName;
        std::string basePath;
        std::string caption;
        bool okFocused = false;
    };

    // The handler has to be in place before doModal, which returns only once the dialog is
    // answered. Capturing seen by reference works because the dialog runs entirely within this
    // call.
    Seen Show(const std::string& base, const std::string& name, int excess) {
        ui::TestDriver driver;
        Seen seen;
        driver.onNextDialog([&](ui::Dialog& dialog) {
            seen.message = dialog.itemText(CDBPathTooLong::IDC_MESSAGE);
            seen.caseName = dialog.itemText(CDBPathTooLong::IDC_CASE_NAME);
            seen.basePath = dialog.itemText(CDBPathTooLong::IDC_BASE_PATH);
            seen.caption = dialog.text();
            seen.okFocused = dialog.control(1).hasFocus();
            return ui::IDOK;
        });
        CDBPathTooLong dialog(base, name, excess, nullptr);
        EXPECT_EQ(dialog.doModal(), ui::IDOK);
        return seen;
    }
};

// The expected counts fit one character for each started 11 of excess, plus one for each dot or
// space at the end of the name. An excess of 11 gives 1 and 12 gives 2; 23 gives 3, and the two
// dots of "A.." make it 5.
TEST_F(DBPathTooLongTest, AsksForTheCharactersThatMakeTheCaseFit) {
    const struct {
        int excess;
        const char* name;
        int chars;
    } cases[] = {
        {1, "Vesey", 1}, {11, "Vesey", 1}, {12, "Vesey", 2}, {12, "Vesey v. Coldmere. ", 4}, {23, "A..", 5}};
    for (const auto& c : cases) {
        const Seen seen = Show("C:\\cases\\\\", c.name, c.excess);
        EXPECT_EQ(seen.message, "It will fit if you remove a total of " + std::to_string(c.chars) +
                                    " characters from combined length of the case name and the base path.")
            << c.excess << " " << c.name;
        // The base path is shown without its two trailing backslashes, while the case name keeps
        // its final dot and space.
        EXPECT_EQ(seen.basePath, "C:\\cases");
        EXPECT_EQ(seen.caseName, c.name);
    }
}

TEST_F(DBPathTooLongTest, NoExcessKeepsTheTemplateText) {
    const Seen seen = Show("C:\\cases", "Vesey", 0);
    EXPECT_EQ(seen.message,
              "It will fit if you remove a total of 00 characters from the case name and the base path.");
    const ui::DialogTemplate t = CDBPathTooLong::Template();
    EXPECT_EQ(t.width, 305);
    EXPECT_EQ(t.height, 124);
    // Ends the test on any other count, because the fixed indexes 4 and 7 below could then reach
    // past the end.
    ASSERT_EQ(t.controls.size(), 8u);
    EXPECT_EQ(t.controls[7].id, 1);
    EXPECT_EQ(t.controls[7].x, 127);
    EXPECT_EQ(t.controls[4].id, CDBPathTooLong::IDC_CASE_NAME);
    EXPECT_EQ(t.controls[4].y, 54);
}

TEST(CaseExportsTest, RegistrationSetsTheTranscriptOperationsExporters) {
    RegisterCaseExports();
    EXPECT_NE(dynamic_cast<CCaseExports*>(GetCaseExport()), nullptr);
    EXPECT_LE(GetCaseExport()->CheckPathLengths("/x/Case", nullptr), 0);
    RegisterCaseExport(nullptr);
    EXPECT_EQ(GetCaseExport(), nullptr);
}

// The bundle save dialog's case-database choice: a case folder whose database would not fit
// shows how much to take away and keeps the dialog open; a short one closes it.
TEST(CaseExportsTest, SaveDialogStaysOpenForACaseThatDoesNotFit) {
    ui::ensureApplication();
    RegisterCaseExports();
    const std::filesystem::path root = testsupport::makeTempDir("casecheck");
    // The 200-character folder name makes the database path too long, while the same file name
    // directly under root still fits.
    const std::filesystem::path deep = root / std::string(200, 'd');
    std::filesystem::create_directories(deep);
    const int excess = CPubCaseExportMDB::GeneralTableExcess((deep / "Vesey").string(), "");
    ASSERT_GE(excess, 1);

    ui::TestDriver driver;
    std::string shownBase, shownName, shownMessage;
    bool stayedOpen = false;
    // This handler drives the save dialog; the one queued after it answers the path dialog that
    // the first accept() opens while this one is still running.
    driver.onNextDialog([&](ui::Dialog& dialog) {
        auto& file = dynamic_cast<ui::FileDialog&>(dialog);
        file.pickType(CBundleSaveAsDlg::kCaseMdb);
        file.setTypedName((deep / "Vesey.mdb").string());
        file.accept();  // the path dialog runs (below) and the save dialog stays
        stayedOpen = dialog.isVisible();
        file.setTypedName((root / "Vesey.mdb").string());
        file.accept();
        return ui::IDOK;
    });
    driver.onNextDialog([&](ui::Dialog& dialog) {
        shownBase = dialog.itemText(CDBPathTooLong::IDC_BASE_PATH);
        shownName = dialog.itemText(CDBPathTooLong::IDC_CASE_NAME);
        shownMessage = dialog.itemText(CDBPathTooLong::IDC_MESSAGE);
        return ui::IDOK;
    });
    CBundleSaveAsDlg saveAs(CBundleSaveAsDlg::kCaseMdb, "Vesey", nullptr);
    EXPECT_EQ(saveAs.DoSaveAs(false), 1);
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(shownBase, deep.string());
    EXPECT_EQ(shownName, "Vesey");
    // The number is derived from the excess measured above, so the check does not depend on how
    // long the temporary folder's path is.
    EXPECT_NE(shownMessage.find(std::to_string(CDBPathTooLong::CharactersToRemove(excess, "Vesey"))),
              std::string::npos)
        << shownMessage;
    EXPECT_EQ(saveAs.GetPath(), (root / "Vesey.mdb").string());
    RegisterCaseExport(nullptr);
}

}  // namespace
