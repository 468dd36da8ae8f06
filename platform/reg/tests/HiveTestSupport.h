#pragma once
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <functional>
#include <string>

#include "platform/reg/Registry.h"

// What the hive tests share: the key they work under, values read back, work in another process.
namespace regtest {

// The key at `path` under the current user's hive, created when missing.
inline plat::reg::Key makeKey(const char* path) {
    plat::reg::Key key;
    EXPECT_EQ(plat::reg::Key::root(plat::reg::Hive::CurrentUser).create(path, plat::reg::kAllAccess, key),
              plat::reg::kSuccess);
    return key;
}

// A number value, or 0xFFFFFFFF when it cannot be read.
inline std::uint32_t readDword(const plat::reg::Key& key, const std::string& name) {
    std::uint32_t number = 0, size = 4;
    if (key.queryValue(name, nullptr, &number, &size) != plat::reg::kSuccess) return 0xFFFFFFFF;
    return number;
}

// Runs `work` in a forked child (another process with its own connection) and tells whether
// it returned true there.
inline bool inChild(const std::function<bool()>& work) {
    pid_t child = ::fork();
    if (child == 0) ::_exit(work() ? 0 : 1);
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

}  // namespace regtest
