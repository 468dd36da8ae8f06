#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "devkit/VXLogger.h"
#include "devkit/tests/LoggerTestSupport.h"
#include "display/TxLayout.h"
#include "platform/ui/Input.h"
#include "tools/testsupport/TestEnvironment.h"

namespace sb = plat::ui::sb;
using plat::gfx::Rect;

namespace {

// Pages given as tables of lines.
class TablePages : public ITxPageSource {
public:
    std::vector<std::vector<TxLineInfo>> pages;

    int PageCount() override { return static_cast<int>(pages.size()); }
    bool PageRows(int index, int& rows, int& labelled) override {
        rows = labelled = 0;
        for (const TxLineInfo& line : pages[static_cast<std::size_t>(index)]) {
            rows += 1 + static_cast<int>(std::count(line.text.begin(), line.text.end(), '\n'));
            labelled += line.hasLabel ? 1 : 0;
        }
        return true;
    }
    bool PageLines(int index, std::vector<TxLineInfo>& lines) override {
        lines = pages[static_cast<std::size_t>(index)];
        return true;
    }
    int RowsAbove(int index, int lineNumber, int position) override {
        int rows = 0;
        for (const TxLineInfo& line : pages[static_cast<std::size_t>(index)]) {
            if (line.lineNumber < lineNumber) {
                rows += 1 + static_cast<int>(std::count(line.text.begin(), line.text.end(), '\n'));
            } else {
                const auto end = line.text.begin() + std::min<std::ptrdiff_t>(position, line.text.size());
                rows += static_cast<int>(std::count(line.text.begin(), end, '\n'));
                break;
            }
        }
        return rows;
    }
};

std::vector<TxLineInfo> plainPage(int lines) {
    std::vector<TxLineInfo> page;
    for (int i = 1; i <= lines; ++i) page.push_back(TxLineInfo{i, "LINE " + std::to_string(i), false});
    return page;
}

// What the window is asked to do.
class RecordingSink : public ITxScrollSink {
public:
    std::vector<int> scrolledY;
    std::vector<int> scrolledX;
    void ScrollPixels(int dx, int dy) override {
        if (dy != 0) scrolledY.push_back(dy);
        if (dx != 0) scrolledX.push_back(dx);
    }
};

// Three pages of 25 lines, H = 14, W = aveW = 7, text left 21: each page is 25 x 14 + 8 = 358
// pixels high.
class TxLayoutTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (int i = 0; i < 3; ++i) source.pages.push_back(plainPage(25));
        layout.SetSource(&source);
        layout.SetSink(&sink);
        layout.SetMetrics(7, 14, 7);
        layout.SetClientSize(300, 200);
        layout.SetTextLeft(21);
        layout.SetTextIndent(4);
        layout.SetColumns(40);
        layout.ResetView();
        layout.UpdateScrollRanges();
    }
    TablePages source;
    RecordingSink sink;
    CTxLayout layout;
};

}  // namespace

TEST(TxLayoutUnits, UnitsPerPageByPageCount) {
    const struct {
        int pages, units;
    } cases[] = {{0, 124000}, {1, 124000}, {3, 41333}, {2000, 62}, {-4, 124000}};
    for (const auto& c : cases) EXPECT_EQ(CTxLayout::UnitsPerPage(c.pages), c.units) << c.pages;
}

TEST_F(TxLayoutTest, ScrollMaximumAddsTheUncoveredPartOfTheLastPage) {
    EXPECT_EQ(layout.PageHeight(0), 358);
    // 200 / 350 of the last page fits: 3 x 41333 + 41333 - (int)(41333 x 200 / 350).
    EXPECT_EQ(layout.ScrollMax(), 123999 + 41333 - 23618);
    layout.SetClientSize(300, 400);  // the last page fits whole: no extra
    EXPECT_EQ(layout.ScrollMax(), 123999);
    source.pages[1].clear();  // an empty page does not count: U = 62000 for two
    EXPECT_EQ(layout.ScrollMax(), 124000);
    source.pages.assign(1, plainPage(25));
    EXPECT_EQ(layout.ScrollMax(), 124000);  // one page fits whole
}

