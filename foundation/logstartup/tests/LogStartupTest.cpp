/*
 * Runs CVXLogInit against a test folder tree and the registry, and checks which files it chooses,
 * which settings it takes on and what reaches the log. The LogStartupSteps tests mostly call
 * ParseXml alone and look at the fields it leaves, without starting a logger. The LogStartup tests
 * run the whole Startup with a real log file and read the file back. Both fixtures set the
 * settings key to the one LoggingSection writes under, as CVXLogInit would otherwise not find the
 * values a test stores, and clear it afterwards.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "devkit/VXLogger.h"
#include "devkit/tests/LoggerTestSupport.h"
#include "devkit/tests/RecordingSink.h"
#include "foundation/settings/KvoSettings.h"
#include "foundation/logstartup/VXLogInit.h"
#include "platform/reg/Registry.h"
#include "platform/sys/KnownFolders.h"
#include "tools/testsupport/TestEnvironment.h"

namespace {
namespace fs = std::filesystem;
using devkittest::FreshLoggerTest;
using devkittest::LoggerState;

// Opens the inner steps to the tests.
class TestLogInit : public CVXLogInit {
public:
    // The log file is a bare name, so ParseXml has to go through the default folder. The
    // sub-folder is written with '\' on purpose: the expected paths then also check its conversion
    // to host separators. Banner and version lines are both on.
    explicit TestLogInit(const std::string& levelFileName, bool threadIds = false)
        : CVXLogInit("Folvia", "6.6.0.48", "Notice line", "Folvia.log", levelFileName.c_str(),
                     "Folvia\\Log\\", true, true, CVXLogger::k_nMaxFileSize, CVXLogger::k_nMaxBackupIndex,
                     threadIds) {}
    using CVXLogInit::FindLevelFile;
    using CVXLogInit::ParseXml;
    int Level() const { return m_nLevel; }
    unsigned MaxFileSize() const { return m_nMaxFileSize; }
    unsigned MaxBackupIndex() const { return m_nMaxBackupIndex; }
};

// Built from the test root rather than asked of knownFolder, so that the expected paths do not
// depend on the lookup under test.
fs::path Documents() {
    return testsupport::testRoot() / "home" / "Documents";
}

fs::path DefaultLogFolder() {
    return Documents() / "Folvia" / "Log";
}

// Opens the key that CVXLogInit reads, creating it if needed: the settings key of the fixtures
// followed by the text GetSectionKey returns. The two must stay in step.
plat::reg::Key LoggingSection() {
    plat::reg::Key key;
    plat::reg::Key::root(plat::reg::Hive::CurrentUser)
        .create(std::string(kOrvikZevudezirSettingsKey) + "\\Settings\\Logging", plat::reg::kAllAccess, key);
    return key;
}

// Puts extra unescaped after the LogLevel element, so it must be well-formed XML itself.
std::string LevelFile(const std::string& level, const std::string& extra = "") {
    return "<TZLog><LogLevel Level=\"" + level + "\"/>" + extra + "</TZLog>";
}

// A level file in the folder of the test program, removed again at the end. Its name is
// the process's own so that tests running side by side do not meet.
class ProgramFolderFile {
public:
    // Works out name and path only; the file exists once a test writes it.
    ProgramFolderFile()
        : m_name("LogStartupTest-" + std::to_string(::getpid()) + ".xml"),
          m_path(fs::path(plat::sys::knownFolder(plat::sys::KnownFolder::ProgramFolder)) / m_name) {}
    // Removing a file that is not there is no error, so a test may delete it first or never write
    // it.
    ~ProgramFolderFile() { fs::remove(m_path); }
    const std::string& name() const { return m_name; }
    const fs::path& path() const { return m_path; }

private:
    // Must stay declared before m_path, whose initializer uses it: members are initialized in
    // declaration order.
    std::string m_name;
    fs::path m_path;
};

class LogStartupSteps : public ::testing::Test {
protected:
    void SetUp() override { SetKvoSettingsKey(kOrvikZevudezirSettingsKey); }
    void TearDown() override {
        SetKvoSettingsKey("");
        // The flag is a static that a level file can turn off; left so, it would carry over into
        // later tests.
        CVXLogger::m_bFormatTimestamp = true;
    }
};

// Each of the three files holds a different level, so the level read shows which file won: 2 for
// the registry, 1 for the log folder, 4 for the program folder. Each of the first two rounds
// removes its winner, which uncovers the next place.
TEST_F(LogStartupSteps, LevelFileIsFoundInRegistryThenLogFolderThenProgramFolder) {
    ProgramFolderFile name;
    const fs::path inRegistry = testsupport::makeTempDir("elsewhere") / "chosen.xml";
    const fs::path inLogFolder = DefaultLogFolder() / name.name();
    testsupport::writeFile(inRegistry, LevelFile("warn"));
    testsupport::writeFile(inLogFolder, LevelFile("info"));
    testsupport::writeFile(name.path(), LevelFile("fatal"));
    LoggingSection().setString(name.name(), inRegistry.string());

    const struct {
        const char* where;
        fs::path expected;
        int level;
    } steps[] = {
        {"registry value", inRegistry, 2},
        {"log folder", inLogFolder, 1},
        {"program folder", name.path(), 4},
    };
    for (const auto& step : steps) {
        TestLogInit init(name.name());
        EXPECT_EQ(init.ParseXml(), 0) << step.where;
        // Asked after ParseXml, because the search needs the log folder that ParseXml has
        // resolved.
        EXPECT_EQ(init.FindLevelFile(), step.expected.string()) << step.where;
        EXPECT_EQ(init.Level(), step.level) << step.where;
        // Take the winner away for the next round.
        if (step.level == 2) LoggingSection().deleteValue(name.name());
        if (step.level == 1) fs::remove(inLogFolder);
    }

    // With no file anywhere the program folder is still the answer, and the level stays error.
    fs::remove(name.path());
    TestLogInit none(name.name());
    // A level file that is nowhere to be found does not count as a failure.
    EXPECT_EQ(none.ParseXml(), 0);
    EXPECT_EQ(none.FindLevelFile(), name.path().string());
    EXPECT_EQ(none.Level(), 3);
    EXPECT_EQ(none.GetLogFile(), (DefaultLogFolder() / "Folvia.log").string());
    EXPECT_TRUE(fs::is_directory(DefaultLogFolder()));
}

TEST_F(LogStartupSteps, LevelFileSettingsAreApplied) {
    // The expected values follow from the parsing rules. "verbose" is no level, so 3 stays. "big"
    // has no leading digits and gives 0, while the empty MaxBackupIndex keeps the default. A
    // FormatDate without Format turns the timestamp off. "loglevel" is not matched, as element
    // names are compared with their case. Text that is not XML changes nothing.
    const struct {
        std::string content;
        int level;
        bool timestamp;
        unsigned maxFileSize;
        unsigned maxBackupIndex;
    } cases[] = {
        {LevelFile("WARN"), 2, true, CVXLogger::k_nMaxFileSize, CVXLogger::k_nMaxBackupIndex},
        {LevelFile("verbose", "<FormatDate Format=\"false\"/>"), 3, false, CVXLogger::k_nMaxFileSize,
         CVXLogger::k_nMaxBackupIndex},
        {LevelFile("Debug",
                   "<FormatDate Format=\"true\"/><LogLimits MaxFileSize=\"1048576\" MaxBackupIndex=\"2\"/>"),
         0, true, 1048576, 2},
        {"<TZLog><LogLimits MaxFileSize=\"big\" MaxBackupIndex=\"\"/><FormatDate/></TZLog>", 3, false, 0,
         CVXLogger::k_nMaxBackupIndex},
        {"<TZLog><loglevel Level=\"info\"/></TZLog>", 3, true, CVXLogger::k_nMaxFileSize,
         CVXLogger::k_nMaxBackupIndex},
        {"this is not XML", 3, true, CVXLogger::k_nMaxFileSize, CVXLogger::k_nMaxBackupIndex},
        // Every backup is renamed each time the log fills: their number is bounded.
        {"<TZLog><LogLimits MaxBackupIndex=\"1000\"/></TZLog>", 3, true, CVXLogger::k_nMaxFileSize, 1000},
        {"<TZLog><LogLimits MaxBackupIndex=\"1001\"/></TZLog>", 3, true, CVXLogger::k_nMaxFileSize, 1000},
        {"<TZLog><LogLimits MaxBackupIndex=\"99999999999\"/></TZLog>", 3, true, CVXLogger::k_nMaxFileSize, 1000},
    };
    for (const auto& c : cases) {
        // Set anew for each case, as a "false" from the case before would otherwise still stand.
        CVXLogger::m_bFormatTimestamp = true;
        testsupport::writeFile(DefaultLogFolder() / "TZLogLevel.xml", c.content);
        TestLogInit init("TZLogLevel.xml");
        EXPECT_EQ(init.ParseXml(), 0) << c.content;
        EXPECT_EQ(init.Level(), c.level) << c.content;
        EXPECT_EQ(CVXLogger::m_bFormatTimestamp, c.timestamp) << c.content;
        EXPECT_EQ(init.MaxFileSize(), c.maxFileSize) << c.content;
        EXPECT_EQ(init.MaxBackupIndex(), c.maxBackupIndex) << c.content;
    }
}

TEST_F(LogStartupSteps, ConfiguredLogFileOverridesAFolderThatCannotBeMade) {
    // Documents lies below a plain file, so the default log folder cannot be made.
    const fs::path blocker = testsupport::testRoot() / "blocker";
    testsupport::writeFile(blocker, "x");
    ::setenv("XDG_DOCUMENTS_DIR", (blocker / "Documents").c_str(), 1);

    // No level file is written under this name, so the first run has nothing that could replace
    // the failed default folder.
    ProgramFolderFile name;
    TestLogInit failing(name.name());
    EXPECT_EQ(failing.ParseXml(), 1);
    EXPECT_NE(failing.GetLastFolderError(), 0);
    // The full folder is kept despite the failure, ready for the message.
    EXPECT_EQ(failing.GetLogFolder(), (blocker / "Documents" / "Folvia" / "Log").string() + "/");

    const fs::path configured = testsupport::testRoot() / "logs" / "deep" / "mine.log";
    const fs::path levelFile = testsupport::makeTempDir("config") / "level.xml";
    testsupport::writeFile(levelFile, "<TZLog><LogFile Path=\"" + configured.string() + "\"/></TZLog>");
    // The registry leads to the level file here, since the log folder, where it could otherwise
    // lie, cannot exist.
    LoggingSection().setString(name.name(), levelFile.string());
    TestLogInit rescued(name.name());
    // The default folder fails again in this run; the 0 comes from the configured path, whose
    // missing parents "logs" and "deep" are both created.
    EXPECT_EQ(rescued.ParseXml(), 0);
    EXPECT_EQ(rescued.GetLogFile(), configured.string());
    EXPECT_TRUE(fs::is_directory(configured.parent_path()));
}

TEST_F(LogStartupSteps, FolderFailureReturnsOneShowsItsMessageAndStartsNoLogger) {
    CVXLogger::Reset();  // a fresh logger, whatever earlier tests of this process did with it
    const fs::path blocker = testsupport::testRoot() / "blocker";
    testsupport::writeFile(blocker, "x");
    ::setenv("XDG_DOCUMENTS_DIR", (blocker / "Documents").c_str(), 1);

    TestLogInit init("TZLogLevel.xml");
    EXPECT_EQ(init.Startup(), 1);
    // Startup returned on the status of ParseXml, before it reached the logger.
    EXPECT_TRUE(LoggerState::Fresh());

    devkittest::RecordingSink sink;
    init.ShowStartupFailure(1);
    // Result 0 must show nothing, so the count below stays at one box.
    init.ShowStartupFailure(0);
    ASSERT_EQ(sink.boxes.size(), 1u);
    EXPECT_EQ(sink.boxes[0].text, "Failed to create log folder " + init.GetLogFolder() + " (" +
                                      std::to_string(init.GetLastFolderError()) +
                                      ").\nLogging will be disabled.");
    EXPECT_EQ(sink.boxes[0].flags, plat::msgbox::MB_OK);
}

// Adds the settings key to the fresh logger that the base fixture sets up.
class LogStartup : public FreshLoggerTest {
protected:
    void SetUp() override {
        FreshLoggerTest::SetUp();
        SetKvoSettingsKey(kOrvikZevudezirSettingsKey);
    }
    void TearDown() override { SetKvoSettingsKey(""); }
};

TEST_F(LogStartup, DefaultStartWritesBannerInOrderWithoutTheEnvironmentThenKeepsLevelError) {
    ::setenv("TESSALY_TEST_API_TOKEN", "hunter2", 1);
    ::setenv("TESSALY_TEST_PLAIN", "visible 100%", 1);

    TestLogInit init("TZLogLevel.xml");
    ASSERT_EQ(init.Startup(), 0);
    const fs::path logFile = DefaultLogFolder() / "Folvia.log";
    EXPECT_EQ(init.GetLogFile(), logFile.string());
    EXPECT_EQ(CVXLogger::m_nStatedLogLevel, 3);
    EXPECT_EQ(LoggerState::Level(), 3);
    // Must not turn up in the file: it shows that the level went back from info to error once the
    // banner was written.
    VXLogPPWarn("a warning after start-up");
    VXLogPPError("an error after start-up");
    CVXLogger::Destroy();

    const std::vector<std::string> messages = MessagesOf(logFile);
    const std::string stars(80, '*');
    // Each entry is compared as the beginning of its message. Lines whose rest depends on the
    // machine or the time, such as "Start Time: ", are listed with their label only.
    const std::vector<std::string> head = {stars,
                                           "Folvia Start Up",
                                           "Notice line",
                                           "Start Time: ",
                                           stars,
                                           "Version numbers:",
                                           "  Folvia Version: 6.6.0.48",
                                           "  Operating System: ",
                                           "  Operating System Bits: ",
                                           "  Log File Path: " + logFile.string(),
                                           "  Desktop opener (xdg-open): ",
                                           stars,
                                           "an error after start-up"};
    // The exact count of 13 also catches extra lines, such as the warning above.
    ASSERT_EQ(messages.size(), head.size());
    for (std::size_t i = 0; i < head.size(); ++i)
        EXPECT_EQ(messages[i].substr(0, head[i].size()), head[i]) << i << ": " << messages[i];
    // Messages 3 and 7, start time and operating system, must have something after their label.
    EXPECT_GT(messages[3].size(), head[3].size());
    EXPECT_GT(messages[7].size(), head[7].size());

    // Nothing of the environment: neither names nor values, secret or not.
    const std::string text = testsupport::readFile(logFile);
    for (const char* absent : {"hunter2", "TESSALY_TEST_API_TOKEN", "visible 100%", "Environment",
                               "Internet Explorer", "DirectX"})
        EXPECT_EQ(text.find(absent), std::string::npos) << absent;
}

// The file says "warn", so the stated level is 2, while the registry value brings the working
// level down to 0. Thread ids are on, which puts the prefix checked below before each message.
TEST_F(LogStartup, AlwaysLogAtDebugWinsAfterTheBannerButStatedLevelStays) {
    testsupport::writeFile(DefaultLogFolder() / "TZLogLevel.xml", LevelFile("warn"));
    LoggingSection().setDword("AlwaysLogAtDebug", 1);

    TestLogInit init("TZLogLevel.xml", true);
    ASSERT_EQ(init.Startup(), 0);
    EXPECT_EQ(CVXLogger::m_nStatedLogLevel, 2);
    EXPECT_EQ(LoggerState::Level(), 0);
    VXLogPPDebug("a debug line");
    CVXLogger::Destroy();

    const std::vector<std::string> messages = MessagesOf(DefaultLogFolder() / "Folvia.log");
    // Guards the index size() - 2 used below.
    ASSERT_GE(messages.size(), 2u);
    const std::string prefix = "[" + std::to_string(::gettid()) + "] ";
    EXPECT_EQ(messages.front(), prefix + std::string(80, '*'));
    // At debug the logger's own closing line follows.
    EXPECT_EQ(messages[messages.size() - 2], prefix + "a debug line");
}

TEST_F(LogStartup, UnopenableLogFileReturnsTwoAndShowsItsMessage) {
    // A directory stands where the log file should be. Its parent exists, so the folder step
    // succeeds and only opening the file fails, which separates result 2 from result 1.
    const fs::path folderAsFile = testsupport::makeTempDir("logs") / "taken";
    fs::create_directories(folderAsFile);
    testsupport::writeFile(DefaultLogFolder() / "TZLogLevel.xml",
                           "<TZLog><LogFile Path=\"" + folderAsFile.string() + "\"/></TZLog>");

    TestLogInit init("TZLogLevel.xml");
    EXPECT_EQ(init.Startup(), 2);
    // The logger object is there even so; its empty file name is what Startup goes by.
    EXPECT_EQ(CVXLogger::GetLogger()->GetLogFileName(), "");

    devkittest::RecordingSink sink;
    init.ShowStartupFailure(2);
    ASSERT_EQ(sink.boxes.size(), 1u);
    EXPECT_EQ(sink.boxes[0].text,
              "Failed to create log file " + folderAsFile.string() + ".\nLogging will be disabled.");
    CVXLogger::Destroy();
}

}  // namespace
