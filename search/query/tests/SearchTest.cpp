#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "devkit/VXLogger.h"
#include "printstyles/ThemeManager.h"
#include "search/build/IndexFolderPrep.h"
#include "search/client/SearchClient.h"
#include "search/indexfiles/IndexFolder.h"
#include "search/query/HitRanges.h"
#include "search/query/ModalProgressBar.h"
#include "search/query/SearchTree.h"
#include "search/query/tests/HandMadeIndex.h"
#include "search/tests/support/IndexFileWriter.h"
#include "search/tests/support/IndexSequence.h"
#include "search/tests/support/IndexTables.h"
#include "tools/make-sample/SampleTranscript.h"
#include "tools/testsupport/TestEnvironment.h"
#include "transcript/tests/support/ContainerBuilder.h"

namespace {

// A transcript's index, built the way the program builds it.
struct Index {
    std::shared_ptr<CSearchVX> client;
    CSearchClient& search() const { return static_cast<CSearchClient&>(*client); }
};

Index buildTranscriptIndex(const std::vector<txtest::PageRecord>& pages) {
    const auto base = testsupport::makeTempDir("search");
    const std::string path = (base / "t.ptx").string();
    testsupport::writeFile(path, txtest::buildTranscript(pages));
    Index index;
    EXPECT_EQ(searchtest::openItemIndex(base.string(), (base / "item").string() + "/", path,
                                        NDocumentsTbl::eTranscript, index.client),
              ESCR_SUCCESS);
    return index;
}

// One page whose lines 1, 2, ... hold these texts.
Index indexOfLines(const std::vector<std::string>& lines) {
    txtest::PageRecord page;
    for (const std::string& text : lines)
        page.lines.push_back({static_cast<int>(page.lines.size() + 1), text, ""});
    return buildTranscriptIndex({page});
}

struct Found {
    ESCResult result = ESCR_SUCCESS;
    std::vector<SResultSetRow> rows;
};

Found search(CSearchVX& client, const std::string& query) {
    Found found;
    TLookupTable<SResultSetRow> resultSet;
    found.result = client.Search(query, &resultSet, nullptr, 0, nullptr, 0);
    for (const SResultSetRow* row = resultSet.First(); row; row = resultSet.Next())
        found.rows.push_back(*row);
    return found;
}

// The rows as "word@line" in result order, the word as the index spells it.
std::string describe(const Index& index, const std::vector<SResultSetRow>& rows) {
    searchtest::IndexTables tables(index.search().GetBuildFolder());
    std::map<std::uint32_t, std::string> words;
    for (const SLookTextRow* row = tables.lookText.First(); row; row = tables.lookText.Next())
        words[row->wordId] = static_cast<const char*>(tables.text.GetData()) + row->textOffset;
    std::string out;
    for (const SResultSetRow& row : rows) {
        if (!out.empty()) out += ' ';
        out += words[row.wordId] + "@" + std::to_string((row.point >> 8) & 0xFF);
    }
    return out;
}

std::string find(const std::vector<std::string>& lines, const std::string& query) {
    const Index index = indexOfLines(lines);
    const Found found = search(*index.client, query);
    if (found.result != ESCR_SUCCESS) return "#" + std::to_string(found.result);
    return describe(index, found.rows);
}

}  // namespace

TEST(Search, PlantedTextGivesTheRowsOfEachOperator) {
    struct Case {
        std::vector<std::string> lines;
        const char* query;
        const char* rows;
    } cases[] = {
        {{"cat dog"}, "bird", ""},
        {{"cat sat", "dog ran"}, "cat & dog", "cat@1 dog@2"},
        {{"cat sat"}, "cat & dog", ""},
        {{"cat sat", "dog ran"}, "cat % dog", ""},
        {{"cat sat", "dog ran"}, "cat % bird", "cat@1"},
        {{"cat wolf dog"}, "cat /3 dog", "cat@1 dog@1"},
        {{"cat wolf fox bear dog"}, "cat /3 dog", ""},
        {{"cat wolf", "fox dog"}, "dog /3 cat", "cat@1 dog@2"},
        {{"cat dog"}, "cat +1 dog", "cat@1 dog@1"},
        {{"dog cat"}, "cat +1 dog", ""},
        {{"black dog cat", "the black cat"}, "\"black cat\"", "black@2 cat@2"},
        {{"big cat black", "big black cat"}, "\"big black cat\"", "big@2 black@2 cat@2"},
        {{"cat the zebra", "the cat"}, "\"the cat\"", "the@2 cat@2"},
        {{"the of zebra", "of the"}, "\"of the\"", "of@2 the@2"},
        // a term named twice is searched once: each hit is one row
        {{"cat sat", "on a cat"}, "cat OR cat", "cat@1 cat@2"},
        {{"cat sat", "on a cat"}, "cat & cat", "cat@1 cat@2"},
        {{"signal sign", "signed sign", "sign signal"},
         "sign!",
         "signal@1 sign@1 signed@2 sign@2 sign@3 signal@3"},
        {{"sat cat"}, "\"sat cat", "sat@1 cat@1"},
        {{"Smith aardvark Able zoo"}, "smi!", "Smith@1"},
        {{"Smith aardvark Able zoo"}, "aa!", "aardvark@1"},
        {{"Smith aardvark Able zoo"}, "AB*E", "Able@1"},
        {{"cat"}, "cat &", "#23"},
        {{"cat"}, "[x]", "#24"},
    };
    for (const Case& c : cases) EXPECT_EQ(find(c.lines, c.query), c.rows) << "query: " << c.query;
}

