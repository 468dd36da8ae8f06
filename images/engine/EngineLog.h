#pragma once
#include <cstdarg>
#include <cstdio>
#include <string>

#include "devkit/VXLogger.h"

// Located log lines of the image engine: the text, a tab, the source name, the line and the
// function, built only when the logger writes that level.
namespace TzImage::log {

inline bool on(int level) {
    CVXLogger* logger = CVXLogger::GetLogger();
    return logger && logger->LoggingAtLevel(level);
}

inline void at(int level, const char* source, unsigned line, const char* function, const std::string& text) {
    if (!on(level)) return;
    VXLogPP(level, (text + "\t" + source + " " + std::to_string(line) + " " + function).c_str());
}

__attribute__((format(printf, 5, 6))) inline void atF(int level, const char* source, unsigned line,
                                                      const char* function, const char* format, ...) {
    if (!on(level)) return;
    char buffer[2048];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    at(level, source, line, function, buffer);
}

}  // namespace TzImage::log