TEST_F(TxLayoutTest, PositionAndViewRoundTrip) {
    const int u = 41333;
    const struct {
        int page, offset;          // view set
        int pos;                   // position it gives
        int backPage, backOffset;  // view from that position
    } cases[] = {
        {0, 0, 0, 0, 0},
        {1, 0, u, 1, 0},              // U itself is a position like any other
        {1, 100, u + 11546, 1, 100},  // ceil(41333 x 100 / 358)
        {2, 357, 2 * u + 41218, 2, 357},
        {2, -50, 2 * u - 5772, 1, 308},  // a negative offset is a place on the page before
        {0, -20, 0, 0, 0},
    };
    for (const auto& c : cases) {
        layout.SetScrollPosition(c.page, c.offset);
        EXPECT_EQ(layout.VPos(), std::max(c.pos, 0)) << c.page << "," << c.offset;
        EXPECT_EQ(layout.TopPage(), c.backPage) << c.page << "," << c.offset;
        EXPECT_EQ(layout.TopOffset(), c.backOffset) << c.page << "," << c.offset;
        // And the position gives the same view again.
        layout.GoToScrollPos(layout.VPos());
        EXPECT_EQ(layout.TopPage(), c.backPage);
        EXPECT_EQ(layout.TopOffset(), c.backOffset);
    }
    layout.GoToScrollPos(10 * u);  // beyond the last page: the last page's bottom edge at the top
    EXPECT_EQ(layout.TopPage(), 2);
    EXPECT_EQ(layout.TopOffset(), 358);
}

TEST_F(TxLayoutTest, PixelScrollingStopsAtBothEnds) {
    EXPECT_EQ(layout.ScrollBy(5000, true), 3 * 358);
    EXPECT_EQ(layout.TopPage(), 2);
    EXPECT_EQ(layout.TopOffset(), 358);
    EXPECT_EQ(layout.ScrollBy(10, true), 0);  // stays
    EXPECT_EQ(layout.ScrollBy(-400, true), -400);
    EXPECT_EQ(layout.TopPage(), 1);
    EXPECT_EQ(layout.TopOffset(), 316);
    EXPECT_EQ(layout.ScrollBy(-5000, true), -(358 + 316));
    EXPECT_EQ(layout.TopPage(), 0);
    EXPECT_EQ(layout.TopOffset(), 0);
    EXPECT_EQ(sink.scrolledY, (std::vector<int>{-1074, 400, 674}));
}

TEST_F(TxLayoutTest, LineDownAtTheMaximumLogsAndStays) {
    CVXLogger::Reset();  // a fresh logger, whatever earlier tests of this process did with it
    const auto logPath = testsupport::testRoot() / "display.log";
    CVXLogger::InitLoggerWithLogFileName(logPath.c_str(), CVXLogger::k_nMaxFileSize, 1, false);
    CVXLogger::GetLogger()->SetLogLevel(0);

    layout.SetClientSize(300, 400);  // maximum = 3 x U
    layout.UpdateScrollRanges();
    layout.OnVScroll(sb::kThumbPosition, layout.VMax());
    ASSERT_EQ(layout.VPos(), 123999);
    const int page = layout.TopPage();
    const int offset = layout.TopOffset();
    const std::size_t scrolls = sink.scrolledY.size();
    layout.OnVScroll(sb::kLineDown, 0);
    EXPECT_EQ(layout.TopPage(), page);
    EXPECT_EQ(layout.TopOffset(), offset);
    EXPECT_EQ(sink.scrolledY.size(), scrolls);

    // Line up then line down scroll by one line each.
    layout.OnVScroll(sb::kLineUp, 0);
    EXPECT_EQ(layout.TopOffset(), offset - 14);
    layout.OnVScroll(sb::kLineDown, 0);
    EXPECT_EQ(layout.TopOffset(), offset);

    CVXLogger::Destroy();
    EXPECT_NE(
        testsupport::readFile(logPath).find(
            "OnVScroll, SB_LINEDOWN: returning because pos: 123999 + GetLineHeight(): 14 > max: 123999"),
        std::string::npos);
}

