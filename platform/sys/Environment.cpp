/*
 * Copies the process environment, or one variable of it, into strings that the caller owns.
 */
#include "platform/sys/Environment.h"

#include <cstdlib>

extern char** environ;

namespace plat::sys {

std::vector<std::string> environmentEntries() {
    std::vector<std::string> entries;
    for (char** entry = environ; entry && *entry; ++entry) entries.emplace_back(*entry);
    return entries;
}

std::optional<std::string> environmentValue(const std::string& name) {
    const char* value = std::getenv(name.c_str());
    // A variable that is set but empty gives an empty string, which differs from nullopt.
    if (!value) return std::nullopt;
    return std::string(value);
}

}  // namespace plat::sys
