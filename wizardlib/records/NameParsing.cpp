/*
 * Splits a person's name into first and last name, on top of small tokenizing and trimming
 * helpers. A comma puts the last name in front, otherwise a space puts it at the end, and a single
 * word counts as the last name. Both parts are trimmed at the end, whichever branch filled them.
 */
#include "wizardlib/records/NameParsing.h"

#include <cctype>
#include <cstring>
#include <string>

#include "bundle/model/ItemDataGroupDlgFn.h"

namespace wizard {

namespace {
bool isWhite(char c) {
    const unsigned char byte = static_cast<unsigned char>(c);
    // The cast keeps a negative char from reaching isspace, where it would be undefined behaviour.
    return byte < 128 && std::isspace(byte);
}
}  // namespace

int Split(const TZFC::LString& text, const char* separators, std::vector<TZFC::LString>& tokens) {
    tokens.clear();
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t start = text.find_first_not_of(separators, pos);
        if (start == std::string::npos) break;
        std::size_t end = text.find_first_of(separators, start);
        if (end == std::string::npos) end = text.size();
        tokens.emplace_back(text.substr(start, end - start));
        pos = end;
    }
    return static_cast<int>(tokens.size());
}

void TrimLeft(TZFC::LString& text) {
    std::size_t n = 0;
    while (n < text.size() && isWhite(text[n])) ++n;
    text.erase(0, n);
}

void TrimRight(TZFC::LString& text) {
    std::size_t n = text.size();
    while (n > 0 && isWhite(text[n - 1])) --n;
    text.erase(n);
}

}  // namespace wizard

// The outputs are cleared before the name is read, so neither may be the same object as the name.
void ICharacterCache::ParseNameString(const TZFC::LString& name, TZFC::LString& first, TZFC::LString& last) {
    first.clear();
    last.clear();
    LogLine(("ParseNameString name:" + name).c_str());
    std::vector<TZFC::LString> tokens;
    if (name.find(',') != std::string::npos) {
        LogLine("ParseNameString found comma format");
        // A name made of commas only gives no token and leaves both names empty.
        if (wizard::Split(name, ",", tokens) > 0) {
            last = tokens.front();
            // Later commas go back into the first name: "Smith, John, Jr" gives last "Smith" and
            // first "John, Jr" once trimmed.
            for (std::size_t i = 1; i < tokens.size(); ++i) {
                if (i > 1) first += ",";
                first += tokens[i];
            }
        }
    } else if (name.find(' ') != std::string::npos) {
        LogLine("ParseNameString found space format");
        if (wizard::Split(name, " ", tokens) > 0) {
            last = tokens.back();
            // "Mary Ann Lee" gives first "Mary Ann" and last "Lee"; runs of spaces shrink to one.
            for (std::size_t i = 0; i + 1 < tokens.size(); ++i) {
                if (i > 0) first += " ";
                first += tokens[i];
            }
        }
    } else {
        last = name;
    }
    wizard::TrimLeft(first);
    wizard::TrimRight(first);
    wizard::TrimLeft(last);
    wizard::TrimRight(last);
    LogLine(("ParseNameString first:" + first + " last:" + last).c_str());
}
