/*
 * Checks that a print context reports its sheet, draws at the sheet's resolution and enforces the
 * order startDoc, startPage, endPage, endDoc. Image jobs end up in a shared log that a test reads
 * after the job is over, while PDF jobs are written to a temporary folder and read back through
 * Poppler. Both paths draw through the same helper, so a one-inch rule and a line of text can be
 * measured on either output. Further tests cover measuring contexts, font faces, alpha blending
 * and twip conversion.
 */
#include <gtest/gtest.h>
#include <poppler-qt6.h>

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/PrintContext.h"
#include "platform/gfx/tests/GuiAppTest.h"
#include "platform/gfx/tests/PixelCount.h"

namespace gfx = plat::gfx;

namespace {

using PrintContextTest = gfxtest::GuiAppTest;

constexpr gfx::Color kBlack = gfx::rgb(0, 0, 0);

// A 4 x 3 inch sheet at 300 dpi with an unprintable margin of 60 and 40 pixels.
gfx::DeviceSpec smallSheet() {
    gfx::DeviceSpec spec;
    spec.dpiX = spec.dpiY = 300;
    // Paper and printable sizes must agree with the margins: 4 x 300 = 1200 and 3 x 300 = 900,
    // then 1200 - 2 x 60 = 1080 and 900 - 2 x 40 = 820. The tests compare against these numbers
    // directly.
    spec.paper = gfx::Size{1200, 900};
    spec.offset = gfx::Point{60, 40};
    spec.printable = gfx::Size{1080, 820};
    return spec;
}

// One page as the print handlers draw it: a one-inch rule, a line of text, page-sized layout
// taken from the context's own capabilities.
void drawPage(gfx::DC& dc, const std::string& text) {
    // The rectangle's right edge is exclusive, so at 300 dpi the rule covers x 100 to 399. Its
    // rows are 100 to 109, which is why the tests probe row 105, well clear of the text that
    // starts at y 200.
    dc.fillRect(gfx::Rect{100, 100, 100 + dc.deviceCaps(gfx::caps::kLogPixelsX), 110}, kBlack);
    dc.selectFont(gfx::FontSpec{"Arial", gfx::heightForPoints(12, dc.dpiY())});
    dc.setBkMode(gfx::BkMode::Transparent);
    dc.textOut(100, 200, text);
}

// The extent of the dark pixels on one row.
std::pair<int, int> inkOnRow(const gfx::Image& image, int y) {
    // Stays -1 when the row has no dark pixel, so a blank row gives {-1, -1}. Both ends are
    // inclusive.
    int first = -1;
    int last = -1;
    for (int x = 0; x < image.width(); ++x) {
        if (gfx::redOf(image.pixel(x, y)) < 128) {
            if (first < 0) first = x;
            last = x;
        }
    }
    return {first, last};
}

}  // namespace

TEST_F(PrintContextTest, ImagePrinterReportsItsSheetAndDrawsAtItsResolution) {
    auto log = std::make_shared<gfx::ImageJobLog>();
    auto dc = gfx::PrintContext::forImages(smallSheet(), {}, log);
    // Horizontal and vertical resolution mean the printable area, not the paper. The 91 is that
    // width in millimetres without its fraction: 1080 / 300 x 25.4 = 91.44. The index 42 is
    // expected to answer 0.
    const struct {
        int index;
        int value;
    } capabilities[] = {{gfx::caps::kLogPixelsX, 300},     {gfx::caps::kLogPixelsY, 300},
                        {gfx::caps::kHorzRes, 1080},       {gfx::caps::kVertRes, 820},
                        {gfx::caps::kPhysicalWidth, 1200}, {gfx::caps::kPhysicalHeight, 900},
                        {gfx::caps::kPhysicalOffsetX, 60}, {gfx::caps::kPhysicalOffsetY, 40},
                        {gfx::caps::kHorzSize, 91},        {42, 0}};
    for (const auto& c : capabilities) EXPECT_EQ(dc->deviceCaps(c.index), c.value) << c.index;
    EXPECT_EQ(dc->dpiX(), 300);

    // Fonts are sized at the device's resolution: 12 points are 50 pixels at 300 dpi.
    dc->selectFont(gfx::FontSpec{"Times New Roman", gfx::heightForPoints(12, 300)});
    const gfx::TextMetrics tm = dc->textMetrics();
    // Height less internal leading is the em size: 12 x 300 / 72 = 50.
    EXPECT_EQ(tm.height - tm.internalLeading, 50);
    EXPECT_GT(tm.internalLeading, 0);
    EXPECT_GE(tm.externalLeading, 0);
    const std::vector<int> widths = dc->charWidths(0, 255);
    // Both ends of the character range count, so 0 to 255 gives 256 widths indexed by character
    // code. The size has to hold before the lookups below.
    ASSERT_EQ(widths.size(), 256u);
    EXPECT_EQ(widths['M'], dc->textExtent("M").cx);
    EXPECT_GT(widths['M'], widths['i']);

    ASSERT_TRUE(dc->startDoc(gfx::DocInfo{"Deposition", ""}));
    ASSERT_TRUE(dc->startPage());
    drawPage(*dc, "Page one");
    ASSERT_TRUE(dc->endPage());
    ASSERT_TRUE(dc->startPage());
    drawPage(*dc, "Page two");
    ASSERT_TRUE(dc->endDoc());  // ends the open page too

    ASSERT_EQ(log->jobs.size(), 1u);
    const gfx::ImageJob& job = log->jobs[0];
    EXPECT_EQ(job.title, "Deposition");
    EXPECT_TRUE(job.ended);
    ASSERT_EQ(job.pages.size(), 2u);
    // Page images have the printable size, and drawing coordinates start at the printable corner:
    // the rule drawn at x 100 is found at x 100, not shifted by the 60-pixel margin.
    for (const gfx::Image& page : job.pages) {
        EXPECT_EQ(page.width(), 1080);
        EXPECT_EQ(page.height(), 820);
        EXPECT_EQ(page.dpiX(), 300);
        EXPECT_EQ(inkOnRow(page, 105), std::make_pair(100, 399));  // one inch: 300 pixels
        EXPECT_GT(gfxtest::darkPixels(page, gfx::Rect{100, 200, 400, 260}), 100);
    }
}

