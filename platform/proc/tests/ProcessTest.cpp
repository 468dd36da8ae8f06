#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <thread>

#include "platform/proc/Process.h"
#include "tools/testsupport/TestEnvironment.h"

using namespace plat::proc;

TEST(Process, ReportsExitCodesAndStillActive) {
    Process quick;
    ASSERT_EQ(Process::start("/bin/sh", {"-c", "exit 3"}, quick), 0u);
    EXPECT_EQ(quick.wait(), 3u);
    std::uint32_t code = 0;
    EXPECT_EQ(quick.poll(code), State::Exited);
    EXPECT_EQ(code, 3u);

    Process slow;
    ASSERT_EQ(Process::start("/bin/sh", {"-c", "sleep 5"}, slow), 0u);
    EXPECT_EQ(slow.poll(code), State::Running);
    EXPECT_EQ(code, kStillActive);
    EXPECT_TRUE(slow.stop(std::chrono::milliseconds(2000)));
    EXPECT_EQ(slow.poll(code), State::Exited);
    EXPECT_EQ(code, 128u + 15u);  // ended by SIGTERM
    EXPECT_FALSE(slow.stop(std::chrono::milliseconds(10)));
}

TEST(Process, KillsAChildThatIgnoresTheStopRequest) {
    auto marker = testsupport::makeTempDir("proc") / "ready";
    Process stubborn;
    ASSERT_EQ(Process::start("/bin/sh",
                             {"-c", "trap '' TERM; touch \"$0\"; while :; do sleep 1 >/dev/null 2>&1; done",
                              marker.string()},
                             stubborn),
              0u);
    for (int i = 0; i < 200 && !std::filesystem::exists(marker); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(stubborn.stop(std::chrono::milliseconds(200)));
    std::uint32_t code = 0;
    EXPECT_EQ(stubborn.poll(code), State::Exited);
    EXPECT_EQ(code, 128u + 9u);
}

TEST(Process, ArgumentsReachTheChildUnparsedByAShell) {
    auto out = testsupport::makeTempDir("proc") / "args";
    Process child;
    ASSERT_EQ(
        Process::start("/bin/sh", {"-c", "printf '%s|' \"$@\" > \"$0\"", out.string(), "a b", "$HOME", "x;y"},
                       child),
        0u);
    EXPECT_EQ(child.wait(), 0u);
    EXPECT_EQ(testsupport::readFile(out), "a b|$HOME|x;y|");
}

TEST(Process, MissingProgramGivesFileNotFound) {
    Process none;
    EXPECT_EQ(Process::start("/no/such/program", {}, none), 2u);
    EXPECT_FALSE(none.isStarted());
}

TEST(Process, SplitsWindowsCommandLines) {
    struct Case {
        const char* text;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"", {}},
        {"  -i  in.mpg  ", {"-i", "in.mpg"}},
        {"-i \"C:\\My Clips\\a b.mpg\" -y", {"-i", "C:\\My Clips\\a b.mpg", "-y"}},
        {"say \\\"hi\\\"", {"say", "\"hi\""}},
        {"\"ends with slash\\\\\" next", {"ends with slash\\", "next"}},
        {"a\\\\b \"\"", {"a\\\\b", ""}},
        {"; rm -rf x", {";", "rm", "-rf", "x"}},
    };
    for (const auto& c : cases) EXPECT_EQ(splitCommandLine(c.text), c.expected) << c.text;
}

// A child whose Process object is dropped while it runs is reaped when it ends: no zombie stays.
TEST(Process, DroppedChildLeavesNoZombie) {
    int pid = 0;
    {
        Process child;
        ASSERT_EQ(Process::start("/bin/sh", {"-c", "sleep 0.2"}, child), 0u);
        pid = child.pid();
    }
    const std::string stat = "/proc/" + std::to_string(pid) + "/stat";
    bool gone = false;
    for (int i = 0; i < 100 && !gone; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        gone = testsupport::readFile(stat).empty();
    }
    EXPECT_TRUE(gone) << "child " << pid << " still listed: " << testsupport::readFile(stat);
}