// Only ! and * are wildcards: a '%' or '_' typed in a term with a wildcard is itself.
TEST(Search, PercentAndUnderscoreTypedInAWildcardTermAreThemselves) {
    const std::vector<std::string> lines = {"mary_kate maryxkate marykate", "mary_kates 35% 350",
                                            "35%off 35xoff"};
    EXPECT_EQ(find(lines, "mary_kate!"), "mary_kate@1 mary_kates@2");
    EXPECT_EQ(find(lines, "m*ry_kate"), "mary_kate@1");
    EXPECT_EQ(find(lines, "35%o!"), "35%off@3");
}

// Seventy words, each on a line above the one before in word order: the rows come as seventy
// runs and leave sorted by line.
TEST(Search, RowsOfManyWordsLeaveInLocationOrder) {
    std::vector<std::string> lines;
    std::string expected;
    for (int line = 1; line <= 70; ++line) {
        char word[8];
        std::snprintf(word, sizeof word, "aw%03d", 70 - line);
        lines.push_back(word);
        expected += (line > 1 ? " " : "") + std::string(word) + "@" + std::to_string(line);
    }
    EXPECT_EQ(find(lines, "aw!"), expected);
}

TEST(Search, ResultSetsHoldAtMostTheLimitAndNeedAFile) {
    const std::string logPath = (testsupport::testRoot() / "search.log").string();
    CVXLogger::Reset();  // a logger of its own, whatever earlier tests did with it
    CVXLogger::InitLoggerWithLogFileName(logPath.c_str(), CVXLogger::k_nMaxFileSize, 1, false);
    CVXLogger::GetLogger()->SetLogLevel(0);
    std::string line;
    for (int i = 0; i < 1000; ++i) line += "cat ";
    txtest::PageRecord page;
    for (int i = 1; i <= 101; ++i) page.lines.push_back({i, line, ""});
    const Index index = buildTranscriptIndex({page});
    const Found found = search(*index.client, "cat");
    ASSERT_EQ(found.result, ESCR_SUCCESS);
    EXPECT_EQ(found.rows.size(), 100000u);
    // A result set over the in-memory size (the default limit) goes to a "~MF" temporary that
    // goes with the table.
    {
        index.client->SetMaxResultRows(150000);
        TLookupTable<SResultSetRow> resultSet;
        ASSERT_EQ(index.client->Search("cat", &resultSet, nullptr, 0, nullptr, 0), ESCR_SUCCESS);
        const std::string file = resultSet.GetName();
        EXPECT_NE(file.find("~MF"), std::string::npos);
        EXPECT_TRUE(std::filesystem::exists(file));
        EXPECT_EQ(resultSet.GetCount(), 101000u);
        resultSet.Close();
        EXPECT_FALSE(std::filesystem::exists(file));
        index.client->SetMaxResultRows(CSearchClient::kDefaultMaxResultRows);
    }
    EXPECT_EQ(index.client->Search("cat", nullptr, nullptr, 0, nullptr, 0), ESCR_TABLE_UNAVAILABLE);
    CVXLogger::Destroy();
    EXPECT_NE(testsupport::readFile(logPath).find(
                  "CSearchClient::Search - NULL CSearchResultSet\tSearchClientSearch 470"),
              std::string::npos);
}

// A small result set without a name stays in memory; the ".wix" tables stay open for the next
// search until CloseSearch.
TEST(Search, SmallResultsStayInMemoryAndSearchesRepeat) {
    const Index index = indexOfLines({"cat dog", "dog"});
    TLookupTable<SResultSetRow> resultSet;
    ASSERT_EQ(index.client->Search("dog", &resultSet, nullptr, 0, nullptr, 0), ESCR_SUCCESS);
    ASSERT_EQ(resultSet.GetCount(), 2u);
    EXPECT_TRUE(resultSet.GetName().empty());
    EXPECT_EQ((resultSet.Goto(1)->point >> 8) & 0xFF, 2u);
    // Scoring sorts the rows in place.
    EXPECT_EQ(index.search().WriteScore(&resultSet), ESCR_SUCCESS);
    resultSet.Close();
    EXPECT_EQ(resultSet.GetCount(), 0u);
    EXPECT_FALSE(index.search().GetCachedWordIndexFiles().empty());

    EXPECT_EQ(search(*index.client, "dog").rows.size(), 2u);
    index.search().CloseSearch();
    EXPECT_TRUE(index.search().GetCachedWordIndexFiles().empty());
    EXPECT_EQ(search(*index.client, "cat").rows.size(), 1u);
    // A named result set keeps its file.
    const std::string named = (testsupport::makeTempDir("named") / "rows").string();
    resultSet.SetName(named);
    ASSERT_EQ(index.client->Search("dog", &resultSet, nullptr, 0, nullptr, 0), ESCR_SUCCESS);
    EXPECT_EQ(resultSet.GetCount(), 2u);
    EXPECT_EQ(std::filesystem::file_size(named), 2 * sizeof(SResultSetRow));
}

