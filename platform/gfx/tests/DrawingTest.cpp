#include <gtest/gtest.h>

#include <QGuiApplication>
#include <string>

#include "platform/gfx/DC.h"
#include "platform/gfx/tests/GuiAppTest.h"

namespace gfx = plat::gfx;

namespace {

using DrawingTest = gfxtest::GuiAppTest;

constexpr gfx::Color kWhite = gfx::rgb(255, 255, 255);
constexpr gfx::Color kBlack = gfx::rgb(0, 0, 0);
constexpr gfx::Color kGreen = gfx::rgb(0, 255, 0);

gfx::Image filled(int width, int height, gfx::Color color) {
    gfx::Image image(width, height);
    image.fill(color);
    return image;
}

// The columns that hold a dark pixel, as [first, last]; {-1, -1} when none does.
std::pair<int, int> inkColumns(const gfx::Image& image) {
    int first = -1;
    int last = -1;
    for (int x = 0; x < image.width(); ++x) {
        for (int y = 0; y < image.height(); ++y) {
            if (gfx::redOf(image.pixel(x, y)) < 128) {
                if (first < 0) first = x;
                last = x;
                break;
            }
        }
    }
    return {first, last};
}

}  // namespace

TEST_F(DrawingTest, FixedPitchTextKeepsWholePixelColumns) {
    // Liberation Mono advances 0.6 em: 7.2, 9.6 and 14.4 pixels. The system rounds each
    // character's width, and column arithmetic (left + aveW x column) must meet the glyphs.
    const struct {
        int height;
        int aveWidth;
    } cases[] = {{-12, 7}, {-16, 10}, {-24, 14}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.height);
        gfx::Image image = filled(1300, 40, kWhite);
        gfx::DC dc(image);
        EXPECT_EQ(dc.dpiY(), 96);
        dc.selectFont(gfx::FontSpec{"Courier New", c.height});
        const int aveW = dc.textMetrics().aveCharWidth;
        EXPECT_EQ(aveW, c.aveWidth);
        const std::string line(80, 'H');
        EXPECT_EQ(dc.textExtent(line).cx, aveW * 80);
        const std::vector<int> widths = dc.charWidths(32, 58);
        ASSERT_EQ(widths.size(), 27u);
        for (int w : widths) EXPECT_EQ(w, aveW);

        dc.setBkMode(gfx::BkMode::Transparent);
        dc.textOut(0, 0, line);
        // The last column's glyph lies inside its cell [79 aveW, 80 aveW) and ends the ink.
        const auto [first, last] = inkColumns(image);
        EXPECT_LT(first, aveW);
        EXPECT_GE(last, aveW * 79);
        EXPECT_LT(last, aveW * 80);
        // The tenth character starts its cell too.
        const gfx::Image tenth = image.copy(aveW * 9, 0, aveW, 40);
        EXPECT_GE(inkColumns(tenth).first, 0);
    }
}

TEST_F(DrawingTest, MeasuringContextAnswersAtItsResolution) {
    gfx::DC screen = gfx::DC::measuring(96, 96);
    gfx::DC printer = gfx::DC::measuring(300, 300);
    EXPECT_EQ(screen.dpiY(), 96);
    EXPECT_EQ(printer.dpiX(), 300);
    screen.selectFont(gfx::FontSpec{"Courier New", -12});
    EXPECT_EQ(screen.textExtent("0123456789").cx, 70);
    EXPECT_TRUE(screen.readPixels(gfx::Rect{0, 0, 1, 1}).isNull());
    screen.fillRect(gfx::Rect{0, 0, 10, 10}, kBlack);  // draws nowhere, harmlessly
}

TEST_F(DrawingTest, InvertingTwiceRestoresAndAndFillKeepsCommonBits) {
    gfx::Image image = filled(20, 20, gfx::rgb(10, 200, 30));
    gfx::DC dc(image);
    dc.invertRect(gfx::Rect{0, 0, 10, 10});
    EXPECT_EQ(image.pixel(9, 9), gfx::rgb(245, 55, 225));
    EXPECT_EQ(image.pixel(10, 10), gfx::rgb(10, 200, 30));
    EXPECT_EQ(image.alpha(5, 5), 255);
    dc.invertRect(gfx::Rect{0, 0, 10, 10});
    EXPECT_EQ(image.pixel(5, 5), gfx::rgb(10, 200, 30));
    dc.fillRect(gfx::Rect{0, 0, 10, 10}, gfx::rgb(0xF0, 0x0F, 0xFF), gfx::RasterOp::And);
    EXPECT_EQ(image.pixel(5, 5), gfx::rgb(10 & 0xF0, 200 & 0x0F, 30));
}

