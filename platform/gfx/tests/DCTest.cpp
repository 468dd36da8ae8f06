/*
 * Checks font substitution and sizing, text measuring and painting, clipping, and the reuse of
 * fonts within one context. The drawing tests paint through a context on an in-memory image, then
 * compare its measurements with the pixels found in that image. They run on a fixture because
 * fonts need a running Qt application; the substitution test needs none.
 */
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <vector>

#include "platform/gfx/DC.h"
#include "platform/gfx/tests/GuiAppTest.h"
#include "platform/gfx/tests/PixelCount.h"

namespace gfx = plat::gfx;

namespace {

using DCTest = gfxtest::GuiAppTest;

}  // namespace

// Faces match without regard to case, and one with no substitute, such as Garamond, comes back
// unchanged. Heights are negative character sizes rounded to whole pixels: 8 points at 96 dpi is
// 10.67, hence -11.
TEST(Font, SubstitutesLiberationFacesForTheSystemFaces) {
    const struct {
        const char* face;
        const char* host;
    } cases[] = {{"Arial", "Liberation Sans"},        {"arial", "Liberation Sans"},
                 {"MS Shell Dlg", "Liberation Sans"}, {"Times New Roman", "Liberation Serif"},
                 {"Courier New", "Liberation Mono"},  {"Garamond", "Garamond"}};
    for (const auto& c : cases) EXPECT_EQ(gfx::hostFace(c.face), c.host) << c.face;
    EXPECT_EQ(gfx::heightForPoints(8, 96), -11);
    EXPECT_EQ(gfx::heightForPoints(10, 72), -10);
}

TEST_F(DCTest, FontHeightsFollowTheSystemRule) {
    gfx::Image image(10, 10);
    gfx::DC dc(image);
    dc.selectFont(gfx::FontSpec{"Arial", -20});
    const gfx::TextMetrics character = dc.textMetrics();
    EXPECT_EQ(character.height, character.ascent + character.descent);
    EXPECT_GT(character.height, 20);  // the cell adds the internal leading
    dc.selectFont(gfx::FontSpec{"Arial", 20});
    // One pixel of tolerance, since the character size is rounded to a whole pixel before the cell
    // is measured again.
    EXPECT_NEAR(dc.textMetrics().height, 20, 1);  // a positive height is the cell
    dc.selectFont(gfx::FontSpec{"Arial", -20, 700});
    EXPECT_GT(dc.textExtent("Wide words").cx, 0);
}

TEST_F(DCTest, DrawTextMeasuresAndPaintsInsideItsRectangle) {
    gfx::Image image(200, 40);
    image.fill(gfx::rgb(255, 255, 255));
    gfx::DC dc(image);
    dc.selectFont(gfx::FontSpec{"Arial", -16});
    dc.setTextColor(gfx::rgb(0, 0, 0));
    dc.setBkMode(gfx::BkMode::Transparent);
    const unsigned format = gfx::dt::kSingleLine | gfx::dt::kNoPrefix;
    // Starts with no width or height, so any extent it has afterwards comes from the measuring
    // call.
    gfx::Rect measured{10, 5, 10, 5};
    dc.drawText("Hello", measured, format | gfx::dt::kCalcRect);
    EXPECT_EQ(measured.right - measured.left, dc.textExtent("Hello").cx);
    EXPECT_EQ(gfxtest::darkPixels(image, gfx::Rect{0, 0, 200, 40}), 0);  // measuring draws nothing

    gfx::Rect box{10, 5, 190, 35};
    dc.drawText("Hello", box, format);
    EXPECT_GT(gfxtest::darkPixels(image, measured), 10);
    // Two columns of slack past the measured width; from there to the right edge nothing may be
    // painted.
    EXPECT_EQ(gfxtest::darkPixels(image, gfx::Rect{measured.right + 2, 0, 200, 40}), 0);
    EXPECT_EQ(gfxtest::darkPixels(image, gfx::Rect{0, 0, 10, 40}), 0);
}

