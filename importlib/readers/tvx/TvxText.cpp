/*
 * Reads numbers and words out of strings by index, checking the length before each character, so
 * that text ending early gives 0 or a shorter list.
 */
#include "importlib/readers/tvx/TvxText.h"

#include <algorithm>
#include <climits>

namespace tvxtext {

namespace {

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// A number at `pos` (white space, sign, digits), clamped to the 64-bit range; false without digits.
bool ReadNumber(const std::string& text, std::size_t& pos, long long& value) {
    std::size_t p = pos;
    while (p < text.size() && IsSpace(text[p])) ++p;
    bool negative = false;
    // A sign is consumed whichever it is; one with no digit after it fails the next check.
    if (p < text.size() && (text[p] == '-' || text[p] == '+')) negative = text[p++] == '-';
    if (p >= text.size() || !IsDigit(text[p])) return false;
    unsigned long long magnitude = 0;
    const unsigned long long limit = static_cast<unsigned long long>(LLONG_MAX) + 1;
    for (; p < text.size() && IsDigit(text[p]); ++p)
        magnitude = std::min(magnitude * 10 + static_cast<unsigned>(text[p] - '0'), limit);
    if (negative)
        value = magnitude >= limit ? LLONG_MIN : -static_cast<long long>(magnitude);
    else
        value = static_cast<long long>(std::min(magnitude, limit - 1));
    // Set only on success, so a failed read leaves the caller's position and value as they were.
    pos = p;
    return true;
}

}  // namespace

long long Decimal64(const std::string& text) {
    std::size_t pos = 0;
    long long value = 0;
    return ReadNumber(text, pos, value) ? value : 0;
}

std::vector<std::string> SplitAtBlanks(const std::string& text) {
    std::vector<std::string> parts;
    std::size_t at = 0;
    while (at < text.size()) {
        // Only the space separates: a tab stays inside its part.
        const std::size_t begin = text.find_first_not_of(' ', at);
        if (begin == std::string::npos) break;
        // The last part has no blank after it; the minimum turns npos into the text's end.
        const std::size_t end = std::min(text.find(' ', begin), text.size());
        parts.push_back(text.substr(begin, end - begin));
        at = end;
    }
    return parts;
}

}  // namespace tvxtext
