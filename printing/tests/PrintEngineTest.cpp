/*
 * Runs the print engine against printers that keep each sheet as a picture, and against the PDF
 * printer, then compares the sheets, message boxes and settings left behind. Choices set on an
 * engine take effect in two steps: CreatePrinterContext divides copies, collation and duplex
 * between the device settings and the engine, and PrintPages then sends the pages through
 * DrawPage, repeating and ordering them as the engine's share demands. The last printer error is
 * kept by the class, not by an engine, so it carries over from one object to the next. Answers to
 * dialogs are queued before the call that opens them.
 */
#include <gtest/gtest.h>
#include <poppler-qt6.h>

#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "controllers/core/AppManager.h"
#include "devkit/VXException.h"
#include "foundation/settings/KvoSettings.h"
#include "platform/gfx/PrintContext.h"
#include "platform/ui/Application.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/Window.h"
#include "platform/ui/dialogs/FileDialog.h"
#include "platform/ui/print/PrintDialog.h"
#include "platform/ui/print/PrintTestDriver.h"
#include "printing/PrintEngine.h"
#include "tools/testsupport/TestEnvironment.h"

namespace gfx = plat::gfx;
namespace ui = plat::ui;
namespace print = plat::ui::print;

namespace {

constexpr const char* kPdfPrinter = "Corvane Software Suite PDF Printer";
// Shown when DrawPage returns false. A cancelled run also returns 0 but shows no box, so the box
// is what tells the two apart.
constexpr const char* kFailedJob =
    "Insufficient disk space or memory to complete the print job, or the printer is not available.";

// An engine whose pages mark themselves: page n fills a corner with red n, so that the image
// printer's pages tell which page each sheet holds (a blank sheet has no mark).
class RecordingEngine : public CPrintEngine {
public:
    // Called after the page is marked, with an index from 0, so index 2 is page 3. Returning false
    // reports a failed page; when this is empty, the pages succeed.
    std::function<bool(int index)> onDraw;

    bool DrawPage(gfx::PrintContext* dc, int index, int, int) override {
        // One is added so that the first page has a red of 1: sheets() takes a red of 0 for a
        // blank.
        dc->fillRect(gfx::Rect{0, 0, 8, 8}, gfx::rgb(index + 1, 0, 0));
        return onDraw ? onDraw(index) : true;
    }
    void set(int copies, int collate, int manual, int reverse, int duplexMode, int forceDuplex = 0) {
        m_nCopies = copies;
        m_nCollate = collate;
        m_nManualDuplex = manual;
        m_nReverseBackPages = reverse;
        m_nDuplexMode = duplexMode;
        m_nForceDuplex = forceDuplex;
    }
    // Overrides for CreatePrinterContext: multi keeps the copies with the engine even on a printer
    // that makes them, single gives them to the device even on one that doesn't, and manualToReal
    // turns manual duplex into the printer's own where it has it.
    void setSends(int multi, int single, int manualToReal) {
        m_nForceMultiSend = multi;
        m_nForceSingleSend = single;
        m_nManualToRealDuplex = manualToReal;
    }
    using CPrintEngine::SetPrinterError;
    // These show what the engine has kept for itself: once the device takes the copies, the
    // engine's count is 1 and its collation 0.
    int copies() const { return m_nCopies; }
    int collate() const { return m_nCollate; }
    int manual() const { return m_nManualDuplex; }
    int reverse() const { return m_nReverseBackPages; }
    int duplexMode() const { return m_nDuplexMode; }
    ui::Dialog* progress() const { return m_hProgress; }
};

class PrintEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui::ensureApplication();
        // Save and Load work below this key, which keeps the values the tests store apart from
        // those under other keys.
        SetKvoSettingsKey("SOFTWARE\\Tessaly\\Printing Test");
    }

    // Registers a printer with the given abilities and returns the log it fills, to be read after
    // a run. At 100 dots per inch the paper of 850 by 1100 is 8.5 by 11 inches, and a margin of 25
    // on each side leaves 800 by 1050 to print on.
    std::shared_ptr<gfx::ImageJobLog> addPrinter(const std::string& name, bool duplex, bool copies,
                                                 bool collate) {
        print::PrinterInfo p;
        p.name = name;
        p.canDuplex = duplex;
        p.canCopies = copies;
        p.canCollate = collate;
        p.device.dpiX = p.device.dpiY = 100;
        p.device.paper = gfx::Size{850, 1100};
        p.device.offset = gfx::Point{25, 25};
        p.device.printable = gfx::Size{800, 1050};
        return printers.addImagePrinter(p);
    }

    // Each job's sheets as page numbers, "_" for a blank, jobs separated by " | ".
    static std::string sheets(const gfx::ImageJobLog& log) {
        std::string text;
        for (const gfx::ImageJob& job : log.jobs) {
            if (!text.empty()) text += " | ";
            std::string pages;
            for (const gfx::Image& page : job.pages) {
                if (!pages.empty()) pages += ",";
                const gfx::Color mark = page.pixel(2, 2);
                // A white sheet fails on green and blue, and a black one on red, so both read as
                // blank.
                const bool marked = gfx::greenOf(mark) == 0 && gfx::blueOf(mark) == 0 && gfx::redOf(mark) > 0;
                pages += marked ? std::to_string(gfx::redOf(mark)) : "_";
            }
            text += pages;
        }
        return text;
    }

    print::PrintTestDriver printers;
    ui::TestDriver driver;
};

