/*
 * Turns the text values of one key-facts row into typed members, one SetProperty call per mapped
 * column. The property code selects the conversion: length-limited text, a list split at
 * semicolons, a date or a yes/no flag. Text that is too long is still stored, cut to its limit,
 * and the false result serves as a warning. FillPropertyTable supplies the codes and display names
 * that columns can be mapped to.
 */
#include "wizardlib/records/KeyfactImportData.h"

#include <cstddef>

#include "wizardlib/records/WizardStrings.h"

namespace {

// Tokenizes at ';' as the framework does: separators at either end or next to each other give
// no token. Each token is trimmed of spaces and cut to `limit`; the cut tokens are collected.
bool storeList(const std::string& value, std::size_t limit, CKeyfactImportData::Entries& list,
               std::string& error) {
    std::vector<std::string> cut;
    std::size_t pos = 0;
    while (pos < value.size()) {
        const std::size_t start = value.find_first_not_of(';', pos);
        if (start == std::string::npos) break;
        std::size_t end = value.find(';', start);
        if (end == std::string::npos) end = value.size();
        std::string token = value.substr(start, end - start);
        const std::size_t first = token.find_first_not_of(' ');
        // A token of spaces only becomes an empty entry: "a; ;b" stores three entries, whereas
        // "a;;b" stores two.
        token = first == std::string::npos ? std::string()
                                           : token.substr(first, token.find_last_not_of(' ') - first + 1);
        if (token.size() > limit) {
            // The full text is kept for the message before the entry is shortened.
            cut.push_back(token);
            token.resize(limit);
        }
        list.emplace_back(token, false);
        // The position stays on the separator, which the next search skips.
        pos = end;
    }
    if (cut.empty()) return true;
    std::string joined;
    for (std::size_t i = 0; i < cut.size(); ++i) joined += (i ? ", " : "") + cut[i];
    error = "String was truncated " + joined + ".";
    return false;
}

// The limit counts bytes, and a value of exactly that length passes uncut.
bool storeText(const std::string& value, std::size_t limit, std::string& target, std::string& error) {
    target = value;
    if (value.size() <= limit) return true;
    target.resize(limit);
    error = "String was truncated " + value + ".";
    return false;
}

}  // namespace

CKeyfactImportData::CKeyfactImportData() = default;
CKeyfactImportData::CKeyfactImportData(const CKeyfactImportData&) = default;
CKeyfactImportData& CKeyfactImportData::operator=(const CKeyfactImportData&) = default;
CKeyfactImportData::~CKeyfactImportData() = default;

bool CKeyfactImportData::SetProperty(KEYFACTIMPORTPROPERTIES code, const std::string& value,
                                     std::string& error) {
    switch (code) {
        case KF_TITLE:
            // Set even when the value is empty or gets cut.
            m_titleSet = true;
            return storeText(value, 255, m_title, error);
        case KF_DESCRIPTION:
            return storeText(value, 4000, m_description, error);
        case KF_CHARACTERS:
            // Lists are appended to, so a second column mapped to the same property adds its
            // entries, while a second title or description replaces the first.
            return storeList(value, 255, m_characters, error);
        case KF_ISSUES:
            return storeList(value, 125, m_issues, error);
        case KF_FULLTEXTSOURCES:
            return storeList(value, 255, m_fullTextSources, error);
        case KF_STARTDATE:
            // A failed parse returns false without touching the error text.
            return m_startDate.ParseDateTime(value);
        case KF_ENDDATE:
            return m_endDate.ParseDateTime(value);
        case KF_UNDISPUTED:
            // The match is case-sensitive and finds the word anywhere: "Yes, agreed" sets the
            // flag, "yes" clears it.
            m_undisputed = value.find("Yes") != std::string::npos;
            return true;
        // KF_UNUSED ends up here too, again without an error text.
        default:
            return false;
    }
}

void CKeyfactImportData::FillPropertyTable(std::vector<KeyfactPropertyRow>& table) {
    // The order here is the order of the table. The numbers are string ids, and an id without a
    // string would give an empty name.
    static constexpr std::pair<KEYFACTIMPORTPROPERTIES, int> kRows[] = {
        {KF_TITLE, 40059},   {KF_DESCRIPTION, 40060}, {KF_CHARACTERS, 40053},      {KF_STARTDATE, 40055},
        {KF_ENDDATE, 40054}, {KF_ISSUES, 40062},      {KF_FULLTEXTSOURCES, 40051}, {KF_UNDISPUTED, 40050}};
    for (const auto& [code, id] : kRows)
        table.push_back(
            std::make_shared<std::pair<KEYFACTIMPORTPROPERTIES, std::string>>(code, WizardString(id)));
}