TEST_F(PrintContextTest, JobsFollowTheirOrderAndOrientation) {
    auto log = std::make_shared<gfx::ImageJobLog>();
    gfx::JobSettings settings;
    settings.copies = 2;
    settings.duplex = gfx::Duplex::LongEdge;
    auto dc = gfx::PrintContext::forImages(smallSheet(), settings, log);
    EXPECT_FALSE(dc->startPage());  // no document yet
    EXPECT_FALSE(dc->endDoc());

    ASSERT_TRUE(dc->startDoc(gfx::DocInfo{"First", ""}));
    // A refused nested start leaves the open job as it was: the page below still starts, and the
    // log ends with three jobs rather than four.
    EXPECT_FALSE(dc->startDoc(gfx::DocInfo{"Nested", ""}));
    ASSERT_TRUE(dc->startPage());
    ASSERT_TRUE(dc->endPage());
    // Must come between pages. Landscape swaps both axes of every measure: paper 1200 x 900
    // becomes 900 x 1200, printable 1080 x 820 becomes 820 x 1080, and the offset 60, 40 becomes
    // 40, 60.
    dc->setNextOrientation(gfx::Orientation::Landscape);
    EXPECT_EQ(dc->deviceCaps(gfx::caps::kPhysicalWidth), 900);  // measures for the next page
    ASSERT_TRUE(dc->startPage());
    EXPECT_EQ(dc->deviceCaps(gfx::caps::kHorzRes), 820);
    EXPECT_EQ(dc->deviceCaps(gfx::caps::kPhysicalOffsetX), 40);
    ASSERT_TRUE(dc->endPage());
    ASSERT_TRUE(dc->endDoc());

    // A second job on the same context (the back pages of a manual duplex), then an aborted one.
    ASSERT_TRUE(dc->startDoc(gfx::DocInfo{"Second", "/tmp/out.prn"}));
    ASSERT_TRUE(dc->startPage());
    ASSERT_TRUE(dc->endPage());
    ASSERT_TRUE(dc->endDoc());
    EXPECT_EQ(dc->writtenFile(), "/tmp/out.prn");
    ASSERT_TRUE(dc->startDoc(gfx::DocInfo{"Third", ""}));
    ASSERT_TRUE(dc->startPage());
    // Called with a page still open. The job keeps its entry in the log, marked aborted and not
    // ended, but the unfinished page is not kept.
    dc->abortDoc();
    EXPECT_FALSE(dc->inDocument());

    ASSERT_EQ(log->jobs.size(), 3u);
    EXPECT_EQ(log->jobs[0].pages[0].width(), 1080);
    EXPECT_EQ(log->jobs[0].pages[1].width(), 820);
    EXPECT_EQ(log->jobs[0].settings.copies, 2);
    EXPECT_EQ(log->jobs[0].settings.duplex, gfx::Duplex::LongEdge);
    EXPECT_EQ(log->jobs[1].title, "Second");
    // One page although the settings ask for two copies: the copy count is recorded with the job
    // and does not multiply the logged pages.
    EXPECT_EQ(log->jobs[1].pages.size(), 1u);
    EXPECT_TRUE(log->jobs[2].aborted);
    EXPECT_FALSE(log->jobs[2].ended);
    EXPECT_TRUE(log->jobs[2].pages.empty());
}