TEST_F(PrintEngineTest, PagesGoOutInTheOrderOfDuplexCopiesAndCollation) {
    // With manual duplex and five pages the backs go first as one job: 2, 4 and a blank to pair
    // with page 5. After the prompt the fronts 1, 3, 5 follow as a second job. Reverse turns the
    // backs round, to blank, 4, 2. A single page has no back to print, so there is no prompt and
    // one job.
    const struct {
        const char* name;
        bool printerDuplex;
        // In duplex the unit that is repeated is the sheet, not the page: two uncollated copies of
        // three pages give 1,2 twice and then 3 with its blank twice. Collated copies repeat the
        // whole set, and the blank after 3 keeps the second copy's page 1 off the back of the
        // first copy.
        int pages, copies, collate, manual, reverse, duplexMode, forceDuplex;
        const char* sheets;
        std::size_t prompts;
    } cases[] = {
        {"manual duplex forward", false, 5, 1, 0, 1, 0, 0, 0, "2,4,_ | 1,3,5", 1},
        {"manual duplex reverse", false, 5, 1, 0, 1, 1, 0, 0, "_,4,2 | 1,3,5", 1},
        {"long edge, two copies uncollated", true, 3, 2, 0, 0, 0, 1, 0, "1,2,1,2,3,_,3,_", 0},
        {"forced duplex, two collated copies", false, 3, 2, 1, 0, 0, 0, 1, "1,2,3,_,1,2,3,_", 0},
        {"one page with manual duplex", false, 1, 1, 0, 1, 0, 0, 0, "1", 0},
        {"two uncollated copies on a simplex printer", false, 2, 2, 0, 0, 0, 0, 0, "1,1,2,2", 0},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = "Printer " + std::to_string(++n);
        auto log = addPrinter(name, c.printerDuplex, false, false);
        RecordingEngine engine;
        engine.set(c.copies, c.collate, c.manual, c.reverse, c.duplexMode, c.forceDuplex);
        print::PrinterSettings devMode;
        auto dc = engine.CreatePrinterContext(name, devMode);
        ASSERT_TRUE(dc);
        // The driver collects boxes over the whole test, so each case counts from here.
        const std::size_t boxes = driver.messageBoxes().size();
        // The result is 1 for a finished run and 0 for one that was cancelled or failed.
        EXPECT_EQ(engine.PrintPages(nullptr, "Deposition", dc.get(), 1, c.pages, 1, 1, 0), 1);
        EXPECT_EQ(sheets(*log), c.sheets);
        ASSERT_EQ(driver.messageBoxes().size() - boxes, c.prompts);
        if (c.prompts) {
            EXPECT_EQ(driver.messageBoxes().back().caption, "Manual Duplex Printing");
            EXPECT_EQ(
                driver.messageBoxes().back().text,
                "Please remove all the printed pages from the printer's output tray, and return them to "
                "the top of the paper tray.");
            EXPECT_EQ(driver.messageBoxes().back().buttons(), plat::msgbox::MB_OKCANCEL);
        }
        for (const gfx::ImageJob& job : log->jobs) EXPECT_TRUE(job.ended && !job.aborted);
    }
}

