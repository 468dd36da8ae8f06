/*
 * Draws hatched rectangles on small grey pictures and reads single pixels back to pin down where
 * each style puts its lines, its frame and its background. Lines fall on a grid counted from the
 * picture's corner, not the rectangle's, so the expected points follow from the coordinates alone.
 */
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <vector>

#include "platform/gfx/DC.h"
#include "printing/HatchedRect.h"

namespace gfx = plat::gfx;

namespace {

constexpr gfx::Color kGrey = gfx::rgb(200, 200, 200);
constexpr gfx::Color kBlue = gfx::rgb(0, 0, 255);
constexpr gfx::Color kRed = gfx::rgb(255, 0, 0);

class HatchedRectTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Qt allows one application object per process, so an existing one is kept.
        // QGuiApplication refers to argc and argv for its whole life, which is why they are
        // static; the object itself stays until the process ends.
        if (QGuiApplication::instance() == nullptr) {
            static int argc = 1;
            static char name[] = "printing_draw_tests";
            static char* argv[] = {name, nullptr};
            new QGuiApplication(argc, argv);
        }
    }
};

// Draws one swatch of the style on a grey picture, the background left transparent.
gfx::Image swatch(int style) {
    gfx::Image image(40, 40);
    image.fill(kGrey);
    gfx::DC dc(image);
    dc.setBkMode(gfx::BkMode::Transparent);
    // The right and bottom edges are exclusive: 4 to 36 covers pixels 4 to 35, and 36 is already
    // outside.
    FillHatchedRect(dc, gfx::Rect{4, 4, 36, 36}, kBlue, style, false);
    return image;
}

struct HatchCase {
    int style;
    std::vector<gfx::Point> ink;
    std::vector<gfx::Point> blank;
};

TEST_F(HatchedRectTest, EachStyleDrawsItsLinesEightPixelsApartAndFrames) {
    // Style 0 draws rows and style 1 columns at 7, 15, 23 and 31. Style 2 inks points where x - y
    // divides by 8, as (13, 21) does, and style 3 those where x + y leaves 7, as 20 + 27 = 47
    // does. Style 4 joins 0 and 1; style 5 joins 2 and 3.
    const std::vector<HatchCase> cases = {
        {0, {{10, 7}, {21, 31}}, {{10, 10}, {7, 10}, {10, 8}}},
        {1, {{7, 10}, {31, 21}}, {{10, 10}, {10, 7}, {8, 10}}},
        {2, {{10, 10}, {13, 21}, {30, 30}}, {{10, 13}, {9, 13}, {10, 7}}},
        {3, {{10, 13}, {20, 27}, {13, 10}}, {{10, 10}, {9, 13}, {7, 10}}},
        {4, {{10, 7}, {7, 10}, {31, 31}, {21, 23}}, {{10, 10}, {10, 13}}},
        {5, {{10, 10}, {10, 13}, {29, 29}}, {{10, 7}, {7, 10}, {9, 13}}},
    };
    for (const HatchCase& c : cases) {
        SCOPED_TRACE(c.style);
        const gfx::Image image = swatch(c.style);
        for (const gfx::Point& p : c.ink) EXPECT_EQ(image.pixel(p.x, p.y), kBlue) << p.x << "," << p.y;
        for (const gfx::Point& p : c.blank) EXPECT_EQ(image.pixel(p.x, p.y), kGrey) << p.x << "," << p.y;
        // The frame on all four sides, and nothing outside it.
        for (const gfx::Point& p :
             {gfx::Point{4, 20}, gfx::Point{35, 20}, gfx::Point{20, 4}, gfx::Point{20, 35}})
            EXPECT_EQ(image.pixel(p.x, p.y), kBlue) << p.x << "," << p.y;
        // These points lie on row 7 or column 7, where styles 0, 1 and 4 have lines, so a hatch
        // running past the frame would show.
        for (const gfx::Point& p : {gfx::Point{3, 7}, gfx::Point{36, 7}, gfx::Point{7, 3}, gfx::Point{7, 36}})
            EXPECT_EQ(image.pixel(p.x, p.y), kGrey) << p.x << "," << p.y;
    }
}

TEST_F(HatchedRectTest, OtherStylesFillSolid) {
    for (int style : {-1, 6, 100}) {
        SCOPED_TRACE(style);
        const gfx::Image image = swatch(style);
        int other = 0;
        for (int y = 4; y < 36; ++y)
            for (int x = 4; x < 36; ++x) other += image.pixel(x, y) != kBlue ? 1 : 0;
        EXPECT_EQ(other, 0);
        EXPECT_EQ(image.pixel(3, 3), kGrey);
        EXPECT_EQ(image.pixel(36, 36), kGrey);
    }
}

TEST_F(HatchedRectTest, OpaqueBackgroundFillsBetweenTheLines) {
    gfx::Image image(40, 40);
    image.fill(kGrey);
    gfx::DC dc(image);
    dc.setBkMode(gfx::BkMode::Opaque);
    dc.setBkColor(kRed);
    FillHatchedRect(dc, gfx::Rect{4, 4, 36, 36}, kBlue, 0, false);
    EXPECT_EQ(image.pixel(10, 10), kRed);
    EXPECT_EQ(image.pixel(10, 15), kBlue);
    EXPECT_EQ(image.pixel(2, 2), kGrey);
}

TEST_F(HatchedRectTest, EmptyRectangleDrawsNothing) {
    gfx::Image image(20, 20);
    image.fill(kGrey);
    gfx::DC dc(image);
    // The first rectangle has no width and the second has its edges reversed; neither may leave
    // even a frame.
    FillHatchedRect(dc, gfx::Rect{10, 10, 10, 18}, kBlue, 7, false);
    FillHatchedRect(dc, gfx::Rect{10, 10, 4, 4}, kBlue, 0, false);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) ASSERT_EQ(image.pixel(x, y), kGrey) << x << "," << y;
}

// At 600 dots per inch a printer-units pattern keeps its screen size: lines 48 dots apart and
// 6 thick; in screen units it stays 8 pixels apart.
TEST_F(HatchedRectTest, PrinterUnitsScaleThePatternToTheResolution) {
    auto draw = [](bool printer) {
        gfx::Image image(200, 200);
        image.setResolution(600, 600);
        image.fill(kGrey);
        gfx::DC dc(image);
        dc.setBkMode(gfx::BkMode::Transparent);
        FillHatchedRect(dc, gfx::Rect{0, 0, 200, 200}, kBlue, 0, printer);
        return image;
    };
    const gfx::Image paper = draw(true);
    // The pattern grows by 6: row 7 becomes rows 42 to 47 and row 15 becomes 90 to 95. The grey
    // rows 41, 48 and 89 lie right beside them.
    for (int y : {42, 47, 90, 95}) EXPECT_EQ(paper.pixel(100, y), kBlue) << y;
    for (int y : {7, 41, 48, 89}) EXPECT_EQ(paper.pixel(100, y), kGrey) << y;
    const gfx::Image screen = draw(false);
    EXPECT_EQ(screen.pixel(100, 7), kBlue);
    EXPECT_EQ(screen.pixel(100, 15), kBlue);
    EXPECT_EQ(screen.pixel(100, 42), kGrey);
}

}  // namespace
