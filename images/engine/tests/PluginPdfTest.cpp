/*
 * Checks the PDF plug-in from registration to rendered pixels, using small PDFs written on the
 * fly. Loads go through CTzImageFIImpl, whose constructor flag picks print resolution (true) or
 * display resolution (false), and the size arithmetic is also called directly through
 * ComputePdfRenderSize. Limits come from the registry and land in globals when the plug-in is
 * initialised, so a test that depends on them writes its values before start(). Failures are read
 * back from g_strLastImageError after a Load that returns 0.
 */
#include <FreeImage.h>

#include <cmath>
#include <limits>

#include "images/engine/ImageManager.h"
#include "images/engine/Plugins.h"
#include "images/engine/tests/EngineTestSupport.h"
#include "platform/pdf/tests/support/PdfFixture.h"

using imgtest::file;

namespace {

class PdfPluginTest : public imgtest::EngineTest {
protected:
    // Gives back the full path, so a call can be nested straight into Load.
    std::string writePdf(const char* name, std::vector<std::pair<double, double>> pages) {
        const std::string path = file(name);
        testsupport::writeFile(path, pdftest::makePdf(pages));
        return path;
    }
    // Reads the resolution from the bitmap the image still holds; nothing is handed over, so
    // nothing is unloaded here.
    static unsigned dpm(CTzImageFIImpl& image) { return FreeImage_GetDotsPerMeterX(image.GetFIBITMAP()); }
};

}  // namespace

TEST_F(PdfPluginTest, LetterPageAtPrintAndDisplayResolution) {
    start();
    ASSERT_NE(g_fifPDF, -1);
    EXPECT_STREQ(FreeImage_GetFormatFromFIF(FREE_IMAGE_FORMAT(g_fifPDF)), "PDF");
    EXPECT_STREQ(FreeImage_GetFIFDescription(FREE_IMAGE_FORMAT(g_fifPDF)), "Portable Document Format");
    EXPECT_STREQ(FreeImage_GetFIFExtensionList(FREE_IMAGE_FORMAT(g_fifPDF)), "pdf");
    const std::string pdf = writePdf("letter.pdf", {{612, 792}, {612, 792}});

    CTzImageFIImpl print(true);
    ASSERT_EQ(print.Load(pdf, 1), 1);
    EXPECT_EQ(print.GetPageCount(), 2);
    // 612 points at 300/72 would be 2550 pixels. As a float the ratio falls just short of its
    // exact value, the product ends slightly under 2550 and truncation leaves 2549; the height
    // becomes 3299 in the same way. At 96/72 the float lies slightly above, so the display sizes
    // are the exact 816 and 1056.
    EXPECT_EQ(print.GetSize().Width, 2549);
    EXPECT_EQ(print.GetSize().Height, 3299);
    // 300 dpi is 11811.02 dots per metre, rounded up. The 3780 of the display case is 96 / 0.0254
    // = 3779.5.
    EXPECT_EQ(dpm(print), 11812u);
    EXPECT_EQ(print.GetOriginalRes().Width, 300);
    auto picture = print.GetPagePicture();
    EXPECT_EQ(picture->BitsPerPixel(), 24);
    EXPECT_EQ(picture->PixelArgb(100, 100), 0xFF000000u);
    EXPECT_EQ(picture->PixelArgb(400, 400), 0xFFFFFFFFu);

    CTzImageFIImpl display(false);
    ASSERT_EQ(display.Load(pdf, 0), 1);
    EXPECT_EQ(display.GetSize().Width, 816);
    EXPECT_EQ(display.GetSize().Height, 1056);
    EXPECT_EQ(dpm(display), 3780u);
    // The original resolution stays at 300 even though this bitmap was rendered at 96 dpi.
    EXPECT_EQ(display.GetOriginalRes().Height, 300);
    // Pixel 90 lies at 67.5 points and pixel 100 at 75, so this pair brackets the right edge of
    // the black square and would catch a wrong scale.
    EXPECT_EQ(display.GetPagePicture()->PixelArgb(90, 90), 0xFF000000u);
    EXPECT_EQ(display.GetPagePicture()->PixelArgb(100, 90), 0xFFFFFFFFu);
}

