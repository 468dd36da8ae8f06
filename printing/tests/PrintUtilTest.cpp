/*
 * Exercises the static drawing and measuring helpers of CPrintUtil against in-memory pages and
 * printer descriptions. Most helpers take an output DC and a reference DC: passing the same one
 * twice stands for printing, a screen DC beside a printer DC for preview. Drawing tests fill a
 * white page, call one helper, then look at which pixels changed and how far the rectangle passed
 * by pointer has shrunk, since that rectangle tells the next element what room is left. Expected
 * values are worked out from the resolution, where 144 layout units make an inch and zoom 2.0
 * means actual size.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "platform/gfx/DC.h"
#include "platform/gfx/Image.h"
#include "platform/ui/Application.h"
#include "printing/PrintUtil.h"
#include "printing/tests/PrintTestSupport.h"
#include "printstyles/HdrFtr.h"
#include "printstyles/Stationery.h"
#include "printstyles/TxPS.h"

namespace gfx = plat::gfx;

namespace {

using printtest::kWhite;
using printtest::printerSpec;

// A white page at a resolution, as an image printer's page.
gfx::Image page(int width, int height, int dpi) {
    gfx::Image image(width, height);
    // The resolution set here decides the unit conversions on a DC over this image: at 144 dpi one
    // layout unit is one pixel, which lets tests state sizes directly in pixels.
    image.setResolution(dpi, dpi);
    image.fill(kWhite);
    return image;
}

// Exact comparison: a pixel of any other shade counts as ink, including the faint edges of
// smoothed text.
bool inked(const gfx::Image& image, int x, int y) {
    return image.pixel(x, y) != kWhite;
}

// The first and last rows and columns holding ink; top is -1 for a blank image.
struct Ink {
    int top = -1, bottom = -1, left = -1, right = -1;
};
// The area is half open like its loops, but the returned bounds are inclusive, so a single inked
// pixel gives left equal to right. Rows run downwards, so the first hit fixes top and the latest
// one bottom. The left bound needs its own test for -1, because a plain minimum would keep the -1
// for good.
Ink inkOf(const gfx::Image& image, const gfx::Rect& area) {
    Ink ink;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x) {
            if (!inked(image, x, y)) continue;
            if (ink.top < 0) ink.top = y;
            ink.bottom = y;
            ink.left = ink.left < 0 ? x : std::min(ink.left, x);
            ink.right = std::max(ink.right, x);
        }
    return ink;
}

class PrintUtilTest : public ::testing::Test {
protected:
    void SetUp() override { plat::ui::ensureApplication(); }
    // Must stay declared before setup, which is constructed from it; members are initialised in
    // declaration order.
    CHdrFtr hdrFtr{"", "", ""};
    CTxPS setup{hdrFtr, "", "", "", false};
};

TEST_F(PrintUtilTest, CoordinatesPassUnchangedWhenPrintingAndScaleByZoomInPreview) {
    gfx::DC printer = gfx::DC::information(printerSpec(300));
    for (float zoom : {0.5f, 1.0f, 2.0f, 4.0f}) {
        EXPECT_EQ(CPrintUtil::ToOutputX(printer, printer, 1234, zoom), 1234);
        EXPECT_EQ(CPrintUtil::ToOutputY(printer, printer, -77, zoom), -77);
    }
    gfx::DC screen = gfx::DC::measuring(96, 96);
    // Expected is v x 96/300 x zoom/2, with the fraction dropped: 300 at zoom 2 is one inch, 96
    // pixels; 150 at zoom 4 is half an inch doubled, again 96; 1 at zoom 2 is 0.32 and becomes 0.
    const struct {
        int v;
        float zoom;
        int expected;
    } cases[] = {{300, 2.0f, 96}, {300, 1.0f, 48}, {2550, 2.0f, 816}, {150, 4.0f, 96}, {1, 2.0f, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(CPrintUtil::ToOutputX(screen, printer, c.v, c.zoom), c.expected) << c.v << " at " << c.zoom;
        EXPECT_EQ(CPrintUtil::ToOutputY(screen, printer, c.v, c.zoom), c.expected);
    }
    gfx::Rect paper;
    gfx::Point offset;
    CPrintUtil::GetPreviewPaperRect(screen, printer, 2.0f, &paper, &offset);
    EXPECT_EQ(paper, (gfx::Rect{0, 0, 816, 1056}));  // the whole Letter sheet
    EXPECT_EQ(offset, (gfx::Point{24, 24}));
}

TEST_F(PrintUtilTest, FontPairKeepsTheOutputFontWithinTheReferenceLine) {
    gfx::DC printer = gfx::DC::information(printerSpec(300));
    gfx::DC screen = gfx::DC::measuring(96, 96);
    for (float zoom : {1.0f, 2.0f, 3.0f}) {
        gfx::FontSpec refFont, outFont;
        CPrintUtil::CreateFontPair(screen, printer, 12, zoom, true, 48, "Arial", refFont, outFont);
        // 12 points at 300 dpi are 12 x 300 / 72 = 50 units, negative because the height is that
        // of the characters rather than the whole line cell. Zoom does not enter into the
        // reference font.
        EXPECT_EQ(refFont.height, -50);
        EXPECT_EQ(refFont.weight, 700);
        printer.selectFont(refFont);
        const gfx::TextMetrics ref = printer.textMetrics();
        screen.selectFont(outFont);
        EXPECT_LE(screen.textMetrics().height,
                  CPrintUtil::ToOutputY(screen, printer,
                                        ref.height + ref.internalLeading + ref.externalLeading, zoom));
        // Heights are negative, so greater or equal means the same size or smaller. At zoom 2 the
        // starting size is 96 x 12 x 2 / 144 = 16 pixels, and the font may only shrink from there
        // to fit the line.
        EXPECT_GE(outFont.height, -static_cast<int>(96 * 12 * zoom / 144));  // never larger than the start
    }
    gfx::FontSpec refFont, outFont;
    CPrintUtil::CreateFontPair(printer, printer, 12, 2.0f, false, 48, "Arial", refFont, outFont);
    EXPECT_EQ(refFont, outFont);
    EXPECT_EQ(outFont.height, -50);
}

TEST_F(PrintUtilTest, UnitConversions) {
    gfx::DC at300 = gfx::DC::information(printerSpec(300));
    gfx::DC at100 = gfx::DC::information(printerSpec(100));
    // Units are 1/144 inch: 144 give 300 at 300 dpi, and 6 give 12.5, cut to 12. One unit at 100
    // dpi is 0.69 and still yields 1, while zero stays 0.
    const struct {
        gfx::DC* dc;
        int units;
        int expected;
    } sixths[] = {{&at300, 144, 300}, {&at300, 6, 12}, {&at300, 1, 2},
                  {&at100, 1, 1},     {&at100, 0, 0},  {&at100, 3, 2}};
    for (const auto& c : sixths) {
        EXPECT_EQ(CPrintUtil::UnitsToDeviceX(*c.dc, c.units), c.expected) << c.units;
        EXPECT_EQ(CPrintUtil::UnitsToDeviceY(*c.dc, c.units), c.expected) << c.units;
    }
    EXPECT_EQ(CPrintUtil::HundredthsToDeviceX(at300, 50), 150);
    EXPECT_EQ(CPrintUtil::HundredthsToDeviceY(at100, 7), 7);
    const std::array<int, 5> widths{0, 1, 2, 6, 2};
    for (int style = 0; style < 5; ++style) EXPECT_EQ(CPrintUtil::BorderWidth(style), widths[style]);
}

TEST_F(PrintUtilTest, BorderStylesDrawTheirThicknessAndTheDoubleLineHasAGap) {
    const struct {
        int style;
        const char* topRows;  // the first rows of the page: # ink, . paper
    } cases[] = {{3, "######.."}, {4, "##..##.."}, {1, "#......."}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.style);
        // At 144 dpi a unit is a pixel, so each character of topRows stands for exactly one row or
        // column.
        gfx::Image image = page(288, 288, 144);
        gfx::DC dc(image);
        setup.m_nExternalBorder = c.style;
        setup.m_nExternalShadow = 0;
        setup.m_nBorderTop = setup.m_nBorderLeft = setup.m_nBorderBottom = setup.m_nBorderRight = 1;
        gfx::Rect rc{0, 0, 288, 288};
        CPrintUtil::DrawBordersAndDraftMark(dc, dc, setup, &rc, 2.0f, true, false, true);
        std::string rows;
        // Sampled at the middle of the edge; nearer the corner the left border would ink these
        // rows too and hide the gap.
        for (int y = 0; y < 8; ++y) rows += inked(image, 144, y) ? '#' : '.';
        EXPECT_EQ(rows, c.topRows);
        std::string columns;  // the left side alike
        for (int x = 0; x < 8; ++x) columns += inked(image, x, 144) ? '#' : '.';
        EXPECT_EQ(columns, c.topRows);
        // The space taken runs to the outermost ink inside the border, gap included: "##..##.."
        // takes 6 pixels although each of its lines is 2 thick, leaving 6 to 282 on both axes.
        const int taken = static_cast<int>(std::string(c.topRows).find_last_of('#')) + 1;
        EXPECT_EQ(rc, (gfx::Rect{taken, taken, 288 - taken, 288 - taken}));
    }
}

TEST_F(PrintUtilTest, CustomWatermarkLinesSitAtThirdsInOneSizeAndShrinkToFitThePage) {
    gfx::Image image = page(600, 900, 100);
    gfx::DC dc(image);
    const gfx::Rect rc{0, 0, 600, 900};
    // The bar separates lines. Both carry the same text, so their ink starts equally far below the
    // line tops and the difference of the two tops is purely the spacing, 900 / 3 = 300.
    CPrintUtil::DrawCustomWatermark(dc, dc, "AB|AB", &rc, 2.0f);
    const Ink first = inkOf(image, gfx::Rect{0, 0, 600, 450});
    const Ink second = inkOf(image, gfx::Rect{0, 450, 600, 900});
    ASSERT_GE(first.top, 0);
    ASSERT_GE(second.top, 0);
    EXPECT_GE(first.top, 300);
    EXPECT_LT(first.top, 400);
    EXPECT_EQ(second.top - first.top, 300);  // one size, tops a third apart
    EXPECT_NEAR((first.left + first.right) / 2, 300, 6);
    // Light grey at alpha 140 over white: lighter than the grey itself.
    const gfx::Color c = image.pixel((first.left + first.right) / 2, (first.top + first.bottom) / 2);
    EXPECT_GT(gfx::redOf(c), 0xC0);

    // A line too wide for 0.8 of the page makes every line smaller.
    gfx::Image narrow = page(600, 900, 100);
    gfx::DC narrowDc(narrow);
    // The first line is still "AB", so its ink height can be compared with the earlier page to
    // show that the long second line reduced the shared size. The limit is 0.8 x 600 = 480.
    CPrintUtil::DrawCustomWatermark(narrowDc, narrowDc, "AB|CONFIDENTIAL", &rc, 2.0f);
    const Ink small = inkOf(narrow, gfx::Rect{0, 0, 600, 450});
    const Ink wide = inkOf(narrow, gfx::Rect{0, 450, 600, 900});
    EXPECT_LT(small.bottom - small.top, first.bottom - first.top);
    EXPECT_LE(wide.right - wide.left, 480);
}

TEST_F(PrintUtilTest, TooWideHeaderLineShrinksToFourPointsAndEveryLineSharesTheSize) {
    gfx::DC ref = gfx::DC::information(printerSpec(300));
    const auto heightAt = [&](int points) {
        ref.selectFont(gfx::FontSpec{"Arial", -(300 * points / 72)});
        return ref.textMetrics().height;
    };
    setup.m_strHdrFtrFont = "Arial";
    setup.m_nHdrFtrPitch = 12;
    setup.m_nHdrFtrPadding = 0;
    setup.m_nPageNumPos = -1;
    CHdrFtr fitting(hdrFtr);
    // Twelve slots, four each for left, centre and right. In the crowded case below, the second
    // slot of a column adds a header line and the fourth a footer line.
    fitting.SetLines({"Left", "", "", "", "Centre", "", "", "", "Right", "", "", ""});
    gfx::Rect rc{0, 0, 2400, 3000};
    CPrintUtil::DrawHeaderFooterBlock(ref, ref, &rc, 2.0f, setup, fitting, {});
    EXPECT_EQ(rc.top, heightAt(12));

    CHdrFtr crowded(hdrFtr);
    // Two hundred wide letters exceed 2400 units even at 4 points, so shrinking stops at its lower
    // limit instead of reaching a fit.
    const std::string wide(200, 'W');
    crowded.SetLines({wide, "Second", "", "", wide, "", "", "", wide, "", "", "Last"});
    rc = gfx::Rect{0, 0, 2400, 3000};
    CPrintUtil::SHeaderFooterBlock block;
    // 12 units are 12 x 300 / 144 = 25 device units, taken once under the header and once above
    // the footer.
    block.padding = 12;
    CPrintUtil::DrawHeaderFooterBlock(ref, ref, &rc, 2.0f, setup, crowded, block);
    EXPECT_EQ(rc.top, 2 * heightAt(4) + 25);  // two header lines at 4 points and the padding
    EXPECT_EQ(rc.bottom, 3000 - heightAt(4) - 25);
}

TEST_F(PrintUtilTest, PreviewCutsTextsThatReachTheCentreWherePrintOnlyShrinks) {
    setup.m_strHdrFtrFont = "Arial";
    setup.m_nHdrFtrPitch = 10;
    setup.m_nPageNumPos = -1;
    CHdrFtr header(hdrFtr);
    header.SetLines({std::string(60, 'W'), "", "", "", "Centre", "", "", "", "", "", "", ""});
    int rightmost[2] = {};
    for (const bool preview : {false, true}) {
        gfx::Image image = page(600, 200, 100);
        gfx::DC dc(image);
        gfx::Rect rc{0, 0, 600, 200};
        CPrintUtil::SHeaderFooterBlock block;
        block.preview = preview;
        CPrintUtil::DrawHeaderFooterBlock(dc, dc, &rc, 2.0f, setup, header, block);
        // The scan stops at x 260, short of the centred text, so only the left text is measured.
        // It also ends at rc.top, which the call has just moved below the header.
        rightmost[preview] = inkOf(image, gfx::Rect{0, 0, 260, rc.top}).right;
    }
    EXPECT_GT(rightmost[false], 220);  // printed whole, into the centre
    EXPECT_LT(rightmost[true], 200);   // cut to a third of the width with dots
}

TEST_F(PrintUtilTest, PageNumberWithRangeTextIsOneCentredLineAtTheBottom) {
    gfx::Image image = page(850, 1100, 100);
    gfx::DC dc(image);
    setup.m_strPageNumberFont = "Arial";
    gfx::Rect rc{0, 0, 850, 1100};
    CPrintUtil::DrawPageNumberText(dc, dc, 2.0f, setup, &rc, true, 4, "Arial", 12, false, true, 7, " (1-4)",
                                   false, true);
    const Ink ink = inkOf(image, gfx::Rect{0, 0, 850, 1100});
    ASSERT_GE(ink.top, 0);
    dc.selectFont(gfx::FontSpec{"Arial", -(100 * 12 / 72)});
    const int h = dc.textMetrics().height;
    EXPECT_LE(ink.bottom - ink.top, h);  // one line
    EXPECT_GT(ink.top, 1000);
    EXPECT_NEAR((ink.left + ink.right) / 2, 425, 3);
    EXPECT_NEAR(ink.right - ink.left, dc.textExtent("Page 7 (1-4)").cx, 4);
    // Truncated twice, and the order matters: for an h of 18, 18 x 1.1 is cut to 19, then 19 x
    // 1.25 to 23, so the bottom would be 1077.
    EXPECT_EQ(rc.bottom, 1100 - static_cast<int>(1.25 * static_cast<int>(h * 1.1)));
}

// A reversed range counts as its ordered form, a missing start means from page 1, a missing end
// has no upper limit, and an empty list admits every page.
TEST_F(PrintUtilTest, PageLists) {
    const struct {
        const char* list;
        int page;
        bool in;
    } cases[] = {{"10-5", 5, true},  {"10-5", 10, true},  {"10-5", 11, false}, {"-7", 1, true},
                 {"-7", 8, false},   {"3-", 2, false},    {"3-", 300, true},   {"1,4,9", 4, true},
                 {"1,4,9", 9, true}, {"1,4,9", 5, false}, {"", 123, true}};
    for (const auto& c : cases)
        EXPECT_EQ(CPrintUtil::PageInList(c.list, c.page), c.in) << c.list << " " << c.page;
}

TEST_F(PrintUtilTest, TextRunsAdvanceByWidthPlusExpansionAndCutWithDots) {
    std::array<int, 256> widths{};
    widths.fill(10);
    gfx::DC ref = gfx::DC::information(printerSpec(288));
    gfx::Rect r;
    // ExpandBy 4 quarter points: one point, 4 units at 288 dpi.
    EXPECT_EQ(CPrintUtil::MeasureTextRun(ref, ref, widths.data(), 100, 50, 2.0f, "abc", 3, 4 / 4.0f, 20, &r),
              42);
    EXPECT_EQ(r, (gfx::Rect{100, 50, 142, 70}));
    // A negative count keeps the length but makes x the right edge: 100 - 42 = 58.
    CPrintUtil::MeasureTextRun(ref, ref, widths.data(), 100, 50, 2.0f, "abc", -3, 1.0f, 20, &r);
    EXPECT_EQ(r, (gfx::Rect{58, 50, 100, 70}));  // right-aligned at x
    // Ten characters in 65 units: three of them and "...".
    EXPECT_EQ(
        CPrintUtil::MeasureTextRun(ref, ref, widths.data(), 0, 0, 2.0f, "abcdefghij", 10, 0, 20, &r, 65), 60);

    gfx::Image image = page(400, 100, 144);
    gfx::DC out(image);
    out.selectFont(gfx::FontSpec{"Courier New", -20});
    std::array<int, 16> advances{};
    // The reference advance of 14 at 288 dpi halves to 7 on the 144 dpi page.
    CPrintUtil::DrawTextRun(out, ref, widths.data(), 0, 0, 2.0f, "abc", 3, 1.0f, 0, advances.data());
    EXPECT_EQ((std::vector<int>(advances.begin(), advances.begin() + 3)), (std::vector<int>{7, 7, 7}));
    // Filling with -1 shows where writing stopped: the seventh entry must be untouched.
    advances.fill(-1);
    CPrintUtil::DrawTextRun(out, ref, widths.data(), 0, 0, 2.0f, "abcdefghij", 10, 0, 65, advances.data());
    // Three characters and three dots.
    EXPECT_EQ((std::vector<int>(advances.begin(), advances.begin() + 7)),
              (std::vector<int>{5, 5, 5, 5, 5, 5, -1}));

    // A run of 200 characters goes out at the font's own widths, without advances.
    gfx::Image longRun = page(2000, 40, 96);
    gfx::DC longDc(longRun);
    longDc.selectFont(gfx::FontSpec{"Courier New", -12});
    advances.fill(-1);
    const std::string text(200, 'x');
    CPrintUtil::DrawTextRun(longDc, longDc, widths.data(), 0, 0, 2.0f, text, 200, 0, 0, advances.data());
    EXPECT_EQ(advances[0], -1);
    const Ink ink = inkOf(longRun, gfx::Rect{0, 0, 2000, 40});
    EXPECT_NEAR(ink.right, longDc.textExtent(text).cx, 8);  // not 200 x 10
}

TEST_F(PrintUtilTest, TransparentBitmapPrintsOnlyItsOtherPixels) {
    const std::vector<std::uint32_t> pixels{0xFFFFFF, 0xFF0000, 0x0000FF,
                                            0xFFFFFF};  // white, red / blue, white
    const gfx::Image picture = gfx::Image::fromRgb32(2, 2, pixels);
    for (const bool black : {false, true}) {
        gfx::Image image = page(40, 40, 96);
        image.fill(gfx::rgb(0, 255, 0));  // a green background shows what was left alone
        gfx::DC dc(image);
        // The 2 x 2 picture is stretched to 20 x 20, so each source pixel covers a 10 x 10 block,
        // and the probes below fall inside separate blocks.
        CPrintUtil::PrintTransparentBitmap(dc, picture, kWhite, gfx::Rect{10, 10, 30, 30},
                                           gfx::Rect{0, 0, 2, 2}, black);
        EXPECT_EQ(image.pixel(12, 12), gfx::rgb(0, 255, 0));  // transparent white
        EXPECT_EQ(image.pixel(25, 12), black ? gfx::rgb(0, 0, 0) : gfx::rgb(255, 0, 0));
        EXPECT_EQ(image.pixel(12, 25), black ? gfx::rgb(0, 0, 0) : gfx::rgb(0, 0, 255));
        EXPECT_EQ(image.pixel(5, 5), gfx::rgb(0, 255, 0));
    }
}

TEST_F(PrintUtilTest, CondensedSheetsPlaceNumberAndRangeTextByTheirBands) {
    gfx::DC ref = gfx::DC::information(printerSpec(300));
    CTxPS condensed(hdrFtr, "", "", "", true);
    condensed.m_strPageNumberFont = "Arial";
    condensed.m_nPageNumberPitch = 12;
    condensed.m_nCondensedPagePos = 5;
    // Returns the height taken from the top and from the bottom. In these cases positions 0 to 2
    // use the top band, 4 and 5 the bottom one, and -1 takes nothing.
    const auto taken = [&](int order, int range, const std::string& rangeText) {
        condensed.m_nPageOrderPos = order;
        condensed.m_nPageRangePos = range;
        gfx::Rect rc{0, 0, 2400, 3000};
        CPrintUtil::DrawSheetPageNumbers(ref, ref, 2.0f, condensed, &rc, false, false, 3, rangeText);
        return std::make_pair(rc.top, 3000 - rc.bottom);
    };
    const auto [topOne, none] = taken(1, 1, "1-4");
    EXPECT_GT(topOne, 0);  // together, at the range's position
    EXPECT_EQ(none, 0);
    EXPECT_EQ(taken(1, 1, "").second, taken(4, 4, "x").second);  // no range text: the condensed position
    EXPECT_EQ(taken(0, 2, "1-4"), std::make_pair(topOne, 0));    // one band: the number takes no space
    EXPECT_EQ(taken(0, 4, "1-4").first, topOne);                 // different bands: each takes its own
    EXPECT_GT(taken(0, 4, "1-4").second, 0);
    EXPECT_EQ(taken(-1, -1, "1-4"), std::make_pair(0, 0));
}

TEST_F(PrintUtilTest, PictureStationeryTakesAThirdOfThePageAtItsPosition) {
    gfx::Image picture(30, 10);
    picture.fill(gfx::rgb(200, 0, 0));
    const std::string dib = picture.toPackedDib();
    SStationeryRecord stationery;
    stationery.type = 0;
    stationery.data.assign(dib.begin(), dib.end());
    stationery.width = 30;
    stationery.height = 10;
    stationery.position = 3;  // top right
    gfx::Image image = page(300, 400, 144);
    gfx::DC dc(image);
    gfx::Rect rc{0, 0, 300, 400};
    CPrintUtil::DrawStationery(dc, dc, &rc, 2.0f, true, stationery, gfx::Rect{0, 0, 300, 400}, 6);
    // A third of 300 is 100 wide; keeping the 30 to 10 proportion gives 33 high, and 6 units of
    // padding at 144 dpi make it 39.
    EXPECT_EQ(rc.top, 100 / 3 + 6);  // the picture's height and the padding
    EXPECT_EQ(image.pixel(250, 10), gfx::rgb(200, 0, 0));
    EXPECT_EQ(image.pixel(150, 10), kWhite);  // not over the middle third
    EXPECT_EQ(image.pixel(250, 40), kWhite);
    stationery.position = 0;  // the whole page, taking no space
    CPrintUtil::DrawStationery(dc, dc, &rc, 2.0f, true, stationery, gfx::Rect{0, 0, 300, 400}, 6);
    EXPECT_EQ(rc.top, 100 / 3 + 6);
    EXPECT_EQ(image.pixel(150, 390), gfx::rgb(200, 0, 0));
}

}  // namespace
