#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "foundation/imaging/DibApi.h"
#include "foundation/ui/DibDraw.h"
#include "platform/gfx/DC.h"
#include "platform/ui/Application.h"

namespace gfx = plat::gfx;

namespace {

class DibDrawTest : public ::testing::Test {
protected:
    void SetUp() override { plat::ui::ensureApplication(); }
};

constexpr gfx::Color kWhite = gfx::rgb(255, 255, 255);

// An 8-bit DIB of 3 x 2 pixels with three colours, stored as the system stores it: header,
// colour table (blue, green, red, 0), rows bottom first, each padded to 4 bytes. The top row
// shows colours 0 1 2, the bottom row 2 1 0.
HDIB paletteDib() {
    DibInfoHeader header;
    header.width = 3;
    header.height = 2;
    header.bitCount = 8;
    header.colorsUsed = 3;
    auto dib = std::make_unique<DibBlock>(DibInfoHeader::kBytes + 3 * 4 + 2 * 4);
    header.ToBytes(dib->data());
    const std::uint8_t table[] = {0x00, 0x00, 0xFF, 0,   // red
                                  0x00, 0xFF, 0x00, 0,   // green
                                  0x40, 0x30, 0x20, 0};  // r 0x20, g 0x30, b 0x40
    std::copy(std::begin(table), std::end(table), dib->begin() + DibInfoHeader::kBytes);
    const std::uint8_t rows[] = {2, 1, 0, 0xEE,   // bottom row and its padding
                                 0, 1, 2, 0xEE};  // top row
    std::copy(std::begin(rows), std::end(rows), GetDIBPixelBits(*dib));
    return dib;
}

constexpr gfx::Color kPaletteColors[] = {gfx::rgb(0xFF, 0, 0), gfx::rgb(0, 0xFF, 0),
                                         gfx::rgb(0x20, 0x30, 0x40)};

// A 24-bit DIB of 2 x 2 from CreateDIB, whose first pixel is the bottom-left one.
HDIB trueColorDib() {
    const std::uint8_t pixels[] = {0x11, 0x22, 0x33, 0, 0x44, 0x55, 0x66, 0,   // bottom row
                                   0x77, 0x88, 0x99, 0, 0xAA, 0xBB, 0xCC, 0};  // top row
    return CreateDIB(2, 2, pixels, sizeof pixels);
}

// Checks every pixel of the image against the expected colour of its position.
void expectPixels(const gfx::Image& image, const std::function<gfx::Color(int, int)>& expected) {
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            ASSERT_EQ(image.pixel(x, y), expected(x, y)) << x << "," << y;
        }
    }
}

}  // namespace

TEST_F(DibDrawTest, StretchesPaletteAndTrueColourDibsTheRightWayUp) {
    gfx::Image image(10, 8);
    image.fill(kWhite);
    gfx::DC dc(image);
    // Twice as large at (2, 1): every DIB pixel becomes a 2 x 2 block.
    ASSERT_TRUE(DrawDIBToRect(dc, gfx::Rect{2, 1, 8, 5}, paletteDib(), DibRect{0, 0, 3, 2}, kRopSrcCopy));
    expectPixels(image, [](int x, int y) {
        if (x < 2 || x >= 8 || y < 1 || y >= 5) return kWhite;
        const int column = (x - 2) / 2;
        return kPaletteColors[(y - 1) / 2 == 0 ? column : 2 - column];
    });

    // The same drawing through the core's canvas gives the same pixels.
    DibCanvas canvas(10, 8, 0xFFFFFF);
    ASSERT_TRUE(DrawDIBToRect(canvas, DibRect{2, 1, 8, 5}, paletteDib(), DibRect{0, 0, 3, 2}, kRopSrcCopy));
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 10; ++x) {
            const std::uint32_t c = canvas.pixel(x, y);
            ASSERT_EQ(image.pixel(x, y), gfx::rgb(c >> 16, (c >> 8) & 0xFF, c & 0xFF)) << x << "," << y;
        }
    }

    // The top-right pixel of the 24-bit DIB (source rectangle measured from the top), three
    // times as large, then the whole DIB squeezed into one column of two pixels.
    image.fill(kWhite);
    ASSERT_TRUE(DrawDIBToRect(dc, gfx::Rect{0, 0, 3, 3}, trueColorDib(), DibRect{1, 0, 2, 1}, kRopSrcCopy));
    ASSERT_TRUE(DrawDIBToRect(dc, gfx::Rect{9, 0, 10, 2}, trueColorDib(), DibRect{0, 0, 1, 2}, kRopSrcCopy));
    expectPixels(image, [](int x, int y) {
        if (x < 3 && y < 3) return gfx::rgb(0xAA, 0xBB, 0xCC);
        if (x == 9 && y == 0) return gfx::rgb(0x77, 0x88, 0x99);
        if (x == 9 && y == 1) return gfx::rgb(0x11, 0x22, 0x33);
        return kWhite;
    });
}

