// Field tags of the aux data: "<WITNESS>", "<DATE>", "<DRAFT?text>", "<OBJECT>" ... replaced
// by the values of the record.
#include <cstring>
#include <ctime>
#include <functional>

#include "platform/text/CharClass.h"
#include "printstyles/HdrFtr.h"
#include "transcript/auxdata/TXAuxData.h"
#include "transcript/auxdata/TxOleDate.h"

namespace {

// The kind decides how a tag behaves when room is short: a Value must fit whole, a Date needs a
// fixed room, a Conditional carries its own text, and an Object brings its own room.
enum class ETagKind { Value, Date, Conditional, Object };

// Rooms a date needs before it is written, whatever its actual length.
constexpr std::size_t kNumericDateRoom = 10;
// In English the longest form, "Wednesday, September 30, 2026", has 29 characters and fits.
constexpr std::size_t kTextDateRoom = 32;

struct STag {
    const char* name;  // with its closing '>' or '?'
    ETagKind kind;
    std::function<std::string(const CTXAuxData&)> value;  // Value and Date tags
    std::uint32_t statusBit = 0;                          // Conditional tags
    std::size_t dateRoom = 0;
};

struct tm Today() {
    const time_t now = time(nullptr);
    struct tm local {};
    localtime_r(&now, &local);
    return local;
}

// The packed transcript date (day, month, year), or today when there is none.
struct tm TranscriptDate(std::uint32_t packed) {
    if (packed == 0) return Today();
    // Example: 0x07E5030F splits into day 15, month 3 and year 2021, which leave here as tm_mday
    // 15, tm_mon 2 and tm_year 121.
    const int day = static_cast<int>(packed & 0xFF);
    const int month = static_cast<int>((packed >> 8) & 0xFF);
    const int year = static_cast<int>(packed >> 16);
    double date = 0;
    CTxOleDate::SFields fields;
    struct tm time {};
    // The trip through the date value supplies the weekday and the day of the year, which the
    // packed form lacks. If it fails, the packed parts are used directly and those two stay 0; the
    // formats used for this date print neither.
    if (CTxOleDate::FromFields(year, month, day, 0, 0, 0, date) && CTxOleDate::ToFields(date, fields)) {
        time.tm_mday = fields.day;
        time.tm_mon = fields.month - 1;
        time.tm_year = fields.year - 1900;
        time.tm_wday = fields.dayOfWeek - 1;
        time.tm_yday = fields.dayOfYear - 1;
    } else {
        time.tm_mday = day;
        time.tm_mon = month > 0 ? month - 1 : 0;
        time.tm_year = year - 1900;
    }
    return time;
}

// The first and last page are cast to a signed type before they come here, so a stored 0xFFFFFFFF
// prints as -1.
std::string Number(std::int64_t value) {
    return std::to_string(value);
}

using A = const CTXAuxData&;

// Built once, on first use, so a pointer to a row stays valid. The order of the rows is free: each
// name runs through its '>' or '?', so "<COMPANY>" cannot match the start of "<COMPANYEMAIL>".
// Conditional and Object rows have no value function, and calling theirs would throw.
const std::vector<STag>& Tags() {
    static const std::vector<STag> tags = {
        {"<CASENUM>", ETagKind::Value, [](A a) { return a.m_strCaseNumber; }},
        {"<CASENAME>", ETagKind::Value, [](A a) { return a.m_strCaseName; }},
        {"<COMPANY>", ETagKind::Value, [](A a) { return a.m_strCompany; }},
        {"<COMPANYEMAIL>", ETagKind::Value, [](A a) { return a.m_strCompanyEmail; }},
        {"<COMPANYFAX>", ETagKind::Value, [](A a) { return a.m_strCompanyFax; }},
        {"<COMPANYPHONE>", ETagKind::Value, [](A a) { return a.m_strCompanyPhone; }},
        {"<COMPANYHOMEPAGE>", ETagKind::Value, [](A a) { return a.m_strCompanyHomePage; }},
        {"<COMPANYSCHEDULEPAGE>", ETagKind::Value, [](A a) { return a.m_strCompanySchedulePage; }},
        {"<DATE>", ETagKind::Date,
         [](A a) { return FormatTmNoPad("%#m/%#d/%Y", TranscriptDate(a.m_dwTxDate)); }, 0, kNumericDateRoom},
        {"<DATETEXT>", ETagKind::Date,
         [](A a) { return FormatTmNoPad("%B %#d, %Y", TranscriptDate(a.m_dwTxDate)); }, 0, kTextDateRoom},
        {"<DEFENDANT>", ETagKind::Value, [](A a) { return a.m_strDefendant; }},
        {"<DEPOSER>", ETagKind::Value, [](A a) { return a.m_strDeposer; }},
        {"<DRAFT?", ETagKind::Conditional, nullptr, CTXAuxData::kStatusDraft},
        {"<EXPERTSUBTYPE>", ETagKind::Value, [](A a) { return a.m_strExpertSubtype; }},
        {"<EXPERTTYPE>", ETagKind::Value, [](A a) { return a.m_strExpertType; }},
        {"<INTERVIEWER>", ETagKind::Value, [](A a) { return a.m_strInterviewer; }},
        {"<JOBNUM>", ETagKind::Value, [](A a) { return a.m_strJobNumber; }},
        {"<PLAINTIFF>", ETagKind::Value, [](A a) { return a.m_strPlaintiff; }},
        {"<PAGECOUNT>", ETagKind::Value, [](A a) { return Number(a.m_nPageCount); }},
        {"<FIRSTPAGE>", ETagKind::Value,
         [](A a) { return Number(static_cast<std::int32_t>(a.m_nFirstPage)); }},
        {"<LASTPAGE>", ETagKind::Value, [](A a) { return Number(static_cast<std::int32_t>(a.m_nLastPage)); }},
        {"<NUMERICDASH>", ETagKind::Date, [](A) { return FormatTmNoPad("%#m-%#d-%Y", Today()); }, 0,
         kNumericDateRoom},
        {"<NUMERICSLASH>", ETagKind::Date, [](A) { return FormatTmNoPad("%#m/%#d/%Y", Today()); }, 0,
         kNumericDateRoom},
        {"<DATECAPTEXT>", ETagKind::Date,
         [](A) { return plat::text::toUpper(FormatTmNoPad("%B %#d, %Y", Today())); }, 0, kTextDateRoom},
        {"<DATELONGTEXT>", ETagKind::Date, [](A) { return FormatTmNoPad("%A, %B %#d, %Y", Today()); }, 0,
         kTextDateRoom},
        {"<DATECAPLONGTEXT>", ETagKind::Date,
         [](A) { return plat::text::toUpper(FormatTmNoPad("%A, %B %#d, %Y", Today())); }, 0, kTextDateRoom},
        {"<REPORTER>", ETagKind::Value, [](A a) { return a.m_strReporter; }},
        {"<SEALED?", ETagKind::Conditional, nullptr, CTXAuxData::kStatusSealed},
        {"<SIGNED?", ETagKind::Conditional, nullptr, CTXAuxData::kStatusSigned},
        {"<TITLE>", ETagKind::Value, [](A a) { return a.m_strTxTitle; }},
        {"<TODAY>", ETagKind::Date, [](A) { return FormatTmNoPad("%#m-%#d-%Y", Today()); }, 0,
         kNumericDateRoom},
        {"<TODAYTEXT>", ETagKind::Date, [](A) { return FormatTmNoPad("%B %#d, %Y", Today()); }, 0,
         kTextDateRoom},
        {"<VOLUME>", ETagKind::Value, [](A a) { return a.m_strVolume; }},
        {"<WITNESS>", ETagKind::Value, [](A a) { return a.m_strWitness; }},
        {"<WITNESSFIRST>", ETagKind::Value, [](A a) { return a.m_strWitnessFirst; }},
        {"<WITNESSLAST>", ETagKind::Value, [](A a) { return a.m_strWitnessLast; }},
        {"<OBJECT>", ETagKind::Object, nullptr},
    };
    return tags;
}

// `at` must not lie beyond the end of the text, or the unsigned subtraction wraps. A tag cut off
// by the end, such as "<DAT", does not match and stays plain text.
bool MatchesNoCase(const std::string& text, std::size_t at, const char* tag) {
    const std::size_t length = std::strlen(tag);
    return text.size() - at >= length &&
           plat::text::equalNoCase(std::string_view(text).substr(at, length), tag);
}

}  // namespace

