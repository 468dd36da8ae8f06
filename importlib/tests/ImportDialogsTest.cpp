/*
 * Drives the import's progress and query dialogs through the test driver, without a person, and
 * reads back their texts, buttons and answers. The progress tests play the reader's part: they set
 * a phase position, call ShowProgress and look at what the dialog shows and returns. The query
 * tests register a handler before the call that opens the dialog, as the handler presses the
 * button while that call is still waiting. The last test joins the pieces: a real conversion meets
 * a wrong page number, asks, and is cancelled.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "foundation/settings/KvoSettings.h"
#include "importlib/readers/ProgressPhases.h"
#include "importlib/readers/TextToScxConverter.h"
#include "importlib/tests/support/TextTranscriptGen.h"
#include "importlib/wizard/ImportDialogs.h"
#include "platform/gfx/DC.h"
#include "platform/gfx/Image.h"
#include "platform/ui/Application.h"
#include "platform/ui/Controls.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/Window.h"
#include "tools/testsupport/TestEnvironment.h"

namespace ui = plat::ui;

namespace {

class ImportDialogsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The application has to exist before a test creates a dialog. The settings key stays in
        // force until TearDown replaces it, so tests outside this fixture do not inherit it.
        ui::ensureApplication();
        SetKvoSettingsKey("SOFTWARE\\Tessaly\\ImportDialogsTest");
    }
    void TearDown() override { SetKvoSettingsKey(""); }
};

}  // namespace

TEST_F(ImportDialogsTest, ProgressCancelStopsAtTheNextUpdate) {
    CProgressPhases phases;
    phases.SetPhaseSize(0, 100);
    CImportProgress dlg(nullptr);
    ASSERT_TRUE(dlg.Create());
    dlg.SetInfo("/tmp/in.txt", 7, 25);
    phases.SetPhasePos(40);
    // True tells the reader to carry on. The phase has size 100 and stands at 40, which is where
    // the bar is expected.
    EXPECT_TRUE(dlg.ShowProgress(7, 0, 1, 0, phases));
    EXPECT_EQ(dlg.itemText(CImportProgress::kPath), "/tmp/in.txt");
    EXPECT_EQ(dlg.itemText(CImportProgress::kStartPage), "7");
    EXPECT_EQ(dlg.itemText(CImportProgress::kLine), "0");
    EXPECT_EQ(dlg.item<ui::ProgressBar>(CImportProgress::kBar).pos(), 40);
    // Cancel only asks: the dialog stays until the reader's next update.
    dlg.control(ui::IDCANCEL).click();
    EXPECT_TRUE(dlg.IsCancelled());
    EXPECT_FALSE(dlg.isEnded());
    // This update delivers the cancellation: it returns false and ends the dialog, yet still
    // writes its numbers, so the page reads 8.
    EXPECT_FALSE(dlg.ShowProgress(8, 3, 2, 0, phases));
    EXPECT_TRUE(dlg.isEnded());
    EXPECT_EQ(dlg.itemText(CImportProgress::kPage), "8");
}

TEST_F(ImportDialogsTest, ProgressRangeIsTakenOnce) {
    CProgressPhases phases;
    phases.SetPhaseSize(0, 100);
    CImportProgress dlg(nullptr);
    ASSERT_TRUE(dlg.Create());
    EXPECT_TRUE(dlg.ShowProgress(1, 1, 1, 0, phases));
    phases.SetPhaseSize(0, 500);
    phases.SetPhasePos(300);
    EXPECT_TRUE(dlg.ShowProgress(1, 2, 1, 0, phases));
    // The first update fixed the bar's range from a phase of 100. The later size of 500 is not
    // taken over, so position 300 cannot be shown.
    EXPECT_NE(dlg.item<ui::ProgressBar>(CImportProgress::kBar).pos(), 300);

    CImportProgress fresh(nullptr);
    ASSERT_TRUE(fresh.Create());
    // A new dialog meets the size of 500 at its own first update and can therefore show 300.
    EXPECT_TRUE(fresh.ShowProgress(1, 2, 1, 0, phases));
    EXPECT_EQ(fresh.item<ui::ProgressBar>(CImportProgress::kBar).pos(), 300);
}

// Every label of "Importing Transcript" shows its whole text on its one line in the font the
// dialog gives it, the numbers too at the widest an int is written, and none runs into the next;
// the dialog's remembered placement does not make it grow from one import to the next.
TEST_F(ImportDialogsTest, ProgressLabelsAndNumbersShowWhole) {
    CProgressPhases phases;
    phases.SetPhaseSize(0, 100);
    int width = 0;
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        CImportProgress dlg(nullptr);
        ASSERT_TRUE(dlg.Create());
        // The smallest int has eleven characters with its sign, one more than the largest has
        // digits. It is written as a subtraction because 2147483648 does not fit an int before the
        // minus is applied.
        dlg.SetInfo("in.txt", -2147483647 - 1, 60);
        EXPECT_TRUE(dlg.ShowProgress(2147483647, 2147483647, 65535, 65535, phases));
        // The device context needs an image to stand on, but one pixel will do: the text is only
        // measured, never drawn.
        plat::gfx::Image scratch(1, 1);
        plat::gfx::DC dc(scratch);
        std::vector<std::pair<std::string, plat::gfx::Rect>> labels;
        for (const ui::Control& label : dlg.children()) {
            if (label.kind() != ui::ControlKind::Static || label.text().empty()) continue;
            const plat::gfx::Rect place = label.rect();
            // Measured in the label's own font, as another font would give a size that says
            // nothing about this label.
            dc.selectFont(label.font());
            plat::gfx::Rect text{0, 0, 0, 0};
            dc.drawText(label.text(), text,
                        plat::gfx::dt::kSingleLine | plat::gfx::dt::kCalcRect | plat::gfx::dt::kNoPrefix);
            EXPECT_LE(text.width(), place.width()) << label.text();
            EXPECT_LE(text.height(), place.height()) << label.text();
            EXPECT_LE(place.right, dlg.clientRect().width()) << label.text();
            // A label beside it on its line ends before it begins, or begins after it ends.
            for (const auto& [other, at] : labels) {
                // Labels whose heights do not overlap are on different lines and cannot collide.
                // For the rest, touching is allowed: one ending at 30 and one beginning at 30
                // pass.
                if (at.top >= place.bottom || place.top >= at.bottom) continue;
                EXPECT_TRUE(at.right <= place.left || place.right <= at.left)
                    << other << " / " << label.text();
            }
            // Added only after the comparison, so a label is never held against itself and each
            // pair is checked once.
            labels.emplace_back(label.text(), place);
        }
        // Empty labels are skipped above, so without this count a label that lost its text would
        // go unnoticed.
        EXPECT_EQ(labels.size(), 14u);
        // The first run sets the width and saves the placement; the second creates the dialog
        // again and must come out equally wide.
        if (run == 0) width = dlg.windowRect().width();
        EXPECT_EQ(dlg.windowRect().width(), width);
        EXPECT_TRUE(dlg.SavePlacement());
    }
}

TEST_F(ImportDialogsTest, QueryTextsDefaultsAndAnswers) {
    // The style decides what the second button says and answers: pressing button 2 gives 4 under
    // 0x24, where it reads "&Override", and 2 under 0x22, where it reads "&Discard Page". A last
    // page of 0 is worded as the first page. Button 3 in the last row gives no answer.
    struct Row {
        int style, lastPage;
        const char* second;
        int defaultButton;
        int press;
        bool answered;
        int answer;
        const char* where;
    } const rows[] = {
        {0x24, 2, "&Override", 1, 2, true, 4, "On the page immediately after the page numbered 2:"},
        {0x22, 0, "&Discard Page", 1, 2, true, 2, "On the first page:"},
        {0x12, 5, "&Discard Page", 2, 1, true, 1, "On the page immediately after the page numbered 5:"},
        {0x44, 12, "&Override", 2, 3, false, 9, "On the page immediately after the page numbered 12:"},
    };
    for (const Row& row : rows) {
        // The trace prints the style in decimal, so a failure under 0x24 is reported as 36.
        SCOPED_TRACE(row.style);
        ui::TestDriver driver;
        CImportReaderUi readerUi(nullptr);
        driver.onNextDialog([&](ui::Dialog& d) {
            EXPECT_EQ(d.text(), "Transcript Import Query");
            EXPECT_EQ(d.itemText(CImportQuery::kWhere), row.where);
            EXPECT_EQ(d.itemText(CImportQuery::kProblem), "Page number 40 found when 3 was expected.");
            EXPECT_EQ(d.itemText(CImportQuery::kSecond), row.second);
            EXPECT_EQ(d.defaultButton(), row.defaultButton);
            EXPECT_FALSE(d.control(CImportQuery::kExamine).isVisible());
            d.control(row.press).click();
            // The click has already answered the dialog, so the handler returns -1 rather than a
            // button's id.
            return -1;
        });
        // 9 is none of the answers the other rows expect, so finding it again in the last row
        // shows that an unanswered query leaves the variable alone.
        int answer = 9;
        EXPECT_EQ(
            readerUi.AskQuery(row.lastPage, "Page number 40 found when 3 was expected.", row.style, answer),
            row.answered);
        EXPECT_EQ(answer, row.answer);
    }
}

TEST_F(ImportDialogsTest, ConversionCancelledInTheQueryDialog) {
    const auto dir = testsupport::makeTempDir("dlgconv");
    importtest::TextTranscriptLayout layout;
    layout.pages = 4;
    // One page carries the number 40 among four, and that break in the sequence makes the
    // converter ask.
    layout.pageNumbers = {{2, 40}};
    importtest::WriteTextTranscript(dir / "in.txt", layout);
    ui::TestDriver driver;
    driver.onNextDialog([](ui::Dialog& d) {
        EXPECT_EQ(d.itemText(CImportQuery::kSecond), "&Override");
        d.control(CImportQuery::kCancelImport).click();
        return -1;
    });
    // Declared before the converter, which is given its address, and so destroyed after it.
    CImportReaderUi readerUi(nullptr);
    CTextToScxConverter c;
    c.SetWindow(&readerUi, true);
    c.SetOptions(false, 25, 1, 0, false, false, true, 2147483647, true);
    c.SetInputPath((dir / "in.txt").string());
    c.SetOutputPath((dir / "out.body").string());
    c.SetReport(true, (dir / "import.log").string());
    EXPECT_FALSE(c.Convert());
    // Convert returning false does not say why; this tells a cancelled import from one that
    // failed.
    EXPECT_TRUE(c.WasCancelled());
    // One caption means that the cancelled import asked no second question.
    EXPECT_EQ(driver.dialogCaptions().size(), 1u);
    // Cancelling must leave nothing behind: no progress dialog still held and no output file, only
    // the report.
    EXPECT_EQ(readerUi.GetProgress(), nullptr);
    EXPECT_FALSE(std::filesystem::exists(dir / "out.body"));
    std::ifstream log(dir / "import.log", std::ios::binary);
    // The extra parentheses around the first iterator keep the line from being read as a function
    // declaration.
    const std::string report((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    // "Aborted" and its CR LF make nine characters; the log is opened in binary so that both
    // line-end bytes arrive as written.
    EXPECT_EQ(report.substr(report.size() - 9), "Aborted\r\n");
}
