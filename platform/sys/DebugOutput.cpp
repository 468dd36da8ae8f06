#include "platform/sys/DebugOutput.h"

#include <cstdio>
#include <cstdlib>

namespace plat::sys {

// Read on each call so that a developer (or a test) can switch the channel on at run time.
void debugOutput(const std::string& text) {
    const char* enabled = std::getenv("TESSALY_DEBUG_OUTPUT");
    if (!enabled || !*enabled) return;
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

}  // namespace plat::sys
