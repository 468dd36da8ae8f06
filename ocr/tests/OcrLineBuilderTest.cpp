#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "ocr/OCRLineBuilder.h"
#include "ocr/OCRXmlWriter.h"
#include "ocr/tests/OcrTestSupport.h"
#include "platform/fs/File.h"
#include "tools/testsupport/TestEnvironment.h"

using namespace ocrtest;

namespace {

// An OCR document written by our writer and read back, as the image view reads one.
std::shared_ptr<COCRData> makeDocument(const OcrPageList& pages) {
    static int n = 0;
    const auto path = testsupport::makeTempDir("builder") / ("ocr" + std::to_string(++n) + ".xml");
    EXPECT_TRUE(WriteOcrXml(path.string(), "g", pages, false));
    auto document = std::make_shared<COCRData>(path.string(), "g");
    EXPECT_TRUE(document->OpenFileSax());
    return document;
}

// "Hello, world." at y 100..130 and "good bye" at y 140..170.
OcrPageList twoLines() {
    return {page(0, {word(10, 100, 60, 130, "Hello"), punc(61, 100, 66, 130, ","),
                     word(70, 100, 130, 130, "world"), punc(131, 100, 136, 130, "."), cr(),
                     word(10, 140, 60, 170, "good"), word(70, 140, 130, 170, "bye"), cr()})};
}

std::vector<std::vector<std::string>> linesOf(const OcrRegionList& regions) {
    std::vector<std::vector<std::string>> out;
    for (const auto& region : regions) {
        if (!region->GetLines()) continue;
        for (const auto& line : *region->GetLines()) {
            out.emplace_back();
            for (const auto& e : *line->GetElements()) out.back().push_back(e->text);
        }
    }
    return out;
}

TEST(OcrLineBuilderTest, SelectionTexts) {
    COCRLineBuilder builder(makeDocument(twoLines()), 1);
    const struct {
        OcrRect rect;
        const char* text;
    } cases[] = {
        {{0, 90, 200, 132}, "[Image] Hello, world."},
        {{68, 95, 129, 135}, "[Image] world"},
        // In the gap, reaching less than a quarter of a line's height into either line.
        {{0, 128, 200, 142}, "[Image]"},
        // The right halves of both lines.
        {{67, 95, 200, 175}, "[Image] world. bye"},
        // Drawn upwards from the bottom right: the same.
        {{200, 175, 67, 95}, "[Image] world. bye"},
        // Drawn leftwards on one line.
        {{129, 95, 68, 128}, "[Image] world"},
        {{0, 500, 200, 600}, "[Image]"},
        {{50, 110, 50, 120}, "[Image]"},
    };
    for (const auto& c : cases) {
        const OcrRect r = c.rect;
        EXPECT_EQ(builder.GetSelectionText(0, r), c.text)
            << r.left << "," << r.top << "," << r.right << "," << r.bottom;
    }
    EXPECT_EQ(builder.GetSelectionText(1, {0, 0, 500, 500}), "[Image]");
}

TEST(OcrLineBuilderTest, ReversedRectangleGivesTheSameLinesAndIsExchanged) {
    COCRLineBuilder builder(makeDocument(twoLines()), 1);
    OcrRect normal{65, 95, 200, 175};
    const auto expected = builder.GetSelectionLines(0, normal);
    ASSERT_TRUE(expected);
    OcrRect reversed{200, 175, 65, 95};
    const auto lines = builder.GetSelectionLines(0, reversed);
    ASSERT_TRUE(lines);
    EXPECT_EQ(reversed, (OcrRect{65, 95, 200, 175}));
    ASSERT_EQ(lines->Count(), 2u);
    EXPECT_TRUE(std::equal(lines->begin(), lines->end(), expected->begin()));

    OcrRect nothing{0, 500, 10, 510};
    EXPECT_FALSE(builder.GetSelectionLines(0, nothing));
}

TEST(OcrLineBuilderTest, LineRules) {
    // b lies wholly left of a on the same baseline: a new line. d's left equals c's: bumped by 1.
    // The mark starting left of its predecessor still joins the line.
    const auto document = makeDocument(
        {page(0, {word(100, 100, 150, 130, "a"), word(10, 100, 50, 130, "b"), word(10, 200, 20, 230, "c"),
                  word(10, 200, 30, 230, "d"), punc(5, 200, 25, 230, ";"),
                  // starts left of the previous word, overlaps it vertically by
                  // half the line's height or more: same line
                  word(2, 215, 40, 245, "e"),
                  // less than half: a new line
                  word(1, 230, 45, 260, "f")})});
    COCRLineBuilder builder(document, 1);
    const auto regions = builder.GetPageLines(0);
    EXPECT_EQ(linesOf(*regions),
              (std::vector<std::vector<std::string>>{{"a"}, {"b"}, {"c", "d", ";", "e"}, {"f"}}));
    std::vector<int> lefts;
    for (const auto& region : *regions)
        for (const auto& line : *region->GetLines())
            if (line->GetBox().top == 200)
                for (const auto& e : *line->GetElements()) lefts.push_back(e->box.left);
    EXPECT_EQ(lefts, (std::vector<int>{10, 11, 12, 13}));
}

TEST(OcrLineBuilderTest, RegionRules) {
    // L1 and L2 are neighbours; L3 lies far below the band and starts a region; L4, the page's
    // last line, joins L3's region wherever it lies.
    const auto document =
        makeDocument({page(0, {word(10, 100, 60, 130, "L1"), word(10, 140, 60, 170, "L2"),
                               word(10, 400, 60, 430, "L3"), word(10, 1000, 60, 1030, "L4")}),
                      page(1, {})});
    COCRLineBuilder builder(document, 2);
    const auto regions = builder.GetPageLines(0);
    ASSERT_EQ(regions->size(), 2u);
    EXPECT_EQ(linesOf(OcrRegionList{regions->front()}),
              (std::vector<std::vector<std::string>>{{"L1"}, {"L2"}}));
    EXPECT_EQ(linesOf(OcrRegionList{regions->back()}),
              (std::vector<std::vector<std::string>>{{"L3"}, {"L4"}}));
    EXPECT_EQ(regions->back()->GetBox(), (OcrRect{10, 400, 60, 1030}));
    // A page without words: one region without lines.
    const auto empty = builder.GetPageLines(1);
    ASSERT_EQ(empty->size(), 1u);
    EXPECT_FALSE(empty->front()->GetLines());
    // A selection between the regions' lines in region 2 takes both neighbours.
    OcrRect between{0, 500, 100, 900};
    const auto lines = regions->back()->GetLinesInSelection(between);
    ASSERT_TRUE(lines);
    EXPECT_EQ(lines->Count(), 2u);
}

// The band a finished line must reach to join the region: from half the mean height of the
// region's last line and the new line above the region's bottom to one and a half times it below,
// between the region's left and right edges, each product truncated; touching is not reaching.
TEST(OcrLineBuilderTest, RegionBandOnATableOfWordBoxes) {
    const auto lineOf = [](const OcrRect& box) {
        auto line = std::make_shared<COCRLine>();
        SOCRObject element;
        element.type = OCR_ELEMENT_WORD;
        element.text = "w";
        element.box = box;
        line->AddElement(element);
        return line;
    };
    struct Case {
        OcrRect last;  // the region's one line
        OcrRect line;  // the finished line
        bool fits;
    };
    // A region whose line is 10..60 x 100..130 (30 high); with another 30 high line the band is
    // x 10..60, y 115..175.
    const Case cases[] = {
        {{10, 100, 60, 130}, {10, 174, 60, 204}, true},    // reaches one row into the band's bottom
        {{10, 100, 60, 130}, {10, 175, 60, 205}, false},   // starts at its bottom edge
        {{10, 100, 60, 130}, {10, 86, 60, 116}, true},     // reaches one row into its top
        {{10, 100, 60, 130}, {10, 85, 60, 115}, false},    // ends at its top edge
        {{10, 100, 60, 130}, {59, 140, 99, 170}, true},    // one column inside its right edge
        {{10, 100, 60, 130}, {60, 140, 100, 170}, false},  // from its right edge on
        {{10, 100, 60, 130}, {-30, 140, 11, 170}, true},   // one column inside its left edge
        {{10, 100, 60, 130}, {-30, 140, 10, 170}, false},
        // A 50 high line: c = 40, the band is y 110..190.
        {{10, 100, 60, 130}, {10, 189, 60, 239}, true},
        {{10, 100, 60, 130}, {10, 190, 60, 240}, false},
        // 30 and 31 high: c = 61 / 2 = 30, truncated: the band ends at 175.
        {{10, 100, 60, 130}, {10, 175, 60, 206}, false},
        // 31 and 31 high: c = 31, 15 above (15.5 truncated) and 46 below (46.5 truncated).
        {{10, 100, 60, 131}, {10, 176, 60, 207}, true},
        {{10, 100, 60, 131}, {10, 177, 60, 208}, false},
        {{10, 100, 60, 131}, {10, 85, 60, 116}, false},
        {{10, 100, 60, 131}, {10, 86, 60, 117}, true},
    };
    for (const Case& c : cases) {
        COCRLineRegion region;
        region.AddLine(lineOf(c.last));
        EXPECT_EQ(OcrLineFitsRegion(*lineOf(c.line), region), c.fits)
            << c.line.left << "," << c.line.top << "," << c.line.right << "," << c.line.bottom << " after "
            << c.last.top << ".." << c.last.bottom;
    }
    // A region without lines takes any line.
    EXPECT_TRUE(OcrLineFitsRegion(*lineOf({0, 5000, 10, 5010}), COCRLineRegion()));
}

TEST(OcrLineBuilderTest, ExtremeCoordinatesDoNotOverflow) {
    // Lines as tall as the 32-bit range: heights, overlaps and bands are taken in 64 bits.
    const auto document = makeDocument(
        {page(0, {word(INT_MIN, INT_MIN, INT_MIN + 10, INT_MAX, "tall"),
                  word(INT_MIN + 20, INT_MIN, 0, INT_MAX, "wide"),
                  word(-100, INT_MIN + 5, -50, INT_MAX - 5, "inner"), word(5, 0, 10, 1, "low")})});
    COCRLineBuilder builder(document, 1);
    EXPECT_EQ(builder.GetSelectionText(0, {INT_MIN, INT_MIN, INT_MAX, INT_MAX}),
              "[Image] tall wide inner low");
}

TEST(OcrLineBuilderTest, CacheKeepsUpToItsLimit) {
    const auto document =
        makeDocument({page(0, {word(1, 1, 5, 5, "p0")}), page(1, {word(1, 1, 5, 5, "p1")})});
    COCRLineBuilder one(document, 1);
    const auto first = one.GetPageLines(0);
    EXPECT_EQ(one.GetPageLines(0), first);
    const auto second = one.GetPageLines(1);
    EXPECT_EQ(one.GetCachedPageCount(), 1u);
    const auto again = one.GetPageLines(0);
    EXPECT_NE(again, first);
    EXPECT_EQ(linesOf(*again), (std::vector<std::vector<std::string>>{{"p0"}}));
    EXPECT_EQ(linesOf(*second), (std::vector<std::vector<std::string>>{{"p1"}}));

    COCRLineBuilder two(document, 2);
    const auto kept = two.GetPageLines(0);
    two.GetPageLines(1);
    EXPECT_EQ(two.GetPageLines(0), kept);
    EXPECT_EQ(two.GetCachedPageCount(), 2u);
}

TEST(OcrLineBuilderTest, RtfFiles) {
    const auto folder = testsupport::makeTempDir("rtf");
    const std::string header = "{\\rtf1\\ansi\\ansicpg1252\\uc1 \\deff0\\deflang1033\\deflangfe1033 ";
    const struct {
        const char* name;
        OcrPageList pages;
        std::string rtf;
    } cases[] = {
        {"two.rtf",
         {page(0, {word(10, 100, 60, 130, "Hello"), punc(61, 100, 66, 130, ","),
                   word(70, 100, 130, 130, "world"), cr(), word(10, 140, 60, 170, "next")}),
          page(1, {word(1, 1, 9, 9, "a{b}\\c")})},
         header + "Hello, world next\r\na\\{b\\}\\\\c\r\n}"},
        // Pages taken by position whatever their numbers.
        {"numbered.rtf",
         {page(5, {word(1, 1, 9, 9, "five")}), page(3, {word(1, 1, 9, 9, "three")}), page(9, {}),
          page(0, {word(1, 1, 9, 9, "zero")})},
         header + "five\r\nthree\r\n\r\nzero\r\n}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto document = makeDocument(c.pages);
        COCRLineBuilder builder(document, 1);
        const std::string path = (folder / c.name).string();
        ASSERT_TRUE(builder.CreateRtfFile(path));
        EXPECT_EQ(testsupport::readFile(path), c.rtf);
        // Written while the file is read again page by page: the same text.
        COCRLineBuilder streamed(document, 1);
        ASSERT_TRUE(streamed.CreateRtfFileWhileReading(path + ".streamed"));
        EXPECT_EQ(testsupport::readFile(path + ".streamed"), c.rtf);
        for (const auto& p : document->GetPages()) EXPECT_TRUE(p->elements.empty());
    }

    COCRLineBuilder none(makeDocument({}), 1);
    EXPECT_FALSE(none.CreateRtfFile((folder / "none.rtf").string()));
    EXPECT_FALSE(none.CreateRtfFileWhileReading((folder / "none.rtf").string()));
    EXPECT_FALSE(std::filesystem::exists(folder / "none.rtf"));

    // A file held without write sharing cannot be created.
    const std::string locked = (folder / "locked.rtf").string();
    plat::fs::File holder;
    ASSERT_EQ(holder.open(locked, plat::fs::Access::ReadWrite, plat::fs::Share::None,
                          plat::fs::Disposition::CreateAlways),
              0);
    COCRLineBuilder builder(makeDocument(twoLines()), 1);
    EXPECT_FALSE(builder.CreateRtfFile(locked));
    EXPECT_FALSE(builder.CreateRtfFileWhileReading(locked));
    holder.close();
    EXPECT_FALSE(builder.CreateRtfFile((folder / "missing" / "x.rtf").string()));
}

}  // namespace
