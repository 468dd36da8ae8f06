/*
 * Checks how a signature or seal picture is placed, masked, copied and printed. Small pictures
 * with a few red pixels are wrapped in a CSigBmp and either measured through ScaleImage or drawn
 * by Print onto an in-memory page, whose pixels are then compared with the expected colours. The
 * paper is tinted in the printing tests, because on white paper a painted white pixel and an
 * untouched one look the same. The route for seals hangs on a registry value of the current user,
 * which a test sets before it builds the picture and which TearDown puts at 0.
 */
#include <gtest/gtest.h>

#include <vector>

#include "foundation/imaging/DibApi.h"
#include "foundation/settings/KvoRegistry.h"
#include "platform/gfx/DC.h"
#include "platform/gfx/Image.h"
#include "platform/reg/Registry.h"
#include "platform/ui/Application.h"
#include "printing/SigBmp.h"
#include "printing/tests/PrintTestSupport.h"

namespace gfx = plat::gfx;

namespace {

using printtest::kWhite;
constexpr gfx::Color kBlack = gfx::rgb(0, 0, 0);
constexpr gfx::Color kRed = gfx::rgb(200, 0, 0);
constexpr gfx::Color kPaper = gfx::rgb(180, 200, 240);

// A picture of the size, white but for the listed pixels (x, y from the top) in red.
gfx::Image picture(int width, int height, const std::vector<gfx::Point>& ink) {
    gfx::Image image(width, height);
    image.fill(kWhite);
    for (const gfx::Point& p : ink) image.setPixel(p.x, p.y, kRed);
    return image;
}

// The same picture as a device-independent bitmap block.
DibBlock dibOf(const gfx::Image& image) {
    std::vector<std::uint8_t> bytes;
    // Rows go in from the bottom up, four bytes a pixel with the last one zero. Each row therefore
    // ends on a four-byte boundary and needs no padding; a 4 x 4 picture gives 64 bytes.
    for (int y = image.height() - 1; y >= 0; --y)
        for (int x = 0; x < image.width(); ++x) {
            const gfx::Color c = image.pixel(x, y);
            bytes.insert(bytes.end(), {std::uint8_t(gfx::redOf(c)), std::uint8_t(gfx::greenOf(c)),
                                       std::uint8_t(gfx::blueOf(c)), 0});
        }
    return *CreateDIB(image.width(), image.height(), bytes.data(), bytes.size());
}

// Writes the setting under the current user, outside the test object, so a value left by one test
// would reach the next.
void setSeal(std::uint32_t value) {
    plat::reg::Key key;
    plat::reg::Key::root(plat::reg::Hive::CurrentUser)
        .create(CSigBmp::kSettingsKey, plat::reg::kAllAccess, key);
    key.setDword(CSigBmp::kSealValue, value);
}

class SigBmpTest : public ::testing::Test {
protected:
    void SetUp() override { plat::ui::ensureApplication(); }
    // Runs after a failed test too, since a fatal assertion leaves only the test body.
    void TearDown() override { setSeal(0); }
};

TEST_F(SigBmpTest, ScaleImagePlacesSixtyPercentAboveTheBaseline) {
    // The expected sizes put 100 picture pixels on an inch before the scale. 125 pixels at 300 dpi
    // are 375 units, of which D = floor(0.4 * 375) = 150 lie below the baseline: the bottom is
    // 1150 and the top 1150 - 375 = 775. The second case is 200 * 6 * 0.5 = 600 wide and 300 high,
    // with 120 below.
    const struct {
        int width, height, dpi;
        float scale;
        int baseline;
        gfx::Rect expected;
    } cases[] = {
        {125, 125, 300, 1.0f, 1000, {50, 775, 50 + 375, 1150}},
        {200, 100, 600, 0.5f, 2000, {50, 2000 - 180, 50 + 600, 2000 + 120}},
        {3, 3, 300, 1.0f, 10, {50, 10 + 3 - 9, 50 + 9, 10 + 3}},  // D = floor(0.4 * 9) = 3
    };
    for (const auto& c : cases) {
        gfx::Image page(10, 10);
        page.setResolution(c.dpi, c.dpi);
        gfx::DC printer(page);
        gfx::Image image = picture(c.width, c.height, {});
        CSigBmp bmp(&image, c.width, c.height, IPrintSigBitmap::kSeal);
        ASSERT_TRUE(bmp.ScaleImage(printer, printer, 50, c.baseline, 2.0f, c.scale));
        EXPECT_EQ(bmp.GetDestRect(), c.expected) << c.width << "x" << c.height << " at " << c.dpi;
        // The scale changes the destination alone; the source stays the whole picture in its own
        // pixels.
        EXPECT_EQ(bmp.GetSourceRect(), (gfx::Rect{0, 0, c.width, c.height}));
    }
}

TEST_F(SigBmpTest, PreviewConvertsTheRectangleWithTheZoom) {
    gfx::Image page(10, 10);
    page.setResolution(300, 300);
    gfx::DC printer(page);
    gfx::DC screen = gfx::DC::measuring(96, 96);
    gfx::Image image = picture(125, 125, {});
    CSigBmp bmp(&image, 125, 125, IPrintSigBitmap::kSeal);
    // The position 300 and the baseline 1000 are in printer units. The printer's rectangle {300,
    // 775, 675, 1150} becomes {96, 248, 216, 368} on the screen.
    ASSERT_TRUE(bmp.ScaleImage(screen, printer, 300, 1000, 2.0f, 1.0f));
    // 300 dpi units to 96 dpi at true size.
    EXPECT_EQ(bmp.GetDestRect(), (gfx::Rect{96, 775 * 96 / 300, (300 + 375) * 96 / 300, 1150 * 96 / 300}));
}

TEST_F(SigBmpTest, MaskBlackensEachRunOfNonWhitePixels) {
    // The runs touch the first column, the last one (7) and a single white gap, the places where a
    // run's start or end could be off by one.
    const struct {
        const char* name;
        std::vector<gfx::Point> ink;
        std::vector<gfx::Point> black;
    } cases[] = {
        {"one pixel", {{3, 2}}, {{3, 2}}},
        {"run to the edge", {{5, 1}, {6, 1}, {7, 1}}, {{5, 1}, {6, 1}, {7, 1}}},
        {"two runs in a row", {{0, 4}, {2, 4}, {3, 4}}, {{0, 4}, {2, 4}, {3, 4}}},
        {"all white", {}, {}},
    };
    for (const auto& c : cases) {
        gfx::Image image = picture(8, 6, c.ink);
        CSigBmp bmp(&image, 8, 6, IPrintSigBitmap::kSeal);
        const gfx::Image* mask = bmp.GetMask();
        ASSERT_NE(mask, nullptr) << c.name;
        int blacks = 0;
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 8; ++x) {
                const gfx::Color m = mask->pixel(x, y) & 0xFFFFFF;
                EXPECT_TRUE(m == kBlack || m == kWhite) << c.name;
                // The count catches stray black pixels, which the lookup of the listed ones
                // further down would miss.
                blacks += m == kBlack;
            }
        EXPECT_EQ(blacks, static_cast<int>(c.black.size())) << c.name;
        for (const gfx::Point& p : c.black) EXPECT_EQ(mask->pixel(p.x, p.y) & 0xFFFFFF, kBlack) << c.name;
        EXPECT_EQ(bmp.GetMask(), mask) << "the mask is made once";
    }
}

