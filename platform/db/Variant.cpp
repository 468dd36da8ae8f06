/*
 * Turns variants into numbers and text, compares them, and converts between calendar dates and day
 * counts. Both date directions go through days since 1970-01-01, shifted by kEpochOffset so that
 * day 0 is 30 December 1899. Variant::toText hands a date to formatUsDateTime, which splits it
 * into whole days and a time of day. The same split governs daysFromCivil, where the fraction's
 * size is the time even before day 0.
 */
#include "platform/db/Variant.h"

#include <cmath>
#include <cstdio>

namespace plat::db {
namespace {

// Days since 1970-01-01 of a proleptic Gregorian date.
long long civilToDays(long long y, unsigned m, unsigned d) {
    // The year is taken to begin in March, so January and February belong to the year before and a
    // leap day comes last, where it shifts no other month.
    y -= m <= 2;
    // Integer division rounds towards zero; taking 399 off a negative year makes it round down, so
    // that yoe stays within 0 to 399.
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

// The inverse of civilToDays, with the same March-based year. For z = 0 the year of the era is
// 369, the day of that year 306 and mp 10, which gives 1 January; the last line then moves 1969 on
// to 1970.
void daysToCivil(long long z, long long& y, unsigned& m, unsigned& d) {
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = static_cast<long long>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y += m <= 2;
}

// This is -25569: 1 January 1970 is day 25569 counted from 30 December 1899.
const long long kEpochOffset = civilToDays(1899, 12, 30);

// The number of significant digits hides binary noise: a single holding 0.1 prints as "0.1" at 7
// digits, where 15 would show 0.100000001490116. Callers pass 7 for a single and 15 for a double.
std::string shortest(double value, int digits) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*g", digits, value);
    return buffer;
}

}  // namespace

double daysFromCivil(int year, int month, int day, int hour, int minute, int second) {
    const double days = static_cast<double>(
        civilToDays(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) - kEpochOffset);
    const double time = (hour * 3600.0 + minute * 60.0 + second) / 86400.0;
    // Before day 0 the time is subtracted, so that the fraction's size is still the time: 6:00 on
    // 29 December 1899 is -1.25, not -0.75.
    return days >= 0 ? days + time : days - time;
}

std::string formatUsDateTime(double value) {
    // The whole part counts days; the fraction is the time of day whatever the sign.
    const double whole = std::trunc(value);
    // Rounding to whole seconds can reach a full day. 1.999999 gives 86400 seconds, which becomes
    // day 2 with none left over.
    long long seconds = std::llround(std::fabs(value - whole) * 86400.0);
    long long dayCount = static_cast<long long>(whole);
    if (seconds >= 86400) {
        seconds -= 86400;
        dayCount += value < 0 ? -1 : 1;
    }
    long long year;
    unsigned month, day;
    daysToCivil(dayCount + kEpochOffset, year, month, day);
    char buffer[64];
    std::string out;
    // Value 0 is both day 0 and midnight; it keeps its date, "12/30/1899", so the result is never
    // empty.
    if (dayCount != 0 || seconds == 0) {
        std::snprintf(buffer, sizeof buffer, "%u/%u/%lld", month, day, year);
        out = buffer;
    }
    if (seconds != 0) {
        const int hour = static_cast<int>(seconds / 3600);
        // Hours 0 and 12 both show as 12: 0.5 is 43200 seconds and prints as "12:00:00 PM".
        const int hour12 = hour % 12 == 0 ? 12 : hour % 12;
        std::snprintf(buffer, sizeof buffer, "%d:%02d:%02d %s", hour12, static_cast<int>(seconds / 60 % 60),
                      static_cast<int>(seconds % 60), hour < 12 ? "AM" : "PM");
        if (!out.empty()) out += ' ';
        out += buffer;
    }
    return out;
}

double Variant::number() const {
    switch (type) {
        case Type::Int16:
        case Type::Int32:
            return intValue;
        case Type::Bool:
            return boolValue ? -1 : 0;
        case Type::Single:
            return singleValue;
        case Type::Double:
        case Type::Date:
            return doubleValue;
        default:
            return 0;
    }
}

std::string Variant::toText() const {
    switch (type) {
        case Type::Empty:
        case Type::Null:
            return std::string();
        case Type::Int16:
        case Type::Int32:
            return std::to_string(intValue);
        case Type::Bool:
            return boolValue ? "True" : "False";
        case Type::Single:
            return shortest(singleValue, 7);
        case Type::Double:
            return shortest(doubleValue, 15);
        case Type::Date:
            return formatUsDateTime(doubleValue);
        case Type::Text:
            return text;
    }
    return std::string();
}

// The kinds must match before values are compared, so an Int16 of 5 differs from an Int32 of 5.
// Two Nulls are equal here, unlike in SQL, and text is compared byte by byte, letter case
// included.
bool Variant::operator==(const Variant& other) const {
    if (type != other.type) return false;
    switch (type) {
        case Type::Empty:
        case Type::Null:
            return true;
        case Type::Int16:
        case Type::Int32:
            return intValue == other.intValue;
        case Type::Bool:
            return boolValue == other.boolValue;
        case Type::Single:
            return singleValue == other.singleValue;
        case Type::Double:
        case Type::Date:
            return doubleValue == other.doubleValue;
        case Type::Text:
            return text == other.text;
    }
    return false;
}

}  // namespace plat::db
