#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/sys/TempFolders.h"
#include "tools/testsupport/TestEnvironment.h"

namespace fs = std::filesystem;

namespace {

unsigned modeOf(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

fs::path tempRoot() {
    return std::getenv("TMPDIR");
}

fs::path userFolder() {
    return tempRoot() / ("tessaly-" + std::to_string(::geteuid()));
}

void touch(const fs::path& path) {
    std::ofstream(path) << "transcript";
}

// The number of a process that has ended (and been reaped).
pid_t endedProcess() {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

}  // namespace

TEST(ProcessTempFolder, IsPrivateStableAndGoesWhenRemoved) {
    const std::string folder = plat::sys::processTempFolder();
    ASSERT_FALSE(folder.empty());
    ASSERT_EQ(folder.back(), '/');
    const fs::path path = fs::path(folder).parent_path();
    EXPECT_EQ(path.parent_path(), userFolder());
    EXPECT_EQ(path.filename().string().rfind("run-" + std::to_string(::getpid()) + "-", 0), 0u) << path;
    EXPECT_EQ(modeOf(userFolder()), 0700u);
    EXPECT_EQ(modeOf(path), 0700u);
    EXPECT_EQ(plat::sys::processTempFolder(), folder);
    touch(path / "copy.tmp");

    plat::sys::removeProcessTempFolder();
    EXPECT_FALSE(fs::exists(path));
    EXPECT_FALSE(fs::exists(userFolder())) << "an empty user folder goes too";
    const std::string again = plat::sys::processTempFolder();
    ASSERT_FALSE(again.empty());
    EXPECT_NE(again, folder);
    EXPECT_TRUE(fs::is_directory(again));

    // Another temporary folder (TMPDIR set anew): the folder moves there, the old one goes.
    const fs::path other = testsupport::makeTempDir("other-tmp");
    const std::string saved = tempRoot();
    ::setenv("TMPDIR", other.c_str(), 1);
    const std::string moved = plat::sys::processTempFolder();
    ::setenv("TMPDIR", saved.c_str(), 1);
    EXPECT_EQ(moved.rfind(other.string() + "/tessaly-", 0), 0u) << moved;
    EXPECT_FALSE(fs::exists(again));
    plat::sys::removeProcessTempFolder();
    EXPECT_FALSE(fs::exists(moved));
}

// A process that exits takes its folder with it; one that is killed leaves it, private, until
// a later start of any program of the suite removes it.
TEST(ProcessTempFolder, AnExitRemovesItAndAKilledProcessLeavesItToTheNextStart) {
    for (const bool killed : {false, true}) {
        SCOPED_TRACE(killed ? "killed" : "exited");
        int pipe[2];
        ASSERT_EQ(::pipe(pipe), 0);
        std::fflush(nullptr);
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(pipe[0]);
            const std::string folder = plat::sys::processTempFolder();
            touch(folder + "readable.tmp");
            if (::write(pipe[1], folder.data(), folder.size()) < 0) ::_exit(2);
            ::close(pipe[1]);
            if (killed) ::raise(SIGKILL);
            std::exit(0);
        }
        ::close(pipe[1]);
        char buffer[4096];
        const ssize_t got = ::read(pipe[0], buffer, sizeof buffer);
        ::close(pipe[0]);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_GT(got, 0);
        const fs::path folder = fs::path(std::string(buffer, static_cast<std::size_t>(got))).parent_path();
        EXPECT_EQ(killed, WIFSIGNALED(status));
        if (!killed) {
            EXPECT_FALSE(fs::exists(folder));
            continue;
        }
        ASSERT_TRUE(fs::exists(folder / "readable.tmp"));
        EXPECT_EQ(modeOf(folder), 0700u);
        EXPECT_EQ(plat::sys::removeStaleTempFolders(), 1);
        EXPECT_FALSE(fs::exists(folder));
    }
}

TEST(StaleTempFolders, OnlyFoldersOfEndedProcessesOfTheUserAreRemoved) {
    const std::string own = plat::sys::processTempFolder();
    ASSERT_FALSE(own.empty());
    const fs::path user = userFolder();
    const std::string dead = std::to_string(endedProcess());
    const fs::path outside = testsupport::makeTempDir("outside");
    touch(outside / "keep.txt");

    const struct {
        std::string name;
        bool removed;
    } cases[] = {
        {"run-" + dead + "-aaaaaa", true},                            // a crashed process's folder
        {"run-" + dead + "-locked", false},                           // its lock is held: alive elsewhere
        {"run-" + std::to_string(::getppid()) + "-cccccc", false},    // its process still runs
        {"run-" + dead + "-linked", false},                           // a link, not a folder
        {"notes-" + dead, false},                                     // not a process's folder
        {"run-x-eeeeee", false},
    };
    int locked = -1;
    for (const auto& c : cases) {
        if (c.name.find("linked") != std::string::npos) {
            fs::create_directory_symlink(outside, user / c.name);
            continue;
        }
        fs::create_directory(user / c.name);
        touch(user / c.name / "copy.tmp");
        if (c.name.find("locked") != std::string::npos) {
            locked = ::open((user / c.name).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            ASSERT_EQ(::flock(locked, LOCK_EX | LOCK_NB), 0);
        }
    }
    EXPECT_EQ(plat::sys::removeStaleTempFolders(), 1);
    for (const auto& c : cases) EXPECT_EQ(!fs::exists(user / c.name), c.removed) << c.name;
    EXPECT_TRUE(fs::exists(own));
    EXPECT_TRUE(fs::exists(outside / "keep.txt"));
    ::close(locked);

    // A user folder that others may enter is not one this user keeps: nothing in it is touched.
    fs::create_directory(user / ("run-" + dead + "-open"));
    ::chmod(user.c_str(), 0755);
    EXPECT_EQ(plat::sys::removeStaleTempFolders(), 0);
    EXPECT_TRUE(fs::exists(user / ("run-" + dead + "-open")));
    ::chmod(user.c_str(), 0700);
    plat::sys::removeProcessTempFolder();
}