TEST_F(PrintEngineTest, ReductionPostedWhileAPagePrintsStopsTheRunAtTheNewLastPage) {
    auto log = addPrinter("Laser", false, false, false);
    RecordingEngine engine;
    engine.onDraw = [](int index) {
        // Index 39 is page 40. Taking 10 off the last page, 50, gives 40, the page being drawn, so
        // the run ends after it and still counts as finished. The reduction is posted through the
        // class, so the drawing code needs no engine.
        if (index == 39) CPrintEngine::PostPageRangeReduction(10);
        return true;
    };
    print::PrinterSettings devMode;
    auto dc = engine.CreatePrinterContext("Laser", devMode);
    EXPECT_EQ(engine.PrintPages(nullptr, "Index", dc.get(), 1, 50, 1, 1, 0), 1);
    ASSERT_EQ(log->jobs.size(), 1u);
    EXPECT_EQ(log->jobs[0].pages.size(), 40u);
}

TEST_F(PrintEngineTest, CancelAbortsSilentlyAndAFailedPageAbortsAndIsReported) {
    auto log = addPrinter("Laser", false, false, false);
    ui::Window owner;
    ASSERT_TRUE(owner.create(ui::WindowKind::TopLevel, gfx::Rect{0, 0, 400, 300}, "Owner"));
    RecordingEngine engine;
    print::PrinterSettings devMode;
    auto dc = engine.CreatePrinterContext("Laser", devMode);
    engine.onDraw = [&](int index) {
        // The page itself still returns true, so it is the click during page 3 that ends the run.
        if (index == 2) engine.progress()->control(ui::IDCANCEL).click();
        return true;
    };
    EXPECT_EQ(engine.PrintPages(&owner, "Deposition", dc.get(), 1, 6, 1, 1, 0), 0);
    ASSERT_EQ(log->jobs.size(), 1u);
    EXPECT_TRUE(log->jobs[0].aborted);
    EXPECT_TRUE(driver.messageBoxes().empty());
    EXPECT_TRUE(owner.isEnabled());  // the progress dialog is gone

    // Page 2 fails. The context is the same one that carried the aborted job, and it starts a
    // second job without being made again.
    engine.onDraw = [](int index) { return index != 1; };
    EXPECT_EQ(engine.PrintPages(&owner, "Deposition", dc.get(), 1, 6, 1, 1, 0), 0);
    ASSERT_EQ(log->jobs.size(), 2u);
    EXPECT_TRUE(log->jobs[1].aborted);
    ASSERT_EQ(driver.messageBoxes().size(), 1u);
    EXPECT_EQ(driver.messageBoxes()[0].text, kFailedJob);
    EXPECT_EQ(driver.messageBoxes()[0].caption, RqxGetAppName());
    EXPECT_EQ(driver.messageBoxes()[0].icon(), plat::msgbox::MB_ICONERROR);

    // Cancel at the manual-duplex prompt ends the run without a word.
    engine.onDraw = nullptr;
    engine.set(1, 0, 1, 0, 0);
    // The answer is queued first because the prompt comes up inside PrintPages, between the backs
    // and the fronts.
    driver.answerNextMessageBox(ui::IDCANCEL);
    EXPECT_EQ(engine.PrintPages(nullptr, "Deposition", dc.get(), 1, 4, 1, 1, 0), 0);
    EXPECT_EQ(driver.messageBoxes().size(), 2u);  // only the prompt
    EXPECT_TRUE(log->jobs.back().aborted || log->jobs.back().ended);
}

