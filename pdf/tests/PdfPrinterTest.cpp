/*
 * Runs whole PDF print jobs against the in-process virtual printer and checks what a user would
 * find afterwards: the file, the message boxes and the printer's profiles. The fixture gives each
 * test a new driver, a UI test driver that records boxes and answers dialogs, and a temporary
 * folder. Written files are read back with Poppler, so page count and text are checked
 * independently of the code that drew them. Tests that reach the file checks replace the printer's
 * sleep, which keeps them fast and lets them count or disturb the pauses.
 */
#include <gtest/gtest.h>
#include <poppler-qt6.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "pdf/PdfPrinter.h"
#include "pdf/VirtualPdfDriver.h"
#include "platform/gfx/PrintContext.h"
#include "platform/msgbox/MessageBox.h"
#include "platform/reg/Registry.h"
#include "platform/ui/Application.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/dialogs/FileDialog.h"
#include "shell/kit/help/HtmlHelp.h"
#include "tools/testsupport/TestEnvironment.h"

namespace fs = std::filesystem;
namespace gfx = plat::gfx;
namespace ui = plat::ui;
namespace mb = plat::msgbox;

namespace {

constexpr const char* kPrinter = "Corvane Software Suite PDF Printer";
constexpr const char* kProfile = "QH Nova Pdf Print Profile";

// Draws n pages, each with its number in words.
CPdfPrinter::PageFunction pages(int n) {
    // The count is captured by value because the returned function runs after this call has ended.
    return [n](std::unique_ptr<gfx::PrintContext>& dc) {
        for (int page = 1; page <= n; ++page) {
            dc->startPage();
            dc->selectFont(gfx::FontSpec{"Arial", -100});
            dc->textOut(300, 300, "Exhibit page " + std::to_string(page));
            dc->endPage();
        }
        return true;
    };
}

// A printer whose driver is not installed: no options object can be made.
class MissingDriver : public CVirtualPdfDriver {
public:
    using CVirtualPdfDriver::CVirtualPdfDriver;
    std::unique_ptr<IPdfPrinterOptions> CreateOptions(long& result) override {
        // A negative code with a null object is how the driver reports that it can make none; the
        // failure test expects this number in the message.
        result = -2147221164;
        return nullptr;
    }
};

class PdfPrinterTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui::ensureApplication();
        folder = testsupport::makeTempDir("pdfout");
    }
    // The opener a test installs captures that test's local variables, so it must be taken out
    // before the next test runs.
    void TearDown() override { SetDesktopOpener({}); }

    void setPerPage(std::uint32_t value) {
        plat::reg::Key key;
        // A failed ASSERT leaves this helper, not the test that called it.
        ASSERT_EQ(plat::reg::Key::root(plat::reg::Hive::CurrentUser)
                      .create(CPdfPrinter::kSettingsKey, 0xF003F, key),
                  0);
        ASSERT_EQ(key.setDword("MillisecondsPerPage", value), 0);
    }

    // A profile of the user's that is active when a job starts.
    std::string activateOwnProfile() {
        long result = 0;
        auto options = driver.CreateOptions(result);
        // Adding a profile fails on an options object that is not initialised. The profile is kept
        // by the driver, so it stays active after this object is gone.
        options->Initialize(kPrinter);
        std::string id;
        options->AddProfile("Mine", 0, id);
        options->SetActiveProfile(id);
        return id;
    }

    std::string text(const std::string& path, int page) {
        auto pdf = Poppler::Document::load(QString::fromStdString(path));
        // Pages count from 0 here, so page 1 is the second. A file that does not load or a page
        // past the end gives an empty text, which makes the caller's search fail instead of
        // crashing.
        if (!pdf || page >= pdf->numPages()) return {};
        return pdf->page(page)->text(QRectF()).toStdString();
    }

    CVirtualPdfDriver driver{kPrinter};
    ui::TestDriver ui;
    fs::path folder;
};

