/*
 * Checks the small system helpers against fixed expectations and against what the running machine
 * reports. Most tests call a helper directly; the program-location test runs a separate probe
 * executable and compares the four lines it prints. Some tests change environment variables for
 * the whole process and leave them so, which means a test that depends on such a variable must set
 * it itself.
 */
#include <gtest/gtest.h>
#include <pwd.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include <thread>

#include "platform/sys/DebugOutput.h"
#include "platform/sys/Environment.h"
#include "platform/sys/HostName.h"
#include "platform/sys/LastError.h"
#include "platform/sys/StateFolder.h"
#include "platform/sys/Thread.h"
#include "platform/sys/UserName.h"
#include "tools/testsupport/TestEnvironment.h"

namespace {

// 183 is reached here by its number alone: errorFromErrno turns EEXIST into 80, and no errno entry
// leads to 183.
TEST(ErrorText, GivesWindowsTextsForTheSystemsCodes) {
    const struct {
        unsigned long code;
        const char* text;
    } cases[] = {
        {2, "The system cannot find the file specified.\r\n"},
        {3, "The system cannot find the path specified.\r\n"},
        {5, "Access is denied.\r\n"},
        {32, "The process cannot access the file because it is being used by another process.\r\n"},
        {80, "The file exists.\r\n"},
        {112, "There is not enough space on the disk.\r\n"},
        {183, "Cannot create a file when that file already exists.\r\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(plat::sys::errorText(c.code), c.text) << c.code;
}

TEST(ErrorText, FallsBackToErrnoTextsAndIsEmptyForUnknownCodes) {
    // ELOOP has no Windows counterpart in the table.
    EXPECT_EQ(plat::sys::errorText(ELOOP), "Too many levels of symbolic links\r\n");
    // 987654 fits an int and is looked up as an errno without success; 0xFFFFFFFF is beyond the
    // int range and skips that lookup.
    EXPECT_EQ(plat::sys::errorText(987654), "");
    EXPECT_EQ(plat::sys::errorText(0xFFFFFFFFul), "");
}

TEST(LastError, IsPerThreadAndMapsErrno) {
    plat::sys::setLastError(plat::sys::errorFromErrno(ENOENT));
    EXPECT_EQ(plat::sys::lastError(), 2u);
    // 99 is stored by neither thread, so a final 0 shows that the other thread ran and read its
    // own initial value, not the 2 set here.
    unsigned long seenByOtherThread = 99;
    std::thread([&] { seenByOtherThread = plat::sys::lastError(); }).join();
    EXPECT_EQ(seenByOtherThread, 0u);
    EXPECT_EQ(plat::sys::errorFromErrno(EEXIST), 80u);
    EXPECT_EQ(plat::sys::errorFromErrno(ENOSPC), 112u);
    EXPECT_EQ(plat::sys::errorFromErrno(ELOOP), static_cast<unsigned long>(ELOOP));
}

// errno numbers that coincide with unrelated Windows numbers must not borrow their texts.
TEST(LastError, ErrnoValuesThatEqualWindowsNumbersAreTranslated) {
    const struct {
        int err;
        unsigned long code;
        const char* text;
    } cases[] = {
        {EIO, 31, "A device attached to the system is not functioning.\r\n"},
        {ENXIO, 21, "The device is not ready.\r\n"},
        {ENODEV, 21, "The device is not ready.\r\n"},
        {EPIPE, 109, "The pipe has been ended.\r\n"},
        {ENOSYS, 50, "The request is not supported.\r\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(plat::sys::errorFromErrno(c.err), c.code) << c.err;
        // Follows the whole path: EIO, 5 on Linux, becomes 31 and then the text for 31. Given to
        // errorText directly, 5 would read "Access is denied."
        EXPECT_EQ(plat::sys::errorText(plat::sys::errorFromErrno(c.err)), c.text) << c.err;
    }
}

TEST(StateFolder, UsesAbsoluteXdgStateHomeElseHomeLocalState) {
    ::setenv("XDG_STATE_HOME", "/some/state", 1);
    // An absolute value is returned before the home folder is looked up, so HOME need not be set
    // yet.
    EXPECT_EQ(plat::sys::stateFolder(), "/some/state");
    ::setenv("HOME", "/home/someone", 1);
    ::setenv("XDG_STATE_HOME", "relative/state", 1);
    // The relative value counts as unset, so the path is built from HOME.
    EXPECT_EQ(plat::sys::stateFolder(), "/home/someone/.local/state");
    ::unsetenv("XDG_STATE_HOME");
    EXPECT_EQ(plat::sys::stateFolder(), "/home/someone/.local/state");
}

TEST(DebugOutput, WritesToStderrOnlyWhenSwitchedOn) {
    testing::internal::CaptureStderr();
    // Needs the switch to be off when the test starts. The second call must notice the variable
    // set in between, so the setting cannot be fixed by the first call.
    plat::sys::debugOutput("hidden\n");
    ::setenv("TESSALY_DEBUG_OUTPUT", "1", 1);
    plat::sys::debugOutput("shown\n");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "shown\n");
}

TEST(Environment, ListsEntriesAndReadsValues) {
    ::setenv("TESSALY_SYS_TEST", "a=b", 1);
    auto entries = plat::sys::environmentEntries();
    // The value itself holds "=": splitting at the last one would give the name
    // "TESSALY_SYS_TEST=a" and the value "b".
    EXPECT_NE(std::find(entries.begin(), entries.end(), "TESSALY_SYS_TEST=a=b"), entries.end());
    EXPECT_EQ(plat::sys::environmentValue("TESSALY_SYS_TEST"), "a=b");
    // An unset variable gives no value at all, which callers can tell from an empty one.
    EXPECT_FALSE(plat::sys::environmentValue("TESSALY_SYS_TEST_UNSET").has_value());
}

TEST(HostName, IsTheKernelsHostName) {
    std::ifstream file("/proc/sys/kernel/hostname");
    std::string expected;
    std::getline(file, expected);
    // The stale name and the 99 show that a successful call overwrites both outputs, setting the
    // error to 0.
    std::string name = "stale";
    unsigned long error = 99;
    ASSERT_TRUE(plat::sys::hostName(name, error));
    EXPECT_EQ(error, 0u);
    EXPECT_FALSE(name.empty());
    // When the /proc file cannot be read, expected stays empty and only the checks above apply.
    if (!expected.empty()) {
        EXPECT_EQ(name, expected);
    }
}

TEST(Thread, IdsDifferBetweenThreads) {
    unsigned long mine = plat::sys::currentThreadId();
    unsigned long other = 0;
    // The calling thread is still alive while the other one runs, so the kernel cannot give both
    // the same id.
    std::thread([&] { other = plat::sys::currentThreadId(); }).join();
    EXPECT_NE(mine, 0u);
    EXPECT_NE(mine, other);
}

// What a program prints of its own place (ProgramProbe), started by `path`.
std::vector<std::string> probe(const std::string& path) {
    std::vector<std::string> lines;
    // popen hands the command to a shell; the quotes keep a path with spaces in one piece, but the
    // path must hold no single quote itself. If popen fails the list stays empty, and the caller's
    // size check stops the test.
    if (FILE* out = ::popen(("'" + path + "'").c_str(), "r")) {
        char line[4096];
        while (std::fgets(line, sizeof line, out)) {
            std::string text = line;
            // fgets keeps the newline, which must go before the lines are compared with paths.
            if (!text.empty() && text.back() == '\n') text.pop_back();
            lines.push_back(text);
        }
        ::pclose(out);
    }
    return lines;
}

// Started through a link (as bin/folvia starts the viewer), a program's file, folder and the file
// of its own code are where it really lies; a copy outside the build tree (as an install) knows
// no build tree.
TEST(ProgramFolder, IsTheProgramsRealFolderWhateverLinkStartedIt) {
    // Resolved first, so that the expected path holds no link of its own.
    const std::filesystem::path real = std::filesystem::canonical(SYS_PROBE);
    const std::filesystem::path bin = testsupport::makeTempDir("bin");
    std::filesystem::create_symlink(real, bin / "probe");
    const auto linked = probe((bin / "probe").string());
    ASSERT_EQ(linked.size(), 4u);
    EXPECT_EQ(linked[0], real.string());
    EXPECT_EQ(linked[1], real.parent_path().string());
    EXPECT_EQ(linked[2], real.string());
    EXPECT_FALSE(linked[3].empty());

    const std::filesystem::path installed = testsupport::makeTempDir("lib") / "probe";
    std::filesystem::copy_file(real, installed);
    const auto copied = probe(installed.string());
    // An empty build-tree path still prints its newline, so it arrives as a fourth, empty line.
    ASSERT_EQ(copied.size(), 4u);
    // The temporary folder may itself lie behind a link, so the expected path is resolved too.
    EXPECT_EQ(copied[0], std::filesystem::canonical(installed).string());
    EXPECT_EQ(copied[3], "");
}

}  // namespace

TEST(UserName, IsTheLoginNameOfTheEffectiveUser) {
    // getpwuid returns static storage, but userName uses getpwuid_r with its own buffer, so entry
    // stays valid across the call.
    const passwd* entry = getpwuid(geteuid());
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(plat::sys::userName(), entry->pw_name);
}