// A hand-made index in a real client's folder: rows the build would not make on its own.
TEST(Search, TranscriptRowsCiteTheirLineAndCarryTheirContext) {
    const auto base = testsupport::makeTempDir("cited");
    const std::string root = (base / "item").string() + "/";
    ASSERT_TRUE(PrepareIndexFolder(base.string(), root));
    std::shared_ptr<CSearchVX> client;
    ASSERT_EQ(CreateSearchClient(root, client, 0, nullptr), ESCR_SUCCESS);
    const std::string build = WordIndexFolder::BuildFolder(root, 0);
    const std::uint32_t at3_5 = (3u << 16) | (5u << 8) | 7u;
    const std::uint32_t cited3_6 = (3u << 16) | (6u << 8) | 7u;
    querytest::HandMadeIndex hand({{"cat", {{1, at3_5, cited3_6, 0}}}}, WordTextOrder::Kind::CaseInsensitive,
                                  {{0, 0}, {1, 1}}, build);
    std::vector<SPageIndexRow> lines;
    for (std::uint32_t line = 1; line <= 25; ++line) lines.push_back({(3u << 16) | (line << 8)});
    ASSERT_TRUE(searchtest::writeRows(build + WordIndexFolder::kPageName, lines));
    ASSERT_TRUE(searchtest::writeRows(build + WordIndexFolder::kLookPageName,
                                      std::vector<SLookPageRow>{{{1, 0}}, {{0, 24}}}));
    client->SetCaseInsensitiveOrder(true);
    const Found found = search(*client, "cat");
    ASSERT_EQ(found.rows.size(), 1u);
    const SResultSetRow& row = found.rows[0];
    EXPECT_EQ(row.point, cited3_6);
    EXPECT_EQ(row.localDocId, 1u);
    EXPECT_EQ(row.docKind, 1u);
    // Lines 4 to 8 around the cited line 6.
    EXPECT_EQ(row.contextStart, (3u << 16) | (4u << 8));
    EXPECT_EQ(row.contextEnd, (3u << 16) | (8u << 8));
}

TEST(Search, ScoringPutsTranscriptRowsFirst) {
    const Index index = indexOfLines({"cat"});
    const std::string path = (testsupport::makeTempDir("score") / "rows").string();
    std::vector<SResultSetRow> rows = {
        {1, 2, 3, 1, 50, 0xFFFF0000, 0, 0, 0}, {1, 1, 1, 0, 90, 0, 0, 0, 0},
        {1, 1, 3, 1, 10, 0xFFFF0000, 0, 0, 0}, {1, 3, 1, 0, 20, 0, 0, 0, 0},
        {1, 1, 1, 0, 30, 0, 0, 0, 0},
    };
    ASSERT_TRUE(searchtest::writeRows(path, rows));
    TLookupTable<SResultSetRow> resultSet;
    ASSERT_TRUE(resultSet.OpenReadWrite(path));
    EXPECT_EQ(index.search().WriteScore(&resultSet), ESCR_SUCCESS);
    std::string order;
    for (const SResultSetRow* row = resultSet.First(); row; row = resultSet.Next())
        order += std::to_string(row->docKind) + ":" + std::to_string(row->localDocId) + ":" +
                 std::to_string(row->point) + " ";
    EXPECT_EQ(order, "1:1:30 1:1:90 1:3:20 3:1:10 3:2:50 ");
}

TEST(Search, TenThousandTermsSearchWithoutRecursion) {
    const Index index = indexOfLines({"cat dog", "bird"});
    // cat & (x0 OR (x1 OR ... (x9998 OR dog))): the OR chain nests ten thousand deep.
    std::string query = "cat & ";
    for (int i = 0; i < 9999; ++i) query += "x" + std::to_string(i) + " ";
    query += "dog";
    // Beyond the default number of terms the query is refused as not well formed, saying why; a
    // thousand terms are allowed.
    EXPECT_EQ(search(*index.client, query).result, ESCR_QUERY_MALFORMED);
    std::string thousand = "cat";
    for (int i = 1; i < 1000; ++i) thousand += " x" + std::to_string(i);
    EXPECT_EQ(search(*index.client, thousand).result, ESCR_SUCCESS);
    EXPECT_EQ(search(*index.client, thousand + " dog").result, ESCR_QUERY_MALFORMED);
    EXPECT_EQ(index.search().GetSearchRefusal(), "A search can hold at most 1,000 terms.");
    index.search().SetMaxQueryTerms(10001);
    const Found found = search(*index.client, query);
    ASSERT_EQ(found.result, ESCR_SUCCESS);
    EXPECT_EQ(describe(index, found.rows), "cat@1 dog@1");
}

