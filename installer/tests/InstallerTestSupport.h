#pragma once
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

// True when a line of the log equals `line`.
bool logged(const plat::msi::Context& context, const std::string& line);

}  // namespace installertest
