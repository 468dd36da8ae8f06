/*
 * Turns automation dates into calendar fields and text, and text back into dates. ToFields and
 * FromFields hold the arithmetic and run opposite ways: the getters, Format and
 * FormatLocalWithZone start from ToFields, while FromString splits its text into tokens, matches
 * them against a few date forms and ends in FromFields. Below day 0 the whole part counts
 * backwards but the fraction still counts forwards from midnight, so -1.25 is 06:00 on 29 December
 * 1899, and both routines handle the sign for that.
 */
#include "transcript/auxdata/TxOleDate.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string_view>
#include <vector>

#include "platform/text/CharClass.h"
#include "transcript/auxdata/TXAuxData.h"

namespace {

constexpr double kMaxDate = 2958465.0;  // 31 December 9999
constexpr double kMinDate = -657434.0;  // 1 January 100
// Added away from zero before truncating, so a time stored a hair below a whole second does not
// show as the second before.
constexpr double kHalfSecond = 0.5 / 86400.0;
// Days before each month of a common year.
constexpr long kMonthDays[13] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365};

// struct tm counts months, weekdays and days of the year from 0 and years from 1900, hence the
// subtractions; tm_isdst -1 leaves daylight time undetermined.
struct tm ToTm(const CTxOleDate::SFields& fields) {
    struct tm time {};
    time.tm_sec = fields.second;
    time.tm_min = fields.minute;
    time.tm_hour = fields.hour;
    time.tm_mday = fields.day;
    time.tm_mon = fields.month - 1;
    time.tm_year = fields.year - 1900;
    time.tm_wday = fields.dayOfWeek - 1;
    time.tm_yday = fields.dayOfYear - 1;
    time.tm_isdst = -1;
    return time;
}

// `room` bounds the whole of `out`, not the piece added, so successive calls can share one limit.
void AppendCut(std::string& out, std::string_view text, std::size_t room) {
    if (out.size() >= room) return;
    out.append(text.substr(0, room - out.size()));
}

// A small tokenizer for date texts: numbers, words and the separators between them.
struct SDateToken {
    enum Kind { Number, Word, Sep } kind;
    std::string text;
    int number = 0;
};

// Blanks and commas vanish, so "May 3, 2021" gives a word and two numbers. An empty answer means
// either no tokens or a number too long; FromString refuses both.
std::vector<SDateToken> Tokenize(const char* text) {
    std::vector<SDateToken> tokens;
    for (const char* p = text; *p;) {
        const auto c = static_cast<unsigned char>(*p);
        if (std::isspace(c) || c == ',') {
            ++p;
        } else if (std::isdigit(c)) {
            // Nine digits at most keep std::stoi within int; a tenth digit rejects the whole text
            // rather than splitting the number.
            SDateToken token{SDateToken::Number, {}, 0};
            while (std::isdigit(static_cast<unsigned char>(*p)) && token.text.size() < 9) token.text += *p++;
            if (std::isdigit(static_cast<unsigned char>(*p))) return {};
            token.number = std::stoi(token.text);
            tokens.push_back(token);
        } else if (std::isalpha(c)) {
            SDateToken token{SDateToken::Word, {}, 0};
            // Dots inside or after a word are dropped, which makes "p.m." the word "pm" and "Jan."
            // the word "jan".
            while (std::isalpha(static_cast<unsigned char>(*p)) || *p == '.') {
                if (*p != '.') token.text += plat::text::toLower(*p);
                ++p;
            }
            tokens.push_back(token);
        } else {
            tokens.push_back({SDateToken::Sep, std::string(1, *p++), 0});
        }
    }
    return tokens;
}

// Accepts any beginning of a month name from three letters up, the fewest that tell June from
// July. A word longer than the name fails, because the comparison then reaches the name's
// terminator.
int MonthFromWord(const std::string& word) {
    static const char* const kMonths[] = {"january",   "february", "march",    "april",
                                          "may",       "june",     "july",     "august",
                                          "september", "october",  "november", "december"};
    if (word.size() < 3) return 0;
    for (int i = 0; i < 12; ++i)
        if (std::strncmp(kMonths[i], word.c_str(), word.size()) == 0) return i + 1;
    if (word == "sept") return 9;
    return 0;
}

bool IsWeekdayWord(const std::string& word) {
    static const char* const kDays[] = {"sunday",   "monday", "tuesday", "wednesday",
                                        "thursday", "friday", "saturday"};
    if (word.size() < 3) return false;
    for (const char* day : kDays)
        if (std::strncmp(day, word.c_str(), word.size()) == 0) return true;
    return false;
}

