/*
 * Checks the markup renderer by what a draw leaves behind: result fields in the params and pixels
 * in a small in-memory image. The plain tests call static text and colour helpers. The fixture
 * tests run Draw on a DC over the image and compare the reported right edge and link rectangle
 * with widths measured on a separate DC. The params carry settings in and results out, so a later
 * draw in the same test starts from what the earlier one left.
 */
#include <gtest/gtest.h>

#include "foundation/ui/XHtmlDraw.h"
#include "platform/gfx/DC.h"
#include "platform/ui/Application.h"

namespace gfx = plat::gfx;

namespace {

class XHtmlDrawTest : public ::testing::Test {
protected:
    void SetUp() override {
        plat::ui::ensureApplication();
        image.fill(gfx::rgb(255, 255, 255));
        params.bUseLogFont = true;
        params.lf = gfx::FontSpec{"Arial", -14};
        // The left edge of 10 is the origin of the x positions expected below, and 4 is the top of
        // the link and image rectangles.
        params.rect = gfx::Rect{10, 4, 290, 28};
    }
    // The width of a run in the renderer's font with the given weight and underline.
    int width(const std::string& text, int weight = 400, bool underline = false) {
        // A one-pixel image is enough, because the DC is only used to measure text and nothing is
        // drawn on it.
        gfx::Image scratch(1, 1);
        gfx::DC dc(scratch);
        gfx::FontSpec font = params.lf;
        font.weight = weight;
        font.underline = underline;
        dc.selectFont(font);
        return dc.textExtent(text).cx;
    }
    bool untouched() const {
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (image.pixel(x, y) != gfx::rgb(255, 255, 255)) return false;
            }
        }
        return true;
    }
    // Right and bottom are exclusive. Only exact matches count, so pixels blended at glyph edges
    // are missed and the tests ask for a low minimum rather than an exact number.
    int countColor(gfx::Color wanted, const gfx::Rect& area) const {
        int count = 0;
        for (int y = area.top; y < area.bottom; ++y) {
            for (int x = area.left; x < area.right; ++x) {
                if (image.pixel(x, y) == wanted) ++count;
            }
        }
        return count;
    }
    gfx::Image image{300, 32};
    SHtmlDrawParams params;
    CXHtmlDraw draw;
};

}  // namespace