TEST_F(PdfPluginTest, PixelLimitAppliesAtDisplayResolutionOnly) {
    imgtest::limitsKey().setDword("PIXEL_LIMIT", 100000);
    start();
    // The plug-in keeps three quarters of the registry value: 100000 becomes 75000.
    EXPECT_EQ(g_dPdfPixelLimit, 75000);
    CTzImageFIImpl display(false);
    ASSERT_EQ(display.Load(writePdf("letter.pdf", {{612, 792}}), 0), 1);
    // The page covers 612 x 792 = 484,704 square points, so it shrinks by sqrt(75000 / 484704),
    // about 0.3934, to 240.7 x 311.5 points. Times 96/72 that is 320.98 x 415.4, truncated to 320
    // x 415.
    EXPECT_EQ(display.GetSize().Width, 320);
    EXPECT_EQ(display.GetSize().Height, 415);
    // The flag of 1 asks for print resolution, where the same limit of 75000 has no effect.
    const PdfRenderSize print =
        ComputePdfRenderSize(612, 792, 1, g_fPDFDisplayScale, 75000, kDefaultPdfPixelCeiling);
    EXPECT_EQ(print.width, 2549);
    EXPECT_EQ(print.height, 3299);
}

TEST_F(PdfPluginTest, RegistryLimitValues) {
    // Registration comes first here because PDFInit below needs the format number.
    start();
    struct Case {
        const char* name;
        std::function<void(const plat::reg::Key&)> set;
        double limit;
    };
    // A small value is raised to a floor: 40392 is three quarters of the 53856 that the PEX
    // plug-in's tests expect as theirs. Zero, a string or no value gives 0, so the raising must
    // not apply to those. The delete comes last, when the entries before it have left a value to
    // remove.
    const std::vector<Case> cases = {
        {"1000 raised", [](const plat::reg::Key& k) { k.setDword("PIXEL_LIMIT", 1000); }, 40392},
        {"zero", [](const plat::reg::Key& k) { k.setDword("PIXEL_LIMIT", 0); }, 0},
        {"text", [](const plat::reg::Key& k) { k.setString("PIXEL_LIMIT", "100000"); }, 0},
        {"none", [](const plat::reg::Key& k) { k.deleteValue("PIXEL_LIMIT"); }, 0},
    };
    for (const Case& c : cases) {
        c.set(imgtest::limitsKey());
        Plugin plugin{};
        // Calling the init function again rereads the registry without registering the plug-in a
        // second time.
        PDFInit(&plugin, g_fifPDF);
        EXPECT_EQ(g_dPdfPixelLimit, c.limit) << c.name;
    }
}

TEST_F(PdfPluginTest, DisplayResolutionSetting) {
    struct Case {
        const char* text;  // null: no value
        float scale;
    };
    // The setting is text in dpi, divided by 72. "20" would give 0.28 and is held at 0.5, and
    // "abc" ends at that same floor, not at the default of 96/72, which is used only when the
    // value is absent.
    for (const Case& c : {Case{"20", 0.5f}, Case{"150", 150.0f / 72}, Case{"144", 2.0f},
                          Case{nullptr, 96.0f / 72}, Case{"abc", 0.5f}}) {
        plat::reg::Key key;
        // The path is spelled out in full, so it has to agree with the settings key that SetUp
        // selects.
        plat::reg::Key::root(plat::reg::Hive::CurrentUser)
            .create("Software\\Tessaly\\Orvik Tessaly\\Settings\\Image", plat::reg::kAllAccess, key);
        if (c.text)
            key.setString("PDFDisplayResScale", c.text);
        else
            key.deleteValue("PDFDisplayResScale");
        EXPECT_FLOAT_EQ(TzImage::CImageManager::ReadPdfDisplayResScale(), c.scale)
            << (c.text ? c.text : "none");
    }
}

