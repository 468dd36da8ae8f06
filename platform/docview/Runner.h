#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/proc/Process.h"

namespace plat::docview {

enum class RunEnd { Exited, TimedOut, NotStarted };

struct RunOptions {
    int seconds = 120;    // the time limit
    std::string logFile;  // the child's output goes here (host path); empty: the caller's
    plat::proc::StartOptions start;
};

// Runs a program (host paths and arguments: UTF-8 as they are) to its end or to the time limit; then its
// whole process group is stopped (SIGTERM, SIGKILL a moment later) and the result is TimedOut. Start it with
// newGroup.
RunEnd runLimited(const std::string& program, const std::vector<std::string>& arguments,
                  const RunOptions& options, std::uint32_t& exitCode);

}  // namespace plat::docview
