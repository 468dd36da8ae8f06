/*
 * Runs the print dialog against image printers and the PDF printer, with scripted users in place
 * of real ones. Each script is queued with driver.onNextDialog before the call that opens its
 * dialog, and its choices come back in the PrintRequest and in the printer state the process
 * keeps. Several tests then check the returned context, and two print through it and inspect the
 * job log or the PDF written.
 */
#include <gtest/gtest.h>
#include <poppler-qt6.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Application.h"
#include "platform/ui/Controls.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/dialogs/FileDialog.h"
#include "platform/ui/print/PrintDialog.h"
#include "platform/ui/print/PrintTestDriver.h"

namespace ui = plat::ui;
namespace print = plat::ui::print;
namespace gfx = plat::gfx;
using ui::ControlKind;

namespace {

// The template below gives its boxes these ids, and the hook and the scripts look them up by the
// same values.
constexpr int kManualDuplex = 6773;
constexpr int kReverseBackPages = 6784;

class PrintDialogTest : public ::testing::Test {
protected:
    // GoogleTest calls this after the fixture's members are constructed, so the printer registry
    // is already in test mode here.
    void SetUp() override { ui::ensureApplication(); }

    // A 300-dpi image printer with physical offsets, on a small sheet.
    static print::PrinterInfo imagePrinter(const std::string& name, bool duplex, bool copies) {
        print::PrinterInfo p;
        p.name = name;
        p.status = "Ready";
        p.type = "Image printer";
        p.where = "Test bench";
        p.comment = name + " comment";
        p.canDuplex = duplex;
        // One argument sets both copies and collation. When it is false, the job is given one copy
        // and no collation, whatever the dialog chose.
        p.canCopies = copies;
        p.canCollate = copies;
        p.device.dpiX = p.device.dpiY = 300;
        // At 300 dpi this is a 4 x 3 inch sheet. The offsets leave equal margins: 1200 - 60 - 1080
        // = 60 on the right and 900 - 40 - 820 = 40 at the bottom.
        p.device.paper = gfx::Size{1200, 900};
        p.device.offset = gfx::Point{60, 40};
        p.device.printable = gfx::Size{1080, 820};
        return p;
    }

    // A new fixture is made for each test, so printers, defaults and kept settings never pass from
    // one test to the next. Being declared first, this member is destroyed last, after the dialog
    // driver.
    print::PrintTestDriver printers;
    ui::TestDriver driver;
};

// The manual-duplex group a caller adds below the standard controls.
ui::DialogTemplate manualDuplexGroup() {
    ui::DialogTemplate t;
    t.height = 40;
    t.controls = {
        {-1, ControlKind::GroupBox, "Manual duplexing", 7, 0, 286, 36},
        {kManualDuplex, ControlKind::CheckBox, "Perform &manual duplexing", 14, 10, 150, 10},
        {kReverseBackPages, ControlKind::CheckBox, "&Reverse order of back pages", 14, 22, 150, 10},
    };
    return t;
}

// The caller's side: it keeps the manual-duplex choice and sets the boxes from it.
struct DuplexCaller {
    // Lives outside the dialog, so a choice accepted in one dialog can set the box in the next.
    bool manualDuplex = false;
    // The hook calls in the order they came, with the printer selected at the time.
    std::vector<std::string> heard;

    // The hook keeps a pointer to this object, so the caller must outlive the dialog it is
    // attached to. The tests attach before doModal, so that onInit is heard.
    void attach(print::PrintDialog& dialog) {
        print::PrintHook hook;
        hook.onInit = [this](print::PrintDialog& d) {
            heard.push_back("init " + d.selectedPrinter());
            d.item<ui::Button>(kManualDuplex).setCheck(manualDuplex ? 1 : 0);
            // The second box gets its starting state here; the command handler below covers later
            // clicks on the first.
            d.control(kReverseBackPages).enable(manualDuplex);
        };
        hook.onPrinterChange = [this](print::PrintDialog& d) {
            heard.push_back("change " + d.selectedPrinter());
        };
        hook.onOK = [this](print::PrintDialog& d) {
            heard.push_back("ok");
            // Stored only on OK, so a cancelled dialog leaves the earlier choice as it was.
            manualDuplex = d.item<ui::Button>(kManualDuplex).checked() == 1;
            return true;
        };
        dialog.setHook(hook);
        dialog.onCommand(kManualDuplex, [&dialog] {
            dialog.control(kReverseBackPages).enable(dialog.item<ui::Button>(kManualDuplex).checked() == 1);
        });
    }
};

}  // namespace