TEST_F(PrintEngineTest, ExceptionsWhilePrintingAreShownAndAbortTheJob) {
    auto log = addPrinter("Laser", false, false, false);
    RecordingEngine engine;
    print::PrinterSettings devMode;
    auto dc = engine.CreatePrinterContext("Laser", devMode);
    // An exception with a message is shown in its own words; the int thrown in the next run
    // carries no text and gets the general message. Both are caught before PrintPages returns,
    // which then gives 0 and leaves the job aborted.
    engine.onDraw = [](int index) -> bool {
        if (index == 1)
            ThrowVXExceptionFn(2, "The page cannot be laid out.", nullptr, __FILE__, __LINE__, false);
        return true;
    };
    EXPECT_EQ(engine.PrintPages(nullptr, "Deposition", dc.get(), 1, 3, 1, 1, 0), 0);
    engine.onDraw = [](int index) -> bool {
        if (index == 0) throw 42;
        return true;
    };
    EXPECT_EQ(engine.PrintPages(nullptr, "Deposition", dc.get(), 1, 3, 1, 1, 0), 0);
    ASSERT_EQ(driver.messageBoxes().size(), 2u);
    EXPECT_EQ(driver.messageBoxes()[0].text, "The page cannot be laid out.");
    EXPECT_EQ(driver.messageBoxes()[1].text, "Unexpected unknown exception during print preview");
    for (const auto& box : driver.messageBoxes()) EXPECT_EQ(box.icon(), plat::msgbox::MB_ICONERROR);
    ASSERT_EQ(log->jobs.size(), 2u);
    EXPECT_TRUE(log->jobs[0].aborted && log->jobs[1].aborted);

    // A default printer that cannot be reached gives no context and error 6.
    print::setDefaultPrinter("Ghost");
    EXPECT_FALSE(CPrintEngine::GetDefaultPrinterIC(nullptr, nullptr, &engine));
    EXPECT_EQ(CPrintEngine::GetLastPrinterError(), 6);
    EXPECT_EQ(CPrintEngine::GetCurrentPrinterName(), "Ghost");
}