// Chains of ORs and of ANDs over thousands of terms with hits combine each hit once: combined
// pairwise, every level read the hits gathered so far again, so ten times the terms took a
// hundred times as long.
TEST(Search, LongChainsOfTermsWithHitsCombineInTimeLinearInTheHits) {
    // 6,000 words, each three times.
    const auto word = [](int n) {
        std::string text = "w";
        for (int digit = 0; digit < 3; ++digit, n /= 26) text += static_cast<char>('a' + n % 26);
        return text;
    };
    std::vector<txtest::PageRecord> pages;
    for (int round = 0, lines = 0; round < 3; ++round)
        for (int n = 0; n < 6000; n += 10, ++lines) {
            if (lines % 25 == 0) pages.emplace_back();
            std::string text;
            for (int k = n; k < n + 10; ++k) text += (text.empty() ? "" : " ") + word(k);
            pages.back().lines.push_back({lines % 25 + 1, text, ""});
        }
    const Index index = buildTranscriptIndex(pages);
    index.search().SetMaxQueryTerms(6000);
    for (const char* joint : {" ", " & "}) {
        SCOPED_TRACE(joint);
        // Processor time of a chain of that many terms, so that a busy machine does not decide.
        const auto chain = [&](int terms) {
            std::string query = word(0);
            for (int i = 1; i < terms; ++i) query += std::string(joint) + word(i);
            const std::clock_t began = std::clock();
            const Found found = search(*index.client, query);
            const double seconds = double(std::clock() - began) / CLOCKS_PER_SEC;
            EXPECT_EQ(found.result, ESCR_SUCCESS);
            // Each term's three hits.
            EXPECT_EQ(found.rows.size(), std::size_t(terms) * 3);
            return seconds;
        };
        const double short_ = chain(600);
        const double long_ = chain(6000);
        EXPECT_LT(long_, 30 * short_ + 0.2) << "600 terms " << short_ << " s, 6000 terms " << long_ << " s";
    }
    // Three and more operands keep what pairwise ANDs keep: nothing when one term is absent.
    EXPECT_EQ(find({"cat sat", "dog ran", "bird"}, "cat & dog & bird"), "cat@1 dog@2 bird@3");
    EXPECT_EQ(find({"cat sat", "dog ran", "bird"}, "cat & dog & fish"), "");
    EXPECT_EQ(find({"cat sat", "dog ran", "bird"}, "(cat & dog) & bird"), "cat@1 dog@2 bird@3");
    EXPECT_EQ(find({"cat sat", "dog ran", "bird"}, "cat dog & bird"), "cat@1 dog@2 bird@3");
}

namespace {

// A search's sink that records what it is told and cancels at the call it is asked to.
class RecordingProgress : public IModalProgressBar {
public:
    explicit RecordingProgress(std::size_t cancelAtCall = 0) : m_cancelAt(cancelAtCall) {}
    bool Step(std::size_t done, std::size_t total) override {
        calls.push_back({done, total});
        return calls.size() != m_cancelAt;
    }
    std::vector<std::pair<std::size_t, std::size_t>> calls;

private:
    std::size_t m_cancelAt;
};

Found searchWith(CSearchVX& client, const std::string& query, IModalProgressBar& progress) {
    Found found;
    TLookupTable<SResultSetRow> resultSet;
    found.result = client.Search(query, &resultSet, nullptr, 0, &progress, 0);
    for (const SResultSetRow* row = resultSet.First(); row; row = resultSet.Next())
        found.rows.push_back(*row);
    return found;
}

}  // namespace

// A search reports its steps to its sink and stops, writing no rows, when the sink cancels: after
// a step of a long chain, and inside a proximity step of many occurrences. The next search runs
// whole again.
TEST(Search, ASearchReportsItsStepsAndStopsWhenItsSinkCancels) {
    // 4,800 occurrences of "cat": a proximity step asks its sink on the way.
    std::vector<txtest::PageRecord> pages(3);
    for (txtest::PageRecord& page : pages)
        for (int l = 1; l <= 200; ++l)
            page.lines.push_back(
                {l, "cat dog bird cat dog bird cat dog cat dog bird cat dog cat dog cat dog cat dog", ""});
    const Index index = buildTranscriptIndex(pages);
    const std::string chain = "cat OR dog OR bird OR cat OR dog";
    const std::string near = "cat /2 dog";
    const Found chainWhole = search(*index.client, chain);
    const Found nearWhole = search(*index.client, near);
    ASSERT_EQ(chainWhole.result, ESCR_SUCCESS);
    ASSERT_GT(search(*index.client, "cat").rows.size(), 4096u);
    ASSERT_FALSE(nearWhole.rows.empty());

    // Reported steps rise to the whole query; the rows are those of a search without a sink.
    RecordingProgress watched;
    const Found reported = searchWith(*index.client, chain, watched);
    EXPECT_EQ(reported.result, ESCR_SUCCESS);
    EXPECT_EQ(reported.rows.size(), chainWhole.rows.size());
    ASSERT_FALSE(watched.calls.empty());
    EXPECT_TRUE(std::is_sorted(watched.calls.begin(), watched.calls.end()));
    EXPECT_EQ(watched.calls.back().first, watched.calls.back().second);
    // Three terms (the two named twice are searched once), then the chain of two ORs; a long
    // step reports again as its work goes on.
    std::set<std::size_t> steps;
    for (const auto& call : watched.calls) steps.insert(call.first);
    EXPECT_EQ(steps, (std::set<std::size_t>{1, 2, 3, 5}));

    struct Case {
        const char* name;
        std::string query;
        std::size_t cancelAt;
    } cases[] = {
        {"after the second term of a chain", chain, 2},
        {"inside the proximity step", near, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingProgress cancelling(c.cancelAt);
        const Found cancelled = searchWith(*index.client, c.query, cancelling);
        EXPECT_EQ(cancelled.result, ESCR_CANCELLED);
        EXPECT_TRUE(cancelled.rows.empty());
        EXPECT_EQ(cancelling.calls.size(), c.cancelAt);
        // Both terms were collected before the proximity step was cancelled inside.
        if (c.query == near) {
            EXPECT_EQ(cancelling.calls.back().first, 2u);
        }
        const Found again = search(*index.client, c.query);
        EXPECT_EQ(again.result, ESCR_SUCCESS);
        EXPECT_EQ(again.rows.size(), (c.query == near ? nearWhole : chainWhole).rows.size());
    }
}

namespace {

const char* const kWildcardsRefused =
    "This search matches too many words to be run. Give its wildcards more letters before ! or *, or use "
    "fewer of them.";
const char* const kChainRefused =
    "This search links too many common words by phrase or proximity to be run. Quote a shorter passage, or "
    "join fewer terms with / or +.";

// `count` copies of the word joined by `joint`.
std::string joined(const std::string& word, const std::string& joint, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) out += (i ? joint : "") + word;
    return out;
}

}  // namespace