TEST_F(PrintContextTest, PdfPagesCarryTheSameDrawing) {
    QTemporaryDir dir;
    const std::string path = dir.filePath("out.pdf").toStdString();
    auto dc = gfx::PrintContext::forPdf(smallSheet(), {});
    EXPECT_EQ(dc->deviceCaps(gfx::caps::kPhysicalOffsetX), 0);  // a PDF page prints to its edges
    EXPECT_EQ(dc->deviceCaps(gfx::caps::kHorzRes), 1200);
    // PDF output needs a path that can be written, and here the folder "missing" does not exist.
    // Neither failure may leave a job open, since the same context has to start the real one next.
    EXPECT_FALSE(dc->startDoc(gfx::DocInfo{"No output", ""}));
    EXPECT_FALSE(dc->startDoc(gfx::DocInfo{"Bad output", dir.filePath("missing/out.pdf").toStdString()}));

    ASSERT_TRUE(dc->startDoc(gfx::DocInfo{"Deposition", path}));
    const char* texts[] = {"Alpha page", "Beta page", "Gamma page"};
    for (int i = 0; i < 3; ++i) {
        // Set before the third page only, so the first two stay 4 x 3 inches and the last becomes
        // 3 x 4.
        if (i == 2) dc->setNextOrientation(gfx::Orientation::Landscape);
        ASSERT_TRUE(dc->startPage());
        drawPage(*dc, texts[i]);
        ASSERT_TRUE(dc->endPage());
    }
    // The document has to be ended before Poppler loads the file.
    ASSERT_TRUE(dc->endDoc());
    EXPECT_EQ(dc->writtenFile(), path);

    std::unique_ptr<Poppler::Document> pdf = Poppler::Document::load(QString::fromStdString(path));
    ASSERT_TRUE(pdf);
    ASSERT_EQ(pdf->numPages(), 3);
    for (int i = 0; i < 3; ++i) {
        std::unique_ptr<Poppler::Page> page = pdf->page(i);
        const QSizeF size = page->pageSizeF();  // points
        // PDF sizes are in points, 72 to the inch: 4 inches are 288 and 3 inches are 216.
        EXPECT_NEAR(size.width(), i == 2 ? 216 : 288, 1) << i;
        EXPECT_NEAR(size.height(), i == 2 ? 288 : 216, 1) << i;
        // An empty rectangle asks Poppler for the text of the whole page. Finding the string shows
        // that the text was written as characters and not merely as a picture.
        EXPECT_EQ(page->text(QRectF()).trimmed(), QString::fromLatin1(texts[i]));
        // The one-inch rule renders one inch long at the page's own resolution.
        const QImage rendered = page->renderToImage(300, 300);
        // Rendering at 300 dpi makes one rendered pixel equal one drawing unit, so row 105 crosses
        // the rule here as it does in the image pages. The tolerances below leave room for
        // softened edges.
        int first = -1, last = -1;
        for (int x = 0; x < rendered.width(); ++x) {
            if (qRed(rendered.pixel(x, 105)) < 128) {
                if (first < 0) first = x;
                last = x;
            }
        }
        EXPECT_NEAR(first, 100, 1);
        EXPECT_NEAR(last - first + 1, 300, 2);
    }
}

TEST_F(PrintContextTest, AbortedPdfLeavesNoFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath("aborted.pdf");
    auto dc = gfx::PrintContext::forPdf(smallSheet(), {});
    ASSERT_TRUE(dc->startDoc(gfx::DocInfo{"Aborted", path.toStdString()}));
    // A page is open when the abort comes, so the abort has to discard started output as well as
    // the job.
    ASSERT_TRUE(dc->startPage());
    dc->abortDoc();
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_TRUE(dc->writtenFile().empty());
}

TEST_F(PrintContextTest, InformationContextMeasuresLikeThePrinter) {
    const gfx::DeviceSpec sheet = smallSheet();
    gfx::DC info = gfx::DC::information(sheet);
    auto log = std::make_shared<gfx::ImageJobLog>();
    auto printer = gfx::PrintContext::forImages(sheet, {}, log);
    const gfx::FontSpec font{"Courier New", gfx::heightForPoints(10, 300)};
    info.selectFont(font);
    printer->selectFont(font);
    ASSERT_TRUE(printer->startDoc({"x", ""}));
    ASSERT_TRUE(printer->startPage());
    EXPECT_EQ(info.deviceCaps(gfx::caps::kPhysicalOffsetY), 40);
    // Equal widths let a layout be computed on the information context, without any job, and then
    // be printed with the same line breaks.
    EXPECT_EQ(info.textExtent("Q. Where were you?").cx, printer->textExtent("Q. Where were you?").cx);
    EXPECT_EQ(info.charWidths(32, 126), printer->charWidths(32, 126));
    EXPECT_TRUE(info.readPixels(gfx::Rect{0, 0, 4, 4}).isNull());  // nothing to read back
    printer->endDoc();
}