TEST_F(PrintEngineTest, CopiesAndCollationGoToThePrinterOnlyWhenItMakesThem) {
    addPrinter("Copier", true, true, true);
    addPrinter("Stacker", false, true, false);
    addPrinter("Plain", false, false, false);
    // The copies are made on one side and the other is left at 1, so the product stays what was
    // asked for: 5 x 1 or 1 x 5. Stacker can copy but not collate, so four collated copies stay
    // with the engine; uncollated, the same four go to the device. For one copy collation has no
    // meaning and is dropped on both sides.
    const struct {
        const char* name;
        const char* printer;
        int copies, collate, multi, single;
        int deviceCopies;
        bool deviceCollate;
        int engineCopies, engineCollate;
    } cases[] = {
        {"five collated copies on a copier", "Copier", 5, 1, 0, 0, 5, true, 1, 0},
        {"force multiple sends", "Copier", 5, 1, 1, 0, 1, false, 5, 1},
        {"force single send on a plain printer", "Plain", 3, 1, 0, 1, 3, true, 1, 0},
        {"collation asked of a printer that cannot", "Stacker", 4, 1, 0, 0, 1, false, 4, 1},
        {"uncollated copies on a stacker", "Stacker", 4, 0, 0, 0, 4, false, 1, 0},
        {"one copy", "Copier", 1, 1, 0, 0, 1, false, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingEngine engine;
        engine.set(c.copies, c.collate, 0, 0, 0);
        engine.setSends(c.multi, c.single, 0);
        print::PrinterSettings devMode;
        auto dc = engine.CreatePrinterContext(c.printer, devMode);
        ASSERT_TRUE(dc);
        EXPECT_EQ(devMode.copies, c.deviceCopies);
        EXPECT_EQ(devMode.collate, c.deviceCollate);
        EXPECT_EQ(engine.copies(), c.engineCopies);
        EXPECT_EQ(engine.collate(), c.engineCollate);
    }
}

TEST_F(PrintEngineTest, DuplexDecisionsAndTheirSavedValues) {
    addPrinter("Duplexer", true, false, false);
    addPrinter("Simplex", false, false, false);
    RecordingEngine engine;
    engine.set(1, 0, 1, 1, 0);
    // The third override is on and the printer can duplex, so manual duplex 1 becomes duplex mode
    // 1 with manual 0, and the device is set to its long edge.
    engine.setSends(0, 0, 1);
    print::PrinterSettings devMode;
    ASSERT_TRUE(engine.CreatePrinterContext("Duplexer", devMode));
    EXPECT_EQ(engine.duplexMode(), 1);
    EXPECT_EQ(engine.manual(), 0);
    EXPECT_EQ(devMode.duplex, gfx::Duplex::LongEdge);
    engine.Save();
    RecordingEngine reader;
    // These values differ from the saved 0, 1, 1 for manual, reverse and mode, so a Load that
    // changed nothing would show.
    reader.set(1, 0, 1, 0, 2);
    reader.CreatePrinterContext("Duplexer", devMode);  // makes it the current printer
    reader.Load();
    EXPECT_EQ(reader.manual(), 0);
    EXPECT_EQ(reader.reverse(), 1);
    EXPECT_EQ(reader.duplexMode(), 1);

    RecordingEngine simplex;
    simplex.set(1, 0, 0, 0, 1);
    // Asking a printer without duplex for it gives no context at all; the engine does not fall
    // back to simplex.
    EXPECT_FALSE(simplex.CreatePrinterContext("Simplex", devMode));
    char text[1024];
    EXPECT_EQ(CPrintEngine::GetPrinterErrorText(text, sizeof text), 7);
    EXPECT_STREQ(
        text,
        "Printer cannot fulfill request for duplexing. Check printer settings through Control Panel: "
        "\"Simplex\"");
}

TEST_F(PrintEngineTest, SectionKeyDropsTheLeadingBackslashesOfANetworkPrinter) {
    addPrinter("\\\\srv\\q", false, false, false);
    RecordingEngine engine;
    print::PrinterSettings devMode;
    // In the string itself the name is \\srv\q. The two leading backslashes would put empty parts
    // into the section key, so they go; the one inside stays and adds a level.
    ASSERT_TRUE(engine.CreatePrinterContext("\\\\srv\\q", devMode));
    EXPECT_STREQ(engine.GetSectionKey(), "GlobalPrintSettings\\srv\\q\\FullSized");
    // AutoDuplex defaults to 0 when missing; the others keep their current values.
    engine.set(1, 0, 1, 1, 2, 1);
    engine.Load();
    EXPECT_EQ(engine.duplexMode(), 0);
    EXPECT_EQ(engine.manual(), 1);
    EXPECT_EQ(engine.reverse(), 1);
}

TEST_F(PrintEngineTest, ErrorTextsOfEveryCode) {
    addPrinter("Bench", false, false, false);
    RecordingEngine engine;
    print::PrinterSettings devMode;
    // This failure stores the printer name that the texts below contain. SetPrinterError replaces
    // the code and the Windows error but leaves the name.
    EXPECT_FALSE(engine.CreatePrinterContext("\\\\srv\\Gone", devMode));  // names the printer
    EXPECT_EQ(CPrintEngine::GetLastPrinterError(), 2);
    const std::string unknown =
        "An unknown problem was encountered while printing.\r\nPlease check your printer configuration "
        "before "
        "trying again.";
    const struct {
        int code;
        std::string text;
    } cases[] = {
        {0, unknown},
        {1, "There is no default printer.\r\nPlease select a default printer before trying again."},
        {2, "Could not access the selected printer: \\\\srv\\Gone\r\nWindows error code: 5"},
        {3, unknown},
        {4, "Could not get information for the selected printer: \\\\srv\\Gone\r\nWindows error code: 5"},
        {5, "Could not retrieve properties for the selected printer: \\\\srv\\Gone\r\nWindows error code: 5"},
        {6,
         "Could not create device context for the selected printer: \\\\srv\\Gone\r\nWindows error code: 5"},
        {7,
         "Printer cannot fulfill request for duplexing. Check printer settings through Control Panel: "
         "\"\\\\srv\\Gone\""},
    };
    for (const auto& c : cases) {
        RecordingEngine::SetPrinterError(c.code, 5);
        char text[1024];
        EXPECT_EQ(CPrintEngine::GetPrinterErrorText(text, sizeof text), c.code);
        EXPECT_EQ(std::string(text), c.text) << c.code;
    }
    // The name goes in only as far as the buffer allows.
    RecordingEngine::SetPrinterError(2, 1801);
    // The fixed text is kept whole and the name gives way: 39 characters before it, 26 after it
    // with the line break, and the closing null take 66 of the 70, which leaves 4 for the name,
    // \\sr.
    char small[70];
    CPrintEngine::GetPrinterErrorText(small, sizeof small);
    EXPECT_EQ(std::string(small),
              "Could not access the selected printer: \\\\sr\r\nWindows error code: 1801");

    EXPECT_FALSE(CPrintEngine::GetDefaultPrinterIC(nullptr, nullptr, &engine));
    EXPECT_EQ(CPrintEngine::GetLastPrinterError(), 1);
    CPrintEngine::ShowPrinterError(nullptr);
    ASSERT_EQ(driver.messageBoxes().size(), 1u);
    EXPECT_EQ(driver.messageBoxes()[0].text,
              "There is no default printer.\r\nPlease select a default printer before trying again.");
    EXPECT_EQ(driver.messageBoxes()[0].caption, RqxGetAppName());
    EXPECT_EQ(driver.messageBoxes()[0].icon(), plat::msgbox::MB_ICONWARNING);
}

TEST_F(PrintEngineTest, WithoutAnyPrinterTheDialogIsReplacedByTheNoPrinterMessage) {
    RecordingEngine engine;
    print::PrintRequest request;
    engine.InitPrintDlg(request);
    EXPECT_FALSE(engine.DoPrintDlg(nullptr, &request, false));
    EXPECT_TRUE(driver.dialogCaptions().empty());
    ASSERT_EQ(driver.messageBoxes().size(), 1u);
    EXPECT_EQ(
        driver.messageBoxes()[0].text,
        "ERROR: There is no default printer available.\r\n\r\nAt least one printer must be installed for "
        "printer selection to be displayed.");
    EXPECT_EQ(driver.messageBoxes()[0].icon(), plat::msgbox::MB_ICONERROR);
    EXPECT_FALSE(request.dc);

    // Once the virtual PDF printer is recorded it is the default, and nothing more is recorded.
    EXPECT_TRUE(CPrintEngine::RecordPdfPrinterName());
    EXPECT_FALSE(CPrintEngine::RecordPdfPrinterName());
    std::string device;
    auto ic = CPrintEngine::GetDefaultPrinterIC(nullptr, &device, &engine);
    ASSERT_TRUE(ic);
    EXPECT_EQ(device, kPdfPrinter);
    EXPECT_EQ(ic->deviceCaps(gfx::caps::kLogPixelsX), 600);
    // With true as the last argument the request is filled from the default printer, and no dialog
    // answer is queued.
    EXPECT_TRUE(engine.DoPrintDlg(nullptr, &request, true));
    EXPECT_EQ(request.printer, kPdfPrinter);
    EXPECT_TRUE(request.dc);
}

TEST_F(PrintEngineTest, DialogLoadsEachPrintersManualDuplexChoicesAndKeepsCopiesAndCollation) {
    addPrinter("Bench Laser", false, false, false);
    addPrinter("Office Duplex", true, false, false);
    print::setDefaultPrinter("Bench Laser");
    {
        RecordingEngine stored;  // Office Duplex prints its back pages by hand, in reverse
        print::PrinterSettings devMode;
        // Creating the context makes this the current printer, and Save writes to the current
        // printer's section. The choices are set after it, since creating a context can change
        // them.
        stored.CreatePrinterContext("Office Duplex", devMode);
        stored.set(1, 0, 1, 1, 0);
        stored.Save();
    }
    RecordingEngine engine;
    print::PrintRequest request;
    engine.InitPrintDlg(request);
    request.maxPage = 12;
    driver.onNextDialog([](ui::Dialog& d) {
        auto& dialog = static_cast<print::PrintDialog&>(d);
        EXPECT_EQ(dialog.text(), "Print");
        EXPECT_FALSE(dialog.control(print::pdc::kSelection).isEnabled());
        EXPECT_EQ(dialog.control(print::pdc::kCollatePicture).rect().width(), 136);
        EXPECT_EQ(dialog.control(print::pdc::kCollatePicture).rect().height(), 48);
        EXPECT_EQ(dialog.itemText(print::pdc::kTo), "12");
        // Nothing is stored for Bench Laser, so manual duplex is off and the reverse box, which
        // depends on it, is disabled. Picking Office Duplex loads its stored 1 and 1; each click
        // on manual duplex then switches the reverse box with it.
        EXPECT_EQ(dialog.item<ui::Button>(kIdManualDuplex).checked(), 0);
        EXPECT_FALSE(dialog.control(kIdReverseBackPages).isEnabled());
        EXPECT_TRUE(dialog.pickPrinter("Office Duplex"));
        EXPECT_EQ(dialog.item<ui::Button>(kIdManualDuplex).checked(), 1);
        EXPECT_EQ(dialog.item<ui::Button>(kIdReverseBackPages).checked(), 1);
        EXPECT_TRUE(dialog.control(kIdReverseBackPages).isEnabled());
        dialog.control(kIdManualDuplex).click();
        EXPECT_FALSE(dialog.control(kIdReverseBackPages).isEnabled());
        dialog.control(kIdManualDuplex).click();
        EXPECT_TRUE(dialog.control(kIdReverseBackPages).isEnabled());
        dialog.setItemText(print::pdc::kCopies, "3");
        dialog.item<ui::Button>(print::pdc::kCollate).setCheck(1);
        dialog.control(ui::IDOK).click();
        return -1;
    });
    ASSERT_TRUE(engine.DoPrintDlg(nullptr, &request, false));
    EXPECT_EQ(request.printer, "Office Duplex");
    EXPECT_EQ(request.fromPage, 1);
    EXPECT_EQ(request.toPage, 12);
    ASSERT_TRUE(request.dc);
    // The printer makes no copies: the program sends three collated copies itself.
    EXPECT_EQ(engine.copies(), 3);
    EXPECT_EQ(engine.collate(), 1);
    EXPECT_EQ(request.dc->settings().copies, 1);
    EXPECT_EQ(engine.manual(), 1);
    EXPECT_EQ(engine.reverse(), 1);
    EXPECT_FALSE(engine.IsToPdfPrinter());
    EXPECT_EQ(print::rememberedPrinter(), "Office Duplex");
}

TEST_F(PrintEngineTest, ChoosingTheRecordedPdfPrinterByItsExactNameSetsTheToPdfFlag) {
    addPrinter("Corvane Software Suite PDF", false, false, false);  // the name without its last word
    CPrintEngine::RecordPdfPrinterName();
    // Each choice uses a new engine, so a flag set for one name can't carry over to the next.
    const auto choose = [&](const std::string& name) {
        RecordingEngine engine;
        print::PrintRequest request;
        engine.InitPrintDlg(request);
        driver.onNextDialog([name](ui::Dialog& d) {
            auto& dialog = static_cast<print::PrintDialog&>(d);
            EXPECT_TRUE(dialog.pickPrinter(name));
            dialog.control(ui::IDOK).click();
            return -1;
        });
        EXPECT_TRUE(engine.DoPrintDlg(nullptr, &request, false));
        return engine.IsToPdfPrinter();
    };
    EXPECT_TRUE(choose(kPdfPrinter));
    EXPECT_FALSE(choose("Corvane Software Suite PDF"));

    // The PDF printer calls back with its own context: the record takes it, the flags of the
    // last dialog and the range, and the engine no longer counts as printing to the PDF printer.
    RecordingEngine engine;
    print::PrintRequest record;
    engine.FillPdfPrintRequest(record, print::createPrinterContext(kPdfPrinter, {}));
    EXPECT_EQ(record.flags, 0x114u);
    EXPECT_TRUE(record.dc);
    print::PrintRequest request;
    engine.InitPrintDlg(request);
    driver.onNextDialog([](ui::Dialog& d) {
        auto& dialog = static_cast<print::PrintDialog&>(d);
        dialog.pickPrinter(kPdfPrinter);
        dialog.control(ui::IDOK).click();
        return -1;
    });
    ASSERT_TRUE(engine.DoPrintDlg(nullptr, &request, false));
    ASSERT_TRUE(engine.IsToPdfPrinter());
    // The flag was true just before, so it is this call that clears it; code that needs to know
    // must ask first.
    engine.FillPdfPrintRequest(record, print::createPrinterContext(kPdfPrinter, {}));
    EXPECT_EQ(record.flags, request.flags);
    EXPECT_FALSE(engine.IsToPdfPrinter());
}

TEST_F(PrintEngineTest, PrintToFileAndThePdfPrinterWriteAPdfOfThePages) {
    CPrintEngine::RecordPdfPrinterName();
    const std::string folder = testsupport::makeTempDir("jobs").string();
    // Gives -1 when the file does not load as a PDF, and then leaves width as it was.
    const auto pageCount = [](const std::string& path, double& width) {
        std::unique_ptr<Poppler::Document> pdf = Poppler::Document::load(QString::fromStdString(path));
        if (!pdf) return -1;
        width = pdf->page(0)->pageSizeF().width();
        return pdf->numPages();
    };
    // Both rounds print on the recorded PDF printer, which is the default here. The check box
    // alone decides between the two file dialogs, and print to file also writes a PDF, under a
    // .prn name.
    for (const bool toFile : {true, false}) {
        SCOPED_TRACE(toFile ? "print to file" : "PDF printer");
        RecordingEngine engine;
        print::PrintRequest request;
        engine.InitPrintDlg(request);
        driver.onNextDialog([toFile](ui::Dialog& d) {
            auto& dialog = static_cast<print::PrintDialog&>(d);
            dialog.item<ui::Button>(print::pdc::kPrintToFile).setCheck(toFile ? 1 : 0);
            dialog.control(ui::IDOK).click();
            return -1;
        });
        ASSERT_TRUE(engine.DoPrintDlg(nullptr, &request, false));
        EXPECT_EQ(engine.IsPrintToFile(), toFile);
        const std::string path = folder + (toFile ? "/Deposition.prn" : "/Deposition.pdf");
        // The print-to-file dialog is a save dialog: a file that is there already is replaced
        // only when the user agrees.
        if (toFile) {
            std::ofstream(path) << "earlier job";
            driver.answerNextMessageBox(ui::IDYES);
        }
        const std::size_t boxesBefore = driver.messageBoxes().size();
        std::string caption;
        // This second dialog opens from PrintPages, not from DoPrintDlg. Capturing by reference
        // works because that call returns before caption and path go out of scope.
        driver.onNextDialog([&](ui::Dialog& d) {
            auto& file = static_cast<ui::FileDialog&>(d);
            caption = file.text();
            file.setTypedName(path);
            file.accept();
            return -1;
        });
        ASSERT_EQ(engine.PrintPages(nullptr, "Deposition", request.dc.get(), 1, 3, 1, 1, 0), 1);
        EXPECT_EQ(caption, toFile ? "Print to file" : "Save As PDF");
        if (toFile) {
            ASSERT_EQ(driver.messageBoxes().size(), boxesBefore + 1);
            EXPECT_NE(driver.messageBoxes().back().text.find("already exists"), std::string::npos);
        }
        double width = 0;
        // Three pages also show that the earlier text was replaced. The width comes in points: 8.5
        // x 72 = 612.
        EXPECT_EQ(pageCount(path, width), 3);
        EXPECT_NEAR(width, 612, 1);  // US Letter
    }
}

}  // namespace
