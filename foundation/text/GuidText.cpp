/*
 * Converts GUIDs to and from their 36-character text. Reading works at fixed offsets, so the
 * length is checked before any digit is read.
 */
#include "foundation/text/GuidText.h"

#include <cstdio>
#include <cstring>

namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Reads `count` hexadecimal digits; false when one is not a digit.
bool readHex(const char* text, int count, std::uint32_t& value) {
    value = 0;
    for (int i = 0; i < count; ++i) {
        const int digit = hexDigit(text[i]);
        if (digit < 0) return false;
        // Each digit shifts the earlier ones up by four bits: "1F" gives 1, then 16 + 15 = 31.
        // Eight digits exactly fill the 32 bits.
        value = value << 4 | static_cast<std::uint32_t>(digit);
    }
    return true;
}

}  // namespace

void GuidToString(const GUID& id, char* text) {
    // The limit of 37 is 36 characters and the terminating zero. The first two bytes of data4 form
    // the fourth group, the other six the last.
    std::snprintf(text, 37, "%8.8X-%4.4X-%4.4X-%2.2X%2.2X-%2.2X%2.2X%2.2X%2.2X%2.2X%2.2X", id.data1, id.data2,
                  id.data3, id.data4[0], id.data4[1], id.data4[2], id.data4[3], id.data4[4], id.data4[5],
                  id.data4[6], id.data4[7]);
}

bool GuidFromString(const char* text, GUID& id) {
    if (!text || std::strlen(text) != 36) return false;
    // Parsing goes into a local value, so a failure halfway leaves the caller's id unchanged.
    GUID parsed;
    std::uint32_t value = 0;
    if (!readHex(text, 8, parsed.data1)) return false;
    // Offsets 9 and 14 start the second and third groups, one past the separators at 8 and 13.
    if (!readHex(text + 9, 4, value)) return false;
    parsed.data2 = static_cast<std::uint16_t>(value);
    if (!readHex(text + 14, 4, value)) return false;
    parsed.data3 = static_cast<std::uint16_t>(value);
    // The last 16 digits are the eight bytes in order; character 23 is a hyphen.
    static constexpr int kBytePositions[8] = {19, 21, 24, 26, 28, 30, 32, 34};
    for (int i = 0; i < 8; ++i) {
        if (!readHex(text + kBytePositions[i], 2, value)) return false;
        parsed.data4[i] = static_cast<std::uint8_t>(value);
    }
    id = parsed;
    return true;
}
