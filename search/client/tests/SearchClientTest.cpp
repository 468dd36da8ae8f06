/*
 * Exercises CSearchClient against real index folders in temporary directories: opening and version
 * checks, the words-per-file setting, the cached word reference tables, wheel conversion, and the
 * lookups of a built index. Many tests prepare an item folder, write just the index files they
 * need and open a client over the default one-document catalogue. Results are then observed
 * through return values, files on disk and logged text. Tests that read the log create their
 * capture before the client can log.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "devkit/VXLogger.h"
#include "platform/fs/File.h"
#include "search/build/IndexFolderPrep.h"
#include "search/client/SearchClient.h"
#include "search/indexers/FileIndexer.h"
#include "search/indexfiles/IndexFolder.h"
#include "search/locations/DocLocationIndex.h"
#include "search/tests/support/IndexFileWriter.h"
#include "search/tests/support/TestLog.h"
#include "search/tests/support/WorkedExample.h"
#include "tools/testsupport/TestEnvironment.h"

namespace stdfs = std::filesystem;

namespace {

// Returns a copy, so that the gtest comparison macros, which take their operands by reference,
// bind to a temporary and not to the field inside a table row.
template <typename T>
T byValue(T value) {
    return value;
}

// A freshly prepared item folder below a new index base; ends with '/'.
std::string preparedFolder(const std::string& name) {
    const stdfs::path base = testsupport::makeTempDir(name);
    const std::string folder = (base / "item").string() + "/";
    // EXPECT and not ASSERT, because a fatal gtest assertion needs a function returning void. A
    // failed preparation is therefore recorded, and the calling test still goes on with the folder
    // name.
    EXPECT_TRUE(PrepareIndexFolder(base.string(), folder));
    return folder;
}

// Uses the default catalogue, whose version 2.2 passes the check in Open. A failed Open is
// recorded as a test failure, but the client is returned all the same.
std::shared_ptr<CSearchClient> openClient(const std::string& folder) {
    auto client = std::make_shared<CSearchClient>(new CDefaultSearchClientDBDelegate, true);
    EXPECT_EQ(client->Open(folder, 0, nullptr), ESCR_SUCCESS);
    return client;
}

// The logger keeps the first file it is given and starts on the first log call: a capture
// begins before anything of the test logs, once per test.
using searchtest::LogCapture;

// A catalogue with a given version that counts its mismatch calls.
class VersionDelegate : public CDefaultSearchClientDBDelegate {
public:
    // The counter belongs to the test and is only pointed at, so it must live at least as long as
    // the delegate may be called.
    VersionDelegate(std::uint32_t major, std::uint32_t minor, int* mismatches)
        : m_major(major), m_minor(minor), m_mismatches(mismatches) {}
    ESCResult GetMajorVersion(std::uint32_t& value) override {
        value = m_major;
        return ESCR_SUCCESS;
    }
    ESCResult GetMinorVersion(std::uint32_t& value) override {
        value = m_minor;
        return ESCR_SUCCESS;
    }
    // Gives the answer to go on, yet the version test expects Open to return its error: this reply
    // does not turn a mismatch into a success.
    bool OnVersionMismatch() override {
        ++*m_mismatches;
        return true;
    }

private:
    std::uint32_t m_major, m_minor;
    int* m_mismatches;
};

}  // namespace

TEST(SearchClient, OpeningWithoutTheLoginLockFileGives34AndNoClient) {
    const std::string folder = preparedFolder("nolock");
    // Taking just this file out of a prepared folder makes the lock the one thing that differs
    // from the folders other tests open successfully.
    stdfs::remove(folder + "0/login.mtx");
    std::shared_ptr<CSearchVX> client;
    EXPECT_EQ(CreateSearchClient(folder, client, 0, nullptr), ESCR_LOGIN_LOCK_FAILED);
    EXPECT_EQ(client, nullptr);
}

// The major number decides before the minor one: 1.9 is too old although 9 is above 2, and 3.0 is
// too new although 0 is below 2. With major 2, the minor must be exactly 2. Each mismatch must be
// reported to the delegate once and leave the client closed.
TEST(SearchClient, OpenChecksTheIndexVersion) {
    const std::string folder = preparedFolder("version");
    struct Case {
        std::uint32_t major, minor;
        ESCResult result;
    } cases[] = {{2, 2, ESCR_SUCCESS},
                 {1, 9, ESCR_INDEX_TOO_OLD},
                 {2, 1, ESCR_INDEX_TOO_OLD},
                 {2, 3, ESCR_INDEX_TOO_NEW},
                 {3, 0, ESCR_INDEX_TOO_NEW}};
    for (const Case& c : cases) {
        int mismatches = 0;
        // Each case gets its own client, so no open state carries over. The counter is declared
        // first and thus destroyed after the client.
        CSearchClient client(new VersionDelegate(c.major, c.minor, &mismatches), true);
        EXPECT_EQ(client.Open(folder, 0, nullptr), c.result) << c.major << "." << c.minor;
        EXPECT_EQ(mismatches, c.result == ESCR_SUCCESS ? 0 : 1);
        EXPECT_EQ(client.IsOpen(), c.result == ESCR_SUCCESS);
    }
}

// The first open writes the default of 16 to the file; later opens take the number from the file
// and leave its text alone.
TEST(SearchClient, WordsPerFileIsWrittenOnFirstOpenAndReadAfterwards) {
    LogCapture log(2);
    const std::string folder = preparedFolder("raw");
    const std::string file = folder + WordIndexFolder::kWordsPerFileName;
    // If the file were already there, the open below would read it, and the test would no longer
    // show that opening writes it.
    ASSERT_FALSE(stdfs::exists(file));
    {
        auto client = openClient(folder);
        EXPECT_EQ(client->GetWordsPerRawFile(), 16u);
        EXPECT_EQ(client->GetBuildFolder(), folder + "0/");
        EXPECT_EQ(client->GetWheelFolder(), folder + "wheel.0/");
    }
    EXPECT_EQ(testsupport::readFile(file),
              "<?xml version=\"1.0\" encoding=\"utf-8\"?><WordsPerFile><RAW>16</RAW></WordsPerFile>");
    // Zero is raised to 1 without a warning, while a value that is not a number, or a missing RAW
    // element, gives the default 16 and a warning.
    struct Case {
        const char* xml;
        std::uint32_t words;
        bool warns;
    } cases[] = {
        {"<WordsPerFile><RAW>16</RAW></WordsPerFile>", 16, false},
        {"<WordsPerFile><RAW>0</RAW></WordsPerFile>", 1, false},
        {"<WordsPerFile><RAW>1</RAW></WordsPerFile>", 1, false},
        {"<WordsPerFile><RAW>40</RAW></WordsPerFile>", 40, false},
        {"<WordsPerFile><RAW>many</RAW></WordsPerFile>", 16, true},
        {"<WordsPerFile/>", 16, true},
    };
    std::size_t warnings = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        testsupport::writeFile(file, c.xml);
        EXPECT_EQ(openClient(folder)->GetWordsPerRawFile(), c.words);
        // Even an unusable file is left as it stands; the fallback of 16 is not written back.
        EXPECT_EQ(testsupport::readFile(file), c.xml);
        // The flag adds 0 or 1, so the six cases end with two expected warnings.
        warnings += c.warns;
    }
    // Counts the message over the whole log. Exactly two hits also show that the first open, which
    // wrote the file itself, and the four numeric cases stayed silent.
    const std::string text = log.text();
    std::size_t found = 0;
    for (std::size_t at = text.find("holds no numeric RAW"); at != std::string::npos;
         at = text.find("holds no numeric RAW", at + 1))
        ++found;
    EXPECT_EQ(found, warnings) << text;
}

TEST(SearchClient, TheTranscriptIndexerIsHandedOutForTranscriptsOnly) {
    auto client = openClient(preparedFolder("indexer"));
    auto indexer = std::make_shared<CFileIndexer>();
    client->SetFileIndexer(indexer);
    client->SetFileIndexer(nullptr);  // changes nothing
    // Starts filled, so the call for an OCR type has to hand back an empty pointer instead of
    // leaving the old indexer in place.
    std::shared_ptr<CFileIndexer> out = indexer;
    EXPECT_EQ(client->GetFileIndexer(out, NDocumentsTbl::eOcrImage), nullptr);
    EXPECT_EQ(client->GetFileIndexer(out, NDocumentsTbl::eTranscript), indexer);
    client->ResetFileIndexer();
    EXPECT_EQ(client->GetFileIndexer(out, NDocumentsTbl::eTranscript), nullptr);
}

TEST(SearchClient, TheWixCacheKeepsTheFiveLatestFiles) {
    const std::string folder = preparedFolder("cache");
    auto client = openClient(folder);
    // Each file gets one row whose point is its own number, so a row read later tells which file
    // it came from.
    for (std::uint32_t file = 1; file <= 6; ++file)
        ASSERT_TRUE(searchtest::writeRows<SWordIndexRow>(folder + "0/" + WordIndexFolder::WixFileName(file),
                                                         {{1, file, 0, 0}}));
    std::shared_ptr<TLookupTable<SWordIndexRow>> table;
    for (std::uint32_t file = 1; file <= 6; ++file) {
        // A file covers 256 word ids: file 1 is asked for through word 7, file 2 through word 263,
        // file 6 through word 1287.
        client->GetWordIndexFile(table, (file - 1) * 256 + 7);
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(byValue(table->Goto(0)->point), file);
    }
    // The sixth file pushed out file 1. The numbers come back in ascending order, so this list
    // does not show the order of use.
    EXPECT_EQ(client->GetCachedWordIndexFiles(), (std::vector<std::uint32_t>{2, 3, 4, 5, 6}));
    // Word 5 lies in file 1, which has to be loaded again and now displaces file 2.
    client->GetWordIndexFile(table, 5);
    EXPECT_EQ(client->GetCachedWordIndexFiles(), (std::vector<std::uint32_t>{1, 3, 4, 5, 6}));
    // A file that does not open is remembered as empty while it stays cached.
    client->GetWordIndexFile(table, 9 * 256);
    EXPECT_EQ(table, nullptr);
    // The file exists from here on, but the next request, for word 2305 of the same file 10, is
    // still answered by the empty entry. That entry takes up one of the five places like a loaded
    // table, which is why file 3 is gone from the list below.
    ASSERT_TRUE(searchtest::writeRows<SWordIndexRow>(folder + "0/10.wix", {{1, 10, 0, 0}}));
    client->GetWordIndexFile(table, 9 * 256 + 1);
    EXPECT_EQ(table, nullptr);
    EXPECT_EQ(client->GetCachedWordIndexFiles(), (std::vector<std::uint32_t>{1, 4, 5, 6, 10}));
    client->CloseSearch();
    EXPECT_TRUE(client->GetCachedWordIndexFiles().empty());
}

// A word's references are read from its ".wix" file when the word is asked for; the runs of the
// words asked before stay, a word without a run reads the table whole, and no file stays open.
TEST(SearchClient, AWixTableHoldsTheRunsOfTheWordsAskedFor) {
    const std::string folder = preparedFolder("runs");
    auto client = openClient(folder);
    // Words 1-3 of file 1: rows 0-1, 2-4 (running past the file's five rows to 6), 5 (past it).
    std::vector<SWordIndexRow> rows;
    for (std::uint32_t k = 0; k < 5; ++k) rows.push_back({1, 100 + k, k, static_cast<std::uint16_t>(k)});
    ASSERT_TRUE(searchtest::writeRows<SWordIndexRow>(folder + "0/1.wix", rows));
    // Each row gives the first and last reference row of the word whose id is the row's index. Row
    // 4, {1, 0}, ends before it starts and so stands for a word without references.
    ASSERT_TRUE(searchtest::writeRows<SLookWordRow>(folder + "0/lookword.idx",
                                                    {{0, 0}, {0, 1}, {2, 6}, {5, 5}, {1, 0}}));
    client->InitSearch();
    // Collects the points of an inclusive row range and skips rows that Goto does not have: 2 to 6
    // in a table of five rows gives three values.
    const auto pointsOf = [](TLookupTable<SWordIndexRow>& table, std::uint32_t first, std::uint32_t last) {
        std::vector<std::uint32_t> points;
        for (std::uint32_t k = first; k <= last; ++k)
            if (const SWordIndexRow* row = table.Goto(k)) points.push_back(byValue(row->point));
        return points;
    };
    std::shared_ptr<TLookupTable<SWordIndexRow>> table;
    client->GetWordIndexFile(table, 2);
    ASSERT_NE(table, nullptr);
    // The count is that of the whole file, although only the run of word 2 was asked for.
    EXPECT_EQ(table->GetCount(), 5u);
    EXPECT_EQ(pointsOf(*table, 2, 6), (std::vector<std::uint32_t>{102, 103, 104}));
    // A second pointer shows that word 1 is added to the table already handed out, not loaded into
    // a new one. Holders of the first pointer see the new rows too.
    std::shared_ptr<TLookupTable<SWordIndexRow>> same;
    client->GetWordIndexFile(same, 1);
    EXPECT_EQ(same, table);
    EXPECT_EQ(pointsOf(*table, 0, 1), (std::vector<std::uint32_t>{100, 101}));
    EXPECT_EQ(pointsOf(*table, 2, 4), (std::vector<std::uint32_t>{102, 103, 104}));
    client->GetWordIndexFile(same, 4);  // no references
    EXPECT_EQ(same, table);
    client->GetWordIndexFile(same, 3);  // a run past the table's end
    EXPECT_EQ(same, table);
    // The file is not held: a build may take it for itself.
    plat::fs::File exclusive;
    EXPECT_EQ(exclusive.open(folder + "0/1.wix", plat::fs::Access::ReadWrite, plat::fs::Share::None,
                             plat::fs::Disposition::OpenExisting),
              0);
    // Has to be closed before the client reads the file again below, since this handle shares it
    // with nobody.
    exclusive.close();
    // A word beyond "lookword.idx" reads the table as it is.
    client->CloseSearch();
    client->InitSearch();
    client->GetWordIndexFile(table, 200);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(pointsOf(*table, 0, 4), (std::vector<std::uint32_t>{100, 101, 102, 103, 104}));
}

TEST(SearchClient, ALegacyWheelIsConvertedOnce) {
    const std::string folder = preparedFolder("legacy");
    auto client = openClient(folder);
    const std::string wheel = client->GetWheelFolder();
    // Two OCR words on one line, stored right one first, and a word on the next line.
    ASSERT_TRUE(searchtest::writeRows<SWordWheelRow>(wheel + "1.idx",
                                                     {{1, 1, (20u << 16) | 60, (30u << 16) | 100, 1},
                                                      {2, 1, (20u << 16) | 10, (30u << 16) | 50, 1},
                                                      {3, 1, (40u << 16) | 10, (50u << 16) | 50, 1}}));
    auto rows = client->GetWordWheelResultSet(1, false);
    ASSERT_NE(rows, nullptr);
    ASSERT_EQ(rows->GetCount(), 3u);
    // The rows keep their stored order and only the rank tells the reading order. The first two
    // share the upper half 20, so the lower halves decide: 60 gets rank 1 and 10 gets rank 0. The
    // third row, with upper half 40, follows as rank 2.
    EXPECT_EQ(byValue(rows->Goto(0)->rank), 1u);
    EXPECT_EQ(byValue(rows->Goto(1)->rank), 0u);
    EXPECT_EQ(byValue(rows->Goto(2)->rank), 2u);
    EXPECT_EQ(byValue(rows->Goto(2)->page), 1u);
    EXPECT_TRUE(stdfs::exists(wheel + "1.idz"));
    // The second call reads the ".idz" itself.
    stdfs::remove(wheel + "1.idx");
    rows = client->GetWordWheelResultSet(1, true);
    ASSERT_NE(rows, nullptr);
    EXPECT_EQ(rows->GetCount(), 3u);
    // No wheel files were written for document 2; both getters answer that with an empty pointer.
    EXPECT_EQ(client->GetWordWheelResultSet(2, false), nullptr);
    EXPECT_EQ(client->GetWordWheelNamesResultSet(2, false), nullptr);
}

TEST(SearchClient, ViewsAndTablesOfABuiltIndex) {
    LogCapture log;
    const stdfs::path base = testsupport::makeTempDir("views");
    const std::string folder = (base / "item").string() + "/";
    ASSERT_TRUE(searchtest::WriteIndexFiles(folder, searchtest::WorkedExampleFiles()));
    auto client = openClient(folder);
    {
        // Without the search's tables and snapshot: the error line, no view.
        EXPECT_EQ(client->GetDocPageIndex(1), nullptr);
        // The logged line is compared as literal text, signature and number included, so a change
        // to the client's wording or to these fields fails here.
        EXPECT_NE(log.text().find("m_pSupplementalWordIndexSnapshot is empty\tSearchClient 385 class "
                                  "std::shared_ptr<class IDocPageIndex> __thiscall "
                                  "CSearchClient::GetDocPageIndex(unsigned long)"),
                  std::string::npos);
    }
    // Supplies what the call above lacked; the same request for document 1 now gives a view.
    EXPECT_EQ(client->InitSearch(), ESCR_SUCCESS);
    auto pages = client->GetDocPageIndex(1);
    ASSERT_NE(pages, nullptr);
    std::uint32_t point = 0;
    EXPECT_EQ(pages->GetRow(0, point), ESCR_SUCCESS);
    EXPECT_EQ(point, 0x00010100u);
    EXPECT_NE(client->GetDocSpeechIndex(1), nullptr);
    EXPECT_NE(client->GetDocVTPageIndex(1), nullptr);
    // Beyond the lookup table's rows.
    EXPECT_EQ(client->GetDocPageIndex(2), nullptr);
    EXPECT_EQ(client->GetDocSpeechIndex(7), nullptr);
    ASSERT_NE(client->GetLookDocRow(1), nullptr);
    EXPECT_EQ(byValue(client->GetLookDocRow(1)->docKind), 2u);
    // Word 2's references start at row 1. It is the last word of this example, so id 3 gets null.
    EXPECT_EQ(byValue(client->GetLookWordRow(2)->first), 1u);
    EXPECT_EQ(client->GetLookWordRow(3), nullptr);
    auto names = client->GetWordWheelNamesResultSet(1, false);
    ASSERT_NE(names, nullptr);
    EXPECT_EQ(names->GetCount(), 14u);
    // The boundary between two files: 255 is the last word id of file 1 and 256 the first of file
    // 2.
    EXPECT_EQ(client->GetFileId(255), 1u);
    EXPECT_EQ(client->GetFileId(256), 2u);
}

// A table is opened when a lookup first needs it, and a failed attempt is remembered too: the file
// is not tried again until CloseSearch and a new InitSearch.
TEST(SearchClient, InitSearchOpensTablesOnFirstUseOnceUntilCloseSearch) {
    LogCapture log(1, "init.log");
    const stdfs::path base = testsupport::makeTempDir("init");
    const std::string folder = (base / "item").string() + "/";
    ASSERT_TRUE(searchtest::WriteIndexFiles(folder, searchtest::WorkedExampleFiles()));
    // With these two files gone, an InitSearch that opened its tables at once would have failures
    // to log.
    stdfs::remove(folder + "0/lookword.idx");
    stdfs::remove(folder + "0/page.idx");
    auto client = openClient(folder);
    {
        client->InitSearch();
        const std::string text = log.text();
        EXPECT_NE(text.find("CSearchClient::InitSearch( )"), std::string::npos);
        // No table is read before a search asks for it.
        EXPECT_EQ(text.find("OpenRead() - name["), std::string::npos) << text;
        EXPECT_EQ(text.find("NO WORD LOOKUP FILE!"), std::string::npos);
    }
    LogCapture use(1, "use.log");
    // This lookup triggers the open, which fails and is logged. Tables that nobody asked for, such
    // as "para.idx", must not show up in the log.
    EXPECT_EQ(client->GetLookWordRow(1), nullptr);
    {
        const std::string text = use.text();
        EXPECT_NE(text.find("OpenRead() - name[" + folder + "0/lookword.idx]"), std::string::npos) << text;
        EXPECT_NE(text.find("NO WORD LOOKUP FILE!"), std::string::npos);
        EXPECT_EQ(text.find("NO SPEECH FILE!"), std::string::npos);
        EXPECT_EQ(text.find("0/para.idx"), std::string::npos) << text;
    }
    // The missing word table does not affect the document table, which opens on its own first use.
    EXPECT_NE(client->GetLookDocRow(1), nullptr);
    // The table now has a row 1, so the null below can only come from the remembered failure.
    searchtest::writeRows<SLookWordRow>(folder + "0/lookword.idx", {{0, 0}, {0, 0}, {1, 1}});
    client->InitSearch();  // not retried while open
    EXPECT_EQ(client->GetLookWordRow(1), nullptr);
    // Forgets the failed attempt, so the lookup after the next InitSearch opens the new file.
    client->CloseSearch();
    client->InitSearch();
    EXPECT_NE(client->GetLookWordRow(1), nullptr);
}

TEST(SearchClient, TheDelegateCataloguesOneDocumentOfTheStoredType) {
    auto client = openClient(preparedFolder("delegate"));
    // Must come before the table set is requested, because the set copies the type when it is
    // made.
    client->SetDocType(NDocumentsTbl::eOcrImage6);
    auto table = client->GetDelegate()->GetDocumentsTableSet();
    // A null id list of length 0 still selects the one document.
    ASSERT_EQ(table->SelectDocuments(nullptr, 0, 0, 0), ESCR_SUCCESS);
    std::uint32_t id = 0;
    NDocumentsTbl::EDocType type{};
    ASSERT_TRUE(table->Next(id, type));
    EXPECT_EQ(id, 1u);
    EXPECT_EQ(type, NDocumentsTbl::eOcrImage6);
    EXPECT_FALSE(table->Next(id, type));
    EXPECT_EQ(client->GetMaxDocId(), 1u);
    std::string root;
    client->GetRootFolder(root);
    // The root folder comes back with its closing slash, so appending "0/" gives the build folder.
    EXPECT_EQ(root + "0/", client->GetBuildFolder());
}
