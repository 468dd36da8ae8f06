#pragma once
#include <string>

namespace TZFC {

// The TZFC library's byte string: a standard string of Windows-1252 characters.
class LString : public std::string {
public:
    LString() = default;
    LString(const char* text) : std::string(text ? text : "") {}  // NOLINT: converts like a text
    LString(const std::string& text) : std::string(text) {}       // NOLINT
    LString(const LString&) = default;
    LString& operator=(const LString&) = default;
    virtual ~LString();

    const char* CStr() const { return c_str(); }
    // True when the string is not byte-for-byte the given text (a null text counts as empty).
    bool Differs(const char* text) const;
    // Replaces the content by the printf formatting of the arguments. The Windows size
    // prefixes I64, I32 and I are understood.
    LString& Format(const char* format, ...) __attribute__((format(printf, 2, 3)));
};

}  // namespace TZFC

// Formats into `destination`, a buffer of 64 bytes. Returns the number of characters
// written; when the result does not fit, the buffer holds the empty text and -1 is returned.
int FormatShort(char* destination, const char* format, ...) __attribute__((format(printf, 2, 3)));
