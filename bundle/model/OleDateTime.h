#pragma once
#include <string>

// An automation date (days since 30 December 1899, the fraction being the time of day) with a
// validity status, as the bundle documents store dates. Fields of an invalid date read as -1.
class OleDateTime {
public:
    enum Status { valid = 0, invalid = 1 };

    OleDateTime() = default;  // zero and valid
    OleDateTime(double value, Status status) : m_dt(value), m_status(status) {}

    // The current local date and time, to the second.
    static OleDateTime Now();
    // Valid when the six numbers form a date (years 100 to 9999); otherwise invalid with value 0.
    static OleDateTime FromFields(int year, int month, int day, int hour, int minute, int second);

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
