/*
 * Converts text between Windows-1252, UTF-8 and UTF-16 by way of code points, and describes the
 * characters that Windows-1252 cannot hold. One table serves both directions: it is indexed to go
 * from byte to code point and searched to go back, so the two agree. UTF-8 input goes through a
 * single decoder that moves the caller's position on by at least one byte per call, even on bad
 * input, so the loops over it always end. The functions share no mutable state and can be called
 * in any order.
 */
#include "platform/text/Cp1252.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace plat::text {
namespace {

// Code points of 0x80..0x9F; the five unassigned bytes keep their own value.
constexpr char32_t kHighControls[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                        0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                        0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                        0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char32_t codePoint(unsigned char byte) {
    // Outside this range the byte value is the code point. Inside it the table decides: 0x80 gives
    // U+20AC.
    if (byte >= 0x80 && byte <= 0x9F) return kHighControls[byte - 0x80];
    return byte;
}

}  // namespace

char16_t utf16Unit(unsigned char byte) {
    return static_cast<char16_t>(codePoint(byte));
}

namespace {

// -1 when the code point has no Windows-1252 byte.
int byteFor(char32_t cp) {
    // U+0080..U+009F must not pass here, since most of those bytes stand for other characters:
    // U+0080 ends as -1, while U+0081 is found in the table and gives 0x81.
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<int>(cp);
    for (int i = 0; i < 32; ++i)
        if (kHighControls[i] == cp) return 0x80 + i;
    return -1;
}

// Three bytes are enough because the largest code point in the table is U+2122. U+20AC becomes E2
// 82 AC.
void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Decodes one UTF-8 sequence at pos and advances; -1 for an invalid sequence (pos moves
// past its first byte).
long decodeUtf8(std::string_view text, std::size_t& pos) {
    // The caller must ensure pos < text.size(); there is no check for the end here.
    const auto lead = static_cast<unsigned char>(text[pos++]);
    if (lead < 0x80) return lead;
    int extra;
    char32_t cp;
    char32_t minimum;
    if ((lead & 0xE0) == 0xC0) {
        extra = 1, cp = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2, cp = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3, cp = lead & 0x07, minimum = 0x10000;
    } else {
        return -1;
    }
    // A sequence cut off by the end of the text leaves pos just after the lead byte, so the bytes
    // that remain are decoded again on their own.
    if (pos + extra > text.size()) return -1;
    for (int i = 0; i < extra; ++i) {
        const auto next = static_cast<unsigned char>(text[pos + i]);
        // pos has not moved past this byte, so it is read next as a lead: C3 41 gives -1 and then
        // 'A'.
        if ((next & 0xC0) != 0x80) return -1;
        cp = (cp << 6) | (next & 0x3F);
    }
    pos += extra;
    // Overlong forms, surrogates and values above U+10FFFF are refused only after pos has passed
    // the whole sequence: C0 80 gives a single -1.
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return -1;
    return static_cast<long>(cp);
}

}  // namespace

int cp1252Byte(char32_t codePoint) {
    return byteFor(codePoint);
}

std::string cp1252ToUtf8(std::string_view cp1252) {
    std::string out;
    out.reserve(cp1252.size());
    for (char c : cp1252) appendUtf8(out, codePoint(static_cast<unsigned char>(c)));
    return out;
}

std::string utf8ToCp1252(std::string_view utf8, char replacement) {
    std::string out;
    // Each decoding step uses at least one byte and writes exactly one, so the output never
    // outgrows this.
    out.reserve(utf8.size());
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        const long cp = decodeUtf8(utf8, pos);
        // The sign is tested before the cast, which would turn -1 into a huge code point.
        const int byte = cp < 0 ? -1 : byteFor(static_cast<char32_t>(cp));
        out += byte < 0 ? replacement : static_cast<char>(byte);
    }
    return out;
}

bool fitsCp1252(std::string_view utf8) {
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        const long cp = decodeUtf8(utf8, pos);
        if (cp < 0 || byteFor(static_cast<char32_t>(cp)) < 0) return false;
    }
    return true;
}

std::string characterName(char32_t codePoint, bool withName) {
    char code[16];
    std::snprintf(code, sizeof code, "U+%04lX", static_cast<unsigned long>(codePoint));
    std::string name = code;
    if (!withName) return name;
    // The names are ASCII; a character without one (unassigned, private use) keeps its code.
    char unicodeName[128];
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length = u_charName(static_cast<UChar32>(codePoint), U_UNICODE_CHAR_NAME, unicodeName,
                                      sizeof unicodeName, &status);
    // A name that exactly fills the buffer counts as success but has no terminator, hence the
    // length test and the copy by length.
    if (U_SUCCESS(status) && length > 0 && length < static_cast<int32_t>(sizeof unicodeName))
        name += " " + std::string(unicodeName, static_cast<std::size_t>(length));
    return name;
}

std::string charactersOutsideCp1252(std::string_view utf8, bool withNames) {
    std::vector<std::string> named;
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        // decodeUtf8 moves pos, so the start is kept to report the offending byte.
        const std::size_t at = pos;
        const long cp = decodeUtf8(utf8, pos);
        if (cp >= 0 && byteFor(static_cast<char32_t>(cp)) >= 0) continue;
        std::string name;
        if (cp < 0) {
            char code[32];
            std::snprintf(code, sizeof code, "invalid byte 0x%02X", static_cast<unsigned char>(utf8[at]));
            name = code;
        } else {
            name = characterName(static_cast<char32_t>(cp), withNames);
        }
        // Duplicates are dropped by their finished text, which keeps the order of first
        // appearance.
        if (std::find(named.begin(), named.end(), name) == named.end()) named.push_back(std::move(name));
    }
    std::string out;
    for (const std::string& name : named) out += (out.empty() ? "" : ", ") + name;
    return out;
}

std::string utf16ToCp1252(std::u16string_view units) {
    // Most text is ASCII, which is the same in both.
    std::size_t ascii = 0;
    while (ascii < units.size() && units[ascii] < 0x80) ++ascii;
    std::string out(units.begin(), units.begin() + static_cast<std::ptrdiff_t>(ascii));
    if (ascii == units.size()) return out;
    std::string utf8;
    utf8.reserve(units.size() - ascii);
    for (std::size_t i = ascii; i < units.size(); ++i) {
        char32_t cp = units[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
            units[i + 1] <= 0xDFFF) {
            // Each surrogate carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            // An unpaired surrogate is replaced before encoding, since decodeUtf8 would refuse its
            // UTF-8 form.
            cp = '?';
        }
        if (cp < 0x80) {
            utf8.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            utf8.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            utf8.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            utf8.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            utf8.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            utf8.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            utf8.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            utf8.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            utf8.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            utf8.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    out += utf8ToCp1252(utf8);
    return out;
}

}  // namespace plat::text