// Goes by the digits typed, not the value: "29" is 2029 and "30" is 1930, but "029" stays 29,
// which FromFields then refuses as below 100.
int FullYear(const SDateToken& token) {
    if (token.text.size() <= 2) return token.number < 30 ? 2000 + token.number : 1900 + token.number;
    return token.number;
}

// Parses "h:mm[:ss] [AM|PM]" from tokens[i]; i moves past it.
bool ParseTime(const std::vector<SDateToken>& tokens, std::size_t& i, int& hour, int& minute, int& second) {
    hour = minute = second = 0;
    // Nothing left to read counts as midnight, which makes the time optional after a date.
    if (i >= tokens.size()) return true;
    if (tokens[i].kind != SDateToken::Number) return false;
    hour = tokens[i++].number;
    if (i + 1 < tokens.size() && tokens[i].kind == SDateToken::Sep && tokens[i].text == ":" &&
        tokens[i + 1].kind == SDateToken::Number) {
        minute = tokens[i + 1].number;
        i += 2;
        if (i + 1 < tokens.size() && tokens[i].kind == SDateToken::Sep && tokens[i].text == ":" &&
            tokens[i + 1].kind == SDateToken::Number) {
            second = tokens[i + 1].number;
            i += 2;
        }
    } else if (i >= tokens.size() || tokens[i].kind != SDateToken::Word) {
        return false;  // a lone number is no time
    }
    // Without minutes a marker is compulsory, so "5 pm" is 17:00. With one the hour must be 1 to
    // 12: 12 pm stays 12 and 12 am becomes 0.
    if (i < tokens.size() && tokens[i].kind == SDateToken::Word) {
        const std::string& word = tokens[i].text;
        if (word != "am" && word != "pm" && word != "a" && word != "p") return false;
        if (hour < 1 || hour > 12) return false;
        if (word[0] == 'p' && hour != 12) hour += 12;
        if (word[0] == 'a' && hour == 12) hour = 0;
        ++i;
    }
    return hour < 24 && minute < 60 && second < 60;
}

bool IsSep(const SDateToken& token, const char* seps) {
    return token.kind == SDateToken::Sep && std::strchr(seps, token.text[0]) != nullptr;
}

}  // namespace

std::string FormatTmNoPad(const char* format, const struct tm& time) {
    std::string glibcFormat;
    for (const char* p = format; *p; ++p) {
        glibcFormat += *p;
        // The system's "%#m" becomes glibc's "%-m". The "%%" pair is copied as one below, or the
        // second percent sign of "%%#m" would be taken for the start of a flag.
        if (*p == '%' && p[1] == '#') {
            glibcFormat += '-';
            ++p;
        } else if (*p == '%' && p[1] == '%') {
            glibcFormat += *++p;
        }
    }
    char buffer[256];
    // strftime answers 0 when the text does not fit the buffer, and the result is then empty
    // rather than cut.
    const std::size_t length = std::strftime(buffer, sizeof buffer, glibcFormat.c_str(), &time);
    return std::string(buffer, length);
}

