#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "clipcutter/movrex/Movrex.h"
#include "clipcutter/tests/MediaProbe.h"
#include "devkit/VXLogger.h"
#include "platform/proc/Process.h"
#include "tools/testsupport/MediaClipFile.h"
#include "tools/testsupport/TestEnvironment.h"

namespace fs = std::filesystem;

namespace {

class MovrexTest : public ::testing::Test {
protected:
    // Each test has its own HOME: the next one's log opens there.
    void TearDown() override { CVXLogger::Reset(); }

    static fs::path logFile() {
        return fs::path(std::getenv("HOME")) / "Documents" / "Vantor Quillan" / "Log" / "VideoClipping.log";
    }
    static std::string numberedWmv(double seconds) {
        const fs::path path = testsupport::makeTempDir("src") / "a.wmv";
        std::string error;
        EXPECT_TRUE(
            testsupport::writeNumberedClip(path.string(), testsupport::ClipFormat::Wmv, seconds, {}, &error))
            << error;
        return path.string();
    }
};

// Arguments that never reach a cut, and what they exit with.
TEST_F(MovrexTest, ExitCodesOfRefusedArguments) {
    const std::string source = numberedWmv(1);
    const std::string target = (testsupport::makeTempDir("out") / "c.wmv").string();
    struct Case {
        std::vector<std::string> arguments;
        int exitCode;
    };
    const Case cases[] = {
        {{source, target, "0"}, -2},
        {{source, target, "0", "500", "9"}, -2},
        {{source, target, "12a", "500"}, -2},
        {{source, target, "-500", "500"}, -2},
        {{source, target, "0", ""}, -2},
        {{source, target, "0", "1234567890123456789"}, -2},
        {{"/v/a.mpg", target, "0", "500"}, -1},
        {{"/v.wmv/a", target, "0", "500"}, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(c.exitCode, RunMovrex(c.arguments)) << c.arguments.size();
    EXPECT_FALSE(fs::exists(target));
}

// A 5 s source cut from 1000 to 3000 ms: frames 25 to 74, the extension's case not counting.
TEST_F(MovrexTest, CutsTheClipFrameAccurate) {
    const std::string source = numberedWmv(5);
    const fs::path upper = fs::path(source).parent_path() / "A.WMV";
    fs::rename(source, upper);
    const std::string target = (testsupport::makeTempDir("out") / "c.wmv").string();
    ASSERT_EQ(0, RunMovrex({upper.string(), target, "1000", "3000"}));
    const auto probe = cliptest::probeMedia(target);
    ASSERT_EQ(50u, probe.frameNumbers.size());
    EXPECT_EQ(25, probe.frameNumbers.front());
    EXPECT_EQ(74, probe.frameNumbers.back());
    EXPECT_NEAR(2.0, probe.durationSeconds, 1.0 / 25 + 0.05);
}

// "mms:" (letter case significant) is recompressed and fails fast on a closed port; "MMS:"
// goes to the trimmer, which cannot open it. Both exit 3 with their log lines; the log file
// carries the banner's values.
TEST_F(MovrexTest, EngineChoiceAndLog) {
    const std::string target = (testsupport::makeTempDir("out") / "c.wmv").string();
    const auto began = std::chrono::steady_clock::now();
    EXPECT_EQ(kMovrexCutFailed, RunMovrex({"mms://127.0.0.1:9/a.wmv", target, "0", "1000"}));
    EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(10));
    EXPECT_EQ(kMovrexCutFailed, RunMovrex({"MMS://127.0.0.1:9/a.wmv", target, "0", "1000"}));
    EXPECT_FALSE(fs::exists(target));

    const std::string log = testsupport::readFile(logFile());
    for (const char* text :
         {"Video Clipping (VZ-ZRT)", "6.6.0.48", "libavformat", "Recompressing failed with code",
          "Error: \t Input file name setting  failed : ", "Trimming failed with code"})
        EXPECT_NE(std::string::npos, log.find(text)) << text;
}

// The program itself: Linux keeps 8 bits of the exit code, so -2 arrives as 254 and -1 as 255.
TEST_F(MovrexTest, ProgramExitStatus) {
    const std::string source = numberedWmv(2);
    const std::string target = (testsupport::makeTempDir("out dir") / "c.wmv").string();
    auto run = [](const std::vector<std::string>& arguments) {
        plat::proc::StartOptions options;
        options.hostArguments = true;
        plat::proc::Process process;
        EXPECT_EQ(0u, plat::proc::Process::start(MOVREX_PROGRAM, arguments, options, process));
        return process.wait();
    };
    EXPECT_EQ(254u, run({source, target, "1"}));
    EXPECT_EQ(255u, run({"a.mpg", target, "0", "1"}));
    EXPECT_EQ(3u, run({source + ".missing.wmv", target, "0", "1000"}));
    EXPECT_EQ(0u, run({source, target, "500", "1500"}));
    EXPECT_EQ(25u, cliptest::probeMedia(target).frameNumbers.size());
}

}  // namespace
