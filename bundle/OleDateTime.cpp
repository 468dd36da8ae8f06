/*
 * Converts between calendar fields and a day count whose day 0 is 30 December 1899, with the time
 * of day as the fraction. FromFields checks the fields and builds the number; ToFields rounds it
 * to whole seconds and splits it again, and the getters go through ToFields. Both directions pass
 * through days since 1970, shifted by kEpochDays.
 */
#include "bundle/OleDateTime.h"

#include <cmath>
#include <ctime>

namespace {

constexpr double kMaxDate = 2958465.0;  // 31 December 9999
constexpr double kMinDate = -657434.0;  // 1 January 100

// Days since 1 January 1970 of a proleptic Gregorian date.
long daysFromCivil(long year, unsigned month, unsigned day) {
    // Years are counted from March, so January and February belong to the year before and a leap
    // day falls at the year's end.
    year -= month <= 2;
    // Rounds down for negative years too, which keeps yoe within 0 to 399.
    const long era = (year >= 0 ? year : year - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(year - era * 400);
    // Day of the March-based year: 1 March gives 0 and 1 April gives (153 + 2) / 5 = 31.
    const unsigned doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 400 years have 146097 days; 719468 is the distance from 1 March of year 0 to 1 January 1970.
    return era * 146097 + static_cast<long>(doe) - 719468;
}

// The inverse of daysFromCivil, with the same March-based year and 400-year cycles.
void civilFromDays(long days, int& year, int& month, int& day) {
    days += 719468;
    const long era = (days >= 0 ? days : days - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(days - era * 146097);
    // Takes out the leap days before dividing by 365, so the last day of a leap year is not
    // counted into the next year.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    // Month 0 is March, so 10 and 11 are January and February, which the next line moves to the
    // following calendar year.
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(static_cast<long>(yoe) + era * 400 + (month <= 2));
}

// Equals -25569, so 1 January 1970 is the date 25569.
const long kEpochDays = daysFromCivil(1899, 12, 30);

bool isLeap(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int daysInMonth(int year, int month) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeap(year) ? 29 : days[month - 1];
}

}  // namespace

OleDateTime OleDateTime::Now() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // The C library counts years from 1900 and months from 0. The result is local time and carries
    // no zone.
    return FromFields(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                      local.tm_sec);
}

OleDateTime OleDateTime::FromFields(int year, int month, int day, int hour, int minute, int second) {
    // The month is tested before the day because daysInMonth uses it as an array index.
    if (year < 100 || year > 9999 || month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month) ||
        hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59)
        return OleDateTime(0.0, invalid);
    const long days =
        daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) - kEpochDays;
    // 06:00 gives 0.25, so 29 December 1899 at 06:00 is stored as -1.25: day -1, with the quarter
    // taken away.
    const double time = (hour * 3600 + minute * 60 + second) / 86400.0;
    // Before the epoch the time of day still counts forward, so it is subtracted from the day number.
    return OleDateTime(days >= 0 ? days + time : days - time, valid);
}

// Leaves the output untouched when it returns false.
bool OleDateTime::ToFields(Fields& out) const {
    if (m_status != valid || m_dt > kMaxDate || m_dt < kMinDate) return false;
    const double halfSecond = 0.5 / 86400.0;
    // Half a second is added away from zero before the split, so a rounded-up 23:59:59.6 carries
    // into the next day. For 0.25 the seconds come to 21600.5, cut to 21600, which is 06:00:00.
    const double rounded = m_dt < 0 ? m_dt - halfSecond : m_dt + halfSecond;
    const double dayPart = std::trunc(rounded);
    // The absolute value makes the time count forward before the epoch too: -1.25 also gives
    // 06:00.
    const long seconds = static_cast<long>(std::fabs(rounded - dayPart) * 86400.0);
    civilFromDays(static_cast<long>(dayPart) + kEpochDays, out.year, out.month, out.day);
    out.hour = static_cast<int>(seconds / 3600);
    out.minute = static_cast<int>(seconds / 60 - out.hour * 60);
    out.second = static_cast<int>(seconds % 60);
    return true;
}

// Like the other getters, gives -1 when the date is invalid or out of range, a value no field can
// have.
int OleDateTime::GetYear() const {
    Fields f;
    return ToFields(f) ? f.year : -1;
}
int OleDateTime::GetMonth() const {
    Fields f;
    return ToFields(f) ? f.month : -1;
}
int OleDateTime::GetDay() const {
    Fields f;
    return ToFields(f) ? f.day : -1;
}
int OleDateTime::GetHour() const {
    Fields f;
    return ToFields(f) ? f.hour : -1;
}
int OleDateTime::GetMinute() const {
    Fields f;
    return ToFields(f) ? f.minute : -1;
}
int OleDateTime::GetSecond() const {
    Fields f;
    return ToFields(f) ? f.second : -1;
}
