/*
 * Checks the three views over one document's rows: page lines, speech ranges and document-view
 * lines. Each test writes rows to a file, opens it as a table and lays a view over a first and a
 * last row, then finds points and reads rows by ordinal. The tables must stay open as long as
 * their views, which hold only pointers to them. Besides ordinary searches, the tests cover
 * neighbouring documents in the same table, gaps between ranges, and row numbers that the table
 * doesn't have.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "search/indexfiles/IndexFolder.h"
#include "search/indexfiles/IndexLookups.h"
#include "search/locations/MainDocLocationIndex.h"
#include "search/tests/support/IndexFileWriter.h"
#include "search/tests/support/IndexTables.h"
#include "search/tests/support/WorkedExample.h"
#include "tools/testsupport/TestEnvironment.h"

namespace {

// Members of packed rows are read by value: a reference to one may be misaligned.
template <typename T>
T byValue(T value) {
    return value;
}

template <typename Row>
void openRows(TLookupTable<Row>& table, const std::vector<Row>& rows) {
    // A static in a template function exists once for each Row type, so each type counts its own
    // files.
    static int n = 0;
    const std::string name = testsupport::makeTempDir("rows").string() + "/" + std::to_string(++n) + ".idx";
    // ASSERT_TRUE needs a function that returns void, so the table is passed in to be filled. A
    // failure leaves this helper only, and the calling test goes on.
    ASSERT_TRUE(searchtest::writeRows(name, rows));
    ASSERT_TRUE(table.OpenRead(name, false));
}

std::uint32_t point(std::uint32_t page, std::uint32_t line) {
    return page << 16 | line << 8;
}

}  // namespace

TEST(DocLocationIndex, PageViewFindsLinesOfItsDocumentOnly) {
    // Rows 0-9 belong to the document before, 10-14 to the one viewed, 15 to the next.
    std::vector<SPageIndexRow> rows;
    // These repeat points that the viewed document has too, so a search that strayed outside its
    // rows could find the wrong one.
    for (std::uint32_t line = 1; line <= 10; ++line) rows.push_back({point(0, line)});
    for (auto [page, line] : {std::pair{0u, 1u}, {0u, 2u}, {0u, 3u}, {1u, 1u}, {1u, 2u}})
        rows.push_back({point(page, line)});
    rows.push_back({point(0, 1)});
    TLookupTable<SPageIndexRow> table;
    openRows(table, rows);
    CMainDocPageIndex view(&table, 10, 14);

    EXPECT_EQ(view.GetLastIndex(), 4u);
    // The position is masked off before the search: 0x0337 becomes 0x0300, which is row 12, and 12
    // - 10 gives ordinal 2. Starting from 99 shows that the ordinal was really written.
    for (std::uint32_t position : {0u, 0x37u, 0xFFu}) {
        std::uint32_t ordinal = 99;
        EXPECT_EQ(view.Find(point(0, 3) | position, ordinal), ESCR_SUCCESS);
        EXPECT_EQ(ordinal, 2u);
    }
    std::uint32_t ordinal = 99;
    EXPECT_EQ(view.Find(point(1, 2), ordinal), ESCR_SUCCESS);
    EXPECT_EQ(ordinal, 4u);
    // Lines 4-10 of page 0 are rows of the document before, not of this one.
    EXPECT_EQ(view.Find(point(0, 4), ordinal), ESCR_LOCATION_NOT_FOUND);
    EXPECT_EQ(view.Find(point(2, 1), ordinal), ESCR_LOCATION_NOT_FOUND);

    std::uint32_t value = 0;
    EXPECT_EQ(view.GetRow(0, value), ESCR_SUCCESS);
    EXPECT_EQ(value, point(0, 1));
    // Ordinals are not bounded by the document: the next document's row comes back.
    EXPECT_EQ(view.GetRow(5, value), ESCR_SUCCESS);
    EXPECT_EQ(value, point(0, 1));
    // Ordinal 6 is row 16, one past the table's last row, 15. A failed read must leave the
    // caller's value as it was.
    value = 7;
    EXPECT_EQ(view.GetRow(6, value), ESCR_FAILED);
    EXPECT_EQ(value, 7u);
}

TEST(DocLocationIndex, EveryRowOfALongDocumentIsFound) {
    std::vector<SPageIndexRow> pages;
    std::vector<SSpeechIndexRow> speeches;
    std::vector<SVTPageIndexRow> lines;
    for (std::uint32_t i = 0; i < 40; ++i) {
        pages.push_back({point(i / 25, i % 25 + 1)});
        speeches.push_back({point(i, 1), point(i, 20) | 0xFF, static_cast<std::uint16_t>(i % 3 * 2)});
        // Ten lines to a page, counted from 0, with the line in the lowest bits and not shifted as
        // in a point: row 25 is 0x00020005.
        lines.push_back({i * 50, (i / 10) << 16 | i % 10});
    }
    TLookupTable<SPageIndexRow> pageTable;
    TLookupTable<SSpeechIndexRow> speechTable;
    TLookupTable<SVTPageIndexRow> lineTable;
    openRows(pageTable, pages);
    openRows(speechTable, speeches);
    openRows(lineTable, lines);
    CMainDocPageIndex pageView(&pageTable, 0, 39);
    CMainDocSpeechIndex speechView(&speechTable, 0, 39);
    CMainDocVTPageIndex lineView(&lineTable, 0, 39);
    // The first and last rows, and rows next to the page breaks: 9 ends a document-view page, and
    // 24 and 25 lie on either side of a break in the page rows.
    for (std::uint32_t i : {0u, 1u, 9u, 24u, 25u, 39u}) {
        SCOPED_TRACE(i);
        std::uint32_t ordinal = 99;
        EXPECT_EQ(pageView.Find(pages[i].point | 5, ordinal), ESCR_SUCCESS);
        EXPECT_EQ(ordinal, i);
        EXPECT_EQ(speechView.Find(point(i, 7), ordinal), ESCR_SUCCESS);
        EXPECT_EQ(ordinal, i);
        EXPECT_EQ(lineView.Find((i / 10) << 16 | i % 10, ordinal), ESCR_SUCCESS);
        EXPECT_EQ(ordinal, i);
        SSpeechIndexRow speech{};
        EXPECT_EQ(speechView.GetRow(i, speech), ESCR_SUCCESS);
        EXPECT_EQ(byValue(speech.start), point(i, 1));
        EXPECT_EQ(byValue(speech.kind), i % 3 * 2);
        SVTPageIndexRow line{};
        EXPECT_EQ(lineView.GetRow(i, line), ESCR_SUCCESS);
        EXPECT_EQ(byValue(line.textOffset), i * 50);
    }
    std::uint32_t ordinal = 0;
    EXPECT_EQ(speechView.Find(point(40, 1), ordinal), ESCR_LOCATION_NOT_FOUND);
    EXPECT_EQ(speechView.Find(point(3, 21), ordinal), ESCR_LOCATION_NOT_FOUND);
    EXPECT_EQ(lineView.Find(0x00000005 | 4 << 16, ordinal), ESCR_VT_LOCATION_NOT_FOUND);
    EXPECT_EQ(lineView.GetLastIndex(), 39u);
}

TEST(DocLocationIndex, SpeechViewMatchesPointsInsideItsRanges) {
    const std::uint32_t p1 = point(1, 1), p2 = point(1, 5) | 0xFF, p3 = point(1, 8), p4 = point(2, 3) | 0xFF;
    TLookupTable<SSpeechIndexRow> table;
    openRows<SSpeechIndexRow>(table, {{p1, p2, 2}, {p3, p4, 4}});
    CMainDocSpeechIndex view(&table, 0, 1);
    struct Case {
        std::uint32_t point;
        ESCResult result;
        std::uint32_t ordinal;
    };
    const Case cases[] = {{p1, ESCR_SUCCESS, 0},
                          {point(1, 3), ESCR_SUCCESS, 0},
                          {p2, ESCR_SUCCESS, 0},
                          {point(1, 6), ESCR_LOCATION_NOT_FOUND, 0},
                          {point(2, 1), ESCR_SUCCESS, 1},
                          {p4 + 1, ESCR_LOCATION_NOT_FOUND, 0},
                          {p1 - 1, ESCR_LOCATION_NOT_FOUND, 0}};
    for (const Case& c : cases) {
        std::uint32_t ordinal = 0;
        EXPECT_EQ(view.Find(c.point, ordinal), c.result) << std::hex << c.point;
        // Find sets the ordinal only on success, so it has no meaning for the other cases.
        if (c.result == ESCR_SUCCESS) {
            EXPECT_EQ(ordinal, c.ordinal) << std::hex << c.point;
        }
    }
    SSpeechIndexRow row{};
    EXPECT_EQ(view.GetRow(1, row), ESCR_SUCCESS);
    EXPECT_EQ(byValue(row.end), p4);
    EXPECT_EQ(byValue(row.kind), 4u);
}

TEST(DocLocationIndex, AFirstRowBeyondTheTableFindsNothing) {
    TLookupTable<SPageIndexRow> pages;
    TLookupTable<SSpeechIndexRow> speeches;
    TLookupTable<SVTPageIndexRow> lines;
    openRows<SPageIndexRow>(pages, {{point(1, 1)}, {point(1, 2)}});
    openRows<SSpeechIndexRow>(speeches, {{point(1, 1), point(1, 2), 0}});
    openRows<SVTPageIndexRow>(lines, {{0, 1 << 16}});
    // Each first row lies outside its table: 2 of two rows, then 5 and 1 where there is a single
    // row.
    CMainDocPageIndex pageView(&pages, 2, 4);
    CMainDocSpeechIndex speechView(&speeches, 5, 5);
    CMainDocVTPageIndex lineView(&lines, 1, 3);
    std::uint32_t ordinal = 0;
    std::uint32_t value = 0;
    SSpeechIndexRow speech{};
    SVTPageIndexRow line{};
    // The same condition has two results: the page view reports that the location was not found,
    // the other two that there are no rows.
    EXPECT_EQ(pageView.Find(point(1, 1), ordinal), ESCR_LOCATION_NOT_FOUND);
    EXPECT_EQ(speechView.Find(point(1, 1), ordinal), ESCR_NO_ROWS);
    EXPECT_EQ(lineView.Find(1 << 16, ordinal), ESCR_NO_ROWS);
    EXPECT_EQ(pageView.GetRow(0, value), ESCR_FAILED);
    EXPECT_EQ(speechView.GetRow(0, speech), ESCR_FAILED);
    EXPECT_EQ(lineView.GetRow(0, line), ESCR_FAILED);

    // A last row past the table searches the rows the table has.
    CMainDocPageIndex longView(&pages, 0, 1000);
    // The end of the search is cut to the table's last row, 1, before the first probe.
    EXPECT_EQ(longView.Find(point(1, 2), ordinal), ESCR_SUCCESS);
    EXPECT_EQ(ordinal, 1u);
    EXPECT_EQ(longView.Find(point(1, 3), ordinal), ESCR_LOCATION_NOT_FOUND);
    // Row numbers read from a damaged file may be any values.
    CMainDocPageIndex wild(&pages, static_cast<int>(0x80000000u), 0x7FFFFFFF);
    // 0x7FFFFFFF - 0x80000000 wraps to 0xFFFFFFFF without sign, where a signed subtraction would
    // overflow.
    EXPECT_EQ(wild.GetLastIndex(), 0xFFFFFFFFu);
    EXPECT_EQ(wild.Find(point(1, 1), ordinal), ESCR_LOCATION_NOT_FOUND);
}

TEST(DocLocationIndex, TheWorkedExamplesViews) {
    const std::string root = testsupport::makeTempDir("example").string() + "/";
    ASSERT_TRUE(searchtest::WriteIndexFiles(root, searchtest::WorkedExampleFiles()));
    searchtest::IndexTables tables(WordIndexFolder::BuildFolder(root, 0));

    const auto vt = WordIndexLookup::FindDocumentRows(tables.vtLookPage, 1, tables.vtPage.GetCount());
    ASSERT_TRUE(vt);
    // The empty range's last row, 0xFFFFFFFF, becomes -1 as an int. The table has no row 0, so
    // Find stops before it searches.
    CMainDocVTPageIndex lineView(&tables.vtPage, static_cast<int>(vt->first), static_cast<int>(vt->last));
    std::uint32_t ordinal = 0;
    EXPECT_EQ(lineView.Find(1 << 16, ordinal), ESCR_NO_ROWS);
    SVTPageIndexRow line{};
    EXPECT_EQ(lineView.GetRow(0, line), ESCR_FAILED);

    const auto pages = WordIndexLookup::FindDocumentRows(tables.lookPage, 1, tables.page.GetCount());
    ASSERT_TRUE(pages);
    CMainDocPageIndex pageView(&tables.page, static_cast<int>(pages->first), static_cast<int>(pages->last));
    EXPECT_EQ(pageView.GetLastIndex(), 0u);
    // 0x0001010A loses its position and becomes 0x00010100, the point stored in the example's page
    // row.
    EXPECT_EQ(pageView.Find(0x00010100 | 0x0A, ordinal), ESCR_SUCCESS);
    EXPECT_EQ(ordinal, 0u);

    const auto paragraphs = WordIndexLookup::FindDocumentRows(tables.lookPara, 1, tables.para.GetCount());
    ASSERT_TRUE(paragraphs);
    CMainDocSpeechIndex speechView(&tables.para, static_cast<int>(paragraphs->first),
                                   static_cast<int>(paragraphs->last));
    // The example's paragraph contains position 0 but ends before position 2, so the low bits
    // count here, unlike in the page view.
    EXPECT_EQ(speechView.Find(0x00010000, ordinal), ESCR_SUCCESS);
    EXPECT_EQ(speechView.Find(0x00010002, ordinal), ESCR_LOCATION_NOT_FOUND);
}
