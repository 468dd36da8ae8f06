/*
 * Formats in two passes, one to measure and one to write; the first reads a copy because a va_list
 * cannot be read twice.
 */
#include "devkit/TextFormat.h"

#include <cstdio>

namespace kelvra {

std::string FormatV(const char* format, va_list args) {
    if (!format) return {};
    va_list copy;
    va_copy(copy, args);
    int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (length <= 0) return {};
    // The extra byte holds vsnprintf's terminator and resize drops it: "%d" with 42 uses three
    // bytes, then two.
    std::string text(static_cast<size_t>(length) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, args);
    text.resize(static_cast<size_t>(length));
    return text;
}

std::string Format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = FormatV(format, args);
    va_end(args);
    return text;
}

}  // namespace kelvra
