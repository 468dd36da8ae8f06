/*
 * Checks how images are built from raw 32-bit pixels and how a drawing context scales, clips,
 * blends and combines them. Each drawing test fills a small target with a known colour, draws a
 * tiny source onto it and compares single pixels. Sources are only a few pixels in size, so the
 * place where every source pixel must land can be worked out by hand.
 */
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <cstdint>
#include <vector>

#include "platform/gfx/DC.h"
#include "platform/gfx/tests/GuiAppTest.h"

namespace gfx = plat::gfx;

namespace {

using StretchImageTest = gfxtest::GuiAppTest;

constexpr gfx::Color kWhite = gfx::rgb(255, 255, 255);
constexpr gfx::Color kRed = gfx::rgb(255, 0, 0);
constexpr gfx::Color kGreen = gfx::rgb(0, 255, 0);
constexpr gfx::Color kBlue = gfx::rgb(0, 0, 255);
constexpr gfx::Color kGrey = gfx::rgb(0x80, 0x80, 0x80);

// A 2 x 2 picture: red, green on the top row; blue, grey below (device-independent layout).
gfx::Image quad() {
    // One word per pixel as 0xRRGGBB, left to right and top row first. The values must match the
    // colour constants above.
    const std::vector<std::uint32_t> rows = {0xFF0000, 0x00FF00, 0x0000FF, 0x808080};
    return gfx::Image::fromRgb32(2, 2, rows);
}

}  // namespace

TEST(Image, FromRgb32ReadsRowsFromTheTopAndRefusesShortData) {
    // The high byte is ignored: device-independent pixels carry no alpha.
    const std::vector<std::uint32_t> rows = {0xAA102030, 0x00405060, 0x00708090, 0x00A0B0C0, 0x00D0E0F0, 0};
    const gfx::Image image = gfx::Image::fromRgb32(3, 2, rows);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.width(), 3);
    EXPECT_EQ(image.height(), 2);
    EXPECT_EQ(image.pixel(0, 0), gfx::rgb(0x10, 0x20, 0x30));
    EXPECT_EQ(image.pixel(2, 0), gfx::rgb(0x70, 0x80, 0x90));
    // Column 1 of row 1 is word 1 x 3 + 1 = 4.
    EXPECT_EQ(image.pixel(1, 1), gfx::rgb(0xD0, 0xE0, 0xF0));
    EXPECT_EQ(image.alpha(0, 0), 255);
    EXPECT_EQ(image.alpha(2, 1), 255);

    // Each case breaks one rule: too few words, a zero side, negative sides, a huge size. The
    // product of -3 and -2 is 6, equal to the word count, so a check of the product alone would
    // accept it. 2^30 x 2^30 does not fit in 32 bits.
    const struct {
        int width;
        int height;
        std::size_t count;
    } refused[] = {{3, 2, 5}, {0, 2, 6}, {3, 0, 6}, {-3, -2, 6}, {1 << 30, 1 << 30, 6}};
    for (const auto& c : refused) {
        EXPECT_TRUE(gfx::Image::fromRgb32(c.width, c.height, std::span(rows.data(), c.count)).isNull())
            << c.width << "x" << c.height << " from " << c.count;
    }
}

TEST_F(StretchImageTest, FromArgb32KeepsStraightAlphaThatDrawImageBlends) {
    // Opaque red, fully transparent white, half-transparent black.
    const std::vector<std::uint32_t> rows = {0xFFFF0000, 0x00FFFFFF, 0x80000000};
    const gfx::Image image = gfx::Image::fromArgb32(3, 1, rows);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.alpha(0, 0), 255);
    EXPECT_EQ(image.alpha(1, 0), 0);
    EXPECT_EQ(image.alpha(2, 0), 0x80);
    EXPECT_TRUE(gfx::Image::fromArgb32(3, 2, rows).isNull());

    gfx::Image target(6, 2);
    target.fill(kGreen);
    gfx::DC dc(target);
    // Source pixels land on columns 0-1, 2-3 and 4-5. The probes at x 1, 3 and 5 read the second
    // column of each pair.
    dc.drawImage(gfx::Rect{0, 0, 6, 2}, image);  // each source pixel twice as wide
    EXPECT_EQ(target.pixel(1, 1), kRed);
    EXPECT_EQ(target.pixel(3, 0), kGreen);  // the transparent pixel leaves the target
    const gfx::Color half = target.pixel(5, 0);
    EXPECT_EQ(gfx::redOf(half), 0);
    // Half-transparent black over green keeps 255 x (255 - 128) / 255 = 127 of the green.
    EXPECT_NEAR(gfx::greenOf(half), 127, 2);
}

