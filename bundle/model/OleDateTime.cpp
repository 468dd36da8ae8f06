/*
 * Converts automation dates to and from calendar fields and text. The clock and a successful parse
 * both build their value through FromFields; the getters and Format read it through ToFields,
 * which stops them when the status is not valid. ParseDateTime cuts the text into tokens, takes
 * the time out of them and reads the date from the rest. It asks the environment for a date order
 * only when no month is named, and takes the year from the clock when the text gives none.
 */
#include "bundle/model/OleDateTime.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "transcript/auxdata/TxOleDate.h"

// The calendar arithmetic is the transcript's automation date; this class only adds the
// validity status that the bundle documents keep with a date.

OleDateTime OleDateTime::Now() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // The C library counts years from 1900 and months from 0, while FromFields takes the full year
    // and months from 1.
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
    // A null date is refused as well as an invalid one, and the output is left unset, so callers
    // must test the answer before using the fields.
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
        // A percent sign at the very end has no code after it and is copied as it stands; without
        // this test the loop would step over the terminating zero.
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
            // The precision cuts the name to three letters, so 5 March 2014 in "%d %b %y" gives
            // "05 Mar 14".
            case 'b': std::snprintf(number, sizeof number, "%.3s", kMonths[f.month - 1]); break;
            case 'B': std::snprintf(number, sizeof number, "%s", kMonths[f.month - 1]); break;
            case '%': std::snprintf(number, sizeof number, "%%"); break;
            // An unknown code is kept together with its percent sign.
            default: std::snprintf(number, sizeof number, "%%%c", *c); break;
        }
        out += number;
    }
    return out;
}

namespace {

enum class DateOrder { MonthDayYear, DayMonthYear, YearMonthDay };

// The numeric date order of the user's time locale, from the environment as the C library
// resolves it (LC_ALL, then LC_TIME, then LANG), independent of the locales installed.
DateOrder userDateOrder() {
    const char* name = nullptr;
    for (const char* variable : {"LC_ALL", "LC_TIME", "LANG"}) {
        const char* value = std::getenv(variable);
        // A variable that is set but empty counts as unset, and the search goes on to the next
        // one.
        if (value && *value) {
            name = value;
            break;
        }
    }
    const std::string locale = name ? name : "";
    // Matching by prefix lets "ja_JP.UTF-8" count as "ja"; a name found in neither list, such as
    // "de_DE.UTF-8", gets day-month-year.
    auto is = [&](const char* prefix) { return locale.rfind(prefix, 0) == 0; };
    if (locale.empty() || locale == "C" || locale == "POSIX" || is("C.") || is("en_US") || is("en_PH"))
        return DateOrder::MonthDayYear;
    if (is("ja") || is("zh") || is("ko") || is("hu") || is("lt")) return DateOrder::YearMonthDay;
    return DateOrder::DayMonthYear;
}

struct DateToken {
    enum Kind { Number, Word, Colon, Separator } kind;
    int value = 0;
    // Length as written, leading zeros included; it tells a year such as 2014 from a day or a
    // two-digit year.
    int digits = 0;
    std::string word;  // lower case
};

int monthFromWord(const std::string& word) {
    static constexpr const char* kMonths[] = {"january",   "february", "march",    "april",
                                              "may",       "june",     "july",     "august",
                                              "september", "october",  "november", "december"};
    // Three letters are the shortest form that tells all months apart: "mar" gives 3 and "may"
    // gives 5, while "ma" gives 0, the answer for no month.
    if (word.size() < 3) return 0;
    for (int i = 0; i < 12; ++i) {
        const std::string month = kMonths[i];
        if (word.size() <= month.size() && month.compare(0, word.size(), word) == 0) return i + 1;
    }
    if (word == "sept") return 9;
    return 0;
}

// Fails on a character outside the accepted set, on a number of more than nine digits and on more
// than 16 tokens. Colons become tokens because they mark a time; the other separators vanish, so
// "2014-03-05" and "2014/03/05" give the same three numbers.
bool tokenize(const std::string& text, std::vector<DateToken>& tokens) {
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= '0' && c <= '9') {
            DateToken t{DateToken::Number, 0, 0, {}};
            while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
                // Nine digits reach at most 999999999, which fits an int, so the sum below cannot
                // overflow.
                if (++t.digits > 9) return false;
                t.value = t.value * 10 + (text[i] - '0');
                ++i;
            }
            tokens.push_back(t);
        } else if (c < 128 && std::isalpha(c)) {
            DateToken t{DateToken::Word, 0, 0, {}};
            while (i < text.size() && static_cast<unsigned char>(text[i]) < 128 &&
                   std::isalpha(static_cast<unsigned char>(text[i])))
                t.word += static_cast<char>(std::tolower(static_cast<unsigned char>(text[i++])));
            tokens.push_back(t);
        } else if (c == ':') {
            tokens.push_back({DateToken::Colon, 0, 0, {}});
            ++i;
        } else if (c == ' ' || c == '\t' || c == '/' || c == '-' || c == '.' || c == ',') {
            ++i;  // separators only split the numbers and words
        } else {
            return false;
        }
        if (tokens.size() > 16) return false;
    }
    return true;
}

int fullYear(const DateToken& t) {
    // One or two digits fall between 1930 and 2029: 29 becomes 2029 and 30 becomes 1930. Longer
    // numbers are taken as written.
    if (t.digits <= 2) return t.value < 30 ? 2000 + t.value : 1900 + t.value;
    return t.value;
}

}  // namespace