TEST_F(DrawingTest, FocusRectangleInvertsEveryOtherPixelOfTheFrame) {
    gfx::Image image = filled(20, 20, kWhite);
    gfx::DC dc(image);
    const gfx::Rect r{2, 2, 12, 9};
    dc.drawFocusRect(r);
    EXPECT_EQ(image.pixel(2, 2), kBlack);
    EXPECT_EQ(image.pixel(3, 2), kWhite);
    EXPECT_EQ(image.pixel(4, 2), kBlack);
    EXPECT_EQ(image.pixel(11, 3), kBlack);  // right edge
    EXPECT_EQ(image.pixel(2, 8), kBlack);   // bottom edge
    EXPECT_EQ(image.pixel(5, 5), kWhite);   // inside stays
    dc.drawFocusRect(r);
    for (int x = 0; x < 20; ++x) {
        for (int y = 0; y < 20; ++y) ASSERT_EQ(image.pixel(x, y), kWhite) << x << "," << y;
    }
}

TEST_F(DrawingTest, GradientsRunFromTheFirstColourTowardsTheSecond) {
    gfx::Image image = filled(10, 100, kWhite);
    gfx::DC dc(image);
    dc.gradientFill(gfx::Rect{0, 0, 10, 100}, gfx::rgb(180, 210, 248), gfx::rgb(102, 145, 204),
                    gfx::Gradient::Vertical);
    EXPECT_EQ(image.pixel(5, 0), gfx::rgb(180, 210, 248));
    EXPECT_EQ(image.pixel(5, 50), gfx::rgb(141, 178, 226));  // half way
    EXPECT_EQ(image.pixel(0, 99), gfx::rgb(103, 146, 205));  // one step short of the end
    EXPECT_EQ(image.pixel(9, 10), image.pixel(0, 10));       // one colour per row

    dc.gradientFill(gfx::Rect{0, 0, 10, 4}, kBlack, gfx::rgb(100, 100, 100), gfx::Gradient::Horizontal);
    EXPECT_EQ(image.pixel(0, 2), kBlack);
    EXPECT_EQ(image.pixel(5, 2), gfx::rgb(50, 50, 50));
    EXPECT_EQ(image.pixel(5, 4), image.pixel(9, 4));  // below the horizontal band
}

TEST_F(DrawingTest, PatternFillIsAnchoredAtTheBrushOrigin) {
    // A 4 x 4 pattern with one black pixel at (0, 0).
    gfx::Image pattern = filled(4, 4, kWhite);
    pattern.setPixel(0, 0, kBlack);
    gfx::Image image = filled(20, 20, gfx::rgb(255, 0, 0));
    gfx::DC dc(image);
    dc.patternFill(gfx::Rect{1, 5, 19, 19}, pattern, gfx::Point{0, 5});
    EXPECT_EQ(image.pixel(4, 5), kBlack);
    EXPECT_EQ(image.pixel(8, 9), kBlack);
    EXPECT_EQ(image.pixel(16, 17), kBlack);
    EXPECT_EQ(image.pixel(4, 6), kWhite);
    EXPECT_EQ(image.pixel(0, 5), gfx::rgb(255, 0, 0));  // outside the rectangle
}

TEST_F(DrawingTest, BorderedPictureKeepsItsBordersAndBlendsByAlpha) {
    // 8 x 8: a black 3-pixel frame around a half-transparent white middle.
    gfx::Image picture(8, 8);
    picture.fill(kBlack);
    for (int y = 3; y < 5; ++y) {
        for (int x = 3; x < 5; ++x) picture.setPixel(x, y, kWhite);
    }
    gfx::Image image = filled(40, 30, gfx::rgb(0, 0, 255));
    gfx::DC dc(image);
    dc.drawImageBordered(gfx::Rect{5, 5, 35, 25}, picture, 3);
    EXPECT_EQ(image.pixel(7, 7), kBlack);    // corner at its own size
    EXPECT_EQ(image.pixel(20, 7), kBlack);   // top edge, stretched along x only
    EXPECT_EQ(image.pixel(7, 15), kBlack);   // left edge
    EXPECT_EQ(image.pixel(20, 15), kWhite);  // the middle fills the inside
    EXPECT_EQ(image.pixel(8, 8), kWhite);    // just inside the 3-pixel border
    EXPECT_EQ(image.pixel(4, 4), gfx::rgb(0, 0, 255));

    // Premultiplied transparency lets the target show through.
    gfx::Image clear(8, 8);
    gfx::Image target = filled(10, 10, gfx::rgb(0, 0, 255));
    gfx::DC dc2(target);
    dc2.drawImageBordered(gfx::Rect{0, 0, 10, 10}, clear, 3);
    EXPECT_EQ(target.pixel(5, 5), gfx::rgb(0, 0, 255));
}

