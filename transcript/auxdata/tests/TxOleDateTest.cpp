/*
 * Checks the conversion between calendar dates and a day count held in a double, where whole days
 * count from 30 December 1899 and the fraction is the time of day. The cases go from number to
 * fields, to formatted text and to local time with a zone name, and from text back to a date.
 * Refused input has to leave a defined result, an empty text or a zero date.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "transcript/auxdata/TXAuxData.h"
#include "transcript/auxdata/TxOleDate.h"

namespace {

// The weekday runs from 1 for Sunday to 7 for Saturday.
struct DateCase {
    double date;
    int year, month, day, hour, minute, second, weekday;
};

TEST(TxOleDate, ConvertsToCalendarFieldsWithRounding) {
    // Rounding is to whole seconds: 0.9999999 of a day is 86399.99 seconds, which becomes 86400
    // and so the next day. For -1.25 the day is -1 and the time is 0.25 of a day, 6:00, not a
    // quarter day earlier.
    const DateCase cases[] = {
        {0.0, 1899, 12, 30, 0, 0, 0, 7},        // day zero, a Saturday
        {1.5, 1899, 12, 31, 12, 0, 0, 1},       // noon of the next day, a Sunday
        {0.9999999, 1899, 12, 31, 0, 0, 0, 1},  // rounds to the next midnight
        {60.0, 1900, 2, 28, 0, 0, 0, 4},        // 1900 is no leap year
        {36585.0, 2000, 2, 29, 0, 0, 0, 3},     // 2000 is one
        {45000.25, 2023, 3, 15, 6, 0, 0, 4},   {2958465.0, 9999, 12, 31, 0, 0, 0, 6},
        {-1.25, 1899, 12, 29, 6, 0, 0, 6},  // the fraction of a negative date is its time
    };
    for (const DateCase& c : cases) {
        SCOPED_TRACE(c.date);
        const CTxOleDate date(c.date);
        EXPECT_EQ(date.GetYear(), c.year);
        EXPECT_EQ(date.GetMonth(), c.month);
        EXPECT_EQ(date.GetDay(), c.day);
        EXPECT_EQ(date.GetHour(), c.hour);
        EXPECT_EQ(date.GetMinute(), c.minute);
        EXPECT_EQ(date.GetSecond(), c.second);
        EXPECT_EQ(date.GetDayOfWeek(), c.weekday);
    }
}

TEST(TxOleDate, RefusesDatesOutsideTheCalendarAndFormatsThemEmpty) {
    CTxOleDate::SFields fields;
    // One day past 31 December 9999, the last date accepted above.
    EXPECT_FALSE(CTxOleDate::ToFields(2958466.0, fields));
    EXPECT_FALSE(CTxOleDate::ToFields(-657435.0, fields));
    // Starts with text in it, so the empty result proves that the buffer was written.
    char buffer[31] = "unchanged";
    CTxOleDate(3e6).FormatDateTime(buffer);
    EXPECT_STREQ(buffer, "");
}

TEST(TxOleDate, FormatsWithAndWithoutLeadingZeros) {
    // A day has 1440 minutes, so the quarter day gives 6:00 and the added part five minutes.
    const CTxOleDate date(45000.25 + 5.0 / 1440);  // 15 March 2023 06:05
    char buffer[64];
    date.FormatDateTime(buffer);
    EXPECT_STREQ(buffer, "2023-03-15 06:05:00");
    // The # takes the leading zero away: 03 becomes 3.
    date.Format("%#m/%#d/%Y %B", buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "3/15/2023 March");
}

TEST(TxOleDate, WritesLocalTimeWithTheZoneName) {
    SScxSignature signature;
    // The stored time is taken as UTC, so the first zone shows it unchanged.
    ASSERT_TRUE(CTxOleDate::FromFields(2023, 1, 9, 0, 5, 0, signature.m_dtNotarized));
    char buffer[64];

    setenv("TZ", "GMT0", 1);
    CTxOleDate::FormatLocalWithZone(signature, buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "1/9/2023 at 12:05AM GMT");

    // Five hours behind UTC in winter, which moves 00:05 to 19:05 on the day before; the July case
    // uses the summer offset of four hours.
    setenv("TZ", "EST5EDT,M3.2.0,M11.1.0", 1);
    CTxOleDate::FormatLocalWithZone(signature, buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "1/8/2023 at 7:05PM EST");
    ASSERT_TRUE(CTxOleDate::FromFields(2023, 7, 4, 16, 30, 0, signature.m_dtNotarized));
    CTxOleDate::FormatLocalWithZone(signature, buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "7/4/2023 at 12:30PM EDT");

    // Every append stops at the buffer's length.
    char small[12];
    // The 12 bytes hold 11 characters and the terminator.
    CTxOleDate::FormatLocalWithZone(signature, small, sizeof small);
    EXPECT_STREQ(small, "7/4/2023 at");
}

TEST(TxOleDate, ParsesDateTexts) {
    struct ParseCase {
        const char* text;
        int year, month, day, hour, minute;
    };
    // 12:00 AM is hour 0, a date alone means midnight, and the year 99 is read as 1999.
    const ParseCase cases[] = {
        {"3/15/2023", 2023, 3, 15, 0, 0},
        {"3/15/2023 6:05 PM", 2023, 3, 15, 18, 5},
        {"2023-03-15 06:05:09", 2023, 3, 15, 6, 5},
        {"March 15, 2023", 2023, 3, 15, 0, 0},
        {"Wednesday, 15 Mar 2023 12:00 AM", 2023, 3, 15, 0, 0},
        {"1/2/99", 1999, 1, 2, 0, 0},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.text);
        CTxOleDate date;
        ASSERT_TRUE(date.FromString(c.text));
        EXPECT_EQ(date.GetYear(), c.year);
        EXPECT_EQ(date.GetMonth(), c.month);
        EXPECT_EQ(date.GetDay(), c.day);
        EXPECT_EQ(date.GetHour(), c.hour);
        EXPECT_EQ(date.GetMinute(), c.minute);
    }
    const char* const badTexts[] = {"", "not a date", "2/30/2023", "13/1/2023", "3/15/2023 25:00", nullptr};
    for (const char* bad : badTexts) {
        // Starts at 5.0 to show that a failed parse resets the date. Zero is a valid date itself,
        // so callers must look at the return value.
        CTxOleDate date(5.0);
        EXPECT_FALSE(date.FromString(bad)) << (bad ? bad : "null");
        EXPECT_EQ(date.GetDate(), 0.0);
    }
}

}  // namespace
