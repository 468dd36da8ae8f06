#pragma once
#include <string>

// An automation date (days since 30 December 1899, the fraction being the time of day) with a
// validity status, as the bundle documents store dates. Fields of an invalid or null date read
// as -1. A null date is one that was never given (an empty field), an invalid one failed to parse.
class OleDateTime {
public:
    enum Status { valid = 0, invalid = 1, null = 2 };

    OleDateTime() = default;  // zero and valid
    OleDateTime(double value, Status status) : m_dt(value), m_status(status) {}

    // The current local date and time, to the second.
    static OleDateTime Now();
    // Valid when the six numbers form a date (years 100 to 9999); otherwise invalid with value 0.
    static OleDateTime FromFields(int year, int month, int day, int hour, int minute, int second);

    // Reads a date, a time or both from text: numeric dates in the order of the user's LC_TIME
    // (month-day-year for en_US and the C locale, year-month-day for East Asian locales,
    // day-month-year otherwise; a date impossible in that order is tried with day and month
    // swapped), four-digit years first ("2014-03-05"), English month names, 24-hour and AM/PM
    // times. A time alone lies on 30 December 1899; a date alone at midnight. On failure the
    // value becomes 0 with status invalid and the answer is false.
    bool ParseDateTime(const std::string& text);
    void SetStatus(Status status) { m_status = status; }

    double GetValue() const { return m_dt; }
    Status GetStatus() const { return m_status; }
    bool IsValid() const { return m_status == valid; }

    int GetYear() const;
    int GetMonth() const;
    int GetDay() const;
    int GetHour() const;
    int GetMinute() const;
    int GetSecond() const;

    // The date in a format of strftime's codes %d %m %y %Y %H %M %S %b %B and %%, month names
    // in English whatever the locale; any other character is copied. Empty for an invalid date.
    std::string Format(const char* format) const;

    bool operator==(const OleDateTime&) const = default;

private:
    struct Fields {
        int year, month, day, hour, minute, second;
    };
    // False for an invalid date or one outside the years 100 to 9999.
    bool ToFields(Fields& out) const;

    double m_dt = 0.0;
    Status m_status = valid;
};
