#pragma once
#include <cstring>
#include <string>

// Ends a log line with where it was written: a tab, the source file's name, the line number
// and the calling function's signature, as the log readers expect.
inline std::string WithLogLocation(const std::string& text, const char* file, int line,
                                   const char* function) {
    const char* slash = std::strrchr(file, '/');
    return text + "\t" + (slash ? slash + 1 : file) + " " + std::to_string(line) + " " + function;
}

#define KVO_LOG_LOCATION(text) WithLogLocation((text), __FILE__, __LINE__, __PRETTY_FUNCTION__)
