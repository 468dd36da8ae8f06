/*
 * Pulls numbers out of XML attribute and element text and tidies that text. Input that does not
 * fit gives 0 or a short count rather than an error. Decimal, PrefixedId and ScanNumbers share one
 * digit reader, which advances a position in the text, so a format with several numbers resumes
 * where the last one ended. Nothing is kept between calls.
 */
#include "importlib/readers/xml/XmlReadHelpers.h"

#include <cctype>
#include <cstdint>

namespace xmlimport {

namespace {

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Reads a number at `pos` (blanks, sign, at most `width` digits when width > 0); false when
// there is no digit.
bool readNumber(const std::string& text, std::size_t& pos, int width, int& value) {
    while (pos < text.size() && isSpace(text[pos])) ++pos;
    std::size_t p = pos;
    bool negative = false;
    int used = 0;
    if (p < text.size() && (text[p] == '-' || text[p] == '+')) {
        negative = text[p] == '-';
        ++p;
        // The sign uses up part of the width, as in scanf: with width 2, "-12" reads as -1.
        ++used;
    }
    std::int64_t magnitude = 0;
    bool any = false;
    while (p < text.size() && isDigit(text[p]) && (width <= 0 || used < width)) {
        // Accumulation stops once the value is past 32 bits, so a run of digits of any length
        // stays within 64 bits. The remaining digits are still consumed, and the clamp below sets
        // the result.
        if (magnitude <= 2147483648LL) magnitude = magnitude * 10 + (text[p] - '0');
        any = true;
        ++p;
        ++used;
    }
    if (!any) return false;
    if (negative) magnitude = -magnitude;
    if (magnitude > 2147483647LL) magnitude = 2147483647LL;
    if (magnitude < -2147483648LL) magnitude = -2147483648LL;
    value = static_cast<int>(magnitude);
    pos = p;
    return true;
}

}  // namespace

int Decimal(const std::string& text) {
    std::size_t pos = 0;
    int value = 0;
    return readNumber(text, pos, 0, value) ? value : 0;
}

int PrefixedId(const std::string& text) {
    return text.size() > 3 ? Decimal(text.substr(3)) : 0;
}

int ScanNumbers(const std::string& text, const char* format, int* values, int count) {
    std::size_t pos = 0;
    int read = 0;
    for (const char* f = format; *f; ++f) {
        if (*f == '%') {
            ++f;
            int width = 0;
            while (isDigit(*f)) width = width * 10 + (*f++ - '0');
            // A conversion other than d, a format that ends in "%" or a full output array ends the
            // scan. Returning here also keeps the loop from stepping past the format's terminator.
            if (*f != 'd' || read >= count) return read;
            if (!readNumber(text, pos, width, values[read])) return read;
            ++read;
        } else if (isSpace(*f)) {
            while (pos < text.size() && isSpace(text[pos])) ++pos;
        } else {
            if (pos >= text.size() || text[pos] != *f) return read;
            ++pos;
        }
    }
    return read;
}

std::string Trimmed(const std::string& text) {
    std::size_t first = 0, last = text.size();
    while (first < last && isSpace(text[first])) ++first;
    while (last > first && isSpace(text[last - 1])) --last;
    return text.substr(first, last - first);
}

std::string CleanNote(std::string text) {
    const auto replaceAll = [&](const std::string& from) {
        std::string out;
        out.reserve(text.size());
        std::size_t start = 0;
        for (std::size_t at; (at = text.find(from, start)) != std::string::npos; start = at + from.size()) {
            out.append(text, start, at - start);
            out += "\r\n";
        }
        out.append(text, start, std::string::npos);
        text.swap(out);
    };
    // Line feeds go first: in the reverse order "<BR/>\n" would become "\r\n\n" and then "\r\r\n".
    replaceAll("\n\n");
    replaceAll("<BR/>");
    return text;
}

}  // namespace xmlimport
