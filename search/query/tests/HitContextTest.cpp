#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "search/build/IndexFolderPrep.h"
#include "search/client/SearchClient.h"
#include "search/indexfiles/IndexFolder.h"
#include "search/locations/MainDocLocationIndex.h"
#include "search/query/HitContext.h"
#include "search/tests/support/IndexFileWriter.h"
#include "tools/testsupport/TestEnvironment.h"

namespace {

std::uint32_t pointOf(std::uint32_t page, std::uint32_t line, std::uint32_t position = 0) {
    return (page << 16) | (line << 8) | position;
}

// A transcript's page index: `pages` pages of 25 lines.
template <typename Row>
void openRows(TLookupTable<Row>& table, const std::vector<Row>& rows, const char* name) {
    const std::string path = (testsupport::makeTempDir("context") / name).string();
    ASSERT_TRUE(searchtest::writeRows(path, rows));
    ASSERT_TRUE(table.OpenRead(path, false));
}

// "first-last" as page:line of the two points, or the failure.
std::string linesOf(ESCResult result, std::uint32_t start, std::uint32_t end) {
    return std::to_string(result) + " " + std::to_string(start >> 16) + ":" +
           std::to_string((start >> 8) & 0xFF) + "." + std::to_string(start & 0xFF) + "-" +
           std::to_string(end >> 16) + ":" + std::to_string((end >> 8) & 0xFF) + "." +
           std::to_string(end & 0xFF);
}

}  // namespace

// The line rows of a transcript, searched from the line found last or inside the rows of the
// hit's page, give the page table's answers for hits in location order, after a step back, for
// lines missing in between and outside, a page without rows, a page beyond the last, and one
// line alone; rows that do not rise strictly are refused.
TEST(HitContext, AscendingLinesAnswerAsThePageTable) {
    std::vector<SPageIndexRow> rows;
    for (std::uint32_t page = 0; page < 40; ++page)
        for (std::uint32_t line = 1; line <= 25; ++line)
            if (line != 7 && page != 20) rows.push_back({pointOf(page, line)});
    TLookupTable<SPageIndexRow> table;
    openRows(table, rows, "page.idx");
    const auto* data = static_cast<const SPageIndexRow*>(table.GetData());
    const auto count = static_cast<std::uint32_t>(rows.size());
    ASSERT_TRUE(HitContext::AscendingLines::Rise(data, count));
    std::vector<std::uint32_t> hits;
    for (std::uint32_t page = 0; page < 41; page += 3)
        for (std::uint32_t line = 0; line <= 26; line += 2) hits.push_back(pointOf(page, line, line));
    hits.push_back(pointOf(2, 5));
    hits.push_back(pointOf(39, 25, 255));
    hits.push_back(pointOf(0, 1));
    hits.push_back(pointOf(0, 0));
    hits.push_back(pointOf(20, 3));
    hits.push_back(pointOf(45, 3));
    for (std::uint32_t first : {0u, 100u, count - 1}) {
        CMainDocPageIndex pages(&table, static_cast<int>(first), static_cast<int>(count - 1));
        const std::vector<std::uint32_t> pageStarts =
            HitContext::AscendingLines::PageStarts(data + first, count - first);
        HitContext::AscendingLines fromLast(data + first, count - first);
        HitContext::AscendingLines byPage(data + first, count - first, &pageStarts);
        for (HitContext::AscendingLines* ascending : {&fromLast, &byPage}) {
            for (std::uint32_t hit : hits) {
                std::uint32_t start = hit & ~0xFFu, end = hit | 0xFFu;
                const ESCResult expected = HitContext::TranscriptLines(&pages, hit, 5, start, end);
                std::uint32_t fastStart = hit & ~0xFFu, fastEnd = hit | 0xFFu;
                const ESCResult found = HitContext::TranscriptLines(ascending, hit, 5, fastStart, fastEnd);
                EXPECT_EQ(linesOf(found, fastStart, fastEnd), linesOf(expected, start, end))
                    << first << " " << hit << (ascending == &byPage ? " by page" : "");
            }
        }
    }
    rows.push_back(rows.back());
    EXPECT_FALSE(HitContext::AscendingLines::Rise(rows.data(), static_cast<std::uint32_t>(rows.size())));
}

