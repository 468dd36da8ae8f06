/*
 * Exercises CVTPrintHandler end to end: each test writes an exhibit package to a temporary
 * directory, opens it with a full-size or a condensed setup and checks what the handler reports,
 * draws, logs or raises. The fixture starts the document view, an image printer and a main window
 * before any handler is made, and takes down the view after the test body's handlers are gone. The
 * handler works on the setup it is given, so a test steers it by changing the fixture's setup.
 * Logged text can be checked only after the handler's scope has ended, because reading it ends the
 * logger.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

#include "devkit/VXException.h"
#include "devkit/VXLogger.h"
#include "docview/ViewerTech.h"
#include "docview/ViewerTechErrors.h"
#include "docview/ViewerTechInfoCreators.h"
#include "foundation/settings/KvoSettings.h"
#include "images/engine/tests/support/ImageFixtures.h"
#include "images/exhibits/PexAuxData.h"
#include "images/exhibits/WriterPEX.h"
#include "platform/docview/Docview.h"
#include "platform/gfx/DC.h"
#include "platform/gfx/PrintContext.h"
#include "platform/ui/Application.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/Window.h"
#include "platform/ui/frame/Desktop.h"
#include "platform/ui/print/PrintTestDriver.h"
#include "platform/ui/print/Printers.h"
#include "printing/PrintSetups.h"
#include "printing/content/VTPrintHandler.h"
#include "printing/tests/PrintTestSupport.h"
#include "printstyles/HdrFtr.h"
#include "printstyles/TxPS.h"
#include "tools/testsupport/TestEnvironment.h"

namespace gfx = plat::gfx;
namespace ui = plat::ui;
namespace print = plat::ui::print;
namespace fs = std::filesystem;

namespace {

// The log of one test at debug level; text() ends it. The logger starts afresh on the test's
// own file.
class LogCapture {
public:
    LogCapture() : m_path(testsupport::testRoot() / "vtprint.log") {
        CVXLogger::Reset();  // a logger of its own, whatever earlier tests did with it
        CVXLogger::InitLoggerWithLogFileName(m_path.c_str(), CVXLogger::k_nMaxFileSize, 1, false);
        CVXLogger::GetLogger()->SetLogLevel(0);
    }
    // Destroying the logger before the read ends its hold on the file, so call this once and last:
    // anything logged afterwards is not in the returned text.
    std::string text() {
        CVXLogger::Destroy();
        return testsupport::readFile(m_path);
    }

private:
    fs::path m_path;
};

// Holds what a handler needs around it, plus builders for exhibits and a helper that prints
// sheets. Handlers are locals of the test bodies, so they are destroyed before TearDown closes the
// document view.
class VTPrintHandlerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Created first, so that messages from the set-up steps below go to this test's log too.
        log = std::make_unique<LogCapture>();
        ui::ensureApplication();
        SetKvoSettingsKey(kOrvikZevudezirSettingsKey);
        ASSERT_TRUE(ViewerTechInit());
        dir = testsupport::makeTempDir("vtprint");
        print::PrinterInfo p;
        p.name = "Image 100";
        p.device = printtest::printerSpec(100);
        printers.addImagePrinter(p);
        print::setDefaultPrinter(p.name);
        SetPrintTheme(nullptr);
        // No sheets are set apart as full size at the start or end, so a condensed sheet count is
        // simply the pages divided by the grid, rounded up.
        for (CTxPS* s : {&full, &condensed}) {
            s->m_nStartFullSized = 0;
            s->m_nEndFullSized = 0;
            s->m_nWhichCondensed = 0;
            s->m_nPageNumInMargin = 1;
        }
        // With notes off, both columns hold transcript pages: 2 x 2 gives four pages a sheet.
        condensed.m_nTranscriptColumns = 2;
        condensed.m_nTranscriptRows = 2;
        condensed.m_nNotesMode = 0;
        ASSERT_TRUE(main.create(ui::WindowKind::TopLevel, gfx::Rect{0, 0, 400, 300}, "Main"));
        main.show();
        // A handler takes its parent from here when it is constructed, so this must be set before
        // a test makes one.
        ui::setMainWindow(&main);
    }
    void TearDown() override {
        // Cleared while the window still exists: the fixture's members, main among them, are
        // destroyed only after TearDown.
        ui::setMainWindow(nullptr);
        SetPrintTheme(nullptr);
        ViewerTechDeInit();
        SetKvoSettingsKey("");
    }

    std::string write(const std::string& name, const std::string& bytes) {
        testsupport::writeFile(dir / name, bytes);
        return (dir / name).string();
    }
    // A text document of `pages` pages (a form feed starts a page).
    std::string textDocument(const std::string& name, int pages) {
        // The form feed goes between pages, not after the last: three pages have two form feeds,
        // and the file does not end in an empty fourth page.
        std::string text;
        for (int i = 1; i <= pages; ++i) {
            if (i > 1) text += '\f';
            text += "Page " + std::to_string(i) + " of the statement.\n";
        }
        return write(name, text);
    }
    // A text exhibit of the documents with the first one's page information.
    std::string exhibit(const std::string& name, const std::vector<std::string>& documents) {
        const std::string pageInfo = (dir / (name + ".pageml.xml")).string();
        CViewerTechPageInfoCreator creator(false);
        creator.CreatePageInfo(documents.front(), pageInfo);
        CPexAuxData record;
        record.m_bIsImage = false;
        // The entries form a chain in which each owns the next and first owns the head; last only
        // points at the tail, so that appending needs no walk.
        std::unique_ptr<CAddFilePEX> first;
        CAddFilePEX* last = nullptr;
        for (const std::string& d : documents) {
            auto entry = std::make_unique<CAddFilePEX>();
            entry->m_strSource = d;
            entry->m_strFileName = fs::path(d).filename().string();
            // Taken before the move below, which leaves entry null.
            CAddFilePEX* raw = entry.get();
            if (last)
                last->m_pNext = std::move(entry);
            else
                first = std::move(entry);
            last = raw;
        }
        CAddFilePEX pageML;
        pageML.m_strSource = pageInfo;
        pageML.m_strFileName = "PAGEML.xml";
        const std::string path = (dir / name).string();
        CWriterPEX writer;
        // EXPECT rather than ASSERT, because gtest's fatal checks return without a value and so
        // cannot be used in a function that returns a string.
        EXPECT_TRUE(writer.WritePEX(path.c_str(), &record, first.get(), nullptr, nullptr, &pageML));
        return path;
    }
    // Draws the sheets on a 100 dpi image printer.
    void drawSheets(CVTPrintHandler& handler, std::initializer_list<int> sheets) {
        // Paginates for this printer before drawing, then adds one image per sheet to cells, which
        // is not cleared between calls. A fatal check here leaves only this helper, not the
        // calling test.
        auto jobs = std::make_shared<gfx::ImageJobLog>();
        auto dc = gfx::PrintContext::forImages(printtest::printerSpec(100), gfx::JobSettings{}, jobs);
        handler.Paginate(nullptr, *dc);
        ASSERT_TRUE(dc->startDoc(gfx::DocInfo{"document", ""}));
        for (int sheet : sheets) {
            dc->startPage();
            ASSERT_TRUE(handler.OnDrawPage(*dc, *dc, sheet, 2.0f, false, 1));
            // Read while the page is still open, and after drawing, when the print rectangle is
            // that of the cell drawn last.
            cells.push_back(dc->readPixels(handler.GetPrintRect()));
            dc->endPage();
        }
        dc->endDoc();
        ASSERT_FALSE(jobs->jobs.empty());
        EXPECT_EQ(jobs->jobs.back().pages.size(), sheets.size());
    }

    // Declared first and so destroyed last, after the windows and setups below.
    std::unique_ptr<LogCapture> log;
    print::PrintTestDriver printers;
    ui::TestDriver driver;
    ui::Window main;
    fs::path dir;
    // Must stay above the two setups, whose constructors take it.
    CHdrFtr hdrFtr{"", "", ""};
    CDocumentPS full{hdrFtr, "", "", "", false};
    CDocumentPS condensed{hdrFtr, "", "", "", true};
    // What each sheet's last cell holds.
    std::vector<gfx::Image> cells;
};

// The second document is present but has no bytes, so the condensed setup cannot use it: the
// handler keeps the first document and logs the exhibit's path.
TEST_F(VTPrintHandlerTest, AnEmptySecondDocumentFallsBackToTheFirstWithTheWarning) {
    const std::string path =
        exhibit("research.pex", {textDocument("statement.txt", 6), write("condensed.txt", "")});
    {
        // The inner scope ends the handler before the log is closed and read.
        CVTPrintHandler handler(1, path, &condensed);
        EXPECT_FALSE(handler.UsesSecondRtf());
        EXPECT_EQ(fs::path(handler.GetRtfPath()).filename(), "p0.txt");
        EXPECT_EQ(handler.GetTranscriptPageCount(), 6);
        EXPECT_EQ(handler.GetPrintType(), 17);
        // The first document under the condensed layout: four pages a sheet.
        auto ic = gfx::DC::information(printtest::printerSpec(100));
        // Six pages at four a sheet: 6 / 4 rounds up to 2 sheets.
        EXPECT_EQ(handler.Paginate(nullptr, ic), 2);
        drawSheets(handler, {0});
        std::vector<int> drawn = handler.GetDrawnPages();
        // Sorted so that the check covers which pages the first sheet holds, not the order in
        // which its cells are filled.
        std::sort(drawn.begin(), drawn.end());
        EXPECT_EQ(drawn, (std::vector<int>{0, 1, 2, 3}));
    }
    const std::string text = log->text();
    EXPECT_NE(text.find("CVTPrintHandler::Open() - Defective research file (" + path +
                        ") contains 0-byte second rtf"),
              std::string::npos)
        << text;
}

// The documents differ in length, 2 and 3 pages, so the page count tells which one was opened.
TEST_F(VTPrintHandlerTest, TheSecondDocumentPrintsOnePagePerSheetWithItsOwnPageInformation) {
    const std::string path =
        exhibit("research2.pex", {textDocument("statement.txt", 2), textDocument("condensed.txt", 3)});
    CVTPrintHandler handler(1, path, &condensed);
    ASSERT_TRUE(handler.UsesSecondRtf());
    EXPECT_TRUE(fs::exists(fs::path(handler.GetRtfPath()).parent_path() / "PAGEML1.xml"));
    EXPECT_EQ(handler.GetTranscriptPageCount(), 3);
    auto ic = gfx::DC::information(printtest::printerSpec(100));
    // The 2 x 2 grid would put three pages on one sheet; three sheets show that it is not applied
    // to the second document.
    EXPECT_EQ(handler.Paginate(nullptr, ic), 3);
    bool fullSize = false;
    // Sheets and pages both count from 0, so the third sheet starts at page 2 and is reported as
    // full size despite the condensed setup.
    EXPECT_EQ(handler.GetSheetFirstPage(2, &fullSize), 2);
    EXPECT_TRUE(fullSize);

    // A full-size setup takes the first document.
    CVTPrintHandler plain(1, path, &full);
    EXPECT_FALSE(plain.UsesSecondRtf());
    EXPECT_EQ(plain.GetTranscriptPageCount(), 2);
    EXPECT_EQ(plain.GetPrintType(), 16);
}

TEST_F(VTPrintHandlerTest, ZoomStepsByTenBetweenTenAndTwoThousand) {
    const std::string path = exhibit("zoom.pex", {textDocument("zoom.txt", 1)});
    CVTPrintHandler handler(1, path, &full);
    // Zero stands for best fit, and stepping from it counts from 100: in gives 110, out gives 90.
    // Results are held to the limits: 15 out would be 5 and becomes 10, 1995 in would be 2005 and
    // becomes 2000.
    const struct {
        int from;
        bool in;
        int to;
    } cases[] = {{0, true, 110},     {0, false, 90},     {15, false, 10}, {10, false, 10},
                 {1995, true, 2000}, {2000, true, 2000}, {300, true, 310}};
    for (const auto& c : cases) {
        // Written to the setup after the handler was built; the handler reads and stores the zoom
        // there, so it sees the change at once.
        full.m_nZoomPercent = c.from;
        EXPECT_EQ(handler.IsBestFit(), c.from == 0);
        if (c.in)
            handler.ZoomIn();
        else
            handler.ZoomOut();
        EXPECT_EQ(full.m_nZoomPercent, c.to) << c.from << (c.in ? " in" : " out");
    }
    // The last case left the zoom at 310, so this call really has to bring best fit back.
    handler.BestFit();
    EXPECT_TRUE(handler.IsBestFit());
}

TEST_F(VTPrintHandlerTest, PrintingTheLastPageDrawsThatPageAlone) {
    const std::string path = exhibit("long.pex", {textDocument("long.txt", 12)});
    CVTPrintHandler handler(1, path, &full);
    ASSERT_EQ(handler.GetTranscriptPageCount(), 12);
    EXPECT_TRUE(handler.IsDrawingBegun());
    // The document-view window is a child of the main window that never shows.
    EXPECT_EQ(handler.parent(), &main);
    EXPECT_FALSE(handler.isVisible());
    // Sheet 11 is the twelfth page, counted from 0. The drawn list must hold it alone, so none of
    // the eleven pages before it was drawn on the way.
    drawSheets(handler, {11});
    EXPECT_EQ(handler.GetDrawnPages(), (std::vector<int>{11}));
    ASSERT_EQ(cells.size(), 1u);
    // The page's text is drawn inside the cell: dark pixels in its upper part.
    const gfx::Image& cell = cells[0];
    // Counts dark pixels in the top quarter only, where the page's single line of text falls; more
    // than 20 are asked for, so a few stray dots do not pass.
    int dark = 0;
    for (int y = 0; y < cell.height() / 4; ++y)
        for (int x = 0; x < cell.width(); ++x)
            if ((cell.pixel(x, y) & 0xFF) < 0x80) ++dark;
    EXPECT_GT(dark, 20);
}

TEST_F(VTPrintHandlerTest, AWideCellKeepsTheLetterPageCentredAtFullHeight) {
    const std::string path = exhibit("wide.pex", {textDocument("wide.txt", 1)});
    CVTPrintHandler handler(1, path, &full);
    auto dc = gfx::DC::information(printtest::printerSpec(100));
    // In the wide case 500 / 1294 gives a scale of about 0.386, so the width is 386; the 614 left
    // over is split into 307 a side, giving 407 to 793. In the narrow case 100 wide needs only 129
    // of the 400 height, so nothing is scaled.
    const struct {
        gfx::Rect cell;
        gfx::Rect target;
    } cases[] = {
        // 1000 wide would be 1294 tall: scaled to 500 tall, 386 wide, centred.
        {gfx::Rect{100, 50, 1100, 550}, gfx::Rect{407, 50, 793, 550}},
        // A narrow cell keeps its rectangle.
        {gfx::Rect{0, 0, 100, 400}, gfx::Rect{0, 0, 100, 400}},
    };
    for (const auto& c : cases) {
        handler.SetPrintRect(c.cell);
        // One context serves as both output and printer, so converting the rectangle leaves its
        // numbers unchanged and they can be compared directly.
        handler.DrawDocumentPage(0, dc, dc);
        const SVTDrawPage& r = handler.GetLastDrawRecord();
        // The record stores top before left, unlike Rect, so the sides are picked by name.
        EXPECT_EQ((gfx::Rect{r.left, r.top, r.right, r.bottom}), c.target);
        // The record's fields add up to 72 bytes with four-byte pointers. With wider pointers
        // sizeof gives more, so the fixed number is what is checked.
        EXPECT_EQ(r.size, 72u);
        EXPECT_EQ(r.page, 0u);
        EXPECT_EQ(r.unitsPerInch, 1440u);
        EXPECT_EQ(r.pageWidth, 12240u);
        EXPECT_EQ(r.pageHeight, 15840u);
        EXPECT_EQ(r.output, &dc);
        EXPECT_EQ(r.format, &dc);
    }
}

TEST_F(VTPrintHandlerTest, ADrawingErrorIsLoggedWithItsNameAndDescription) {
    const std::string path = exhibit("short.pex", {textDocument("short.txt", 1)});
    {
        CVTPrintHandler handler(1, path, &full);
        auto dc = gfx::DC::information(printtest::printerSpec(100));
        handler.SetPrintRect(gfx::Rect{0, 0, 850, 1100});
        // The document has one page, so page 7 does not exist. The call returns normally: the
        // failure shows only in the log and in the drawn list, which stays empty.
        handler.DrawDocumentPage(7, dc, dc);  // past the last page
        EXPECT_TRUE(handler.GetDrawnPages().empty());
    }
    const std::string text = log->text();
    const std::string line = "VT rendering error: " + GetViewerTechErrorText(plat::docview::kNoPage) + " " +
                             GetViewerTechErrorDetails(plat::docview::kNoPage);
    EXPECT_NE(text.find(line), std::string::npos) << text;
}

// The package itself is valid and is written successfully; it is refused because it holds a
// picture and no text document.
TEST_F(VTPrintHandlerTest, AnImageExhibitIsRefused) {
    const std::string picture = (dir / "page.png").string();
    ASSERT_TRUE(imgtest::writeRaster(picture, 8, 0));
    CPexAuxData record;
    record.m_bIsImage = true;
    CAddFilePEX page;
    page.m_strSource = picture;
    page.m_strFileName = "page.png";
    const std::string path = (dir / "image.pex").string();
    CWriterPEX writer;
    ASSERT_TRUE(writer.WritePEX(path.c_str(), &record, &page, nullptr, nullptr, nullptr));
    try {
        CVTPrintHandler handler(1, path, &full);
        FAIL() << "an image exhibit was opened as a document";
    } catch (CVXException* e) {
        // The exception arrives as a pointer that the catcher owns, so its text is read before the
        // delete.
        EXPECT_EQ(e->GetError(),
                  "Could not open PEX file '" + path + "'. It did not contain a valid text file.");
        delete e;
    }
}

}  // namespace
namespace {

// An RTF document exhibit with a control word of 10 MB is refused by printing as by opening: the
// document's bounds refuse it before any conversion runs, full size and condensed (where the
// second document of the exhibit is printed), so that no print waits for the converter's limit.
TEST_F(VTPrintHandlerTest, AnRtfExhibitBeyondTheDocumentBoundsIsRefusedBeforeConversion) {
    const std::string hostile = write("word.rtf", "{\\rtf1\\ansi \\" + std::string(10 << 20, 'a') + " x}");
    const std::string pageInfo = (dir / "hostile.pageml.xml").string();
    // The exhibit helper would build page information from the first document, here the oversized
    // one. Taking it from a plain three-page text instead means that file is first opened by the
    // handler under test.
    CViewerTechPageInfoCreator(false).CreatePageInfo(textDocument("statement.txt", 3), pageInfo);
    CPexAuxData record;
    record.m_bIsImage = false;
    auto first = std::make_unique<CAddFilePEX>();
    first->m_strSource = hostile;
    first->m_strFileName = "word.rtf";
    // The second document has content, so the condensed setup does not fall back to the first and
    // has to refuse this one itself.
    first->m_pNext = std::make_unique<CAddFilePEX>();
    first->m_pNext->m_strSource = hostile;
    first->m_pNext->m_strFileName = "condensed.rtf";
    CAddFilePEX pageML;
    pageML.m_strSource = pageInfo;
    pageML.m_strFileName = "PAGEML.xml";
    const std::string path = (dir / "hostile.pex").string();
    CWriterPEX writer;
    ASSERT_TRUE(writer.WritePEX(path.c_str(), &record, first.get(), nullptr, nullptr, &pageML));
    for (CTxPS* setup : {static_cast<CTxPS*>(&full), static_cast<CTxPS*>(&condensed)}) {
        SCOPED_TRACE(setup == &full ? "full size" : "condensed");
        // Set only in the catch block and checked after it, so a handler that opens without
        // raising fails the test.
        bool refused = false;
        try {
            CVTPrintHandler handler(1, path, setup);
        } catch (CVXException* e) {
            refused = true;
            EXPECT_EQ(e->GetError(), "Error: Invalid File.");
            delete e;
        }
        EXPECT_TRUE(refused);
        // The general message above would fit other invalid files; the view's details must name
        // the control word, which shows that this bound caused the refusal.
        EXPECT_NE(plat::docview::errorDetails().find("control word"), std::string::npos)
            << plat::docview::errorDetails();
    }
}

}  // namespace
