#pragma once
#include <cstdint>
#include <filesystem>
#include <map>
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

// Every entry below `folder` but `skip` and what lies below it, links not followed: its type,
// mode, owner, group and size, and a file's bytes or a link's target, by path.
std::map<std::string, std::string> snapshot(const std::filesystem::path& folder,
                                            const std::filesystem::path& skip);

// A fresh folder that every user may pass through to what lies below it, removed with the object.
// It lies below /tmp: the test's own folder may lie in a private one (a run of the whole program
// gives it a private temporary folder), which other users cannot pass.
class ReachableFolder {
public:
    ReachableFolder();
    ReachableFolder(const ReachableFolder&) = delete;
    ReachableFolder& operator=(const ReachableFolder&) = delete;
    ~ReachableFolder();
    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

// True when a line of the log equals `line`.
bool logged(const plat::msi::Context& context, const std::string& line);

}  // namespace installertest
