/*
 * Runs CExecProcess against small shell scripts written during the test and checks outcome,
 * stopping, argument passing and messages. A callback that records its texts and a job that counts
 * its hook calls make visible which way Start and Poll went. Where a test needs the child to reach
 * some point, it polls for that instead of sleeping for a fixed time.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>

#include "foundation/process/ExecProcess.h"
#include "platform/sys/KnownFolders.h"
#include "platform/sys/LastError.h"
#include "tools/testsupport/TestEnvironment.h"

namespace {

class RecordingCallback : public IExecProcessUICallback {
public:
    // The text is copied into a string, because the pointer belongs to a message that is gone soon
    // after the call.
    void ShowMessage(const char* text) override { messages.emplace_back(text); }
    std::vector<std::string> messages;
};

// OnSucceeded answers true like the base version, so counting does not change the outcome.
class CountingJob : public CExecProcess {
public:
    using CExecProcess::CExecProcess;
    bool OnSucceeded() override {
        ++succeededCalls;
        return true;
    }
    void OnFailed() override { ++failedCalls; }
    int succeededCalls = 0;
    int failedCalls = 0;
};

// The script needs its execute permission: without it the job would hand the file to the desktop's
// opener, and the test would watch the wrong child.
std::string script(const std::string& name, const std::string& body) {
    auto path = testsupport::testRoot() / "scripts" / name;
    testsupport::writeFile(path, "#!/bin/sh\n" + body + "\n");
    ::chmod(path.c_str(), 0755);
    return path.string();
}

// Polls as the long-process dialog does until the job reports that it finished.
bool pollUntilDone(CExecProcess& job, bool& succeeded) {
    // Stops at the first true answer, so a job's hook runs once for each call of this helper.
    return testsupport::waitUntil([&] { return job.Poll(succeeded); });
}

}  // namespace

TEST(ExecProcess, ChildExitingZeroOrOneGivesTheOutcome) {
    RecordingCallback callback;
    CountingJob good(script("ok.sh", "exit 0").c_str(), "Converting", nullptr, &callback);
    CountingJob bad(script("bad.sh", "exit 1").c_str(), "Converting", nullptr, &callback);
    ASSERT_TRUE(good.Start());
    // Both children run side by side, which also shows that each job reads the exit code of its
    // own child.
    ASSERT_TRUE(bad.Start());
    bool succeeded = false;
    ASSERT_TRUE(pollUntilDone(good, succeeded));
    EXPECT_TRUE(succeeded);
    EXPECT_EQ(good.succeededCalls, 1);
    // The code is still readable after Poll reported the end, since only Stop releases the
    // process.
    EXPECT_EQ(good.GetExitCode(), 0u);
    ASSERT_TRUE(pollUntilDone(bad, succeeded));
    EXPECT_FALSE(succeeded);
    EXPECT_EQ(bad.failedCalls, 1);
    EXPECT_EQ(bad.GetExitCode(), 1u);
    EXPECT_TRUE(callback.messages.empty());
    EXPECT_EQ(good.GetDescription(), "Converting");

    // Stopping a job whose child already ended releases it and says "process aborted".
    bad.Stop();
    EXPECT_EQ(plat::sys::lastError(), 1067u);
    EXPECT_EQ(bad.GetExitCode(), 0xFFFFFFFFu);
    // A released job answers false, the same as one that was never started, and not a second
    // failure.
    EXPECT_FALSE(bad.Poll(succeeded));
}

TEST(ExecProcess, StopEndsARunningChild) {
    // The script creates this file as its first step, so waiting for it makes sure that Stop meets
    // a child that is really running.
    auto marker = testsupport::makeTempDir("marker") / "started";
    // The child would outlive the hang bound three times: only Stop ends it in time.
    const std::string outlives = std::to_string(3 * testsupport::kHangBound.count());
    // With exec the sleep takes the place of the shell, so the process that Stop ends is the
    // sleeping one and no grandchild is left behind. The quotes keep the marker's path one
    // argument even when it holds blanks.
    CExecProcess job(script("slow.sh", "touch \"$1\"; exec sleep " + outlives).c_str(), "Waiting",
                     ("\"" + marker.string() + "\"").c_str(), nullptr);
    ASSERT_TRUE(job.Start());
    ASSERT_TRUE(testsupport::waitUntil([&] { return std::filesystem::exists(marker); }));
    bool succeeded = false;
    EXPECT_FALSE(job.Poll(succeeded));
    EXPECT_TRUE(succeeded);
    EXPECT_EQ(job.GetExitCode(), 259u);
    auto before = std::chrono::steady_clock::now();
    job.Stop();
    EXPECT_LT(std::chrono::steady_clock::now() - before, testsupport::kHangBound);
    EXPECT_EQ(job.GetExitCode(), 0xFFFFFFFFu);
}

TEST(ExecProcess, ParametersArePassedAsArgumentsWithoutAShell) {
    auto out = testsupport::makeTempDir("out") / "args.txt";
    std::string params = "\"" + out.string() + "\" \"two words\" $(id) ;x";
    // The first argument names the output file and is shifted away. The shell's printf repeats its
    // format for each remaining argument, so the bars show where each one ended.
    CExecProcess job(script("args.sh", "f=$1; shift; printf '%s|' \"$@\" > \"$f\"").c_str(), "",
                     params.c_str(), nullptr);
    EXPECT_EQ(job.GetCommandLine(), job.GetProgram() + " " + params);
    ASSERT_TRUE(job.Start());
    bool succeeded = false;
    ASSERT_TRUE(pollUntilDone(job, succeeded));
    // Three arguments arrive: the quotes are gone but their blank is kept, and the other two are
    // unchanged. A shell would have run the id command and ended the command at the semicolon.
    EXPECT_EQ(testsupport::readFile(out), "two words|$(id)|;x|");
}

TEST(ExecProcess, MissingProgramAndRelativeNames) {
    CExecProcess relative("ffmpeg.exe", nullptr, nullptr, nullptr);
    EXPECT_EQ(relative.GetProgram(),
              plat::sys::knownFolder(plat::sys::KnownFolder::ProgramFolder) + "/ffmpeg.exe");
    EXPECT_EQ(relative.GetDescription(), "");
    EXPECT_FALSE(relative.Start());  // silent without a callback

    RecordingCallback callback;
    CExecProcess missing("/no/such/converter", "", "", &callback);
    EXPECT_FALSE(missing.Start());
    ASSERT_EQ(callback.messages.size(), 1u);
    EXPECT_EQ(callback.messages[0],
              "Could not find application support file!\n/no/such/converter\n"
              "Reinstalling the application may fix this problem.");
    // A failed Start leaves no process behind, so there is no code to read.
    EXPECT_EQ(missing.GetExitCode(), 0xFFFFFFFFu);
}

// The failed-start message names the command line as given, even when the parameters hold
// a "%s" of their own, and the error text follows it.
TEST(ExecProcess, FailedStartMessageKeepsTheCommandLine) {
    auto path = testsupport::testRoot() / "scripts" / "not-a-program";
    // The file exists and has execute permission, so it passes the checks in Start; the launch
    // itself is what fails.
    testsupport::writeFile(path, std::string("\x7f" "garbage\n"));
    ::chmod(path.c_str(), 0755);
    RecordingCallback callback;
    CExecProcess job(path.c_str(), "", "100%s done", &callback);
    EXPECT_FALSE(job.Start());
    ASSERT_EQ(callback.messages.size(), 1u);
    const std::string expected = "Failed to execute...\n" + path.string() + " 100%s done\n";
    EXPECT_EQ(callback.messages[0].substr(0, expected.size()), expected);
    // The error text differs between systems, so only its presence is checked.
    EXPECT_GT(callback.messages[0].size(), expected.size());
}
