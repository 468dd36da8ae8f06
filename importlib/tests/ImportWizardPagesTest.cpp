/*
 * Drives the import wizard's layout, repaginate, advanced and confirmation pages against text
 * transcripts that are generated into a temporary directory. A test builds a wizard with a host
 * double, then either reads a text straight into it or shows a sheet and activates one page. It
 * sets that page's controls, calls the Next or Back handlers itself, and compares the wizard's
 * options, its files on disk and the message boxes shown. The pages share their state through the
 * wizard: the import records, the options, and the paths of the raw and the repaginated text.
 * Records have to be in place before a page is activated, and the answer to a message box has to
 * be queued before the call that opens it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "foundation/settings/KvoSettings.h"
#include "importlib/readers/WizardUtility.h"
#include "importlib/tests/support/TextTranscriptGen.h"
#include "importlib/wizard/TZTxImportWiz.h"
#include "importlib/wizard/pages/TXAdvancedPages.h"
#include "importlib/wizard/pages/TXLayoutPage.h"
#include "importlib/wizard/pages/TXLengthPage.h"
#include "importlib/wizard/pages/TXRepaginatePage.h"
#include "platform/ui/Application.h"
#include "platform/ui/Controls.h"
#include "platform/ui/TestDriver.h"
#include "printstyles/ThemeManager.h"
#include "tools/testsupport/TestEnvironment.h"
#include "transcript/auxdata/RawTXFile.h"
#include "transcript/auxdata/TXAuxData.h"
#include "transcript/container/NumberedLine.h"
#include "transcript/container/TXFile.h"
#include "transcript/container/TXSessionMgr.h"
#include "transcript/container/TranscriptPage.h"

namespace ui = plat::ui;
namespace fs = std::filesystem;
using impora::CPageTypes;

namespace {

// Host for the wizard that agrees to updates and reports finished imports as successful without
// doing any work. Records arrive by reference, so the double keeps copies that show them as they
// were at the time of the call.
struct HostDouble : ITxWizardCallbacks {
    std::vector<std::vector<CTxImportData>> received;
    bool ConfirmUpdate(plat::ui::Window*, const char*, CTXAuxData*) override { return true; }
    int ImportFinished(plat::ui::Window*, std::vector<CTxImportData>& records) override {
        received.push_back(records);
        return 1;
    }
    int UpdateFinished(plat::ui::Window*, std::vector<CTxImportData>& records) override {
        received.push_back(records);
        return 1;
    }
    int ValidateTranscript(plat::ui::Window*, CTxImportData&) override { return 0; }
    int AuxDataReader(plat::ui::Window*, const char*, const char*, CTXAuxData&) override { return 0; }
    int EditTheme(plat::ui::Window*, CThemeVX*&) override { return 0; }
    // With null there is no progress object, so the reads and repaginations in these tests run
    // without one.
    uicore::IProgress* GetProgress() override { return nullptr; }
};

class ImportWizardPagesTest : public ::testing::Test {
protected:
    // The application object has to exist before a wizard creates a window, so this comes before
    // any test body.
    void SetUp() override {
        ui::ensureApplication();
        dir = testsupport::makeTempDir("txpages");
    }
    // The utility is reached through a static accessor and is not owned by the fixture, so a
    // session that a test left open is closed here instead of staying open for the next test.
    void TearDown() override { CWizardUtility::GetWizardUtility()->CloseAllSessions(); }

    // The wizard is given the address of the fixture's host, so it must not outlive the fixture.
    // The tests hold it in a local pointer, which is destroyed before the fixture is.
    std::unique_ptr<impora::CTZTxImportWiz> makeWizard() {
        return std::make_unique<impora::CTZTxImportWiz>(nullptr, &host, nullptr, nullptr, nullptr, 0,
                                                        "Viewer", 1, 0, "", nullptr);
    }
    // Returns the full path as a string, ready for a record's m_sInputFile. The same name used
    // twice in one test means the same file, written again.
    std::string text(const std::string& name, const importtest::TextTranscriptLayout& layout) {
        const fs::path path = dir / name;
        importtest::WriteTextTranscript(path, layout);
        return path.string();
    }
    // The sheet with the layout page after the input page.
    static void showWithLayout(impora::CTZTxImportWiz& wizard) {
        // Pages are put in place before create(), and the events are run so that the opening page
        // has done its work before a test fills in the records. A failed ASSERT in here ends only
        // this helper, not the calling test.
        wizard.ReplacePages(nullptr);
        wizard.AddPage(std::make_shared<impora::CTXLayoutPage>(false));
        ASSERT_TRUE(wizard.create());
        ui::processEvents();
    }
    // Reads a text as the layout page does (25 lines a page from page 1), without saving.
    static int read(impora::CTXImportWizard& wizard, const std::string& path) {
        // The record is appended first and then read through back(), so whatever the reader stores
        // in it lands in the wizard's own list. The tests take a result of 1 as success; after
        // that m_strRawTranscript names the text as read, which Repaginate() and the confirmation
        // pages work from.
        CTxImportData r;
        r.m_sInputFile = path;
        r.m_sFileName = fs::path(path).filename().string();
        wizard.m_ImportData.push_back(r);
        wizard.m_nFirstPage = 1;
        wizard.m_nLinesPerPage = 25;
        bool notify = true;
        return wizard.ReadOneTranscript(wizard.m_ImportData.back(), notify, false);
    }
    // Lines per page of a transcript body, read through a finished copy.
    std::vector<int> pageLengths(const std::string& body) {
        // The body is finished into a second file beside it, for example "x" into "x.ptx", and
        // that copy is opened as a session. The body itself stays under its own name, so the
        // caller can still check whether the wizard deletes it.
        const std::string path = body + ".ptx";
        CRawTXFile raw(*CThemeManager::GetThemeMgr(0));
        CTXAuxData aux;
        EXPECT_TRUE(raw.FinalizeTranscript(body.c_str(), path.c_str(), {}, aux));
        auto sessions = CWizardUtility::GetWizardUtility();
        CTXFile* file = sessions->OpenSession(path.c_str(), "");
        std::vector<int> lengths;
        // An empty list differs from any expected page list, so a session that does not open makes
        // the caller's comparison fail without a null pointer being used.
        if (file == nullptr) return lengths;
        for (unsigned i = 0; i < file->GetPageCount(); ++i) {
            CTranscriptPage* page = file->GetPage(i);
            // Stopping at a page that cannot be loaded makes the list shorter than the page count,
            // which the caller's comparison also shows.
            if (page == nullptr) break;
            int count = 0;
            for (CNumberedLine* line = page->GetFirstLine(); line != nullptr; line = line->GetNext()) ++count;
            lengths.push_back(count);
            // The lines are reached through the page, so they are counted before it is released.
            // Each page is given back before the next one is fetched, and all of them before the
            // session is closed.
            file->ReleasePage(page);
        }
        sessions->CloseSession(file);
        return lengths;
    }

    // Back from a page whose Next read the transcript: No keeps the read text, Yes deletes it and
    // its summary line; a read that added no summary line (an earlier input's line is the same)
    // takes none away.
    template <class Page>
    void expectBackAsksBeforeDiscardingTheRead(Page& page, impora::CTZTxImportWiz& wizard) {
        // The path is copied because Yes empties m_strRawTranscript, and the check that the file
        // is gone still needs the old name. The caller must have read exactly one transcript: the
        // raw file has to exist and the summary has to hold one line.
        const std::string raw = wizard.m_strRawTranscript;
        ASSERT_TRUE(fs::exists(raw));
        ASSERT_EQ(wizard.GetMultiSummary().size(), 1u);

        // No is tried first because it changes nothing, so the Yes below starts from the same read
        // text.
        driver.answerNextMessageBox(ui::IDNO);
        EXPECT_FALSE(page.OnBackEntry());
        EXPECT_TRUE(fs::exists(raw));
        EXPECT_EQ(
            driver.messageBoxes().back().text,
            "Going back will require the transcript to be re-imported.\r\nAre you sure you want to go back?");

        driver.answerNextMessageBox(ui::IDYES);
        EXPECT_TRUE(page.OnBackEntry());
        EXPECT_FALSE(fs::exists(raw));
        EXPECT_TRUE(wizard.m_strRawTranscript.empty());
        EXPECT_TRUE(wizard.GetMultiSummary().empty());

        // The flag decides whether a line is removed, not the fact that the list has one. With the
        // flag off, the single line pushed by hand must survive, so the size stays 1.
        wizard.m_bSummaryLineAdded = false;
        wizard.GetMultiSummary().push_back({"earlier", "x", 1, 2, 25});
        driver.answerNextMessageBox(ui::IDYES);
        EXPECT_TRUE(page.OnBackEntry());
        EXPECT_EQ(wizard.GetMultiSummary().size(), 1u);
    }

    fs::path dir;
    HostDouble host;
    // Holds the answer queued for the next message box and records the boxes shown, so tests
    // compare the count before and after a call to see whether it asked anything.
    ui::TestDriver driver;
};

}  // namespace

TEST_F(ImportWizardPagesTest, RepaginateWritesANewCopyEachTimeAndSetsTheFirstRecordsPages) {
    auto wizard = makeWizard();
    importtest::TextTranscriptLayout layout;
    layout.pages = 3;
    ASSERT_EQ(read(*wizard, text("three.txt", layout)), 1);
    // This is a reference to the wizard's own options, so the values changed further down are seen
    // by the second Repaginate() without being set again.
    CWizardOptions& options = wizard->Options();
    options.m_bRepaginate = 1;
    options.m_nLinesPerPage = 15;
    options.m_bDiscardLineOne = 0;
    // Starts at 0 so that the 1 expected after the call can only have been filled in by
    // Repaginate(), which takes it from the source text. In the same way m_bFirstLineIsText is
    // expected to be 1 because line one varies and is not discarded.
    options.m_nFirstPageNumber = 0;
    wizard->m_bLine1Varies = 1;
    ASSERT_EQ(wizard->Repaginate(), 1);
    // A copy, since the second run replaces the wizard's string and the test must still be able to
    // look for the old file.
    const std::string first = wizard->m_strRepaginated;
    EXPECT_NE(first, wizard->m_strRawTranscript);
    // 75 lines, every one of them text: 15 a page.
    EXPECT_EQ(wizard->m_nRepaginatedPages, 5);
    // The page count goes to the record as well as to the wizard, because the record is what is
    // saved later.
    EXPECT_EQ(wizard->m_ImportData.front().m_nPages, 5);
    EXPECT_EQ(options.m_bFirstLineIsText, 1);
    EXPECT_EQ(options.m_nFirstPageNumber, 1);
    EXPECT_EQ(pageLengths(first), (std::vector<int>{15, 15, 15, 15, 15}));

    // Again: the old copy goes.
    options.m_nLinesPerPage = 40;
    ASSERT_EQ(wizard->Repaginate(), 1);
    EXPECT_FALSE(fs::exists(first));
    // The second run starts again from the 75 lines of the raw text: 40 on the first page and 35
    // on the second make 2 pages.
    EXPECT_EQ(wizard->m_nRepaginatedPages, 2);

    // The save writes from the repaginated copy and deletes it.
    const std::string second = wizard->m_strRepaginated;
    ASSERT_EQ(wizard->SaveTranscript(wizard->m_ImportData.front()), 1);
    EXPECT_FALSE(fs::exists(second));
}

TEST_F(ImportWizardPagesTest, AFailedRepaginationLeavesNoCopyForTheSave) {
    auto wizard = makeWizard();
    // Nothing writes this file, so the repagination fails on its source. The path of the copy must
    // then stay empty, as a save would otherwise take a copy that was never completed, and the
    // user must be told by a message.
    wizard->m_strRawTranscript = (dir / "missing.body").string();
    wizard->Options().m_bRepaginate = 1;
    EXPECT_EQ(wizard->Repaginate(), 0);
    EXPECT_TRUE(wizard->m_strRepaginated.empty());
    EXPECT_FALSE(driver.messageBoxes().empty());
}

// Layout page ---------------------------------------------------------------------------------

namespace {

// Puts one record into the wizard and then opens the layout page, which analyses that record's
// file on activation. The order matters: the input page empties the records when it opens, so the
// sheet must already be shown, and the record must be there before the page is made active.
impora::CTXLayoutPage& enterLayout(impora::CTZTxImportWiz& wizard, const std::string& input) {
    CTxImportData r;
    r.m_sInputFile = input;
    r.m_sFileName = fs::path(input).filename().string();
    wizard.m_ImportData = {r};
    auto& page = dynamic_cast<impora::CTXLayoutPage&>(*wizard.FindPage(CPageTypes::eLayoutPage));
    wizard.setActivePage(&page);
    ui::processEvents();
    return page;
}

}  // namespace

TEST_F(ImportWizardPagesTest, LayoutProposesTwentyFiveOutsideTheRangeAndTicksAdvancedWithoutLineNumbers) {
    struct Case {
        // One text and what the page should make of it. A null in proposed means that the proposed
        // number is not compared, and advanced is the expected state of the check box.
        int lines;
        bool numbered;
        const char* proposed;
        int advanced;
        bool repeatedLine = false;
    };
    // 21 and 60 lines are the limits kept, 20 lies below them. On a page of 61 lines the 61st
    // carries no line number (line numbers run from 1 to 60), so its page is read as 60 lines.
    // A second page whose line 3 is numbered twice counts 61 numbered lines (a repeated number
    // below the last page number is kept): the analysis gives 61, just over the upper limit.
    for (const Case c : {Case{20, true, "25", 0}, Case{21, true, "21", 0}, Case{30, true, "30", 0},
                         Case{60, true, "60", 0}, Case{61, true, "60", 0}, Case{60, true, "25", 0, true},
                         Case{25, false, nullptr, 1}}) {
        SCOPED_TRACE(c.lines * 10 + c.numbered + (c.repeatedLine ? 1000 : 0));
        auto wizard = makeWizard();
        showWithLayout(*wizard);
        importtest::TextTranscriptLayout layout;
        layout.pages = 3;
        layout.linesPerPage = c.lines;
        // Starting at 4 rather than 1 shows that the page numbers are read from the text: the
        // start page must show 4 and the second page 5.
        layout.firstPage = 4;
        if (c.repeatedLine)
            layout.text = [](int page, int line) {
                // Page 5 is the second page, as the text starts at 4. The added text brings its
                // own line break and line number, so one generated line becomes two numbered ones
                // and 60 lines become 61.
                const std::string text = importtest::LineText(page, line);
                return page == 5 && line == 3 ? text + "\r\n 3   the same number again" : text;
            };
        // These indexes count from 0 whatever the first page number is, so 0, 1 and 2 cover the
        // whole text of three pages.
        if (!c.numbered) layout.unnumberedPages = {0, 1, 2};
        impora::CTXLayoutPage& page = enterLayout(*wizard, text("layout.txt", layout));
        ASSERT_EQ(wizard->activePage(), &page);
        if (c.proposed != nullptr) {
            EXPECT_EQ(page.control(impora::CTXLayoutPage::kIdLinesPerPage).text(), c.proposed);
        }
        EXPECT_EQ(page.item<ui::Button>(impora::CTXLayoutPage::kIdAdvanced).checked(), c.advanced);
        if (c.numbered) {
            EXPECT_EQ(page.control(impora::CTXLayoutPage::kIdStartPage).text(), "4");
            EXPECT_EQ(page.control(impora::CTXLayoutPage::kIdSecondPage).text(), "5");
        } else {
            EXPECT_EQ(page.control(impora::CTXLayoutPage::kIdNote).text(),
                      "Some pages do not have line numbers. Please make the necessary selections\non the "
                      "subsequent wizard page.");
            EXPECT_EQ(page.GetNextPageId(), CPageTypes::eAdvancedPage1);
        }
        // The largest int means that no last numbered page is set. The first advanced page stores
        // the same value when its last-page box is not ticked.
        EXPECT_EQ(wizard->Options().m_nLastNumberedPage, 2147483647);
        wizard->endDialog(ui::IDCANCEL);
    }
}

TEST_F(ImportWizardPagesTest, LeavingTheLayoutReadsTheTextAndGoingBackAsksBeforeDiscardingIt) {
    auto wizard = makeWizard();
    showWithLayout(*wizard);
    importtest::TextTranscriptLayout layout;
    layout.pages = 2;
    layout.linesPerPage = 30;
    impora::CTXLayoutPage& page = enterLayout(*wizard, text("read.txt", layout));
    ASSERT_EQ(page.control(impora::CTXLayoutPage::kIdLinesPerPage).text(), "30");
    // Leaving by Next is what reads the text here. It has to succeed, because the Back check below
    // expects a raw file and one summary line.
    ASSERT_TRUE(page.OnNextExit());
    EXPECT_EQ(wizard->m_nLinesPerPage, 30);
    EXPECT_EQ(wizard->m_nFirstPage, 1);
    EXPECT_EQ(page.GetNextPageId(), CPageTypes::eLengthPage);
    expectBackAsksBeforeDiscardingTheRead(page, *wizard);

    // With advanced options nothing was read: no question.
    const std::size_t boxes = driver.messageBoxes().size();
    // With this flag set the reading is left to the second advanced page, so the layout page has
    // nothing to lose on Back. No answer is queued, and the unchanged count of boxes shows that no
    // question came up.
    wizard->Options().m_bAdvancedOptions = true;
    EXPECT_TRUE(page.OnBackEntry());
    EXPECT_EQ(driver.messageBoxes().size(), boxes);
    wizard->endDialog(ui::IDCANCEL);
}

// Repaginate page -----------------------------------------------------------------------------

TEST_F(ImportWizardPagesTest, RepaginatePageChecksInOrderStoresTheBlockAndRepaginates) {
    using P = impora::CTXRepaginatePage;
    auto wizard = makeWizard();
    importtest::TextTranscriptLayout layout;
    layout.pages = 2;
    // The text is read before the sheet is built, because this page works on the raw transcript
    // already in the wizard. Two pages of 25 lines give it 50 lines.
    ASSERT_EQ(read(*wizard, text("repag.txt", layout)), 1);
    wizard->ReplacePages(nullptr);
    // The test keeps its own share of the page, so the reference taken from it below stays valid
    // whatever the wizard does with its list.
    auto shared = std::make_shared<P>(false);
    wizard->AddPage(shared);
    ASSERT_TRUE(wizard->create());
    P& page = *shared;
    wizard->show();
    wizard->setActivePage(&page);
    ui::processEvents();
    ASSERT_EQ(wizard->activePage(), &page);
    EXPECT_EQ(
        page.control(P::kIdLineOne).text(),
        "&Line 1 on each page is a New York-style numbered header line.  Discard it from the transcript.");

    // One filling of the page and the message expected for it. The numbers are held as text, so
    // that an empty edit and one that is not a number can be tried too.
    struct Case {
        const char* name;
        bool reformat, setFirst, lineOne, preserve;
        const char *lines, *chars, *first, *start, *end;
        std::string message;
        int focus;  // the control the page focuses (not observable without an active window here)
    };
    // The refused rows show what is checked in which state: the number of lines is checked even
    // when only the first page number is to change, and the pages to leave out are checked when
    // preserving is ticked. The last row is a question, not an error, and is used again below
    // through index 7, so a row added before it would shift that index.
    const Case cases[] = {
        {"nothing ticked", false, false, false, false, "25", "60", "", "0", "0",
         "No options are checked.  To continue without repaginating, please press Back, and uncheck the "
         "advanced repagination option.",
         0},
        {"61 lines even without reformat", false, true, false, false, "61", "60", "3", "0", "0",
         "Please enter a valid number of lines per page: a transcript page holds 21 to 60 lines.",
         P::kIdLines},
        {"20 lines", true, false, false, false, "20", "60", "", "0", "0",
         "Please enter a valid number of lines per page: a transcript page holds 21 to 60 lines.",
         P::kIdLines},
        {"44 characters", true, false, false, false, "25", "44", "", "0", "0",
         "Please enter a valid number of characters per line.", P::kIdChars},
        {"first page 0", false, true, false, false, "25", "60", "0", "0", "0",
         "Please enter a non-zero number as the new starting page number.", P::kIdFirstNumber},
        {"start pages empty", true, false, false, true, "25", "60", "", "", "0",
         "Please enter a valid number of starting pages to exclude from the repagination.",
         P::kIdStartIgnore},
        {"end pages not a number", true, false, false, true, "25", "60", "", "1", "x",
         "Please enter a valid number of ending pages to exclude from the repagination.", P::kIdEndIgnore},
        {"line one alone, cancelled", false, false, true, false, "25", "60", "", "0", "0",
         "Removing line one without reformatting will shorten each transcript page from 25 to 24 lines.", 0},
    };
    // Sets every control, also those whose check box is off, because one page serves all the rows
    // and would otherwise keep values from the row before. The choice between the first pages and
    // the unnumbered pages is the same for each row and leads to the range mode of 1 checked
    // below.
    auto setUp = [&](const Case& c) {
        page.item<ui::Button>(P::kIdReformat).setCheck(c.reformat);
        page.item<ui::Button>(P::kIdSetFirst).setCheck(c.setFirst);
        page.item<ui::Button>(P::kIdLineOne).setCheck(c.lineOne);
        page.item<ui::Button>(P::kIdPreserve).setCheck(c.preserve);
        page.item<ui::Button>(P::kIdFirstPages).setCheck(1);
        page.item<ui::Button>(P::kIdUnnumbered).setCheck(0);
        page.control(P::kIdLines).setText(c.lines);
        page.control(P::kIdChars).setText(c.chars);
        page.control(P::kIdFirstNumber).setText(c.first);
        page.control(P::kIdStartIgnore).setText(c.start);
        page.control(P::kIdEndIgnore).setText(c.end);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setUp(c);
        const std::size_t before = driver.messageBoxes().size();
        // For the error messages this only closes the box. For the row about line one it is the
        // user's refusal, which must keep the page open just as an error does.
        driver.answerNextMessageBox(ui::IDCANCEL);
        EXPECT_FALSE(page.OnNextExit());
        // Exactly one more box means that the checks stop at the first one that fails, so the user
        // does not get a series of messages.
        ASSERT_EQ(driver.messageBoxes().size(), before + 1);
        EXPECT_EQ(driver.messageBoxes().back().text, c.message);
        EXPECT_TRUE(wizard->m_strRepaginated.empty());
    }

    // Line one alone, accepted: the pages become one line shorter.
    setUp(cases[7]);
    // OK to the same question lets the page go on: 25 lines less the discarded first one leave the
    // 24 stored below, although the edit still says 25.
    driver.answerNextMessageBox(ui::IDOK);
    ASSERT_TRUE(page.OnNextExit());
    EXPECT_EQ(wizard->Options().m_nLinesPerPage, 24u);
    EXPECT_EQ(wizard->Options().m_bDiscardLineOne, 1);
    EXPECT_EQ(wizard->Options().m_nFirstPageNumber, 1);  // taken from the source
    EXPECT_FALSE(wizard->m_strRepaginated.empty());

    // Back throws the copy away without asking.
    const std::string copy = wizard->m_strRepaginated;
    // The count is taken after the accepted Next, so its question is not included and any further
    // box would come from Back.
    const std::size_t boxes = driver.messageBoxes().size();
    EXPECT_TRUE(page.OnBackEntry());
    EXPECT_FALSE(fs::exists(copy));
    EXPECT_TRUE(wizard->m_strRepaginated.empty());
    EXPECT_EQ(driver.messageBoxes().size(), boxes);

    // Reformat to 21, the shortest page offered, with a new first page number, keeping the first and
    // last page. The lengths offered are those every reader takes.
    ui::ListControl offered = page.item<ui::ListControl>(P::kIdLines);
    // 21 to 60 with both ends included makes 60 - 21 + 1 = 40 entries, so the last one has index
    // 39.
    ASSERT_EQ(offered.count(), 40);
    EXPECT_EQ(offered.itemText(0), "21");
    EXPECT_EQ(offered.itemText(39), "60");
    Case reformat{"reformat", true, true, false, true, "21", "60", "7", "1", "1", "", 0};
    setUp(reformat);
    ASSERT_TRUE(page.OnNextExit());
    const CWizardOptions& o = wizard->Options();
    EXPECT_EQ(o.m_bRepaginate, 1);
    EXPECT_EQ(o.m_nLinesPerPage, 21u);
    EXPECT_EQ(o.m_nRangeMode, 1);
    EXPECT_EQ(o.m_bRenumberPages, 1);
    EXPECT_EQ(o.m_nFirstPageNumber, 7);
    EXPECT_EQ(o.m_nStartIgnore, 1);
    EXPECT_EQ(o.m_nEndIgnore, 1);
    // With one page kept at the start and one at the end, a text of two pages has nothing left in
    // between to reformat. Had its 50 lines been laid out at 21 a page, there would have been 3
    // pages.
    EXPECT_EQ(wizard->m_nRepaginatedPages, 2);  // both pages kept as they are
    std::uint32_t stored = 0;
    // The variable starts at 0, so the 21 can only come from the value that the page stored on
    // Next, not from the default.
    page.ReadDWord("RepaginateLines", stored, 0);
    EXPECT_EQ(stored, 21u);
    wizard->endDialog(ui::IDCANCEL);
}

// Advanced pages ------------------------------------------------------------------------------

namespace {

// The sheet with both advanced pages after the input page, for the given text.
void showAdvanced(impora::CTZTxImportWiz& wizard, const std::string& input) {
    // The record is prepared first but handed over only once the sheet is open. Options that
    // decide how a page opens are to be set before the page is activated, since it fills its
    // controls from them at that point.
    CTxImportData r;
    r.m_sInputFile = input;
    r.m_sFileName = fs::path(input).filename().string();
    wizard.ReplacePages(nullptr);
    wizard.AddPage(std::make_shared<impora::CTXAdvancedPage1>(false));
    wizard.AddPage(std::make_shared<impora::CTXAdvancedPage2>(false));
    ASSERT_TRUE(wizard.create());
    ui::processEvents();
    // The input page empties the records when it opens.
    wizard.m_ImportData = {r};
    // The layout page stores these two numbers when it is left, as the layout test shows. This
    // sheet has no layout page, so they are set by hand for the read that follows the second
    // advanced page.
    wizard.m_nFirstPage = 1;
    wizard.m_nLinesPerPage = 25;
}

// Finds a page by its id, makes it active and lets pending events run, so its controls are filled
// before the caller reads them. The cast to a reference throws if the id belongs to another type
// of page. Callers still compare activePage(), because asking for a page does not prove that it
// opened.
template <class Page>
Page& activate(impora::CTZTxImportWiz& wizard, int id) {
    auto& page = dynamic_cast<Page&>(*wizard.FindPage(id));
    wizard.setActivePage(&page);
    ui::processEvents();
    return page;
}

}  // namespace

TEST_F(ImportWizardPagesTest, AdvancedLineNumberPageOpensFromTheAnalysisAndFollowsItsClicks) {
    using P = impora::CTXAdvancedPage1;
    auto wizard = makeWizard();
    // A count of -1 stands for a text in which no page has line numbers. The page shows that as a
    // ticked box and a count of 0, never as -1.
    wizard->Options().m_nLeadingUnnumberedPages = -1;
    importtest::TextTranscriptLayout layout;
    showAdvanced(*wizard, text("none.txt", layout));
    P& page = activate<P>(*wizard, CPageTypes::eAdvancedPage1);
    ASSERT_EQ(wizard->activePage(), &page);
    EXPECT_EQ(page.item<ui::Button>(P::kIdNoLineNumbers).checked(), 1);
    EXPECT_EQ(page.control(P::kIdFirstCount).text(), "0");
    EXPECT_EQ(page.control(P::kIdLastPage).text(), "0");
    for (const int id :
         {P::kIdFirst, P::kIdFirstCount, P::kIdFirstLabel, P::kIdExclude, P::kIdLast, P::kIdLastPage}) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(page.control(id).isEnabled());
    }
    // This box stays usable because applying line numbers is a choice that goes with a text that
    // has none; the others describe numbered pages.
    EXPECT_TRUE(page.control(P::kIdApply).isEnabled());

    // Clearing "no line numbers" enables the boxes; the edits follow their own check boxes.
    page.control(P::kIdNoLineNumbers).click();
    EXPECT_TRUE(page.control(P::kIdFirst).isEnabled());
    EXPECT_TRUE(page.control(P::kIdLast).isEnabled());
    // Clearing the main box frees only the two check boxes. Each edit waits for its own box, so an
    // edit is enabled only when the main box is off and its own box is on.
    EXPECT_FALSE(page.control(P::kIdFirstCount).isEnabled());
    page.control(P::kIdFirst).click();
    EXPECT_TRUE(page.control(P::kIdFirstCount).isEnabled());
    EXPECT_TRUE(page.control(P::kIdFirstLabel).isEnabled());
    page.control(P::kIdLast).click();
    EXPECT_TRUE(page.control(P::kIdLastPage).isEnabled());
    // Ticking it again clears "The first" but leaves "The last" ticked.
    page.control(P::kIdNoLineNumbers).click();
    EXPECT_EQ(page.item<ui::Button>(P::kIdFirst).checked(), 0);
    EXPECT_EQ(page.item<ui::Button>(P::kIdLast).checked(), 1);
    // The box for the last page is still ticked here, but the main box overrules it, so its edit
    // is disabled all the same.
    EXPECT_FALSE(page.control(P::kIdLastPage).isEnabled());

    // A file with two leading unnumbered pages and a last numbered page opens with both ticked.
    wizard->endDialog(ui::IDCANCEL);
    // A new wizard is used because the page takes its opening state from the options: 2 leading
    // pages and a last page of 9 must appear in the edits as 2 and 9.
    auto second = makeWizard();
    second->Options().m_nLeadingUnnumberedPages = 2;
    second->Options().m_nLastNumberedPage = 9;
    showAdvanced(*second, text("two.txt", layout));
    P& other = activate<P>(*second, CPageTypes::eAdvancedPage1);
    EXPECT_EQ(other.item<ui::Button>(P::kIdNoLineNumbers).checked(), 0);
    EXPECT_EQ(other.item<ui::Button>(P::kIdFirst).checked(), 1);
    EXPECT_EQ(other.control(P::kIdFirstCount).text(), "2");
    EXPECT_TRUE(other.control(P::kIdFirstCount).isEnabled());
    EXPECT_EQ(other.item<ui::Button>(P::kIdLast).checked(), 1);
    EXPECT_EQ(other.control(P::kIdLastPage).text(), "9");
    EXPECT_TRUE(other.control(P::kIdLastPage).isEnabled());
    second->endDialog(ui::IDCANCEL);
}

TEST_F(ImportWizardPagesTest, AdvancedLineNumberPageChecksAndStoresByItsRules) {
    using P = impora::CTXAdvancedPage1;
    auto wizard = makeWizard();
    importtest::TextTranscriptLayout layout;
    showAdvanced(*wizard, text("rules.txt", layout));
    P& page = activate<P>(*wizard, CPageTypes::eAdvancedPage1);
    ASSERT_EQ(wizard->activePage(), &page);

    const std::string firstMessage =
        "Please enter a value for the number of initial pages without line numbers.";
    const std::string lastMessage = "Please enter the number of the last page with line numbers.";
    // Input for the page, then what Next should do with it. In the rows with a message the
    // expected stored values are not compared, so they are left at 0.
    struct Case {
        const char* name;
        int none, first;
        const char* count;
        int last;
        const char* lastPage;
        int apply, exclude;
        std::string message;  // empty: Next is accepted
        int leading, lastNumbered;
    };
    // A ticked box needs a number above zero: 0 and an empty edit are both refused. The last page
    // is checked even when there are no line numbers at all, although its value is then dropped.
    // Edits without their tick are ignored: the 7 and 8 in the last row are stored as 0 leading
    // pages and the largest int.
    const Case cases[] = {
        {"first with 0", 0, 1, "0", 0, "", 0, 0, firstMessage, 0, 0},
        {"first empty", 0, 1, "", 0, "", 0, 0, firstMessage, 0, 0},
        {"last with 0", 0, 0, "", 1, "0", 0, 0, lastMessage, 0, 0},
        {"last not a number, with no line numbers", 1, 0, "", 1, "x", 0, 0, lastMessage, 0, 0},
        {"no line numbers wins over a last page", 1, 0, "0", 1, "12", 1, 0, "", -1, 2147483647},
        {"three leading pages, last 40", 0, 1, "3", 1, "40", 0, 1, "", 3, 40},
        {"counts ignored when not ticked", 0, 0, "7", 0, "8", 1, 1, "", 0, 2147483647},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        page.item<ui::Button>(P::kIdNoLineNumbers).setCheck(c.none);
        page.item<ui::Button>(P::kIdFirst).setCheck(c.first);
        page.control(P::kIdFirstCount).setText(c.count);
        page.item<ui::Button>(P::kIdLast).setCheck(c.last);
        page.control(P::kIdLastPage).setText(c.lastPage);
        page.item<ui::Button>(P::kIdApply).setCheck(c.apply);
        page.item<ui::Button>(P::kIdExclude).setCheck(c.exclude);
        // 99 is a marker that no row expects. After a refusal it must still be there, which shows
        // that nothing is stored before all checks have passed; after an accepted Next it must
        // have been replaced.
        wizard->Options().m_nLeadingUnnumberedPages = 99;
        const std::size_t before = driver.messageBoxes().size();
        if (!c.message.empty()) {
            EXPECT_FALSE(page.OnNextExit());
            ASSERT_EQ(driver.messageBoxes().size(), before + 1);
            EXPECT_EQ(driver.messageBoxes().back().text, c.message);
            EXPECT_EQ(wizard->Options().m_nLeadingUnnumberedPages, 99);
            continue;
        }
        EXPECT_TRUE(page.OnNextExit());
        EXPECT_EQ(driver.messageBoxes().size(), before);
        EXPECT_EQ(wizard->Options().m_nLeadingUnnumberedPages, c.leading);
        EXPECT_EQ(wizard->Options().m_nLastNumberedPage, c.lastNumbered);
        EXPECT_EQ(wizard->Options().m_bApplyLineNumbers, c.apply);
        EXPECT_EQ(wizard->Options().m_bExcludeUnnumberedPages, c.exclude);
    }
    wizard->endDialog(ui::IDCANCEL);
}

TEST_F(ImportWizardPagesTest, AdvancedPageNumberPageStoresReadsAndAsksBeforeGoingBack) {
    using P = impora::CTXAdvancedPage2;
    // The first three values are the options on entry, the last two what the page should show for
    // them. The radio button follows from two options: without page numbers it is the absent one,
    // even if numbering from the first numbered page is also set; with page numbers, that second
    // option picks between the other two.
    struct Case {
        int leading, fromFirst, usePages;
        int checked;  // the radio ticked on entry
        bool fromFirstEnabled;
    };
    for (const Case c :
         {Case{-1, 1, 1, P::kIdFromFirstNumbered, false}, Case{2, 1, 1, P::kIdFromFirstNumbered, true},
          Case{0, 0, 1, P::kIdPresent, true}, Case{0, 1, 0, P::kIdAbsent, true}}) {
        // Joins the three options into one number per case: 2, 1, 1 gives 211 and -1, 1, 1 gives
        // -89.
        SCOPED_TRACE(c.leading * 100 + c.fromFirst * 10 + c.usePages);
        auto wizard = makeWizard();
        wizard->Options().m_nLeadingUnnumberedPages = c.leading;
        wizard->Options().m_bNumberFromFirstNumberedPage = c.fromFirst;
        wizard->Options().m_bUsePageNumbers = c.usePages;
        importtest::TextTranscriptLayout layout;
        showAdvanced(*wizard, text("pages.txt", layout));
        P& page = activate<P>(*wizard, CPageTypes::eAdvancedPage2);
        ASSERT_EQ(wizard->activePage(), &page);
        EXPECT_EQ(page.item<ui::Button>(c.checked).checked(), 1);
        // With -1 leading pages there is no numbered page to count from, so the button is disabled
        // even though it is ticked. A count of 0 or more enables it.
        EXPECT_EQ(page.control(P::kIdFromFirstNumbered).isEnabled(), c.fromFirstEnabled);
        EXPECT_EQ(page.item<ui::Button>(P::kIdPreserve).checked(), 1);
        EXPECT_EQ(page.item<ui::Button>(P::kIdFooterAsText).checked(), 1);  // -1 (undecided) counts as set
        wizard->endDialog(ui::IDCANCEL);
    }

    auto wizard = makeWizard();
    importtest::TextTranscriptLayout layout;
    layout.pages = 2;
    showAdvanced(*wizard, text("read.txt", layout));
    P& page = activate<P>(*wizard, CPageTypes::eAdvancedPage2);
    // The radio buttons are set one by one, so that the test does not depend on setCheck()
    // clearing the others in the group.
    page.item<ui::Button>(P::kIdPresent).setCheck(0);
    page.item<ui::Button>(P::kIdAbsent).setCheck(1);
    page.item<ui::Button>(P::kIdFromFirstNumbered).setCheck(0);
    page.item<ui::Button>(P::kIdPreserve).setCheck(0);
    page.item<ui::Button>(P::kIdFooterAsText).setCheck(0);
    // Next stores the choices and then reads the text, which leaves the raw file and the one
    // summary line that the Back check needs.
    ASSERT_TRUE(page.OnNextExit());
    const auto& options = wizard->Options();
    EXPECT_EQ(options.m_bUsePageNumbers, 0);
    EXPECT_EQ(options.m_bNumberFromFirstNumberedPage, 0);
    EXPECT_EQ(options.m_bKeepHeadersFooters, 0);
    EXPECT_EQ(options.m_nFirstFooterAsText, 0);
    expectBackAsksBeforeDiscardingTheRead(page, *wizard);

    // Behind a package record the text is the second record, and that one is read.
    CTxImportData package;
    package.m_sInputFile = (dir / "missing.tvx").string();
    package.m_eType = CTxImportData::eTxTvxPackage;
    CTxImportData second;
    second.m_sInputFile = text("second.txt", layout);
    // The list holds copies, so what the read changes is looked up in the wizard's second record
    // and not in the local variable.
    wizard->m_ImportData = {package, second};
    ASSERT_TRUE(page.OnNextExit());
    EXPECT_EQ(wizard->m_ImportData[1].m_eType, CTxImportData::eTxAscii);
    EXPECT_TRUE(fs::exists(wizard->m_strRawTranscript));
    wizard->endDialog(ui::IDCANCEL);
}

// Confirmation pages --------------------------------------------------------------------------

TEST_F(ImportWizardPagesTest, ConfirmationPagesPreviewTheReadOrRepaginatedTextBelowTheStrip) {
    auto wizard = makeWizard();
    importtest::TextTranscriptLayout layout;
    layout.pages = 3;
    ASSERT_EQ(read(*wizard, text("confirm.txt", layout)), 1);
    const std::string raw = wizard->m_strRawTranscript;
    ASSERT_FALSE(raw.empty());
    wizard->ReplacePages(nullptr);
    auto first = std::make_shared<impora::CTXLengthPage>(false);
    auto second = std::make_shared<impora::CTXLengthPage2>(false);
    wizard->AddPage(first);
    wizard->AddPage(second);
    ASSERT_TRUE(wizard->create());
    // Set after the read and before the page is activated. The read left a first page of 1, so the
    // 7 seen in the frame shows that the strip takes the wizard's value at the moment the page
    // opens.
    wizard->m_nFirstPage = 7;
    wizard->m_nLinesPerPage = 25;
    wizard->show();
    wizard->setActivePage(first.get());
    ui::processEvents();
    ASSERT_EQ(wizard->activePage(), first.get());

    // The preview sits 20 pixels below the frame's top and the strip knows its numbers.
    impora::CPreviewTX* preview = first->Preview();
    ASSERT_TRUE(preview->isCreated());
    // Both rectangles come from windowRect(), so their difference is the height left free for the
    // strip, wherever the dialog stands on the screen.
    EXPECT_EQ(preview->windowRect().top - first->Frame().windowRect().top, 20);
    EXPECT_EQ(first->Frame().m_nFirstPageNumber, 7);
    EXPECT_EQ(first->Frame().m_nLinesPerPage, 25);
    EXPECT_EQ(first->Frame().m_nFirstShown, 1);
    EXPECT_TRUE(first->control(impora::CTXLengthPage::kIdRepaginate).isVisible());

    // Next: the repaginate page when ticked, finish early when allowed, else the properties.
    struct Case {
        int repaginate;
        bool finishEarly, advanced;
        int next, prev;
    };
    // The first row has both the tick and early finishing, and the repaginate page wins. The
    // second gives -1, meaning that no page follows and the wizard can finish. The advanced flag
    // has no say in Next; it only decides whether Back leads to the second advanced page or to the
    // layout page.
    for (const Case c : {Case{1, true, false, CPageTypes::eRepaginatePage, CPageTypes::eLayoutPage},
                         Case{0, true, true, -1, CPageTypes::eAdvancedPage2},
                         Case{0, false, false, CPageTypes::ePropsPage, CPageTypes::eLayoutPage}}) {
        SCOPED_TRACE(c.next);
        first->item<ui::Button>(impora::CTXLengthPage::kIdRepaginate).setCheck(c.repaginate);
        wizard->m_bFinishEarly = c.finishEarly;
        wizard->Options().m_bAdvancedOptions = c.advanced;
        EXPECT_EQ(first->GetNextPageId(), c.next);
        EXPECT_EQ(first->GetPrevPageId(), c.prev);
    }
    wizard->m_bFinishEarly = false;
    // The last case cleared the box, so it is ticked again for Next to store it as the advanced
    // repagination option.
    first->item<ui::Button>(impora::CTXLengthPage::kIdRepaginate).setCheck(1);
    EXPECT_TRUE(first->OnNextExit());
    // Leaving the page destroys the preview's window but not the preview object, which the page
    // keeps, so the pointer can still be asked.
    EXPECT_FALSE(preview->isCreated());
    EXPECT_EQ(wizard->Options().m_bAdvancedRepagination, 1);

    // The second page: no repaginate box; without a repaginated copy it shows the text as read.
    wizard->Options().m_nFirstPageNumber = 3;
    // The second page takes its numbers from the options, the first from the wizard's own fields.
    // 3 and 24 differ from the 7 and 25 still held there, so a mix-up would show.
    wizard->Options().m_nLinesPerPage = 24;
    wizard->setActivePage(second.get());
    ui::processEvents();
    ASSERT_EQ(wizard->activePage(), second.get());
    EXPECT_FALSE(second->control(impora::CTXLengthPage::kIdRepaginate).isVisible());
    ASSERT_TRUE(second->Preview()->isCreated());
    EXPECT_EQ(second->Frame().m_nFirstPageNumber, 3);
    EXPECT_EQ(second->Frame().m_nLinesPerPage, 24);
    EXPECT_EQ(second->GetNextPageId(), CPageTypes::ePropsPage);
    EXPECT_EQ(second->GetPrevPageId(), CPageTypes::eRepaginatePage);
    // Going back must take the preview's window down just as Next does on the first page.
    EXPECT_TRUE(second->OnBackExit());
    EXPECT_FALSE(second->Preview()->isCreated());
    wizard->endDialog(ui::IDCANCEL);
}
