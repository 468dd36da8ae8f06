#pragma once
#include <optional>
#include <string>
#include <vector>

namespace plat::sys {

// The process environment as "NAME=value" entries, in the order the process holds them.
std::vector<std::string> environmentEntries();

// The value of a variable; empty when it is not set.
std::optional<std::string> environmentValue(const std::string& name);

}  // namespace plat::sys
