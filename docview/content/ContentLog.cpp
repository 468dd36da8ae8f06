/*
 * Formats a log message in two passes, one to measure it and one to write it, so its length has no
 * fixed bound.
 */
#include "docview/content/ContentLog.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "devkit/VXLogger.h"

void ContentLog(int level, const char* format, ...) {
    CVXLogger* logger = CVXLogger::GetLogger();
    if (!logger || !logger->LoggingAtLevel(level)) return;
    va_list args;
    va_start(args, format);
    // vsnprintf uses up the va_list it is given, so the measuring pass works on a copy.
    va_list copy;
    va_copy(copy, args);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text(length > 0 ? static_cast<std::size_t>(length) : 0, '\0');
    if (length > 0) std::vsnprintf(text.data(), text.size() + 1, format, args);
    va_end(args);
    logger->Log(level, text.c_str());
}
