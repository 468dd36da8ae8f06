#pragma once
#include <cstdarg>
#include <string>

// printf-style formatting into a std::string, for the kit's own sources (not exported).
namespace kelvra {
std::string FormatV(const char* format, va_list args);
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
}  // namespace kelvra