TEST(Process, StopGroupEndsTheChildAndWhatItStarted) {
    auto dir = testsupport::makeTempDir("proc");
    auto pidFile = dir / "grandchild";
    Process leader;
    StartOptions options;
    options.newGroup = true;
    // The grandchild ignores SIGTERM, so only the group's SIGKILL ends it.
    ASSERT_EQ(Process::start("/bin/sh",
                             {"-c", "(trap '' TERM; sleep 30) & echo $! > \"$0\"; wait", pidFile.string()},
                             options, leader),
              0u);
    for (int i = 0; i < 300 && testsupport::readFile(pidFile).empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const int grandchild = std::stoi(testsupport::readFile(pidFile));
    leader.stopGroup(std::chrono::milliseconds(200));
    std::uint32_t code = 0;
    EXPECT_EQ(leader.poll(code), State::Exited);
    // Once init has reaped it, nothing of the group is left.
    bool gone = false;
    for (int i = 0; i < 300 && !gone; ++i) {
        gone = ::kill(-leader.pid(), 0) != 0 && ::kill(grandchild, 0) != 0;
        if (!gone) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(gone);
}

TEST(Process, EnvironmentChangesAndOutputFileReachTheChild) {
    auto dir = testsupport::makeTempDir("proc");
    auto log = dir / "out.log";
    ::setenv("TESSALY_PROC_DROP", "1", 1);
    StartOptions options;
    options.environment = {{"TESSALY_PROC_SET", "a b"}, {"HOME", "/nowhere"}};
    options.unsetEnvironment = {"TESSALY_PROC_DROP"};
    options.outputFile = log.string();
    Process child;
    ASSERT_EQ(
        Process::start("/bin/sh",
                       {"-c", "echo \"$TESSALY_PROC_SET|$HOME|${TESSALY_PROC_DROP-unset}\"; echo err >&2"},
                       options, child),
        0u);
    EXPECT_EQ(child.wait(), 0u);
    EXPECT_EQ(testsupport::readFile(log), "a b|/nowhere|unset\nerr\n");
    ::unsetenv("TESSALY_PROC_DROP");
}

// In a test run a desktop opener is never started, on either road: the start fails and the fault
// is written to the run's file (here one of this test's, not the one that fails the test).
TEST(Process, TestRunsRecordDesktopProgramsInsteadOfStartingThem) {
    const std::string previous = ::getenv("TESSALY_TEST_FAULTS") ? ::getenv("TESSALY_TEST_FAULTS") : "";
    const auto faults = testsupport::makeTempDir("faults") / "faults.txt";
    ::setenv("TESSALY_TEST_FAULTS", faults.c_str(), 1);
    plat::proc::Process child;
    const unsigned long opened = plat::proc::openDocument("/tmp/deck.pptx");
    const unsigned long started =
        plat::proc::Process::start("/usr/bin/sensible-browser", {"https://x.example"}, child);
    const bool other = plat::proc::isDesktopOpener("/bin/true");
    ::setenv("TESSALY_TEST_FAULTS", previous.c_str(), 1);
    EXPECT_NE(opened, 0u);
    EXPECT_NE(started, 0u);
    EXPECT_FALSE(child.isStarted());
    EXPECT_FALSE(other);
    EXPECT_EQ(testsupport::readFile(faults),
              "started the desktop program /usr/bin/xdg-open /tmp/deck.pptx\n"
              "started the desktop program /usr/bin/sensible-browser https://x.example\n");

    // Outside a test run nothing is recorded.
    ::unsetenv("TESSALY_TEST_FAULTS");
    EXPECT_FALSE(plat::proc::recordTestFault("anything"));
    ::setenv("TESSALY_TEST_FAULTS", previous.c_str(), 1);
}
