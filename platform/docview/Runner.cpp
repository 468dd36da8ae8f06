/*
 * Starts a child process and polls it until it exits or its deadline passes, when its process
 * group is stopped.
 */
#include "platform/docview/Runner.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace plat::docview {

RunEnd runLimited(const std::string& program, const std::vector<std::string>& arguments,
                  const RunOptions& options, std::uint32_t& exitCode) {
    plat::proc::StartOptions start = options.start;
    start.hostArguments = true;
    if (!options.logFile.empty()) start.outputFile = options.logFile;
    plat::proc::Process child;
    if (plat::proc::Process::start(program, arguments, start, child) != 0) return RunEnd::NotStarted;
    // A limit below one second counts as one second.
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::seconds(std::max(1, options.seconds));
    // Short conversions end in milliseconds: look often at first, then less often.
    auto pause = std::chrono::milliseconds(1);
    while (child.poll(exitCode) == plat::proc::State::Running) {
        if (std::chrono::steady_clock::now() >= deadline) {
            child.stopGroup(std::chrono::milliseconds(500));
            return RunEnd::TimedOut;
        }
        std::this_thread::sleep_for(pause);
        // The pause runs 1, 2, 4, 8, 16 and then stays at 25 ms, which bounds how late an exit or
        // the deadline is noticed.
        pause = std::min(pause * 2, std::chrono::milliseconds(25));
    }
    return RunEnd::Exited;
}

}  // namespace plat::docview
