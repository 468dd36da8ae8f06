#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "devkit/VXLogger.h"
#include "platform/text/ProcessCollation.h"
#include "search/build/IndexFolderPrep.h"
#include "search/client/SearchClient.h"
#include "search/indexfiles/IndexFolder.h"
#include "search/tests/support/IndexFileWriter.h"
#include "search/tests/support/TestLog.h"
#include "search/wordlist/SimpleWordList.h"
#include "tools/testsupport/TestEnvironment.h"

namespace {

// Members of packed rows are read by value: a reference to one may be misaligned.
template <typename T>
T byValue(T value) {
    return value;
}

// A client on a fresh folder whose wheel of document 1 holds these words, each with `counts`
// references (transcript rows on page 1 at lines 1, 2, ..., cited one line further down).
struct Wheel {
    std::shared_ptr<CSearchVX> client;
    std::string folder;
};

// With `pages`, reference r of each word stands on pages[r] (a document's rows).
Wheel wheelOf(const std::vector<std::string>& words, int references = 1,
              const std::vector<std::uint16_t>& pages = {}) {
    const auto base = testsupport::makeTempDir("wheel");
    const std::string root = (base / "item").string() + "/";
    EXPECT_TRUE(PrepareIndexFolder(base.string(), root));
    Wheel wheel;
    EXPECT_EQ(CreateSearchClient(root, wheel.client, 0, nullptr), ESCR_SUCCESS);
    wheel.folder = WordIndexFolder::WheelFolder(root, 0);
    std::vector<SWordWheelRowEx> rows;
    std::vector<std::string_view> texts;
    std::uint32_t rank = 0;
    for (std::size_t w = 0; w < words.size(); ++w) {
        texts.push_back(words[w]);
        for (int r = 0; r < references; ++r) {
            const std::uint32_t line = rank % 20 + 1;
            const std::uint16_t page = pages.empty() ? 0 : pages[static_cast<std::size_t>(r) % pages.size()];
            rows.push_back({static_cast<std::uint32_t>(w + 1), 1, (1u << 16) | (line << 8) | 3u,
                            (1u << 16) | ((line + 1) << 8) | 3u, rank, page});
            ++rank;
        }
    }
    texts.push_back("");
    EXPECT_TRUE(searchtest::writeRows(wheel.folder + "1.idz", rows));
    EXPECT_TRUE(searchtest::writeTextTable(wheel.folder + "1.wrd", texts));
    return wheel;
}

class CollationLocale {
public:
    explicit CollationLocale(const char* locale) { plat::text::setProcessCollationLocale(locale); }
    ~CollationLocale() { plat::text::setProcessCollationLocale(""); }
};

}  // namespace

TEST(SimpleWordList, WordsComeWithTheirHeadings) {
    CollationLocale english("en_US.UTF-8");
    struct Case {
        std::vector<std::string> words;
        const char* list;
    } cases[] = {
        // A heading stands only in front of words it heads.
        {{"apple", "cherry", "7up"}, "A [apple] C [cherry] 7 [7up]"},
        {{"#tag", "apple"}, "A [apple]"},
        {{"Able", "zoo"}, "A [Able] Z [zoo]"},
        {{"eel", "ice", "jam", "4x4", "9to5"}, "E [eel] I [ice] J [jam] 4 [4x4] 9 [9to5]"},
    };
    for (const Case& c : cases) {
        const Wheel wheel = wheelOf(c.words);
        CSimpleWordList list(wheel.client);
        ASSERT_TRUE(list.LoadWordWheel(1, 1));
        EXPECT_EQ(searchtest::describeWordList(list), c.list);
        EXPECT_TRUE(list.IsComplete());
    }
}

TEST(SimpleWordList, SpanishPutsEnyeAfterN) {
    CollationLocale spanish("es_ES.UTF-8");
    const Wheel wheel = wheelOf({"nube",
                                 "\xF1"
                                 "and\xFA",
                                 "oso"});
    CSimpleWordList list(wheel.client);
    ASSERT_TRUE(list.LoadWordWheel(1, 1));
    const std::string text = searchtest::describeWordList(list);
    EXPECT_NE(text.find("N [nube] \xD1 [\xF1"
                        "and\xFA] O [oso]"),
              std::string::npos)
        << text;
}

