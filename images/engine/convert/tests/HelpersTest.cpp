/*
 * Checks the static helpers that crop a bitmap at a display scale and write one as RTF hex text.
 * The crop tests paint pixels whose value encodes their own position, so comparing one result
 * pixel shows which source pixel was sampled. The RTF test checks the frame of the text and its
 * alphabet, not the picture encoded in it.
 */
#include <gtest/gtest.h>

#include "images/engine/convert/GdiPlusHelpers.h"
#include "images/engine/filters/ArgbBitmap.h"
#include "tools/testsupport/TestEnvironment.h"

using TzImage::ArgbBitmap;
using TzImage::CImageManagerGdiPlusBase;

namespace {

// A pixel that names its own position.
std::uint32_t mark(int x, int y) {
    // Twelve bits for each coordinate keep marks distinct up to 4095, enough for the 2550 x 3300
    // page.
    return 0xFF000000u | (std::uint32_t(x & 0xFFF) << 12) | std::uint32_t(y & 0xFFF);
}

}  // namespace

TEST(BitmapHelpers, CropTakesThePixelsShownAtTheScaledSize) {
    // A 400 x 600 page of 2 x 2 blocks, shown at 200 x 300: scaled pixel (x, y) is block (x, y).
    auto page = ArgbBitmap::Create(400, 600);
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 400; ++x) page->SetPixel(x, y, mark(x / 2, y / 2));
    auto crop = CImageManagerGdiPlusBase::CropGdipBitmap(*page, {200, 300}, {10, 20}, {30, 40});
    ASSERT_TRUE(crop);
    EXPECT_EQ(crop->Width(), 30);
    EXPECT_EQ(crop->Height(), 40);
    EXPECT_EQ(crop->Pixel(0, 0), mark(10, 20));
    EXPECT_EQ(crop->Pixel(29, 39), mark(39, 59));
    EXPECT_EQ(CImageManagerGdiPlusBase::CropGdipBitmap(*page, {200, 300}, {0, 0}, {0, 5}), nullptr);
}

TEST(BitmapHelpers, CropAtADeepZoomCostsOnlyTheSelection) {
    // A 300-dpi Letter page shown 65 times enlarged: each page pixel is 65 screen pixels wide.
    auto page = ArgbBitmap::Create(2550, 3300);
    ASSERT_TRUE(page);
    // The crop spans 650 / 65 = 10 page pixels each way, so this 12 x 12 patch holds all it
    // samples.
    for (int y = 200; y < 212; ++y)
        for (int x = 100; x < 112; ++x) page->SetPixel(x, y, mark(x, y));
    // Enlarged whole, the page would be 165750 x 214500, some 35 billion pixels; the time limit is
    // there to catch a helper that scales first and crops afterwards.
    const double start = testsupport::threadCpuSeconds();
    auto crop = CImageManagerGdiPlusBase::CropGdipBitmap(*page, {2550.0f * 65, 3300.0f * 65},
                                                         {100.0f * 65, 200.0f * 65}, {650, 650});
    const double took = testsupport::threadCpuSeconds() - start;
    ASSERT_TRUE(crop);
    EXPECT_EQ(crop->Pixel(0, 0), mark(100, 200));
    EXPECT_EQ(crop->Pixel(64, 64), mark(100, 200));
    EXPECT_EQ(crop->Pixel(65, 0), mark(101, 200));
    EXPECT_EQ(crop->Pixel(649, 649), mark(109, 209));
    EXPECT_LT(took, 2.0) << "s of CPU";
}

TEST(BitmapHelpers, RtfPictureHoldsThePngInHex) {
    auto picture = ArgbBitmap::Create(3, 2);
    picture->Fill(0xFF336699);
    const std::string rtf = CImageManagerGdiPlusBase::ToRtfPngPicture(*picture);
    EXPECT_EQ(rtf.rfind("{\\pict\\pngblip 89504E47", 0), 0u);
    EXPECT_EQ(rtf.back(), '}');
    // The header is 15 characters long, so the first character from there that is no upper-case
    // hex digit must be the closing brace.
    EXPECT_EQ(rtf.find_first_not_of("0123456789ABCDEF", 15), rtf.size() - 1);

    const unsigned char bytes[] = {0x0A, 0xFF};
    EXPECT_EQ(CImageManagerGdiPlusBase::AppendHex("<", bytes, 2, ">"), "<0AFF>");
    EXPECT_EQ(CImageManagerGdiPlusBase::AppendHex("{\\pict\\pngblip ", nullptr, 0, "}"),
              "{\\pict\\pngblip }");
}
