// The rows of a Sanction database as the import turns them into text lines and offsets.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "importlib/readers/sanction/SanctionImport.h"

using sanctionimport::CRowsToText;
using sanctionimport::TimeText;

TEST(SanctionImportTest, TimeTexts) {
    const struct {
        double seconds;
        const char* text;
    } rows[] = {
        {0.0, "        "},    {0.99, "        "},    {1.0, "00:00:01"},
        {3725.9, "01:02:05"}, {86399.0, "23:59:59"}, {360000.0, "100:00:00"},
        {-1.0, "        "},   {3.0e9, "        "},   {std::numeric_limits<double>::quiet_NaN(), "        "},
    };
    for (const auto& row : rows) EXPECT_EQ(TimeText(row.seconds), row.text) << row.seconds;
}

// A numbered row without a time has no time column, whatever its number's width up to the three
// digits a page's line numbers take; any other untimed row keeps its eight blanks.
TEST(SanctionImportTest, RowsBecomeLines) {
    CRowsToText rows;
    const struct {
        double time;
        const char* temp;
        int page, line;
        const char* text;
        const char* written;
    } cases[] = {
        {0, "PG", 1, 1, "1    One.", " 1    One.\n"},  // the first row takes no form feed
        {0, "LN", 1, 9, "9    Nine.", " 9    Nine.\n"},
        {0, "LN", 1, 10, "10    Ten.", " 10    Ten.\n"},
        {0, "LN", 1, 99, "99    Ninety-nine.", " 99    Ninety-nine.\n"},
        {0, "LN", 1, 100, "100    Hundred.", " 100    Hundred.\n"},
        {0, "LN", 1, 123, "123\tTab.", " 123\tTab.\n"},
        {0, "LN", 1, 124, "1000    Four digits.", "         1000    Four digits.\n"},
        {0, "LN", 1, 125, "Not numbered.", "         Not numbered.\n"},
        {0, "LN", 1, 126, "12", "         12\n"},
        {61.5, "LN", 1, 127, "127    Timed.", "00:01:01 127    Timed.\n"},
        {0, "PG", 1, 0, "", "\f         \n"},
        {62.0, "LN", 2, 1, "1    Next page.", "00:01:02 1    Next page.\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(rows.Add(c.time, c.temp, c.page, c.line, c.text), c.written) << c.text;
    // The timed rows, at their page index and their place on the page.
    ASSERT_EQ(rows.Offsets().size(), 2u);
    EXPECT_EQ(rows.Offsets()[0].seconds, 61.5f);
    EXPECT_EQ(rows.Offsets()[0].pageIndex, 0);
    EXPECT_EQ(rows.Offsets()[0].lineIndex, 9);
    EXPECT_EQ(rows.Offsets()[1].pageIndex, 1);
    EXPECT_EQ(rows.Offsets()[1].lineIndex, 0);
}