TEST_F(PrintDialogTest, ChoicesReachTheHookAndComeBackInTheNextDialog) {
    printers.addImagePrinter(imagePrinter("Bench Laser", true, true));
    // This log is kept because the job is expected on this printer, not on the default one.
    auto inkjetJobs = printers.addImagePrinter(imagePrinter("Clerk Inkjet", false, true));
    print::setDefaultPrinter("Bench Laser");
    const ui::DialogTemplate extension = manualDuplexGroup();
    DuplexCaller caller;
    print::PrintRequest request;
    request.flags = print::pd::kNoSelection | print::pd::kReturnDC;
    request.maxPage = 5;

    driver.onNextDialog([&](ui::Dialog& d) {
        auto& dialog = static_cast<print::PrintDialog&>(d);
        EXPECT_TRUE(print::activateWindowByCaption("Print"));
        EXPECT_EQ(dialog.selectedPrinter(), "Bench Laser");  // the default
        EXPECT_FALSE(dialog.control(print::pdc::kSelection).isEnabled());
        EXPECT_FALSE(dialog.control(kReverseBackPages).isEnabled());
        EXPECT_TRUE(dialog.pickPrinter("Clerk Inkjet"));
        EXPECT_EQ(dialog.itemText(print::pdc::kComment), "Clerk Inkjet comment");
        EXPECT_EQ(dialog.itemText(print::pdc::kWhere), "Test bench");
        dialog.control(print::pdc::kPages).click();
        dialog.setItemText(print::pdc::kFrom, "2");
        dialog.setItemText(print::pdc::kTo, "3");
        dialog.setItemText(print::pdc::kCopies, "2");
        dialog.control(print::pdc::kCollate).click();
        dialog.control(kManualDuplex).click();
        // Shows that the click ran the command handler: the box was disabled when the dialog
        // opened.
        EXPECT_TRUE(dialog.control(kReverseBackPages).isEnabled());
        dialog.control(ui::IDOK).click();
        // The click on OK has already ended the dialog. The -1 does not replace its result, and
        // doModal still gives IDOK.
        return -1;
    });
    {
        // The inner block destroys this dialog before the checks that follow, so the results must
        // stand in the request and the caller alone.
        print::PrintDialog dialog(request, nullptr, &extension);
        caller.attach(dialog);
        ASSERT_EQ(dialog.doModal(), ui::IDOK);
    }
    EXPECT_FALSE(print::activateWindowByCaption("Print"));
    EXPECT_EQ(caller.heard, (std::vector<std::string>{"init Bench Laser", "change Clerk Inkjet", "ok"}));
    EXPECT_TRUE(caller.manualDuplex);
    EXPECT_EQ(request.printer, "Clerk Inkjet");
    EXPECT_TRUE(request.flags & print::pd::kPageNums);
    EXPECT_TRUE(request.flags & print::pd::kCollate);
    EXPECT_EQ(request.fromPage, 2);
    EXPECT_EQ(request.toPage, 3);
    EXPECT_EQ(request.copies, 2);
    ASSERT_TRUE(request.dc);
    EXPECT_EQ(request.dc->deviceCaps(gfx::caps::kPhysicalOffsetX), 60);
    EXPECT_EQ(request.dc->settings().copies, 2);  // the printer makes the copies
    // Needs the two copies chosen above: jobSettings() turns collation off for a single copy, even
    // on a printer that can collate.
    EXPECT_TRUE(request.dc->settings().collate);

    // The context prints to the chosen printer.
    ASSERT_TRUE(request.dc->startDoc({"Deposition", ""}));
    ASSERT_TRUE(request.dc->startPage());
    // The right edge is exclusive, so the bar covers columns 0 to 299, and the pixel read below at
    // x = 299 is its last one.
    request.dc->fillRect(gfx::Rect{0, 0, 300, 10}, gfx::rgb(0, 0, 0));
    // No endPage() comes first; the open page must still reach the log.
    ASSERT_TRUE(request.dc->endDoc());
    // One job even with two copies chosen, because this printer makes the copies itself.
    ASSERT_EQ(inkjetJobs->jobs.size(), 1u);
    EXPECT_EQ(inkjetJobs->jobs[0].pages.at(0).pixel(299, 5), gfx::rgb(0, 0, 0));

    // The next dialog starts from the printer, range and copies chosen, the hook's box included.
    caller.heard.clear();
    driver.onNextDialog([&](ui::Dialog& d) {
        auto& dialog = static_cast<print::PrintDialog&>(d);
        EXPECT_EQ(dialog.selectedPrinter(), "Clerk Inkjet");
        EXPECT_EQ(dialog.item<ui::Button>(print::pdc::kPages).checked(), 1);
        EXPECT_EQ(dialog.itemText(print::pdc::kFrom), "2");
        EXPECT_EQ(dialog.itemText(print::pdc::kTo), "3");
        EXPECT_EQ(dialog.itemText(print::pdc::kCopies), "2");
        EXPECT_EQ(dialog.item<ui::Button>(kManualDuplex).checked(), 1);
        EXPECT_TRUE(dialog.control(kReverseBackPages).isEnabled());
        return ui::IDCANCEL;
    });
    // With the name cleared, the request cannot supply the printer. The test set Bench Laser as
    // the default, so finding Clerk Inkjet selected shows that the last choice was remembered.
    request.printer.clear();
    print::PrintDialog again(request, nullptr, &extension);
    caller.attach(again);
    EXPECT_EQ(again.doModal(), ui::IDCANCEL);
    // Opening on the remembered printer counts as no change, and cancelling never calls onOK.
    EXPECT_EQ(caller.heard, (std::vector<std::string>{"init Clerk Inkjet"}));
}