// Builds a new string from left to right, swapping each known tag for its value and copying an
// unknown one as it stands. Inserted values are not scanned again, so a tag inside a witness name
// stays as written. When something no longer fits, the result ends there, the rest of the text is
// dropped and the caller is not told.
std::size_t CTXAuxData::InstantiateFields(std::string& text, std::size_t& capacity,
                                          std::uint32_t kind) const {
    std::string result;
    std::uint32_t objectIndex = 0;
    std::size_t i = 0;
    // A break inside the switch leaves only the switch, so this flag is what stops the loop.
    bool ended = false;
    while (i < text.size() && !ended) {
        const STag* tag = nullptr;
        if (text[i] == '<') {
            for (const STag& candidate : Tags())
                if (MatchesNoCase(text, i, candidate.name)) {
                    tag = &candidate;
                    break;
                }
        }
        if (!tag) {
            if (result.size() >= capacity) break;
            result += text[i++];
            continue;
        }
        const std::size_t room = capacity > result.size() ? capacity - result.size() : 0;
        i += std::strlen(tag->name);
        switch (tag->kind) {
            case ETagKind::Value: {
                const std::string value = tag->value(*this);
                // A value is not cut: with a capacity of 127, 120 characters written and a
                // 10-character name, the result ends at 120.
                if (value.size() > room) {
                    ended = true;
                    break;
                }
                result += value;
                break;
            }
            case ETagKind::Date: {
                // The check goes by the fixed room: with 9 characters left, even "1/2/2026" with
                // its 8 is refused and the text ends.
                if (room < tag->dateRoom) {
                    ended = true;
                    break;
                }
                result += CutText(tag->value(*this), room);
                break;
            }
            case ETagKind::Conditional: {
                // The body runs to the first '>', or to the end of the text when there is none, so
                // it cannot hold another tag: "<DRAFT?<DATE>>" has the body "<DATE", and the
                // second '>' follows as plain text.
                const std::size_t close = text.find('>', i);
                const std::string body =
                    text.substr(i, close == std::string::npos ? std::string::npos : close - i);
                i = close == std::string::npos ? text.size() : close + 1;
                if ((m_dwStatus & tag->statusBit) == 0) break;
                if (body.size() > room) {
                    ended = true;
                    break;
                }
                result += body;
                break;
            }
            case ETagKind::Object: {
                // Tags are counted in text order, the numbering ExtractObjects gives the pieces it
                // cuts out, so the two must stay in step. Header, footer, note and splash texts
                // pass kind 0, for which an object tag ends the text.
                const STXAuxObject* object = FindObject(kind, objectIndex++);
                if (kind == 0 || !object) {
                    ended = true;
                    break;
                }
                // Growing the capacity keeps the room for the rest of the text: from capacity 100
                // with 40 written, a 500-byte object gives 601 with 540 written, so 60 left
                // becomes 61.
                capacity += object->m_data.size() + 1;
                result.append(object->m_data.begin(), object->m_data.end());
                break;
            }
        }
    }
    text = std::move(result);
    return text.size();
}

