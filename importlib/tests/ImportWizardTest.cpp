/*
 * Exercises the import wizard by driving its sheet and pages through a scripted UI, with host,
 * progress and group-dialog doubles in place of the real collaborators. Most tests put input files
 * in a temporary folder, hand them to the wizard as records or as text in the path box, and then
 * press Next or jump to the summary page, whose entry runs the import and calls the host. The
 * checks compare what the host received, what the message boxes said and which files are left on
 * disk. Button words and page changes travel through the event queue, so a test has to process
 * events before it looks at the sheet. The settings root, the DTD folder and the desktop opener
 * are shared by the whole process and outlive a single wizard.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bundle/xml/DtdFolder.h"
#include "foundation/process/Progress.h"
#include "foundation/settings/KvoSettings.h"
#include "importlib/tests/support/TextTranscriptGen.h"
#include "importlib/wizard/TXWizPage.h"
#include "importlib/wizard/TZTxImportWiz.h"
#include "importlib/wizard/TxFileType.h"
#include "importlib/wizard/pages/TXLayoutPage.h"
#include "importlib/wizard/pages/TXLengthPage.h"
#include "importlib/wizard/pages/TXMultiSummaryPage.h"
#include "importlib/wizard/pages/TXRepaginatePage.h"
#include "importlib/wizard/pages/TzTxOpenPage.h"
#include "importlib/wizard/pages/TzTxPropsPage.h"
#include "platform/ui/Application.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Resources.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/controls/ListView.h"
#include "shell/kit/frame/HelpFile.h"
#include "shell/kit/help/HtmlHelp.h"
#include "tools/testsupport/TestEnvironment.h"
#include "transcript/auxdata/TXAuxData.h"

namespace ui = plat::ui;
namespace fs = std::filesystem;
using impora::CPageTypes;

namespace {

// A host that records what the wizard hands it and answers from a script.
struct HostDouble : ITxWizardCallbacks {
    // Log of host calls in the order they came: "import", "update", or "confirm:" followed by the
    // path the wizard asked about.
    std::vector<std::string> calls;
    // One entry per finished run, copied after the scripted answers were written in, so the
    // records here already carry the error texts the wizard goes on to report.
    std::vector<std::vector<CTxImportData>> received;
    // Written into the records' m_sError by index when the run ends.
    std::map<std::size_t, std::string> answers;
    // Per record received: whether its saved file existed during the call.
    std::vector<bool> savedFileExisted;
    // Answer to the update question; it matters only to a wizard that updates, since an import is
    // not confirmed in these tests.
    bool confirm = true;
    int finishedResult = 1;
    // Null by default, so a run gets no progress unless a test points this at its own double
    // before the run starts.
    uicore::IProgress* progress = nullptr;

    bool ConfirmUpdate(plat::ui::Window*, const char* path, CTXAuxData*) override {
        calls.push_back(std::string("confirm:") + path);
        return confirm;
    }
    // Shared by import and update. The order matters: files are looked at first because the wizard
    // deletes its saved files after the host returns, and the records are copied last so that the
    // copy includes the scripted errors.
    int finished(const char* name, std::vector<CTxImportData>& records) {
        calls.push_back(name);
        // Appends without clearing, so after a single run the positions match the record indexes,
        // while a second run on the same host would continue the list.
        for (const CTxImportData& r : records) savedFileExisted.push_back(fs::exists(r.m_sSavedFile));
        // An index beyond the records of this run is skipped, so a script may be longer than the
        // selection.
        for (const auto& [index, text] : answers)
            if (index < records.size()) records[index].m_sError = text;
        received.push_back(records);
        return finishedResult;
    }
    int ImportFinished(plat::ui::Window*, std::vector<CTxImportData>& records) override {
        return finished("import", records);
    }
    int UpdateFinished(plat::ui::Window*, std::vector<CTxImportData>& records) override {
        return finished("update", records);
    }
    int ValidateTranscript(plat::ui::Window*, CTxImportData&) override { return 0; }
    int AuxDataReader(plat::ui::Window*, const char*, const char*, CTXAuxData&) override { return 0; }
    int EditTheme(plat::ui::Window*, CThemeVX*&) override { return 0; }
    uicore::IProgress* GetProgress() override { return progress; }
};

// A progress whose Step answers false from the given step on.
struct ProgressDouble : uicore::IProgress {
    // Counts from 1; 0 means that the progress does not cancel at all.
    int cancelAtStep = 0;
    int steps = 0;
    // Texts in call order: the caption with its range after a slash, then messages marked "1:" and
    // details marked "2:".
    std::vector<std::string> lines;
    void Create() override {}
    void Show() override {}
    void Hide() override {}
    void Begin(const char* caption, int range) override {
        lines.push_back(std::string(caption) + "/" + std::to_string(range));
    }
    // Once the cancelling step is reached, later steps stay false as well. With cancelAtStep 2,
    // step 1 gives true (1 < 2), step 2 gives false by the first test, and step 3 gives false
    // because 3 < 2 fails. With 0 the counter is already past 0 at the first call and the second
    // test passes at once.
    bool Step(int) override { return ++steps != cancelAtStep && (cancelAtStep == 0 || steps < cancelAtStep); }
    bool SetPos(int) override { return true; }
    void SetMessage(const char* text) override { lines.push_back(std::string("1:") + text); }
    void SetDetail(const char* text) override { lines.push_back(std::string("2:") + text); }
};

// Answers the group dialog without showing anything: it keeps the description it was given,
// replaces the caller's list with two fixed groups, and reports a choice. Clearing available
// stands for a dialog that exists but cannot be used.
struct GroupDlgDouble : IItemDataGroupDlgFn {
    bool available = true;
    std::string description;
    int ShowGroupDialog(int, int, const char* text, std::list<std::string>& groups, bool& chosen,
                        plat::ui::Window*) override {
        description = text;
        groups = {"g1", "g2"};
        chosen = true;
        return 1;
    }
    bool IsAvailable() override { return available; }
};

// Supplies each test with its own folder, host and message-box recorder. Wizards hold a pointer to
// the host; tests keep them as locals, so they are destroyed before the fixture's members.
class ImportWizardTest : public ::testing::Test {
protected:
    // The UI application has to exist before a wizard creates windows, so this runs ahead of every
    // test body that uses the fixture.
    void SetUp() override {
        ui::ensureApplication();
        dir = testsupport::makeTempDir("wiz");
    }

    // Mode 1 makes an importing wizard and mode 2 an updating one. An empty root leaves the choice
    // of the settings root to the wizard, and null groups means no group dialog.
    std::unique_ptr<impora::CTZTxImportWiz> makeWizard(
        int mode = 1, const std::string& root = "", std::shared_ptr<IItemDataGroupDlgFn> groups = nullptr) {
        return std::make_unique<impora::CTZTxImportWiz>(nullptr, &host, groups, nullptr, nullptr, 0, "Viewer",
                                                        mode, 0, root, nullptr);
    }
    // Builds the pages and shows the sheet modeless, on its input page.
    void show(impora::CTXImportWizard& wizard, std::list<std::string>* initial = nullptr) {
        // The pages have to be in the sheet before it is created; the initial inputs, if given, go
        // in with them.
        wizard.ReplacePages(initial);
        // A fatal assertion inside a helper ends only the helper. The test is marked as failed,
        // but its body goes on after the call.
        ASSERT_TRUE(wizard.create());
        ui::processEvents();
    }
    // Next through the pages a text input passes (layout, confirmation, properties) until the
    // summary page shows or the sheet ends.
    static void walkToSummary(impora::CTXImportWizard& wizard) {
        // The limit of 8 presses keeps a page that refuses Next from looping for ever. The caller
        // then has to check where the walk ended, because running out of steps is not reported
        // here.
        for (int step = 0; step < 8 && !wizard.isEnded() &&
                           wizard.activePage() != wizard.FindPage(CPageTypes::eSummaryPage).get();
             ++step) {
            wizard.pressButton(ui::kIdWizNext);
            ui::processEvents();
        }
    }
    impora::CTzTxOpenPage& openPage(impora::CTXImportWizard& wizard) {
        // Casting to a reference makes a page of another type throw std::bad_cast instead of
        // giving a null pointer. The pages must have been built first.
        return dynamic_cast<impora::CTzTxOpenPage&>(*wizard.FindPage(CPageTypes::eOpenPage));
    }
    // The default of two pages is what later shows up as the page count "2" in the summary list.
    // The file lies in the test's own folder and the returned path is what goes into a record or
    // the path box.
    std::string text(const std::string& name, int pages = 2, bool clock = false) {
        importtest::TextTranscriptLayout layout;
        layout.pages = pages;
        layout.clockTimes = clock;
        const fs::path path = dir / name;
        importtest::WriteTextTranscript(path, layout);
        return path.string();
    }
    // Fills only the two fields a selected input starts with, the full path and the bare file
    // name. The type, aux data and saved file are left for the wizard.
    static CTxImportData record(const std::string& path) {
        CTxImportData r;
        r.m_sInputFile = path;
        r.m_sFileName = fs::path(path).filename().string();
        return r;
    }
    // Covers all boxes the fixture's driver has recorded since the test began, so a test that
    // expects one more box has to compare with an earlier count. Tests that create a second driver
    // read the boxes from that one instead.
    std::vector<std::string> boxTexts() const {
        std::vector<std::string> texts;
        for (const ui::MessageBoxRequest& box : driver.messageBoxes()) texts.push_back(box.text);
        return texts;
    }

    fs::path dir;
    HostDouble host;
    ui::TestDriver driver;
};

}  // namespace

// Sheet ------------------------------------------------------------------------------------

TEST_F(ImportWizardTest, EveryWizardSetsTheSettingsRootAndTheLastOneStays) {
    // The constructor sets a process-wide root, so the second wizard's root also applies while the
    // first still lives.
    auto first = makeWizard(1, "");
    EXPECT_EQ(GetKvoSettingsKey(), impora::kDefaultImportSettingsRoot);
    auto second = makeWizard(1, "SOFTWARE\\Host\\Given");
    EXPECT_EQ(GetKvoSettingsKey(), "SOFTWARE\\Host\\Given");
    // Destroying the older wizard is the telling step: a destructor that put back what it had
    // found would undo the newer wizard's root here.
    first.reset();
    EXPECT_EQ(GetKvoSettingsKey(), "SOFTWARE\\Host\\Given");
    second.reset();
    EXPECT_EQ(GetKvoSettingsKey(), "SOFTWARE\\Host\\Given");
    // An empty root is not "leave as is": it replaces the root left by the second wizard with the
    // default.
    auto third = makeWizard(1, "");
    EXPECT_EQ(GetKvoSettingsKey(), impora::kDefaultImportSettingsRoot);
}

// Three wizards cover the cases of no dialog, a dialog that says it is unavailable, and a usable
// one. The button must be missing in the first two.
TEST_F(ImportWizardTest, GroupsButtonOnlyWithAnAvailableDialogMirroredFromCancel) {
    auto none = makeWizard();
    show(*none);
    EXPECT_FALSE(none->GroupsButton().isValid());

    auto unavailable = std::make_shared<GroupDlgDouble>();
    unavailable->available = false;
    auto off = makeWizard(1, "", unavailable);
    show(*off);
    EXPECT_FALSE(off->GroupsButton().isValid());

    auto groups = std::make_shared<GroupDlgDouble>();
    auto on = makeWizard(1, "", groups);
    show(*on);
    ui::Control button = on->GroupsButton();
    ASSERT_TRUE(button.isValid());
    const plat::gfx::Rect cancel = on->control(ui::IDCANCEL).rect();
    const plat::gfx::Rect client = on->clientRect();
    // The button is the Cancel button reflected about the middle of the client area, which swaps
    // the roles of left and right. With a client from 0 to 500 and Cancel from 420 to 490, the
    // button runs from 10 to 80.
    EXPECT_EQ(button.rect().left, client.left + client.right - cancel.right);
    EXPECT_EQ(button.rect().right, client.left + client.right - cancel.left);
    EXPECT_EQ(button.rect().top, cancel.top);
    EXPECT_EQ(button.text(), "&Groups...");

    // The dialog describes the input by its file name, so a record must be there before the click;
    // the description then arrives without the folder and extension.
    on->m_ImportData.push_back(record((dir / "Deposition of Smith.txt").string()));
    button.click();
    ui::processEvents();
    EXPECT_EQ(groups->description, "Deposition of Smith");
    // The click runs the dialog, and this call brings its result into the records. The record is
    // therefore checked only after both.
    on->SetGroups();
    EXPECT_EQ(on->m_ImportData.front().m_bGroups, 1);
    EXPECT_EQ(on->m_ImportData.front().m_Groups, (std::list<std::string>{"g1", "g2"}));
}

TEST_F(ImportWizardTest, TextViewerGetsThePathAsOneArgumentAndLargeFilesTheLargeViewer) {
    const fs::path log = dir / "argv.txt";
    const fs::path script = dir / "viewer.sh";
    // printf reuses its format for each argument, so every argument ends in one bar. A path broken
    // at a blank would leave extra bars in the log, which is how the test sees that it came as one
    // argument.
    testsupport::writeFile(script, "#!/bin/sh\nprintf '%s|' \"$0\" \"$@\" > '" + log.string() +
                                       ".tmp'\nmv '" + log.string() + ".tmp' '" + log.string() + "'\n");
    fs::permissions(script, fs::perms::owner_all);
    const fs::path large = dir / "large.sh";
    // Leaves out its own name and writes "large|" ahead of the argument, so the log shows which of
    // the two viewers ran.
    testsupport::writeFile(large, "#!/bin/sh\nprintf 'large|%s|' \"$@\" > '" + log.string() + ".tmp'\nmv '" +
                                      log.string() + ".tmp' '" + log.string() + "'\n");
    fs::permissions(large, fs::perms::owner_all);
    auto wizard = makeWizard();
    wizard->WriteString("TextViewer", script.string().c_str());
    wizard->WriteString("LargeTextViewer", large.string().c_str());

    struct Case {
        std::string name;
        std::size_t size;
        std::string expected;  // what the stand-in wrote after its own name
    };
    // Blanks and double quotes in the name would be changed or split if the command line were put
    // together by plain quoting.
    const std::string quoted = (dir / "say \"hi\" there.txt").string();
    // The first two sizes sit on either side of the limit: 57000 bytes still go to the ordinary
    // viewer, and 57001 go to the large one.
    const Case cases[] = {
        {(dir / "small.txt").string(), 57000, (dir / "small.txt").string() + "|"},
        {(dir / "big.txt").string(), 57001, "large|" + (dir / "big.txt").string() + "|"},
        {quoted, 10, quoted + "|"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::writeFile(c.name, std::string(c.size, 'x'));
        // The log of the previous case must go first, or the wait below would be satisfied by it
        // before the new viewer has written anything.
        fs::remove(log);
        ASSERT_TRUE(wizard->OpenTextFile(c.name.c_str()));
        // The stand-in writes its file whole under another name and renames it.
        ASSERT_TRUE(testsupport::waitUntil([&] { return fs::exists(log); })) << "the viewer never ran";
        std::string written = testsupport::readFile(log);
        // Only the ordinary script logs its own path first, so that prefix is cut when present.
        // The large script's output has no such prefix and is compared whole.
        if (written.rfind(script.string() + "|", 0) == 0) written.erase(0, script.string().size() + 1);
        EXPECT_EQ(written, c.expected);
    }
}

TEST_F(ImportWizardTest, SummaryLinesAreAddedOnceAndOnlyTheLastReadsOwnIsRemoved) {
    auto wizard = makeWizard();
    // Sets the wizard fields a summary line is built from and reports whether a line was added.
    // Calling it twice with the same arguments gives equal fields, which the wizard treats as a
    // duplicate.
    auto line = [&](const char* file, int pages) {
        wizard->m_strInputFile = file;
        wizard->m_strRawTranscript = std::string(file) + ".raw";
        wizard->m_nFirstPage = 1;
        wizard->m_nPageCount = pages;
        wizard->m_nLinesPerPage = 25;
        return wizard->AddMultiSummaryEntry();
    };
    EXPECT_TRUE(line("/in/a.txt", 3));
    EXPECT_FALSE(line("/in/a.txt", 3));  // equal in all five fields
    EXPECT_FALSE(line("/in/b.txt", 0));  // no pages
    ASSERT_EQ(wizard->GetMultiSummary().size(), 1u);
    // The title is the input's file name without folder and extension.
    EXPECT_EQ(wizard->GetMultiSummary()[0].m_sTitle, "a");

    // A read that added no line takes nothing back; removal from an empty list does nothing.
    wizard->m_bSummaryLineAdded = false;
    wizard->RemoveMultiSummaryEntry();
    EXPECT_EQ(wizard->GetMultiSummary().size(), 1u);
    wizard->m_bSummaryLineAdded = true;
    wizard->RemoveMultiSummaryEntry();
    EXPECT_TRUE(wizard->GetMultiSummary().empty());
    // The flag claims that a line was added although the list is already empty, so the removal has
    // to check the list as well as the flag.
    wizard->m_bSummaryLineAdded = true;
    wizard->RemoveMultiSummaryEntry();
    EXPECT_TRUE(wizard->GetMultiSummary().empty());
    // An index outside the list gives an empty string instead of failing. The test covers -1 on an
    // empty list and 1 when only index 0 is filled.
    EXPECT_EQ(wizard->GetTranscriptPassword(-1), "");
    wizard->AddTranscriptPassword("pw");
    EXPECT_EQ(wizard->GetTranscriptPassword(0), "pw");
    EXPECT_EQ(wizard->GetTranscriptPassword(1), "");
}

// Mode decides the caption, and the size of the extra button is pinned at 75 by 23.
TEST_F(ImportWizardTest, CaptionAndViewAsciiButtonInHelpsPlace) {
    auto importing = makeWizard(1);
    show(*importing);
    EXPECT_EQ(importing->text(), "Transcript Import Wizard");
    ui::Control view = importing->GetExamine();
    ASSERT_TRUE(view.isValid());
    EXPECT_EQ(view.text(), "&View ASCII");
    EXPECT_EQ(view.rect().width(), 75);
    EXPECT_EQ(view.rect().height(), 23);
    auto updating = makeWizard(2);
    show(*updating);
    EXPECT_EQ(updating->text(), "Update Transcript");
}

// Protocol and input page ------------------------------------------------------------------

TEST_F(ImportWizardTest, HeaderTextsByTemplate) {
    // The lookup takes the page's dialog template number and whether the wizard updates, and
    // returns title and subtitle as a pair.
    EXPECT_EQ(impora::PageHeaderTexts(333, false).first, "Transcript File");
    EXPECT_EQ(impora::PageHeaderTexts(1468, false).second, "Select the transcript file to import");
    EXPECT_EQ(impora::PageHeaderTexts(337, false).second, "To import another transcript, click Again");
    // The flag changes the result for the same template: 337 has a subtitle offering another
    // transcript in an import, but an empty one in an update.
    EXPECT_EQ(impora::PageHeaderTexts(337, true),
              (std::pair<std::string, std::string>{"Update Completed", ""}));
    // A template number without an entry gets placeholder texts rather than empty ones.
    EXPECT_EQ(impora::PageHeaderTexts(999, false),
              (std::pair<std::string, std::string>{"Heading text", "Subheading text goes here"}));
    auto wizard = makeWizard();
    EXPECT_EQ(impora::LoadFormattedString(impora::IDS_FINISH), "&Finish");
    // A string number without an entry gives an empty text, not an error.
    EXPECT_EQ(impora::LoadFormattedString(424242), "");
}

TEST_F(ImportWizardTest, NextButtonReadsFinishWhenTheSummaryFollowsAndSummaryOffersAgainAndClose) {
    auto wizard = makeWizard();
    show(*wizard);
    impora::CTzTxOpenPage& page = openPage(*wizard);
    const std::string one = text("one.txt");
    // A single text has detail pages ahead of it, so the button keeps its Next wording; a second
    // record below makes the summary the following page.
    wizard->m_ImportData = {record(one)};
    page.ShowInputList();
    ui::processEvents();
    EXPECT_EQ(wizard->control(ui::kIdWizNext).text(), "&Next >");
    EXPECT_EQ(wizard->control(ui::IDCANCEL).text(), "Cancel");
    wizard->m_ImportData.push_back(record(text("two.txt")));
    // The button wording is worked out again only when the input list is shown anew. It arrives
    // through the event queue, hence the processing before the check.
    page.ShowInputList();
    ui::processEvents();
    EXPECT_EQ(wizard->control(ui::kIdWizNext).text(), "&Finish");

    // Finish still moves to the summary page, whose entry runs the import.
    wizard->m_ImportData = {record(one)};
    // Jumping straight to the summary skips the input page's own Next, so the file type is set by
    // hand.
    wizard->m_nImportFileType = CTxImportData::eTxBinary;
    auto summary = wizard->FindPage(CPageTypes::eSummaryPage);
    wizard->setActivePage(summary.get());
    ui::processEvents();
    // The summary page reuses the ids of Next and Cancel under new words, so code that looks at
    // button ids alone cannot tell Again from Next.
    EXPECT_EQ(wizard->control(ui::kIdWizNext).text(), "<< &Again");
    EXPECT_EQ(wizard->control(ui::IDCANCEL).text(), "Close");
    // Back stays on the summary page.
    wizard->pressButton(ui::kIdWizBack);
    ui::processEvents();
    EXPECT_EQ(wizard->activePage(), summary.get());
    // Close ends the sheet as finished, not cancelled.
    wizard->pressButton(ui::IDCANCEL);
    ui::processEvents();
    EXPECT_TRUE(wizard->isEnded());
    // The pressed button has the id of Cancel, yet the result is that of Finish, so a caller of
    // the sheet sees a completed import.
    EXPECT_EQ(wizard->result(), ui::kIdWizFinish);
}

// An update handles one transcript, so its summary has nothing to go back to or repeat. The walk
// goes through the real pages, because the wording they post late could make a hidden button
// visible again.
TEST_F(ImportWizardTest, UpdateSummaryOffersOnlyCloseAfterTheWalk) {
    auto wizard = makeWizard(2);
    show(*wizard);
    wizard->m_ImportData = {record(text("update.txt"))};
    openPage(*wizard).ShowInputList();
    walkToSummary(*wizard);
    ASSERT_EQ(wizard->activePage(), wizard->FindPage(CPageTypes::eSummaryPage).get());
    // The button words the earlier pages posted have all arrived: none brings a button back.
    ui::processEvents();
    for (const int id : {ui::kIdWizBack, ui::kIdWizNext, ui::kIdWizFinish})
        EXPECT_FALSE(wizard->control(id).isVisible()) << id;
    EXPECT_TRUE(wizard->control(ui::IDCANCEL).isVisible());
    EXPECT_EQ(wizard->control(ui::IDCANCEL).text(), "Close");
}

TEST_F(ImportWizardTest, CommandFileIsTakenAndTheWizardMovesOnByItself) {
    for (const bool finishEarly : {false, true}) {
        SCOPED_TRACE(finishEarly);
        // Assigning a fresh double clears the log of the first round while the host keeps its
        // address, which the next wizard is given.
        HostDouble fresh;
        host = fresh;
        auto wizard = makeWizard();
        wizard->m_bFinishEarly = finishEarly;
        const std::string input = text("cmd.txt");
        // The command file and the early-finish flag are both set before the sheet is shown,
        // because the input page acts on them while it opens.
        wizard->SetCmdFile(input.c_str());
        show(*wizard);
        ui::processEvents();
        EXPECT_TRUE(wizard->m_strCmdFile.empty());
        // The input page moved on by itself; a text input then passes its own pages.
        if (!finishEarly) {
            EXPECT_NE(wizard->activePage(), &openPage(*wizard));
        }
        // With early finish the sheet ends after the import, which stops the walk; otherwise the
        // walk stops on the summary page. In both cases the host must have been called exactly
        // once.
        walkToSummary(*wizard);
        ASSERT_EQ(host.calls, (std::vector<std::string>{"import"}));
        ASSERT_EQ(host.received[0].size(), 1u);
        EXPECT_EQ(host.received[0][0].m_sInputFile, input);
        if (finishEarly) {
            EXPECT_TRUE(wizard->isEnded());
            EXPECT_EQ(wizard->result(), ui::kIdWizFinish);
        } else {
            EXPECT_EQ(wizard->activePage(), wizard->FindPage(CPageTypes::eSummaryPage).get());
        }
    }
}

TEST_F(ImportWizardTest, OneFolderAsInitialInputOnlyFillsThePathBoxAndNextRefusesIt) {
    auto wizard = makeWizard();
    const fs::path folder = testsupport::makeTempDir("inputs");
    // A separate folder, so that the initial input is a directory that really exists and the
    // refusal is about its kind, not about a missing name.
    std::list<std::string> initial{folder.string()};
    show(*wizard, &initial);
    impora::CTzTxOpenPage& page = openPage(*wizard);
    EXPECT_EQ(page.control(impora::CTXOpenPage::kIdPath).text(), folder.string());
    // A lone folder is not taken as an input; it just pre-fills the box, and no record exists
    // before or after the refusal.
    EXPECT_TRUE(wizard->m_ImportData.empty());
    wizard->pressButton(ui::kIdWizNext);
    ui::processEvents();
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{"The filename entered is a directory"}));
    EXPECT_EQ(wizard->activePage(), &page);
    EXPECT_TRUE(wizard->m_ImportData.empty());
}

TEST_F(ImportWizardTest, SelectionRefusalsKeepTheInputPage) {
    const std::string good = text("good.txt");
    const fs::path bad = dir / "binary.dat";
    // The explicit length of 5 is needed: without it the string would end at the zero byte, the
    // file would hold just "ab", and it would pass as plain text.
    testsupport::writeFile(bad, std::string("ab\0cd", 5));
    const fs::path pcf = dir / "case.pcf";
    testsupport::writeFile(pcf, "case");
    struct Case {
        std::vector<std::string> inputs;
        std::string message;
    };
    // One case for each kind of refusal: a missing file, unreadable content, a case file, and two
    // inputs of a type that must be read one at a time. The last two texts are each valid alone;
    // only the pair is refused.
    const Case cases[] = {
        {{(dir / "missing.dat").string()}, "The file does not exist"},
        {{bad.string()},
         "The file binary.dat is not a valid transcript file.\n\nIts extension is none the import reads, and "
         "it is not plain text: it holds control characters or nothing at all."},
        {{pcf.string()}, kMsgCaseFile},
        {{good, text("second.txt")}, kMsgCannotImportTogether},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // A driver for each case keeps the boxes of earlier cases out, so the last box seen
        // belongs to this refusal.
        ui::TestDriver local;
        auto wizard = makeWizard();
        show(*wizard);
        for (const std::string& input : c.inputs) wizard->m_ImportData.push_back(record(input));
        wizard->pressButton(ui::kIdWizNext);
        ui::processEvents();
        ASSERT_FALSE(local.messageBoxes().empty());
        EXPECT_EQ(local.messageBoxes().back().text, c.message);
        EXPECT_EQ(wizard->activePage(), &openPage(*wizard));
        // A refused Next drops the records, so the user starts the selection afresh and a bad
        // input cannot stay behind in the list.
        EXPECT_TRUE(wizard->m_ImportData.empty());
    }
}

TEST(WitnessName, FromTheNamesElseFromTheTitle) {
    struct Case {
        std::string title, last, first;
        std::string witness, wantLast, wantFirst;
    };
    // Longer than the 127 characters that both the full and the last name are cut to.
    const std::string longName(200, 'L');
    // A given name part wins over the title, which fills only what is missing: with first name
    // "Bob", the title supplies just the last name. Text after a second comma, such as "Vol. 2",
    // is ignored. The word "transcript", in either case shown, does not count as a last name, so
    // "Transcript, Ann" gives "Ann" alone. Blanks are trimmed in the joined name, while the stored
    // part keeps them, as with " Jane ".
    const Case cases[] = {
        {"Smith, John", "", "", "Smith, John", "Smith", "John"},
        {"Smith, John, Vol. 2", "", "", "Smith, John", "Smith", "John"},
        {"Smith, John", "", "Bob", "Smith, Bob", "Smith", "Bob"},
        {"Jones", "", "", "Jones", "Jones", ""},
        {"Anything", "Doe", " Jane ", "Doe, Jane", "Doe", " Jane "},
        {"TRANSCRIPT", "", "", "", "", ""},
        {"Transcript, Ann", "", "", "Ann", "", "Ann"},
        {"", "", "", "", "", ""},
        {longName, "", "", longName.substr(0, 127), longName.substr(0, 127), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title + "|" + c.last + "|" + c.first);
        CTXAuxData aux;
        aux.m_strTxTitle = c.title;
        aux.m_strWitnessLast = c.last;
        aux.m_strWitnessFirst = c.first;
        impora::DeriveWitnessName(aux);
        EXPECT_EQ(aux.m_strWitness, c.witness);
        EXPECT_EQ(aux.m_strWitnessLast, c.wantLast);
        EXPECT_EQ(aux.m_strWitnessFirst, c.wantFirst);
    }
}

// A name typed after a refused one is the input now: its refusal names it, not the one before.
TEST_F(ImportWizardTest, EachRefusalOfATypedNameNamesTheFileJustTyped) {
    auto wizard = makeWizard();
    show(*wizard);
    impora::CTzTxOpenPage& page = openPage(*wizard);
    // The content below is given with its full length of 36 bytes, because it holds a zero byte
    // that would otherwise end the string early and leave out the rest.
    const fs::path pdf = dir / "exhibit.pdf";
    // A PDF holds binary streams.
    testsupport::writeFile(pdf,
                           std::string("%PDF-1.4\n%\xE2\xE3\xCF\xD3\nstream\n\0\x01\x02\nendstream\n", 36));
    // A file that exists but is refused stands between two that are missing, so both orders of
    // failure are followed by a different name.
    const std::string typed[] = {(dir / "nope.txt").string(), pdf.string(), (dir / "gone.txt").string()};
    for (const std::string& name : typed) {
        SCOPED_TRACE(name);
        // Taken before the press so that the check can demand exactly one new box for each
        // refusal.
        const std::size_t before = boxTexts().size();
        page.control(impora::CTXOpenPage::kIdPath).setText(name);
        wizard->pressButton(ui::kIdWizNext);
        ui::processEvents();
        EXPECT_EQ(wizard->activePage(), &page);
        ASSERT_EQ(boxTexts().size(), before + 1);
        const std::string shown = boxTexts().back();
        // Only the file name is looked for, since the wording around it differs between a missing
        // file and an unreadable one.
        EXPECT_NE(shown.find(fs::path(name).filename().string()), std::string::npos) << shown;
    }
}

TEST_F(ImportWizardTest, OptionBitsOfBothModes) {
    const std::string input = text("opts.txt");
    struct Case {
        int mode;
        // Each update option has a tick and most have a choice beside it. A choice counts only
        // when its option is ticked: the second case sets every choice to 1 but ticks just the
        // text, and gets no bit from the choices.
        int replace, exhibits, links, annotations, annotationsRadio, summary, summaryRadio, designations,
            designationsRadio;
        unsigned expected;
        bool refused;
    };
    // The first case shows that an import ignores these fields: all are 0 and it still gets the
    // fixed set 0x127. In an update, ticking everything with every choice at 0 gives all ten bits,
    // 0x3FF.
    const Case cases[] = {
        {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x1 | 0x2 | 0x4 | 0x20 | 0x100, false},
        {2, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0x10 | 0x1, false},
        {2, 1, 1, 0, 1, 0, 1, 0, 1, 0, 0x10 | 0x1 | 0x2 | 0x80 | 0x4 | 0x8 | 0x20 | 0x40 | 0x100 | 0x200,
         false},
        {2, 0, 0, 1, 0, 1, 1, 1, 0, 1, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        ui::TestDriver local;
        auto wizard = makeWizard(c.mode);
        show(*wizard);
        impora::CTzTxOpenPage& page = openPage(*wizard);
        wizard->m_ImportData = {record(input)};
        page.m_bReplaceText = c.replace;
        page.m_bImportExhibits = c.exhibits;
        page.m_nExhibitLinks = c.links;
        page.m_bImportAnnotations = c.annotations;
        page.m_nAnnotations = c.annotationsRadio;
        page.m_bImportSummary = c.summary;
        page.m_nSummary = c.summaryRadio;
        page.m_bImportDesignations = c.designations;
        page.m_nDesignations = c.designationsRadio;
        // Has to follow the assignments above, so that the page's controls show the same values as
        // its members when the list is set up.
        page.updateData(false);
        const int result = page.SetupFilelist();
        if (c.refused) {
            EXPECT_EQ(result, 0);
            ASSERT_FALSE(local.messageBoxes().empty());
            EXPECT_EQ(local.messageBoxes().back().text, "You must select at least one update option.");
            // Unlike a refusal by Next, this one leaves the record in place, so the user can tick
            // an option and go on with the same input.
            EXPECT_EQ(wizard->m_ImportData.size(), 1u);
        } else {
            EXPECT_EQ(result, 1);
            ASSERT_EQ(wizard->m_ImportData.size(), 1u);
            EXPECT_EQ(wizard->m_ImportData[0].m_nOptions, c.expected);
        }
    }
}

TEST_F(ImportWizardTest, NextPageByTypeAndCount) {
    auto wizard = makeWizard();
    // The page's choice of successor needs the pages but no visible sheet, so the wizard is not
    // created as a window here.
    wizard->ReplacePages(nullptr);
    impora::CTzTxOpenPage& open = openPage(*wizard);
    // Pairs of file type and expected page number, with -1 as a value that is no valid type and
    // gets the same answer as types 5, 7, 8 and 18.
    const std::pair<int, int> cases[] = {{0, 5}, {1, 5}, {2, 13}, {3, 13},  {4, 5},  {5, 2},  {6, 5},
                                         {7, 2}, {8, 2}, {15, 5}, {16, 13}, {17, 5}, {18, 2}, {-1, 2}};
    // A single empty record is enough, since the answer depends on the stored type and on how many
    // records there are.
    wizard->m_ImportData = {CTxImportData{}};
    for (const auto& [type, next] : cases) {
        wizard->m_nImportFileType = type;
        EXPECT_EQ(open.GetNextPageId(), next) << type;
    }
    wizard->m_ImportData.resize(2);
    wizard->m_nImportFileType = 5;
    // The count goes before the type: type 5 leads to page 2 with one record, but to 13 with two.
    EXPECT_EQ(open.GetNextPageId(), 13);
}

TEST_F(ImportWizardTest, UpdateControlsAndDefaultsFollowTheInputType) {
    auto wizard = makeWizard(2);
    show(*wizard);
    impora::CTzTxOpenPage& page = openPage(*wizard);
    struct Case {
        std::string path;
        std::vector<int> members;  // the nine options
        std::vector<int> enabled;  // 1498 1460 1499 1504 1510, then 1502 1503
    };
    // Only t.txt is written to disk; the other paths are names without files, so the type must
    // come from the extension. For a .ptf, text, annotations and designations are preset to 1 and
    // controls 1498, 1499 and 1510 are enabled, while for a text all seven stay disabled.
    const Case cases[] = {
        {text("t.txt"), {1, 0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0}},
        {(dir / "a.ptf").string(), {1, 0, 0, 1, 0, 0, 0, 1, 0}, {1, 0, 1, 0, 1, 0, 0}},
        {(dir / "p.tvx").string(), {1, 1, 0, 1, 0, 0, 0, 0, 0}, {1, 1, 1, 0, 0, 1, 0}},
        {(dir / "b.ptz").string(), {1, 1, 1, 0, 1, 1, 1, 0, 1}, {1, 1, 0, 1, 0, 1, 1}},
        {(dir / "n.trn").string(), {1, 0, 0, 1, 1, 0, 1, 0, 1}, {1, 0, 1, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        page.control(impora::CTXOpenPage::kIdPath).setText(c.path);
        page.SetDefaultsForType();
        const std::vector<int> members{
            page.m_bReplaceText,       page.m_bImportExhibits,     page.m_nExhibitLinks,
            page.m_bImportAnnotations, page.m_nAnnotations,        page.m_bImportSummary,
            page.m_nSummary,           page.m_bImportDesignations, page.m_nDesignations};
        EXPECT_EQ(members, c.members);
        std::vector<int> enabled;
        for (const int id : {1498, 1460, 1499, 1504, 1510, 1502, 1503})
            enabled.push_back(page.control(id).isEnabled() ? 1 : 0);
        EXPECT_EQ(enabled, c.enabled);
    }
    // With no recognised type the filter decides: the last entry (all files) changes nothing.
    page.control(impora::CTXOpenPage::kIdPath).setText((dir / "unknown.dat").string());
    // A marker: the recognised types other than .ptz reset this field to 0, so finding it still 1
    // shows that the defaults were not applied.
    page.m_bImportSummary = 1;
    page.m_nFilterIndex = 10;
    page.SetDefaultsForType();
    EXPECT_EQ(page.m_bImportSummary, 1);
}

TEST_F(ImportWizardTest, FileDialogAllowsSeveralFilesOnlyForTypesImportedTogether) {
    struct Case {
        const char* typed;
        bool update;
        bool multi;
    };
    // Several files are allowed in an import when each typed name has a type that can be read
    // together with others, or when nothing is typed yet. Upper case makes no difference. One text
    // among quoted names is enough to forbid it, and an update takes a single file even for a
    // .ptf.
    const Case cases[] = {{"a.ptf", false, true},  {"A.PTF", false, true},
                          {"a.txt", false, false}, {"", false, true},
                          {"a.ptf", true, false},  {"\"a.ptf\" \"b.txt\"", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Starts as the opposite of the expected value, so the check fails if the dialog handler
        // never runs.
        bool multi = !c.multi;
        driver.onNextDialog([&](ui::Dialog& d) {
            auto& dialog = dynamic_cast<impora::CTxImportFileDlg&>(d);
            dialog.typeName("x.ptf");
            dialog.setTypedName("");
            dialog.typeName(c.typed);
            multi = dialog.isMultiSelect();
            return ui::IDCANCEL;
        });
        impora::CTxImportFileDlg dialog(true, "", "", ui::ofn::kHideReadOnly | ui::ofn::kAllowMultiSelect,
                                        impora::kTzTxOpenFilter, nullptr);
        // Must be set before the dialog is run, because the handler above does its typing while
        // doModal is active.
        dialog.m_bUpdateMode = c.update ? 1 : 0;
        dialog.doModal();
        EXPECT_EQ(multi, c.multi);
    }
}

TEST_F(ImportWizardTest, BrowsingReplacesTheInputsInTheDialogsOrderAndKeepsTheFilter) {
    const fs::path folder = testsupport::makeTempDir("browse");
    // The third file is left out of the selection, so taking the whole folder instead of the
    // chosen names would show as a wrong count.
    for (const char* name : {"b.ptf", "a.PTF", "c.ptf"}) testsupport::writeFile(folder / name, "x");
    auto wizard = makeWizard();
    show(*wizard);
    impora::CTzTxOpenPage& page = openPage(*wizard);
    // The typed folder, with its closing slash, is where the dialog opens; the bare names typed
    // below are looked up there.
    page.control(impora::CTXOpenPage::kIdPath).setText(folder.string() + "/");
    driver.onNextDialog([&](ui::Dialog& d) {
        auto& dialog = dynamic_cast<impora::CTxImportFileDlg&>(d);
        EXPECT_EQ(dialog.text(), "Browse for Transcript Files");
        dialog.pickType(5);
        dialog.typeName("\"b.ptf\" \"a.PTF\"");
        dialog.accept();
        return -1;
    });
    page.Browse();
    ui::processEvents();
    ASSERT_EQ(wizard->m_ImportData.size(), 2u);
    // The order is that of the dialog, b before a, not alphabetical.
    EXPECT_EQ(wizard->m_ImportData[0].m_sFileName, "b.ptf");
    EXPECT_EQ(wizard->m_ImportData[1].m_sFileName, "a.PTF");
    // The box shows each name in quotes followed by a blank, with the extension in lower case,
    // while the record keeps the spelling "a.PTF".
    EXPECT_EQ(page.control(impora::CTXOpenPage::kIdPath).text(), "\"b.ptf\" \"a.ptf\" ");
    // With several inputs the box is a display of the list and not a name to edit, so it is
    // disabled.
    EXPECT_FALSE(page.control(impora::CTXOpenPage::kIdPath).isEnabled());
    std::uint32_t index = 0;
    // Reads with 1 as the fallback, so a 5 can only come from the filter picked in the dialog and
    // stored.
    page.ReadDWord("FilterIndex", index, 1);
    EXPECT_EQ(index, 5u);
}

// Reading, saving and the run ----------------------------------------------------------------

namespace {

// Reads a text input as the layout page does and keeps what a summary row needs.
int readText(impora::CTXImportWizard& wizard, CTxImportData& r, bool save) {
    // First page and lines per page are state of the wizard, not arguments, so they have to be set
    // before the read. The save flag decides whether the read also writes the saved transcript.
    wizard.m_nFirstPage = 1;
    wizard.m_nLinesPerPage = 25;
    bool notify = true;
    return wizard.ReadOneTranscript(r, notify, save);
}

// Takes the file's time of last change in the local time zone. Near midnight a UTC date could
// differ by a day from the one the wizard stamps.
std::tm localDate(const fs::path& path) {
    struct stat info {};
    stat(path.c_str(), &info);
    const std::time_t seconds = info.st_mtime;
    std::tm local{};
    localtime_r(&seconds, &local);
    return local;
}

}  // namespace

TEST_F(ImportWizardTest, ReadingATextStampsItsDateUnlessTheAuxDataKeepsOne) {
    auto wizard = makeWizard();
    CTxImportData r = record(text("Deposition.txt", 3));
    r.m_sTitle = "Smith deposition";
    ASSERT_EQ(readText(*wizard, r, false), 1);
    const std::tm date = localDate(r.m_sInputFile);
    // The date is packed as year, month and day in one number. tm_year counts from 1900 and tm_mon
    // from 0, hence the additions. 4 March 1999 becomes 1999 << 16 | 3 << 8 | 4, which is
    // 0x07CF0304.
    EXPECT_EQ(r.GetAuxData().m_dwTxDate, static_cast<std::uint32_t>(((date.tm_year + 1900) << 16) |
                                                                    ((date.tm_mon + 1) << 8) | date.tm_mday));
    EXPECT_EQ(r.GetAuxData().m_strTxTitle, "Smith deposition");
    EXPECT_EQ(r.GetAuxData().m_nFirstPage, 1u);
    EXPECT_EQ(r.m_nPages, 3);
    EXPECT_TRUE(r.m_sError.empty());
    ASSERT_EQ(wizard->GetMultiSummary().size(), 1u);
    // The summary names the file, not the record's own title, which went into the aux data above.
    EXPECT_EQ(wizard->GetMultiSummary()[0].m_sTitle, "Deposition");

    // Kept aux data: its date and title stay.
    r.GetAuxData().m_dwTxDate = (1999 << 16) | (3 << 8) | 4;
    r.GetAuxData().m_strTxTitle = "Kept";
    // The direct call below skips the step that makes a record the current input, so the path is
    // set here. The true argument asks for the existing aux data to be kept.
    wizard->m_strInputFile = r.m_sInputFile;
    ASSERT_EQ(wizard->ReadTranscript(r, true), 1);
    EXPECT_EQ(r.GetAuxData().m_dwTxDate, static_cast<std::uint32_t>((1999 << 16) | (3 << 8) | 4));
    EXPECT_EQ(r.GetAuxData().m_strTxTitle, "Kept");
}

TEST_F(ImportWizardTest, AnUpdateNeedsTheHostsConfirmation) {
    struct Case {
        bool callbacks;
        bool confirm;
        int result;
    };
    // Without a host there is nobody to confirm, and that counts as a refusal just like an answer
    // of false. Only the third case lets the update read.
    for (const Case c : {Case{false, true, 0}, Case{true, false, 0}, Case{true, true, 1}}) {
        SCOPED_TRACE(std::to_string(c.callbacks) + std::to_string(c.confirm));
        host.calls.clear();
        host.confirm = c.confirm;
        // Built directly, since the fixture's helper passes its host in every case and one case
        // here needs none.
        impora::CTZTxImportWiz wizard(nullptr, c.callbacks ? &host : nullptr, nullptr, nullptr, nullptr, 0,
                                      "", 2, 0, "", nullptr);
        CTxImportData r = record(text("update.txt"));
        EXPECT_EQ(readText(wizard, r, false), c.result);
        EXPECT_EQ(host.calls.size(), c.callbacks ? 1u : 0u);
        if (c.callbacks) {
            // The host is shown the transcript as converted by the read, not the user's input
            // file, so it can compare it with what it already has.
            EXPECT_EQ(host.calls[0], "confirm:" + wizard.m_strRawTranscript);
        }
        // A refused update leaves the same text as an unreadable input; the record alone does not
        // tell the two apart.
        EXPECT_EQ(r.m_sError, c.result ? "" : "Error parsing input file.");
    }
}

TEST_F(ImportWizardTest, ATextWithoutPagesFailsButUncountedPagesStillRead) {
    auto wizard = makeWizard();
    // A file of no bytes yields no pages, which makes the read fail and adds no summary line.
    const fs::path empty = dir / "empty.txt";
    testsupport::writeFile(empty, "");
    CTxImportData none = record(empty.string());
    EXPECT_EQ(readText(*wizard, none, false), 0);
    EXPECT_EQ(none.m_sError, "Error parsing input file.");
    EXPECT_TRUE(wizard->GetMultiSummary().empty());

    importtest::TextTranscriptLayout layout;
    layout.pages = 2;
    // Both pages lack a number, and the options below leave such pages out, so none remains to be
    // counted. The read still succeeds with a page count of 0 and tells the user by a message box.
    layout.unnumberedPages = {0, 1};
    importtest::WriteTextTranscript(dir / "plain.txt", layout);
    wizard->Options().m_bExcludeUnnumberedPages = 1;
    wizard->Options().m_nLeadingUnnumberedPages = 0;
    CTxImportData plain = record((dir / "plain.txt").string());
    EXPECT_EQ(readText(*wizard, plain, false), 1);
    EXPECT_EQ(wizard->m_nPageCount, 0);
    EXPECT_EQ(boxTexts().back(), "No page number found.");
}

TEST_F(ImportWizardTest, SaveTakesTheRepaginatedThenThePreparedThenTheReadTranscript) {
    auto wizard = makeWizard();
    CTxImportData r = record(text("source.txt"));
    ASSERT_EQ(readText(*wizard, r, false), 1);
    // Kept in a local because the path is needed through all three saves, the last of which
    // removes the file.
    const std::string raw = wizard->m_strRawTranscript;
    ASSERT_TRUE(fs::exists(raw));

    // A repaginated transcript is the source and goes afterwards; the read one stays.
    const fs::path repaginated = dir / "~txr0001.tmp";
    // Works on a copy, because saving deletes a repaginated source.
    fs::copy_file(raw, repaginated);
    wizard->m_strRepaginated = repaginated.string();
    ASSERT_EQ(wizard->SaveTranscript(r), 1);
    EXPECT_FALSE(fs::exists(repaginated));
    EXPECT_TRUE(fs::exists(raw));
    EXPECT_TRUE(fs::exists(r.m_sSavedFile));

    // A prepared file is the source and is kept.
    const fs::path prepared = dir / "prepared.body";
    fs::copy_file(raw, prepared);
    // The save above has used up the repaginated file, so the prepared one is next in rank. It may
    // be the user's own file, and that is why it must survive.
    r.m_sPreparedFile = prepared.string();
    ASSERT_EQ(wizard->SaveTranscript(r), 1);
    EXPECT_TRUE(fs::exists(prepared));
    EXPECT_TRUE(fs::exists(raw));

    // Otherwise the read transcript is the source and goes.
    r.m_sPreparedFile.clear();
    // Comes last, as this save deletes the read transcript that both earlier steps were copied
    // from.
    ASSERT_EQ(wizard->SaveTranscript(r), 1);
    EXPECT_FALSE(fs::exists(raw));
}

TEST_F(ImportWizardTest, ASelfExtractingInputIsNamedPtxAfterItsSave) {
    auto wizard = makeWizard();
    CTxImportData made = record(text("made.txt"));
    // Saves a real transcript first, so that the file copied to an .EXE name below has content the
    // wizard recognises as its binary type.
    ASSERT_EQ(readText(*wizard, made, true), 1);
    const fs::path exe = dir / "Smith.EXE";
    fs::copy_file(made.m_sSavedFile, exe);
    ASSERT_EQ(wizard->TxFileType(exe.string().c_str()), CTxImportData::eTxBinary);

    CTxImportData r = record(exe.string());
    // Naming the input itself as the prepared file makes it the source of the save, and also
    // protects it from being deleted afterwards.
    r.m_sPreparedFile = exe.string();
    ASSERT_EQ(wizard->SaveTranscript(r), 1);
    EXPECT_EQ(r.m_sFileName, "Smith.ptx");
    EXPECT_TRUE(fs::exists(exe));

    // The base wizard reads no container: the record says so.
    impora::CTXImportWizard base(nullptr, nullptr, 1, 0, &host, "", nullptr);
    CTxImportData container = record(exe.string());
    bool notify = true;
    EXPECT_EQ(base.ReadOneTranscript(container, notify, true), 0);
    EXPECT_EQ(container.m_sError, "Error parsing input file.");
}

TEST_F(ImportWizardTest, ATimedTextGetsItsVideoXmlAndAFailedExportNamesNoVideo) {
    auto wizard = makeWizard();
    importtest::TextTranscriptLayout layout;
    layout.pages = 2;
    // Clock times together with a clip name are what give the read something to write a video file
    // about.
    layout.clockTimes = true;
    layout.clip = "clip1.mpg";
    importtest::WriteTextTranscript(dir / "timed.pts", layout);
    CTxImportData r = record((dir / "timed.pts").string());
    ASSERT_EQ(readText(*wizard, r, true), 1);
    ASSERT_FALSE(r.m_sVideoFile.empty());
    EXPECT_EQ(fs::path(r.m_sVideoFile).extension(), ".xml");
    // The video file lies beside the saved transcript, and the clean-up below depends on that.
    EXPECT_EQ(fs::path(r.m_sVideoFile).parent_path(), fs::path(r.m_sSavedFile).parent_path());
    EXPECT_NE(testsupport::readFile(r.m_sVideoFile).find("clip1"), std::string::npos);

    // The clean-up removes the saved transcript and the video file beside it only.
    CTxImportData elsewhere = r;
    // Same saved transcript but a video in another folder, standing for a file that was there
    // before the import. The clean-up must tell it by its folder, not by its extension.
    const fs::path other = testsupport::makeTempDir("other") / "video.xml";
    testsupport::writeFile(other, "x");
    elsewhere.m_sVideoFile = other.string();
    const std::string saved = r.m_sSavedFile;
    const std::string video = r.m_sVideoFile;
    wizard->m_ImportData = {r, elsewhere};
    wizard->CleanupTempFiles();
    EXPECT_FALSE(fs::exists(saved));
    EXPECT_FALSE(fs::exists(video));
    EXPECT_TRUE(fs::exists(other));

    CTxImportData broken = record((dir / "timed.pts").string());
    // There is no saved transcript to export from. The export then returns an empty name and
    // leaves the record without a video, so the host is not pointed to a file that does not exist.
    broken.m_sSavedFile = (dir / "gone.ptx").string();
    EXPECT_EQ(wizard->ExportPtsVideoXML(broken), "");
    EXPECT_TRUE(broken.m_sVideoFile.empty());
}

TEST_F(ImportWizardTest, CancelAfterTheFirstOfThreeMarksTheOthersCanceled) {
    ProgressDouble progress;
    // The step for the first file passes and the one for the second stops the run.
    progress.cancelAtStep = 2;
    host.progress = &progress;
    auto wizard = makeWizard();
    show(*wizard);
    wizard->m_ImportData = {record(text("a.pts")), record(text("b.pts")), record(text("c.pts"))};
    // The jump to the summary skips the pages that would supply the type and layout, so all three
    // values are set by hand before it.
    wizard->m_nImportFileType = CTxImportData::eTxPts;
    wizard->m_nFirstPage = 1;
    wizard->m_nLinesPerPage = 25;
    auto summary = wizard->FindPage(CPageTypes::eSummaryPage);
    wizard->setActivePage(summary.get());
    ui::processEvents();
    ASSERT_EQ(host.received.size(), 1u);
    const std::vector<CTxImportData>& got = host.received[0];
    // The host gets all three records, including the two that were not read, and can tell them
    // apart by their error text.
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].m_sError, "");
    EXPECT_EQ(got[1].m_sError, "Operation canceled");
    EXPECT_EQ(got[2].m_sError, "Operation canceled");
    // Sampled while the host was being called: one saved file for the transcript that was read,
    // none for the canceled ones.
    EXPECT_EQ(host.savedFileExisted, (std::vector<bool>{true, false, false}));
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{"The operation was canceled."}));
    // The range is the number of records, and only a.pts is announced, because the step for b.pts
    // fails before its texts are set.
    EXPECT_EQ(progress.lines,
              (std::vector<std::string>{"Import Transcripts/3", "1:Reading transcript", "2:a.pts"}));
    ui::ListView* list = summary->SummaryList();
    ASSERT_NE(list, nullptr);
    // Only the transcript that was read gets a row; canceled ones do not appear.
    ASSERT_EQ(list->itemCount(), 1);
    EXPECT_EQ(list->itemText(0, 0), "a");
    EXPECT_EQ(list->itemText(0, 2), "2");
    EXPECT_EQ(list->itemText(0, 3), "25");
    EXPECT_TRUE(wizard->m_ImportData.empty());
    // The saved file is a temporary for the host's call. It existed during the call and is gone
    // once the run is over, so a host that wants it has to copy it before returning.
    EXPECT_FALSE(fs::exists(got[0].m_sSavedFile));
}

TEST_F(ImportWizardTest, ExistingAndFailedFilesAreEachNamedUnderTheirOwnSentence) {
    struct Case {
        std::map<std::size_t, std::string> answers;
        std::string message;
    };
    // "ADDITEMEXISTS" is matched as a code and sorts a record under the first sentence. Other
    // texts put it under the second, which names the file but not the reason given. Singular and
    // plural have their own wording, and when both sentences apply a blank line separates them.
    const Case cases[] = {
        {{{0, "ADDITEMEXISTS"}, {2, "ADDITEMEXISTS"}},
         "The files a.pts, c.pts already exist in the case and cannot be imported again."},
        {{{0, "ADDITEMEXISTS"}, {1, "Disk full"}},
         "The file a.pts already exists in the case and cannot be imported again.\n\nImport failed for the "
         "file: "
         "b.pts"},
        {{{1, "Disk full"}, {2, "x"}}, "Import failed for the following files: b.pts, c.pts"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        ui::TestDriver local;
        host.answers = c.answers;
        auto wizard = makeWizard();
        show(*wizard);
        wizard->m_ImportData = {record(text("a.pts")), record(text("b.pts")), record(text("c.pts"))};
        wizard->m_nImportFileType = CTxImportData::eTxPts;
        wizard->m_nFirstPage = 1;
        wizard->m_nLinesPerPage = 25;
        wizard->setActivePage(wizard->FindPage(CPageTypes::eSummaryPage).get());
        ui::processEvents();
        // Both groups share one box, so the user has a single message to close even when some
        // files exist already and others failed.
        ASSERT_EQ(local.messageBoxes().size(), 1u);
        EXPECT_EQ(local.messageBoxes()[0].text, c.message);
    }
}

TEST_F(ImportWizardTest, HelpGoesToTheActivePagesTopic) {
    const fs::path help = dir / "help.htm";
    testsupport::writeFile(help, "<html></html>");
    SetHelpFilePath(help.string());
    std::vector<std::string> opened;
    // Records the address instead of opening it, and keeps just what follows the '#'. An address
    // without one would be recorded whole, since npos + 1 wraps to 0.
    SetDesktopOpener([&](const std::string& address) {
        opened.push_back(address.substr(address.find('#') + 1));
        return 0ul;
    });
    // Each mode asks for help on the input page and then on the summary, so the four topics come
    // out as input and summary of an import, followed by input and summary of an update.
    for (const int mode : {1, 2}) {
        auto wizard = makeWizard(mode);
        show(*wizard);
        wizard->sysCommand(ui::kSysContextHelp);
        wizard->setActivePage(wizard->FindPage(CPageTypes::eSummaryPage).get());
        ui::processEvents();
        wizard->sysCommand(ui::kSysContextHelp);
    }
    // The opener is process-wide and the handler refers to a local of this test, so it has to be
    // removed before the test returns.
    SetDesktopOpener({});
    EXPECT_EQ(opened, (std::vector<std::string>{"cshid=2003", "cshid=2001", "cshid=2002", "cshid=2000"}));
}

namespace {

// One transcript entry with its number in the id, the name and the relative path. The .ptx it
// points to is not written by the test, which stops before the transcripts are read.
std::string bundleTranscript(int n) {
    return "<BundleTranscript GUID=\"t" + std::to_string(n) + "\"><Name>Depo " + std::to_string(n) +
           "</Name><Locator><Path Type=\"Relative\">.\\t" + std::to_string(n) +
           ".ptx</Path></Locator></BundleTranscript>";
}

// The DTD name goes into the document type line, which lets a test claim an old or a current
// format without changing anything else.
std::string bundleXml(const std::string& dtd, const std::string& set) {
    return "<?xml version=\"1.0\"?>\r\n<!DOCTYPE Bundle SYSTEM \"" + dtd +
           "\">\r\n<Bundle GUID=\"g\" Version=\"5\"><Case><BundleSet>" + set +
           "</BundleSet></Case></Bundle>\r\n";
}

}  // namespace

TEST_F(ImportWizardTest, BundlesThatCannotBeImportedOrUpdatedAreRefusedWithTheirOwnTexts) {
    // Needed so that the DTD named in each bundle can be found. The setting is process-wide and is
    // cleared at the end.
    SetDtdFolder(BUNDLE_DTD_DIR);
    const std::string current = "bundle2003_07_25.dtd";
    const std::string old =
        "This bundle is from a Zevudezir version older than version 3.0,\nand is in an unsupported format. "
        "The "
        "bundle cannot be imported.";
    // The answers are given to the message boxes in order, the result is that of setting up the
    // list, and the last two fields describe the records left afterwards.
    struct Case {
        const char* name;
        int mode;
        std::string xml;
        std::vector<int> answers;
        std::vector<std::string> messages;
        int result;
        std::size_t records;
        std::string error;
    };
    // The refusal for two transcripts in an update leaves the record without an error, while the
    // other refusals mark it "BADBUNDLE". An accepted import of two transcripts grows the list
    // from one record to three.
    const Case cases[] = {
        {"two transcripts in an update",
         2,
         bundleXml(current, bundleTranscript(1) + bundleTranscript(2)),
         {},
         {"You cannot update from a bundle that contains more than one transcript."},
         0,
         1,
         ""},
        {"an exhibit of the old format",
         1,
         bundleXml(current,
                   bundleTranscript(1) + "<BundleExhibit GUID=\"e\"><Locator ID=\"x\"/></BundleExhibit>"),
         {},
         {old},
         0,
         1,
         "BADBUNDLE"},
        {"the old DTD, not taken",
         1,
         bundleXml("bundle2001_12_12.dtd", bundleTranscript(1)),
         {ui::IDNO},
         {"The file you have selected cannot be validated.\r\nDo You want to proceed?",
          "Unable to open bundle."},
         0,
         1,
         "BADBUNDLE"},
        {"an empty bundle in an update",
         2,
         bundleXml(current, ""),
         {},
         {"Unable to open bundle."},
         0,
         1,
         "BADBUNDLE"},
        {"two transcripts imported",
         1,
         bundleXml(current, bundleTranscript(1) + bundleTranscript(2)),
         {},
         {},
         1,
         3,
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui::TestDriver local;
        // Answers have to be queued before the boxes appear. Only the old DTD asks a question, and
        // answering No leads on to the second message.
        for (const int answer : c.answers) local.answerNextMessageBox(answer);
        const fs::path folder = testsupport::makeTempDir("bundle");
        testsupport::writeFile(folder / "bundle.xml", c.xml);
        auto wizard = makeWizard(c.mode);
        show(*wizard);
        impora::CTzTxOpenPage& page = openPage(*wizard);
        wizard->m_ImportData = {record((folder / "bundle.xml").string())};
        // Keeps the two updates from being stopped earlier for having no option selected, so that
        // the refusal comes from the bundle itself.
        page.m_bReplaceText = 1;
        page.updateData(false);
        EXPECT_EQ(page.SetupFilelist(), c.result);
        std::vector<std::string> texts;
        for (const ui::MessageBoxRequest& box : local.messageBoxes()) texts.push_back(box.text);
        ASSERT_EQ(texts.size(), c.messages.size());
        for (std::size_t i = 0; i < texts.size(); ++i)
            EXPECT_EQ(texts[i].substr(0, c.messages[i].size()), c.messages[i]);
        ASSERT_EQ(wizard->m_ImportData.size(), c.records);
        EXPECT_EQ(wizard->m_ImportData[0].m_sError, c.error);
    }
    SetDtdFolder("");
}

TEST_F(ImportWizardTest, AgainEmptiesTheSummaryAndStartsANewSelection) {
    auto wizard = makeWizard();
    show(*wizard);
    impora::CTzTxOpenPage& page = openPage(*wizard);
    CTxImportData r = record(text("first.txt"));
    wizard->m_ImportData = {r};
    // The path box is filled along with the record, because the input page reads both when Next is
    // pressed.
    page.control(impora::CTXOpenPage::kIdPath).setText(r.m_sInputFile);
    // The layout page reads the text on the way.
    walkToSummary(*wizard);
    ASSERT_EQ(wizard->activePage(), wizard->FindPage(CPageTypes::eSummaryPage).get());
    ASSERT_EQ(host.received.size(), 1u);
    EXPECT_EQ(wizard->GetMultiSummary().size(), 1u);
    // The folder of the input is remembered for the next selection.
    std::string openPath;
    page.ReadString("OpenPath", openPath, "", 260);
    // The folder is stored without a closing slash, as the path of the temporary folder is
    // written.
    EXPECT_EQ(openPath, dir.string());

    wizard->pressButton(ui::kIdWizNext);  // "<< &Again"
    ui::processEvents();
    // Again returns to the first page of the same sheet, so everything the last run left in the
    // wizard has to be cleared: summary lines, records, the state of the path box and the button
    // wording.
    EXPECT_EQ(wizard->activePage(), &page);
    EXPECT_TRUE(wizard->GetMultiSummary().empty());
    EXPECT_TRUE(wizard->m_ImportData.empty());
    EXPECT_TRUE(page.control(impora::CTXOpenPage::kIdPath).isEnabled());
    EXPECT_EQ(wizard->control(ui::kIdWizNext).text(), "&Next >");
}

namespace {

// A page after the input page whose Back leads to it, as the layout page's does.
class LaterPage : public impora::CTXWizPage {
public:
    LaterPage() : impora::CTXWizPage(334, false) {
        // Taking the id of the layout page makes the input page's Next lead here for a text input.
        SetPageId(CPageTypes::eLayoutPage);
        // The resource table is shared, so the template is added only if nothing has registered
        // 334 yet; an existing one is left as it is.
        if (!ui::res::findDialog(334)) {
            ui::DialogTemplate t;
            t.width = 317;
            t.height = 160;
            ui::res::addDialog(334, t);
        }
    }
    int GetNextPageId() override { return CPageTypes::eSummaryPage; }
    int GetPrevPageId() override { return CPageTypes::eOpenPage; }
    // Accepts Next without any checks, so a refusal in the test can only come from the input page.
    bool OnNextEntry() override { return true; }
};

}  // namespace

TEST_F(ImportWizardTest, BackToTheInputPageKeepsTheSelectionAndStoresNoFolder) {
    auto wizard = makeWizard();
    wizard->ReplacePages(nullptr);
    auto later = std::make_shared<LaterPage>();
    // The page has to be in the sheet before create(), like those that ReplacePages made.
    wizard->AddPage(later);
    ASSERT_TRUE(wizard->create());
    ui::processEvents();
    impora::CTzTxOpenPage& page = openPage(*wizard);
    const std::string input = text("kept.txt");
    page.control(impora::CTXOpenPage::kIdPath).setText(input);
    wizard->pressButton(ui::kIdWizNext);
    ui::processEvents();
    ASSERT_EQ(wizard->activePage(), later.get());
    EXPECT_EQ(later->headerTitle(), "Import Details");

    // Overwrites the folder that the first Next stored with a value no input has. If the second
    // Next stored a folder again, this marker would be lost.
    page.WriteString("OpenPath", "/elsewhere");
    wizard->pressButton(ui::kIdWizBack);
    ui::processEvents();
    ASSERT_EQ(wizard->activePage(), &page);
    EXPECT_EQ(page.m_bEnteredByBack, 1);
    ASSERT_EQ(wizard->m_ImportData.size(), 1u);
    // Going back keeps the record and the typed path, in contrast to Again, which empties both the
    // records and the summary.
    EXPECT_EQ(page.control(impora::CTXOpenPage::kIdPath).text(), input);
    EXPECT_FALSE(wizard->control(ui::kIdWizBack).isEnabled());

    wizard->pressButton(ui::kIdWizNext);
    ui::processEvents();
    EXPECT_EQ(wizard->activePage(), later.get());
    std::string openPath;
    page.ReadString("OpenPath", openPath, "", 260);
    EXPECT_EQ(openPath, "/elsewhere");
}

TEST_F(ImportWizardTest, APortableInputTakesTheVideoFileBesideItWhateverItsCase) {
    // Replaces the reading of the file with plain success, so that an input holding just "x" is
    // enough and only the steps around the read are tested.
    struct PtfWizard : impora::CTZTxImportWiz {
        using impora::CTZTxImportWiz::CTZTxImportWiz;
        int ReadPtfTranscript(CTxImportData&) override { return 1; }
    };
    PtfWizard wizard(nullptr, &host, nullptr, nullptr, nullptr, 0, "", 1, 0, "", nullptr);
    const fs::path folder = testsupport::makeTempDir("ptf");
    testsupport::writeFile(folder / "Smith.PTF", "x");
    CTxImportData without = record((folder / "Smith.PTF").string());
    bool notify = true;
    EXPECT_EQ(wizard.ReadOneTranscript(without, notify, false), 1);
    // No video file exists yet, so the field stays empty and the read is still a success.
    EXPECT_EQ(without.m_sVideoFile, "");
    // Differs from the input in the case of its first letter. On a case-sensitive file system a
    // search by the exact name would miss it.
    testsupport::writeFile(folder / "smith.vid", "v");
    CTxImportData with = record((folder / "Smith.PTF").string());
    EXPECT_EQ(wizard.ReadOneTranscript(with, notify, false), 1);
    // The record takes the name as it is spelled on disk, not one made from the input's name, so
    // the path can be opened.
    EXPECT_EQ(with.m_sVideoFile, (folder / "smith.vid").string());
    // The data holder is made by the caller of the overridden read, since the override itself
    // creates nothing.
    EXPECT_NE(with.m_pPtfData, nullptr);
}

TEST_F(ImportWizardTest, ATextWalksAdvancedPagesRepaginationAndPropertiesToTheHost) {
    auto wizard = makeWizard();
    show(*wizard);
    impora::CTzTxOpenPage& open = openPage(*wizard);
    const std::string input = text("walk.txt", 3);
    open.control(impora::CTXOpenPage::kIdPath).setText(input);
    std::vector<int> visited;
    // Presses Next, lets the page change happen and notes the page reached. When the active page
    // is not a wizard page it notes -1 and returns null, which the callers assert on before they
    // use the page.
    const auto next = [&] {
        wizard->pressButton(ui::kIdWizNext);
        ui::processEvents();
        auto* page = dynamic_cast<impora::CTXWizPage*>(wizard->activePage());
        visited.push_back(page != nullptr ? page->GetPageId() : -1);
        return page;
    };
    // Layout: advanced options; the two advanced pages as proposed (the second reads the text).
    ASSERT_NE(next(), nullptr);
    // Ticked on the layout page before the next press; without it the two advanced pages would not
    // be part of the walk.
    wizard->FindPage(CPageTypes::eLayoutPage)
        ->item<ui::Button>(impora::CTXLayoutPage::kIdAdvanced)
        .setCheck(1);
    next();
    next();
    // Confirmation: repaginate, to 21 lines a page.
    impora::CTXWizPage* confirm = next();
    ASSERT_NE(confirm, nullptr);
    confirm->item<ui::Button>(impora::CTXLengthPage::kIdRepaginate).setCheck(1);
    impora::CTXWizPage* repaginate = next();
    ASSERT_NE(repaginate, nullptr);
    repaginate->item<ui::Button>(impora::CTXRepaginatePage::kIdReformat).setCheck(1);
    // The reformat tick above goes with this number and the tick below with the first page number,
    // so each value is typed together with its own option.
    repaginate->control(impora::CTXRepaginatePage::kIdLines).setText("21");
    repaginate->item<ui::Button>(impora::CTXRepaginatePage::kIdSetFirst).setCheck(1);
    repaginate->control(impora::CTXRepaginatePage::kIdFirstNumber).setText("101");
    next();
    // Properties: a volume typed.
    impora::CTXWizPage* props = next();
    ASSERT_NE(props, nullptr);
    props->control(impora::CTzTxPropertiesPage::kIdVolume).setText("7");
    // This press enters the summary page, and with that the import runs; the host has its records
    // by the time the order of pages is checked.
    next();
    EXPECT_EQ(visited, (std::vector<int>{CPageTypes::eLayoutPage, CPageTypes::eAdvancedPage1,
                                         CPageTypes::eAdvancedPage2, CPageTypes::eLengthPage,
                                         CPageTypes::eRepaginatePage, CPageTypes::eLengthPage2,
                                         CPageTypes::ePropsPage, CPageTypes::eSummaryPage}));
    ASSERT_EQ(host.received.size(), 1u);
    ASSERT_EQ(host.received[0].size(), 1u);
    const CTxImportData& got = host.received[0][0];
    EXPECT_EQ(got.m_sInputFile, input);
    // The host and the summary are told what was saved: the repaginated pages, not the read's.
    EXPECT_EQ(got.m_nPages, 4);  // 75 lines at 21 a page
    EXPECT_EQ(got.m_nFirstPage, 101);
    EXPECT_EQ(got.m_nLinesPerPage, 21);
    ASSERT_NE(got.m_pAuxData, nullptr);
    EXPECT_EQ(got.m_pAuxData->m_strVolume, "7");
    // The title is made from the file name without its extension and the volume typed on the
    // properties page.
    EXPECT_EQ(got.m_pAuxData->m_strTxTitle, "walk - Vol. 7");
    ui::ListView* summary = wizard->FindPage(CPageTypes::eSummaryPage)->SummaryList();
    ASSERT_NE(summary, nullptr);
    ASSERT_EQ(summary->itemCount(), 1);
    // Columns 1 to 3 hold the first page, page count and lines per page. They must show the
    // repaginated values 101, 4 and 21, not the 1, 3 and 25 of the read.
    EXPECT_EQ(summary->itemText(0, 1), "101");
    EXPECT_EQ(summary->itemText(0, 2), "4");
    EXPECT_EQ(summary->itemText(0, 3), "21");
}
