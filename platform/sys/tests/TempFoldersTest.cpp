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

// The user's folder name taken first by another user (or by a link, or a folder of another
// user's open to all): that folder is never entered, the process makes a private folder of its
// own beside it and says why; a stand-in left by a killed process goes at the next start.
TEST(ProcessTempFolder, AUserFolderSomeoneElseMadeIsNeverUsed) {
    plat::sys::removeProcessTempFolder();
    const fs::path user = userFolder();
    const fs::path elsewhere = testsupport::makeTempDir("elsewhere");
    const std::string prefix = "tessaly-" + std::to_string(::geteuid()) + "-run-" + std::to_string(::getpid()) + "-";
    const bool root = ::geteuid() == 0;
    const struct {
        const char* name;
        uid_t owner;
        unsigned mode;
        bool link;
    } cases[] = {
        {"another user's folder open to all", 65534, 0777, false},
        {"another user's closed folder", 65534, 0700, false},
        {"a link to a folder elsewhere", 0, 0700, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.link && !root) continue;  // only root can give a folder away
        if (c.link) {
            fs::create_directory_symlink(elsewhere, user);
        } else {
            ASSERT_TRUE(fs::create_directory(user));
            ASSERT_EQ(::chmod(user.c_str(), c.mode), 0);
            ASSERT_EQ(::chown(user.c_str(), c.owner, c.owner), 0);
        }
        const std::string folder = plat::sys::processTempFolder();
        ASSERT_FALSE(folder.empty()) << plat::sys::tempFolderNote();
        const fs::path path = fs::path(folder).parent_path();
        EXPECT_EQ(path.parent_path(), tempRoot());
        EXPECT_EQ(path.filename().string().rfind(prefix, 0), 0u) << path;
        EXPECT_EQ(modeOf(path), 0700u);
        const std::string note = plat::sys::tempFolderNote();
        EXPECT_NE(note.find(user.string()), std::string::npos) << note;
        EXPECT_NE(note.find(path.string()), std::string::npos) << note;
        touch(path / "copy.tmp");
        plat::sys::removeProcessTempFolder();
        EXPECT_FALSE(fs::exists(path));
        // The squatted name is left as it was: not entered, not removed.
        struct stat info {};
        ASSERT_EQ(::lstat(user.c_str(), &info), 0);
        EXPECT_EQ(S_ISLNK(info.st_mode), c.link);
        if (!c.link) {
            EXPECT_EQ(info.st_uid, c.owner);
        }
        EXPECT_TRUE(fs::is_empty(c.link ? elsewhere : user));
        fs::remove(user);
    }

    // A folder of the user's own that others could enter is closed and used.
    ASSERT_TRUE(fs::create_directory(user));
    ASSERT_EQ(::chmod(user.c_str(), 0777), 0);
    const std::string own = plat::sys::processTempFolder();
    EXPECT_EQ(fs::path(own).parent_path().parent_path(), user);
    EXPECT_EQ(modeOf(user), 0700u);
    EXPECT_EQ(plat::sys::tempFolderNote(), "");
    plat::sys::removeProcessTempFolder();

    // Stand-ins of ended processes go at the next start; a living one's, a link and another
    // user's name stay.
    const std::string dead = std::to_string(endedProcess());
    const std::string standIn = "tessaly-" + std::to_string(::geteuid()) + "-run-";
    const fs::path gone = tempRoot() / (standIn + dead + "-aaaaaa");
    const fs::path living = tempRoot() / (standIn + std::to_string(::getppid()) + "-bbbbbb");
    const fs::path linked = tempRoot() / (standIn + dead + "-linked");
    for (const fs::path& folder : {gone, living}) {
        fs::create_directory(folder);
        touch(folder / "copy.tmp");
    }
    fs::create_directory_symlink(elsewhere, linked);
    touch(elsewhere / "keep.txt");
    EXPECT_EQ(plat::sys::removeStaleTempFolders(), 1);
    EXPECT_FALSE(fs::exists(gone));
    EXPECT_TRUE(fs::exists(living));
    EXPECT_TRUE(fs::exists(elsewhere / "keep.txt"));
    fs::remove_all(living);
    fs::remove(linked);
}

// Where no private folder can be made at all there is none: an empty path, with a note naming
// the folders and the reason.
TEST(ProcessTempFolder, NoFolderAtAllIsAnEmptyPathWithItsReason) {
    plat::sys::removeProcessTempFolder();
    const std::string saved = tempRoot();
    const fs::path missing = testsupport::makeTempDir("no-tmp") / "missing";
    ::setenv("TMPDIR", missing.c_str(), 1);
    const std::string folder = plat::sys::processTempFolder();
    const std::string note = plat::sys::tempFolderNote();
    ::setenv("TMPDIR", saved.c_str(), 1);
    EXPECT_EQ(folder, "");
    EXPECT_NE(note.find(missing.string() + "/tessaly-"), std::string::npos) << note;
    EXPECT_NE(note.find("No such file"), std::string::npos) << note;
    EXPECT_FALSE(fs::exists(missing));
}