TEST_F(SigBmpTest, SealRiseAndBaselineHelpers) {
    gfx::Image image = picture(4, 4, {});
    CSigBmp bmp(&image, 4, 4, IPrintSigBitmap::kSeal);
    // The figure agrees with floor(0.6 * 125) - floor(0.848 * 125) = 75 - 106 = -31; it is
    // negative because y grows downward and the seal goes up.
    EXPECT_EQ(bmp.SealRise(500, 125), -31);
    EXPECT_EQ(bmp.SealRise(500, 0), 0);
    // 60 percent of 375 is 225 above the baseline and the other 150 lie below, so top and bottom
    // stay one full height apart.
    EXPECT_EQ(bmp.TopFromBaseline(1000, 375), 1000 - 225);
    EXPECT_EQ(bmp.BottomFromBaseline(1000, 375), 1000 + 150);
}

// A 4 x 4 seal with red ink in its top-left quarter, printed at 100 dpi (one pixel each) on
// paper that is not white: the transparent route leaves the paper under the picture's white,
// the mask route paints it white.
TEST_F(SigBmpTest, SealSettingChoosesTheRoute) {
    // Both routes print the red alike, so the white corner tells them apart. Page pixel (5, 7)
    // holds picture pixel (0, 0), and (8, 10) holds (3, 3).
    for (std::uint32_t seal : {0u, 1u}) {
        setSeal(seal);
        gfx::Image page(20, 20);
        page.setResolution(100, 100);
        page.fill(kPaper);
        gfx::Image image = picture(4, 4, {{0, 0}, {1, 0}, {0, 1}, {1, 1}});
        CSigBmp bmp(&image, 4, 4, IPrintSigBitmap::kSeal);
        {
            // The inner block ends the context's life before the page's pixels are read.
            gfx::DC printer(page);
            // 4 pixels at 100 dpi: H = 4, D = 1; the picture spans rows 7 to 10 for baseline 10.
            bmp.Print(printer, printer, 5, 10, 2.0f, 1.0f, nullptr);
        }
        EXPECT_EQ(page.pixel(5, 7) & 0xFFFFFF, kRed) << seal;
        EXPECT_EQ(page.pixel(8, 10) & 0xFFFFFF, seal ? kPaper : kWhite) << seal;
        EXPECT_EQ(page.pixel(12, 10) & 0xFFFFFF, kPaper) << "outside the picture";
    }
}

