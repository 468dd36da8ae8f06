/*
 * Checks how OleDateTime::ParseDateTime reads typed dates and times under different user locales.
 * Tables of Case rows go through check(), which sets the locale through the environment, parses
 * each text into a fresh date and compares the result with the row. The US and British tables
 * share several texts, so the effect of the field order shows: 3/5/2014 is March 5 in one and 3
 * May in the other. The last test takes the locale from LC_TIME instead.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "bundle/model/OleDateTime.h"

namespace {
// Pins the user's time locale for one test.
class PinnedLocale {
public:
    explicit PinnedLocale(const char* name) { setenv("LC_ALL", name, 1); }
    // Removes the variable and does not bring back an earlier value, so after a check() LC_ALL is
    // unset.
    ~PinnedLocale() { unsetenv("LC_ALL"); }
};

// Rows with ok false may leave out the fields, because check() does not read them then.
struct Case {
    const char* text;
    bool ok;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

void check(const char* locale, const std::vector<Case>& cases) {
    PinnedLocale pinned(locale);
    for (const Case& c : cases) {
        // Starts from a valid date, so an invalid status after a failed parse must come from the
        // parse itself.
        OleDateTime date = OleDateTime::FromFields(2000, 1, 1, 0, 0, 0);
        EXPECT_EQ(date.ParseDateTime(c.text), c.ok) << locale << " " << c.text;
        if (!c.ok) {
            EXPECT_EQ(date.GetStatus(), OleDateTime::invalid) << c.text;
            continue;
        }
        EXPECT_EQ(date, OleDateTime::FromFields(c.year, c.month, c.day, c.hour, c.minute, c.second))
            << locale << " " << c.text << " gave " << date.Format("%Y-%m-%d %H:%M:%S");
    }
}
}  // namespace

TEST(DateParsing, UnitedStatesOrder) {
    // A time without a date lands on 1899-12-30, day zero of OLE dates. A day and month that do
    // not fit the locale's order are swapped, as in 31/12/2014, while 31/31/2014 fits neither
    // order and fails.
    check("en_US.UTF-8", {
                             {"3/5/2014", true, 2014, 3, 5, 0, 0, 0},
                             {"March 5, 2014 10:15", true, 2014, 3, 5, 10, 15, 0},
                             {"10am", true, 1899, 12, 30, 10, 0, 0},
                             {"14:30:05", true, 1899, 12, 30, 14, 30, 5},
                             {"", false},
                             {"31/31/2014", false},
                             {"31/12/2014", true, 2014, 12, 31, 0, 0, 0},
                             {"2014-03-05 12:00 PM", true, 2014, 3, 5, 12, 0, 0},
                             {"12:30 am", true, 1899, 12, 30, 0, 30, 0},
                             {"5 Mar 2014 11:59:59 pm", true, 2014, 3, 5, 23, 59, 59},
                             {"3/5/14", true, 2014, 3, 5, 0, 0, 0},
                             {"2/30/2014", false},
                             {"25:00", false},
                             {"13pm", false},
                             {"Smarch 5, 2014", false},
                             {"3/5/2014 #", false},
                         });
}

TEST(DateParsing, BritishOrder) {
    check("en_GB.UTF-8", {
                             {"3/5/2014", true, 2014, 5, 3, 0, 0, 0},
                             {"March 5, 2014 10:15", true, 2014, 3, 5, 10, 15, 0},
                             {"10am", true, 1899, 12, 30, 10, 0, 0},
                             {"14:30:05", true, 1899, 12, 30, 14, 30, 5},
                             {"", false},
                             {"31/31/2014", false},
                             {"12/31/2014", true, 2014, 12, 31, 0, 0, 0},
                         });
}

TEST(DateParsing, NullStatusAndLocaleFromLcTime) {
    OleDateTime date(0.0, OleDateTime::null);
    EXPECT_EQ(date.GetStatus(), OleDateTime::null);
    EXPECT_FALSE(date.IsValid());
    EXPECT_EQ(date.GetYear(), -1);

    // LC_ALL outranks LC_TIME, so it must be unset for the German setting to count. Day first then
    // makes 3.5.2014 the third of May.
    unsetenv("LC_ALL");
    setenv("LC_TIME", "de_DE.UTF-8", 1);
    ASSERT_TRUE(date.ParseDateTime("3.5.2014"));
    EXPECT_EQ(date.GetMonth(), 5);
    unsetenv("LC_TIME");
}
