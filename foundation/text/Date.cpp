/*
 * Turns a packed date into display text.
 */
#include "foundation/text/Date.h"

#include <cstdio>

std::string CDate::FormatShortMonth() const {
    static const char* const kMonths[] = {"Jan.", "Feb.", "Mar.",  "Apr.", "May",  "June",
                                          "July", "Aug.", "Sept.", "Oct.", "Nov.", "Dec."};
    const int month = GetMonth();
    // Month 9 picks kMonths[8], "Sept."; the check keeps 0 or 13 from reading outside the table.
    const char* monthText = month >= 1 && month <= 12 ? kMonths[month - 1] : "";
    char text[64];
    std::snprintf(text, sizeof text, "%s %d, %d", monthText, GetDay(), GetYear());
    return text;
}
