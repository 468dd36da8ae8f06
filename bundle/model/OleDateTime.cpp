#include "bundle/model/OleDateTime.h"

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