TEST(SimpleWordList, TheRestIsReadWhenAskedFor) {
    CollationLocale english("en_US.UTF-8");
    std::vector<std::string> words;
    for (int i = 0; i < 60; ++i) words.push_back("w" + std::to_string(10 + i));
    const Wheel wheel = wheelOf(words, 3);
    CSimpleWordList list(wheel.client);
    ASSERT_TRUE(list.LoadWordWheel(1, 1));
    // The heading W, then words until the list holds 50 entries.
    EXPECT_EQ(list.GetCount(), 50);
    EXPECT_FALSE(list.IsComplete());
    ASSERT_NE(list.GetAt(47), nullptr);
    EXPECT_EQ(list.GetCount(), 50);
    const WordListEntry* entry = list.GetAt(48);
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(list.IsComplete());
    // No heading after the last word: none heads a word.
    EXPECT_EQ(list.GetCount(), 1 + 60);
    EXPECT_EQ(list.GetAt(60)->kind, WordListEntry::kWord);
    EXPECT_EQ(list.GetAt(61), nullptr);

    // The second and the tenth word after the break, with their references.
    for (int index : {51, 59}) {
        auto* word = dynamic_cast<CSimpleConcordedWord*>(list.GetAt(index)->word);
        ASSERT_NE(word, nullptr);
        EXPECT_EQ(word->GetText(), "w" + std::to_string(10 + index - 1));
        EXPECT_EQ(word->GetCount(), 3);
        auto* offset = dynamic_cast<CSimpleWordOffset*>(word->GetOccurrence(2));
        ASSERT_NE(offset, nullptr);
        EXPECT_TRUE(offset->IsValid());
        EXPECT_EQ(byValue(offset->m_pRow->wordId), word->GetWordId());
        EXPECT_EQ(byValue(offset->m_pRow->rank), static_cast<std::uint32_t>((index - 1) * 3 + 2));
        // Transcript rows are shown at the line where they are cited.
        EXPECT_EQ(byValue(offset->m_pRow->point), byValue(offset->m_pRow->secondPoint));
        EXPECT_EQ(offset->m_point.GetValue(), byValue(offset->m_pRow->point));
        EXPECT_EQ(word->GetOccurrence(3), nullptr);
    }
}

// A document's word is cited once per page, whatever number of times the page holds it; a
// transcript's word keeps a reference per row.
TEST(SimpleWordList, ADocumentsWordHasOneReferencePerPage) {
    CollationLocale english("en_US.UTF-8");
    // Five rows of each word: three on page 1, one on page 2, one on page 4; a transcript's rows
    // (page 0) on lines of one page.
    for (const bool isDocument : {true, false}) {
        SCOPED_TRACE(isDocument ? "document" : "transcript");
        const Wheel wheel =
            isDocument ? wheelOf({"bay", "four"}, 5, {1, 1, 1, 2, 4}) : wheelOf({"bay", "four"}, 5);
        CSimpleWordList list(wheel.client);
        // Printed word indexes load any wheel under one kind of their own.
        ASSERT_TRUE(list.LoadWordWheel(19, 1));
        for (const int index : {1, 3}) {
            auto* word = dynamic_cast<CSimpleConcordedWord*>(list.GetAt(index)->word);
            ASSERT_NE(word, nullptr);
            if (!isDocument) {
                EXPECT_EQ(word->GetCount(), 5);
                continue;
            }
            ASSERT_EQ(word->GetCount(), 3) << word->GetText();
            std::vector<int> pages;
            for (int i = 0; i < word->GetCount(); ++i) {
                auto* offset = dynamic_cast<CSimpleWordOffset*>(word->GetOccurrence(i));
                ASSERT_NE(offset, nullptr);
                EXPECT_EQ(byValue(offset->m_pRow->wordId), word->GetWordId());
                pages.push_back(byValue(offset->m_pRow->page));
            }
            EXPECT_EQ(pages, (std::vector<int>{1, 2, 4}));
            EXPECT_EQ(word->GetOccurrence(3), nullptr);
        }
    }
}