bool CTxOleDate::ToFields(double date, SFields& fields) {
    // Written as a negated range so that NaN, which fails both comparisons, is refused too.
    if (!(date <= kMaxDate && date >= kMinDate)) return false;
    date += date > 0.0 ? kHalfSecond : -kHalfSecond;
    const long dayNumber = static_cast<long>(date);
    long days = dayNumber + 693959L;  // days from 1 January of year 0
    const double absolute = std::fabs(date);
    const long seconds = static_cast<long>((absolute - std::floor(absolute)) * 86400.0);

    // Day 0 was a Saturday: 693958 % 7 is 6, plus 1 gives 7. The offset also keeps the dividend
    // positive for the earliest date accepted.
    fields.dayOfWeek = static_cast<int>((dayNumber + 693958L) % 7L) + 1;
    const long years400 = days / 146097L;
    days %= 146097L;
    // The first century of a 400-year cycle has 36525 days and the other three 36524; taking one
    // off keeps that extra day in century 0.
    const long century = (days - 1) / 36524L;
    bool leap4 = true;
    long years4 = 0;
    long dayIn4 = 0;
    if (century != 0) {
        days = (days - 1) % 36524L;
        // A later century opens with a year that is not a leap year, as 1900 did, so its first
        // four-year group is one day short. Adding 1 makes up for it; in that first group itself
        // leap4 goes false and all four years have 365 days.
        years4 = (days + 1) / 1461L;
        if (years4 != 0) {
            dayIn4 = (days + 1) % 1461L;
        } else {
            leap4 = false;
            dayIn4 = days;
        }
    } else {
        years4 = days / 1461L;
        dayIn4 = days % 1461L;
    }
    long yearIn4 = 0;
    if (leap4) {
        // The first year of a leap group has 366 days. Taking one off keeps its last day, index
        // 365, in year 0 of the group.
        yearIn4 = (dayIn4 - 1) / 365;
        if (yearIn4 != 0) dayIn4 = (dayIn4 - 1) % 365;
    } else {
        yearIn4 = dayIn4 / 365;
        dayIn4 %= 365;
    }
    fields.dayOfYear = static_cast<int>(dayIn4) + 1;
    fields.year = static_cast<int>(years400 * 400 + century * 100 + years4 * 4 + yearIn4);

    bool dateDone = false;
    if (yearIn4 == 0 && leap4) {
        // Day 45351 arrives here with dayIn4 59 and is 29 February 2024. Later days of a leap year
        // move back by one so that the common-year table fits; dayOfYear was set before and keeps
        // the true count.
        if (dayIn4 == 59) {  // 29 February
            fields.month = 2;
            fields.day = 29;
            dateDone = true;
        } else if (dayIn4 >= 60) {
            --dayIn4;
        }
    }
    if (!dateDone) {
        ++dayIn4;
        // Dividing by 32 never overshoots, as no month is longer than 31 days, so the loop only
        // has to step up: day 60 starts at month 2, passes 59 and ends as 1 March.
        int month = static_cast<int>(dayIn4 >> 5) + 1;
        while (dayIn4 > kMonthDays[month]) ++month;
        fields.month = month;
        fields.day = static_cast<int>(dayIn4 - kMonthDays[month - 1]);
    }
    fields.second = static_cast<int>(seconds % 60);
    fields.minute = static_cast<int>((seconds / 60) % 60);
    fields.hour = static_cast<int>(seconds / 3600);
    return true;
}

bool CTxOleDate::FromFields(int year, int month, int day, int hour, int minute, int second, double& date) {
    if (year < 100 || year > 9999 || month < 1 || month > 12) return false;
    const bool leap = (year & 3) == 0 && (year % 100 != 0 || year % 400 == 0);
    const long daysInMonth =
        kMonthDays[month] - kMonthDays[month - 1] + ((leap && day == 29 && month == 2) ? 1 : 0);
    if (day < 1 || day > daysInMonth || hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 ||
        second > 59)
        return false;
    // The year terms already include this year's leap day, so January and February of a leap year
    // give it back. For 1 January 2000 the sum is 730486, less 1, less 693959, which is 36526.
    long dayNumber = year * 365L + year / 4 - year / 100 + year / 400 + kMonthDays[month - 1] + day;
    if (month <= 2 && leap) --dayNumber;
    dayNumber -= 693959L;
    const double time = (hour * 3600L + minute * 60L + second) / 86400.0;
    // Before day 0 the time is subtracted, so 06:00 on day -1 gives -1.25, the form ToFields reads
    // back.
    date = static_cast<double>(dayNumber) + (dayNumber >= 0 ? time : -time);
    return true;
}

CTxOleDate::SFields CTxOleDate::Fields() const {
    SFields fields;
    if (!ToFields(m_date, fields)) fields = SFields{};
    return fields;
}

// Each getter repeats the whole conversion; code that needs several fields gets them from one
// ToFields call.
int CTxOleDate::GetYear() const {
    return Fields().year;
}
int CTxOleDate::GetMonth() const {
    return Fields().month;
}
int CTxOleDate::GetDay() const {
    return Fields().day;
}
int CTxOleDate::GetHour() const {
    return Fields().hour;
}
int CTxOleDate::GetMinute() const {
    return Fields().minute;
}
int CTxOleDate::GetSecond() const {
    return Fields().second;
}
int CTxOleDate::GetDayOfWeek() const {
    return Fields().dayOfWeek;
}
int CTxOleDate::GetDayOfYear() const {
    return Fields().dayOfYear;
}

int CTxOleDate::Format(const char* format, char* buffer, std::size_t size) const {
    if (!buffer || size == 0) return 1;
    // Set first so that every early return below leaves a terminated, empty text.
    buffer[0] = '\0';
    SFields fields;
    if (!format || !ToFields(m_date, fields)) return 1;
    const std::string text = FormatTmNoPad(format, ToTm(fields));
    std::snprintf(buffer, size, "%s", text.c_str());
    return 1;
}

int CTxOleDate::FormatDateTime(char* buffer) const {
    return Format("%Y-%m-%d %H:%M:%S", buffer, 31);
}