// Three pages at the default 1000 ms make 3000, raised to the floor of 10000; 25 pages make 25000,
// and 6 pages at 2000 ms make 12000. The value for no limit must come through unmultiplied.
TEST_F(PdfPrinterTest, WaitForTheFileGrowsWithThePagesAndHasAFloor) {
    const struct {
        std::uint32_t perPage;  // 0: no value
        unsigned pages;
        std::uint32_t wait;
    } cases[] = {{0, 3, 10000}, {0, 25, 25000}, {2000, 6, 12000}, {0xFFFFFFFF, 3, 0xFFFFFFFF}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pages);
        // A written setting remains for the rows after it, so the rows that rely on the default
        // come first.
        if (c.perPage != 0) setPerPage(c.perPage);
        CPdfPrinter printer(kPrinter, kProfile, pages(1), &driver);
        printer.SetPageCount(c.pages);
        EXPECT_EQ(printer.GetWait(), c.wait);
    }
}

TEST_F(PdfPrinterTest, JobWritesTheFileUnderTheChosenPathAndLeavesTheProfilesAsTheyWere) {
    const std::string own = activateOwnProfile();
    const std::string path = (folder / "Smith deposition.pdf").string();
    {
        CPdfPrinter printer(kPrinter, kProfile, pages(3), &driver);
        printer.SetSleep([](unsigned) {});
        printer.SetPageCount(3);
        printer.SetOutputPath(path);
        EXPECT_EQ(printer.GetOutputFolder(), folder.string() + "/");
        EXPECT_EQ(printer.GetOutputFileName(), "Smith deposition.pdf");
        EXPECT_TRUE(printer.Print());
        // Checked while the printer object still lives: Print itself has to restore the profiles,
        // not the destructor. The two left are the default and the user's own.
        EXPECT_EQ(driver.ActiveProfile(), own);
        EXPECT_EQ(driver.Profiles().size(), 2u) << "the added profile is gone";
    }
    EXPECT_TRUE(ui.messageBoxes().empty());
    EXPECT_EQ(text(path, 1).find("Exhibit page 2") != std::string::npos, true) << text(path, 1);
    auto pdf = Poppler::Document::load(QString::fromStdString(path));
    ASSERT_TRUE(pdf);
    EXPECT_EQ(pdf->numPages(), 3);
}

