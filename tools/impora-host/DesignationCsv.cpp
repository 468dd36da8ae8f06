#include "tools/impora-host/DesignationCsv.h"

#include "foundation/text/LineEnds.h"
#include "platform/text/Cp1252.h"

namespace imporahost {

namespace {

// Whether the bytes are well-formed UTF-8 holding at least one character beyond ASCII.
bool isUtf8Beyond7Bit(std::string_view text) {
    bool beyond = false;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        std::size_t length = 0;
        if (lead >= 0xC2 && lead <= 0xDF)
            length = 2;
        else if (lead >= 0xE0 && lead <= 0xEF)
            length = 3;
        else if (lead >= 0xF0 && lead <= 0xF4)
            length = 4;
        else
            return false;
        if (i + length > text.size()) return false;
        for (std::size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
        beyond = true;
        i += length;
    }
    return beyond;
}

std::string trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// A whole number from 1 to 99999, blanks around it allowed.
bool positiveNumber(const std::string& text, int& out) {
    const std::string digits = trimmed(text);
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

std::vector<std::vector<std::string>> ReadCsvRows(std::string_view text) {
    if (text.size() > kMaxCsvBytes) text = text.substr(0, kMaxCsvBytes);
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    std::string converted;
    if (isUtf8Beyond7Bit(text)) {
        converted = plat::text::utf8ToCp1252(text);
        text = converted;
    }

    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> row;
    std::string current;
    bool quoted = false;
    bool rowHasText = false;
    auto endField = [&] {
        if (row.size() < kMaxCsvFields) row.push_back(current);
        current.clear();
    };
    auto endRow = [&] {
        endField();
        if (rowHasText) rows.push_back(std::move(row));
        row.clear();
        rowHasText = false;
    };
    for (std::size_t i = 0; i < text.size() && rows.size() < kMaxCsvRows; ++i) {
        const char c = text[i];
        if (quoted) {
            if (c != '"') {
                current += c;
            } else if (i + 1 < text.size() && text[i + 1] == '"') {
                current += '"';
                ++i;
            } else {
                quoted = false;
            }
            continue;
        }
        if (c == '"') {
            quoted = true;
            rowHasText = true;
        } else if (c == ',') {
            endField();
            rowHasText = true;
        } else if (IsLineEndByte(static_cast<unsigned char>(c))) {
            // LF, CR LF and CR each end a row.
            i += LineEndLength(text.substr(i, kMaxLineEndLength)) - 1;
            endRow();
        } else {
            current += c;
            if (c != ' ' && c != '\t') rowHasText = true;
        }
    }
    if (rows.size() < kMaxCsvRows && (rowHasText || !current.empty())) endRow();
    return rows;
}

bool ToDesignation(const std::vector<std::string>& fields, SDesignationRecord& record) {
    if (fields.size() < 5) return false;
    int numbers[4] = {};
    for (int i = 0; i < 4; ++i)
        if (!positiveNumber(fields[static_cast<std::size_t>(i) + 1], numbers[i])) return false;
    record.m_strTranscript = trimmed(fields[0]);
    record.m_nStartPage = numbers[0];
    record.m_nStartLine = numbers[1];
    record.m_nEndPage = numbers[2];
    record.m_nEndLine = numbers[3];
    record.m_Items.clear();
    if (fields.size() > 5 && !trimmed(fields[5]).empty()) record.m_Items.push_back({trimmed(fields[5]), 0});
    record.m_strNote = fields.size() > 6 ? trimmed(fields[6]) : std::string();
    record.m_strLabel = record.m_strTranscript + " " + std::to_string(record.m_nStartPage) + ":" +
                        std::to_string(record.m_nStartLine);
    return true;
}

}  // namespace imporahost