// Broad wildcards keep their sink informed: a query's calls to it grow with the occurrences its
// words reach, at least one per thousand (every step that reads an occurrence counts it, and the
// sink is asked every few thousand counted), so that no stretch of its work goes unreported, and
// a cancel in the middle ends the search at once, writing no rows.
TEST(Search, BroadWildcardsReportAsTheirWorkGoesOnAndStopOnCancel) {
    // 120 pages of ten-word lines over 300 words each starting with a, s and t.
    constexpr std::size_t kOccurrencesPerReport = 1000;
    std::vector<txtest::PageRecord> pages(120);
    std::map<char, std::size_t> occurrences;
    std::uint32_t seed = 12345;
    const auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 8; };
    for (txtest::PageRecord& page : pages)
        for (int l = 1; l <= 25; ++l) {
            std::string text;
            for (int w = 0; w < 10; ++w) {
                const char first = "ast"[next() % 3];
                const std::uint32_t n = next() % 300;
                text += (w ? " " : "") + std::string(1, first) + static_cast<char>('a' + n / 26) +
                        static_cast<char>('a' + n % 26) + "x";
                ++occurrences[first];
            }
            page.lines.push_back({l, text, ""});
        }
    const Index index = buildTranscriptIndex(pages);
    const std::size_t a = occurrences['a'], s = occurrences['s'], t = occurrences['t'];
    const struct {
        std::string query;
        std::size_t reached;  // the occurrences of the words its wildcards match
    } cases[] = {
        {"a! /3 s! /3 t!", a + s + t},
        {"s! /3 t! /3 a! /3 s! /3 t! /3 a!", 2 * (a + s + t)},
        {"\"a! s! t!\"", a + s + t},
        {"a! s! t!", a + s + t},
        {"s! & t!", s + t},
        {"s! +0 t!", s + t},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        const Found whole = search(*index.client, c.query);
        ASSERT_EQ(whole.result, ESCR_SUCCESS);
        RecordingProgress watched;
        const Found reported = searchWith(*index.client, c.query, watched);
        ASSERT_EQ(reported.result, ESCR_SUCCESS);
        EXPECT_EQ(reported.rows.size(), whole.rows.size());
        EXPECT_GE(watched.calls.size() * kOccurrencesPerReport, c.reached)
            << watched.calls.size() << " calls";

        const std::size_t cancelAt = std::max<std::size_t>(2, watched.calls.size() / 2);
        RecordingProgress cancelling(cancelAt);
        const Found cancelled = searchWith(*index.client, c.query, cancelling);
        EXPECT_EQ(cancelled.result, ESCR_CANCELLED);
        EXPECT_TRUE(cancelled.rows.empty());
        EXPECT_EQ(cancelling.calls.size(), cancelAt);
    }

    // A thousand copies of a broad wildcard (within the term limit) are the wildcard once: its
    // words are looked up, counted and read once, and its rows written once.
    std::string copies;
    for (int n = 0; n < 1000; ++n) copies += "s! ";
    const Found once = search(*index.client, "s!");
    ASSERT_EQ(once.result, ESCR_SUCCESS);
    const double onceEstimate = index.search().GetSearchEstimate();
    const Found repeated = search(*index.client, copies);
    EXPECT_EQ(repeated.result, ESCR_SUCCESS);
    EXPECT_EQ(index.search().GetSearchRefusal(), "");
    EXPECT_EQ(repeated.rows.size(), once.rows.size());
    EXPECT_EQ(index.search().GetSearchEstimate(), onceEstimate);
}

