#pragma once
#include <string>

namespace plat::sys {

// The debugger channel: writes the text to stderr when the environment variable
// TESSALY_DEBUG_OUTPUT is set and not empty, otherwise drops it.
void debugOutput(const std::string& text);

}  // namespace plat::sys