// Tag values come from this record, so a separate target receives only the texts to fill in and
// the job number. When both are the same record, its own tags are replaced for good and a later
// call cannot refresh them.
bool CTXAuxData::InstantiateFieldsInto(CTXAuxData& target, const CHdrFtr* profile) const {
    // The RTF copies get room for the values their tags expand to.
    constexpr std::size_t kExtraRoom = 2048;
    if (&target != this) {
        target.m_hdrFtr = m_hdrFtr;
        target.m_strDocLevelNote = m_strDocLevelNote;
        target.m_strSplashText = m_strSplashText;
        target.m_coverPageRTF = m_coverPageRTF;
        target.m_errataSheetRTF = m_errataSheetRTF;
        target.m_witnessCertificateRTF = m_witnessCertificateRTF;
        target.m_emailTextRTF = m_emailTextRTF;
        target.m_strJobNumber = m_strJobNumber;
    }
    // Room is added before any text is expanded: a 3000-character text gets a capacity of at least
    // 5049, one of it for the closing NUL. An absent text keeps capacity 0 and stays absent.
    for (EThemeRtf kind : {EThemeRtf::CoverPage, EThemeRtf::ErrataSheet, EThemeRtf::WitnessCertificate,
                           EThemeRtf::EmailText}) {
        const STXRtfText& own = RtfOf(kind);
        STXRtfText& copy = target.RtfOf(kind);
        if (own.IsPresent()) copy.capacity = std::max(copy.capacity, own.text.size() + 1 + kExtraRoom);
    }

    for (int line = 0; line < 4; ++line) {
        // The profile's lines go in first, so the tags in them are replaced too.
        if (profile)
            target.m_hdrFtr.SetLine(line, profile->GetLeft(line), profile->GetCenter(line),
                                    profile->GetRight(line));
        for (std::string* text : {&target.m_hdrFtr.m_strLeft[line], &target.m_hdrFtr.m_strCenter[line],
                                  &target.m_hdrFtr.m_strRight[line]}) {
            std::size_t room = SHdrFtr::kTextRoom;
            InstantiateFields(*text, room, 0);
        }
    }
    std::size_t noteRoom = kNoteRoom;
    InstantiateFields(target.m_strDocLevelNote, noteRoom, 0);
    std::size_t splashRoom = kSplashRoom;
    InstantiateFields(target.m_strSplashText, splashRoom, 0);

    for (EThemeRtf kind : {EThemeRtf::CoverPage, EThemeRtf::ErrataSheet, EThemeRtf::WitnessCertificate,
                           EThemeRtf::EmailText}) {
        STXRtfText& rtf = target.RtfOf(kind);
        // Without this test a capacity of 0 would wrap around in the subtraction below.
        if (!rtf.IsPresent()) continue;
        std::size_t room = rtf.capacity - 1;
        InstantiateFields(rtf.text, room, ObjectKindOf(kind));
        // The room comes back larger by any inserted objects; the one added here restores the NUL
        // taken off above.
        rtf.capacity = room + 1;
    }
    return true;
}