TEST_F(TxLayoutTest, ScrollToNearAndFar) {
    layout.SetClientSize(300, 300);  // a third is 100
    layout.UpdateScrollRanges();
    layout.ScrollTo(0, 5, true, false);  // 56 pixels down: within the first third, nothing moves
    EXPECT_EQ(layout.TopOffset(), 0);
    EXPECT_TRUE(sink.scrolledY.empty());

    layout.ScrollTo(0, 15, true, false);  // 196 down: scrolled by pixels to put it a third down
    EXPECT_EQ(layout.TopPage(), 0);
    EXPECT_EQ(layout.TopOffset(), 96);
    EXPECT_EQ(sink.scrolledY, (std::vector<int>{-96}));

    layout.SetScrollPosition(0, 250);  // page 1 starts 108 pixels down the window
    sink.scrolledY.clear();
    layout.ScrollTo(1, 3, true, true);  // on screen: scrolled so that its page offset is 28
    EXPECT_EQ(layout.TopPage(), 1);
    EXPECT_EQ(layout.TopOffset(), 28);
    EXPECT_EQ(sink.scrolledY, (std::vector<int>{-136}));

    sink.scrolledY.clear();
    layout.ScrollTo(7, 10, true, true);  // far, beyond the last page: the last page's line 10 at the top
    EXPECT_EQ(layout.TopPage(), 2);
    EXPECT_EQ(layout.TopOffset(), 126);
    EXPECT_TRUE(sink.scrolledY.empty());

    layout.ScrollTo(0, 2, true, false);  // far, a third down: the view starts on no page before 0
    EXPECT_EQ(layout.TopPage(), 0);
    EXPECT_EQ(layout.TopOffset(), 0);
}

TEST_F(TxLayoutTest, LineRectangleOnlyForLinesOnScreen) {
    layout.SetScrollPosition(0, 300);
    EXPECT_EQ(layout.GetLineRect(0, 23, 0), (Rect{21, 22 * 14 - 300, 300, 23 * 14 - 300}));
    EXPECT_EQ(layout.GetLineRect(1, 2, 0), (Rect{21, 58 + 14, 300, 58 + 28}));
    EXPECT_TRUE(layout.GetLineRect(0, 5, 0).isEmpty());   // above the window
    EXPECT_TRUE(layout.GetLineRect(1, 20, 0).isEmpty());  // below it
}

TEST_F(TxLayoutTest, PointFromPosition) {
    // Page 0: a labelled line, a line holding "\n", a plain line; labels on rows of their own.
    source.pages[0] = {TxLineInfo{1, "HELLO", true}, TxLineInfo{2, "AB\nCDEFG", false},
                       TxLineInfo{3, "XYZ", false}};
    layout.SetLabelRows(true);
    // Rows: label 0..14, line 1 14..28, line 2 28..42 and 42..56, line 3 56..70; the column is x - 21.
    const struct {
        int x, y;
        TxPoint point;
    } cases[] = {
        {42, 5, {0, 1, 0}},    // the label row
        {42, 20, {0, 1, 3}},   // third column of the labelled line
        {200, 20, {0, 1, 5}},  // right of the text: its end
        {56, 30, {0, 2, 2}},   // "AB", cut at the row's length
        {42, 45, {0, 2, 6}},   // second row starts at 3
        {10, 45, {0, 2, 3}},   // left of the text: the row's start
        {20, 60, {0, 3, 0}},   // text left - offset - 1
        {21, 60, {0, 3, 0}},         {35, 60, {0, 3, 2}},
        {35, 70 + 8 + 3, {1, 1, 2}},  // past the gap: the next page
    };
    for (const auto& c : cases) {
        TxPoint point;
        ASSERT_TRUE(layout.PointFromPosition(c.x, c.y, point)) << c.x << "," << c.y;
        EXPECT_EQ(point, c.point) << c.x << "," << c.y;
    }
    layout.SetColumns(100);
    layout.UpdateScrollRanges();
    layout.ScrollHorz(14);  // scrolled right by two columns
    TxPoint point;
    ASSERT_TRUE(layout.PointFromPosition(21 - 14 - 1, 60, point));
    EXPECT_EQ(point, (TxPoint{0, 3, 0}));
    ASSERT_TRUE(layout.PointFromPosition(21, 60, point));
    EXPECT_EQ(point, (TxPoint{0, 3, 2}));
}

TEST_F(TxLayoutTest, HorizontalScrollingKeepsWithinTheWidth) {
    // Total width 7 x 40 + 21 = 301 against a client of 300: one pixel to scroll.
    EXPECT_EQ(layout.HScrollMax(), 1);
    layout.OnHScroll(sb::kLineDown, 0);
    EXPECT_EQ(layout.HOffset(), 1);
    layout.SetColumns(100);
    layout.UpdateScrollRanges();
    layout.OnHScroll(sb::kPageDown, 0);
    EXPECT_EQ(layout.HOffset(), 301);
    layout.OnHScroll(sb::kThumbTrack, 5);
    EXPECT_EQ(layout.HOffset(), 5);
    layout.SetColumns(10);  // narrower: the view goes back within the new range
    layout.UpdateScrollRanges();
    EXPECT_EQ(layout.HOffset(), 0);
    EXPECT_EQ(sink.scrolledX, (std::vector<int>{-1, -300, 296, 5}));
}