TEST(XHtmlDrawColors, ParsesDecimalHexAndNames) {
    // A missing component counts as 0 and a component wraps at 256, so "256,1,2" has red 0. Hex
    // needs exactly six digits: five or seven give 0, as an unknown name does. Names match in any
    // case, and InfoBk and Window come from the system colours.
    const struct {
        const char* text;
        gfx::Color expected;
    } cases[] = {
        {"255,0,0", gfx::rgb(255, 0, 0)},
        {"10,20", gfx::rgb(10, 20, 0)},
        {"256,1,2", gfx::rgb(0, 1, 2)},
        {"#00FF80", gfx::rgb(0, 255, 128)},
        {"#12345", 0},
        {"#1234567", 0},
        {"gray", gfx::rgb(0x7F, 0x7F, 0x7F)},
        {"BlanchedAlmond", gfx::rgb(0xFF, 0xFF, 0xCD)},
        {"YELLOWGREEN", gfx::rgb(0x8B, 0xCD, 0x32)},
        {"Lawngreen", gfx::rgb(0x7C, 0xFC, 0x00)},
        {"LawnGreen", gfx::rgb(0x7C, 0xFC, 0x00)},
        {"Navy", gfx::rgb(0, 0, 0x80)},
        {"InfoBk", gfx::sysColor(24)},
        {"Window", gfx::sysColor(5)},
        {"NoSuchColour", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(CXHtmlDraw::ParseColor(c.text), c.expected) << c.text;
}

TEST(XHtmlDrawText, FindsAndReplacesWithoutRegardToCase) {
    // "one " takes 4 characters, "<b>" 3 and "Two" 3, so the closing tag starts at offset 10.
    EXPECT_EQ(CXHtmlDraw::FindNoCase("one <b>Two</B>", "</b>"), 10u);
    EXPECT_EQ(CXHtmlDraw::FindNoCase("abc", "x"), std::string::npos);
    std::string out;
    // The 4 is the length of "a+b+", not the number of replacements, which is 2. Without a match
    // the result is 0, as the last check shows.
    EXPECT_EQ(CXHtmlDraw::ReplaceAllNoCase("a&AMP;b&amp;", "&amp;", "+", out), 4u);
    EXPECT_EQ(out, "a+b+");
    EXPECT_EQ(CXHtmlDraw::ReplaceAllNoCase("abc", "x", "y", out), 0u);
}

TEST_F(XHtmlDrawTest, MeasureOnlyGivesEndAndLinkRectangleWithoutDrawing) {
    gfx::DC dc(image);
    // The fourth argument asks for underlined links and the fifth for measuring without painting.
    draw.Draw(&dc, "ab<A HREF=\"x.htm\">link</A>", &params, true, true);
    EXPECT_TRUE(untouched());
    EXPECT_TRUE(params.bAnchor);
    EXPECT_TRUE(params.bAnchorIsUnderlined);
    EXPECT_EQ(params.strUrl, "x.htm");
    // The link begins where "ab" ends. Its own width is measured with the underlined font, the one
    // the link run uses.
    const int linkLeft = 10 + width("ab");
    EXPECT_EQ(params.rectAnchor.left, linkLeft);
    EXPECT_EQ(params.rectAnchor.right, linkLeft + width("link", 400, true));
    EXPECT_EQ(params.rectAnchor.top, 4);
    EXPECT_EQ(params.nRightX, params.rectAnchor.right);
}

TEST_F(XHtmlDrawTest, WidthsFollowTheMarkup) {
    gfx::DC dc(image);
    // Expected values are widths, so the left edge of 10 is subtracted before comparing. In the
    // nested case the first close ends only the inner B: b is still bold and c is normal again.
    // "&amp;lt;" is decoded once, giving the visible text "&lt;" and not "<".
    const struct {
        const char* text;
        int expected;
    } cases[] = {
        {"&lt;B&gt;x", width("<B>x")},                                          // escaped tags are text
        {"<B><B>a</B>b</B>c", width("a", 700) + width("b", 700) + width("c")},  // nesting counts
        {"</B>x", width("x")},  // a stray close changes nothing
        {"x &amp;lt; y", width("x &lt; y")},
        {"a<q>b", width("a") + width("<q>b")},  // an unknown tag ends the markup
    };
    for (const auto& c : cases) {
        draw.Draw(&dc, c.text, &params, false, true);
        EXPECT_EQ(params.nRightX - 10, c.expected) << c.text;
    }
    // The constructor argument limits the text, so only "abc" of the six characters is measured.
    CXHtmlDraw cut(3);
    cut.Draw(&dc, "abcdef", &params, false, true);
    EXPECT_EQ(params.nRightX - 10, width("abc"));
}

TEST_F(XHtmlDrawTest, DrawsColoursAndBackgroundIntoTheTarget) {
    gfx::DC dc(image);
    params.crText = gfx::rgb(0, 0, 0);
    draw.Draw(&dc, "<FONT COLOR=\"red\" BGCOLOR=\"#00FF00\">WWW</FONT><FONT COLOR=red>WWW</FONT>", &params,
              false);
    // Both runs hold the same text in the same weight, so this is the end of the first and the
    // start of the second.
    const int split = 10 + width("WWW");
    EXPECT_GT(countColor(gfx::rgb(0, 255, 0), gfx::Rect{10, 4, split, 28}), 20);  // the run's background
    EXPECT_GT(countColor(gfx::rgb(255, 0, 0), gfx::Rect{10, 4, split, 28}), 5);
    // Without quotes the colour stays the normal one: black text on white.
    EXPECT_EQ(countColor(gfx::rgb(255, 0, 0), gfx::Rect{split, 4, 290, 28}), 0);
    EXPECT_GT(countColor(gfx::rgb(0, 0, 0), gfx::Rect{split, 4, 290, 28}), 5);
    EXPECT_EQ(params.nRightX, split + width("WWW"));
}

TEST_F(XHtmlDrawTest, ImageTagWithQuotedNumberDrawsTheFirstImage) {
    gfx::ImageList images;
    gfx::Image red(8, 8);
    red.fill(gfx::rgb(255, 0, 0));
    gfx::Image blue(8, 8);
    blue.fill(gfx::rgb(0, 0, 255));
    images.add(red);
    images.add(blue);
    params.pImageList = &images;
    gfx::DC dc(image);
    // The quoted "1" is read as 0 and picks the red image, while the unquoted 1 picks the blue
    // one. Each image takes 5 pixels of space plus its 8 of width, so red covers x 15 to 23, blue
    // 28 to 36, and the text between the tags adds nothing.
    draw.Draw(&dc, "<IMGA INDEX=\"1\"/>dropped<IMG INDEX=1/>", &params, false);
    EXPECT_EQ(image.pixel(10 + 5 + 2, 4 + 2), gfx::rgb(255, 0, 0));
    EXPECT_EQ(image.pixel(10 + 13 + 5 + 2, 4 + 2), gfx::rgb(0, 0, 255));
    EXPECT_TRUE(params.bAnchor);
    EXPECT_EQ(params.rectAnchor, (gfx::Rect{15, 4, 23, 12}));
    EXPECT_EQ(params.nRightX, 10 + 13 + 13);
}

TEST_F(XHtmlDrawTest, TransparentDrawKeepsTheTargetBackground) {
    image.fill(gfx::rgb(0, 0, 200));
    params.bTransparent = true;
    gfx::DC dc(image);
    draw.Draw(&dc, "x", &params, false);
    ASSERT_TRUE(params.cachedBackground.has_value());
    // This point is inside the rectangle but far to the right of the single letter, so it shows
    // the background alone.
    EXPECT_EQ(image.pixel(280, 10), gfx::rgb(0, 0, 200));
    // Nothing happens for an empty text or an empty rectangle.
    params.rect = gfx::Rect{5, 5, 5, 20};
    draw.Draw(&dc, "x", &params, false);
    // The value is still that of the first draw, which began at 10; the second rectangle begins at
    // 5.
    EXPECT_EQ(params.nRightX, 10 + width("x"));
}