// A query's wildcards may match 200,000 words in all, whatever its work: one more word, in one
// term or over two, is refused with the wildcard message, while 200,000 are answered (their work
// is estimated at under half the work bound).
TEST(Search, WildcardsMatchAtMostTheWordBound) {
    // 200,000 words "qaaaaa", "qabaaa", ... and one "qbaaaa", each once.
    const auto word = [](int n) {
        std::string text = "qa";
        for (int digit = 0; digit < 4; ++digit, n /= 26) text += static_cast<char>('a' + n % 26);
        return text;
    };
    std::vector<txtest::PageRecord> pages;
    std::string line;
    int lines = 0;
    for (int n = 0; n <= 200000; ++n) {
        line += (line.empty() ? "" : " ") + (n == 200000 ? std::string("qbaaaa") : word(n));
        if (line.size() < 60 && n < 200000) continue;
        if (lines % 25 == 0) pages.emplace_back();
        pages.back().lines.push_back({lines++ % 25 + 1, line, ""});
        line.clear();
    }
    const Index index = buildTranscriptIndex(pages);
    const Found all = search(*index.client, "qa!");
    EXPECT_EQ(all.result, ESCR_SUCCESS);
    EXPECT_EQ(all.rows.size(), CSearchClient::kDefaultMaxResultRows);
    EXPECT_LT(index.search().GetSearchEstimate(), CSearchClient::kMaxSearchWork / 2);
    for (const char* query : {"q!", "qa! qb!"}) {
        SCOPED_TRACE(query);
        EXPECT_EQ(search(*index.client, query).result, ESCR_QUERY_MALFORMED);
        EXPECT_EQ(index.search().GetSearchRefusal(), kWildcardsRefused);
    }
    // A wildcard named in two chains is the wildcard once: its words count once.
    EXPECT_EQ(search(*index.client, "(qa! & qbaaaa) (qa! & qaaaaa)").result, ESCR_SUCCESS);
    EXPECT_EQ(index.search().GetSearchRefusal(), "");
}

// A phrase or proximity chain is answered up to the length whose estimated work reaches the two
// seconds of the work bound and refused one term later, naming what makes it too costly: the
// chain, or the wildcards when the chain with each wildcard narrowed to one word would fit. A
// chain of one common word costs the same at every step, so its longest length is fixed by the
// word's occurrences; these chains find nothing (no two cats or cows are neighbours, and "c!"
// matches both), so those answered end at once: the estimate decides, not the time taken.
TEST(Search, ChainsAreRefusedOneTermPastTheWorkBoundWithTheirCause) {
    // 80 pages of "cat dog cow dog cat dog cow dog": 4,000 cats and 4,000 cows.
    std::vector<txtest::PageRecord> pages(80);
    for (txtest::PageRecord& page : pages)
        for (int l = 1; l <= 25; ++l) page.lines.push_back({l, "cat dog cow dog cat dog cow dog", ""});
    const Index index = buildTranscriptIndex(pages);
    // Chains longer than the terms a query may hold by default.
    index.search().SetMaxQueryTerms(5000);
    const auto quoted = [](const std::string& word, int count) { return "\"" + joined(word, " ", count) + "\""; };
    const struct {
        const char* name;
        std::string longest;
        std::string tooLong;
        const char* refusal;
    } cases[] = {
        {"a quotation of one word", quoted("cat", 3507), quoted("cat", 3508), kChainRefused},
        {"each before the next but one", joined("cat", " +2 ", 3499), joined("cat", " +2 ", 3500), kChainRefused},
        {"a quotation of a wildcard", quoted("c!", 1739), quoted("c!", 1740), kWildcardsRefused},
        // As long as the longest quotation of one of its words: narrowing would not help.
        {"a wildcard quotation too long for one word", quoted("c!", 1739), quoted("c!", 3508), kChainRefused},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Found longest = search(*index.client, c.longest);
        EXPECT_EQ(longest.result, ESCR_SUCCESS);
        EXPECT_TRUE(longest.rows.empty());
        EXPECT_LE(index.search().GetSearchEstimate(), CSearchClient::kMaxSearchWork);
        EXPECT_EQ(search(*index.client, c.tooLong).result, ESCR_QUERY_MALFORMED);
        EXPECT_EQ(index.search().GetSearchRefusal(), c.refusal);
    }
}

// The sample depositions mention their exhibits on the lines that link to them.
TEST(Search, ExhibitIsFoundOnEveryLinkedLineOfTheSampleDepositions) {
    CThemeManager& themes = *CThemeManager::GetThemeMgr(0);
    for (int deposition = 0; deposition < sample::kDepositionCount; ++deposition) {
        SCOPED_TRACE(deposition);
        const auto base = testsupport::makeTempDir("sample");
        const std::string path = (base / "sample.ptx").string();
        sample::SampleOptions options;
        options.deposition = deposition;
        ASSERT_TRUE(sample::WriteSampleTranscript(path, options, themes));
        std::shared_ptr<CSearchVX> client;
        ASSERT_EQ(searchtest::openItemIndex(base.string(), (base / "item").string() + "/", path,
                                            NDocumentsTbl::eTranscript, client),
                  ESCR_SUCCESS);
        const Found found = search(*client, "exhibit");
        ASSERT_EQ(found.result, ESCR_SUCCESS);
        std::set<std::pair<unsigned, unsigned>> lines;
        for (const SResultSetRow& row : found.rows) lines.insert({row.point >> 16, (row.point >> 8) & 0xFF});
        const sample::SampleDeposition described = sample::DescribeDeposition(deposition);
        ASSERT_FALSE(described.links.empty());
        EXPECT_EQ(found.rows.size(), described.links.size());

        for (const sample::SampleLink& link : described.links) {
            bool seen = false;
            // Index points carry the page's position in the transcript, counted from 0.
            for (unsigned line = link.firstLine; line <= link.lastLine; ++line)
                seen |= lines.count({link.pageIndex, line}) != 0;
            EXPECT_TRUE(seen) << link.exhibit << " page index " << link.pageIndex << " line "
                              << link.firstLine;
        }
    }
}

