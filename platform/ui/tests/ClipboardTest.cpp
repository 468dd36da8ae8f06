/*
 * Checks that the clipboard gives back what was put on it, and that bytes which cannot be a packed
 * bitmap are refused. The first test writes text, a picture and rich text in one session of open,
 * empty, set and close, and reads them back after the close. A second session then shows that
 * emptying drops the formats of the first. The picture travels as a packed DIB string, so the
 * conversion of Image is exercised in both directions.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/clip/Clipboard.h"
#include "platform/gfx/Image.h"
#include "platform/ui/Application.h"

namespace clip = plat::clip;
namespace gfx = plat::gfx;
namespace ui = plat::ui;

namespace {

class ClipboardTest : public ::testing::Test {
protected:
    void SetUp() override { ui::ensureApplication(); }
};

}  // namespace

TEST_F(ClipboardTest, TextImageAndRichTextSetTogetherAreReadBack) {
    // A 3 x 2 picture with a distinct colour in each corner.
    gfx::Image picture(3, 2);
    picture.fill(gfx::rgb(255, 255, 255));
    picture.setPixel(0, 0, gfx::rgb(255, 0, 0));
    picture.setPixel(2, 1, gfx::rgb(0, 0, 255));
    const unsigned rtf = clip::registerFormat("Rich Text Format");
    const std::string rich = "{\\rtf1 (Smith at 3.)\\par }";

    clip::Provider& board = clip::provider();
    ASSERT_TRUE(board.open());
    ASSERT_TRUE(board.empty());
    ASSERT_TRUE(board.setText("(Smith at 3.)\n"));
    ASSERT_TRUE(board.setData(clip::kBitmap, picture.toPackedDib()));
    ASSERT_TRUE(board.setData(rtf, rich));
    // 12345 did not come from registerFormat. The refusal must also leave the formats already set
    // intact, as the reads below show.
    EXPECT_FALSE(board.setData(12345, "unknown format"));
    ASSERT_TRUE(board.close());

    EXPECT_EQ(board.text(), "(Smith at 3.)\n");
    EXPECT_EQ(board.data(rtf), rich);
    // The picture was stored only as kBitmap, yet it must be readable as kDib too.
    for (unsigned format : {clip::kDib, clip::kBitmap}) {
        const std::optional<std::string> dib = board.data(format);
        ASSERT_TRUE(dib.has_value()) << format;
        const gfx::Image back = gfx::Image::fromPackedDib(*dib);
        ASSERT_EQ(back.width(), 3);
        ASSERT_EQ(back.height(), 2);
        EXPECT_EQ(back.pixel(0, 0), gfx::rgb(255, 0, 0));
        EXPECT_EQ(back.pixel(2, 1), gfx::rgb(0, 0, 255));
        EXPECT_EQ(back.pixel(1, 0), gfx::rgb(255, 255, 255));
    }

    // A new change replaces all of it.
    ASSERT_TRUE(board.open());
    ASSERT_TRUE(board.empty());
    ASSERT_TRUE(board.setText("only text"));
    ASSERT_TRUE(board.close());
    EXPECT_FALSE(board.isFormatAvailable(rtf));
    EXPECT_FALSE(board.isFormatAvailable(clip::kDib));
}

TEST(PackedDib, RefusesBytesThatAreNoBitmap) {
    EXPECT_TRUE(gfx::Image::fromPackedDib("").isNull());
    // One byte short of a 40-byte info header.
    EXPECT_TRUE(gfx::Image::fromPackedDib(std::string(39, '\x28')).isNull());
    std::string header(40, '\0');
    header[0] = '\xFF';  // an info header larger than the bytes
    EXPECT_TRUE(gfx::Image::fromPackedDib(header).isNull());
}
