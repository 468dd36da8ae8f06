/*
 * Builds transcript files in memory, writes them out and checks what CPtxFileIndexerQXM makes of
 * them through IndexLines: words, locators, speeches and line starts. Most tests go through
 * indexTranscript, which runs a fresh indexer with its own word tree and copies the words out in
 * map order. The last two use one indexer for more than one run, once with Reset in between and
 * once without.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "search/indexers/BuildProgress.h"
#include "search/indexers/BuildProgressWrap.h"
#include "search/indexers/PtxFileIndexerQXM.h"
#include "search/words/WordTree.h"
#include "tools/testsupport/TestEnvironment.h"
#include "transcript/container/NumberedLine.h"
#include "transcript/tests/support/ContainerBuilder.h"
#include "transcript/text/TranscriptPoint.h"

namespace {

using txtest::LineRecord;
using txtest::PageRecord;

// Line flags combine a set bit, a kind and, for the start constants, a mark that opens a new
// speech. The plain constants leave the mark out, so such a line continues a speech of its own
// kind.
constexpr std::uint16_t kQuestion = TXLINE_SET | TXLINE_QUESTION;
constexpr std::uint16_t kQuestionStart = kQuestion | TXLINE_QA_START;
constexpr std::uint16_t kAnswer = TXLINE_SET | TXLINE_ANSWER;
constexpr std::uint16_t kAnswerStart = kAnswer | TXLINE_QA_START;
constexpr std::uint16_t kColloquyStart = TXLINE_SET | TXLINE_COLLOQUY | TXLINE_COLLOQUY_START;

std::string writeTranscript(const std::vector<PageRecord>& pages, std::uint32_t firstPageNumber = 1) {
    const auto path = testsupport::makeTempDir("ptx") / "transcript.ptx";
    testsupport::writeFile(path, txtest::buildTranscript(pages, firstPageNumber));
    return path.string();
}

// Pages of numbered lines 1, 2, ... with these texts.
std::vector<PageRecord> pagesOf(const std::vector<std::vector<std::string>>& texts) {
    std::vector<PageRecord> pages;
    for (const auto& lines : texts) {
        PageRecord page;
        for (const std::string& text : lines)
            page.lines.push_back({static_cast<int>(page.lines.size() + 1), text, ""});
        pages.push_back(page);
    }
    return pages;
}

struct Indexed {
    ESCResult result;
    std::vector<std::string> words;
    // Keeps the indexer's maps alive for references taken through locatorsOf; replacing the whole
    // Indexed object ends their use.
    std::shared_ptr<CPtxFileIndexerQXM> indexer;
};

Indexed indexTranscript(const std::string& path, CBuildProgressWrap* progress = nullptr) {
    Indexed out;
    out.indexer = std::make_shared<CPtxFileIndexerQXM>(std::make_shared<CTXWordTree>());
    out.result = out.indexer->IndexLines(progress, path);
    for (const auto& [word, locators] : *out.indexer->GetWords()) out.words.push_back(word.text);
    return out;
}

const std::vector<CWordLocator>& locatorsOf(const CPtxFileIndexerQXM& indexer, const std::string& text) {
    static const std::vector<CWordLocator> none;
    for (const auto& [word, locators] : *indexer.GetWords())
        if (word.text == text) return locators;
    return none;
}

// Packs three numbers the way the indexer does. Whether page and line are indexes or stored
// numbers depends on which location is being checked.
std::uint32_t point(unsigned page, unsigned line, unsigned position) {
    return CTranscriptPoint(page, line, position).GetValue();
}

}  // namespace

TEST(PtxFileIndexer, CutsLinesIntoWordsWithTheWordScanner) {
    struct Case {
        // In the last row the rest of the long token is dropped, not cut into further words:
        // pieces of 255 would leave one of 235 characters as a second entry. The row with two
        // spellings of one word shows that accented capitals fold as well.
        std::string line;
        std::vector<std::string> words;  // in map order
    } cases[] = {
        {"'tis $5", {"tis", "5"}},                   // leading punctuation removed
        {"3.5 and U.S.A", {"and", "U.S.A", "3.5"}},  // inner punctuation before a letter or digit stays
        {"(e-mail), ---", {"e-mail"}},
        {"caf\xE9 CAF\xC9", {"caf\xE9"}},
        {std::string(1000, 'x'), {std::string(255, 'x')}},  // a token keeps 255 characters
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line.substr(0, 20));
        const Indexed indexed = indexTranscript(writeTranscript(pagesOf({{c.line}})));
        ASSERT_EQ(indexed.result, ESCR_SUCCESS);
        EXPECT_EQ(indexed.words, c.words);
    }
}

TEST(PtxFileIndexer, KeepsOneEntryPerWordInItsLeastCapitalisedSpelling) {
    Indexed indexed = indexTranscript(writeTranscript(pagesOf({{"Smith said"}, {"said smith"}})));
    ASSERT_EQ(indexed.result, ESCR_SUCCESS);
    EXPECT_EQ(indexed.words, (std::vector<std::string>{"said", "smith"}));
    const auto& smith = locatorsOf(*indexed.indexer, "smith");
    ASSERT_EQ(smith.size(), 2u);
    EXPECT_EQ(smith[0].location, point(0, 1, 0));
    EXPECT_EQ(smith[1].location, point(1, 1, 5));
    EXPECT_EQ(smith[0].page, 0);

    // The spelling with fewer capitals wins in whatever order they come: Smith replaces SMITH, and
    // the later SMITH adds a locator without respelling it. The reference smith belongs to the
    // indexer replaced here and must not be used below.
    indexed = indexTranscript(writeTranscript(pagesOf({{"SMITH"}, {"Smith"}, {"SMITH"}})));
    EXPECT_EQ(indexed.words, std::vector<std::string>{"Smith"});
    EXPECT_EQ(locatorsOf(*indexed.indexer, "Smith").size(), 3u);
    EXPECT_EQ(indexed.indexer->GetWordTree()->GetDistinctCount(), 1);
}

TEST(PtxFileIndexer, LocatesWordsByPageIndexAndByStoredNumbers) {
    std::vector<PageRecord> pages(2);
    pages[0].lines = {LineRecord{5, "first", ""}};
    pages[1].lines = {LineRecord{3, "one", ""}, LineRecord{9, "two  word", ""},
                      LineRecord{12, std::string(300, ' ') + "far", ""}};
    const Indexed indexed = indexTranscript(writeTranscript(pages, 10));  // pages 10 and 11
    ASSERT_EQ(indexed.result, ESCR_SUCCESS);

    const auto& word = locatorsOf(*indexed.indexer, "word");
    ASSERT_EQ(word.size(), 1u);
    // The two locations answer different questions: the first counts pages from 0 and lines from 1
    // by their place in the file, the second uses the numbers stored there. The double space puts
    // "word" at offset 5.
    EXPECT_EQ(word[0].location, point(1, 2, 5));         // page index 1, second line, offset 5
    EXPECT_EQ(word[0].secondLocation, point(11, 9, 5));  // page 11, line 9
    const auto& far = locatorsOf(*indexed.indexer, "far");
    ASSERT_EQ(far.size(), 1u);
    EXPECT_EQ(far[0].location, point(1, 3, 300 & 0xFF));  // offsets keep their low 8 bits
    EXPECT_EQ(far[0].secondLocation, point(11, 12, 300 & 0xFF));
    EXPECT_EQ(*indexed.indexer->GetLines(),
              (std::vector<std::uint32_t>{point(0, 1, 0), point(1, 1, 0), point(1, 2, 0), point(1, 3, 0)}));
}

TEST(PtxFileIndexer, SplitsSpeechesAtMarksAndKindChanges) {
    std::vector<PageRecord> pages = pagesOf({{"q1", "q2", "a1", "mr", "a2", "a3"}, {"q3", "q4"}});
    pages[0].lineFlags = {kQuestionStart, kQuestion, kAnswerStart, kColloquyStart, kAnswer, kAnswer};
    pages[1].lineFlags = {kQuestionStart, kQuestion};
    const Indexed indexed = indexTranscript(writeTranscript(pages));
    ASSERT_EQ(indexed.result, ESCR_SUCCESS);
    struct Expected {
        std::uint32_t start, end;
        std::uint16_t kind;
    } expected[] = {
        {point(0, 1, 0), point(0, 2, 255), TXLINE_QUESTION},
        {point(0, 3, 0), point(0, 3, 255), TXLINE_ANSWER},
        {point(0, 4, 0), point(0, 4, 255), TXLINE_COLLOQUY},
        {point(0, 5, 0), point(0, 6, 255), TXLINE_ANSWER},
        {point(1, 1, 0), point(1, 2, 255), TXLINE_QUESTION},
    };
    const auto& speeches = *indexed.indexer->GetSpeeches();
    ASSERT_EQ(speeches.size(), std::size(expected));
    for (std::size_t i = 0; i < speeches.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(speeches[i].start, expected[i].start);
        EXPECT_EQ(speeches[i].end, expected[i].end);
        EXPECT_EQ(speeches[i].kind, expected[i].kind);
    }
}

TEST(PtxFileIndexer, AMissingFileGives31AndNoOutput) {
    const Indexed indexed = indexTranscript((testsupport::testRoot() / "missing.ptx").string());
    EXPECT_EQ(indexed.result, ESCR_FILE_OPEN_FAILED);
    EXPECT_TRUE(indexed.words.empty());
    EXPECT_TRUE(indexed.indexer->GetSpeeches()->empty());
    EXPECT_TRUE(indexed.indexer->GetLines()->empty());
}

TEST(PtxFileIndexer, ACancelReturnsAtOnce) {
    class CancelAtSecondReport : public CBuildProgress {
    public:
        // The flag is written at each report, false at the first, which comes when the file
        // starts, and true at the second.
        void SetProgress(int, int, bool* cancel) override { *cancel = ++m_reports == 2; }

    private:
        int m_reports = 0;
    } sink;
    // Steps are taken per line and reported every tenth: the tenth line cancels.
    std::vector<std::string> lines;
    for (int i = 0; i < 12; ++i) lines.push_back("line" + std::to_string(i));
    const std::string path = writeTranscript(pagesOf({lines}));
    CBuildProgressWrap wrap(sink);
    CPtxFileIndexerQXM indexer(nullptr);
    EXPECT_EQ(indexer.IndexLines(&wrap, path), ESCR_CANCELLED);
    // The tenth line is stepped before it is recorded, so only the nine before it are in the list.
    EXPECT_EQ(indexer.GetLines()->size(), 9u);

    // The cancelled run left its page and session to CloseFile; a new run starts cleanly.
    EXPECT_TRUE(indexer.Reset());
    // The plain base class does not cancel, so this run reaches the end; 12 lines and 12 words
    // show that nothing of the first run was counted twice.
    CBuildProgress quiet;
    CBuildProgressWrap again(quiet);
    EXPECT_EQ(indexer.IndexLines(&again, path), ESCR_SUCCESS);
    EXPECT_EQ(indexer.GetLines()->size(), 12u);
    EXPECT_EQ(indexer.GetWords()->size(), 12u);
}

// Words added after a loop, and a second loop without Reset, meet the loop's entries whatever
// their case: one entry per word, respelled when the newcomer has fewer capitals.
TEST(PtxFileIndexer, LaterWordsAndASecondLoopJoinTheEntriesOfTheFirst) {
    Indexed indexed = indexTranscript(writeTranscript(pagesOf({{"SMITH said", "Jones"}})));
    ASSERT_EQ(indexed.words, (std::vector<std::string>{"Jones", "said", "SMITH"}));
    std::string word = "SAID";
    // SAID joins the entry said and leaves its spelling alone, because it has more capitals. The
    // location 77 marks this locator so it can be told from the one the loop made.
    indexed.indexer->AddWord(word, 0, 77, 0);
    EXPECT_TRUE(word.empty());
    ASSERT_EQ(indexed.indexer->IndexLines(nullptr, writeTranscript(pagesOf({{"jones and Smith"}}))),
              ESCR_SUCCESS);

    // The words are read from the map again because indexed.words is a copy made after the first
    // loop. By now jones and Smith have replaced Jones and SMITH, and each entry has kept its
    // earlier locator.
    std::vector<std::string> words;
    for (const auto& [entry, locators] : *indexed.indexer->GetWords()) words.push_back(entry.text);
    EXPECT_EQ(words, (std::vector<std::string>{"and", "jones", "said", "Smith"}));
    ASSERT_EQ(locatorsOf(*indexed.indexer, "said").size(), 2u);
    EXPECT_EQ(locatorsOf(*indexed.indexer, "said")[1].location, 77u);
    EXPECT_EQ(locatorsOf(*indexed.indexer, "jones").size(), 2u);
    EXPECT_EQ(locatorsOf(*indexed.indexer, "Smith").size(), 2u);
}
