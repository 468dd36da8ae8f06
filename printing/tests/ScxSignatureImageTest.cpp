/*
 * Checks how CScxSignatureImage puts a signature or seal on a printed page so that white parts of
 * the picture let the page show through. The helpers build a small picture, its DIB form and a
 * page with a blue rule. Each test prints onto such a page through a gfx::DC and compares single
 * pixels, along with the destination rectangle or the cached transparent picture.
 */
#include <gtest/gtest.h>

#include <vector>

#include "foundation/imaging/DibApi.h"
#include "platform/gfx/DC.h"
#include "platform/gfx/Image.h"
#include "platform/ui/Application.h"
#include "printing/ScxSignatureImage.h"
#include "printing/tests/PrintTestSupport.h"

namespace gfx = plat::gfx;

namespace {

using printtest::kWhite;
constexpr gfx::Color kInk = gfx::rgb(0, 0, 0);
// Blue, so that the rule can be told from the black ink and the white paper by an exact
// comparison.
constexpr gfx::Color kRule = gfx::rgb(0, 0, 255);

// A 20 x 10 signature (1/100 inch a pixel), white but for its top-left quarter in ink.
gfx::Image signature() {
    // The ink sits in one corner only, so a picture drawn upside down or mirrored puts it in the
    // wrong place.
    gfx::Image image(20, 10);
    image.fill(kWhite);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 10; ++x) image.setPixel(x, y, kInk);
    return image;
}

// The same picture as a device-independent bitmap, stored bottom row first.
DibBlock dibOf(const gfx::Image& image) {
    std::vector<std::uint8_t> bytes;
    // Four bytes a pixel make rows of 80 bytes for this picture, already a multiple of four, so
    // they need no padding.
    for (int y = image.height() - 1; y >= 0; --y)
        for (int x = 0; x < image.width(); ++x) {
            const gfx::Color c = image.pixel(x, y);
            bytes.insert(bytes.end(), {std::uint8_t(gfx::redOf(c)), std::uint8_t(gfx::greenOf(c)),
                                       std::uint8_t(gfx::blueOf(c)), 0});
        }
    return *CreateDIB(image.width(), image.height(), bytes.data(), bytes.size());
}

// A white printer page at the resolution with a rule across it at y = 100.
gfx::Image ruledPage(int dpi) {
    gfx::Image page(300, 200);
    page.setResolution(dpi, dpi);
    page.fill(kWhite);
    gfx::DC dc(page);
    // Right and bottom edges are exclusive, so the rule is one pixel high, in row 100 only.
    dc.fillRect(gfx::Rect{0, 100, 300, 101}, kRule);
    return page;
}

class ScxSignatureImageTest : public ::testing::Test {
protected:
    void SetUp() override { plat::ui::ensureApplication(); }
};

TEST_F(ScxSignatureImageTest, SignatureOverARuleKeepsTheRuleWhereThePictureIsWhite) {
    const gfx::Image picture = signature();
    const DibBlock dib = dibOf(picture);
    for (const int dpi : {300, 600}) {
        // Both forms: a drawn signature from its DIB and the seal from a bitmap.
        CScxSignatureImage fromDib(&dib, IPrintSigBitmap::kSignature, 0.3f, 0.9f);
        // The two objects get different kinds and different last arguments, yet both must land in
        // the same rectangle.
        CScxSignatureImage fromBitmap(&picture, 20, 10, IPrintSigBitmap::kSeal, 0.99f, 0.01f);
        for (CScxSignatureImage* image : {&fromDib, &fromBitmap}) {
            // A new page for each picture, so that ink from the one before can't satisfy the
            // checks.
            gfx::Image page = ruledPage(dpi);
            gfx::DC printer(page);
            image->Print(printer, printer, 50, 100, 2.0f, 1.0f, nullptr);
            // 20 x 10 hundredths at the resolution, reaching 40 % of its height below the baseline.
            const int w = dpi / 5, h = dpi / 10, d = 4 * h / 10;
            const gfx::Rect dest{50, 100 + d - h, 50 + w, 100 + d};
            ASSERT_EQ(image->GetDestRect(), dest) << dpi;
            // A quarter and three quarters of the width, the middles of the inked and the white
            // half: x = 65 and 95 at 300 dpi.
            const int inkX = 50 + w / 4, whiteX = 50 + 3 * w / 4;
            EXPECT_EQ(page.pixel(inkX, dest.top + 1), kInk) << dpi << ": the ink, upright";
            EXPECT_EQ(page.pixel(inkX, dest.bottom - 2), kWhite) << dpi << ": no ink at the bottom";
            EXPECT_EQ(page.pixel(whiteX, 100), kRule) << dpi << ": the rule under the white part";
            EXPECT_EQ(page.pixel(inkX, 100), kRule) << dpi << ": the rule under the lower white part";
            EXPECT_EQ(page.pixel(whiteX, dest.top + 1), kWhite);
        }
    }
}

TEST_F(ScxSignatureImageTest, SecondPrintReusesTheTransparentPicture) {
    const DibBlock dib = dibOf(signature());
    CScxSignatureImage image(&dib, IPrintSigBitmap::kSignature, 0.3f, 0.9f);
    gfx::Image page = ruledPage(300);
    gfx::DC printer(page);
    image.Print(printer, printer, 50, 100, 2.0f, 1.0f, nullptr);
    const gfx::Image* first = image.GetTransparentImage();
    ASSERT_NE(first, nullptr);
    image.Print(printer, printer, 120, 100, 2.0f, 1.0f, nullptr);
    // The same pointer means that the transparent picture was kept, not built again.
    EXPECT_EQ(image.GetTransparentImage(), first);
    // The second picture covers x 120 to 179, clear of the first, which ends at 109. Its ink fills
    // x 120 to 149 and y 82 to 96, so this point lies within it.
    EXPECT_EQ(page.pixel(125, 92), kInk);  // the second one drawn too
}

TEST_F(ScxSignatureImageTest, DrawsNothingWithoutAPictureOrWhenScalingRefuses) {
    gfx::Image page = ruledPage(300);
    const gfx::Image before = page.copy(0, 0, 300, 200);
    gfx::DC printer(page);
    CScxSignatureImage empty(static_cast<const DibBlock*>(nullptr), IPrintSigBitmap::kSignature, 0.3f, 0.9f);
    empty.Print(printer, printer, 50, 100, 2.0f, 1.0f, nullptr);
    const DibBlock dib = dibOf(signature());
    CScxSignatureImage richText(&dib, IPrintSigBitmap::kSignature, 0.3f, 0.9f);
    // The picture itself is valid here; the rich text format alone must keep it from being drawn.
    richText.SetFormat(IPrintSigBitmap::kFormatRichText);
    richText.Print(printer, printer, 50, 100, 2.0f, 1.0f, nullptr);
    // Both attempts used the same page, so one pass checks both. Every third pixel is enough: the
    // ink would cover 30 x 15 pixels, and 50 of the sampled points would fall on it.
    for (int y = 0; y < 200; y += 3)
        for (int x = 0; x < 300; x += 3) ASSERT_EQ(page.pixel(x, y), before.pixel(x, y)) << x << "," << y;
}

}  // namespace