// Proximity answers from the document's sorted word-wheel rows are those of collecting the two
// words' rows and comparing their ranks, or of counting the rows between when a word has none.
TEST(Search, SortedWheelRowsAnswerAsTheCollectedRows) {
    const char* vocabulary[] = {"cat", "dog", "the", "of", "bird", "fish", "and", "cow"};
    std::uint32_t seed = 12345;
    const auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16; };
    std::vector<std::string> lines;
    for (int l = 0; l < 20; ++l) {
        std::string line;
        for (int w = 0; w < 8; ++w) line += std::string(vocabulary[next() % 8]) + " ";
        lines.push_back(line);
    }
    const Index index = indexOfLines(lines);
    CSearchClient& search = index.search();
    search.InitSearch();
    // Every occurrence of every word, from the ".wix" rows.
    std::vector<SWordIndexRow> occurrences;
    for (std::uint32_t wordId = 1; search.GetLookWordRow(wordId); ++wordId) {
        const SLookWordRow range = *search.GetLookWordRow(wordId);
        std::shared_ptr<TLookupTable<SWordIndexRow>> wix;
        search.GetWordIndexFile(wix, wordId);
        for (std::uint32_t row = range.first; wix && row <= range.last && row < wix->GetCount(); ++row)
            occurrences.push_back(*wix->Goto(row));
    }
    ASSERT_EQ(occurrences.size(), 160u);
    int compared = 0;
    for (std::size_t i = 0; i < occurrences.size(); i += 3) {
        for (std::size_t j = 1; j < occurrences.size(); j += 7) {
            const SWordIndexRow& a = occurrences[i];
            const SWordIndexRow& b = occurrences[j];
            for (int distance : {0, 1, 3}) {
                std::vector<SWordWheelRowEx> rows;
                ASSERT_EQ(search.CollectWordRows(a, b, rows), ESCR_SUCCESS);
                int expected = search.CompareWordRanks(rows, a, b, distance);
                if (expected < 0) {
                    // Counted over the whole wheel, before the sorted rows exist.
                    search.CloseSearch();
                    search.InitSearch();
                    expected = search.CountWordsBetween(a, b, distance);
                }
                EXPECT_EQ(search.IsWithin(a, b, distance), expected) << i << " " << j << " " << distance;
                ++compared;
            }
        }
    }
    EXPECT_GT(compared, 1000);
}

namespace {

// The proximity step as first written, kept as the oracle of CombineNear: every left
// occurrence against every right one, in list order.
void pairWalkNear(CSearchClient& search, CWordHitList& out, const CWordHitList& left,
                  const CWordHitList& right, int distance, bool ordered) {
    CWordHitList leftHits;
    CWordHitList rightHits;
    search.IntersectByDocument(leftHits, rightHits, left, right);
    for (std::size_t ai = 0; ai < leftHits.size(); ++ai) {
        IWordHits& rangeA = *leftHits[ai];
        for (std::uint32_t i = 0; i < rangeA.GetCount(); ++i) {
            SWordIndexRow a{};
            if (!rangeA.GetIndexRowAt(i, a, search)) break;
            const std::uint16_t page = a.page;
            const bool ocr = page != 0 && !WordIndexFolder::HasReservedCode(a.secondPoint);
            bool matched = false;
            for (std::size_t bi = 0; bi < rightHits.size() && !matched; ++bi) {
                IWordHits& rangeB = *rightHits[bi];
                for (std::uint32_t j = 0; j < rangeB.GetCount(); ++j) {
                    SWordIndexRow b{};
                    if (!rangeB.GetIndexRowAt(j, b, search)) break;
                    if (b.docId != a.docId) continue;
                    if (ordered && !(a.point < b.point) && !ocr) continue;
                    if (distance != 0 && search.IsWithin(a, b, distance) != 1) continue;
                    rangeA.AddSingleHit(i, out);
                    search.ExtendPhraseChain(leftHits, ai, i, true, out);
                    search.ExtendPhraseChain(leftHits, ai, i, false, out);
                    rangeB.AddSingleHit(j, out);
                    search.ExtendPhraseChain(rightHits, bi, j, true, out);
                    matched = true;
                    break;
                }
            }
        }
    }
}

// The ranges of a hit list as "word:first-last", in order.
std::string rangesOf(const CWordHitList& hits) {
    std::string out;
    for (const auto& hits : hits) {
        const auto& range = dynamic_cast<const CMainHitRangeRow&>(*hits);
        out += std::to_string(range.GetWordId()) + ":" + std::to_string(range.GetFirst()) + "-" +
               std::to_string(range.GetLast()) + " ";
    }
    return out;
}

}  // namespace