TEST_F(DrawingTest, KeyColourPixelsAreLeftOut) {
    gfx::Image glyph = filled(8, 7, kGreen);
    glyph.setPixel(2, 3, kBlack);
    glyph.setPixel(7, 6, gfx::rgb(0, 254, 0));  // near the key is not the key
    gfx::Image image = filled(20, 20, kWhite);
    gfx::DC dc(image);
    dc.drawImageKeyed(4, 4, glyph, kGreen);
    EXPECT_EQ(image.pixel(6, 7), kBlack);
    EXPECT_EQ(image.pixel(4, 4), kWhite);
    EXPECT_EQ(image.pixel(11, 10), gfx::rgb(0, 254, 0));
}

TEST_F(DrawingTest, EscapementNineHundredWritesUpwards) {
    gfx::Image image = filled(40, 200, kWhite);
    gfx::DC dc(image);
    dc.selectFont(gfx::FontSpec{"Arial", -15, 700, false, false, false, 900});
    dc.setBkMode(gfx::BkMode::Transparent);
    const int length = dc.textExtent("Navigation Pane").cx;
    dc.textOut(7, 160, "Navigation Pane");
    // The text runs from y = 160 up, its cell lying right of x = 7.
    int top = 200;
    int bottom = -1;
    int left = 40;
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 40; ++x) {
            if (gfx::redOf(image.pixel(x, y)) < 128) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
                left = std::min(left, x);
            }
        }
    }
    EXPECT_LE(bottom, 160);
    EXPECT_GE(bottom, 150);
    EXPECT_GE(top, 160 - length - 1);
    EXPECT_LE(top, 160 - length + 10);
    EXPECT_GE(left, 7);
    EXPECT_LE(left, 7 + 15);
}

TEST_F(DrawingTest, OneLineTextCutsWithAnEllipsisAndUnderlinesItsMnemonic) {
    gfx::Image image = filled(200, 30, kWhite);
    gfx::DC dc(image);
    dc.selectFont(gfx::FontSpec{"Courier New", -12});
    dc.setBkMode(gfx::BkMode::Transparent);
    const unsigned oneLine = gfx::dt::kSingleLine | gfx::dt::kNoPrefix;
    // Twenty columns of 7 pixels do not fit in 100: the text is cut so that "..." fits.
    gfx::Rect measured{0, 0, 100, 20};
    dc.drawText("ABCDEFGHIJKLMNOPQRST", measured, oneLine | gfx::dt::kEndEllipsis | gfx::dt::kCalcRect);
    EXPECT_EQ(measured.width(), 14 * 7);  // 11 letters and the three dots
    gfx::Rect box{0, 0, 100, 20};
    dc.drawText("ABCDEFGHIJKLMNOPQRST", box, oneLine | gfx::dt::kEndEllipsis);
    EXPECT_LT(inkColumns(image).second, 100);
    EXPECT_GE(inkColumns(image).second, 13 * 7);  // the last dot in the last cell

    // "&Go": G underlined, the '&' takes no room; "&&" is one '&'.
    gfx::Image text = filled(60, 20, kWhite);
    gfx::DC dc2(text);
    dc2.selectFont(gfx::FontSpec{"Courier New", -12});
    dc2.setBkMode(gfx::BkMode::Transparent);
    gfx::Rect calc{0, 0, 60, 20};
    dc2.drawText("&Go", calc, gfx::dt::kSingleLine | gfx::dt::kCalcRect);
    EXPECT_EQ(calc.width(), 14);
    calc = gfx::Rect{0, 0, 60, 20};
    dc2.drawText("A&&B", calc, gfx::dt::kSingleLine | gfx::dt::kCalcRect);
    EXPECT_EQ(calc.width(), 21);
    gfx::Rect line{0, 0, 60, 20};
    dc2.drawText("&Go", line, gfx::dt::kSingleLine);
    const int underline = dc2.textMetrics().ascent + 1;
    EXPECT_EQ(text.pixel(3, underline), gfx::rgb(0, 0, 0));  // under G
    EXPECT_EQ(text.pixel(10, underline), kWhite);            // not under o
}
