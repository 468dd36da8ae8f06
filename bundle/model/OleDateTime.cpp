#include "bundle/model/OleDateTime.h"

#include <cstdio>
#include <ctime>

#include "transcript/auxdata/TxOleDate.h"

// The calendar arithmetic is the transcript's automation date; this class only adds the
// validity status that the bundle documents keep with a date.

OleDateTime OleDateTime::Now() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return FromFields(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                      local.tm_sec);
}

OleDateTime OleDateTime::FromFields(int year, int month, int day, int hour, int minute, int second) {
    double date = 0.0;
    if (!CTxOleDate::FromFields(year, month, day, hour, minute, second, date))
        return OleDateTime(0.0, invalid);
    return OleDateTime(date, valid);
}

bool OleDateTime::ToFields(Fields& out) const {
    CTxOleDate::SFields fields;
    if (m_status != valid || !CTxOleDate::ToFields(m_dt, fields)) return false;
    out = {fields.year, fields.month, fields.day, fields.hour, fields.minute, fields.second};
    return true;
}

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

std::string OleDateTime::Format(const char* format) const {
    static constexpr const char* kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                              "July",    "August",   "September", "October", "November", "December"};
    Fields f;
    if (!format || !ToFields(f)) return {};
    std::string out;
    char number[16];
    for (const char* c = format; *c; ++c) {
        if (*c != '%' || c[1] == '\0') {
            out += *c;
            continue;
        }
        switch (*++c) {
            case 'd': std::snprintf(number, sizeof number, "%02d", f.day); break;
            case 'm': std::snprintf(number, sizeof number, "%02d", f.month); break;
            case 'y': std::snprintf(number, sizeof number, "%02d", f.year % 100); break;
            case 'Y': std::snprintf(number, sizeof number, "%d", f.year); break;
            case 'H': std::snprintf(number, sizeof number, "%02d", f.hour); break;
            case 'M': std::snprintf(number, sizeof number, "%02d", f.minute); break;
            case 'S': std::snprintf(number, sizeof number, "%02d", f.second); break;
            case 'b': std::snprintf(number, sizeof number, "%.3s", kMonths[f.month - 1]); break;
            case 'B': std::snprintf(number, sizeof number, "%s", kMonths[f.month - 1]); break;
            case '%': std::snprintf(number, sizeof number, "%%"); break;
            default: std::snprintf(number, sizeof number, "%%%c", *c); break;
        }
        out += number;
    }
    return out;
}
