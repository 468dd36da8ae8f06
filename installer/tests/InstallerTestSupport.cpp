/*
 * Fixtures for installer tests: they prepare input, such as settings, scripts and environment
 * variables, and record what a run left behind. A test takes a snapshot of a folder before and
 * after an action and compares the two maps, so any difference in an entry's recorded text shows
 * up as a change. The two classes undo their work in their destructors, so cleanup also happens
 * when a test returns early.
 */
#include "installer/tests/InstallerTestSupport.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <stdexcept>

#include "platform/reg/Registry.h"
#include "platform/task/Runner.h"
#include "tools/testsupport/TestEnvironment.h"

namespace installertest {

plat::msi::Context makeContext(const std::filesystem::path& home) {
    auto target = plat::msi::rootTarget(home.string());
    target.activate = false;
    return plat::msi::Context(target);
}

void setSetting(const std::string& name, const std::string& value) {
    plat::reg::Key key;
    plat::reg::Key::root(plat::reg::Hive::LocalMachine)
        .create("SOFTWARE\\Tessaly\\Ravloc", plat::reg::kAllAccess, key);
    key.setString(name, value);
}

std::filesystem::path writeScript(const std::filesystem::path& path, const std::string& body) {
    testsupport::writeFile(path, "#!/bin/sh\n" + body);
    // Replaces the whole mode with 0700, so other users can neither read nor run the script.
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    return path;
}

HostRun host(const std::vector<std::string>& arguments) {
    HostRun run;
    // A failed start is recorded without stopping the test, and the caller still gets a HostRun.
    EXPECT_TRUE(plat::task::processRunner().run(RAVLOC_HOST, arguments, run.output, run.exitCode));
    return run;
}

ScopedEnvironment::~ScopedEnvironment() {
    // Newest first, so a variable set twice ends at its first saved value: from A=1, set to 2 then
    // 3, the undo gives 2, then 1.
    for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it) {
        if (it->second)
            ::setenv(it->first.c_str(), it->second->c_str(), 1);
        else
            ::unsetenv(it->first.c_str());
    }
}

void ScopedEnvironment::set(const std::string& name, const std::optional<std::string>& value) {
    const char* old = ::getenv(name.c_str());
    // Copies the old value before the change, since setenv or unsetenv may invalidate the pointer
    // from getenv.
    m_saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    if (value)
        ::setenv(name.c_str(), value->c_str(), 1);
    else
        ::unsetenv(name.c_str());
}

std::map<std::string, std::string> snapshot(const std::filesystem::path& folder,
                                            const std::filesystem::path& skip) {
    std::map<std::string, std::string> entries;
    std::vector<std::filesystem::path> pending{folder};
    while (!pending.empty()) {
        const std::filesystem::path at = pending.back();
        pending.pop_back();
        for (const auto& entry : std::filesystem::directory_iterator(at)) {
            const std::filesystem::path path = entry.path();
            // Compared as spelled, so skip must be written as folder plus the names below it.
            if (path == skip) continue;
            struct stat info {};
            if (::lstat(path.c_str(), &info) != 0) continue;
            // The mode is decimal and includes the type bits: a root-owned 0644 file of 7 bytes
            // starts "33188 0:0 7". Times are left out, so rewriting the same bytes shows no
            // difference.
            std::string line = std::to_string(info.st_mode) + " " + std::to_string(info.st_uid) + ":" +
                               std::to_string(info.st_gid) + " " + std::to_string(info.st_size);
            if (S_ISREG(info.st_mode)) line += " " + testsupport::readFile(path);
            if (S_ISLNK(info.st_mode)) line += " -> " + std::filesystem::read_symlink(path).string();
            if (S_ISDIR(info.st_mode)) pending.push_back(path);
            entries[path.string()] = line;
        }
    }
    return entries;
}

ReachableFolder::ReachableFolder() {
    std::string pattern = "/tmp/tessaly-reachable-XXXXXX";
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    m_path = pattern;
    // mkdtemp creates the folder as 0700; 0711 lets others pass through but not list it.
    std::filesystem::permissions(m_path, std::filesystem::perms(0711));
}

ReachableFolder::~ReachableFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

bool logged(const plat::msi::Context& context, const std::string& line) {
    return std::find(context.log().begin(), context.log().end(), line) != context.log().end();
}

}  // namespace installertest
