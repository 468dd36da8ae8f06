/*
 * Checks how search results are stepped through and shown: which hit comes next or before when
 * those on screen are passed over, how hits reach a painter, and which range the view reports as
 * visible. The stepping functions work on indexes into a sorted hit list and a visible range, so
 * they are tested without a window. The last test opens a real view to check the kind of range
 * that they take.
 */
#include <gtest/gtest.h>

#include "display/TxHitStepping.h"
#include "display/tests/TranscriptFixture.h"

TEST(TxHitStepping, StepsSkipTheHitsOnScreen) {
    // Hits on pages 0, 2 (two), 3 and 7; pages 2 to 3 are on screen.
    const std::vector<CTranscriptPoint> hits = {{0, 4, 0}, {2, 1, 3}, {2, 9, 0}, {3, 25, 0}, {7, 2, 0}};
    const CTranscriptRange visible(CTranscriptPoint(2, 1, 1), CTranscriptPoint(3, 25, 255));
    struct Case {
        int current, next, prev;
    };
    const Case cases[] = {
        {-1, 0, -1},                         // no current hit yet: the first one off screen
        {0, 4, -1},                          // the three hits on screen are skipped
        {1, 4, 0},   {3, 4, 0}, {4, -1, 0},  // the last hit has no next
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NextHitIndex(&hits, c.current, visible), c.next) << c.current;
        EXPECT_EQ(PrevHitIndex(&hits, c.current, visible), c.prev) << c.current;
    }
    const CTranscriptRange everything(CTranscriptPoint(0, 0, 0), CTranscriptPoint(9, 25, 255));
    // When the range covers the whole list there is nothing to step to, even though other hits
    // exist. A null list gives the same -1.
    EXPECT_EQ(NextHitIndex(&hits, 0, everything), -1);
    EXPECT_EQ(PrevHitIndex(&hits, 4, everything), -1);
    EXPECT_EQ(NextHitIndex(nullptr, 0, visible), -1);
    EXPECT_EQ(PrevHitIndex(nullptr, 3, visible), -1);
}

TEST(TxHitStepping, PainterGetsEveryHitAndTheText) {
    // Records what it is given and counts the clears, so the test can tell that old hits are
    // removed once per call.
    struct Painter : ITxHitPainter {
        int cleared = 0;
        std::vector<CTranscriptRange> hits;
        std::string text;
        void Clear() override { ++cleared; }
        void SetHits(const std::vector<CTranscriptRange>& h, const std::string& t) override {
            hits = h;
            text = t;
        }
    } painter;
    const std::vector<CTranscriptRange> hits = {{{}, {0, 4, 0}}, {{2, 1, 3}, {2, 2, 4}}};
    ApplySearchHits(&painter, &hits, "depot");
    EXPECT_EQ(painter.cleared, 1);
    ASSERT_EQ(painter.hits.size(), 2u);
    EXPECT_EQ(painter.hits[1].GetStart(), CTranscriptPoint(2, 1, 3));
    EXPECT_EQ(painter.hits[1].GetEnd(), CTranscriptPoint(2, 2, 4));
    EXPECT_EQ(painter.text, "depot");
    ApplySearchHits(nullptr, &hits, "x");  // no painter: nothing happens
}

class TxVisibleRange : public TranscriptFixture {};

TEST_F(TxVisibleRange, CoversTheLinesOnScreen) {
    Open(5);
    CTranscriptPoint start, end;
    ASSERT_TRUE(view->GetVisibleRange(start, end));
    EXPECT_EQ(start.GetPage(), 0u);
    // The range covers whole lines: it starts at position 1 and ends at 255, whatever the length
    // of the text.
    EXPECT_EQ(start.GetPosition(), 1u);
    EXPECT_EQ(end.GetPosition(), 255u);
    EXPECT_LT(start, end);
    view->ScrollTo(2, 1, true, true);
    CTranscriptPoint start2, end2;
    ASSERT_TRUE(view->GetVisibleRange(start2, end2));
    EXPECT_EQ(start2.GetPage(), 2u);
    // Page index 2 is at the top after scrolling, but a tall window can also show part of the next
    // page, so the end is given a lower bound rather than an exact page.
    EXPECT_GE(end2.GetPage(), 2u);
}
