#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/msi/Context.h"

namespace installertest {

// An installer context on a stand-in home below the test's folder, with no service manager
// activation: nothing a test runs reaches the real user's desktop, timers or crontab.
plat::msi::Context makeContext(const std::filesystem::path& home);

// Sets a machine setting of the actions (HKLM\SOFTWARE\Tessaly\Ravloc).
void setSetting(const std::string& name, const std::string& value);

// An executable shell script.
std::filesystem::path writeScript(const std::filesystem::path& path, const std::string& body);

// What the host program wrote (standard output and error together) and its exit status.
struct HostRun {
    std::uint32_t exitCode = 0;
    std::string output;
};
// Runs the host program ravloc-host with the arguments.
HostRun host(const std::vector<std::string>& arguments);

// True when a line of the log equals `line`.
bool logged(const plat::msi::Context& context, const std::string& line);

}  // namespace installertest