TEST(HitContext, TranscriptLinesGrowUpFirstAndStopAtTheEnds) {
    std::vector<SPageIndexRow> rows;
    for (std::uint32_t page = 1; page <= 2; ++page)
        for (std::uint32_t line = 1; line <= 25; ++line) rows.push_back({pointOf(page, line)});
    TLookupTable<SPageIndexRow> table;
    openRows(table, rows, "page.idx");
    CMainDocPageIndex pages(&table, 0, 49);
    CMainDocPageIndex threeLines(&table, 10, 12);
    struct Case {
        IDocPageIndex* index;
        std::uint32_t hit;
        const char* range;
    } cases[] = {
        {&pages, pointOf(1, 10, 4), "0 1:8.0-1:12.0"},
        {&pages, pointOf(1, 1, 4), "0 1:1.0-1:5.0"},
        {&pages, pointOf(2, 25, 4), "0 2:21.0-2:25.0"},
        {&pages, pointOf(2, 1, 4), "0 1:24.0-2:3.0"},
        {&threeLines, pointOf(1, 12, 9), "0 1:11.0-1:13.0"},
        // not in the index: the hit line alone
        {&pages, pointOf(3, 1, 4), "26 3:1.0-3:1.255"},
        {nullptr, pointOf(1, 5, 4), "28 1:5.0-1:5.255"},
    };
    for (const Case& c : cases) {
        std::uint32_t start = c.hit & ~0xFFu;
        std::uint32_t end = c.hit | 0xFFu;
        const ESCResult result = HitContext::TranscriptLines(c.index, c.hit, 5, start, end);
        EXPECT_EQ(linesOf(result, start, end), c.range) << (c.hit >> 8);
    }
}

TEST(HitContext, DocumentLinesAreTheHitLineAndFiveMoreGoingDownFirst) {
    std::vector<SVTPageIndexRow> rows;
    for (std::uint32_t line = 0; line < 20; ++line) rows.push_back({line * 100, (1u << 16) | line});
    TLookupTable<SVTPageIndexRow> table;
    openRows(table, rows, "vtpage.idx");
    CMainDocVTPageIndex lines(&table, 0, 19);
    struct Case {
        std::uint32_t line;
        ESCResult result;
        std::uint32_t first;
        std::uint32_t last;
    } cases[] = {
        {10, ESCR_SUCCESS, 800, 1300},   // 10, 11, 9, 12, 8, 13
        {19, ESCR_SUCCESS, 1400, 1900},  // the last line and the five before it
        {0, ESCR_SUCCESS, 0, 500},
    };
    for (const Case& c : cases) {
        std::uint32_t start = 7, end = 7;
        EXPECT_EQ(HitContext::DocumentLines(&lines, 1, 0xFFFF0000u | c.line, 5, start, end), c.result);
        EXPECT_EQ(start, c.first) << c.line;
        EXPECT_EQ(end, c.last) << c.line;
    }
    std::uint32_t start = 7, end = 7;
    EXPECT_EQ(HitContext::DocumentLines(&lines, 2, 0xFFFF0003u, 5, start, end), ESCR_VT_LOCATION_NOT_FOUND);
    EXPECT_EQ(start, 7u);
}

// Through the client: the dispatch by page and second point, over the tables of its folder.
TEST(HitContext, TheClientDispatchesByKindOfHit) {
    const auto base = testsupport::makeTempDir("dispatch");
    const std::string root = (base / "item").string() + "/";
    ASSERT_TRUE(PrepareIndexFolder(base.string(), root));
    std::shared_ptr<CSearchVX> client;
    ASSERT_EQ(CreateSearchClient(root, client, 0, nullptr), ESCR_SUCCESS);
    std::uint32_t start = 0, end = 0;
    // An OCR word at left 10, top 20, right 50, bottom 30: its rectangle.
    SResultSetRow ocr{1, 1, 2, 1, (20u << 16) | 10u, (30u << 16) | 50u, 0, 0, 0};
    EXPECT_EQ(client->GetHitContext(ocr, start, end), ESCR_SUCCESS);
    EXPECT_EQ(start, (20u << 16) | 10u);
    EXPECT_EQ(end, (30u << 16) | 50u);
    // A transcript document without a row in "lookpage.idx": 28 and the hit line.
    SResultSetRow transcript{1, 1, 1, 0, pointOf(2, 3, 9), pointOf(2, 3, 9), 0, 0, 0};
    EXPECT_EQ(client->GetHitContext(transcript, start, end), ESCR_NO_LOCATION_INDEX);
    EXPECT_EQ(linesOf(ESCR_SUCCESS, start, end), "0 2:3.0-2:3.255");
    // A native document's last line, from a hand-made "vtpage.idx" (written while the search's
    // tables are closed).
    static_cast<CSearchClient&>(*client).CloseSearch();
    const std::string build = WordIndexFolder::BuildFolder(root, 0);
    std::vector<SVTPageIndexRow> rows;
    for (std::uint32_t line = 0; line < 8; ++line) rows.push_back({line * 10, (4u << 16) | line});
    ASSERT_TRUE(searchtest::writeRows(build + WordIndexFolder::kVTPageName, rows));
    ASSERT_TRUE(searchtest::writeRows(build + WordIndexFolder::kVTLookPageName,
                                      std::vector<SLookPageRow>{{{1, 0}}, {{0, 7}}}));
    SResultSetRow native{1, 1, 3, 4, 75, 0xFFFF0007u, 0, 0, 0};
    EXPECT_EQ(client->GetHitContext(native, start, end), ESCR_SUCCESS);
    EXPECT_EQ(start, 20u);
    EXPECT_EQ(end, 70u);
}
