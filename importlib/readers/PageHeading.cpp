#include "importlib/readers/PageHeading.h"

#include <strings.h>

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// Digits, with commas between groups as the tokenizer reads them ("20,000"), of a value that
// fits an int; `at` moves past them.
bool readNumber(std::string_view line, std::size_t& at, long long& value) {
    const std::size_t start = at;
    value = 0;
    while (at < line.size() &&
           ((line[at] >= '0' && line[at] <= '9') || (line[at] == ',' && at > start && at + 1 < line.size() &&
                                                     line[at + 1] >= '0' && line[at + 1] <= '9'))) {
        if (line[at] != ',') value = value * 10 + (line[at] - '0');
        if (value > 2147483647LL) return false;
        ++at;
    }
    return at > start;
}

bool readWord(std::string_view line, std::size_t& at, const char* word, std::size_t length) {
    if (line.size() - at < length || strncasecmp(line.data() + at, word, length) != 0) return false;
    at += length;
    return true;
}

// At least one blank; `at` moves past them all.
bool readBlanks(std::string_view line, std::size_t& at) {
    const std::size_t start = at;
    while (at < line.size() && isBlank(line[at])) ++at;
    return at > start;
}

}  // namespace

bool ReadPageHeading(std::string_view line, int& number, int& indent) {
    std::size_t at = 0;
    readBlanks(line, at);
    const std::size_t first = at;
    long long value = 0;
    if (!readWord(line, at, "page", 4) || !readBlanks(line, at) || !readNumber(line, at, value) || value < 1)
        return false;
    std::size_t end = at;
    if (readBlanks(line, end) && readWord(line, end, "of", 2)) {
        long long total = 0;
        if (!readBlanks(line, end) || !readNumber(line, end, total)) return false;
        at = end;
    }
    readBlanks(line, at);
    if (at != line.size()) return false;
    number = static_cast<int>(value);
    indent = static_cast<int>(first);
    return true;
}
