/*
 * Runs three small text helpers over tables of inputs and expected results: the short month form
 * of a date, zero padding of numbers and splitting at delimiters.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/text/Date.h"
#include "foundation/text/StringHelpers.h"

namespace {

TEST(Date, ShortMonthText) {
    // A month outside 1 to 12 has no name, so the text starts with the space that would follow it.
    const struct {
        int year, month, day;
        const char* text;
    } cases[] = {
        {2012, 9, 5, "Sept. 5, 2012"}, {2010, 5, 1, "May 1, 2010"},  {1999, 1, 31, "Jan. 31, 1999"},
        {2001, 6, 2, "June 2, 2001"},  {2001, 7, 4, "July 4, 2001"}, {2020, 12, 25, "Dec. 25, 2020"},
        {2020, 0, 3, " 3, 2020"},      {2020, 13, 3, " 3, 2020"},
    };
    for (const auto& c : cases) EXPECT_EQ(CDate(c.year, c.month, c.day).FormatShortMonth(), c.text) << c.text;
    // The packed form holds the year in the high 16 bits, then month and day in a byte each:
    // 0x07DC is 2012.
    EXPECT_EQ(CDate(0x07DC0905).FormatShortMonth(), "Sept. 5, 2012");
}

TEST(StringHelpers, ZeroPadded) {
    // The width is a minimum and counts the minus sign: -42 at width 5 gets two zeros, while 1234
    // at width 1 stays whole.
    const struct {
        long value;
        int width;
        const char* text;
    } cases[] = {
        {7, 3, "007"}, {1234, 1, "1234"}, {42, 9, "000000042"}, {-42, 5, "-0042"}, {5, 12, "000000000005"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatZeroPadded(c.value, c.width), c.text) << c.text;
}

TEST(StringHelpers, SplitSkipsEmptyTokens) {
    const struct {
        const char* text;
        const char* delimiters;
        std::vector<std::string> tokens;
    } cases[] = {
        {"a,b;c", ",;", {"a", "b", "c"}}, {",,a,,b,,", ",", {"a", "b"}}, {"", ",", {}}, {",;,", ",;", {}},
        {"one two", "", {"one two"}},
    };
    for (const auto& c : cases) {
        // The old entry must vanish, since SplitToArray replaces the vector's contents.
        std::vector<std::string> out = {"stale"};
        SplitToArray(c.text, c.delimiters, out);
        EXPECT_EQ(out, c.tokens) << c.text;
    }
}

}  // namespace