// Three bytes are too few to be recognised as a PDF, so the general format message appears. A
// third of a real file still has its header, gets as far as being opened and fails there with a
// tagged code at the front of the text. The same image object is reused throughout, so a failed
// load must leave it usable.
TEST_F(PdfPluginTest, DamagedFilesAndMissingPagesReportTheirCodes) {
    start();
    const std::string good = pdftest::makePdf({{200, 200}});
    const std::string tiny = file("tiny.pdf");
    testsupport::writeFile(tiny, "%PD");
    CTzImageFIImpl image(false);
    EXPECT_EQ(image.Load(tiny, 0), 0);
    EXPECT_EQ(g_strLastImageError, "Unable to load file \"" + tiny + "\". It is not in the required format.");

    const std::string truncated = file("truncated.pdf");
    testsupport::writeFile(truncated, good.substr(0, good.size() / 3));
    EXPECT_EQ(image.Load(truncated, 0), 0);
    EXPECT_EQ(image.GetPageCount(), 0);
    // rfind with position 0 tests for a prefix only; what follows the tag is left open.
    EXPECT_EQ(g_strLastImageError.rfind("<OpenContentErr>eOpenFailContentDamaged</OpenContentErr>", 0), 0u)
        << g_strLastImageError;

    // A page the document does not have: FreeImage's single load asks for page -1.
    const std::string one = writePdf("one.pdf", {{200, 200}});
    EXPECT_EQ(FreeImage_Load(FREE_IMAGE_FORMAT(g_fifPDF), one.c_str(), 0), nullptr);
    EXPECT_EQ(g_strLastImageError,
              "<OpenContentErr>eOpenFailResource</OpenContentErr>FreeImage Load() PDF plugin "
              "failed to load PDF page. FPDF_LoadPage failed.");
    // Nothing is ever written.
    ASSERT_EQ(image.Load(one, 0), 1);
    EXPECT_EQ(image.Save(file("copy.pdf"), false), 0);
}

TEST_F(PdfPluginTest, TheLargestPageStaysUnderThePixelCeiling) {
    // The arithmetic at the built-in ceiling, without rendering gigabytes.
    const PdfRenderSize huge = ComputePdfRenderSize(14400, 14400, 1, 96.0f / 72, 0, kDefaultPdfPixelCeiling);
    // The page would be 60,000 x 60,000 = 3.6 billion pixels at 300 dpi, more than a signed 32-bit
    // int holds, so the product is formed in 64 bits.
    EXPECT_LE(std::uint64_t(huge.width) * std::uint64_t(huge.height), kDefaultPdfPixelCeiling);
    EXPECT_GT(std::uint64_t(huge.width) * std::uint64_t(huge.height), kDefaultPdfPixelCeiling * 99 / 100);
    EXPECT_LT(huge.scale, 300.0f / 72);

    // A real render under a small ceiling from the image settings.
    plat::reg::Key section;
    plat::reg::Key::root(plat::reg::Hive::CurrentUser)
        .create(std::string(kOrvikZevudezirSettingsKey) + "\\Settings\\Image", plat::reg::kAllAccess,
                section);
    // Has to be written before start(), which is when the ceiling is read.
    section.setDword("PdfPixelCeiling", 1000000);
    start();
    EXPECT_EQ(g_nPdfPixelCeiling, 1000000u);
    CTzImageFIImpl image(true);
    ASSERT_EQ(image.Load(writePdf("huge.pdf", {{14400, 14400}}), 0), 1);
    const TzImage::SizeF size = image.GetSize();
    EXPECT_LE(double(size.Width) * size.Height, 1000000.0);
    // A square page under a million pixels can be at most 1000 on a side. The lower bound shows
    // that the ceiling is nearly used up.
    EXPECT_GT(size.Width, 990);
    // The page keeps its print resolution as its source, so hilites scale onto it.
    EXPECT_EQ(image.GetOriginalRes().Width, 300);
    // At about 1000/14400 pixels per point the black corner shrinks to a few pixels, so the sample
    // is taken right beside the corner.
    EXPECT_EQ(image.GetPagePicture()->PixelArgb(1, 1), 0xFF000000u);
}

