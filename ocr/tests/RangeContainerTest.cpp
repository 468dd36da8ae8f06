/*
 * Checks the ordered container of ranges and the OCR lines and regions that gather boxes. Named
 * spans go into the container, and its two searches are compared by the name of the item they
 * return. Lines and regions are then built up step by step, with box, count and last line checked
 * as they grow. A last test joins elements into text.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ocr/OCRLine.h"
#include "ocr/RangeContainer.h"
#include "ocr/tests/OcrTestSupport.h"

using namespace ocrtest;

namespace {

struct Span : IRange<int> {
    Span(int low, int high, std::string name) : low(low), high(high), name(std::move(name)) {}
    int GetLow() const override { return low; }
    int GetHigh() const override { return high; }
    int low;
    int high;
    std::string name;
};

using Spans = CRangeContainer<Span>;

// The end iterator gets a name of its own, so a search that finds nothing can be compared like the
// others and is never dereferenced.
std::string nameAt(const Spans& spans, Spans::iterator it) {
    return it == spans.end() ? "end" : (*it)->name;
}

TEST(RangeContainerTest, FindsAtOrAfterAndAtOrBefore) {
    Spans spans;
    spans.Insert(std::make_shared<Span>(30, 40, "B"));
    spans.Insert(std::make_shared<Span>(10, 20, "A"));
    // The high end is exclusive for the forward search: 20 passes over A, which ends there, and
    // gives B. The backward search gives A for both 20 and 25, and finds nothing at 5, before the
    // first low.
    const struct {
        int x;
        const char* after;
        const char* before;
    } cases[] = {{5, "A", "end"}, {10, "A", "A"}, {15, "A", "A"},   {20, "B", "A"},  {25, "B", "A"},
                 {30, "B", "B"},  {35, "B", "B"}, {40, "end", "B"}, {45, "end", "B"}};
    for (const auto& c : cases) {
        EXPECT_EQ(nameAt(spans, spans.FindAtOrAfter(c.x)), c.after) << c.x;
        EXPECT_EQ(nameAt(spans, spans.FindAtOrBefore(c.x)), c.before) << c.x;
    }

    Spans overlap;
    overlap.Insert(std::make_shared<Span>(10, 30, "A"));
    overlap.Insert(std::make_shared<Span>(20, 40, "B"));
    // Both spans cover 25: forward gives the one that starts later, backward the one that starts
    // earlier.
    EXPECT_EQ(nameAt(overlap, overlap.FindAtOrAfter(25)), "B");
    EXPECT_EQ(nameAt(overlap, overlap.FindAtOrBefore(25)), "A");

    const Spans empty;
    EXPECT_EQ(empty.FindAtOrAfter(0), empty.end());
    EXPECT_EQ(empty.FindAtOrBefore(0), empty.end());
    EXPECT_EQ(empty.Count(), 0u);
}

TEST(RangeContainerTest, WalksBackOverAWideItemToAnEarlierOne) {
    // C starts before x but ends before it too; the wide W reaching past x starts after x.
    Spans spans;
    spans.Insert(std::make_shared<Span>(0, 5, "C"));
    spans.Insert(std::make_shared<Span>(2, 100, "W"));
    spans.Insert(std::make_shared<Span>(60, 70, "D"));
    EXPECT_EQ(nameAt(spans, spans.FindAtOrBefore(50)), "W");
    // W starts at 2, after 1, so the search has to go on back to C.
    EXPECT_EQ(nameAt(spans, spans.FindAtOrBefore(1)), "C");
}

TEST(RangeContainerTest, HoldsEachItemOnceAndKeepsInsertionOrderOfTies) {
    Spans spans;
    const auto a = std::make_shared<Span>(10, 20, "first");
    const auto b = std::make_shared<Span>(10, 15, "second");
    const auto c = std::make_shared<Span>(10, 30, "third");
    spans.Insert(a);
    spans.Insert(b);
    // Inserting a held pointer again returns its existing place and adds nothing, hence a count of
    // 4 after five calls.
    EXPECT_EQ(*spans.Insert(a), a);
    spans.Insert(c);
    spans.Insert(std::make_shared<Span>(5, 6, "low"));
    EXPECT_EQ(spans.Count(), 4u);
    std::vector<std::string> order;
    for (const auto& s : spans) order.push_back(s->name);
    // The three lows of 10 stay as inserted, although their highs are 20, 15 and 30.
    EXPECT_EQ(order, (std::vector<std::string>{"low", "first", "second", "third"}));
}

TEST(RangeContainerTest, LinesAndRegionsTakeTheUnionOfTheirBoxes) {
    EXPECT_EQ(UnionOcrRect({}, {}), OcrRect{});
    EXPECT_EQ(UnionOcrRect({5, 5, 5, 9}, {1, 2, 3, 4}), (OcrRect{1, 2, 3, 4}));
    EXPECT_EQ(UnionOcrRect({1, 2, 3, 4}, {2, 0, 8, 3}), (OcrRect{1, 0, 8, 4}));

    COCRLine line;
    EXPECT_FALSE(line.GetElements());
    // An empty box counts as an element but must not stretch the line's box to the origin.
    line.AddElement(*word(0, 0, 0, 0, "zero"));
    line.AddElement(*word(30, 10, 40, 20, "b"));
    EXPECT_EQ(line.GetBox(), (OcrRect{30, 10, 40, 20}));
    line.AddElement(*punc(41, 8, 44, 22, "."));
    EXPECT_EQ(line.GetBox(), (OcrRect{30, 8, 44, 22}));
    EXPECT_EQ(line.GetElements()->Count(), 3u);

    COCRLineRegion region;
    EXPECT_FALSE(region.GetLastLine());
    std::vector<std::shared_ptr<COCRLine>> lines;
    for (const int top : {100, 300, 200}) {
        lines.push_back(std::make_shared<COCRLine>());
        lines.back()->AddElement(*word(10, top, 50, top + 20, "w"));
        region.AddLine(lines.back());
    }
    region.AddLine(lines[0]);
    EXPECT_EQ(region.GetLines()->Count(), 3u);
    // The last line is the one with the greatest top, 300, not the one added last, whose top is
    // 200.
    EXPECT_EQ(region.GetLastLine(), lines[1]);
    EXPECT_EQ(region.GetBox(), (OcrRect{10, 100, 50, 320}));

    // Of equal tops, the one added last.
    auto same = std::make_shared<COCRLine>();
    same->AddElement(*word(60, 300, 70, 310, "later"));
    region.AddLine(same);
    EXPECT_EQ(region.GetLastLine(), same);
}

TEST(RangeContainerTest, ElementsAppendTheirTextByKind) {
    std::string text;
    for (const auto& e : {word(0, 0, 1, 1, "A"), punc(0, 0, 1, 1, ","), word(0, 0, 1, 1, "B"), cr(),
                          word(0, 0, 1, 1, "C"), element(7, 0, 0, 1, 1, "none")})
        COCRElement(*e).AppendText(text);
    // A word puts a space before itself unless the text is empty, even after a line break;
    // punctuation joins directly, and kind 7 adds nothing.
    EXPECT_EQ(text, "A, B\r\n C");
}

}  // namespace