TEST_F(PrintContextTest, FacesTheDeviceHasNoFontForAreRefused) {
    gfx::DeviceSpec sheet = smallSheet();
    // Listed with Serif first on purpose: the families come back sorted, Sans before Serif.
    sheet.faces = {"Liberation Serif", "Liberation Sans"};
    gfx::DC info = gfx::DC::information(sheet);
    EXPECT_EQ(info.fontFamilies(), (std::vector<std::string>{"Liberation Sans", "Liberation Serif"}));
    EXPECT_TRUE(info.rendersFace("Times New Roman"));  // its substitute is offered
    EXPECT_TRUE(info.rendersFace("Arial"));
    EXPECT_FALSE(info.rendersFace("Courier New"));  // resolves to a font the device lacks

    // Without a face list of its own a context renders whatever fontconfig substitutes.
    gfx::DC screen = gfx::DC::measuring(96, 96);
    EXPECT_TRUE(screen.rendersFace("Some Face Nobody Has"));
    const std::vector<std::string> families = screen.fontFamilies();
    // Needs Liberation Mono installed on the machine that runs the test.
    EXPECT_NE(std::find(families.begin(), families.end(), "Liberation Mono"), families.end());
}

TEST_F(PrintContextTest, TextRunsTakeExplicitAdvancesAndAlphaBlends) {
    gfx::Image page(400, 100);
    page.fill(gfx::rgb(255, 255, 255));
    gfx::DC dc(page);
    dc.selectFont(gfx::FontSpec{"Courier New", -20});
    dc.setBkMode(gfx::BkMode::Transparent);
    // An advance is the distance to the next glyph's start: 10 + 50 = 60, then 60 + 80 = 140. The
    // last one, 30, has no glyph after it to move.
    const int advances[] = {50, 80, 30};
    dc.textOut(10, 10, "III", advances);
    // Each glyph starts at its own x: 10, 60 and 140 (the cells are 12 pixels wide).
    const int starts[] = {10, 60, 140};
    for (int x : starts) {
        EXPECT_GT(gfxtest::darkPixels(page, gfx::Rect{x, 10, x + 12, 40}), 5) << x;
        EXPECT_EQ(gfxtest::darkPixels(page, gfx::Rect{x + 14, 10, x + 30, 40}), 0) << x;
    }

    // The watermark's light grey at alpha 140 over black and over white.
    page.fill(gfx::rgb(255, 255, 255));
    // Blackens only the lower left, so the pixel at (100, 70) is blended over black and the one at
    // (300, 20) over white. With 0x8C = 140 and 0xC0 = 192 the expected reds are about 105 and
    // 220.
    dc.fillRect(gfx::Rect{0, 50, 200, 100}, gfx::rgb(0, 0, 0));
    dc.fillRect(gfx::Rect{0, 0, 400, 100}, gfx::Argb{0x8CC0C0C0});
    EXPECT_NEAR(gfx::redOf(page.pixel(300, 20)), (192 * 140 + 255 * 115) / 255, 2);
    EXPECT_NEAR(gfx::redOf(page.pixel(100, 70)), 192 * 140 / 255, 2);
    dc.setTextColor(gfx::Argb{0x80000000});
    dc.selectFont(gfx::FontSpec{"Arial", -60, 700});
    dc.textOut(220, 0, "I");
    // The sample point is meant to fall inside the thick stem of the bold "I". Black at alpha 128
    // over the grey of 220 leaves about 220 x 127 / 255 = 110, well between the two limits.
    const int red = gfx::redOf(page.pixel(232, 30));
    EXPECT_GT(red, 40);  // half-transparent black over the grey
    EXPECT_LT(red, 180);
}

TEST(DeviceUnits, TwipsConvertAtTheResolution) {
    // An inch is 1440 twips, and results round to the nearest pixel: 10 x 96 / 1440 = 0.67 gives
    // 1, while 7 x 96 / 1440 = 0.47 gives 0. Negative lengths keep their sign.
    const struct {
        int twips;
        int dpi;
        int pixels;
    } cases[] = {{1440, 300, 300}, {720, 96, 48}, {-1440, 96, -96}, {10, 96, 1}, {7, 96, 0}};
    for (const auto& c : cases) EXPECT_EQ(gfx::twipsToPixels(c.twips, c.dpi), c.pixels) << c.twips;
    EXPECT_EQ(gfx::pixelsToTwips(300, 300), 1440);
    EXPECT_EQ(gfx::pixelsToTwips(1, 96), 15);
}