TEST_F(SigBmpTest, DrawnSignatureAlwaysPrintsTransparently) {
    // At 0 a seal would whiten the paper under it, so paper colour left at (5, 7) shows that the
    // setting has no say over a signature.
    setSeal(0);
    gfx::Image image = picture(4, 4, {{3, 3}});
    const DibBlock dib = dibOf(image);
    CSigBmp bmp(&dib, IPrintSigBitmap::kSignature);
    EXPECT_EQ(bmp.GetWidth(), 4);
    EXPECT_EQ(bmp.GetHeight(), 4);
    EXPECT_EQ(bmp.GetFormat(), IPrintSigBitmap::kFormatDib);
    ASSERT_TRUE(bmp.GetDIB());
    gfx::Image page(20, 20);
    page.setResolution(100, 100);
    page.fill(kPaper);
    {
        gfx::DC printer(page);
        bmp.Print(printer, printer, 5, 10, 2.0f, 1.0f, nullptr);
    }
    // The inked pixel is the picture's bottom-right one; a block read upside down would put it in
    // row 7.
    EXPECT_EQ(page.pixel(8, 10) & 0xFFFFFF, kRed);
    EXPECT_EQ(page.pixel(5, 7) & 0xFFFFFF, kPaper);
}

TEST_F(SigBmpTest, RichTextAndEmptyPicturesPrintNothing) {
    gfx::Image image = picture(4, 4, {{0, 0}});
    CSigBmp rich(&image, 4, 4, IPrintSigBitmap::kSignature);
    // The picture does hold ink, so it is the format that keeps it off the page.
    rich.SetFormat(IPrintSigBitmap::kFormatRichText);
    CSigBmp empty(static_cast<const DibBlock*>(nullptr), IPrintSigBitmap::kSignature);
    for (CSigBmp* bmp : {&rich, &empty}) {
        gfx::Image page(20, 20);
        page.setResolution(100, 100);
        page.fill(kPaper);
        {
            gfx::DC printer(page);
            bmp->Print(printer, printer, 5, 10, 2.0f, 1.0f, nullptr);
        }
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x) ASSERT_EQ(page.pixel(x, y) & 0xFFFFFF, kPaper);
    }
    gfx::DC dc = gfx::DC::measuring(100, 100);
    EXPECT_FALSE(rich.ScaleImage(dc, dc, 0, 0, 2.0f, 1.0f));
}

TEST_F(SigBmpTest, CopyFromKeepsContentAndMakesItsOwnBitmap) {
    gfx::Image image = picture(4, 4, {{3, 3}});
    const DibBlock dib = dibOf(image);
    CSigBmp source(&dib, IPrintSigBitmap::kSeal);
    // The copy starts empty and as a signature, so the content, width and block checked below can
    // only come from CopyFrom.
    CSigBmp copy(static_cast<const DibBlock*>(nullptr), IPrintSigBitmap::kSignature);
    copy.CopyFrom(source);
    EXPECT_EQ(copy.GetContent(), IPrintSigBitmap::kSeal);
    EXPECT_EQ(copy.GetWidth(), 4);
    ASSERT_TRUE(copy.GetDIB());
    // Different addresses mean two blocks with the same picture, not one shared by both objects.
    EXPECT_NE(copy.GetDIB().get(), source.GetDIB().get());
    const gfx::Image* bitmap = copy.GetBitmap();
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->pixel(3, 3) & 0xFFFFFF, kRed);
    EXPECT_EQ(bitmap->pixel(0, 0) & 0xFFFFFF, kWhite);
}

}  // namespace
