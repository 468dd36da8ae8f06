#pragma once
#include <filesystem>
#include <string>

#include "devkit/VXLogger.h"
#include "search/words/ConcordedWord.h"
#include "search/words/WordList.h"
#include "tools/testsupport/TestEnvironment.h"

namespace searchtest {

// Collects the log of one test: the logger writes into a file of the test's folder at the
// given level until text() ends the log and gives what it holds.
class LogCapture {
public:
    explicit LogCapture(int level = 1, const char* fileName = "search.log")
        : m_path(testsupport::testRoot() / fileName) {
        CVXLogger::Reset();  // a logger of its own, whatever earlier tests did with it
        CVXLogger::InitLoggerWithLogFileName(m_path.c_str(), CVXLogger::k_nMaxFileSize, 1, false);
        CVXLogger::GetLogger()->SetLogLevel(level);
    }
    std::string text() {
        CVXLogger::Destroy();
        return testsupport::readFile(m_path);
    }

private:
    std::filesystem::path m_path;
};

// A word list as text: headings as themselves, words in brackets, separated by blanks.
inline std::string describeWordList(CWordList& list) {
    std::string out;
    for (int i = 0; i < list.GetEntryCount(); ++i) {
        const WordListEntry* entry = list.GetEntry(i);
        if (!out.empty()) out += ' ';
        if (entry->kind == WordListEntry::kHeading)
            out += static_cast<char>(entry->heading);
        else
            out += "[" + entry->word->GetText() + "]";
    }
    return out;
}

}  // namespace searchtest
