#pragma once
#include <cstdint>

namespace plat::msi {
class Context;
}

// The custom actions of the installer. The library is built with hidden visibility and exports
// only these; each takes the installer context of the running installation and returns 0 for
// success or an error code that makes the installer treat the action as failed.
#define RAVLOC_API __attribute__((visibility("default")))

extern "C" {
RAVLOC_API std::uint32_t InstallFileAssociation(plat::msi::Context* install);
RAVLOC_API std::uint32_t InstallSendTo(plat::msi::Context* install);
RAVLOC_API std::uint32_t DirGrantAccessToAllUsers(plat::msi::Context* install);
RAVLOC_API std::uint32_t RegGrantAccessToAllUsers(plat::msi::Context* install);
RAVLOC_API std::uint32_t TZScheduleTask(plat::msi::Context* install);
// The scheduled task from a parameter text, for use outside an installation.
RAVLOC_API std::uint32_t TZScheduleTaskTest(const char* parameters);
RAVLOC_API std::uint32_t GetNoiseWordsPath(plat::msi::Context* install);
RAVLOC_API std::uint32_t GetQRBSecurityGroup(plat::msi::Context* install);
RAVLOC_API std::uint32_t GetSQLBrowserStatus(plat::msi::Context* install);
RAVLOC_API std::uint32_t MigrateGlobalSettings(plat::msi::Context* install);
}