TEST_F(PdfPluginTest, PagesOfAnySizeAreSizedInFloatingPointOrRefused) {
    struct Case {
        const char* name;
        double width, height;
        bool atDisplay, atPrint;  // whether it renders
    };
    // At 300/72 this side alone would be some 8.4 billion pixels, beyond a 32-bit int, so the
    // scaling down has to happen before anything is converted to whole pixels. With a height of
    // 0.01 points, the other side is about 0.04 pixels even at full print scale, so no limit is
    // needed for that page to be refused.
    const double huge = 2006000000.0;
    const Case cases[] = {
        {"letter", 612, 792, true, true},
        // Under the display's limit of 75,000 square points the page is under a pixel high; at print
        // resolution the ceiling leaves it a strip of a few pixels.
        {"two billion points wide", huge, 792, false, true},
        {"two billion points high", 792, huge, false, true},
        {"two billion points by one hundredth", huge, 0.01, false, false},
        {"two billion points square", huge, huge, true, true},
        {"no width", 0, 792, false, false},
        {"negative", -612, 792, false, false},
        {"infinite", std::numeric_limits<double>::infinity(), 792, false, false},
        {"not a number", std::nan(""), 792, false, false},
    };
    for (const Case& c : cases) {
        for (const int flags : {0, 1}) {
            SCOPED_TRACE(std::string(c.name) + (flags ? " at print resolution" : " at display resolution"));
            const PdfRenderSize size =
                ComputePdfRenderSize(c.width, c.height, flags, 96.0f / 72, 75000, kDefaultPdfPixelCeiling);
            // Refusal is reported as a size of 0 x 0, and the checks further down hold only for a
            // page that renders.
            if (!(flags ? c.atPrint : c.atDisplay)) {
                EXPECT_EQ(size.width, 0);
                EXPECT_EQ(size.height, 0);
                continue;
            }
            EXPECT_GE(size.width, 1);
            EXPECT_GE(size.height, 1);
            EXPECT_LE(std::uint64_t(size.width) * std::uint64_t(size.height), kDefaultPdfPixelCeiling);
            // The page keeps its orientation.
            EXPECT_EQ(size.width >= size.height, c.width >= c.height);
        }
    }
}

// Keeping the proportions, the height at a million pixels is sqrt(1000000 x 792 / 2006000000),
// about 0.63, which is no whole pixel. For the page 200,000 points wide the same sum gives about
// 63 rows of some 15,900 pixels, which can be rendered.
TEST_F(PdfPluginTest, APageTooThinForThePixelCeilingIsRefusedWithTheAllocationError) {
    plat::reg::Key section;
    plat::reg::Key::root(plat::reg::Hive::CurrentUser)
        .create(std::string(kOrvikZevudezirSettingsKey) + "\\Settings\\Image", plat::reg::kAllAccess,
                section);
    section.setDword("PdfPixelCeiling", 1000000);
    start();
    // 2,006,000,000 by 792 points: at a million pixels the page is under a pixel high.
    const std::string wide = file("wide.pdf");
    testsupport::writeFile(wide, pdftest::pdfWithMediaBox("2006000000", "792"));
    CTzImageFIImpl image(true);
    EXPECT_EQ(image.Load(wide, 0), 0);
    EXPECT_EQ(
        g_strLastImageError,
        "<OpenContentErr>eOpenFailResource</OpenContentErr>FreeImage Load() PDF plugin failed to create "
        "bitmap. FreeImage_Allocate failed.");
    // The same page 200,000 points wide fits the ceiling as a strip.
    const std::string strip = file("strip.pdf");
    testsupport::writeFile(strip, pdftest::pdfWithMediaBox("200000", "792"));
    ASSERT_EQ(image.Load(strip, 0), 1);
    EXPECT_LE(double(image.GetSize().Width) * image.GetSize().Height, 1000000.0);
    EXPECT_GT(image.GetSize().Width, 1000);
}
