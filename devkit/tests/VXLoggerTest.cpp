/*
 * Takes the process-wide logger through its life, from first use or named start over levels,
 * layouts and nested starts to shutdown, and compares what reaches the log file. Its state is
 * static, so the fixture resets it before and after each test. A test usually starts the logger,
 * writes, calls Destroy and then reads the file. Settings that are read at creation have to be in
 * place before the first message or start, since either one creates the logger.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <regex>
#include <thread>

#include "devkit/VXLogger.h"
#include "devkit/tests/LoggerTestSupport.h"

namespace {
using devkittest::FreshLoggerTest;
using devkittest::LoggerState;
namespace fs = std::filesystem;

using LoggerTest = FreshLoggerTest;

// The plain form takes its text as it is, so "%s" and "%d" survive. The printf form first builds
// "50% of a%b" and then replaces each percent sign, which gives "50_ of a_b".
TEST_F(LoggerTest, PlainFormsKeepPercentAndPrintfFormsReplaceIt) {
    StartLogger();
    EXPECT_EQ(CVXLogger::GetLogger()->GetLogFileName(), m_logFile.string());
    VXLogPPInfo("100% done %s %d");
    VXLogPPInfoF("%d%% of %s", 50, "a%b");
    CVXLogger::Destroy();

    std::string content = testsupport::readFile(m_logFile);
    std::regex line(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d INFO tzvx : 100% done %s %d \n)");
    EXPECT_TRUE(std::regex_search(content, line)) << content;
    EXPECT_NE(content.find("INFO tzvx : 50_ of a_b \n"), std::string::npos) << content;
}

TEST_F(LoggerTest, ThreadIdPrefixesEveryMessage) {
    StartLogger(true, 3);
    VXLogPPError("from main");
    // Joining before Destroy makes sure that the worker's message is written while the logger
    // still exists.
    std::thread([] { VXLogPPError("from worker"); }).join();
    CVXLogger::Destroy();

    auto messages = Messages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0], "[" + std::to_string(::gettid()) + "] from main");
    std::smatch match;
    ASSERT_TRUE(std::regex_match(messages[1], match, std::regex(R"(\[(\d+)\] from worker)"))) << messages[1];
    // The prefix belongs to the thread that logs, not to the one that started the logger.
    EXPECT_NE(match[1].str(), std::to_string(::gettid()));
}

TEST_F(LoggerTest, StartsAtErrorAndTreatsUnknownLevelsAsError) {
    // A negative level leaves the logger's own starting level in place.
    StartLogger(false, -1);
    EXPECT_EQ(LoggerState::Level(), 3);
    CVXLogger* logger = CVXLogger::GetLogger();
    // Moves the level away from 3 first, so that the 3 seen after the unknown level 7 must come
    // from that call.
    logger->SetLogLevel(1);
    EXPECT_TRUE(logger->LoggingAtLevel(1));
    logger->SetLogLevel(7);
    EXPECT_EQ(LoggerState::Level(), 3);
    EXPECT_FALSE(logger->LoggingAtLevel(2));
    EXPECT_TRUE(logger->LoggingAtLevel(3));
    VXLogPPWarn("warn dropped");
    VXLogPPError("error kept");
    // Log does not test the threshold itself, unlike VXLogPPWarn, yet this text is missing from
    // the expected lines too.
    logger->Log(2, "filtered by the library too");
    VXLogPPFatal("fatal kept");
    CVXLogger::Destroy();

    std::vector<std::string> expected = {"error kept", "fatal kept"};
    EXPECT_EQ(Messages(), expected);
}

TEST_F(LoggerTest, LateStartKeepsDefaultFileAndWarns) {
    // Must be set before the first message, which creates the logger and opens the default file in
    // this folder. Nothing in the test creates the folder.
    fs::path state = testsupport::testRoot() / "state" / "not-yet";
    ::setenv("XDG_STATE_HOME", state.c_str(), 1);
    VXLogPPError("before start-up");
    // At the starting level, error, the warning about the late start would be lost.
    CVXLogger::GetLogger()->SetLogLevel(2);
    fs::path named = testsupport::testRoot() / "named.log";
    // Comes too late: the file name, the limits and the thread id flag are all ignored.
    CVXLogger::InitLoggerWithLogFileName(named.c_str(), 1000, 1, true);
    VXLogPPError("after start-up");
    EXPECT_EQ(CVXLogger::GetLogger()->GetLogFileName(), "");
    CVXLogger::Destroy();

    EXPECT_FALSE(fs::exists(named));
    std::vector<std::string> expected = {
        "before start-up",
        "CVXLogger::InitLoggerWithLogFileName called after CVXLogger was initialized. CVXLogger will "
        "continue to use the default log name.",
        "after start-up"};  // no thread id: the late start-up's flag was ignored
    EXPECT_EQ(MessagesOf(state / "TZlog.txt"), expected);
}

TEST_F(LoggerTest, TwoStartsNeedTwoDestroysAndThenStaySilentForGood) {
    StartLogger(false, 3);
    // Raises the count to 2; its path and limits are ignored.
    CVXLogger::InitLoggerWithLogFileName("/elsewhere/ignored.log", 1, 1, false);
    // Takes the count from 2 to 1, so the logger lives on; the second Destroy takes it to 0 and
    // ends it.
    CVXLogger::Destroy();
    ASSERT_NE(CVXLogger::GetLogger(), nullptr);
    VXLogPPError("still running");
    CVXLogger::Destroy();
    EXPECT_EQ(CVXLogger::GetLogger(), nullptr);

    VXLogPPError("after shutdown");
    VXLogPPErrorF("after shutdown %d", 2);
    // Even a new start doesn't bring the logger back after the shutdown; that takes Reset.
    CVXLogger::InitLoggerWithLogFileName(m_logFile.c_str(), 1000, 1, false);
    EXPECT_EQ(CVXLogger::GetLogger(), nullptr);
    CVXLogger::Destroy();

    std::vector<std::string> expected = {"still running"};
    EXPECT_EQ(Messages(), expected);
    // The late messages must not have opened the default log either.
    EXPECT_FALSE(fs::exists(testsupport::testRoot() / "home/.local/state/TZlog.txt"));
}

TEST_F(LoggerTest, UnwritablePathLeavesLoggerSilentWithEmptyName) {
    // A regular file stands where the path needs a folder, so the open fails even for a user whom
    // file permissions would not stop.
    fs::path blocker = testsupport::testRoot() / "file";
    testsupport::writeFile(blocker, "not a folder");
    fs::path unwritable = blocker / "x";
    ::setenv("TESSALY_DEBUG_OUTPUT", "1", 1);
    testing::internal::CaptureStderr();
    EXPECT_NO_THROW(CVXLogger::InitLoggerWithLogFileName(unwritable.c_str(), 1000, 1, false));
    // The trace on stderr also fixes the order of the steps: the start calls GetLogger, which runs
    // Initialize, and only there is the file opened.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "CVXLogger::InitLoggerWithLogFileName\n"
              "CVXLogger::InitLoggerWithLogFileName calling GetLogger\n"
              "CVXLogger::Initialize\n"
              "CVXLogger::Initialize creating new log file " +
                  unwritable.string() +
                  "\n"
                  "CVXLogger::Initialize failed to open log file.\n");
    CVXLogger* logger = CVXLogger::GetLogger();
    // A failed open still leaves a logger, so callers can go on logging without effect. It does
    // not fall back to the default file.
    ASSERT_NE(logger, nullptr);
    EXPECT_EQ(logger->GetLogFileName(), "");
    EXPECT_NO_THROW(VXLogPPError("nowhere to go"));
    EXPECT_NO_THROW(VXLogPPFatal("nowhere to go"));
    CVXLogger::Destroy();
    EXPECT_EQ(testsupport::readFile(blocker), "not a folder");
    EXPECT_FALSE(fs::exists(testsupport::testRoot() / "home/.local/state/TZlog.txt"));
}

// Each window is at most 80 characters and is cut after its last blank, even if the whole text
// would fit: "abcde fghij" gives "abcde " and "fghij". With no blank in the window the cut falls
// at 80, so 100 letters give 80 and 20. A blank in place 80 still belongs to the first piece.
TEST_F(LoggerTest, VXLogPartsSplitsAfterTheLastBlankOfEachWindow) {
    StartLogger();
    const std::string letters100(100, 'x');
    const std::string blankAtWindowEnd = std::string(79, 'a') + " bc";
    const struct {
        std::string text;
        std::vector<std::string> pieces;
    } cases[] = {
        {"", {}},
        {letters100, {std::string(80, 'x'), std::string(20, 'x')}},
        {"abcde fghij", {"abcde ", "fghij"}},
        {"abc def", {"abc ", "def"}},
        {blankAtWindowEnd, {std::string(79, 'a') + " ", "bc"}},
        {"one two " + std::string(75, 'z'), {"one two ", std::string(75, 'z')}},
    };
    for (const auto& c : cases) {
        VXLogParts(c.text);
        // Marks the end of a case, as the number of pieces varies and the empty text writes none.
        // Both calls log at debug, so the test needs level 0.
        VXLogPPDebug("--");
    }
    CVXLogger::Destroy();

    // The layout adds one blank at the end of a line and Messages removes just one, so a blank
    // that ends a piece is kept.
    std::vector<std::string> messages = Messages();
    size_t at = 0;
    for (const auto& c : cases) {
        std::vector<std::string> pieces;
        while (at < messages.size() && messages[at] != "--") pieces.push_back(messages[at++]);
        // Steps over the marker to the first piece of the next case.
        ++at;
        EXPECT_EQ(pieces, c.pieces) << "text: " << c.text;
    }
}

TEST_F(LoggerTest, LogsEnvironmentWithPaddedNamesAndSecretsMasked) {
    StartLogger();
    ::setenv("TESSALY_ENV_TEST", "v=1", 1);
    ::setenv("TESSALY_db_Password", "hunter2", 1);
    ::setenv("TESSALY_SIGNING_KEY", "k3y", 1);
    CVXLogger::GetLogger()->LogEnvironmentalVariables(3);
    CVXLogger::Destroy();

    std::vector<std::string> messages = Messages();
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages[0], "Environment Variables:");
    auto has = [&](const std::string& line) {
        return std::find(messages.begin(), messages.end(), line) != messages.end();
    };
    // Names are padded so that the equals sign follows 24 characters after the name's start: 16
    // letters and 8 blanks here. The value keeps its own equals sign.
    EXPECT_TRUE(has("  TESSALY_ENV_TEST        = v=1"));
    // The name is matched without regard to case, as "Password" is masked too.
    EXPECT_TRUE(has("  TESSALY_db_Password     = ***"));
    EXPECT_TRUE(has("  TESSALY_SIGNING_KEY     = ***"));
    const std::string content = testsupport::readFile(m_logFile);
    // Searches the whole file, so the values must not show up in some other line either.
    EXPECT_EQ(content.find("hunter2"), std::string::npos);
    EXPECT_EQ(content.find("k3y"), std::string::npos);
}

TEST_F(LoggerTest, BasicLayoutWhenTimestampOptionIsOff) {
    CVXLogger::m_bFormatTimestamp = false;
    StartLogger(false, 3);
    CVXLogger::m_bFormatTimestamp = true;  // read only at creation
    VXLogPPError("plain layout 100%");
    CVXLogger::Destroy();

    // The library's basic layout: seconds since the epoch, priority, category, context.
    const std::string content = testsupport::readFile(m_logFile);
    // regex_match has to cover the whole file, so there is exactly one line, and unlike the
    // timestamp layout it has no blank before the line end.
    EXPECT_TRUE(std::regex_match(content, std::regex(R"(\d+ ERROR tzvx : plain layout 100%\n)"))) << content;
}

}  // namespace