TEST_F(DCTest, ClipLimitsFillsAndReadsBackPixels) {
    gfx::Image image(50, 50);
    image.fill(gfx::rgb(255, 255, 255));
    gfx::DC dc(image);
    EXPECT_EQ(dc.clipBox(), (gfx::Rect{0, 0, 50, 50}));
    dc.setClipRect(gfx::Rect{10, 10, 20, 20});
    EXPECT_EQ(dc.clipBox(), (gfx::Rect{10, 10, 20, 20}));
    // Covers the whole picture, yet only 10 to 19 on each axis may turn red; the pixel checks
    // below look on both sides of that limit.
    dc.fillRect(gfx::Rect{0, 0, 50, 50}, gfx::rgb(255, 0, 0));
    // The line at y = 40 lies outside the clip, so it would not appear without this.
    dc.clearClip();
    dc.setPen(gfx::rgb(0, 0, 255));
    dc.moveTo(0, 40);
    dc.lineTo(30, 40);
    EXPECT_EQ(image.pixel(15, 15), gfx::rgb(255, 0, 0));
    EXPECT_EQ(image.pixel(5, 5), gfx::rgb(255, 255, 255));
    EXPECT_EQ(image.pixel(29, 40), gfx::rgb(0, 0, 255));
    EXPECT_EQ(image.pixel(30, 40), gfx::rgb(255, 255, 255));  // a line leaves out its last pixel
    // Right and bottom are exclusive, so 10 to 12 gives two pixels, and (1, 1) of the part is (11,
    // 11) of the picture, inside the red square.
    const gfx::Image part = dc.readPixels(gfx::Rect{10, 10, 12, 12});
    EXPECT_EQ(part.width(), 2);
    EXPECT_EQ(part.pixel(1, 1), gfx::rgb(255, 0, 0));
}

TEST_F(DCTest, FontsSelectedAgainMeasureAndDrawAsWhenFirstSelected) {
    // Fonts that differ in one property each, more than the context keeps, selected in turn:
    // each must measure and draw as in a context that never saw another font.
    std::vector<gfx::FontSpec> fonts = {{"Arial", -16},
                                        {"Arial", -16, 700},
                                        {"Arial", -16, 400, true},
                                        {"Arial", -20},
                                        {"Courier New", -16},
                                        {"Times New Roman", -16},
                                        {"Arial", 16},
                                        {"Courier New", -16, 700},
                                        {"Arial", -12},
                                        {"Times New Roman", -16, 700}};
    // Ten more sizes bring the list to twenty fonts. Within it, Arial -16 and Arial 16 differ only
    // in the sign of the height, which must still select different character sizes.
    for (int height = 21; height <= 30; ++height) fonts.push_back(gfx::FontSpec{"Arial", -height});
    struct Result {
        std::vector<int> widths;
        int ink;
    };
    // Clears the image first, because the shared one is drawn on again and again and the ink count
    // must cover this text alone. The widths are those of the 95 printable ASCII characters.
    const auto use = [](gfx::Image& image, gfx::DC& dc, const gfx::FontSpec& font) {
        image.fill(gfx::rgb(255, 255, 255));
        dc.selectFont(font);
        dc.setBkMode(gfx::BkMode::Transparent);
        dc.textOut(5, 5, "Quick brown fox 0123");
        return Result{dc.charWidths(32, 126), gfxtest::darkPixels(image, gfx::Rect{0, 0, 300, 40})};
    };
    // The reference results: a new image and a new context for each font, so no earlier selection
    // can affect them.
    std::vector<Result> fresh;
    for (const gfx::FontSpec& font : fonts) {
        gfx::Image image(300, 40);
        gfx::DC dc(image);
        fresh.push_back(use(image, dc, font));
    }
    // Guards the comparison itself: if regular and bold gave equal results, a mix-up between them
    // would go unnoticed below.
    EXPECT_NE(fresh[0].widths, fresh[1].widths) << "bold is wider";
    EXPECT_NE(fresh[0].ink, fresh[1].ink);
    gfx::Image image(300, 40);
    gfx::DC shared(image);
    // The first round selects each font for the first time in this context; the later two come
    // back to it after nineteen others have been selected in between.
    for (int round = 0; round < 3; ++round)
        for (std::size_t i = 0; i < fonts.size(); ++i) {
            const Result again = use(image, shared, fonts[i]);
            EXPECT_EQ(again.widths, fresh[i].widths) << "font " << i << " round " << round;
            EXPECT_EQ(again.ink, fresh[i].ink) << "font " << i << " round " << round;
        }
    // Back and forth between two of them, as a printed line switches.
    for (int i = 0; i < 10; ++i) {
        // Fonts 0 and 1 are regular and bold Arial of one height, so a font looked up without its
        // weight would show here.
        const Result again = use(image, shared, fonts[i % 2]);
        EXPECT_EQ(again.widths, fresh[i % 2].widths);
        EXPECT_EQ(again.ink, fresh[i % 2].ink);
    }
}
