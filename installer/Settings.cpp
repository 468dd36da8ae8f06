#include "installer/Settings.h"

#include <sys/stat.h>

#include "platform/reg/Registry.h"

std::string RavlocSetting(const std::string& name, const std::string& fallback) {
    // Reading a setting never makes the machine settings' file where there is none.
    struct stat present {};
    if (::stat(plat::reg::hivePath(plat::reg::Hive::LocalMachine).c_str(), &present) != 0) return fallback;
    plat::reg::Key key;
    if (plat::reg::Key::root(plat::reg::Hive::LocalMachine)
            .open("SOFTWARE\\Tessaly\\Ravloc", plat::reg::kRead, key) != plat::reg::kSuccess)
        return fallback;
    plat::reg::Value value;
    if (key.getValue(name, value) != plat::reg::kSuccess ||
        (value.type != plat::reg::kTypeString && value.type != plat::reg::kTypeExpandString))
        return fallback;
    std::string text = value.data;
    if (const auto end = text.find('\0'); end != std::string::npos) text.resize(end);
    return text.empty() ? fallback : text;
}
