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

bool ReadPageHeading(std::string_view line, int& number, SPageHeadingSpan& span) {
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
    const std::size_t last = at;
    readBlanks(line, at);
    if (at != line.size()) return false;
    number = static_cast<int>(value);
    span.indent = static_cast<int>(first);
    span.width = static_cast<int>(last - first);
    return true;
}

bool SPageHeadingLook::Matches(const SPageHeadingSpan& heading, bool nextBlank) const {
    // A heading keeps its place whatever the width of its number: set at the left it starts in
    // the same column, set at the right it ends in the same column, centred its middle stays (each
    // give or take two columns, as a typist's spacing varies).
    const auto near = [](int a, int b, int slack) { return a >= b - slack && a <= b + slack; };
    const bool placed = near(heading.indent, span.indent, 2) || near(heading.End(), span.End(), 2) ||
                        near(heading.indent + heading.End(), span.indent + span.End(), 4);
    return known && placed && (!blankAfter || nextBlank);
}

std::string PageHeadingsOutOfSequence(int printed, int after) {
    return "The page headings are out of sequence: \"Page " + std::to_string(printed) + "\" follows \"Page " +
           std::to_string(after) + "\". Each page is imported as printed, with the number printed on it.";
}