TEST_F(DibDrawTest, RasterOperationsCombineWithTheBackground) {
    constexpr gfx::Color background = gfx::rgb(0xF0, 0x0F, 0x55);
    const struct {
        std::uint32_t rop;
        gfx::Color expected;  // the background combined with the DIB's red 0xFF0000
    } cases[] = {
        {kRopSrcCopy, gfx::rgb(0xFF, 0x00, 0x00)},
        {kRopSrcPaint, gfx::rgb(0xFF, 0x0F, 0x55)},
        {kRopSrcAnd, gfx::rgb(0xF0, 0x00, 0x00)},
        {kRopSrcInvert, gfx::rgb(0x0F, 0x0F, 0x55)},
    };
    for (const auto& c : cases) {
        gfx::Image image(4, 4);
        image.fill(background);
        gfx::DC dc(image);
        // The top-left pixel of the palette DIB is red.
        ASSERT_TRUE(DrawDIBToRect(dc, gfx::Rect{1, 1, 3, 3}, paletteDib(), DibRect{0, 0, 1, 1}, c.rop))
            << c.rop;
        expectPixels(image, [&](int x, int y) {
            return x >= 1 && x < 3 && y >= 1 && y < 3 ? c.expected : background;
        });
    }

    // XOR drawn twice gives the background back, over the whole stretched picture.
    gfx::Image image(9, 6);
    image.fill(background);
    gfx::DC dc(image);
    ASSERT_TRUE(DrawDIBToRect(dc, gfx::Rect{0, 0, 9, 6}, paletteDib(), DibRect{0, 0, 3, 2}, kRopSrcInvert));
    EXPECT_EQ(image.pixel(8, 5), background ^ kPaletteColors[0]);  // the bottom-right pixel is red
    ASSERT_TRUE(DrawDIBToRect(dc, gfx::Rect{0, 0, 9, 6}, paletteDib(), DibRect{0, 0, 3, 2}, kRopSrcInvert));
    expectPixels(image, [&](int, int) { return background; });
}

TEST_F(DibDrawTest, RefusesBrokenDibsAndOtherRasterOperationsWithoutDrawing) {
    const auto withHeader = [](const std::function<void(DibInfoHeader&)>& change) {
        HDIB dib = paletteDib();
        DibInfoHeader header = DibInfoHeader::FromBytes(dib->data());
        change(header);
        header.ToBytes(dib->data());
        return dib;
    };
    HDIB truncated = paletteDib();
    truncated->resize(truncated->size() - 5);
    HDIB shortHeader = paletteDib();
    shortHeader->resize(20);

    const struct {
        const char* what;
        HDIB dib;
        std::uint32_t rop;
    } cases[] = {
        {"null", nullptr, kRopSrcCopy},
        {"core header size in memory", withHeader([](DibInfoHeader& h) { h.size = 12; }), kRopSrcCopy},
        {"unknown header size", withHeader([](DibInfoHeader& h) { h.size = 64; }), kRopSrcCopy},
        {"run-length compressed", withHeader([](DibInfoHeader& h) { h.compression = kDibRle8; }),
         kRopSrcCopy},
        {"bit depth 7", withHeader([](DibInfoHeader& h) { h.bitCount = 7; }), kRopSrcCopy},
        {"width 0", withHeader([](DibInfoHeader& h) { h.width = 0; }), kRopSrcCopy},
        {"huge height", withHeader([](DibInfoHeader& h) { h.height = 0x7FFFFFFF; }), kRopSrcCopy},
        {"bits cut short", std::move(truncated), kRopSrcCopy},
        {"header cut short", std::move(shortHeader), kRopSrcCopy},
        {"pattern operation", paletteDib(), 0x00F00021},
        {"no operation", paletteDib(), 0},
    };
    gfx::Image image(6, 4);
    image.fill(kWhite);
    gfx::DC dc(image);
    for (const auto& c : cases) {
        EXPECT_FALSE(DrawDIBToRect(dc, gfx::Rect{0, 0, 6, 4}, c.dib, DibRect{0, 0, 3, 2}, c.rop)) << c.what;
    }
    expectPixels(image, [](int, int) { return kWhite; });

    // Empty rectangles draw nothing and are no failure.
    EXPECT_TRUE(DrawDIBToRect(dc, gfx::Rect{2, 2, 2, 4}, paletteDib(), DibRect{0, 0, 3, 2}, kRopSrcCopy));
    EXPECT_TRUE(DrawDIBToRect(dc, gfx::Rect{0, 0, 6, 4}, paletteDib(), DibRect{1, 1, 1, 2}, kRopSrcCopy));
    expectPixels(image, [](int, int) { return kWhite; });
}
