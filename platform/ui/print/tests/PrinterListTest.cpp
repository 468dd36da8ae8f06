/*
 * Checks how the printer list picks its default, describes a recorded PDF printer, and limits how
 * often it asks the system. The lookups share one global registry, whose systemAsks counter shows
 * when the cached list was really fetched again. The first two tests run beside a PrintTestDriver
 * member, so their printers are made up; the last one puts a fresh registry in place and counts
 * requests to the machine's own print system.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/gfx/DC.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/print/PrintDialog.h"
#include "platform/ui/print/PrintTestDriver.h"
#include "platform/ui/print/PrinterRegistry.h"
#include "platform/ui/print/Printers.h"

namespace print = plat::ui::print;
namespace gfx = plat::gfx;

namespace {

constexpr const char* kPdfPrinter = "Corvane Software Suite PDF Printer";

class PrinterListTest : public ::testing::Test {
protected:
    void SetUp() override { plat::ui::ensureApplication(); }
    print::PrintTestDriver printers;
};

TEST_F(PrinterListTest, PdfPrinterIsTheDefaultWhenNoOtherIsAndMeasuresAsALetterSheetAt600Dpi) {
    EXPECT_EQ(print::defaultPrinter(), "");
    ASSERT_TRUE(print::recordPdfPrinterName(kPdfPrinter));
    EXPECT_EQ(print::defaultPrinter(), kPdfPrinter);
    const auto info = print::findPrinter(kPdfPrinter);
    ASSERT_TRUE(info);
    // The PDF printer offers no duplex, copies or collation, so one flag being true fails the
    // check.
    EXPECT_FALSE(info->canDuplex || info->canCopies || info->canCollate);
    EXPECT_EQ(info->defaultOrientation, gfx::Orientation::Portrait);
    const auto ic = print::createInformationContext(print::defaultPrinter());
    ASSERT_TRUE(ic);
    // A letter sheet is 8.5 by 11 inches, so 600 dots per inch give 5100 by 6600. The printable
    // size equals the physical size and the offsets are 0: the sheet has no unprintable margin.
    const struct {
        int index;
        int value;
    } caps[] = {{gfx::caps::kLogPixelsX, 600},     {gfx::caps::kLogPixelsY, 600},
                {gfx::caps::kHorzRes, 5100},       {gfx::caps::kVertRes, 6600},
                {gfx::caps::kPhysicalWidth, 5100}, {gfx::caps::kPhysicalHeight, 6600},
                {gfx::caps::kPhysicalOffsetX, 0},  {gfx::caps::kPhysicalOffsetY, 0}};
    for (const auto& c : caps) EXPECT_EQ(ic->deviceCaps(c.index), c.value) << c.index;
}

TEST_F(PrinterListTest, ASystemDefaultStaysTheDefaultBesideThePdfPrinter) {
    print::PrinterInfo laser;
    laser.name = "Bench Laser";
    printers.addImagePrinter(laser);
    print::setDefaultPrinter("Bench Laser");
    print::recordPdfPrinterName(kPdfPrinter);
    EXPECT_EQ(print::defaultPrinter(), "Bench Laser");
    EXPECT_EQ(print::printers().size(), 2u);
}

TEST(PrinterListCache, ThePrintSystemIsAskedOnceUntilThePrintDialogRefreshesTheList) {
    plat::ui::ensureApplication();
    // The machine's own print system, not the test printers.
    print::registry() = print::PrinterRegistry{};
    print::recordPdfPrinterName(kPdfPrinter);
    // Each kind of lookup runs three times, including one for a printer that was never recorded,
    // and together they may cost one request.
    for (int i = 0; i < 3; ++i) {
        print::printers();
        print::findPrinter(kPdfPrinter);
        print::printerSettings("Bench Laser");
        print::createInformationContext(kPdfPrinter);
    }
    EXPECT_EQ(print::registry().systemAsks, 1);
    // Refreshing only marks the list as stale. The count stays at 1 until the next lookup, which
    // raises it to 2, and the lookup after that uses the new list.
    print::refreshPrinters();
    EXPECT_EQ(print::registry().systemAsks, 1);
    EXPECT_TRUE(print::findPrinter(kPdfPrinter));
    print::printers();
    EXPECT_EQ(print::registry().systemAsks, 2);
    // Opening a print dialog asks again, once, whatever the dialog looks up.
    plat::ui::TestDriver driver;
    driver.onNextDialog([](plat::ui::Dialog&) { return plat::ui::IDCANCEL; });
    print::PrintRequest request;
    print::PrintDialog dialog(request, nullptr);
    dialog.doModal();
    EXPECT_EQ(print::registry().systemAsks, 3);
    print::findPrinter(kPdfPrinter);
    EXPECT_EQ(print::registry().systemAsks, 3);
    // The registry is global, so the recorded name and the count would otherwise carry over into
    // later tests.
    print::registry() = print::PrinterRegistry{};
}

}  // namespace
