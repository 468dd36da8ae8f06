/*
 * Drives the document viewer window through toolbar commands, dialogs and callbacks, and checks
 * the page, control states, found spans and message texts that result. Most tests write a small
 * package to a temporary folder and open it from there. A fixture builds the parent and the viewer
 * for each test and takes them down again. Tests that meet a dialog or message box prepare its
 * answer in a driver before they send the command that shows it. The find tests use a window of
 * their own, whose search client is a stub with a settable result code.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bundle/manager/BundleManager.h"
#include "controllers/core/AppManager.h"
#include "controllers/core/OptionsController.h"
#include "controllers/core/WordIndexManager.h"
#include "display/documents/VTContentUI.h"
#include "images/exhibits/PexAuxData.h"
#include "images/exhibits/WriterPEX.h"
#include "platform/ui/Application.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/frame/ToolBar.h"
#include "printing/iface/PrintUI.h"
#include "search/client/SearchVX.h"
#include "search/mapfile/LookupTable.h"
#include "shell/kit/dialogs/ContentFindDlg.h"
#include "shell/kit/dialogs/GoToPageDlg.h"
#include "shell/kit/dialogs/tests/FindDialogAnswer.h"
#include "shell/kit/frame/ContentExceptions.h"
#include "shell/kit/help/HtmlHelp.h"
#include "tools/testsupport/TestEnvironment.h"

namespace gfx = plat::gfx;
namespace ui = plat::ui;
using T = CVTDocumentToolBar;

namespace {

// A text exhibit package holding `text` as a native .txt document, written by the package writer.
std::string WriteTextPackage(const std::string& name, const std::string& text) {
    // `name` goes into the folder prefix, the GUID, the display name and both file names, so each
    // caller passes its own.
    const auto folder = testsupport::makeTempDir("vt-" + name);
    CPexAuxData record;
    record.m_strGUID = name;
    record.m_strName = "Letter " + name;
    record.m_bIsImage = false;
    CAddFilePEX native;
    native.m_strFileName = name + ".txt";
    native.m_strSource = (folder / (name + ".txt")).string();
    // The text must be on disk before WritePEX runs: the writer is given only the path in
    // m_strSource, not the text.
    testsupport::writeFile(native.m_strSource, text);
    CWriterPEX writer;
    const std::string pex = (folder / (name + ".pex")).string();
    // EXPECT and not ASSERT, because a fatal assertion expands to a return without a value, which
    // a function returning a string cannot have. After a failed write the path is still returned
    // and the caller goes on to open it.
    EXPECT_TRUE(writer.WritePEX(pex.c_str(), &record, &native, nullptr, nullptr, nullptr));
    return pex;
}

// `pages` pages of text, each ended by a form feed.
std::string LetterText(int pages, int linesPerPage) {
    std::string text;
    for (int p = 1; p <= pages; ++p) {
        for (int l = 0; l < linesPerPage; ++l)
            text += "page " + std::to_string(p) + " line " + std::to_string(l) + " of the letter\n";
        // The separator stands between pages and not after the last one: LetterText(12, 20) holds
        // 11 form feeds, and the paging test expects exactly 12 pages from it.
        if (p < pages) text += "\f";
    }
    return text;
}

// A search client without an index. Search returns `result` and leaves the lookup table as it got
// it, so ESCR_SUCCESS here means a search that ran and added no rows.
class CodeSearch : public CSearchVX {
public:
    ESCResult Search(const std::string&, TLookupTable<SResultSetRow>*, const unsigned long*, unsigned long,
                     IModalProgressBar*, unsigned long) override {
        return result;
    }
    ESCResult GetWordWheel(NDocumentsTbl::EDocType, std::uint32_t,
                           std::shared_ptr<TLookupTable<SWordWheelRowEx>>&,
                           std::shared_ptr<TLookupTable<char>>&, bool) override {
        // A fixed code, independent of `result`; the two output pointers stay as the caller passed
        // them.
        return static_cast<ESCResult>(5);
    }
    ESCResult GetHitContext(const SResultSetRow&, std::uint32_t&, std::uint32_t&) override {
        return static_cast<ESCResult>(5);
    }
    void SetMaxResultRows(std::uint32_t) override {}
    std::string GetRootFolder(std::string& out) override { return out; }
    void SetDocType(NDocumentsTbl::EDocType) override {}
    void SetFileIndexer(const std::shared_ptr<CFileIndexer>&) override {}
    void ResetFileIndexer() override {}
    std::shared_ptr<CFileIndexer>& GetFileIndexer(std::shared_ptr<CFileIndexer>& out,
                                                  NDocumentsTbl::EDocType) override {
        // Returns the caller's own pointer untouched, so an indexer appears only if the caller
        // already held one.
        return out;
    }
    // Public so that a test can change the code between two finds on the same shared object.
    ESCResult result = ESCR_SUCCESS;
};

// Opens two points of the viewer to the tests: the search client it asks for is replaced by
// `client`, and the protected list of found spans becomes readable.
class ClientWnd : public CViewerDocumentVTWnd {
public:
    using CViewerDocumentVTWnd::CViewerDocumentVTWnd;
    // Null until a test sets it. The first find in FindFailuresAreShown relies on that to get the
    // message about a missing word index.
    std::shared_ptr<CSearchVX> client;
    // A reference to the window's own list and not a copy, so read it after the find whose spans
    // are wanted.
    const std::vector<std::pair<std::uint32_t, std::uint32_t>>& Spans() const { return m_spans; }

protected:
    std::shared_ptr<CSearchVX> GetSearchClient() override { return client; }
};

class DocumentViewTest : public ::testing::Test {
protected:
    // The parent is created before the viewer that is built on it. The ASSERT makes a failed
    // Create skip the test body, which uses `window` without checking it.
    void SetUp() override {
        ui::ensureApplication();
        RqxGetAppManager()->m_bViewer = true;
        parent.create(ui::WindowKind::TopLevel, gfx::Rect{0, 0, 900, 700});
        window = std::make_unique<CViewerDocumentVTWnd>(&parent);
        ASSERT_TRUE(window->Create(gfx::Rect{0, 0, 880, 680}));
    }
    void TearDown() override {
        // The viewer goes before the application manager, so that its destructor does not run
        // after the manager is gone. The find windows are locals of their tests and are destroyed
        // even earlier, when the test body ends.
        window.reset();
        RqxDestroyAppManager();
    }
    ui::CommandUI state(int id) { return ui::queryCommandState(*window, id); }
    ui::Control pageBox() { return window->GetToolBar()->control(T::kPageBox).control(); }

    ui::Window parent;
    std::unique_ptr<CViewerDocumentVTWnd> window;
};

}  // namespace

TEST_F(DocumentViewTest, TheBarHasItsControlsInOrder) {
    // Comparing the whole list catches a missing, an added and a moved control in one check.
    std::vector<int> ids;
    for (const ui::ToolControl& c : window->GetToolBar()->controls()) ids.push_back(c.id());
    EXPECT_EQ(ids, (std::vector<int>{T::kProperties, T::kFitHeight, T::kFitWidth, T::kNativeSize, T::kFind,
                                     T::kFindPrev, T::kFindNext, T::kPrevPage, T::kPageBox, T::kNextPage}));
    EXPECT_EQ(window->GetToolBar()->control(T::kProperties).tooltip(), "Document Properties");
    EXPECT_EQ(window->GetToolBar()->control(T::kFitWidth).tooltip(), "Fit Width");
    EXPECT_TRUE(window->GetToolBar()->control(T::kFitHeight).beginsGroup());
    EXPECT_TRUE(window->GetToolBar()->control(T::kPageBox).isRightAligned());
    // Nothing loaded: fit, paging and the page box are disabled; print has its reason.
    for (const int id : {T::kFitHeight, T::kPrevPage, T::kNextPage, T::kPageBox})
        EXPECT_FALSE(state(id).enabled) << id;
    // Must come before the states are read: with no print interface registered, each print command
    // has to be disabled and carry the reason as its prompt.
    cui::RegisterPrintUI(nullptr);
    for (const int id : {32975, 32976, 32977, 32978, 32979, 32980}) {
        const ui::CommandUI c = state(id);
        EXPECT_FALSE(c.enabled);
        EXPECT_EQ(c.prompt.value_or(""), cui::kPrintUnavailable);
    }
    EXPECT_FALSE(state(33023).enabled);
    EXPECT_TRUE(state(33021).enabled);
}

TEST_F(DocumentViewTest, ATextPackageOpensPagedWithFitAndPageBox) {
    window->Open(WriteTextPackage("letter", LetterText(12, 20)), "Letter");
    EXPECT_TRUE(window->IsLoaded());
    const int pages = window->PageCount();
    // Fatal because the page numbers below (7, 12 and 11) are written for a document of twelve
    // pages.
    ASSERT_EQ(pages, 12);
    // The native file was extracted into the package's temporary folder, gone with the package.
    EXPECT_FALSE(window->GetTempFolder().empty());
    EXPECT_FALSE(std::filesystem::exists(window->GetTempFolder()));

    // Fit: enabled, and each button checks itself and clears the other two.
    for (const int id : {T::kFitWidth, T::kNativeSize, T::kFitHeight}) {
        EXPECT_TRUE(state(id).enabled);
        // Each command leaves its button checked for the next round, so the inner loop also shows
        // that the earlier choice is cleared.
        ASSERT_TRUE(ui::sendCommand(*window, id));
        for (const int other : {T::kFitHeight, T::kFitWidth, T::kNativeSize})
            EXPECT_EQ(window->GetToolBar()->control(other).isChecked(), other == id) << id << " " << other;
    }

    // The page box: the current page written, "12a" beeps and restores, out-of-range numbers
    // bring the current page back, a page in range is gone to.
    ui::TestDriver driver;
    ASSERT_TRUE(state(T::kPageBox).enabled);
    EXPECT_EQ(pageBox().text(), "1");
    pageBox().setText("12a");
    // The notification code selects the path: kEditChange examines the text being typed, while the
    // same command without it, as used below, goes to the page.
    ui::sendCommand(*window, T::kPageBox, ui::notify::kEditChange);
    EXPECT_EQ(driver.beeps().size(), 1u);
    EXPECT_EQ(pageBox().text(), "1");
    // With twelve pages these are 0 and 13, the nearest values outside the range, so a limit that
    // is off by one shows at either end.
    for (const std::string& wrong : std::vector<std::string>{"0", std::to_string(pages + 1)}) {
        pageBox().setText(wrong);
        ui::sendCommand(*window, T::kPageBox);
        EXPECT_EQ(pageBox().text(), "1") << wrong;
        EXPECT_EQ(window->CurrentPage(), 1);
    }
    // A page in the middle, so that both Previous and Next must be enabled.
    pageBox().setText("7");
    ui::sendCommand(*window, T::kPageBox);
    EXPECT_EQ(window->CurrentPage(), 7);
    EXPECT_EQ(pageBox().text(), "7");
    EXPECT_TRUE(state(T::kPrevPage).enabled);
    EXPECT_TRUE(state(T::kNextPage).enabled);

    // Go to... through the dialog, to the last page: Next Page is disabled there.
    driver.onNextDialog([](ui::Dialog& dialog) {
        dialog.setItemText(CGoToPageDlg::kPageEdit, "12");
        dialog.control(ui::IDOK).click();
        return -1;
    });
    ui::sendCommand(*window, CVTContentUI::kGoTo);
    EXPECT_EQ(window->CurrentPage(), 12);
    EXPECT_FALSE(state(T::kNextPage).enabled);
    ui::sendCommand(*window, T::kPrevPage);
    EXPECT_EQ(window->CurrentPage(), 11);
}

TEST_F(DocumentViewTest, APictureShownByTheViewLeavesFitAndPagingDisabled) {
    gfx::Image picture(64, 48);
    picture.fill(gfx::rgb(200, 30, 30));
    const std::string png = (testsupport::makeTempDir("vt-png") / "picture.png").string();
    ASSERT_TRUE(picture.savePng(png));
    window->GetView().ViewFile(png);
    // The file class is read and the window's loaded step is run only after this wait. The test
    // calls OnDocumentLoaded itself because the file went straight to the view and not through
    // Open.
    window->GetView().WaitUntilDocumentLoaded();
    window->OnDocumentLoaded();
    const int fileClass = window->GetView().m_nFileClass;
    // The checks below are about file classes other than these five. A picture recognised as one
    // of them stops the test here and prints its class.
    ASSERT_TRUE(fileClass != 0 && fileClass != 1 && fileClass != 3 && fileClass != 11 && fileClass != 13)
        << fileClass;
    for (const int id :
         {T::kFitHeight, T::kFitWidth, T::kNativeSize, T::kPrevPage, T::kNextPage, T::kPageBox})
        EXPECT_FALSE(state(id).enabled) << id;
}

TEST_F(DocumentViewTest, HitsAreGreyHighlightsAndTextRequestsAnswer) {
    window->Open(WriteTextPackage("hits", "Alpha beta gamma\ndelta beta epsilon\n"), "Hits");
    // Offsets count from 0 and the newline takes one: "beta" starts at 6 in the first line and,
    // after the 17 characters of that line, at 17 + 6 = 23 in the second. Ends are exclusive,
    // hence 6 to 10 and 23 to 27 below.
    EXPECT_FALSE(window->HiliteTextHits({6, 23}, "beta"));
    EXPECT_EQ(window->GetTextRange(6, 10), "beta");
    EXPECT_EQ(window->GetWordsAfter(6, 1), window->GetView().GetWordsAfter(6, 1));
    EXPECT_TRUE(window->DisplayHit(3, 23, 27, 0, 0, 1));
    EXPECT_FALSE(window->HiliteImageHits({}, "beta"));
}

TEST_F(DocumentViewTest, FindFailuresAreShown) {
    ClientWnd find(&parent);
    ASSERT_TRUE(find.Create(gfx::Rect{0, 0, 600, 400}));
    ui::TestDriver driver;
    // Queues the dialog's answer, runs the find and returns the newest message box the driver
    // holds. The string is empty only if no box has been shown so far.
    auto findText = [&](const std::string& text) {
        answerFindWith(driver, text);
        find.OnEditFind();
        return driver.messageBoxes().empty() ? std::string() : driver.messageBoxes().back().text;
    };
    // Without a word index the user is told what can be searched.
    EXPECT_EQ(findText("wor*"),
              "This document has no word index, so \"wor*\" cannot be searched as a query. Type the words as "
              "they stand in the document, without operators or wildcards (AND, OR, &, *, !), to find them.");
    auto search = std::make_shared<CodeSearch>();
    search->result = static_cast<ESCResult>(24);
    find.client = search;
    EXPECT_EQ(findText("the"),
              "All of the search terms were common words so the search could not be performed");
    // The code is still 24, yet an empty text gets the general message: the wording depends on the
    // typed text as well as on the code.
    EXPECT_EQ(findText(""), "Error performing find in document");
    // The window shares this object, so the new code applies to the next find without setting
    // `client` again.
    search->result = static_cast<ESCResult>(7);
    EXPECT_EQ(findText("the"), "Error performing find in document");
    EXPECT_EQ(find.HitCount(), 0);
    EXPECT_EQ(find.NextHit(), -1);
}

// A text typed into the find box is found where it stands in a document, marks included, and
// each hit is the stretch found; a text that is not there is not found, even where its words
// or parts of them stand elsewhere. A query of the word index still goes to the word index.
TEST_F(DocumentViewTest, FindMeetsTheTypedTextAsItStands) {
    // The text is full of near misses. "39,347.20" also stands inside "139,347.20", "10" only
    // inside a time and a date, "six kilos" only after a hyphen, and "O'Brien" only with "'s"
    // attached; none of these partial places may count as a hit.
    const std::string text =
        "Invoice 12-A billed $39,347.20 on 04/10/2023 at 3:10 p.m.\n"
        "Mr. O'Brien's reply named 139,347.20 and\n"
        "twenty-six kilos, not thirty-six kilos.\n";
    ClientWnd find(&parent);
    ASSERT_TRUE(find.Create(gfx::Rect{0, 0, 600, 400}));
    find.Open(WriteTextPackage("typed", text), "Typed");
    find.GetView().WaitUntilDocumentLoaded();
    // Left at ESCR_SUCCESS with no rows, so a text sent to the word index ends as not found and
    // not as an error.
    auto search = std::make_shared<CodeSearch>();
    find.client = search;
    ui::TestDriver driver;
    // Turns a piece of the text into its start and one past its end. "$39,347.20" begins at 20 and
    // has ten characters, giving 20 to 30. `from` skips earlier occurrences, as for the second
    // "kilos".
    auto span = [&text](const std::string& shown, std::size_t from = 0) {
        const std::size_t at = text.find(shown, from);
        EXPECT_NE(at, std::string::npos) << shown;
        return std::pair<std::uint32_t, std::uint32_t>(static_cast<std::uint32_t>(at),
                                                       static_cast<std::uint32_t>(at + shown.size()));
    };
    const std::string notFound = "Finished searching the document. The search term was not found.";
    // Empty `spans` means no hit, and an empty `message` means that no box may appear. The typed
    // space in "and twenty-six kilos" has to meet a line break in the document.
    const struct {
        const char* typed;
        std::vector<std::pair<std::uint32_t, std::uint32_t>> spans;
        std::string message;
    } cases[] = {
        {"$39,347.20", {span("$39,347.20")}, ""},
        {"39,347.20", {span("39,347.20")}, ""},
        {"3:10 p.m.", {span("3:10 p.m.")}, ""},
        {"04/10/2023", {span("04/10/2023")}, ""},
        {"and twenty-six kilos", {span("and\ntwenty-six kilos")}, ""},
        {"kilos", {span("kilos"), span("kilos", text.find("thirty"))}, ""},
        {"10", {}, notFound},
        {"six kilos", {}, notFound},
        {"O'Brien", {}, notFound},
        // A query goes to the word index, which here finds nothing.
        {"kilos /5 invoice", {}, notFound},
    };
    for (const auto& c : cases) {
        answerFindWith(driver, c.typed);
        // The driver keeps the boxes of earlier cases, so the count taken here tells whether this
        // find showed one of its own.
        const std::size_t before = driver.messageBoxes().size();
        find.OnEditFind();
        EXPECT_EQ(find.Spans(), c.spans) << c.typed;
        EXPECT_EQ(find.HitCount(), static_cast<int>(c.spans.size())) << c.typed;
        const std::string message =
            driver.messageBoxes().size() > before ? driver.messageBoxes().back().text : std::string();
        EXPECT_EQ(message, c.message) << c.typed;
    }
}

TEST_F(DocumentViewTest, AnImagePackageFailsWithCodeOne) {
    const std::string folder = testsupport::makeTempDir("vt-image").string();
    const std::string tif = folder + "/page.tif";
    // Just the opening bytes of a TIFF, with no picture data behind them.
    testsupport::writeFile(tif, "II*\0");
    std::vector<std::string> images{tif};
    CPexAuxData record;
    record.m_strGUID = "img";
    const std::string pex = folder + "/img.pex";
    CPEXFileFactory::ConstructImagePEXFile(pex, &images, &record, 1, nullptr);
    try {
        window->Open(pex, "Image");
        // Reached only if Open returns normally; it records the failure and leaves the test.
        FAIL() << "opened";
    } catch (CPubContentOpenException* e) {
        EXPECT_EQ(e->m_nReason, 1);
        // The exception is thrown as a pointer, so the handler owns it and frees it once the
        // reason has been read.
        delete e;
    }
}

TEST_F(DocumentViewTest, LinksOpenOnlyWebAndMailAddressesAfterAsking) {
    std::vector<std::string> opened;
    // Records each address in place of launching it, so the test can tell exactly which links got
    // past the question.
    SetDesktopOpener([&](const std::string& url) {
        opened.push_back(url);
        return 0ul;
    });
    ui::TestDriver driver;
    // One Yes is queued and the first link uses it up; the second link gets the default answer.
    driver.answerNextMessageBox(plat::msgbox::IDYES);
    window->OnLinkClicked(0, 1, "https://example.org/a");
    ASSERT_EQ(driver.messageBoxes().size(), 1u);
    EXPECT_EQ(driver.messageBoxes()[0].text, "Open this link?\nhttps://example.org/a");
    // No is the default: Enter does not open.
    window->OnLinkClicked(0, 1, "http://example.org/b");
    // The last entry has a web scheme but no host, so the scheme alone does not make a link
    // openable. Each refusal must name the address in its message.
    for (const std::string& refused :
         std::vector<std::string>{"file:///bin/sh", "/usr/bin/x", "\\\\server\\share\\run.exe",
                                  "javascript:x()", "smb://server/share", "https:///etc/passwd"}) {
        window->OnLinkClicked(0, 1, refused);
        EXPECT_NE(driver.messageBoxes().back().text.find(refused), std::string::npos) << refused;
    }
    // This one comparison covers the declined link and all six refused ones: nothing but the first
    // address may have reached the opener.
    EXPECT_EQ(opened, (std::vector<std::string>{"https://example.org/a"}));
    EXPECT_TRUE(IsOpenableLink("mailto:clerk@example.org"));
    EXPECT_FALSE(IsOpenableLink("mailto:"));
    // The opener holds a reference to the local `opened`, which ends with this test, so it is
    // cleared here.
    SetDesktopOpener({});
}
