/*
 * Formats text in the manner of printf into strings sized to fit. formatOnce lets scanFormat walk
 * the arguments for an upper bound of the length and a respelled format, then has the C library
 * write the text once into a buffer of that size. LString::Format keeps the result, and
 * FormatShort copies it into a caller's small buffer or refuses it.
 */
#include "foundation/tzfc/TzfcString.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <vector>

namespace {

// The result of scanning a format: the same format in the C library's own spelling and an
// upper bound of the characters it produces with the given arguments.
struct ScannedFormat {
    std::string format;
    std::size_t maxLength = 0;
};

enum class Size { Default, Char, Short, Long, LongLong, LongDouble, SizeT, IntMax, PtrDiff };

// Bounds the digits before the decimal point. The logarithm cut to an integer is one less than the
// digit count, and a further one allows for rounding up: 999.9 gives 2 + 2 = 4, enough for "1000".
std::size_t fixedPointDigits(long double value) {
    if (std::isnan(value) || std::isinf(value)) return 8;
    long double magnitude = std::fabs(value);
    return magnitude < 1 ? 1 : static_cast<std::size_t>(std::log10(magnitude)) + 2;
}

// Walks the format and a copy of the arguments once, allowing for each conversion its width,
// precision and the largest text it can produce, so that one formatting call always fits.
ScannedFormat scanFormat(const char* format, va_list args) {
    ScannedFormat out;
    const char* p = format;
    while (*p) {
        if (*p != '%') {
            out.format += *p++;
            ++out.maxLength;
            continue;
        }
        std::string spec = "%";
        ++p;
        if (*p == '%') {
            out.format += "%%";
            ++out.maxLength;
            ++p;
            continue;
        }
        while (*p && std::strchr("-+ #0'", *p)) spec += *p++;
        std::size_t width = 0;
        if (*p == '*') {
            int w = va_arg(args, int);
            // A negative width from an argument means left alignment in a field of that size, so
            // -12 counts as 12.
            width = static_cast<std::size_t>(w < 0 ? -static_cast<long>(w) : w);
            spec += *p++;
        } else {
            while (*p >= '0' && *p <= '9')
                width = width * 10 + static_cast<std::size_t>(*p - '0'), spec += *p++;
        }
        bool hasPrecision = false;
        std::size_t precision = 0;
        if (*p == '.') {
            hasPrecision = true;
            spec += *p++;
            if (*p == '*') {
                int pr = va_arg(args, int);
                // A negative precision from an argument counts as none given, so %f goes back to 6
                // decimals.
                if (pr < 0)
                    hasPrecision = false;
                else
                    precision = static_cast<std::size_t>(pr);
                spec += *p++;
            } else {
                while (*p >= '0' && *p <= '9')
                    precision = precision * 10 + static_cast<std::size_t>(*p - '0'), spec += *p++;
            }
        }
        Size size = Size::Default;
        if (std::strncmp(p, "I64", 3) == 0)
            size = Size::LongLong, p += 3, spec += "ll";
        else if (std::strncmp(p, "I32", 3) == 0)
            p += 3;
        else if (*p == 'I')
            size = Size::SizeT, ++p, spec += 'z';
        else if (std::strncmp(p, "hh", 2) == 0)
            size = Size::Char, p += 2, spec += "hh";
        else if (std::strncmp(p, "ll", 2) == 0)
            size = Size::LongLong, p += 2, spec += "ll";
        else if (*p == 'h')
            size = Size::Short, spec += *p++;
        else if (*p == 'l')
            size = Size::Long, spec += *p++;
        else if (*p == 'L')
            size = Size::LongDouble, spec += *p++;
        else if (*p == 'z')
            size = Size::SizeT, spec += *p++;
        else if (*p == 'j')
            size = Size::IntMax, spec += *p++;
        else if (*p == 't')
            size = Size::PtrDiff, spec += *p++;
        char conversion = *p;
        // A format that ends inside a conversion loses that piece: "50%" prints as 50.
        if (!conversion) break;
        spec += *p++;
        std::size_t length = 0;
        switch (conversion) {
            case 'd':
            case 'i':
            case 'u':
            case 'o':
            case 'x':
            case 'X':
            case 'c':
                // Each argument must be taken with the type it was passed as, or the ones after it
                // are misread. Types shorter than int arrive as int, so h and hh need no case of
                // their own.
                if (size == Size::LongLong)
                    (void)va_arg(args, long long);
                else if (size == Size::Long)
                    (void)va_arg(args, long);
                else if (size == Size::SizeT)
                    (void)va_arg(args, std::size_t);
                else if (size == Size::IntMax)
                    (void)va_arg(args, intmax_t);
                else if (size == Size::PtrDiff)
                    (void)va_arg(args, std::ptrdiff_t);
                else
                    (void)va_arg(args, int);
                // A 64-bit number has at most 22 digits, in octal, which leaves room for a sign or
                // prefix; a precision can ask for more leading zeros.
                length = 32 + precision;
                break;
            case 'f':
            case 'F': {
                long double value =
                    size == Size::LongDouble ? va_arg(args, long double) : va_arg(args, double);
                // The last 8 leave room for the sign and the point: 1234.5 with %.2f is allowed 5
                // + 2 + 8 = 15, and "1234.50" takes 7.
                length = fixedPointDigits(value) + (hasPrecision ? precision : 6) + 8;
                break;
            }
            case 'e':
            case 'E':
            case 'g':
            case 'G':
            case 'a':
            case 'A':
                if (size == Size::LongDouble)
                    (void)va_arg(args, long double);
                else
                    (void)va_arg(args, double);
                length = 128 + precision;
                break;
            case 's': {
                if (size == Size::Long) {
                    const wchar_t* text = va_arg(args, const wchar_t*);
                    // Wide text is converted on output, and one character can become up to
                    // MB_LEN_MAX bytes.
                    length = (text ? std::wcslen(text) : 6) * MB_LEN_MAX;
                } else {
                    const char* text = va_arg(args, const char*);
                    length = text ? std::strlen(text) : 6;  // "(null)"
                }
                // Precision only lowers the bound. The length was measured up to the terminating
                // NUL, so the text needs one even with %.3s.
                if (hasPrecision && precision < length) length = precision;
                break;
            }
            case 'p':
                (void)va_arg(args, void*);
                length = 32;
                break;
            case 'n':
                (void)va_arg(args, int*);
                break;
            default:
                length = spec.size();
                break;
        }
        // Width is a minimum, not a limit: "abc" counts 40 with %40s but 3 with %2s.
        out.maxLength += std::max(length, width);
        out.format += spec;
    }
    return out;
}

std::string formatOnce(const char* format, va_list args) {
    if (!format) return {};
    // Scanning uses up the list it is given, so it gets a copy and args still stands at the first
    // argument for vsnprintf.
    va_list scan;
    va_copy(scan, args);
    ScannedFormat scanned = scanFormat(format, scan);
    va_end(scan);
    std::string text(scanned.maxLength + 1, '\0');
    int written = std::vsnprintf(text.data(), text.size(), scanned.format.c_str(), args);
    // An error from vsnprintf gives an empty string; otherwise the unused room and the NUL are cut
    // off.
    text.resize(written < 0 ? 0
                            : std::min<std::size_t>(static_cast<std::size_t>(written), scanned.maxLength));
    return text;
}

}  // namespace

namespace TZFC {

LString::~LString() = default;

bool LString::Differs(const char* text) const {
    // Null compares as the empty text.
    return compare(text ? text : "") != 0;
}

LString& LString::Format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    // The new text is complete before the old one is replaced, so an argument may point into this
    // same string.
    assign(formatOnce(format, args));
    va_end(args);
    return *this;
}

}  // namespace TZFC

// The destination must have room for 64 characters, NUL included. A text of 63 characters fits and
// its length is returned; one of 64 is not cut but gives an empty destination and -1.
int FormatShort(char* destination, const char* format, ...) {
    constexpr std::size_t kBufferSize = 64;
    va_list args;
    va_start(args, format);
    std::string text = formatOnce(format, args);
    va_end(args);
    if (text.size() >= kBufferSize) {
        destination[0] = '\0';
        return -1;
    }
    std::memcpy(destination, text.c_str(), text.size() + 1);
    return static_cast<int>(text.size());
}
