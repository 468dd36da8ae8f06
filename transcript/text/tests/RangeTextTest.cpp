/*
 * Checks how points and ranges pick text out of a transcript: packing and ordering of points,
 * copying text by line or as one string, stepping over physical lines, and growing a hit into its
 * context. Tests that need a transcript build one in a temporary file, open it and mostly address
 * it by zero-based page index and one-based line number. Physical lines are the pieces of a line
 * between line feeds, counted from zero within a page. The end position is exclusive in some calls
 * and inclusive in others, and the expected strings pin down which.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tools/testsupport/TestEnvironment.h"
#include "transcript/container/TXFile.h"
#include "transcript/text/TranscriptContext.h"
#include "transcript/text/TranscriptPhysicalLines.h"
#include "transcript/text/TranscriptRangeText.h"
#include "transcript/tests/support/ContainerBuilder.h"

namespace {

using txtest::PageRecord;

// Numbers the lines from 1 in the order given, so line n of a point is the nth string passed here.
// The list is taken by value so that its strings can be moved into the record.
PageRecord page(std::vector<std::string> texts, std::uint32_t flags = 0) {
    PageRecord record;
    int number = 1;
    for (std::string& text : texts) record.lines.push_back({number++, std::move(text), {}});
    record.flags = flags;
    record.tail = txtest::PageTail::PageFlags;
    return record;
}

// Pages are numbered upwards from firstNumber. The open is checked with EXPECT_TRUE because
// ASSERT_TRUE works only in functions returning void, so after a failed open the file object is
// still returned.
std::unique_ptr<CTXFile> openTranscript(const std::vector<PageRecord>& pages, std::uint32_t firstNumber) {
    const std::filesystem::path path = testsupport::makeTempDir("ranges") / "range.ptx";
    testsupport::writeFile(path, txtest::buildTranscript(pages, firstNumber));
    auto file = std::make_unique<CTXFile>(256);
    EXPECT_TRUE(file->Open(path.string().c_str(), ""));
    return file;
}

// Page numbers 5 and 6: a word hyphenated across lines, and a line holding a line feed.
std::unique_ptr<CTXFile> openTwoPages() {
    return openTranscript({page({"Q. Did you see the well-", "known car?", "A. Yes, I did."}),
                           page({"Q. Where?", "A. On the road\nnear the bridge."})},
                          5);
}

// The page may be an index or a page number, depending on the function under test; the point
// itself does not tell them apart.
CTranscriptPoint at(unsigned page, unsigned line, unsigned position) {
    return CTranscriptPoint(page, line, position);
}

}  // namespace

TEST(TranscriptPoint, PacksPageLineAndPositionAndOrdersByThem) {
    const CTranscriptPoint point(2, 3, 4);
    // The page sits above bit 15, the line in bits 8 to 15 and the position in bits 0 to 7.
    // Comparing the packed values therefore orders points by page, then line, then position.
    EXPECT_EQ(point.GetValue(), 0x00020304u);
    EXPECT_EQ(CTranscriptPoint(1, 0x1FF, 0x1FE).GetValue(), 0x0001FFFEu);  // line and position are masked
    EXPECT_EQ(CTranscriptPoint().GetValue(), 0u);
    // A high line and position must not outweigh the page: 0x0001C8FF is still below 0x00020000.
    EXPECT_LT(CTranscriptPoint(1, 200, 255), CTranscriptPoint(2, 0, 0));
    EXPECT_LT(CTranscriptPoint(1, 2, 255), CTranscriptPoint(1, 3, 0));

    CTranscriptRange range;
    // The later point is passed first; the range puts the two in order.
    range.Set(CTranscriptPoint(3, 1, 0), CTranscriptPoint(1, 5, 7));
    EXPECT_EQ(range.GetStart(), CTranscriptPoint(1, 5, 7));
    EXPECT_EQ(range.GetEnd(), CTranscriptPoint(3, 1, 0));
    // Contains counts both ends as inside, so the first point outside is one position past the
    // end.
    EXPECT_TRUE(range.Contains(CTranscriptPoint(1, 5, 7)));
    EXPECT_TRUE(range.Contains(CTranscriptPoint(3, 1, 0)));
    EXPECT_FALSE(range.Contains(CTranscriptPoint(3, 1, 1)));
}

TEST(TranscriptPoint, FirstLineBoundsEndOnTheLineOrAtItsEnd) {
    CTranscriptPoint lineStart, start, endOnLine, lineEnd;
    // The range's end is exclusive but endOnLine is the last position covered, so an end at 9
    // gives 8.
    CTranscriptRange(at(1, 4, 3), at(1, 4, 9)).GetFirstLineBounds(lineStart, start, endOnLine, lineEnd);
    EXPECT_EQ(lineStart, at(1, 4, 0));
    EXPECT_EQ(start, at(1, 4, 3));
    EXPECT_EQ(endOnLine, at(1, 4, 8));
    EXPECT_EQ(lineEnd, at(1, 4, 255));

    // When the range ends on a later line, the first line is covered to its end, written as
    // position 255.
    CTranscriptRange(at(1, 4, 3), at(1, 6, 9)).GetFirstLineBounds(lineStart, start, endOnLine, lineEnd);
    EXPECT_EQ(endOnLine, at(1, 4, 255));
}

TEST(TranscriptPoint, ConvertsPageIndexToPageNumber) {
    auto file = openTwoPages();
    CTranscriptPoint point;
    // Index 1 in a transcript that starts at page 5 is page number 6. Line and position pass
    // through unchanged.
    PointFromPageIndex(*file, point, 1, 2, 3);
    EXPECT_EQ(point, at(6, 2, 3));
    PagePointFromIndexPoint(*file, point, at(0, 3, 255));
    EXPECT_EQ(point, at(5, 3, 255));
}

TEST(RangeText, GetTextGivesOneStringPerLine) {
    auto file = openTwoPages();
    // GetText leaves out the character at the end position: 3 to 6 on the first line gives the
    // three characters "Did". A prefix is a format that receives page number and line number. A
    // line feed inside a line does not split it into two strings, and a start line that does not
    // exist gives an empty list.
    const struct {
        CTranscriptPoint start, end;
        const char* prefix;
        std::vector<std::string> expected;
    } cases[] = {
        {at(0, 1, 3), at(0, 1, 6), "", {"Did"}},
        {at(0, 1, 3), at(0, 2, 5), "", {"Did you see the well-", "known"}},
        {at(0, 3, 3), at(1, 1, 5), "%u:%d ", {"5:3 Yes, I did.", "6:1 Q. Wh"}},
        {at(1, 2, 0), at(1, 2, 255), nullptr, {"A. On the road\nnear the bridge."}},
        {at(0, 9, 0), at(1, 1, 5), "", {}},  // no such start line
    };
    for (const auto& c : cases) {
        std::vector<std::string> lines;
        GetText(*file, CTranscriptRange(c.start, c.end), lines, c.prefix);
        EXPECT_EQ(lines, c.expected) << c.start.GetValue();
    }
    std::vector<std::string> lines;
    // The arguments are start page index, start line, end page index and end line; whole lines are
    // returned, the end line included.
    GetLineRangeText(*file, 0, 2, 1, 1, lines, nullptr);
    EXPECT_EQ(lines, (std::vector<std::string>{"known car?", "A. Yes, I did.", "Q. Where?"}));
}

TEST(RangeText, RangeToStringJoinsLines) {
    auto file = openTwoPages();
    // With words set, both ends grow to whole words: position 5 is the last letter of "Did" and
    // position 2 lies inside "known", so both words come out complete, while the question mark
    // after "Where" stays out. Lines are joined by a blank, or by a carriage return and line feed
    // with keepBreaks. A line feed within a line becomes a blank or stays as it is.
    const struct {
        CTranscriptPoint start, end;
        bool words, keepBreaks;
        const char* expected;
    } cases[] = {
        // A hyphenated word is joined without a blank; the end position is included.
        {at(0, 1, 3), at(0, 2, 3), false, false, "Did you see the well-know"},
        {at(0, 2, 0), at(0, 3, 255), false, false, "known car? A. Yes, I did."},
        {at(0, 2, 0), at(0, 3, 255), false, true, "known car?\r\nA. Yes, I did."},
        {at(0, 1, 5), at(0, 2, 2), true, false, "Did you see the well-known"},
        {at(0, 3, 0), at(1, 1, 3), true, false, "A. Yes, I did. Q. Where"},
        {at(1, 2, 0), at(1, 2, 255), false, false, "A. On the road near the bridge."},
        {at(1, 2, 0), at(1, 2, 255), false, true, "A. On the road\nnear the bridge."},
        {at(0, 9, 0), at(1, 1, 3), false, false, ""},
    };
    for (const auto& c : cases) {
        // Starts with old content to show that the result replaces it, even when the range yields
        // nothing.
        std::string text = "old";
        RangeToString(*file, text, c.start.GetPage(), c.start.GetLine(), c.start.GetPosition(),
                      c.end.GetPage(), c.end.GetLine(), c.end.GetPosition(), c.words, c.keepBreaks);
        EXPECT_EQ(text, c.expected);
    }
}

TEST(RangeText, BuildRangeTextWithNumbersMarksPagesAndLines) {
    auto file = openTwoPages();
    // The one-digit page number stands after 77 blanks, in column 78.
    const std::string pad(77, ' ');
    EXPECT_EQ(BuildRangeText(*file, at(0, 3, 0), at(1, 2, 255), true, "\r\n"),
              pad + "5\r\n" + " 3  A. Yes, I did.\r\n" + "\r\n" + pad + "6\r\n" + " 1  Q. Where?\r\n" +
                  " 2  A. On the road\r\n    near the bridge.");
    // Without numbers the end position is exclusive: 7 on the last line keeps "A. On t".
    EXPECT_EQ(BuildRangeText(*file, at(0, 3, 3), at(1, 2, 7), false, "\n"),
              "Yes, I did.\nQ. Where?\nA. On t");
    // Reversed points are refused here, not swapped as CTranscriptRange::Set does.
    EXPECT_EQ(BuildRangeText(*file, at(1, 1, 0), at(0, 3, 0), false, "\n"), std::nullopt);
}

TEST(RangeText, BuildRangeTextLeavesOutHiddenPageNumbers) {
    // Flag 0x1 hides the first page's number. Its line stays in the output, but empty.
    auto file = openTranscript({page({"one"}, 0x1), page({"two"})}, 1);
    EXPECT_EQ(BuildRangeText(*file, at(0, 1, 0), at(1, 1, 255), true, "\n"),
              "\n 1  one\n\n" + std::string(77, ' ') + "2\n 1  two");
}

TEST(PhysicalLines, WalkAcrossPages) {
    auto file = openTwoPages();
    CTranscriptPage* current = file->GetPage(0);
    unsigned pageIndex = 0;
    int index = 2;
    ASSERT_TRUE(AdvancePhysicalLine(*file, current, index, pageIndex));
    EXPECT_EQ(pageIndex, 1u);
    EXPECT_EQ(index, 0);
    index = 2;
    // A failed step leaves the index where it was.
    EXPECT_FALSE(AdvancePhysicalLine(*file, current, index, pageIndex));  // last line of the transcript
    EXPECT_EQ(index, 2);

    std::string text;
    int offset = 0;
    int lineNumber = 0;
    // Index -1 stands before the page's first line, so going backwards from it yields the last
    // line of the previous page.
    index = -1;
    ASSERT_TRUE(GetAdjacentLineText(*file, true, current, pageIndex, index, text, 256, offset, lineNumber));
    EXPECT_EQ(pageIndex, 0u);
    EXPECT_EQ(text, "A. Yes, I did.");
    index = -1;
    // On the first page there is nothing before index -1, so the call fails.
    EXPECT_FALSE(GetAdjacentLineText(*file, true, current, pageIndex, index, text, 256, offset, lineNumber));
    file->ReleasePage(current);

    unsigned used = 0;
    int flags = 0;
    // Two physical lines back from the top of page index 1 is the second line of page index 0;
    // used reports the page reached.
    ASSERT_TRUE(GetLineTextAtOffset(*file, 1, 0, -2, text, 256, offset, used, flags));
    EXPECT_EQ(used, 0u);
    EXPECT_EQ(text, "known car?");
    ASSERT_TRUE(GetLineTextAtOffset(*file, 0, 2, 3, text, 256, offset, used, flags));
    EXPECT_EQ(used, 1u);
    EXPECT_EQ(text, "near the bridge.");
    // The offset is where the physical line starts in its whole line: "A. On the road" has 14
    // characters and the line feed is one more.
    EXPECT_EQ(offset, 15);
    EXPECT_FALSE(GetLineTextAtOffset(*file, 0, 0, -1, text, 256, offset, used, flags));
}

TEST(TranscriptContext, ByLinesStopsAtTheEndsOfTheTranscript) {
    auto file = openTwoPages();
    const struct {
        CTranscriptPoint hit;
        int count;
        bool odd;
        CTranscriptPoint start, end;
        int before, after;
    } cases[] = {
        {at(0, 1, 4), 4, false, at(0, 1, 4), at(0, 3, 4), 0, 2},  // nothing before the first line
        {at(1, 1, 4), 4, false, at(0, 2, 4), at(1, 2, 4), 2, 2},  // crosses back a page; a line feed counts
        {at(1, 1, 4), 5, true, at(0, 2, 4), at(1, 2, 4), 2, 2},
        {at(1, 2, 200), 6, false, at(0, 3, 200), at(1, 2, 200), 3, 0},  // nothing after the last line
    };
    for (const auto& c : cases) {
        CTranscriptPoint start = c.hit;
        CTranscriptPoint end = c.hit;
        int before = -1;
        int after = -1;
        EXPECT_TRUE(GetContextByLines(*file, start, end, before, after, c.count, c.odd));
        EXPECT_EQ(start, c.start) << c.hit.GetValue();
        EXPECT_EQ(end, c.end) << c.hit.GetValue();
        EXPECT_EQ(before, c.before) << c.hit.GetValue();
        EXPECT_EQ(after, c.after) << c.hit.GetValue();
    }
}

TEST(TranscriptContext, PreviewByLinesPutsTheLargerHalfBeforeTheHit) {
    auto file = openTwoPages();
    const struct {
        int count;
        int before, after;
    } cases[] = {{1, 0, 0}, {2, 0, 1}, {4, 1, 2}, {5, 2, 2}};
    // The count includes the hit's own line, and an odd remainder puts the extra line after it: 4
    // leaves three lines, one before and two after.
    for (const auto& c : cases) {
        CTranscriptPoint start = at(1, 1, 4);
        CTranscriptPoint end = start;
        int before = -1;
        int after = -1;
        EXPECT_TRUE(GetPreviewRangeByLines(*file, start, end, before, after, c.count));
        EXPECT_EQ(before, c.before) << c.count;
        EXPECT_EQ(after, c.after) << c.count;
    }
}

TEST(TranscriptContext, ByExchangesTakesTheQuestionAndTheWholeAnswer) {
    auto file = openTranscript({page({"A. Before.", "Q. What did you do", "then?", "A. I went home.",
                                      "I stayed there.", "Q. And then?", "A. Slept."})},
                               1);
    const struct {
        unsigned hitLine;
        CTranscriptPoint start, end;
        int before, after;
    } cases[] = {
        {5, at(0, 2, 0), at(0, 5, 255), 3, 0},  // inside an answer
        {4, at(0, 2, 0), at(0, 5, 255), 2, 1},
        {3, at(0, 2, 0), at(0, 5, 255), 1, 2},  // inside a question
        {7, at(0, 6, 0), at(0, 7, 255), 1, 0},  // the last answer ends at the end of the transcript
    };
    for (const auto& c : cases) {
        CTranscriptPoint start(0, c.hitLine, 2);
        CTranscriptPoint end(0, c.hitLine, 6);
        int before = -1;
        int after = -1;
        ASSERT_TRUE(GetContextByExchanges(*file, start, end, before, after, 1, 40, true));
        EXPECT_EQ(start, c.start) << c.hitLine;
        EXPECT_EQ(end, c.end) << c.hitLine;
        EXPECT_EQ(before, c.before) << c.hitLine;
        EXPECT_EQ(after, c.after) << c.hitLine;
    }

    CTranscriptPoint start(0, 5, 0);
    CTranscriptPoint end(0, 5, 0);
    int before = 0;
    int after = 0;
    // A limit of 3 counts the hit's own line too, so the four-line exchange is not taken whole.
    ASSERT_TRUE(GetContextByExchanges(*file, start, end, before, after, 1, 3, true));
    EXPECT_EQ(before + after + 1, 3);  // the line limit ends the growth

    // Two exchanges: the hit's own and the next one, which the end side supplies alone.
    start = end = CTranscriptPoint(0, 5, 0);
    ASSERT_TRUE(GetContextByExchanges(*file, start, end, before, after, 2, 0, false));
    EXPECT_EQ(start, at(0, 2, 0));
    EXPECT_EQ(end, at(0, 7, 255));
    EXPECT_EQ(before, 3);
    EXPECT_EQ(after, 2);
}