TEST_F(PrintDialogTest, PropertiesAndCopiesApplyToTheJobAsThePrinterAllows) {
    printers.addImagePrinter(imagePrinter("Bench Laser", true, false));
    print::PrintRequest request;
    request.maxPage = 9;
    driver.onNextDialog([&](ui::Dialog& d) {
        d.setItemText(print::pdc::kCopies, "3");
        d.control(print::pdc::kProperties).click();
        d.control(ui::IDOK).click();
        return -1;
    });
    // Queued second because the Properties dialog opens from inside the first script, at its click
    // on the Properties button.
    driver.onNextDialog([](ui::Dialog& properties) {
        EXPECT_EQ(properties.text(), "Properties");
        // 1200 / 300 by 900 / 300 inches, from the test printer's sheet.
        EXPECT_EQ(properties.itemText(1120), "4 x 3 in");
        properties.control(1102).click();  // landscape
        properties.control(1112).click();  // long edge
        properties.control(ui::IDOK).click();
        return -1;
    });
    print::PrintDialog dialog(request, nullptr);
    ASSERT_EQ(dialog.doModal(), ui::IDOK);
    ASSERT_TRUE(request.dc);
    EXPECT_EQ(request.copies, 3);
    EXPECT_EQ(request.dc->settings().copies, 1);  // the printer cannot: the program sends them
    EXPECT_EQ(request.dc->settings().duplex, gfx::Duplex::LongEdge);
    // The 1200 x 900 sheet is turned for landscape, so its width is now the former height.
    EXPECT_EQ(request.dc->deviceCaps(gfx::caps::kPhysicalWidth), 900);  // landscape
    const print::PrinterSettings kept = print::printerSettings("Bench Laser");
    EXPECT_EQ(kept.duplex, gfx::Duplex::LongEdge);
    EXPECT_EQ(kept.orientation, gfx::Orientation::Landscape);
    // The kept settings hold the user's three copies; only the job's own count was cut to one.
    EXPECT_EQ(kept.copies, 3);
}