// Proximity and phrase steps over many occurrences give the rows of testing every pair, in the
// same order, for every distance and both orders, and for a phrase step whose right side is the
// output of another. Two documents: 40 lines of evenly drawn words with two noise words on every
// line among them, and 400 lines where two words are rare, so that a left occurrence's row lies
// far beyond the one found for the occurrence before.
TEST(Search, ProximityStepsGiveTheRowsOfThePairWalk) {
    const char* vocabulary[] = {"cat", "dog", "bird", "fish", "cow", "of", "the", "and"};
    std::uint32_t seed = 777;
    const auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16; };
    std::vector<std::string> even;
    for (int l = 0; l < 40; ++l) {
        std::string line = "of the ";
        for (int w = 0; w < 6; ++w) line += std::string(vocabulary[next() % 8]) + " ";
        even.push_back(line + "of the");
    }
    // "cat" about once in 80 words, "dog" once in 40, the rest (no noise word) evenly.
    std::vector<std::string> skewed;
    for (int l = 0; l < 400; ++l) {
        std::string line;
        for (int w = 0; w < 6; ++w) {
            const std::uint32_t draw = next() % 80;
            line += std::string(draw == 0 ? "cat" : draw < 3 ? "dog" : vocabulary[2 + draw % 3]) + " ";
        }
        skewed.push_back(line);
    }
    for (const auto& [lines, words, minimum] : {std::tuple{even, 8u, 300}, std::tuple{skewed, 5u, 100}}) {
        const Index index = indexOfLines(lines);
        CSearchClient& search = index.search();
        ASSERT_EQ(search.InitSearch(), ESCR_SUCCESS);
        ASSERT_EQ(search.GetDocList(nullptr, 0, 0), ESCR_SUCCESS);
        std::vector<std::uint32_t> ids;
        for (std::uint32_t wordId = 1; search.GetLookWordRow(wordId); ++wordId) ids.push_back(wordId);
        ASSERT_EQ(ids.size(), words);
        const auto hitsOf = [&search](std::uint32_t wordId, int times) {
            CWordHitList hits;
            for (int t = 0; t < times; ++t) hits.Add(CMainLocatableWord(wordId).GetHits(search));
            return hits;
        };
        int nonEmpty = 0;
        // The first pass finds the rows through each occurrence's window; a document searched
        // again has its words' rows made, and the second pass finds them by rank.
        for (int pass = 0; pass < 2; ++pass) {
            if (pass == 1) {
                for (int again = 0; again < 2; ++again) {
                    CWordHitList found;
                    ASSERT_EQ(search.SearchInt("bird /2 fish", found, nullptr, 0, 0), ESCR_SUCCESS);
                }
            }
            for (std::uint32_t x : ids) {
                for (std::uint32_t y : ids) {
                    // The left word twice: the OR of a word with itself gives two ranges of it.
                    const CWordHitList left = hitsOf(x, x == ids[1] ? 2 : 1);
                    const CWordHitList right = hitsOf(y, 1);
                    for (int distance : {0, 1, 2, 5}) {
                        if (pass == 1 && (distance == 0 || distance == 2)) continue;
                        for (bool ordered : {false, true}) {
                            CWordHitList fast, walked;
                            search.CombineNear(fast, left, right, distance, ordered);
                            pairWalkNear(search, walked, left, right, distance, ordered);
                            EXPECT_EQ(rangesOf(fast), rangesOf(walked))
                                << x << " " << y << " /" << distance << ordered;
                            nonEmpty += !fast.empty();
                        }
                    }
                    // A left side of two words (as a wildcard or an OR gives): its chains run both
                    // ways through the other word's occurrences.
                    CWordHitList twoWords = hitsOf(x, 1);
                    twoWords.Add(CMainLocatableWord(ids[(x + 3) % ids.size()]).GetHits(search));
                    for (int distance : {1, 3}) {
                        for (bool ordered : {false, true}) {
                            CWordHitList fast, walked;
                            search.CombineNear(fast, twoWords, right, distance, ordered);
                            pairWalkNear(search, walked, twoWords, right, distance, ordered);
                            EXPECT_EQ(rangesOf(fast), rangesOf(walked))
                                << x << "+" << ids[(x + 3) % ids.size()] << " " << y << " /" << distance
                                << ordered;
                        }
                    }
                    // A three-word phrase: x then the pairs of y and the next word.
                    CWordHitList inner;
                    search.CombineNear(inner, right, hitsOf(ids[(y + 2) % ids.size()], 1), 1, true);
                    CWordHitList fast, walked;
                    search.CombineNear(fast, left, inner, 1, true);
                    pairWalkNear(search, walked, left, inner, 1, true);
                    EXPECT_EQ(rangesOf(fast), rangesOf(walked)) << x << " " << y << " phrase";
                }
            }
        }
        EXPECT_GT(nonEmpty, minimum);
    }
}
