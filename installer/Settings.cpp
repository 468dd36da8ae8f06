#include "installer/Settings.h"

#include <sys/stat.h>

#include <filesystem>

#include "installer/AsOwner.h"
#include "installer/CustomAction.h"
#include "platform/msi/Context.h"
#include "platform/reg/Registry.h"

std::string MachineSettingsBase() {
    const std::string folder =
        std::filesystem::path(plat::reg::hivePath(plat::reg::Hive::LocalMachine)).parent_path().string();
    // The installation's folders confine the settings that lie in them; settings made from the
    // user's own folders (a stand-in home elsewhere) are confined by those.
    std::string base = InstallHandle() ? ConfiningFolder(InstallHandle()->target(), folder) : std::string();
    if (base.empty()) base = ConfiningFolder(plat::msi::userTarget(), folder);
    return base.empty() ? folder : base;
}

std::string MachineSettingsLinkText() {
    const std::string hive = plat::reg::hivePath(plat::reg::Hive::LocalMachine);
    const std::string folder = std::filesystem::path(hive).parent_path().string();
    if (std::string text = LeadsOutText(folder, MachineSettingsBase()); !text.empty()) return text;
    // The database opens its rollback journal too, to roll back what a process cut short left there.
    for (const std::string& path : {hive, hive + "-journal", hive + "-wal", hive + "-shm"}) {
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0) continue;
        if (S_ISLNK(info.st_mode)) return path + ": it is a symbolic link, through which they are not opened";
        if (!S_ISREG(info.st_mode)) return path + ": it is not a file";
        if (info.st_nlink > 1)
            return path + ": it has " + std::to_string(info.st_nlink) +
                   " hard links, and opening it would change its other names too";
    }
    return {};
}

std::string RavlocSetting(const std::string& name, const std::string& fallback) {
    // Root reads another user's settings as that user: opening the database makes its journal
    // files beside whatever a link the user swaps in leads to.
    const plat::msi::Target target = InstallHandle() ? InstallHandle()->target() : plat::msi::userTarget();
    std::string text;
    const auto found = RunAs(
        TargetOwner(target),
        [&name](std::string& value) -> std::uint32_t {
            // Reading a setting never makes the machine settings' file where there is none.
            struct stat present {};
            if (::lstat(plat::reg::hivePath(plat::reg::Hive::LocalMachine).c_str(), &present) != 0 ||
                !MachineSettingsLinkText().empty())
                return 1;
            plat::reg::Key key;
            if (plat::reg::Key::root(plat::reg::Hive::LocalMachine)
                    .open("SOFTWARE\\Tessaly\\Ravloc", plat::reg::kRead, key) != plat::reg::kSuccess)
                return 1;
            plat::reg::Value read;
            if (key.getValue(name, read) != plat::reg::kSuccess ||
                (read.type != plat::reg::kTypeString && read.type != plat::reg::kTypeExpandString))
                return 1;
            value = read.data;
            if (const auto end = value.find('\0'); end != std::string::npos) value.resize(end);
            return 0;
        },
        &text);
    return found != 0u || text.empty() ? fallback : text;
}