TEST_F(PrintDialogTest, PageRangeOutsideTheDocumentKeepsTheDialogOpen) {
    printers.addImagePrinter(imagePrinter("Bench Laser", false, true));
    print::PrintRequest request;
    request.maxPage = 4;
    driver.onNextDialog([](ui::Dialog& d) {
        d.control(print::pdc::kPages).click();
        d.setItemText(print::pdc::kFrom, "3");
        // The start page, 3, is valid; only the end, 7, lies past the last page, 4.
        d.setItemText(print::pdc::kTo, "7");
        d.control(ui::IDOK).click();
        // The refused OK must leave the dialog running, so the script has to cancel it by its
        // return value.
        EXPECT_FALSE(d.isEnded());
        return ui::IDCANCEL;
    });
    print::PrintDialog dialog(request, nullptr);
    EXPECT_EQ(dialog.doModal(), ui::IDCANCEL);
    ASSERT_EQ(driver.messageBoxes().size(), 1u);
    EXPECT_NE(driver.messageBoxes()[0].text.find("between 1 and 4"), std::string::npos);
    EXPECT_FALSE(request.dc);
}

TEST_F(PrintDialogTest, WithoutPrintersNothingShowsAndNoContextExists) {
    print::PrintRequest request;
    print::PrintDialog dialog(request, nullptr);
    // No image printer is installed and no PDF name recorded, so printers() is empty. No script is
    // queued because no dialog should open.
    EXPECT_EQ(dialog.doModal(), -1);
    EXPECT_TRUE(driver.dialogCaptions().empty());
    EXPECT_EQ(print::defaultPrinter(), "");
    EXPECT_FALSE(print::createInformationContext(print::defaultPrinter()));
    // A name that matches no printer gives null, just as the empty name does above.
    EXPECT_FALSE(print::createPrinterContext("Nowhere", {}));
}

TEST_F(PrintDialogTest, PdfPrinterWritesTheFileTheSaveDialogNames) {
    EXPECT_TRUE(print::recordPdfPrinterName("Corvane Software Suite PDF Printer"));
    EXPECT_FALSE(print::recordPdfPrinterName("Another PDF Printer"));  // recorded once
    // Gives the dialog a second printer to list. With no default set, defaultPrinter() already
    // falls back to the recorded PDF printer.
    printers.addImagePrinter(imagePrinter("Bench Laser", false, true));
    const std::string path = std::string(std::getenv("TMPDIR")) + "/Deposition.pdf";
    print::PrintRequest request;
    driver.onNextDialog([](ui::Dialog& d) {
        auto& dialog = static_cast<print::PrintDialog&>(d);
        EXPECT_TRUE(dialog.pickPrinter("Corvane Software Suite PDF Printer"));
        dialog.control(ui::IDOK).click();
        return -1;
    });
    // This script waits past doModal: the save dialog opens only at startDoc() below, because the
    // document's output path is empty.
    driver.onNextDialog([&](ui::Dialog& d) {
        auto& save = static_cast<ui::FileDialog&>(d);
        EXPECT_EQ(save.text(), "Save As PDF");
        save.typeName(path);
        save.accept();
        return -1;
    });
    print::PrintDialog dialog(request, nullptr);
    ASSERT_EQ(dialog.doModal(), ui::IDOK);
    ASSERT_TRUE(request.dc);
    gfx::PrintContext& dc = *request.dc;
    // The PDF printer's sheet is printable to its edges, unlike the image printer's with its
    // offset of 60.
    EXPECT_EQ(dc.deviceCaps(gfx::caps::kPhysicalOffsetX), 0);
    ASSERT_TRUE(dc.startDoc({"Deposition", ""}));
    for (const char* text : {"First page", "Second page"}) {
        ASSERT_TRUE(dc.startPage());
        dc.selectFont(gfx::FontSpec{"Arial", gfx::heightForPoints(12, dc.dpiY())});
        dc.textOut(300, 300, text);
        ASSERT_TRUE(dc.endPage());
    }
    ASSERT_TRUE(dc.endDoc());
    EXPECT_EQ(dc.writtenFile(), path);
    std::unique_ptr<Poppler::Document> pdf = Poppler::Document::load(QString::fromStdString(path));
    ASSERT_TRUE(pdf);
    ASSERT_EQ(pdf->numPages(), 2);
    // Poppler numbers pages from 0, and the null rectangle asks for the text of the whole page.
    EXPECT_EQ(pdf->page(1)->text(QRectF()).trimmed(), QStringLiteral("Second page"));
    // 5100 pixels at 600 dpi are 8.5 inches, which is 612 points.
    EXPECT_NEAR(pdf->page(0)->pageSizeF().width(), 612, 1);  // US Letter

    // Cancelling the save dialog starts no document.
    EXPECT_FALSE(dc.startDoc({"Deposition", ""}));
}