bool OleDateTime::ParseDateTime(const std::string& text) {
    // Cleared before any work, so every early return below leaves the value 0 with status invalid.
    m_dt = 0.0;
    m_status = invalid;
    std::vector<DateToken> tokens;
    if (!tokenize(text, tokens) || tokens.empty()) return false;

    // The time: hours[:minutes[:seconds]] with an optional AM/PM word, or a number with AM/PM.
    bool hasTime = false;
    int hour = 0, minute = 0, second = 0;
    std::vector<DateToken> rest;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const bool colonTime = tokens[i].kind == DateToken::Number && i + 2 < tokens.size() &&
                               tokens[i + 1].kind == DateToken::Colon &&
                               tokens[i + 2].kind == DateToken::Number;
        const bool meridianTime = tokens[i].kind == DateToken::Number && i + 1 < tokens.size() &&
                                  tokens[i + 1].kind == DateToken::Word &&
                                  (tokens[i + 1].word == "am" || tokens[i + 1].word == "pm");
        if (!colonTime && !meridianTime) {
            // Colons that belong to a time are skipped along with it, so one met here is stray, as
            // the last one in "10:30:" is.
            if (tokens[i].kind == DateToken::Colon) return false;
            rest.push_back(tokens[i]);
            continue;
        }
        // A second time in the same text is refused.
        if (hasTime) return false;
        hasTime = true;
        hour = tokens[i].value;
        std::size_t j = i + 1;
        if (colonTime) {
            minute = tokens[i + 2].value;
            j = i + 3;
            if (j + 1 < tokens.size() && tokens[j].kind == DateToken::Colon &&
                tokens[j + 1].kind == DateToken::Number) {
                second = tokens[j + 1].value;
                j += 2;
            }
        }
        if (j < tokens.size() && tokens[j].kind == DateToken::Word &&
            (tokens[j].word == "am" || tokens[j].word == "pm")) {
            // With AM or PM the hour must be on the 12-hour clock, so "13 pm" fails. 12 am becomes
            // 0, 12 pm stays 12 and 3 pm becomes 15.
            if (hour < 1 || hour > 12) return false;
            if (tokens[j].word == "am" && hour == 12) hour = 0;
            if (tokens[j].word == "pm" && hour != 12) hour += 12;
            ++j;
        }
        if (hour > 23 || minute > 59 || second > 59) return false;
        // j is the first token after the time; the loop's own increment makes up for the one
        // subtracted. For "10:30:15 pm" j is 6 and the loop ends.
        i = j - 1;
    }

    // The date from what is left: numbers and at most one month name.
    int year = 1899, month = 12, day = 30;
    if (!rest.empty()) {
        std::vector<DateToken> numbers;
        int namedMonth = 0;
        for (const DateToken& t : rest) {
            if (t.kind == DateToken::Number) {
                numbers.push_back(t);
            } else {
                const int m = monthFromWord(t.word);
                // Any word that is not a month fails the parse, weekday names included, and so
                // does a second month name.
                if (!m || namedMonth) return false;
                namedMonth = m;
            }
        }
        // The month and day limits are tested here; whether the day exists in that month and year
        // is left to FromFields, of which only the answer is used.
        auto valid = [](int y, int m, int d) {
            double unused = 0.0;
            return m >= 1 && m <= 12 && d >= 1 && CTxOleDate::FromFields(y, m, d, 0, 0, 0, unused);
        };
        if (namedMonth) {
            // "March 5, 2014", "5 March 2014", "March 2014" (the first), "5 March" (this year).
            month = namedMonth;
            if (numbers.size() == 2) {
                const bool yearFirst = numbers[0].digits > 2;
                day = yearFirst ? numbers[1].value : numbers[0].value;
                year = fullYear(yearFirst ? numbers[0] : numbers[1]);
            } else if (numbers.size() == 1 && (numbers[0].digits > 2 || numbers[0].value > 31)) {
                day = 1;
                year = fullYear(numbers[0]);
            } else if (numbers.size() == 1) {
                day = numbers[0].value;
                year = OleDateTime::Now().GetYear();
            } else {
                return false;
            }
        } else {
            const DateOrder order = userDateOrder();
            // A first number of three or more digits is the year in any locale. Dates read this
            // way are never swapped, so "2014-13-05" is refused further down.
            if (numbers.size() == 3 && (numbers[0].digits > 2 || order == DateOrder::YearMonthDay)) {
                year = fullYear(numbers[0]);
                month = numbers[1].value;
                day = numbers[2].value;
            } else if (numbers.size() == 3 || numbers.size() == 2) {
                year = numbers.size() == 3 ? fullYear(numbers[2]) : OleDateTime::Now().GetYear();
                if (order == DateOrder::DayMonthYear) {
                    day = numbers[0].value, month = numbers[1].value;
                } else {
                    month = numbers[0].value, day = numbers[1].value;
                }
                // Swapped only when the user's order gives no real date. In month-day order
                // "25/12/2014" becomes 25 December, while "3/4/2014" stays 4 March.
                if (!valid(year, month, day) && valid(year, day, month)) std::swap(day, month);
            } else {
                // A lone number, or more than three, does not make a date.
                return false;
            }
        }
        if (!valid(year, month, day)) return false;
    } else if (!hasTime) {
        return false;
    }
    const OleDateTime result = FromFields(year, month, day, hour, minute, second);
    if (!result.IsValid()) return false;
    *this = result;
    return true;
}
