/*
 * Checks the generated search corpus from both ends: the text the generators produce, and what the
 * parser and the OCR indexer make of it when they read it back. Pages are drawn from a seed,
 * turned into numbered transcript text and parsed again, and the result must equal the pages it
 * began with. The vocabulary is checked by rank, and the query words are looked up in pages made
 * with the shared corpus seed. The tests keep no state between them, since each builds its own
 * pages from fixed seeds and sizes.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "search/indexers/OcrFileIndexer.h"
#include "tools/bench/SearchCorpus.h"
#include "tools/testsupport/TestEnvironment.h"

namespace {

// Stops at the first match and gives false for an empty list. The plain function pointer accepts
// lambdas that capture nothing.
bool anyLine(const std::vector<bench::PageLines>& pages, bool (*matches)(const std::string&)) {
    for (const bench::PageLines& page : pages)
        for (const std::string& line : page)
            if (matches(line)) return true;
    return false;
}

bool has(const std::string& line, const char* word) {
    return line.find(word) != std::string::npos;
}

}  // namespace

TEST(SearchCorpus, SameSeedGivesTheSameTranscriptInTheLineFormat) {
    const std::vector<bench::PageLines> pages = bench::DepositionPages(40, 7);
    EXPECT_EQ(pages, bench::DepositionPages(40, 7));
    EXPECT_NE(pages, bench::DepositionPages(40, 8));
    ASSERT_EQ(pages.size(), 40u);
    for (const bench::PageLines& page : pages) {
        ASSERT_EQ(page.size(), static_cast<std::size_t>(bench::kCorpusLinesPerPage));
        for (const std::string& line : page) EXPECT_LE(line.size(), 64u) << line;
    }

    const std::string text = bench::TranscriptText(pages);
    EXPECT_EQ(text.compare(0, 4, " 1  "), 0);
    EXPECT_NE(text.find("\n\f 1  "), std::string::npos);
    EXPECT_NE(text.find("\n10  "), std::string::npos);
    std::vector<bench::PageLines> parsed;
    std::string error;
    ASSERT_TRUE(bench::ParseTranscriptText(text, parsed, error)) << error;
    EXPECT_EQ(parsed, pages);
}

// Transcripts of nearby seeds (the corpus numbers its transcripts 1, 2, 3 ...) share no more
// lines than chance gives: no seed continues another's sequence.
TEST(SearchCorpus, NearbySeedsGiveDifferentText) {
    const auto bodyLines = [](std::uint64_t seed) {
        std::set<std::string> lines;
        const std::vector<bench::PageLines> pages = bench::DepositionPages(30, seed);
        // Starts at the second page, and lines of 40 characters or fewer are left out, because
        // short lines can coincide by chance.
        for (std::size_t p = 1; p < pages.size(); ++p)
            for (const std::string& line : pages[p])
                if (line.size() > 40) lines.insert(line);
        return lines;
    };
    const std::set<std::string> first = bodyLines(1);
    for (std::uint64_t seed : {2, 3, 10}) {
        const std::set<std::string> other = bodyLines(seed);
        std::size_t shared = 0;
        for (const std::string& line : other) shared += first.count(line);
        // The division is on whole numbers: with 400 distinct lines, at most 19 may be shared.
        // Below 20 lines the bound is 0 and the check fails, so a nearly empty sample cannot pass.
        EXPECT_LT(shared, other.size() / 20) << "seed " << seed;
    }
}

TEST(SearchCorpus, ParsingTakesOnlyTheLineFormat) {
    struct Case {
        const char* text;
        bool ok;
        std::vector<bench::PageLines> pages;
    };
    // The first case covers the accepted variations: a carriage return before the newline is
    // dropped, a bare number gives an empty line, and the form feed at the end adds no third page.
    const Case cases[] = {
        {" 1  a\r\n 2\n 3  \n\f 1  b\n\f", true, {{"a", "", ""}, {"b"}}},
        {"1  a\n", false, {}},            // number not right-aligned
        {" 1 a\n", false, {}},            // one blank
        {" 1  a\n 3  b\n", false, {}},    // a line number skipped
        {" 1  a\n\f 2  b\n", false, {}},  // a page not starting at line 1
        {"", false, {}},
    };
    for (const Case& c : cases) {
        std::vector<bench::PageLines> pages;
        std::string error;
        EXPECT_EQ(bench::ParseTranscriptText(c.text, pages, error), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(pages, c.pages) << c.text;
        }
    }
    std::vector<bench::PageLines> pages;
    std::string error;
    // 64 characters is the longest line taken, the same bound the generated lines are held to
    // above.
    EXPECT_TRUE(bench::ParseTranscriptText(" 1  " + std::string(64, 'x') + "\n", pages, error));
    EXPECT_FALSE(bench::ParseTranscriptText(" 1  " + std::string(65, 'x') + "\n", pages, error));
}

TEST(SearchCorpus, VocabularyHoldsCommonWordsThenInventedWordsAndSurnames) {
    EXPECT_EQ(bench::CorpusWord(1), "the");
    EXPECT_NEAR(bench::CommonWordCount(), 565, 20);
    // Surnames go in with a lower-case first letter, so the set reaches full size only if no
    // surname equals another word apart from its capital.
    std::set<std::string> folded;
    int surnames = 0;
    for (int rank = 1; rank <= bench::kVocabularySize; ++rank) {
        std::string word = bench::CorpusWord(rank);
        if (std::isupper(static_cast<unsigned char>(word[0]))) {
            ++surnames;
            EXPECT_GT(rank, bench::CommonWordCount());
            word[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(word[0])));
        }
        folded.insert(word);
    }
    EXPECT_EQ(folded.size(), static_cast<std::size_t>(bench::kVocabularySize));
    EXPECT_EQ(surnames, bench::kSurnameCount);
}

// The query benchmark needs its pairs on the same lines and its rare word to be the
// vocabulary's rank 15,000.
TEST(SearchCorpus, QueryWordsOccurAsTheQueryFileExpects) {
    const std::vector<bench::PageLines> pages = bench::DepositionPages(300, bench::kCorpusSeed);
    EXPECT_TRUE(anyLine(pages, [](const std::string& l) { return has(l, "contract") && has(l, "signed"); }));
    EXPECT_TRUE(anyLine(pages, [](const std::string& l) { return has(l, "accident") && has(l, "vehicle"); }));
    EXPECT_TRUE(anyLine(pages, [](const std::string& l) { return has(l, "medical records"); }));

    // The word is the field between the first and second tab: "rare", tab, "abc", tab gives "abc".
    // If the file cannot be opened, the word stays empty.
    std::ifstream queries(TESSALY_SEARCH_QUERIES);
    std::string rare;
    for (std::string line; std::getline(queries, line);)
        if (line.rfind("rare\t", 0) == 0) rare = line.substr(5, line.find('\t', 5) - 5);
    EXPECT_EQ(rare, bench::CorpusWord(15000));
}

TEST(SearchCorpus, OcrDocumentReadsAsPagesOfThreeHundredWords) {
    const auto path = testsupport::makeTempDir("ocr") / "OCR.xml";
    testsupport::writeFile(path, bench::OcrDocumentXml(3, 5));
    COcrFileIndexer reader;
    ASSERT_TRUE(reader.OpenFile(path.string()));
    EXPECT_EQ(reader.GetItemCount(), 3u);
    const char* text = nullptr;
    std::uint16_t page = 0, x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    // Indexed by page number, which starts at 1, so slot 0 must stay 0. The page check in the loop
    // comes before the increment because a page above 3 would write past the end.
    std::vector<int> wordsPerPage(4);
    while (reader.GetNextWord(text, page, x1, y1, x2, y2)) {
        ASSERT_LE(page, 3);
        ++wordsPerPage[page];
        EXPECT_LT(x1, x2);
        EXPECT_LT(y1, y2);
    }
    EXPECT_EQ(wordsPerPage, (std::vector<int>{0, 300, 300, 300}));
}