// Each row breaks the job at a different step: StartDoc cannot create a file under /proc,
// OpenPrinter refuses a foreign name that Initialize had accepted, and no options object can be
// made at all.
TEST_F(PdfPrinterTest, FailuresOfTheJobAreShownAndRestoreTheEarlierProfile) {
    const std::string own = activateOwnProfile();
    MissingDriver missing{kPrinter};
    const struct {
        const char* name;
        IPdfPrinterDriver* driver;
        std::string printer;
        std::string path;
        const char* detail;
    } cases[] = {
        {"output folder cannot be written", &driver, kPrinter, "/proc/no-such-folder/x.pdf",
         "Unable to StartDoc"},
        {"printer is not ours", &driver, "Another Printer", (folder / "y.pdf").string(),
         "Unable to open printer"},
        {"driver not installed", &missing, kPrinter, (folder / "y.pdf").string(),
         "Nova API CreateInstance returned -2147221164"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Boxes add up over the rows, so each row is measured against the count before it. The
        // check follows the inner block, so a second box from the destructor would be noticed too.
        const std::size_t boxes = ui.messageBoxes().size();
        {
            CPdfPrinter printer(c.printer, kProfile, pages(1), c.driver);
            printer.SetOutputPath(c.path);
            EXPECT_FALSE(printer.Print());
        }
        ASSERT_EQ(ui.messageBoxes().size(), boxes + 1);
        EXPECT_EQ(ui.messageBoxes().back().text,
                  std::string("The PDF writer cannot print the document. Reinstalling the printer driver may "
                              "resolve this issue.\r\n\r\nFor technical support:  ") +
                      c.detail + ".");
        // The mask 0xF0 keeps the icon bits of the flags and leaves the buttons out of the
        // comparison.
        EXPECT_EQ(ui.messageBoxes().back().flags & 0xF0, mb::MB_ICONERROR);
        EXPECT_EQ(driver.ActiveProfile(), own);
        EXPECT_EQ(driver.Profiles().size(), 2u);
    }
    EXPECT_FALSE(fs::exists(folder / "y.pdf"));
}

TEST_F(PdfPrinterTest, PageFunctionThatFailsGivesFalseWithoutABox) {
    CPdfPrinter printer(
        kPrinter, kProfile, [](std::unique_ptr<gfx::PrintContext>&) { return false; }, &driver);
    printer.SetOutputPath((folder / "z.pdf").string());
    int sleeps = 0;
    printer.SetSleep([&](unsigned) { ++sleeps; });
    EXPECT_FALSE(printer.Print());
    EXPECT_TRUE(ui.messageBoxes().empty());
    EXPECT_EQ(sleeps, 0) << "no wait for a file after a failed job";
}

TEST_F(PdfPrinterTest, FileThatNeverOpensFailsThePrintWithItsPath) {
    const std::string path = (folder / "gone.pdf").string();
    // No page count is set, so the wait has no limit; the test still ends because the virtual
    // driver answers a wait at once.
    CPdfPrinter printer(kPrinter, kProfile, pages(1), &driver);
    printer.SetOutputPath(path);
    std::vector<unsigned> sleeps;
    // The job does write its file, and the first pause deletes it, so the test also requires a
    // pause before the first attempt to open. Later removals find nothing, which fs::remove
    // accepts without an error.
    printer.SetSleep([&](unsigned ms) {
        sleeps.push_back(ms);
        fs::remove(path);
    });
    EXPECT_FALSE(printer.Print());
    // Eleven pauses of 1000 ms each, after which the printer gives up.
    EXPECT_EQ(sleeps, std::vector<unsigned>(11, 1000u));
    ASSERT_EQ(ui.messageBoxes().size(), 1u);
    EXPECT_NE(
        ui.messageBoxes()[0].text.find("For technical support:  Failed to open PDF file: " + path + "."),
        std::string::npos);
}

TEST_F(PdfPrinterTest, SaveAsPdfDialogSetsThePathOrLeavesItOnCancel) {
    CPdfPrinter printer(kPrinter, kProfile, pages(1), &driver);
    printer.SetOutputPath("/earlier/a.pdf");
    EXPECT_FALSE(printer.PromptForOutputPath("Errata Sheet", nullptr));  // nothing queued: cancelled
    EXPECT_EQ(printer.GetOutputPath(), "/earlier/a.pdf");

    std::string caption;
    std::string proposed;
    const std::string chosen = (folder / "chosen.pdf").string();
    ui.onNextDialog([&](ui::Dialog& d) {
        auto& file = static_cast<ui::FileDialog&>(d);
        // Caption and proposed name are read before the typed name replaces the proposal.
        caption = file.text();
        proposed = file.typedName();
        file.typeName(chosen);
        file.accept();
        return -1;
    });
    EXPECT_TRUE(printer.PromptForOutputPath("Errata Sheet", nullptr));
    EXPECT_EQ(caption, "Save As PDF");
    EXPECT_EQ(proposed, "Errata Sheet");
    EXPECT_EQ(printer.GetOutputPath(), chosen);
}

TEST_F(PdfPrinterTest, ViewerQuestionOpensTheFileOnlyOnYesAndReportsAMissingViewer) {
    std::vector<std::string> opened;
    // Captured by reference, so changing it later changes what the installed opener returns; 0
    // stands for success.
    unsigned long answer = 0;
    SetDesktopOpener([&](const std::string& path) {
        opened.push_back(path);
        return answer;
    });
    CPdfPrinter printer(kPrinter, kProfile, pages(1), &driver);
    // Nothing is printed in this test: the opener merely records the path, so the file need not
    // exist.
    printer.SetOutputPath((folder / "v.pdf").string());

    ui.answerNextMessageBox(mb::IDNO);
    printer.DisplayPdf();
    EXPECT_TRUE(opened.empty());
    ASSERT_EQ(ui.messageBoxes().size(), 1u);
    EXPECT_EQ(ui.messageBoxes()[0].text, "Would you like to view the created PDF file now?");
    EXPECT_EQ(ui.messageBoxes()[0].flags, mb::MB_YESNO | mb::MB_ICONQUESTION);

    ui.answerNextMessageBox(mb::IDYES);
    printer.DisplayPdf();
    EXPECT_EQ(opened, std::vector<std::string>{(folder / "v.pdf").string()});
    EXPECT_EQ(ui.messageBoxes().size(), 2u);

    answer = 1155;  // no program for the type
    ui.answerNextMessageBox(mb::IDYES);
    printer.DisplayPdf();
    // Two boxes from the earlier calls, then the question and the report of the missing viewer,
    // make four.
    ASSERT_EQ(ui.messageBoxes().size(), 4u);
    EXPECT_EQ(ui.messageBoxes()[3].text,
              "A viewer is not associated with opening PDF file " + folder.string() + "//v.pdf.");
}

}  // namespace
