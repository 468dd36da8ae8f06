#pragma once
#include <cstddef>
#include <string>

struct SScxSignature;

// An automation date: days since 30 December 1899 as a double, the fraction being the time of
// day. Signature records and the notary service carry their times in this form.
class CTxOleDate {
public:
    CTxOleDate() = default;
    explicit CTxOleDate(double date) : m_date(date) {}

    double GetDate() const { return m_date; }
    void SetDate(double date) { m_date = date; }

    // Fields of the converted date; 0 for a date outside 1 January 100 to 31 December 9999.
    int GetYear() const;
    int GetMonth() const;
    int GetDay() const;
    int GetHour() const;
    int GetMinute() const;
    int GetSecond() const;
    // 1 = Sunday ... 7 = Saturday.
    int GetDayOfWeek() const;
    int GetDayOfYear() const;

    // strftime of the converted date ("%#" drops leading zeros, as "%#m"); returns 1. A date
    // out of range formats as an empty text.
    int Format(const char* format, char* buffer, std::size_t size) const;
    // "%Y-%m-%d %H:%M:%S" into a buffer of 31 bytes.
    int FormatDateTime(char* buffer) const;
    // The signature's notarisation time, taken as UTC, as local time: "m/d/yyyy at h:mm AM "
    // followed by the local zone's name (daylight or standard). At most length - 1 characters.
    static void FormatLocalWithZone(const SScxSignature& signature, char* buffer, std::size_t length);
    // Parses a date (and time) text; on failure the date becomes 0 and the answer false.
    bool FromString(const char* text);

    // The calendar fields of an automation date; false when the date is out of range.
    struct SFields {
        int second = 0;
        int minute = 0;
        int hour = 0;
        int day = 0;
        int month = 0;
        int year = 0;
        int dayOfWeek = 0;
        int dayOfYear = 0;
    };
    static bool ToFields(double date, SFields& fields);
    // The automation date of a calendar date and time; false for an impossible date.
    static bool FromFields(int year, int month, int day, int hour, int minute, int second, double& date);

private:
    SFields Fields() const;

    double m_date = 0.0;
};

// strftime with the "%#" flag (no leading zeros) of the system's date formats.
std::string FormatTmNoPad(const char* format, const struct tm& time);