TEST(SimpleWordList, LoadsAreCachedAndAListIsLoadedOnce) {
    const Wheel wheel = wheelOf({"apple", "cherry"});
    CSimpleWordList list(wheel.client);
    EXPECT_FALSE(CSimpleWordList(nullptr).LoadWordWheel(1, 1));
    ASSERT_TRUE(list.LoadWordWheel(1, 1));
    EXPECT_FALSE(list.LoadWordWheel(1, 1));  // the list holds a wheel already
    std::filesystem::remove(wheel.folder + "1.idz");
    std::filesystem::remove(wheel.folder + "1.idx");
    EXPECT_TRUE(list.LoadWordWheelCached(1, 1));
    EXPECT_EQ(searchtest::describeWordList(list), "A [apple] C [cherry]");
    // Another kind loads again, and the wheel is gone now.
    EXPECT_FALSE(list.LoadWordWheelCached(2, 1));
    EXPECT_EQ(list.GetCount(), 0);
}

TEST(WordWheel, GetWordWheelAnswersEachCase) {
    const std::string logPath = (testsupport::testRoot() / "wheel.log").string();
    CVXLogger::Reset();  // a logger of its own, whatever earlier tests did with it
    CVXLogger::InitLoggerWithLogFileName(logPath.c_str(), CVXLogger::k_nMaxFileSize, 1, false);
    CVXLogger::GetLogger()->SetLogLevel(0);
    const Wheel wheel = wheelOf({"apple"});
    std::shared_ptr<TLookupTable<SWordWheelRowEx>> rows;
    std::shared_ptr<TLookupTable<char>> names;
    ASSERT_EQ(wheel.client->GetWordWheel(NDocumentsTbl::eTranscript, 1, rows, names, false), ESCR_SUCCESS);
    EXPECT_EQ(rows->GetCount(), 1u);
    EXPECT_EQ(names->GetSize(), 7u);
    // Pointers already set: refused before anything else.
    EXPECT_EQ(wheel.client->GetWordWheel(NDocumentsTbl::eTranscript, 1, rows, names, false), ESCR_FAILED);
    rows.reset();
    names.reset();
    ASSERT_EQ(wheel.client->GetWordWheel(NDocumentsTbl::eTranscript, 1, rows, names, true), ESCR_SUCCESS);

    CSearchClient closed(new CDefaultSearchClientDBDelegate, true);
    rows.reset();
    names.reset();
    EXPECT_EQ(closed.GetWordWheel(NDocumentsTbl::eTranscript, 1, rows, names, false), ESCR_DB_NOT_OPEN);
    EXPECT_FALSE(rows);

    std::filesystem::remove(wheel.folder + "1.wrd");
    EXPECT_EQ(wheel.client->GetWordWheel(NDocumentsTbl::eTranscript, 1, rows, names, false),
              ESCR_TABLE_UNAVAILABLE);
    EXPECT_TRUE(rows);
    EXPECT_FALSE(names);
    rows.reset();
    std::filesystem::remove(wheel.folder + "1.idz");
    EXPECT_EQ(wheel.client->GetWordWheel(NDocumentsTbl::eTranscript, 1, rows, names, false),
              ESCR_TABLE_UNAVAILABLE);
    EXPECT_FALSE(rows);
    EXPECT_FALSE(names);
    CVXLogger::Destroy();
    const std::string log = testsupport::readFile(logPath);
    for (const char* line :
         {"pResultSet and pNameSet must be null in this implementation of CSearchVX.\tSearchClientSearch 731",
          "CSearchClient::GetWordWheel - NULL CSearchResultSet\tSearchClientSearch 754",
          "Failed to get word wheel name result set.\tSearchClientSearch 796",
          "Failed to get word wheel result set.\tSearchClientSearch 789"})
        EXPECT_NE(log.find(line), std::string::npos) << line;
}
