#include <gtest/gtest.h>

#include "images/ui/ImageGeometry.h"

using imggeo::DisplayInput;
using TzImage::RectF;

namespace {

// A Letter page at 300 dpi on a 96-dpi screen in a 800 × 600 client area.
DisplayInput letter(int fit, int rotation) {
    DisplayInput in;
    in.clientWidth = 800;
    in.clientHeight = 600;
    in.pageWidth = 2550;
    in.pageHeight = 3300;
    in.resX = 300;
    in.resY = 300;
    in.fit = fit;
    in.rotation = rotation;
    in.zoomScale = 1.0f;
    in.scrollBarWidth = 17;
    return in;
}

}  // namespace

TEST(ImageGeometry, DisplayedSizeByFitRotationAndResolution) {
    struct Case {
        int fit;
        int rotation;
        float resX;
        float resY;
        float width;
        float height;
    };
    const Case cases[] = {
        {0, 0, 300, 300, 816, 1056},      // zoom 1.0: the page's inches at the screen's resolution
        {0, 90, 300, 300, 1056, 816},     // turned sideways
        {1, 0, 300, 300, 800, 1035.29f},  // the client's width
        {1, 90, 300, 300, 800, 618.18f},
        {2, 0, 300, 300, 463.64f, 600},  // the whole page: height decides
        {2, 90, 300, 300, 776.47f, 600},
        {0, 0, 0, 300, 2550, 1056},  // 0 dpi across: one screen pixel per page pixel
        {0, 0, 300, 0, 816, 3300},
        {7, 0, 300, 300, 816, 1056},  // an unknown mode shows the page at 1.0
    };
    for (const Case& c : cases) {
        DisplayInput in = letter(c.fit, c.rotation);
        in.resX = c.resX;
        in.resY = c.resY;
        const imggeo::DisplaySize out = imggeo::ComputeDisplaySize(in);
        EXPECT_NEAR(out.width, c.width, 0.01) << c.fit << "/" << c.rotation << "/" << c.resX << "/" << c.resY;
        EXPECT_NEAR(out.height, c.height, 0.01)
            << c.fit << "/" << c.rotation << "/" << c.resX << "/" << c.resY;
    }
}

TEST(ImageGeometry, FitWidthWithinTwoPixelsFitsTheHeightInstead) {
    // A page one pixel taller than the window at the width without a vertical bar: fitting the
    // width would bring the bar, which narrows the page so it fits again.
    DisplayInput in = letter(1, 0);
    in.pageWidth = 800;
    in.pageHeight = 601;
    in.resX = 96;
    in.resY = 96;
    imggeo::DisplaySize out = imggeo::ComputeDisplaySize(in);
    EXPECT_TRUE(out.widthCorrected);
    EXPECT_NEAR(out.height, 600, 0.01);
    EXPECT_NEAR(out.scale, 600.0f / 601.0f, 1e-5);

    // Shown with the bar, the page that fits the window when the bar goes keeps the height fit.
    in.verticalBarShown = true;
    in.clientWidth = 783;
    in.pageHeight = 600.0f * 800.0f / 783.0f - 1.0f;
    out = imggeo::ComputeDisplaySize(in);
    EXPECT_TRUE(out.widthCorrected);
    EXPECT_NEAR(out.height, 600, 0.01);

    // A page much taller than the window fits its width.
    in = letter(1, 0);
    out = imggeo::ComputeDisplaySize(in);
    EXPECT_FALSE(out.widthCorrected);
    EXPECT_NEAR(out.width, 800, 0.01);
}

TEST(ImageGeometry, FourRotationMapsRoundTrip) {
    const RectF page{100, 200, 300, 50};
    struct Case {
        int rotation;
        RectF shown;
    };
    // Page 1000 × 2000 shown at half size (500 × 1000, or 1000 × 500 sideways).
    const Case cases[] = {
        {0, {50, 100, 150, 25}},
        {90, {875, 50, 25, 150}},
        {180, {300, 875, 150, 25}},
        {270, {100, 300, 25, 150}},
    };
    for (const Case& c : cases) {
        const bool sideways = c.rotation == 90 || c.rotation == 270;
        const float dw = sideways ? 1000.0f : 500.0f;
        const float dh = sideways ? 500.0f : 1000.0f;
        const RectF shown = imggeo::ImageToDisplayRect(page, 1000, 2000, dw, dh, c.rotation);
        EXPECT_EQ(shown, c.shown) << c.rotation;
        EXPECT_EQ(imggeo::DisplayToImageRect(shown, 1000, 2000, dw, dh, c.rotation), page) << c.rotation;
    }
}

TEST(ImageGeometry, ZoomBoxShowsFiveOrSixEntries) {
    EXPECT_EQ(imggeo::ZoomBoxEntries(100), (std::vector<int>{87, 100, 125, 150, 200}));
    EXPECT_EQ(imggeo::ZoomBoxEntries(87), (std::vector<int>{87, 100, 125, 150, 200}));
    EXPECT_EQ(imggeo::ZoomBoxEntries(110), (std::vector<int>{87, 100, 110, 125, 150, 200}));
    EXPECT_EQ(imggeo::ZoomBoxEntries(50), (std::vector<int>{50, 87, 100, 125, 150, 200}));
    EXPECT_EQ(imggeo::ZoomBoxEntries(400), (std::vector<int>{87, 100, 125, 150, 200, 400}));
}

TEST(ImageGeometry, ZoomToSelectionStaysWithinItsLimits) {
    EXPECT_FLOAT_EQ(imggeo::ZoomToSelectionScale(800, 600, 400, 300, 1, 1), 2.0f);
    EXPECT_FLOAT_EQ(imggeo::ZoomToSelectionScale(800, 600, 400, 100, 1, 1), 2.0f);  // the smaller fit
    EXPECT_FLOAT_EQ(imggeo::ZoomToSelectionScale(800, 600, 2, 2, 1, 1), 65.0f);
    EXPECT_FLOAT_EQ(imggeo::ZoomToSelectionScale(800, 600, 100000, 100000, 1, 1), 0.02f);
    EXPECT_FLOAT_EQ(imggeo::ZoomToSelectionScale(800, 600, 400, 300, 0.5f, 0.5f), 4.0f);
}

TEST(ImageGeometry, KeepingTheCentreScalesItAndNeverGoesNegative) {
    // Centre 500 of a 1000-wide page shown 400 wide; doubled: 1000 - 200.
    EXPECT_EQ(imggeo::KeepCentre(2000, 1000, 500, 400), 800);
    EXPECT_EQ(imggeo::KeepCentre(500, 1000, 200, 400), 0);
    EXPECT_EQ(imggeo::KeepCentre(500, 0, 200, 400), 0);
}

TEST(ImageGeometry, CitationsOfImagePages) {
    EXPECT_EQ(imggeo::FormatImageCitation(3, std::nullopt, "[Untitled]", false), "([Untitled] at 3.)");
    EXPECT_EQ(imggeo::FormatImageCitation(3, 5, "Ex 1", false), "(Ex 1 at 3-5.)");
    EXPECT_EQ(imggeo::FormatImageCitation(5, 5, "Ex 1", true), "Ex 1 at 5");
    EXPECT_EQ(imggeo::FormatImageCitation(-1, std::nullopt, "Ex 1", false), "(Ex 1.)");
}

TEST(ImageGeometry, RoundingByEdges) {
    EXPECT_EQ(imggeo::RoundEdges(RectF{0.4f, 0.5f, 1.2f, 1.0f}), (plat::gfx::Rect{0, 1, 2, 2}));
}
