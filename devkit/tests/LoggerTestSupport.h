#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "devkit/VXLogger.h"
#include "tools/testsupport/TestEnvironment.h"

namespace devkittest {

// Reads the logger's process-wide state for the tests.
struct LoggerState : CVXLogger {
    static bool Fresh() { return !g_pLogger && !m_bShutDown && m_nRefCount == 0; }
    static int Level() { return m_nLogLevel; }
};

// Each test starts with the logger as a new process has it, whatever the tests before it did
// with it in this process, and leaves it so.
class FreshLoggerTest : public ::testing::Test {
protected:
    void SetUp() override {
        CVXLogger::Reset();
        ASSERT_TRUE(LoggerState::Fresh());
    }
    void TearDown() override { CVXLogger::Reset(); }

    // Starts the logger on a file of this test's own, at the given level (a negative level
    // leaves the level the logger starts with).
    void StartLogger(bool threadIds = false, int level = 0) {
        m_logFile = testsupport::testRoot() / "log" / "test.log";
        std::filesystem::create_directories(m_logFile.parent_path());
        CVXLogger::InitLoggerWithLogFileName(m_logFile.c_str(), CVXLogger::k_nMaxFileSize,
                                             CVXLogger::k_nMaxBackupIndex, threadIds);
        ASSERT_NE(CVXLogger::GetLogger(), nullptr);
        if (level >= 0) CVXLogger::GetLogger()->SetLogLevel(level);
    }

    // The message part of each line of the log ("... tzvx : <message> \n").
    std::vector<std::string> Messages() const { return MessagesOf(m_logFile); }

    static std::vector<std::string> MessagesOf(const std::filesystem::path& file) {
        std::vector<std::string> messages;
        std::istringstream lines(testsupport::readFile(file));
        std::string line;
        const std::string marker = " tzvx : ";
        while (std::getline(lines, line)) {
            size_t at = line.find(marker);
            if (at == std::string::npos) continue;
            std::string message = line.substr(at + marker.size());
            if (!message.empty() && message.back() == ' ') message.pop_back();
            messages.push_back(message);
        }
        return messages;
    }

    std::filesystem::path m_logFile;
};

}  // namespace devkittest
