#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "devkit/VXException.h"
#include "pdf/FontFaces.h"
#include "pdf/PrinterFontMetrics.h"
#include "platform/gfx/DC.h"
#include "platform/ui/Application.h"
#include "platform/ui/print/PrintTestDriver.h"

namespace gfx = plat::gfx;
namespace print = plat::ui::print;

namespace {

gfx::DeviceSpec device(int dpi) {
    gfx::DeviceSpec d;
    d.dpiX = d.dpiY = dpi;
    d.paper = d.printable = gfx::Size{85 * dpi / 10, 11 * dpi};
    return d;
}

class PrinterFontMetricsTest : public ::testing::Test {
protected:
    void SetUp() override { plat::ui::ensureApplication(); }
};

TEST_F(PrinterFontMetricsTest, WidthsAndMetricsAreTheDevicesAtEachResolution) {
    for (int dpi : {300, 600}) {
        SCOPED_TRACE(dpi);
        gfx::DC dc = gfx::DC::information(device(dpi));
        gfx::FontSpec font{"Courier New", gfx::heightForPoints(12, dpi)};
        CFontSpec spec(dc, &font, nullptr, false);
        EXPECT_EQ(dc.font(), font);  // the measured font stays selected
        const std::vector<int> widths = dc.charWidths(0, 255);
        for (int c : {int('A'), int('i'), int(' '), 0xE9}) EXPECT_EQ(spec.GetCharWidths()[c], widths[c]) << c;
        // A fixed-pitch face at 12 points is a tenth of an inch wide per character.
        EXPECT_NEAR(spec.GetCharWidths()[int('M')], dpi / 10, 1);
        // Bytes without a character measure as the default character.
        EXPECT_EQ(spec.GetCharWidths()[0x81], spec.GetCharWidths()[int('?')]);
        EXPECT_EQ(spec.GetTextMetric().height, dc.textMetrics().height);
        EXPECT_GT(spec.GetTextMetric().height, 0);
    }
}

TEST_F(PrinterFontMetricsTest, DrawsWithTheSecondFontAndCopiesNeverOwn) {
    gfx::DC dc = gfx::DC::information(device(300));
    gfx::FontSpec measured{"Arial", -50};
    gfx::FontSpec output{"Arial", -12};
    CFontSpec single(dc, &measured, nullptr, false);
    EXPECT_EQ(single.GetFont(), &measured);
    CFontSpec pair(dc, &measured, &output, false);
    EXPECT_EQ(pair.GetFont(), &output);
    EXPECT_EQ(pair.GetMeasuredFont(), &measured);

    auto* ownedFont = new gfx::FontSpec{"Arial", -50};
    {
        auto owner = std::make_unique<CFontSpec>(dc, ownedFont, nullptr, true);
        CFontSpec copy(*owner);
        EXPECT_FALSE(copy.OwnsFonts());
        EXPECT_EQ(copy.GetFont(), ownedFont);
        CFontSpec assigned;
        assigned = *owner;
        CFontSpec& same = assigned;
        assigned = same;  // onto itself: nothing changes
        EXPECT_EQ(assigned.GetFont(), ownedFont);
        EXPECT_EQ(assigned.GetCharWidths()[int('W')], owner->GetCharWidths()[int('W')]);
        EXPECT_TRUE(owner->OwnsFonts());
    }
    // The non-owning records left their fonts alone.
    EXPECT_EQ(measured.face, "Arial");
    EXPECT_EQ(output.height, -12);
}

TEST_F(PrinterFontMetricsTest, AFontThePrinterCannotRenderThrowsAndSelectsTheEarlierFontBack) {
    gfx::DeviceSpec printer = device(300);
    printer.faces = {"Liberation Serif"};  // a printer with one font family of its own
    gfx::DC dc = gfx::DC::information(printer);
    const gfx::FontSpec earlier{"Times New Roman", -40};
    dc.selectFont(earlier);
    gfx::FontSpec mono{"Courier New", -40};
    try {
        CFontSpec spec(dc, &mono, nullptr, true);
        FAIL() << "no exception";
    } catch (CVXException* e) {
        EXPECT_EQ(e->GetType(), 1);
        EXPECT_EQ(e->GetError(), "The selected printer does not support the following font:  Courier New.");
        EXPECT_EQ(e->GetFilename(), "FontSpec");
        EXPECT_EQ(e->GetLineNum(), 49u);
        delete e;
    }
    EXPECT_EQ(dc.font(), earlier);
    EXPECT_EQ(mono.face, "Courier New");  // the caller's font is still its own
    gfx::FontSpec serif{"Times New Roman", -40};
    EXPECT_NO_THROW(CFontSpec(dc, &serif, nullptr, false));
}

TEST_F(PrinterFontMetricsTest, FaceTableComesFromTheDefaultPrinterAndMapsTheSystemFaces) {
    print::PrintTestDriver printers;
    print::PrinterInfo laser;
    laser.name = "Bench Laser";
    laser.device = device(300);
    laser.device.faces = {"Liberation Mono", "Liberation Sans"};
    printers.addImagePrinter(laser);
    print::setDefaultPrinter("Bench Laser");
    const std::vector<std::string>& names = GetPrinterFontNames();
    // The printer's faces, then the system faces whose stand-ins it has (no serif here), so
    // the setups' "Courier New" is offered and found by the font lists.
    EXPECT_EQ(names,
              (std::vector<std::string>{"Liberation Mono", "Liberation Sans", "Arial", "Courier New"}));
    EXPECT_EQ(&GetPrinterFontNames(), &names);
    EXPECT_EQ(FindFontFace("Liberation Sans").face, "Liberation Sans");
    EXPECT_EQ(FindFontFace("Courier New").face, "Courier New");  // stands in as Liberation Mono
    EXPECT_EQ(FindFontFace("Nonesuch Grotesk").face, "");        // the default face
    EXPECT_EQ(FindFontFace("Times New Roman").face, "");         // the printer has no serif
}

}  // namespace
