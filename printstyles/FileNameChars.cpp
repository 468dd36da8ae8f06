/*
 * Tests single characters for use in a name and rewrites whole texts, one underscore per replaced
 * byte, so the length stays.
 */
#include "printstyles/FileNameChars.h"

#include <cstring>

bool IsRefusedNameChar(char c, bool allowAmpersand) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '\b') return false;
    if (u < 32 || u == 127) return true;
    if (c == '&') return !allowAmpersand;
    // The search would also match a zero character, but the control test has already returned for
    // it.
    return std::strchr("!\"#*/:<>?\\|", c) != nullptr;
}

std::string MakeFileNameSafe(const std::string& text, bool allowAmpersand) {
    std::string out = text;
    for (char& c : out) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 32 || (c != '\0' && std::strchr("\"!#*/:<>?\\|", c) != nullptr) ||
            (c == '&' && !allowAmpersand))
            c = '_';
    }
    return out;
}