// The time is taken as UTC and shown in the zone of the TZ variable (or the host's zone).
void CTxOleDate::FormatLocalWithZone(const SScxSignature& signature, char* buffer, std::size_t length) {
    if (!buffer || length == 0) return;
    buffer[0] = '\0';
    SFields fields;
    if (!ToFields(signature.m_dtNotarized, fields)) return;
    struct tm utc {};
    utc.tm_year = fields.year - 1900;
    utc.tm_mon = fields.month - 1;
    utc.tm_mday = fields.day;
    utc.tm_hour = fields.hour;
    utc.tm_min = fields.minute;
    // timegm reads the fields as UTC whatever the zone. Seconds stay 0, since the text shows none.
    const time_t when = timegm(&utc);
    // localtime_r need not look at TZ itself, so the zone is loaded explicitly before the call.
    tzset();
    struct tm local {};
    if (!localtime_r(&when, &local)) return;

    const std::size_t room = length - 1;
    std::string text;
    const int hour12 = local.tm_hour % 12 == 0 ? 12 : local.tm_hour % 12;
    char numbers[64];
    // Only the minute is padded, giving texts such as "4/7/2023 at 1:05 PM " with the zone name to
    // follow.
    std::snprintf(numbers, sizeof numbers, "%d/%d/%d at %d:%s%d%s", local.tm_mon + 1, local.tm_mday,
                  local.tm_year + 1900, hour12, local.tm_min < 10 ? "0" : "", local.tm_min,
                  local.tm_hour < 12 ? "AM " : "PM ");
    AppendCut(text, numbers, room);
    if (local.tm_zone && *local.tm_zone) AppendCut(text, local.tm_zone, room);
    std::memcpy(buffer, text.c_str(), text.size() + 1);
}

// Accepts the forms the system writes and users type: "m/d/yyyy", "yyyy-mm-dd", "Month d, yyyy",
// "d Month yyyy", each optionally followed by a time "h:mm[:ss] [AM|PM]", or a time alone.
bool CTxOleDate::FromString(const char* text) {
    // Cleared before any check, so each failing return leaves the date at 0.
    m_date = 0.0;
    if (!text) return false;
    std::vector<SDateToken> tokens = Tokenize(text);
    if (tokens.empty()) return false;
    std::size_t i = 0;
    // A leading weekday is skipped, not compared with the date that follows.
    if (tokens[0].kind == SDateToken::Word && IsWeekdayWord(tokens[0].text)) i = 1;

    // These defaults are day 0, so a time alone yields just its fraction: "6:00 PM" becomes 0.75.
    int year = 1899, month = 12, day = 30;
    bool haveDate = true;
    auto at = [&](std::size_t k) -> const SDateToken* { return k < tokens.size() ? &tokens[k] : nullptr; };
    const SDateToken* a = at(i);
    const SDateToken* b = at(i + 1);
    const SDateToken* c = at(i + 2);
    const SDateToken* d = at(i + 3);
    const SDateToken* e = at(i + 4);
    if (!a) return false;
    // Both separators must be the same character, so "4/7-2023" is no date.
    if (a->kind == SDateToken::Number && b && IsSep(*b, "/-.") && c && c->kind == SDateToken::Number && d &&
        d->text == b->text && e && e->kind == SDateToken::Number) {
        // Three or more digits in front mean a year, as in "2023-04-07"; otherwise the month
        // leads, as in "4/7/23".
        if (a->text.size() >= 3) {  // year first
            year = a->number, month = c->number, day = e->number;
        } else {
            month = a->number, day = c->number, year = FullYear(*e);
        }
        i += 5;
    } else if (a->kind == SDateToken::Word && MonthFromWord(a->text) && b && b->kind == SDateToken::Number &&
               c && c->kind == SDateToken::Number) {
        month = MonthFromWord(a->text), day = b->number, year = FullYear(*c);
        i += 3;
    } else if (a->kind == SDateToken::Number && b && b->kind == SDateToken::Word && MonthFromWord(b->text) &&
               c && c->kind == SDateToken::Number) {
        day = a->number, month = MonthFromWord(b->text), year = FullYear(*c);
        i += 3;
    } else {
        haveDate = false;
    }
    // Steps over the "T" between date and time in texts such as "2023-04-07T14:30".
    if (i < tokens.size() && tokens[i].kind == SDateToken::Word && tokens[i].text == "t") ++i;
    int hour = 0, minute = 0, second = 0;
    // Every token must be used up; anything after the time fails the whole text.
    if (!ParseTime(tokens, i, hour, minute, second) || i != tokens.size()) return false;
    if (!haveDate && i == 0) return false;
    double date = 0.0;
    if (!FromFields(year, month, day, hour, minute, second, date)) return false;
    m_date = date;
    return true;
}
