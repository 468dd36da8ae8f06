#include "foundation/text/StringHelpers.h"

#include <algorithm>
#include <cstdio>

std::string FormatZeroPadded(long value, int width) {
    // The field width is given as an argument rather than spliced into the format as one
    // digit, so a width outside 1-9 pads correctly instead of breaking the format.
    char text[64];
    std::snprintf(text, sizeof text, "%0*ld", std::clamp(width, 0, 40), value);
    return text;
}

void SplitToArray(const std::string& text, const std::string& delimiters, std::vector<std::string>& out) {
    out.clear();
    std::string::size_type start = text.find_first_not_of(delimiters);
    while (start != std::string::npos) {
        const std::string::size_type end = text.find_first_of(delimiters, start);
        out.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        start = end == std::string::npos ? end : text.find_first_not_of(delimiters, end);
    }
}
