/*
 * Checks builds of single items and of many items on a pool of threads against a plain build of
 * the same transcripts, one after another. The fixture writes six transcripts and their jobs;
 * referenceBuild() makes the comparison index, and the tests then compare folders file by file and
 * clients by the rows their searches give. Further tests cover cancelling, failed builds, searches
 * over several indexes at once and the limits on the number of workers.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "foundation/settings/KvoSettings.h"
#include "search/build/ItemIndexBuild.h"
#include "search/client/SearchVX.h"
#include "search/indexfiles/IndexRows.h"
#include "search/mapfile/LookupTable.h"
#include "search/query/IndexesSearch.h"
#include "search/tests/support/IndexSequence.h"
#include "tools/testsupport/TestEnvironment.h"
#include "transcript/tests/support/ContainerBuilder.h"

namespace stdfs = std::filesystem;

namespace {

// A transcript of `pages` pages of 25 lines whose words vary with the seed.
std::string variedTranscript(unsigned seed, int pages) {
    // Mixes small and capital initials, an apostrophe and very common words, so that case, word
    // splitting and noise words all play a part in the builds compared.
    static const char* const kWords[] = {"contract", "signed", "the",     "vehicle",  "accident", "records",
                                         "medical",  "of",     "Witness", "exhibit",  "Counsel",  "page",
                                         "don't",    "two",    "time",    "hospital", "report",   "Smith"};
    std::vector<txtest::PageRecord> records;
    // The text depends on the seed alone, so each run builds the same transcripts. The unsigned
    // arithmetic wraps around, which is well defined and intended here.
    unsigned state = seed * 2654435761u + 17;
    for (int p = 0; p < pages; ++p) {
        txtest::PageRecord page;
        for (int line = 1; line <= 25; ++line) {
            std::string text;
            for (int w = 0; w < 8; ++w) {
                state = state * 1103515245u + 12345u;
                // Takes the upper bits of the state, because the low bits of such a generator
                // repeat after a short period.
                text += (w ? " " : "") + std::string(kWords[(state >> 16) % std::size(kWords)]);
                // About one word in seven gets the seed attached, such as "vehicle3" for seed 3,
                // so each item also has words that no other item has.
                if ((state >> 8) % 7 == 0) text += std::to_string(seed);
            }
            page.lines.push_back({line, text, ""});
        }
        records.push_back(page);
    }
    return txtest::buildTranscript(records);
}

// Every file below the folder by its relative name, with its bytes.
std::map<std::string, std::string> filesBelow(const stdfs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : stdfs::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        files[stdfs::relative(entry.path(), folder).string()] =
            std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return files;
}

// Lists only the entries directly in the folder, sorted. Applied to a base, it shows the item
// folders and whatever a build left beside them.
std::vector<std::string> namesIn(const stdfs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : stdfs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Holds the jobs and the clients of the reference build for the pool tests. The clients are kept
// open so that their searches can be compared with those of the built items.
class ItemIndexBuildTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = testsupport::makeTempDir("item-index-build");
        for (unsigned i = 0; i < 6; ++i) {
            const stdfs::path path = m_dir / ("T" + std::to_string(i) + ".ptx");
            // The items have 40, 55, 70, 85, 100 and 115 pages. Being of different length, they
            // need not finish in job order on several threads.
            testsupport::writeFile(path, variedTranscript(i + 1, 40 + 15 * static_cast<int>(i)));
            m_jobs.push_back({"T" + std::to_string(i), path.string(), NDocumentsTbl::eTranscript});
        }
    }

    // The items built one after another as the word-index manager built them in place; their
    // clients, which derive what a search needs at its first search, in m_reference.
    stdfs::path referenceBuild() {
        const stdfs::path base = m_dir / "reference";
        // Lets go of the clients of an earlier call first, since a folder cannot be prepared while
        // a client holds it.
        m_reference.clear();
        for (const SItemIndexJob& job : m_jobs) {
            std::shared_ptr<CSearchVX> client;
            const std::string folder = (base / job.id).string() + "/";
            EXPECT_EQ(searchtest::openItemIndex(base.string(), folder, job.path, job.type, client),
                      ESCR_SUCCESS);
            m_reference.push_back(client);
        }
        return base;
    }

    // Every row of the query's result set on the client, as text, in order.
    static std::string rowsOf(CSearchVX& client, const std::string& query) {
        TLookupTable<SResultSetRow> rows;
        // A failed search gives a word of its own, so that it cannot pass for a search without
        // hits, which gives an empty text.
        if (client.Search(query, &rows, nullptr, 0, nullptr, 0) != ESCR_SUCCESS) return "failed";
        std::string text;
        for (const SResultSetRow* row = rows.First(); row; row = rows.Next())
            text += std::to_string(row->page) + ":" + std::to_string(row->point) + ":" +
                    std::to_string(row->contextStart) + "-" + std::to_string(row->contextEnd) + " ";
        rows.Close();
        return text;
    }

    // In the order of m_jobs, so index i means the same item here, in the jobs and in the
    // outcomes.
    std::vector<std::shared_ptr<CSearchVX>> m_reference;

    stdfs::path m_dir;
    std::vector<SItemIndexJob> m_jobs;
};

// The number of threads must not show in the result: with one and with four, the files of an item
// are the same bytes as in the reference, and the client handed back finds the same rows.
TEST_F(ItemIndexBuildTest, APoolBuildWritesEveryItemAsTheOneThreadBuildDoes) {
    const stdfs::path reference = referenceBuild();
    for (const unsigned threads : {1u, 4u}) {
        SCOPED_TRACE(threads);
        const stdfs::path base = m_dir / ("pool" + std::to_string(threads));
        std::vector<SItemIndexOutcome> outcomes;
        std::vector<std::size_t> reported;
        const ESCResult rc = BuildItemIndexes(base.string(), m_jobs, searchtest::builtinNoiseWords(), threads,
                                              outcomes, [&](std::size_t done, std::size_t total) {
                                                  EXPECT_EQ(total, m_jobs.size());
                                                  // The list has no lock, so the test relies on the
                                                  // reports coming one at a time, although several
                                                  // threads build.
                                                  reported.push_back(done);
                                                  return true;
                                              });
        ASSERT_EQ(rc, ESCR_SUCCESS);
        ASSERT_EQ(outcomes.size(), m_jobs.size());
        ASSERT_FALSE(reported.empty());
        // The count of finished items may repeat but must not fall, and the last report must name
        // the total. Nothing here asks for one report per item.
        EXPECT_TRUE(std::is_sorted(reported.begin(), reported.end()));
        EXPECT_EQ(reported.back(), m_jobs.size());
        // Compares the names in the two bases, which also shows that no working folder is left
        // among the items.
        EXPECT_EQ(namesIn(base), namesIn(reference));
        for (std::size_t i = 0; i < m_jobs.size(); ++i) {
            SCOPED_TRACE(m_jobs[i].id);
            EXPECT_EQ(outcomes[i].rc, ESCR_SUCCESS);
            ASSERT_TRUE(outcomes[i].client);
            std::string root;
            outcomes[i].client->GetRootFolder(root);
            // The root ends with a separator, so parent_path() only takes that off. The client
            // must already stand on the item's final folder, not on one it was built in.
            EXPECT_EQ(stdfs::path(root).parent_path(), base / m_jobs[i].id);
            const auto built = filesBelow(base / m_jobs[i].id);
            const auto expected = filesBelow(reference / m_jobs[i].id);
            // Guards the comparison below, which two empty folders would pass as well.
            EXPECT_GT(expected.size(), 13u);
            // Compared inside EXPECT_TRUE, so that a difference does not print whole index files.
            EXPECT_TRUE(built == expected) << "the files of " << m_jobs[i].id << " differ";
            // The client the pool hands back, which made what its searches derive when it opened,
            // gives the rows of a client that makes them at its first search.
            for (const char* query :
                 {"contract & signed", "vehicle", "sign!", "\"medical records\"", "accident /3 vehicle",
                  "time /5 two", "vehicle BUT NOT hospital", "the"}) {
                SCOPED_TRACE(query);
                const std::string rows = rowsOf(*outcomes[i].client, query);
                EXPECT_EQ(rows, rowsOf(*m_reference[i], query));
                // Two failing searches would be equal in the check above, so failure is ruled out
                // by itself.
                EXPECT_NE(rows, "failed");
            }
            EXPECT_NE(rowsOf(*outcomes[i].client, "contract & signed"), "");
        }
    }
}

// The callback lets the build go on while nothing is finished and stops it at the first finished
// item. How many more get done depends on the two threads, so the test fixes only the bounds: at
// least one item and fewer than all six.
TEST_F(ItemIndexBuildTest, ACancelMidwayLeavesOnlyWholeIndexFolders) {
    const stdfs::path reference = referenceBuild();
    const stdfs::path base = m_dir / "cancelled";
    std::vector<SItemIndexOutcome> outcomes;
    const ESCResult rc = BuildItemIndexes(base.string(), m_jobs, searchtest::builtinNoiseWords(), 2, outcomes,
                                          [](std::size_t done, std::size_t) { return done == 0; });
    EXPECT_EQ(rc, ESCR_CANCELLED);
    std::size_t whole = 0;
    for (std::size_t i = 0; i < m_jobs.size(); ++i) {
        SCOPED_TRACE(m_jobs[i].id);
        const stdfs::path folder = base / m_jobs[i].id;
        // The outcome and the disk must agree for each item: a folder exists exactly when its
        // outcome is a success. A half-built folder or a success without a folder both fail here.
        EXPECT_EQ(stdfs::exists(folder), outcomes[i].rc == ESCR_SUCCESS);
        if (outcomes[i].rc == ESCR_SUCCESS) {
            ++whole;
            EXPECT_TRUE(filesBelow(folder) == filesBelow(reference / m_jobs[i].id));
        } else {
            EXPECT_EQ(outcomes[i].rc, ESCR_CANCELLED);
            EXPECT_FALSE(outcomes[i].client);
        }
    }
    EXPECT_GE(whole, 1u);
    EXPECT_LT(whole, m_jobs.size());
    // Names with '#' are working folders, such as the "#build" one in the next test; none may
    // outlive a cancel.
    for (const std::string& name : namesIn(base)) EXPECT_EQ(name.find('#'), std::string::npos) << name;
}

// First a build over leftovers, which must replace the old index and clear the half-built folder,
// then builds that do not complete, which must leave the good index byte for byte as it was.
TEST_F(ItemIndexBuildTest, AnItemTakesItsPlaceOnlyWhenBuiltWhole) {
    const stdfs::path base = m_dir / "base";
    const SItemIndexJob& job = m_jobs[1];
    // What a crashed build and an earlier index left behind.
    testsupport::writeFile(base / (job.id + "#build") / "0" / "text.idx", "half");
    testsupport::writeFile(base / job.id / "0" / "text.idx", "old");

    std::shared_ptr<CSearchVX> client;
    EItemBuildStep step = EItemBuildStep::Build;
    ASSERT_EQ(BuildItemIndex(base.string(), job, searchtest::builtinNoiseWords(), client, nullptr, &step),
              ESCR_SUCCESS);
    EXPECT_EQ(step, EItemBuildStep::None);
    EXPECT_EQ(namesIn(base), std::vector<std::string>{job.id});
    EXPECT_TRUE(filesBelow(base / job.id) == filesBelow(referenceBuild() / job.id));
    // Releases the item's folder, so that the builds below fail for the reason under test and not
    // because a client holds it.
    client.reset();

    // A build that fails or is cancelled leaves the item's folder as it was and nothing beside it.
    const auto before = filesBelow(base / job.id);
    // Set before the build starts, so the build finds the request as soon as it looks at the flag.
    std::atomic<bool> cancelled{true};
    struct Case {
        const char* name;
        SItemIndexJob job;
        const std::atomic<bool>* cancel;
        // ESCR_SUCCESS stands here for "some failure, whichever code": the loop always demands a
        // failure and compares the code only when another value is given.
        ESCResult rc;
    } cases[] = {
        {"missing file", {job.id, (m_dir / "missing.ptx").string(), job.type}, nullptr, ESCR_SUCCESS},
        {"cancelled", job, &cancelled, ESCR_CANCELLED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ESCResult rc =
            BuildItemIndex(base.string(), c.job, searchtest::builtinNoiseWords(), client, c.cancel, &step);
        EXPECT_NE(rc, ESCR_SUCCESS);
        if (c.rc != ESCR_SUCCESS) {
            EXPECT_EQ(rc, c.rc);
        }
        // The step tells how far the build got. Both cases end while still building, before the
        // new index could take the item's place.
        EXPECT_EQ(step, EItemBuildStep::Build);
        EXPECT_FALSE(client);
        EXPECT_EQ(namesIn(base), std::vector<std::string>{job.id});
        EXPECT_TRUE(filesBelow(base / job.id) == before);
    }
}

// Searching several indexes in one call must give what searching them one by one gives, with the
// rows kept apart by index and in the order of the clients. This is checked on one thread, on
// four, and with the choice of using the pool left to the search.
TEST_F(ItemIndexBuildTest, IndexesSearchedOnThePoolGiveTheRowsOfSearchingThemInTurn) {
    referenceBuild();
    std::vector<SItemIndexOutcome> outcomes;
    ASSERT_EQ(
        BuildItemIndexes((m_dir / "pool").string(), m_jobs, searchtest::builtinNoiseWords(), 0, outcomes),
        ESCR_SUCCESS);
    std::vector<std::shared_ptr<CSearchVX>> clients;
    for (const SItemIndexOutcome& outcome : outcomes) clients.push_back(outcome.client);
    for (const char* query : {"contract & signed", "\"medical records\"", "accident /3 vehicle", "the"}) {
        SCOPED_TRACE(query);
        std::string inTurn;
        // The bar after each item keeps the boundaries visible: a row that slipped from one index
        // to the next would otherwise leave the joined text unchanged.
        for (const auto& client : m_reference) inTurn += rowsOf(*client, query) + "| ";
        for (const auto& [threads, pool] :
             {std::pair{1u, EIndexesPool::Always}, std::pair{4u, EIndexesPool::Always},
              std::pair{4u, EIndexesPool::Choose}}) {
            std::vector<std::vector<SResultSetRow>> rows;
            ASSERT_EQ(SearchIndexes(clients, query, threads, rows, pool), ESCR_SUCCESS);
            ASSERT_EQ(rows.size(), clients.size());
            std::string pooled;
            for (const auto& item : rows) {
                for (const SResultSetRow& row : item)
                    pooled += std::to_string(row.page) + ":" + std::to_string(row.point) + ":" +
                              std::to_string(row.contextStart) + "-" + std::to_string(row.contextEnd) + " ";
                pooled += "| ";
            }
            EXPECT_EQ(pooled, inTurn)
                << threads << " threads" << (pool == EIndexesPool::Choose ? ", chosen" : "");
        }
    }
    // A query that does not parse fails on the first index and leaves no rows.
    std::vector<std::vector<SResultSetRow>> rows;
    // The opening parenthesis has no partner, so the query cannot be parsed whatever the indexes
    // hold.
    EXPECT_EQ(SearchIndexes(clients, "(contract", 4, rows, EIndexesPool::Always), ESCR_QUERY_MALFORMED);
    for (const auto& item : rows) EXPECT_TRUE(item.empty());
}

TEST(ItemIndexWorkers, ThePoolsTakeTheirCountFromTheSettingWithinTheProcessors) {
    // hardware_concurrency() may return 0 when the number is not known, so the expected count is
    // raised to at least 1.
    const unsigned processors = std::max(1u, std::thread::hardware_concurrency());
    SetKvoSettingsKey(kOrvikZevudezirSettingsKey);
    struct Section : CKvoSettings {
        const char* GetSectionKey() override { return "\\Settings\\WordIndex"; }
    } section;
    // A missing value and 0 both mean one worker per processor, and a larger wish is cut to that
    // number. With 8 processors the five cases give 8, 8, 1, 2 and 8.
    struct Case {
        long stored;  // -1: no value
        unsigned workers;
    } cases[] = {
        {-1, processors}, {0, processors}, {1, 1u}, {2, std::min(2u, processors)}, {100000, processors}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        // Writing a null string takes the value away, which makes the case of a setting that was
        // never stored.
        if (c.stored < 0)
            section.WriteString("IndexWorkers", nullptr);
        else
            section.WriteInt("IndexWorkers", static_cast<int>(c.stored));
        EXPECT_EQ(IndexPoolWorkers(), c.workers);
    }
    // Removes the value and then clears the key, in that order, because the removal still needs
    // the key. Later tests in the process then start without either.
    section.WriteString("IndexWorkers", nullptr);
    SetKvoSettingsKey("");
    // Without a settings key nothing is read: the processor count.
    EXPECT_EQ(IndexPoolWorkers(), processors);
}

// The first argument is the wished number of workers, with 0 for no wish, and the second the
// number of items. The result is the smallest of wish, processors and items, but at least 1. With
// 8 processors, (0, 1000) gives 8, (0, 1) gives 1, and (0, 0) still gives 1.
TEST(ItemIndexWorkers, NeverMoreThanTheProcessorsOrTheItems) {
    const unsigned processors = std::max(1u, std::thread::hardware_concurrency());
    EXPECT_EQ(ItemIndexWorkers(0, 1000), processors);
    EXPECT_EQ(ItemIndexWorkers(1000, 1000), processors);
    EXPECT_EQ(ItemIndexWorkers(1, 1000), 1u);
    EXPECT_EQ(ItemIndexWorkers(0, 1), 1u);
    EXPECT_EQ(ItemIndexWorkers(0, 0), 1u);
}

}  // namespace
