/*
 * Turns the bytes of a comma-separated file into designation records in two steps. ReadCsvRows
 * converts the whole text to Windows-1252 and splits it into rows in one pass, carrying the quote
 * state from line to line; ToDesignation then judges one row at a time. Neither keeps state
 * between calls, so a caller can still use the raw fields of a row that is no designation.
 */
#include "tools/impora-host/DesignationCsv.h"

#include "foundation/text/LineEnds.h"
#include "foundation/text/TextEncoding.h"

namespace imporahost {

namespace {

std::string trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// A whole number from 1 to 99999, blanks around it allowed.
bool positiveNumber(const std::string& text, int& out) {
    const std::string digits = trimmed(text);
    // Five digits at most keep the value far from overflow. Leading zeros count: "00012" gives 12,
    // while "000012" is refused.
    if (digits.empty() || digits.size() > 5) return false;
    int value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    if (value < 1) return false;
    out = value;
    return true;
}

}  // namespace

std::vector<std::vector<std::string>> ReadCsvRows(std::string_view bytes, std::string* refusal,
                                                  const std::string& name) {
    std::string text, refused;
    const bool kept = UserTextToCp1252(bytes, text, refused, name);
    // Set before the outcome is looked at, so the caller's string is replaced whether or not the
    // text was kept.
    if (refusal != nullptr) *refusal = refused;
    if (!kept) return {};
    // Cut after it is read, so that the cut never falls inside a character.
    if (text.size() > kMaxCsvBytes) text.resize(kMaxCsvBytes);

    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> row;
    std::string current;
    bool quoted = false;
    bool rowHasText = false;
    auto endField = [&] {
        // Fields past the limit are dropped, but the text is still cleared so that it does not run
        // into the next field.
        if (row.size() < kMaxCsvFields) row.push_back(current);
        current.clear();
    };
    auto endRow = [&] {
        endField();
        if (rowHasText) rows.push_back(std::move(row));
        row.clear();
        rowHasText = false;
    };
    // Line by line; a line end inside double quotes belongs to the field, as the file has it.
    std::string_view line;
    for (std::size_t pos = 0; rows.size() < kMaxCsvRows && NextTextLine(text, pos, line);) {
        for (std::size_t i = 0; i < line.size(); ++i) {
            const char c = line[i];
            if (quoted) {
                if (c != '"') {
                    current += c;
                } else if (i + 1 < line.size() && line[i + 1] == '"') {
                    current += '"';
                    ++i;
                } else {
                    quoted = false;
                }
                continue;
            }
            // A quote opens quoting anywhere in a field: ab"c,d"e becomes abc,de. It also marks
            // the row as used, so a line holding only "" gives a row with one empty field.
            if (c == '"') {
                quoted = true;
                rowHasText = true;
            } else if (c == ',') {
                endField();
                rowHasText = true;
            } else {
                current += c;
                if (c != ' ' && c != '\t') rowHasText = true;
            }
        }
        // Offset in the text where the line's content stops; pos is already past its line end. For
        // "a", CR, LF at the start, lineEnd is 1 and pos is 3, so an open quote takes both end
        // bytes unchanged.
        const std::size_t lineEnd = static_cast<std::size_t>(line.data() - text.data()) + line.size();
        if (quoted)
            current.append(text, lineEnd, pos - lineEnd);
        else if (pos > lineEnd)
            endRow();
    }
    // The last row may lack a line end, or its quote may never close; it is finished here.
    if (rows.size() < kMaxCsvRows && (rowHasText || !current.empty())) endRow();
    return rows;
}

bool ToDesignation(const std::vector<std::string>& fields, SDesignationRecord& record) {
    if (fields.size() < 5) return false;
    // All four numbers are parsed aside before the record is touched, so a refused row changes
    // nothing in it.
    int numbers[4] = {};
    for (int i = 0; i < 4; ++i)
        if (!positiveNumber(fields[static_cast<std::size_t>(i) + 1], numbers[i])) return false;
    record.m_strTranscript = trimmed(fields[0]);
    record.m_nStartPage = numbers[0];
    record.m_nStartLine = numbers[1];
    record.m_nEndPage = numbers[2];
    record.m_nEndLine = numbers[3];
    record.m_Items.clear();
    // The id 0 is provisional: DesignationsHost replaces it with the id it gives the type's name.
    if (fields.size() > 5 && !trimmed(fields[5]).empty()) record.m_Items.push_back({trimmed(fields[5]), 0});
    record.m_strNote = fields.size() > 6 ? trimmed(fields[6]) : std::string();
    record.m_strLabel = record.m_strTranscript + " " + std::to_string(record.m_nStartPage) + ":" +
                        std::to_string(record.m_nStartLine);
    return true;
}

}  // namespace imporahost