TEST_F(StretchImageTest, StretchesByRepeatingPixelsAndDrawsOnlyTheInsideOfTheSource) {
    gfx::Image target(12, 12);
    target.fill(kWhite);
    gfx::DC dc(target);
    // Scales 2 x 2 to 6 x 6, so each source pixel becomes a 3 x 3 block and the colours change at
    // 2 + 3 = 5. Exact equality everywhere rules out smoothing between neighbours.
    dc.stretchImage(gfx::Rect{2, 2, 8, 8}, quad(), gfx::Rect{0, 0, 2, 2});
    for (int y = 0; y < 12; ++y) {
        for (int x = 0; x < 12; ++x) {
            gfx::Color expected = kWhite;
            if (x >= 2 && x < 8 && y >= 2 && y < 8) {
                const bool right = x >= 5;
                const bool bottom = y >= 5;
                expected = bottom ? (right ? kGrey : kBlue) : (right ? kGreen : kRed);
            }
            ASSERT_EQ(target.pixel(x, y), expected) << x << "," << y;
        }
    }

    // Only the right column of the picture, four times as wide: the source's own part.
    target.fill(kWhite);
    // The source rectangle is one column wide and two rows high, so target rows 0-1 are green and
    // rows 2-3 grey.
    dc.stretchImage(gfx::Rect{0, 0, 4, 4}, quad(), gfx::Rect{1, 0, 2, 2});
    EXPECT_EQ(target.pixel(0, 0), kGreen);
    EXPECT_EQ(target.pixel(3, 1), kGreen);
    EXPECT_EQ(target.pixel(0, 3), kGrey);
    EXPECT_EQ(target.pixel(4, 0), kWhite);

    // A source reaching past the picture: the part outside draws nothing.
    target.fill(kWhite);
    // The scale follows the whole 4 x 2 source rectangle, a factor of 2. The picture therefore
    // fills columns 0-3, and columns 4-7 keep the background.
    dc.stretchImage(gfx::Rect{0, 0, 8, 4}, quad(), gfx::Rect{0, 0, 4, 2});
    EXPECT_EQ(target.pixel(1, 0), kRed);
    EXPECT_EQ(target.pixel(3, 3), kGrey);
    EXPECT_EQ(target.pixel(4, 0), kWhite);
    EXPECT_EQ(target.pixel(7, 3), kWhite);

    // The clip still holds.
    target.fill(kWhite);
    dc.setClipRect(gfx::Rect{0, 0, 2, 12});
    dc.stretchImage(gfx::Rect{0, 0, 4, 4}, quad(), gfx::Rect{0, 0, 2, 2});
    EXPECT_EQ(target.pixel(1, 1), kRed);
    // Without the clip this pixel would be green.
    EXPECT_EQ(target.pixel(2, 1), kWhite);
}

TEST_F(StretchImageTest, RasterOperationsCombineColoursBitByBit) {
    constexpr gfx::Color background = gfx::rgb(0xF0, 0x0F, 0x55);
    const std::vector<std::uint32_t> source = {0x3C33AA};  // R 0x3C, G 0x33, B 0xAA
    // Worked for red, 0xF0 with 0x3C: Or gives 0xFC, And 0x30, Xor 0xCC.
    const struct {
        gfx::RasterOp op;
        gfx::Color expected;
    } cases[] = {
        {gfx::RasterOp::Copy, gfx::rgb(0x3C, 0x33, 0xAA)},
        {gfx::RasterOp::Or, gfx::rgb(0xFC, 0x3F, 0xFF)},
        {gfx::RasterOp::And, gfx::rgb(0x30, 0x03, 0x00)},
        {gfx::RasterOp::Xor, gfx::rgb(0xCC, 0x3C, 0xFF)},
    };
    for (const auto& c : cases) {
        // A fresh target for each case, because the result depends on what is already there.
        gfx::Image target(4, 4);
        target.fill(background);
        gfx::DC dc(target);
        dc.stretchImage(gfx::Rect{1, 1, 3, 3}, gfx::Image::fromRgb32(1, 1, source), gfx::Rect{0, 0, 1, 1},
                        c.op);
        EXPECT_EQ(target.pixel(1, 1), c.expected) << static_cast<int>(c.op);
        EXPECT_EQ(target.pixel(2, 2), c.expected) << static_cast<int>(c.op);
        // Alpha stays out of the operation: Xor of two opaque values, 255 and 255, would otherwise
        // leave 0.
        EXPECT_EQ(target.alpha(2, 2), 255) << static_cast<int>(c.op);
        EXPECT_EQ(target.pixel(0, 0), background) << static_cast<int>(c.op);
        EXPECT_EQ(target.pixel(3, 3), background) << static_cast<int>(c.op);
    }
}
