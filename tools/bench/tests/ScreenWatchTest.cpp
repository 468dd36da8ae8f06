#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tools/bench/ScreenWatch.h"

namespace {

constexpr int kWidth = 640, kHeight = 480, kStride = 650;
constexpr std::uint32_t kBlack = 0x000000, kGrey = 0xd4d0c8, kWhite = 0xffffff, kText = 0x202020;

struct Screen {
    std::vector<std::uint32_t> pixels = std::vector<std::uint32_t>(std::size_t{kStride} * kHeight, kBlack);
    void fill(int left, int top, int right, int bottom, std::uint32_t colour) {
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x) pixels[std::size_t(y) * kStride + x] = colour;
    }
    // `count` glyphs of 6 x 9 dark pixels in rows inside the box; the dark pixels drawn.
    long glyphs(int left, int top, int right, int count) {
        long drawn = 0;
        for (int i = 0, x = left + 2, y = top + 2; i < count; ++i, x += 8) {
            if (x + 6 > right - 2) x = left + 2, y += 12;
            fill(x, y, x + 6, y + 9, kText);
            drawn += 54;
        }
        return drawn;
    }
    bench::FrameFigures measure() const {
        return bench::MeasureFrame(pixels.data(), kWidth, kHeight, kStride);
    }
};

// The page is the largest near-white area: text on grey bars and in a smaller white pane beside
// it (a word list with more text than the page) is not counted, and a screen without windows
// shows no page text.
TEST(ScreenWatch, CountsTheTextOfTheLargestWhiteAreaOnly) {
    Screen empty;
    EXPECT_EQ(0, empty.measure().pageText);

    Screen window;
    window.fill(10, 10, 630, 470, kGrey);
    window.glyphs(12, 12, 300, 20);         // menu and tool bar
    window.fill(20, 40, 210, 460, kWhite);  // a pane, met first
    window.glyphs(20, 40, 210, 400);
    window.fill(220, 40, 620, 460, kWhite);  // the page
    const long page = window.glyphs(220, 40, 620, 150);
    const bench::FrameFigures figures = window.measure();
    EXPECT_EQ(page, figures.pageText);
    EXPECT_EQ(220, figures.left);
    EXPECT_EQ(40, figures.top);
    EXPECT_EQ(619, figures.right);
    EXPECT_EQ(459, figures.bottom);

    // The same page before its text is drawn.
    Screen blank = window;
    blank.fill(220, 40, 620, 460, kWhite);
    EXPECT_EQ(0, blank.measure().pageText);
}

}  // namespace
