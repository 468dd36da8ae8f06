/*
 * Checks how a CNoiseWordSet gets its words: from text in memory, from the built-in list, from a
 * file and by assignment. Text and file follow different line rules, and Get reads the file only
 * when the set has no words loaded or assigned yet. A missing file is created empty where that is
 * possible, and the set counts as loaded either way. Folders and logger are shared by the process,
 * so tests that depend on a fresh state reset them first.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "devkit/VXLogger.h"
#include "foundation/files/StdFolders.h"
#include "search/words/NoiseWordSet.h"
#include "tools/testsupport/TestEnvironment.h"

namespace {

// Returns the keys in the map's own order, which is why the expected lists are written sorted. It
// also checks that the value stored with a word is 0.
std::vector<std::string> wordsOf(const CNoiseWordSet::WordMap& map) {
    std::vector<std::string> words;
    for (const auto& [word, value] : map) {
        EXPECT_EQ(value, 0);
        words.push_back(word);
    }
    return words;
}

}  // namespace

TEST(NoiseWordSet, ReadsLinesEndedByCarriageReturns) {
    struct Case {
        const char* text;
        std::vector<std::string> words;
    } cases[] = {
        {"the\r\nand\r\n\r\nof\r\n", {"and", "the"}},  // an empty line ends the list
        {"the\r\nand", {"the"}},                       // a last word without CR is not taken
        {"a\nb\r\n", {"a\nb"}},                        // a lone LF is part of the word
        {"x\ry\rx\r", {"x", "y"}},
        {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CNoiseWordSet set;
        // Loaded first so that a LoadFromText that added to the old words, instead of replacing
        // them, would leave "stale" in the result.
        set.LoadFromText("stale\r\n");
        EXPECT_TRUE(set.LoadFromText(c.text));
        EXPECT_TRUE(set.IsLoaded());
        EXPECT_EQ(wordsOf(set.GetWords()), c.words);
    }
}

TEST(NoiseWordSet, BuiltInListHoldsItsWords) {
    const char* text = GetBuiltinNoiseWords();
    ASSERT_EQ(std::strlen(text), 2511u);
    // Twelve characters reach into the third word: 1 + 2 + 5 + 2 + 2, with a CR LF counted as two.
    EXPECT_EQ(std::string(text, 12), "a\r\nabove\r\nab");
    CNoiseWordSet set;
    set.LoadFromText(text);
    const auto& words = set.GetWords();
    EXPECT_EQ(words.size(), 352u);
    for (const char* word : {"a", "aren't", "the", "was'nt", "you've", "yourselves"})
        EXPECT_EQ(words.count(word), 1u) << word;

    // A set loaded from the list never reads its file.
    EXPECT_EQ(set.Get(), &set.GetWords());
    // Get creates this file when it has to read it, as the next test shows, so its absence tells
    // that no read was tried.
    EXPECT_FALSE(std::filesystem::exists(GetCommonDocumentsFolder() + "noise-words.txt"));
}

TEST(NoiseWordSet, FirstGetCreatesAnEmptyFileInTheCommonDocumentsFolder) {
    ResetStdFolders();  // the folders of this test's home, not those of an earlier test
    const std::string path = GetCommonDocumentsFolder() + "noise-words.txt";
    ASSERT_FALSE(std::filesystem::exists(path));
    CNoiseWordSet set;
    const CNoiseWordSet::WordMap* words = set.Get();
    ASSERT_NE(words, nullptr);
    EXPECT_TRUE(words->empty());
    EXPECT_TRUE(set.IsLoaded());
    EXPECT_EQ(set.GetFileName(), path);
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_EQ(std::filesystem::file_size(path), 0u);
}

TEST(NoiseWordSet, FileLinesEndAtLineFeedsOrCarriageReturns) {
    const auto path = testsupport::makeTempDir("noise") / "words.txt";
    // Unlike LoadFromText, LoadFile takes a lone LF as a line end and goes on after an empty line.
    // Both leave out a last word without a line end, here "last".
    testsupport::writeFile(path, "the\r\nand\n\nof\rmr\r\nlast");
    CNoiseWordSet set;
    set.SetFileName(path.string());
    CNoiseWordSet::WordMap target{{"kept", 0}};
    EXPECT_TRUE(set.LoadFile(target));
    EXPECT_EQ(wordsOf(target), (std::vector<std::string>{"and", "kept", "mr", "of", "the"}));
    EXPECT_FALSE(set.IsLoaded());  // LoadFile fills the target only

    // Get now reads the file into the set itself: the, and, of and mr, without "kept", which was
    // only in the target.
    EXPECT_EQ(set.Get()->size(), 4u);
    set.Assign({{"x", 0}});
    EXPECT_EQ(wordsOf(*set.Get()), std::vector<std::string>{"x"});
}

TEST(NoiseWordSet, AFileThatCannotBeMadeLeavesTheSetLoadedAndEmpty) {
    const auto logPath = testsupport::testRoot() / "noise.log";
    CVXLogger::Reset();  // a logger of its own, whatever earlier tests did with it
    CVXLogger::InitLoggerWithLogFileName(logPath.c_str(), CVXLogger::k_nMaxFileSize, 1, false);
    CVXLogger::GetLogger()->SetLogLevel(2);
    CNoiseWordSet set;
    // The parent folder does not exist, so the file cannot be created.
    const std::string path = (testsupport::testRoot() / "no-such-folder" / "noise-words.txt").string();
    set.SetFileName(path);
    const CNoiseWordSet::WordMap* words = set.Get();
    // Done before the checks, since a failing ASSERT_NE returns from the test and would leave this
    // logger in place.
    CVXLogger::Destroy();
    ASSERT_NE(words, nullptr);
    EXPECT_TRUE(words->empty());
    EXPECT_TRUE(set.IsLoaded());
    EXPECT_FALSE(std::filesystem::exists(path));
    const std::string log = testsupport::readFile(logPath);
    EXPECT_NE(log.find(path), std::string::npos) << log;
}
