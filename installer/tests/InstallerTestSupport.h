#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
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

// Environment variables changed for the programs a test starts, restored when it ends.
class ScopedEnvironment {
public:
    ScopedEnvironment() = default;
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;
    ~ScopedEnvironment();
    // Sets the variable, or unsets it for nullopt.
    void set(const std::string& name, const std::optional<std::string>& value);

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

// True when a line of the log equals `line`.
bool logged(const plat::msi::Context& context, const std::string& line);

}  // namespace installertest
