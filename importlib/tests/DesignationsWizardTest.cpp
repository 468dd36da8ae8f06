/*
 * Tests the wizard's sheet, pages and options dialog for both kinds, annotations and designations,
 * against a scripted host that reads CSV files and logs the calls it gets. A test shows the sheet
 * modeless, browses to a file and presses Next, which makes the host parse the file into the
 * review page; Finish then tells the host that the review is left and hands it the records with
 * the options. Answers to dialogs and message boxes have to be queued on the driver before the
 * click that opens them. Settings such as the last folder, the heading-row box and the column
 * widths outlast a sheet, so later sheets in a test start from what earlier ones stored.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "devkit/VXLogger.h"
#include "foundation/files/XErrHandler.h"
#include "foundation/settings/KvoSettings.h"
#include "importlib/tests/DesignationsTestHost.h"
#include "importlib/wizard/designations/DesignationImportOptsDlg.h"
#include "importlib/wizard/designations/DesignationPages.h"
#include "importlib/wizard/designations/DesignationsWiz.h"
#include "platform/fs/FileSystem.h"
#include "platform/gfx/DC.h"
#include "platform/gfx/Image.h"
#include "platform/msgbox/MessageBox.h"
#include "platform/ui/Application.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/controls/ComboBox.h"
#include "platform/ui/controls/ControlFactory.h"
#include "platform/ui/controls/ListView.h"
#include "platform/ui/dialogs/FileDialog.h"
#include "platform/ui/sheet/WizardSheet.h"
#include "platform/ui/window/InputDriver.h"
#include "printing/HatchedRect.h"
#include "shell/kit/GenericProgress.h"
#include "shell/kit/frame/HelpFile.h"
#include "shell/kit/help/HtmlHelp.h"
#include "tools/testsupport/TestEnvironment.h"

namespace fs = std::filesystem;
namespace gfx = plat::gfx;
namespace ui = plat::ui;
using desigtest::CsvDesignationsHost;
using impora::CDesignationImportOptsDlg;
using impora::CDesignationsOpenPage;
using impora::CDesignationsWiz;
using impora::CTxItemReviewPage;

namespace {

// A heading row, two records of one transcript (the first with two issues, the second with
// none) and one of another with a label.
const std::vector<std::string> kRows = {
    "Transcript Name,Start Page,Start Line,Start Pos,End Page,End Line,End Pos,Notes,Issues",
    "Smith 2020,3,4,1,3,9,12,Key point,Damages;Liability,",
    "Jones,10,1,5,11,2,6,,Liability,Jones at ten",
    "Smith 2020,20,5,0,20,6,0,Second,,",
};

// The wizards are locals of the tests while the host is a member here, so the host pointer a
// wizard holds stays valid until that wizard is destroyed.
class DesignationsWizardTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui::ensureApplication();
        dir = testsupport::makeTempDir("desig");
        file = (dir / "items.csv").string();
        // The file is written anew for each test, so a test may overwrite it without touching the
        // next one.
        desigtest::WriteCsv(file, kRows);
    }

    // Builds the pages and shows the sheet modeless, on its file page.
    std::unique_ptr<CDesignationsWiz> show(bool annotations, IImportDesignations* callbacks = nullptr) {
        auto wizard = std::make_unique<CDesignationsWiz>(callbacks != nullptr ? callbacks : &host, nullptr,
                                                         annotations);
        // The pages have to be in place before create(), as the sheet opens on the first of them.
        wizard->ReplacePages(nullptr);
        EXPECT_TRUE(wizard->create());
        ui::processEvents();
        return wizard;
    }
    // Browse, with the file dialog answered by the path (none: the dialog is cancelled).
    void browse(CDesignationsWiz& wizard, const std::string& path) {
        // The path is captured by value because the answer runs later, when the click below opens
        // the dialog. An empty path queues no answer.
        if (!path.empty())
            driver.onNextDialog([path](ui::Dialog& dialog) {
                // The cast to a reference throws if some other kind of dialog opens, so a wrong
                // dialog cannot pass for the file dialog.
                auto& chooser = dynamic_cast<ui::FileDialog&>(dialog);
                chooser.setTypedName(path);
                chooser.accept();
                return ui::IDOK;
            });
        wizard.OpenPage()->control(CDesignationsOpenPage::kIdBrowse).click();
        ui::processEvents();
    }
    // On the review page the Next id acts as Finish, so the same call with kIdWizNext ends the
    // wizard there.
    void press(CDesignationsWiz& wizard, int button) {
        wizard.pressButton(button);
        ui::processEvents();
    }
    // From the file page to the review page with the file.
    void review(CDesignationsWiz& wizard, const std::string& path) {
        // Expects the file page to be active. If the host fails to read the file, the wizard is
        // still on the file page afterwards, so callers that depend on the review check the active
        // page.
        browse(wizard, path);
        press(wizard, ui::kIdWizNext);
    }
    // Gives the texts as the list shows them, one for each column: nine for annotations and seven
    // for designations.
    static std::vector<std::string> row(CTxItemReviewPage& page, int r) {
        std::vector<std::string> texts;
        for (int c = 0; c < page.List()->columnCount(); ++c) texts.push_back(page.List()->itemText(r, c));
        return texts;
    }
    static bool nextEnabled(CDesignationsWiz& wizard) { return wizard.control(ui::kIdWizNext).isEnabled(); }
    std::vector<std::string> boxTexts() const {
        std::vector<std::string> texts;
        for (const ui::MessageBoxRequest& box : driver.messageBoxes()) texts.push_back(box.text);
        return texts;
    }

    ui::TestDriver driver;
    CsvDesignationsHost host;
    fs::path dir;
    std::string file;
};

// What the annotations flag changes, one entry per kind. Designations lack the two Pos columns, so
// the notes are in column 5 instead of 7 and the items, the last column, in 6 instead of 8.
struct KindCase {
    bool annotations;
    unsigned fileTemplate;
    unsigned reviewTemplate;
    const char* button;
    const char* fileTitle;
    const char* reviewTitle;
    const char* reviewSubtitle;
    std::vector<std::string> headings;
};

const std::vector<KindCase> kKinds = {
    {true,
     403,
     1508,
     "&Annotation Import Options...",
     "Transcript Annotations File",
     "Transcript Annotations File Review",
     "Review the annotations you are adding to your case",
     {"Transcript Name", "Start Page", "Start Line", "Start Pos", "End Page", "End Line", "End Pos", "Notes",
      "Issues"}},
    {false,
     1470,
     1471,
     "&Designation Import Options...",
     "Transcript Designations File",
     "Transcript Designations File Review",
     "Review the designations you are adding to your case",
     {"Transcript Name", "Start Page", "Start Line", "End Page", "End Line", "Notes", "Type"}},
};

}  // namespace

// The sheet -------------------------------------------------------------------------------

TEST_F(DesignationsWizardTest, EachKindHasItsPagesHeadersAndOptionsButton) {
    for (const KindCase& c : kKinds) {
        SCOPED_TRACE(c.button);
        // A foreign key is set first, so the check after show() proves that the wizard itself
        // switches the settings key, in each round anew.
        SetKvoSettingsKey("SOFTWARE\\Elsewhere");
        auto wizard = show(c.annotations);
        EXPECT_EQ(GetKvoSettingsKey(), "SOFTWARE\\Tessaly\\Orvik Tessaly");
        ASSERT_EQ(wizard->pageCount(), 2);
        auto* open = dynamic_cast<CDesignationsOpenPage*>(wizard->page(0));
        auto* reviewPage = dynamic_cast<CTxItemReviewPage*>(wizard->page(1));
        ASSERT_NE(open, nullptr);
        ASSERT_NE(reviewPage, nullptr);
        EXPECT_EQ(open->TemplateId(), c.fileTemplate);
        EXPECT_EQ(reviewPage->TemplateId(), c.reviewTemplate);
        // The annotation review page derives from the common review page, so the cast to the base
        // above succeeds for both kinds; this one must succeed for annotations and fail for
        // designations.
        EXPECT_EQ(c.annotations, dynamic_cast<impora::CAnnotationsReviewPage*>(reviewPage) != nullptr);
        EXPECT_EQ(open->headerTitle(), c.fileTitle);
        EXPECT_EQ(open->headerSubTitle(), "Select the file to import");
        EXPECT_EQ(reviewPage->headerTitle(), c.reviewTitle);
        EXPECT_EQ(reviewPage->headerSubTitle(), c.reviewSubtitle);
        // The window is titled by its page, not by the program.
        EXPECT_EQ(wizard->text(), c.fileTitle);

        // The button stands left at the sheet's margin, on Cancel's line, as wide as its text
        // in Cancel's font and 6 more.
        ui::Control options = wizard->control(impora::kIdImportOptions);
        ui::Control cancel = wizard->control(ui::IDCANCEL);
        ASSERT_TRUE(options.isValid());
        EXPECT_TRUE(options.isVisible());
        EXPECT_EQ(options.text(), c.button);
        // Cancel's font has to be selected before measuring, or the text extent would come from
        // another font and the width would not match.
        gfx::DC dc = wizard->measuringDC();
        dc.selectFont(cancel.font());
        const gfx::Rect b = options.rect();
        const gfx::Rect k = cancel.rect();
        EXPECT_EQ(b.width(), dc.textExtent(c.button).cx + 6);
        const gfx::Rect frame = wizard->windowRect();
        // The window rectangle is in screen coordinates and the button rectangles are in client
        // ones, so the corners are converted first. The margin is taken at the right of Cancel and
        // expected again at the left: with 10 pixels between Cancel and the frame, the options
        // button starts at frame.left + 10.
        const int margin = frame.right - wizard->clientToScreen(gfx::Point{k.right, k.bottom}).x;
        EXPECT_EQ(wizard->clientToScreen(gfx::Point{b.left, b.top}).x, frame.left + margin);
        EXPECT_EQ(b.top, k.top);
        EXPECT_EQ(b.bottom, k.bottom);

        // It keeps to the bottom left when the sheet grows.
        const gfx::Rect client = wizard->clientRect();
        gfx::Rect bigger = frame;
        bigger.right += 120;
        bigger.bottom += 80;
        wizard->moveWindow(bigger);
        ui::processEvents();
        const gfx::Rect grown = wizard->clientRect();
        // Without real growth the two checks below would hold for a button that does not follow
        // the sheet at all.
        ASSERT_GT(grown.height(), client.height());
        EXPECT_EQ(options.rect().left, b.left);
        // The distance to the bottom edge must be unchanged, so the button has moved down by as
        // much as the client area grew.
        EXPECT_EQ(grown.bottom - options.rect().bottom, client.bottom - b.bottom);
    }
}

TEST_F(DesignationsWizardTest, WithoutPagesTheHandlerRefusesAndAnswersCancelled) {
    // ReplacePages is left out on purpose here: the wizard exists as a record handler but has no
    // review page that could take a record.
    CDesignationsWiz wizard(&host, nullptr, false);
    auto* record = new SDesignationRecord;
    EXPECT_FALSE(wizard.OnAddRecord(record, 1));
    delete record;  // refused: still the caller's
    // Starting a progress without pages has to be harmless, and as none is running afterwards,
    // IsCancelled answers true.
    wizard.InitProgress(5);
    EXPECT_TRUE(wizard.IsCancelled());
}

TEST_F(DesignationsWizardTest, HelpFollowsTheActivePageAndTheOptionsDialog) {
    const fs::path help = dir / "help.htm";
    testsupport::writeFile(help, "<html></html>");
    SetHelpFilePath(help.string());
    std::vector<std::string> opened;
    // The opener replaces the desktop's, so no browser starts and the requested topics are
    // collected in order.
    SetDesktopOpener([&](const std::string& address) {
        // Keeps what follows the '#'. For an address without one, npos + 1 wraps to 0 and the
        // whole address is kept, which then fails the comparison.
        opened.push_back(address.substr(address.find('#') + 1));
        return 0ul;
    });
    {
        // A sheet without pages has no active page to take a topic from and asks for cshid=0.
        CDesignationsWiz empty(&host, nullptr, true);
        ASSERT_TRUE(empty.create());
        empty.sysCommand(ui::kSysContextHelp);
    }
    auto wizard = show(true);
    wizard->sysCommand(ui::kSysContextHelp);
    review(*wizard, file);
    wizard->sysCommand(ui::kSysContextHelp);
    driver.onNextDialog([](ui::Dialog& dialog) {
        // In the dialog, help is asked for with F1 instead of the system command. Its topic, 2022,
        // differs from the 2021 of the review page behind it.
        ui::InputDriver input;
        input.keyDown(dialog, ui::vk::kF1);
        return ui::IDCANCEL;
    });
    wizard->control(impora::kIdImportOptions).click();
    // The opener holds a reference to the local vector, so it is taken out before the test
    // returns.
    SetDesktopOpener({});
    EXPECT_EQ(opened, (std::vector<std::string>{"cshid=0", "cshid=2019", "cshid=2021", "cshid=2022"}));
}

// The file page ---------------------------------------------------------------------------

TEST_F(DesignationsWizardTest, TheFilePageStartsInTheLastFolderAndBrowseEnablesNext) {
    {
        auto wizard = show(false);
        // The first wizard serves just to store the folder; it is gone at the end of the block, so
        // the second one can know the folder from the settings alone.
        wizard->OpenPage()->WriteString("OpenPath", dir.string().c_str());
    }
    auto wizard = show(false);
    CDesignationsOpenPage& open = *wizard->OpenPage();
    EXPECT_EQ(open.control(CDesignationsOpenPage::kIdPath).text(), dir.string());
    EXPECT_FALSE(open.control(CDesignationsOpenPage::kIdLogging).isVisible());
    // The path box already shows a folder, but that is not a chosen file, so Next stays disabled.
    EXPECT_FALSE(nextEnabled(*wizard));

    browse(*wizard, "");  // cancelled: the path box shows the (empty) file, Next is enabled
    EXPECT_EQ(open.control(CDesignationsOpenPage::kIdPath).text(), "");
    EXPECT_TRUE(nextEnabled(*wizard));

    const fs::path other = testsupport::makeTempDir("elsewhere") / "more.csv";
    desigtest::WriteCsv(other, kRows);
    browse(*wizard, other.string());
    EXPECT_EQ(open.control(CDesignationsOpenPage::kIdPath).text(), other.string());
    std::string folder;
    // The default is empty, so a setting that was not stored fails the comparison. Browsing stores
    // the folder of the chosen file and not its full path.
    open.ReadString("OpenPath", folder, "", 256);
    EXPECT_EQ(folder, other.parent_path().string());
    // One caption for each browse: the cancelled file dialog counts as well.
    EXPECT_EQ(driver.dialogCaptions().size(), 2u);
}

// A file the host gives the wizard is offered on the file page, and Next takes it to the review;
// its name may hold letters beyond ASCII (the system's text, Windows-1252).
TEST_F(DesignationsWizardTest, AFileGivenByTheHostIsOfferedAndTaken) {
    // The two escaped bytes are the UTF-8 form of one accented letter. fromHost turns the path
    // into the system's text, which is the form the wizard takes, shows and passes on.
    const fs::path accented = dir / "Mu\xC3\xB1oz.csv";
    desigtest::WriteCsv(accented, kRows);
    const std::string name = plat::fs::fromHost(accented.string());
    auto wizard = std::make_unique<CDesignationsWiz>(&host, nullptr, false);
    // The file is given before the pages are built, so the file page can offer it from the start,
    // with Next enabled and no browsing.
    wizard->SetFile(name.c_str());
    wizard->ReplacePages(nullptr);
    ASSERT_TRUE(wizard->create());
    ui::processEvents();
    EXPECT_EQ(wizard->OpenPage()->control(CDesignationsOpenPage::kIdPath).text(), name);
    EXPECT_TRUE(nextEnabled(*wizard));
    press(*wizard, ui::kIdWizNext);
    EXPECT_EQ(wizard->activePage(), wizard->ReviewPage());
    // The streamed part is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(boxTexts().empty()) << boxTexts().front();
    ASSERT_EQ(host.parses.size(), 1u);
    // The host receives the system's text unchanged and has to convert it itself before opening
    // the file.
    EXPECT_EQ(host.parses[0].path, name);
}

TEST_F(DesignationsWizardTest, NextRefusesAMissingFileOrAFolder) {
    struct Case {
        std::string path;
        const char* message;
    } cases[] = {
        {(dir / "missing.csv").string(), "The file does not exist"},
        {"", "The file does not exist"},
        {dir.string(), "The filename entered is a directory"},
    };
    auto wizard = show(true);
    // Browsing to a good file first enables Next; the box is then overwritten by hand with the bad
    // paths.
    browse(*wizard, file);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // The error is cleared in each round, so the name checked below was set by this round's
        // refusal.
        XErrClearError();
        // A driver of its own for each round starts with no message boxes, so the count of 1
        // belongs to this path.
        ui::TestDriver local;
        wizard->OpenPage()->control(CDesignationsOpenPage::kIdPath).setText(c.path);
        press(*wizard, ui::kIdWizNext);
        EXPECT_EQ(wizard->activePage(), wizard->OpenPage());
        ASSERT_EQ(local.messageBoxes().size(), 1u);
        EXPECT_EQ(local.messageBoxes()[0].text, c.message);
        EXPECT_STREQ(XErrGetErrorName(), "WZM_INVALIDENVELOPE");
    }
    // The path is checked before the host is asked: none of the three refused paths led to a
    // parse.
    EXPECT_TRUE(host.parses.empty());
    // The refusals leave the page usable, and a good path typed into the box is taken without
    // another browse.
    wizard->OpenPage()->control(CDesignationsOpenPage::kIdPath).setText(file);
    press(*wizard, ui::kIdWizNext);
    EXPECT_EQ(wizard->activePage(), wizard->ReviewPage());
    EXPECT_EQ(wizard->GetFileName(), file);
    ASSERT_EQ(host.parses.size(), 1u);
    EXPECT_EQ(host.parses[0].path, file);
    EXPECT_EQ(host.parses[0].firstRowHasNames, 1);
    EXPECT_EQ(host.parses[0].page, wizard->ReviewPage());
}

// The review page -------------------------------------------------------------------------

TEST_F(DesignationsWizardTest, TheReviewListsTheRecordsUnderTheHeadingRowRule) {
    for (const KindCase& c : kKinds) {
        SCOPED_TRACE(c.button);
        // Assigning in place keeps the host's address and empties its logs, so the parse count
        // further down starts from zero for each kind.
        host = CsvDesignationsHost{};
        auto wizard = show(c.annotations);
        review(*wizard, file);
        CTxItemReviewPage& page = *wizard->ReviewPage();
        ASSERT_EQ(wizard->activePage(), &page);
        std::vector<std::string> headings;
        for (int i = 0; i < page.List()->columnCount(); ++i) headings.push_back(page.List()->columnText(i));
        EXPECT_EQ(headings, c.headings);
        EXPECT_EQ(wizard->control(ui::kIdWizNext).text(), "&Finish");
        EXPECT_TRUE(nextEnabled(*wizard));
        EXPECT_TRUE(wizard->control(ui::kIdWizBack).isEnabled());
        // The progress exists only while the host reads; by the time the page is shown it is gone.
        EXPECT_EQ(page.Progress(), nullptr);

        // The heading row is hidden: the first record shows first and no empty row follows
        // the last record.
        ASSERT_EQ(page.List()->itemCount(), 3);
        // The positions 1 and 12 appear for annotations alone. The row's trailing comma gives an
        // empty label, which has no column in either list.
        const std::vector<std::string> smith =
            c.annotations
                ? std::vector<std::string>{"Smith 2020",       "3", "4", "1", "3", "9", "12", "Key point",
                                           "Damages;Liability"}
                : std::vector<std::string>{"Smith 2020",       "3", "4", "3", "9", "Key point",
                                           "Damages;Liability"};
        EXPECT_EQ(row(page, 0), smith);
        // The list keeps the order of the file and does not group by transcript: the second Smith
        // record comes after Jones.
        EXPECT_EQ(row(page, 2)[0], "Smith 2020");
        EXPECT_EQ(row(page, 2)[c.annotations ? 7 : 5], "Second");

        // Unchecked, the heading row shows by its raw texts, without another read.
        page.control(CTxItemReviewPage::kIdFirstRow).click();
        ASSERT_EQ(page.List()->itemCount(), 4);
        std::vector<std::string> raw = desigtest::SplitFields(kRows[0], ',');
        // Raw texts fill the columns by position, whatever the headings say. For designations the
        // nine texts are cut to seven, and "Start Pos", the fourth text, stands under "End Page".
        raw.resize(c.headings.size());
        EXPECT_EQ(row(page, 0), raw);
        EXPECT_EQ(row(page, 1), smith);
        EXPECT_EQ(row(page, 3)[0], "Smith 2020");
        // Checked again, the heading row goes with its row.
        page.control(CTxItemReviewPage::kIdFirstRow).click();
        EXPECT_EQ(page.List()->itemCount(), 3);
        EXPECT_EQ(row(page, 0), smith);
        // The third click leaves the box unchecked, so the transcripts below are counted while the
        // heading row is listed. The next kind starts with the row hidden again, so a click
        // without Finish is not carried over.
        page.control(CTxItemReviewPage::kIdFirstRow).click();
        EXPECT_EQ(host.parses.size(), 1u);
        // The heading row is listed but filed under no transcript.
        EXPECT_EQ(page.Transcripts().size(), 2u);
        // Both Smith records share one entry, though Jones stands between them in the file.
        EXPECT_EQ(page.Transcripts().at("Smith 2020").size(), 2u);
    }
}

TEST_F(DesignationsWizardTest, TheProgressShowsTheTranscriptAndTheLabelOrStartOfEachRecord) {
    auto wizard = show(false);
    std::vector<std::string> seen;
    // Runs inside the host's ParseFile, after a record was accepted, which is while the progress
    // still exists. A failed assertion here leaves the lambda and not the test.
    host.afterRow = [&](int) {
        CGenericProgress* progress = wizard->ReviewPage()->Progress();
        ASSERT_NE(progress, nullptr);
        ui::Dialog* dialog = progress->GetDialog();
        seen.push_back(dialog->text() + "|" + dialog->itemText(6870) + "|" + dialog->itemText(6871));
    };
    review(*wizard, file);
    // The second text is the label if the record has one, else start page and line: Jones shows
    // "Jones at ten" and not 10:1. The raw heading record has no numbers, hence 0:0. The caption
    // speaks of annotations for designations too.
    EXPECT_EQ(seen, (std::vector<std::string>{
                        "Parsing Annotations|Transcript Name|0:0", "Parsing Annotations|Smith 2020|3:4",
                        "Parsing Annotations|Jones|Jones at ten", "Parsing Annotations|Smith 2020|20:5"}));
}

TEST_F(DesignationsWizardTest, EnteringTheReviewAgainReadsTheFileAfresh) {
    auto wizard = show(true);
    review(*wizard, file);
    CTxItemReviewPage& page = *wizard->ReviewPage();
    ASSERT_EQ(page.Records().size(), 4u);
    // The file shrinks from four rows to two while the review page still holds the old records, so
    // stale ones would be noticed.
    desigtest::WriteCsv(file, {kRows[0], kRows[2]});
    press(*wizard, ui::kIdWizBack);
    EXPECT_EQ(wizard->activePage(), wizard->OpenPage());
    std::vector<std::size_t> atStart;
    // onParse runs at the very start of ParseFile. Both the records and the list have to be empty
    // by then, or the new rows would be added to the old ones.
    host.onParse = [&] {
        atStart.push_back(page.Records().size());
        atStart.push_back(static_cast<std::size_t>(page.List()->itemCount()));
    };
    press(*wizard, ui::kIdWizNext);
    EXPECT_EQ(atStart, (std::vector<std::size_t>{0, 0}));
    ASSERT_EQ(page.Records().size(), 2u);
    // The heading row is still record 0, so Jones is record 1 although the list shows it first.
    EXPECT_EQ(page.Records()[1]->m_strTranscript, "Jones");
    EXPECT_EQ(page.List()->itemCount(), 1);  // the heading row is not listed
    EXPECT_EQ(page.Transcripts().size(), 1u);
}

TEST_F(DesignationsWizardTest, AnUnreadableFileOffersRetryAndCancel) {
    auto wizard = show(false);
    // The first ParseFile returns false without calling InitProgress, which the wizard takes as a
    // file that could not be opened. Retry calls the host again with the same path, flag and page.
    host.unreadableCalls = 1;
    driver.answerNextMessageBox(plat::msgbox::IDRETRY);
    review(*wizard, file);
    ASSERT_EQ(driver.messageBoxes().size(), 1u);
    EXPECT_EQ(
        driver.messageBoxes()[0].text,
        "The file you specified could not be read. The file may currently be open in another application.");
    EXPECT_EQ(driver.messageBoxes()[0].flags, plat::msgbox::MB_RETRYCANCEL | plat::msgbox::MB_ICONERROR);
    ASSERT_EQ(host.parses.size(), 2u);
    EXPECT_EQ(host.parses[1].path, host.parses[0].path);
    EXPECT_EQ(host.parses[1].firstRowHasNames, host.parses[0].firstRowHasNames);
    EXPECT_EQ(host.parses[1].page, host.parses[0].page);
    EXPECT_EQ(wizard->activePage(), wizard->ReviewPage());
    EXPECT_EQ(wizard->ReviewPage()->Records().size(), 4u);

    // Cancel stays on the file page with Next enabled.
    press(*wizard, ui::kIdWizBack);
    // More failures than needed: if Cancel still led to another try, the parse count would rise
    // above 3.
    host.unreadableCalls = 3;
    driver.answerNextMessageBox(plat::msgbox::IDCANCEL);
    press(*wizard, ui::kIdWizNext);
    EXPECT_EQ(host.parses.size(), 3u);
    EXPECT_EQ(driver.messageBoxes().size(), 2u);
    EXPECT_EQ(wizard->activePage(), wizard->OpenPage());
    EXPECT_TRUE(nextEnabled(*wizard));

    // A host that opened the file but answers false keeps the wizard on the file page too.
    host.unreadableCalls = 0;
    // The host now calls InitProgress and hands over its rows before it answers false. That is no
    // unreadable file, so no message box appears and the box count stays at 2.
    host.parseResult = false;
    press(*wizard, ui::kIdWizNext);
    EXPECT_EQ(driver.messageBoxes().size(), 2u);
    EXPECT_EQ(wizard->activePage(), wizard->OpenPage());
    EXPECT_TRUE(nextEnabled(*wizard));
}

TEST_F(DesignationsWizardTest, CancellingTheProgressStopsTheHostAndKeepsWhatCame) {
    auto wizard = show(true);
    host.afterRow = [&](int r) {
        // The index starts at 0, so Cancel is pressed once the heading row and the first Smith
        // record are in. The host's third record is then refused, and the host deletes it.
        if (r == 1) wizard->ReviewPage()->Progress()->GetDialog()->control(ui::IDCANCEL).click();
    };
    review(*wizard, file);
    EXPECT_EQ(host.refused, 1);
    // The host still returns true after the refusal, so the wizard goes on to the review with the
    // two records it kept.
    EXPECT_EQ(wizard->activePage(), wizard->ReviewPage());
    EXPECT_EQ(wizard->ReviewPage()->Records().size(), 2u);
    EXPECT_TRUE(wizard->IsCancelled());  // no progress any more
}

TEST_F(DesignationsWizardTest, TheItemsColumnShowsWhatTheImportWouldGive) {
    struct Case {
        // 0 keeps a record's own items and gives the chosen ones to records without any, 1 appends
        // the chosen ones to the own, and 2 replaces the own ones, even by nothing.
        int mode;
        std::vector<SDesignationItem> chosen;
        const char* own;   // the record with issues of its own
        const char* none;  // the record without
    } cases[] = {
        {0, {}, "Damages;Liability", ""},
        {0, {{"Fraud", 4}}, "Damages;Liability", "Fraud"},
        {1, {{"Fraud", 4}, {"Costs", 5}}, "Damages;Liability;Fraud;Costs", "Fraud;Costs"},
        {2, {{"Fraud", 4}}, "Fraud", "Fraud"},
        {2, {}, "", ""},
    };
    for (const KindCase& k : kKinds) {
        auto wizard = show(k.annotations);
        review(*wizard, file);
        CTxItemReviewPage& page = *wizard->ReviewPage();
        const int column = static_cast<int>(k.headings.size()) - 1;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(c.mode) + " " + c.own);
            // The options are changed directly and the list is not told. The column has to work
            // out its text from the current options when it is read, and the records stay as they
            // were parsed.
            wizard->Options().m_nMode = c.mode;
            wizard->Options().m_Chosen = c.chosen;
            EXPECT_EQ(page.List()->itemText(0, column), c.own);
            // With the heading row hidden, row 0 is the Smith record with two issues and row 2 the
            // Smith record with none.
            EXPECT_EQ(page.List()->itemText(2, column), c.none);
        }
    }
}

// The options ------------------------------------------------------------------------------

TEST_F(DesignationsWizardTest, CancellingTheOptionsRestoresTheItemsInTheWizardAndTheList) {
    auto wizard = show(true);
    review(*wizard, file);
    CTxItemReviewPage& page = *wizard->ReviewPage();
    // A choice made earlier gives Cancel something to restore; with an empty choice, restoring
    // could not be told from clearing.
    wizard->Options().m_Chosen = {{"Old", 9}};
    host.chooseResult = {{"Fraud", 4}};
    std::string whileOpen;
    driver.onNextDialog([&](ui::Dialog& dialog) {
        EXPECT_EQ(dialog.text(), "Annotation Import Options");
        dialog.control(CDesignationImportOptsDlg::kIdChoose).click();
        // Read while the dialog is still open: the choice already works on the list behind it,
        // before OK or Cancel. Row 2 has no issues of its own, so it shows the chosen one alone.
        whileOpen = page.List()->itemText(2, 8);
        dialog.control(ui::IDCANCEL).click();
        return ui::IDCANCEL;
    });
    wizard->control(impora::kIdImportOptions).click();
    // The host was offered the wizard's current choice, the one item "Old", to start from.
    EXPECT_EQ(host.choiceOffered.size(), 1u);
    EXPECT_EQ(whileOpen, "Fraud");
    ASSERT_EQ(wizard->Options().m_Chosen.size(), 1u);
    EXPECT_EQ(wizard->Options().m_Chosen[0].m_strName, "Old");
    EXPECT_EQ(page.List()->itemText(2, 8), "Old");

    // OK takes the mode, the notes choice and the chosen issues.
    driver.onNextDialog([&](ui::Dialog& dialog) {
        // The append button exists for annotations; the designations dialog does not have it.
        EXPECT_TRUE(dialog.control(CDesignationImportOptsDlg::kIdAppend).isVisible());
        dialog.control(CDesignationImportOptsDlg::kIdChoose).click();
        ui::Button(dialog.control(CDesignationImportOptsDlg::kIdDiscardNotes)).setCheck(1);
        dialog.control(CDesignationImportOptsDlg::kIdAppend).click();
        dialog.control(ui::IDOK).click();
        return ui::IDOK;
    });
    wizard->control(impora::kIdImportOptions).click();
    EXPECT_EQ(wizard->Options().m_nMode, 1);
    EXPECT_TRUE(wizard->Options().m_bDiscardNotes);
    ASSERT_EQ(wizard->Options().m_Chosen.size(), 1u);
    EXPECT_EQ(wizard->Options().m_Chosen[0].m_nId, 4);
    // Mode 1 appends, so the record's own two issues come first and the chosen one last.
    EXPECT_EQ(page.List()->itemText(0, 8), "Damages;Liability;Fraud");
}

TEST_F(DesignationsWizardTest, TheDesignationOptionsChooseOneTypeFromTheHostsList) {
    host.types = {{1, "Plaintiff", static_cast<int>(gfx::rgb(255, 0, 0)), 0},
                  {2, "Defense", static_cast<int>(gfx::rgb(0, 0, 255)), 5}};
    auto wizard = show(false);
    review(*wizard, file);
    driver.onNextDialog([&](ui::Dialog& dialog) {
        EXPECT_EQ(dialog.text(), "Designation Import Options");
        // The unused mode is there but hidden and disabled, whereas the append button is missing
        // altogether, which is why it is tested with isValid.
        EXPECT_FALSE(dialog.control(CDesignationImportOptsDlg::kIdUnusedMode).isVisible());
        EXPECT_FALSE(dialog.control(CDesignationImportOptsDlg::kIdUnusedMode).isEnabled());
        EXPECT_FALSE(dialog.control(CDesignationImportOptsDlg::kIdAppend).isValid());
        EXPECT_EQ(dialog.control(1507).text(), "Manage Types...");
        ui::ComboBox types(dialog.control(CDesignationImportOptsDlg::kIdTypeList));
        EXPECT_EQ(types.count(), 2);
        // The first type is selected from the start, so OK without a selection by the user chooses
        // that one.
        EXPECT_EQ(types.curSel(), 0);
        types.setCurSel(1);
        // Replace: the list shows the selected type at once.
        dialog.control(CDesignationImportOptsDlg::kIdReplace).click();
        // Replace takes effect before OK: the record's own "Damages;Liability" gives way to the
        // selected type in column 6.
        EXPECT_EQ(wizard->ReviewPage()->List()->itemText(0, 6), "Defense");
        dialog.control(ui::IDOK).click();
        return ui::IDOK;
    });
    wizard->control(impora::kIdImportOptions).click();
    EXPECT_EQ(wizard->Options().m_nMode, 2);
    ASSERT_EQ(wizard->Options().m_Chosen.size(), 1u);
    EXPECT_EQ(wizard->Options().m_Chosen[0].m_strName, "Defense");
    EXPECT_EQ(wizard->Options().m_Chosen[0].m_nId, 2);

    // "Manage Types..." lets the host change its types and fills the list again.
    driver.onNextDialog([&](ui::Dialog& dialog) {
        // The host's list is changed before the button is clicked, because the click makes the
        // dialog ask the host for its types again.
        host.types.push_back({3, "Court", 0, 2});
        dialog.control(CDesignationImportOptsDlg::kIdChoose).click();
        EXPECT_EQ(ui::ComboBox(dialog.control(CDesignationImportOptsDlg::kIdTypeList)).count(), 3);
        dialog.control(ui::IDOK).click();
        return ui::IDOK;
    });
    wizard->control(impora::kIdImportOptions).click();
    ASSERT_EQ(wizard->Options().m_Chosen.size(), 1u);
    // "Defense" was chosen the last time, but the dialog is back on the first type, and OK takes
    // that one.
    EXPECT_EQ(wizard->Options().m_Chosen[0].m_strName, "Plaintiff");

    // No types: OK chooses none.
    host.types.clear();
    driver.onNextDialog([&](ui::Dialog& dialog) {
        dialog.control(ui::IDOK).click();
        return ui::IDOK;
    });
    wizard->control(impora::kIdImportOptions).click();
    // An empty list leaves nothing to select, so OK clears the earlier choice instead of keeping
    // it.
    EXPECT_TRUE(wizard->Options().m_Chosen.empty());
}

TEST_F(DesignationsWizardTest, TypeEntriesShowTheirSwatchAndName) {
    const gfx::Color colour = gfx::rgb(200, 30, 60);
    impora::CDesignationTypeComboBox list;
    ui::Window owner;
    owner.create(ui::WindowKind::TopLevel, gfx::Rect{0, 0, 300, 200}, "Owner");
    ui::ControlRow comboRow{6927, ui::ControlKind::ComboBox, "", 0, 0, 0, 0, ui::style::kComboDropDownList};
    list.Attach(ui::ComboBox(ui::createControl(owner, comboRow, gfx::Rect{10, 10, 210, 150})));
    // One entry for each hatch from 0 to 5 and one for -1. The ids are hatch + 10, so the last
    // entry, at index 6, has id 9.
    for (int hatch : {0, 1, 2, 3, 4, 5, -1})
        list.AddType({hatch + 10, "Type " + std::to_string(hatch), static_cast<int>(colour), hatch});
    {
        gfx::DC measure = gfx::DC::measuring(96, 96);
        measure.selectFont(list.Combo().font());
        // An entry is as high as a line of text in the combo's own font, so the measuring DC has
        // to use that same font.
        EXPECT_EQ(list.Combo().itemHeight(), measure.textExtent("Sample").cy);
    }

    // Grey is neither the white of the entry nor the black of the selection, so pixels that
    // DrawItem left alone can be recognised.
    const gfx::Color grey = gfx::rgb(128, 128, 128);
    for (int index = 0; index < 7; ++index) {
        const int hatch = list.Types()[static_cast<std::size_t>(index)].m_nHatch;
        SCOPED_TRACE(hatch);
        for (const bool selected : {false, true}) {
            // The image is 20 high and the entry 18, which leaves two grey rows below to show that
            // nothing is drawn outside the entry.
            gfx::Image shot(120, 20);
            {
                gfx::DC dc(shot);
                dc.fillRect(gfx::Rect{0, 0, 120, 20}, grey);
                list.DrawItem(dc, ui::ComboItem{index, gfx::Rect{0, 0, 120, 18}, selected, false});
            }
            // The swatch, white round its lines, as the hatch drawing gives it.
            gfx::Image expected(120, 20);
            {
                gfx::DC dc(expected);
                dc.fillRect(gfx::Rect{0, 0, 120, 20}, gfx::rgb(255, 255, 255));
                dc.setBkMode(gfx::BkMode::Transparent);
                // The expected swatch comes from the shared hatch drawing and not from stored
                // pixels, so the entry has to follow that drawing for each hatch.
                FillHatchedRect(dc, gfx::Rect{0, 1, 14, 15}, colour, hatch, false);
            }
            int differing = 0;
            // Column 0 is left out of the comparison. The corner checks below look at edge pixels,
            // which turn black for a selected entry.
            for (int y = 1; y < 15; ++y)
                for (int x = 1; x < 14; ++x) differing += shot.pixel(x, y) != expected.pixel(x, y) ? 1 : 0;
            EXPECT_EQ(differing, 0);
            // The ground stays white for the selected entry as well: selection draws a frame and
            // does not fill the entry.
            EXPECT_EQ(shot.pixel(16, 9), gfx::rgb(255, 255, 255));
            EXPECT_EQ(shot.pixel(60, 18), grey);  // nothing below the entry
            const gfx::Color corner = selected ? gfx::rgb(0, 0, 0) : gfx::rgb(255, 255, 255);
            EXPECT_EQ(shot.pixel(119, 0), corner);
            EXPECT_EQ(shot.pixel(119, 17), corner);
            EXPECT_EQ(shot.pixel(60, 0), corner);
            // The name from 19 on: dark pixels there and none between swatch and name.
            int name = 0;
            int gap = 0;
            for (int y = 2; y < 16; ++y) {
                // Counts pixels with a red value under 100 in 14 rows by 90 columns. More than 10
                // of the 1260 are enough for text, so the check does not depend on exact glyph
                // shapes.
                for (int x = 20; x < 110; ++x) name += gfx::redOf(shot.pixel(x, y)) < 100 ? 1 : 0;
                // Columns 15 to 18 lie between swatch and name, and a single pixel there that is
                // not white fails the check.
                for (int x = 15; x < 19; ++x) gap += shot.pixel(x, y) != gfx::rgb(255, 255, 255) ? 1 : 0;
            }
            EXPECT_GT(name, 10);
            EXPECT_EQ(gap, 0);
        }
    }
    // The frame round the control is cyan while it has the focus, grey otherwise.
    ui::ControlRow editRow{6928, ui::ControlKind::Edit, "", 0, 0, 0, 0, ui::style::kTabStop};
    // The edit is here to take the focus away from the combo, so both frame colours can be seen.
    ui::Control edit = ui::createControl(owner, editRow, gfx::Rect{10, 100, 110, 120});
    owner.show();
    list.Combo().setFocus();
    ui::processEvents();
    // Without the focus the colour check that follows would say nothing about the focused frame.
    ASSERT_TRUE(list.Combo().hasFocus());
    // The combo's left edge is at x = 10 and its top at y = 10, so this pixel lies on the frame,
    // five rows down.
    EXPECT_EQ(owner.grab().pixel(10, 15), impora::CDesignationTypeComboBox::kFocusedFrame);
    edit.setFocus();
    ui::processEvents();
    EXPECT_EQ(owner.grab().pixel(10, 15), impora::CDesignationTypeComboBox::kFrame);
}

// Finish, Back and Cancel -------------------------------------------------------------------

TEST_F(DesignationsWizardTest, FinishHandsEveryRecordAndTheOptionsToTheHost) {
    // The rows handed to the wizard, the state of the heading box, and whether the heading's name
    // survives as a transcript. In the third case two records share that name, so removing it
    // would lose a record that is not a heading.
    struct Case {
        bool checked;
        std::vector<std::string> rows;
        bool headingFiled;  // "Transcript Name" still among the transcripts at the import
    } cases[] = {
        {true, kRows, false},
        {false, kRows, true},
        {true, {kRows[0], kRows[0], kRows[1]}, true},  // two records of that name: none is a heading
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rows.size());
        host = CsvDesignationsHost{};
        // The heading now comes as a plain record with just a transcript name. Unlike a raw one it
        // is filed under that name, so Finish has something to take out.
        host.rawHeadings = false;
        desigtest::WriteCsv(file, c.rows);
        auto wizard = show(true);
        review(*wizard, file);
        CTxItemReviewPage& page = *wizard->ReviewPage();
        // The box starts as the last run left it.
        if (ui::Button(page.control(CTxItemReviewPage::kIdFirstRow)).checked() != (c.checked ? 1 : 0))
            page.control(CTxItemReviewPage::kIdFirstRow).click();
        wizard->Options().m_nMode = 1;
        // The addresses are noted before Finish to show that the host gets the page's own records
        // in the same order, not copies.
        std::vector<const SDesignationRecord*> listed(page.Records().begin(), page.Records().end());
        // Drops the "parse" of the review, so the calls compared below are those of Finish alone.
        host.calls.clear();
        const fs::path log = dir / "finish.log";
        CVXLogger::Reset();
        // The logger is set up just before Finish and ended right after it, before the file is
        // read, so the log is about this step.
        CVXLogger::InitLoggerWithLogFileName(log.c_str(), CVXLogger::k_nMaxFileSize, 1, false);
        CVXLogger::GetLogger()->SetLogLevel(0);
        press(*wizard, ui::kIdWizNext);
        CVXLogger::Destroy();
        // The count is taken before the heading row leaves the transcripts.
        const std::string text = testsupport::readFile(log);
        // Records are counted with the heading row. Four rows give three transcripts: the
        // heading's name, Smith 2020 and Jones. The third case gives two, the heading's name and
        // Smith 2020.
        const std::string imported = "Imported " + std::to_string(c.rows.size()) + " designations from " +
                                     std::to_string(c.rows.size() == 4 ? 3 : 2) +
                                     " transcripts\tTxItemsReviewPage 242";
        EXPECT_NE(text.find(imported), std::string::npos) << text;
        EXPECT_NE(text.find("Col 8 Width: "), std::string::npos);
        EXPECT_NE(text.find("\tTxItemsReviewPage 274"), std::string::npos);
        EXPECT_TRUE(wizard->isEnded());
        // The Next id was pressed, but on the last page the sheet ends with the Finish id as its
        // result.
        EXPECT_EQ(wizard->result(), ui::kIdWizFinish);
        EXPECT_EQ(host.calls, (std::vector<std::string>{"leave", "import"}));
        EXPECT_EQ(host.importedAddresses, listed);
        ASSERT_EQ(host.imported.size(), c.rows.size());
        // The heading row goes to the host even when it has left the transcripts, so a host has to
        // expect it as the first record.
        EXPECT_EQ(host.imported[0].m_strTranscript, "Transcript Name");
        // The host is given the address of the wizard's own options, which are therefore valid no
        // longer than the wizard.
        EXPECT_EQ(host.importedOptionsAddress, &wizard->Options());
        EXPECT_EQ(host.importedOptions.m_nMode, 1);
        EXPECT_EQ(page.Transcripts().count("Transcript Name") == 1, c.headingFiled);
        long stored = -1;
        // The default of -1 differs from both stored states, so a setting that was not written is
        // noticed. What is stored here is what the next case's box starts with.
        page.ReadLong("FirstRowContainsFields", stored, -1);
        EXPECT_EQ(stored, c.checked ? 1 : 0);
    }
}

TEST_F(DesignationsWizardTest, BackAndCancelLeaveTheReview) {
    for (const KindCase& k : kKinds) {
        SCOPED_TRACE(k.button);
        host = CsvDesignationsHost{};
        auto wizard = show(k.annotations);
        review(*wizard, file);
        press(*wizard, ui::kIdWizBack);
        // Going back tells the host once that the review is left, and nothing is imported.
        EXPECT_EQ(host.calls, (std::vector<std::string>{"parse", "leave"}));
        auto* open = dynamic_cast<CDesignationsOpenPage*>(wizard->activePage());
        ASSERT_NE(open, nullptr);
        EXPECT_EQ(open->TemplateId(), k.fileTemplate);
        // The review page had turned this button into "&Finish", so its text has to be set back.
        EXPECT_EQ(wizard->control(ui::kIdWizNext).text(), "&Next >");
        EXPECT_EQ(wizard->control(ui::IDCANCEL).text(), "Cancel");

        press(*wizard, ui::kIdWizNext);
        press(*wizard, ui::IDCANCEL);
        // Cancel leaves the review just as Back does. The second "parse" comes from entering the
        // page again.
        EXPECT_EQ(host.calls, (std::vector<std::string>{"parse", "leave", "parse", "leave"}));
        EXPECT_TRUE(wizard->isEnded());
        EXPECT_EQ(wizard->result(), ui::IDCANCEL);
    }
    // Cancel on the file page is none of the host's business.
    host = CsvDesignationsHost{};
    auto wizard = show(true);
    // The review page was not entered, so there is nothing to leave and the host hears nothing.
    press(*wizard, ui::IDCANCEL);
    EXPECT_TRUE(host.calls.empty());
}

TEST_F(DesignationsWizardTest, ColumnWidthsAreFoundAgainInTheNextRun) {
    {
        auto wizard = show(false);
        review(*wizard, file);
        CTxItemReviewPage& page = *wizard->ReviewPage();
        // Untouched, the last column takes what the others leave of the list.
        const gfx::Rect client = page.List()->clientRect();
        // The amounts taken off add up to 242 + 243 + 7 = 492, so a list 800 wide would leave 308
        // for the last column.
        EXPECT_EQ(page.List()->columnWidth(6),
                  client.right - 2 * (64 + 57) - 47 - 50 - 56 - 90 - client.left - 7);
        // Gives the seven columns the widths 30, 40 and so on up to 90, so a width that returns in
        // the wrong column is noticed.
        for (int i = 0; i < 7; ++i) page.List()->setColumnWidth(i, 30 + 10 * i);
        // Finish stores the widths, and the assertion after it makes sure that the sheet has
        // really ended.
        press(*wizard, ui::kIdWizNext);
        ASSERT_TRUE(wizard->isEnded());
    }
    {
        auto wizard = show(false);
        review(*wizard, file);
        for (int i = 0; i < 7; ++i) EXPECT_EQ(wizard->ReviewPage()->List()->columnWidth(i), 30 + 10 * i) << i;
    }
    // The annotation page shares the keys it has in common and keeps its own defaults.
    auto wizard = show(true);
    review(*wizard, file);
    // Shared columns take the stored widths in order, and the two Pos columns, which designations
    // lack, keep 56 and 50. The last column shows 90, so Issues and Type share one stored width.
    const std::vector<int> annotation = {30, 40, 50, 56, 60, 70, 50, 80, 90};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(wizard->ReviewPage()->List()->columnWidth(i), annotation[i]) << i;
}
