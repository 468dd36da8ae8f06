#include <gtest/gtest.h>

#include "platform/gfx/DC.h"
#include "platform/gfx/tests/GuiAppTest.h"

namespace gfx = plat::gfx;

namespace {

using MappingTest = gfxtest::GuiAppTest;

constexpr gfx::Color kWhite = gfx::rgb(255, 255, 255);
constexpr gfx::Color kRed = gfx::rgb(255, 0, 0);

// The bounding box of the pixels of one colour.
gfx::Rect boundsOf(const gfx::Image& image, gfx::Color color) {
    gfx::Rect r{image.width(), image.height(), 0, 0};
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != color) continue;
            r.left = std::min(r.left, x);
            r.top = std::min(r.top, y);
            r.right = std::max(r.right, x + 1);
            r.bottom = std::max(r.bottom, y + 1);
        }
    }
    return r;
}

}  // namespace

TEST_F(MappingTest, AnisotropicScalesTwipsToPixelsAndIsRestored) {
    gfx::Image image(300, 200);
    image.fill(kWhite);
    gfx::DC dc(image);
    EXPECT_EQ(dc.setMapMode(gfx::MapMode::Anisotropic), gfx::MapMode::Text);
    dc.setWindowExt(gfx::Size{1440, 1440});
    const gfx::Size previousViewport = dc.setViewportExt(gfx::Size{96, 96});
    EXPECT_EQ(previousViewport, (gfx::Size{1, 1}));
    EXPECT_EQ(dc.lpToDp(gfx::Point{1440, 720}), (gfx::Point{96, 48}));
    EXPECT_EQ(dc.dpToLp(gfx::Point{96, 48}), (gfx::Point{1440, 720}));
    dc.fillRect(gfx::Rect{1440, 720, 2880, 1440}, kRed);
    EXPECT_EQ(boundsOf(image, kRed), (gfx::Rect{96, 48, 192, 96}));

    // The clip is given in logical units too and stays on the device when the mapping changes.
    dc.setClipRect(gfx::Rect{0, 0, 1500, 1500});
    EXPECT_EQ(dc.clipBox(), (gfx::Rect{0, 0, 1500, 1500}));
    dc.fillRect(gfx::Rect{0, 2000, 2880, 2400}, kRed);  // outside the clip
    EXPECT_EQ(boundsOf(image, kRed), (gfx::Rect{96, 48, 192, 96}));
    dc.clearClip();

    // Origins: the window origin maps onto the viewport origin.
    dc.setWindowOrg(gfx::Point{1440, 0});
    dc.setViewportOrg(gfx::Point{10, 20});
    EXPECT_EQ(dc.lpToDp(gfx::Point{1440, 0}), (gfx::Point{10, 20}));
    EXPECT_EQ(dc.lpToDp(gfx::Rect{1440, 0, 2880, 1440}), (gfx::Rect{10, 20, 106, 116}));

    // Back to plain pixels: the extents no longer count, the origins still do.
    dc.setWindowOrg(gfx::Point{0, 0});
    dc.setViewportOrg(gfx::Point{0, 0});
    EXPECT_EQ(dc.setMapMode(gfx::MapMode::Text), gfx::MapMode::Anisotropic);
    EXPECT_EQ(dc.lpToDp(gfx::Point{1440, 720}), (gfx::Point{1440, 720}));
    image.fill(kWhite);
    dc.fillRect(gfx::Rect{5, 6, 15, 16}, kRed);
    EXPECT_EQ(boundsOf(image, kRed), (gfx::Rect{5, 6, 15, 16}));
}

TEST_F(MappingTest, TextScalesWithTheMapping) {
    // A font 20 logical units high drawn at a viewport of half the window's size is 10 pixels.
    gfx::Image image(200, 100);
    image.fill(kWhite);
    gfx::DC dc(image);
    dc.setBkMode(gfx::BkMode::Transparent);
    dc.setTextColor(kRed);
    dc.selectFont(gfx::FontSpec{"Arial", -40});
    const int logicalWidth = dc.textExtent("HHHH").cx;
    dc.setMapMode(gfx::MapMode::Anisotropic);
    dc.setWindowExt(gfx::Size{2, 2});
    dc.setViewportExt(gfx::Size{1, 1});
    EXPECT_EQ(dc.textExtent("HHHH").cx, logicalWidth);  // metrics stay logical
    dc.textOut(20, 20, "HHHH");
    const gfx::Rect ink = boundsOf(image, kRed);
    EXPECT_LE(ink.width(), logicalWidth / 2);  // the glyphs' side bearings are inside the advance
    EXPECT_GT(ink.width(), logicalWidth / 2 - 8);
    EXPECT_GE(ink.left, 10);
    EXPECT_LE(ink.bottom, 10 + 25);
}

TEST_F(MappingTest, ImageCarriesItsResolutionIntoTheContext) {
    // A picture standing for a 300-dpi page: its context reports 300 and sizes fonts by it.
    gfx::Image page(600, 300);
    EXPECT_EQ(page.dpiX(), 96);  // the default, whatever the platform's screen says
    page.setResolution(300, 300);
    EXPECT_EQ(page.dpiX(), 300);
    EXPECT_EQ(page.dpiY(), 300);
    gfx::DC dc(page);
    EXPECT_EQ(dc.dpiX(), 300);
    EXPECT_EQ(dc.deviceCaps(gfx::caps::kLogPixelsY), 300);
    EXPECT_EQ(dc.deviceCaps(gfx::caps::kHorzRes), 600);
    dc.selectFont(gfx::FontSpec{"Arial", 0});  // the default size: 12 points at the resolution
    const gfx::TextMetrics tm = dc.textMetrics();
    EXPECT_EQ(tm.height - tm.internalLeading, 50);
    const gfx::Image copy = page.copy(0, 0, 10, 10);
    EXPECT_EQ(copy.dpiX(), 300);
}
