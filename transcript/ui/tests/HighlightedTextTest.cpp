/*
 * Checks highlighted text by drawing it twice, once through DrawHighlightedText and once piece by
 * piece, and comparing the pixels. The measured width and the restored font are checked on the
 * same context.
 */
#include <gtest/gtest.h>

#include <QGuiApplication>

#include "platform/gfx/DC.h"
#include "transcript/ui/HighlightedText.h"

namespace gfx = plat::gfx;

namespace {

// Fonts need a running QGuiApplication, and a process can have just one, so the first test creates
// it and later ones reuse it. It is never deleted. Qt keeps references to argc and argv, so they
// are static.
class HighlightedText : public ::testing::Test {
protected:
    void SetUp() override {
        if (QGuiApplication::instance() == nullptr) {
            static int argc = 1;
            static char name[] = "transcript_ui_tests";
            static char* argv[] = {name, nullptr};
            new QGuiApplication(argc, argv);
        }
    }

    gfx::FontSpec plain{"Courier New", -16, 400};
    gfx::FontSpec bold{"Arial", -20, 700};
};

// Loops over the size of the first image, so both must have the same size.
bool samePixels(const gfx::Image& a, const gfx::Image& b) {
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) return false;
    return true;
}

}  // namespace

// The word at the highlight position is drawn in the highlight font, the rest in the current
// font, each part following the previous one.
TEST_F(HighlightedText, DrawsTheWordInTheHighlightFont) {
    const std::string text = "He said O'Brien, twice.";
    gfx::Image drawn(400, 40);
    drawn.fill(gfx::rgb(255, 255, 255));
    gfx::DC dc(drawn);
    dc.selectFont(plain);
    // Position 8 is the O of "O'Brien"; the apostrophe belongs to the word, the comma does not.
    DrawHighlightedText(dc, bold, text, 8, 4, 6);
    EXPECT_EQ(dc.font(), plain);

    gfx::Image expected(400, 40);
    expected.fill(gfx::rgb(255, 255, 255));
    gfx::DC manual(expected);
    manual.selectFont(plain);
    manual.textOut(4, 6, "He said ");
    int x = 4 + manual.textExtent("He said ").cx;
    manual.selectFont(bold);
    manual.textOut(x, 6, "O'Brien");
    x += manual.textExtent("O'Brien").cx;
    manual.selectFont(plain);
    manual.textOut(x, 6, ", twice.");
    EXPECT_TRUE(samePixels(drawn, expected));

    const int width = MeasureHighlightedText(dc, bold, text, 8);
    // Here x is where the last part starts, so x - 4 is the width of the first two parts.
    EXPECT_EQ(width, x - 4 + manual.textExtent(", twice.").cx);
    EXPECT_GT(width, dc.textExtent(text).cx);
    EXPECT_EQ(dc.font(), plain);
}

TEST_F(HighlightedText, HighlightPastTheEndDrawsPlainText) {
    gfx::Image image(200, 30);
    gfx::DC dc(image);
    dc.selectFont(plain);
    // Position 99 is past the five characters, so no part uses the highlight font and the width is
    // that of plain text.
    EXPECT_EQ(MeasureHighlightedText(dc, bold, "plain", 99), dc.textExtent("plain").cx);
    EXPECT_EQ(MeasureHighlightedText(dc, bold, "", 0), 0);
}
