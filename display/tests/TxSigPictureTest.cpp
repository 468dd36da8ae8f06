/*
 * Checks the signature and seal picture in two steps: first the size, the copy of the bitmap and
 * the baseline arithmetic as plain numbers, then the drawing, by counting dark pixels in an image
 * in memory. The drawing test uses a picture whose only ink is a bar along its top, so the place
 * of the bar shows where the picture landed and what was clipped.
 */
#include <gtest/gtest.h>

#include <vector>

#include "display/TxSigPicture.h"
#include "platform/gfx/DC.h"
#include "platform/gfx/tests/PixelCount.h"
#include "platform/ui/Application.h"

TEST(TxSigPicture, SizeComesFromTheBitmapAndTheBoxSplitsAtTheBaseline) {
    const std::vector<std::uint8_t> pixels(150 * 50 * 4, 0);
    const HDIB dib = CreateDIB(150, 50, pixels.data(), pixels.size());
    ASSERT_TRUE(dib);
    CTxSigPicture picture(dib.get(), CTxSigPicture::contentSignature);
    EXPECT_EQ(picture.GetWidth(), 150);
    EXPECT_EQ(picture.GetHeight(), 50);
    EXPECT_EQ(picture.GetFormat(), CTxSigPicture::formatDib);
    ASSERT_TRUE(picture.GetDIB());
    EXPECT_NE(picture.GetDIB().get(), dib.get());  // its own copy

    // A picture may be built without a bitmap; it then has no width and hands out no bitmap.
    CTxSigPicture none(nullptr, CTxSigPicture::contentSeal);
    EXPECT_EQ(none.GetWidth(), 0);
    EXPECT_FALSE(none.GetDIB());

    // Three fifths of the height stand above the baseline and two fifths below: for 125 that is 75
    // and 50, so a baseline at 200 gives 125 and 250.
    EXPECT_EQ(CTxSigPicture::TopFromBaseline(200, 125), 125);
    EXPECT_EQ(CTxSigPicture::BottomFromBaseline(200, 125), 250);
    EXPECT_EQ(CTxSigPicture::TopFromBaseline(200, 7), 196);  // 4.2 rounds down
    EXPECT_EQ(CTxSigPicture::SealRise(125), 75 - 106);
    EXPECT_EQ(CTxSigPicture::SealRise(0), 0);
}

namespace {

// A 50 x 50 picture: its top 10 rows black, the rest white.
HDIB TopBarDib() {
    // Rows are stored from the bottom up, so rows 40 to 49 of the buffer are the top ten of the
    // picture.
    std::vector<std::uint8_t> pixels(50 * 50 * 4, 255);
    for (int y = 40; y < 50; ++y)  // bottom row first
        for (int x = 0; x < 50; ++x)
            for (int c = 0; c < 3; ++c) pixels[static_cast<std::size_t>((y * 50 + x) * 4 + c)] = 0;
    return CreateDIB(50, 50, pixels.data(), pixels.size());
}

}  // namespace

TEST(TxSigPicture, DrawnAtItsBaselineSkippedClippedOrShiftedAtTheLimit) {
    plat::ui::ensureApplication();
    const HDIB dib = TopBarDib();
    const CTxSigPicture picture(dib.get(), CTxSigPicture::contentSignature);
    // A signature draws at 0.8 x zoom: zoom 1.25 is its own size, 50 x 50 from 30 above the
    // baseline to 20 below.
    struct Case {
        const char* name;
        int x, baseline;
        plat::gfx::Rect limit;
        bool drawn;
        int firstBlackRow, lastBlackRow, left;  // where the bar lands
    };
    // With the baseline at 40 the picture starts at 40 - 30 = 10, so its bar covers rows 10 to 19.
    // At 30 it starts at 0, and a limit from row 5 leaves rows 5 to 9. From x 160 it would end at
    // 210, past 200, and moves left by the 30 passed to the call.
    const Case cases[] = {
        {"whole", 20, 40, {0, 0, 200, 200}, true, 10, 19, 20},
        {"clipped at the top", 20, 30, {0, 5, 200, 200}, true, 5, 9, 20},
        {"wholly above", 20, 30, {0, 50, 200, 200}, false, 0, 0, 0},
        {"starts beyond the right edge", 200, 40, {0, 0, 200, 200}, false, 0, 0, 0},
        {"reaches the right edge: shifted", 160, 40, {0, 0, 200, 200}, true, 10, 19, 160 - 30},
    };
    for (const Case& c : cases) {
        // A new white image for each case keeps the ink of one case out of the next count.
        plat::gfx::Image image(220, 120);
        image.fill(plat::gfx::rgb(255, 255, 255));
        plat::gfx::DC dc(image);
        EXPECT_EQ(DrawSigBitmap(dc, c.x, c.baseline, picture, c.limit, 30, 1.25, false), c.drawn) << c.name;
        const int ink = gfxtest::darkPixels(image, plat::gfx::Rect{0, 0, 220, 120});
        if (!c.drawn) {
            EXPECT_EQ(ink, 0) << c.name;
            continue;
        }
        EXPECT_EQ(ink, 50 * (c.lastBlackRow - c.firstBlackRow + 1)) << c.name;
        EXPECT_LT(plat::gfx::redOf(image.pixel(c.left, c.firstBlackRow)), 128) << c.name;
        EXPECT_LT(plat::gfx::redOf(image.pixel(c.left + 49, c.lastBlackRow)), 128) << c.name;
        // The row under the bar must be light again, which fixes the bar's lower edge and not just
        // the number of dark pixels.
        EXPECT_GT(plat::gfx::redOf(image.pixel(c.left, c.lastBlackRow + 1)), 128) << c.name;
    }

    // The seal draws at the zoom itself; ink combines by AND, so a dark page stays dark.
    plat::gfx::Image page(100, 100);
    // The seal is mostly white, so plain copying would leave light pixels on this black page and
    // lower the count below 10000.
    page.fill(plat::gfx::rgb(0, 0, 0));
    plat::gfx::DC dc(page);
    const CTxSigPicture seal(dib.get(), CTxSigPicture::contentSeal);
    EXPECT_TRUE(DrawSigBitmap(dc, 0, 60, seal, plat::gfx::Rect{0, 0, 100, 100}, 0, 1.0, true));
    EXPECT_EQ(gfxtest::darkPixels(page, plat::gfx::Rect{0, 0, 100, 100}), 100 * 100);
    EXPECT_FALSE(DrawSigBitmap(dc, 0, 60, CTxSigPicture(nullptr, CTxSigPicture::contentSeal),
                               plat::gfx::Rect{0, 0, 100, 100}, 0, 1.0, true));
}
