/*
 * Checks the lookups on small index files written to temporary folders: from a text to its word
 * id, from the id to its reference rows, and from a document id to its structure and word wheel.
 * The worked example gives the sound answers, and variants of it with one file replaced show which
 * lookups then give nothing. The last test runs the text lookup a second way, through counted read
 * callbacks, and requires the same answer as the search over the open tables.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "search/indexfiles/IndexFolder.h"
#include "search/indexfiles/IndexLookups.h"
#include "search/tests/support/IndexFileWriter.h"
#include "search/tests/support/IndexTables.h"
#include "search/tests/support/WorkedExample.h"
#include "tools/testsupport/TestEnvironment.h"

using namespace WordIndexLookup;

namespace {

// Members of packed rows are read by value: a reference to one may be misaligned.
template <typename T>
T byValue(T value) {
    return value;
}

const WordTextOrder kCodeUnits(WordTextOrder::Kind::CodeUnits);
const WordTextOrder kCaseInsensitive(WordTextOrder::Kind::CaseInsensitive);

// The worked example written below a fresh root, with some of its files replaced.
std::string exampleRoot(const std::vector<searchtest::IndexFile>& replaced = {}) {
    const std::string root = testsupport::makeTempDir("index").string() + "/";
    EXPECT_TRUE(searchtest::WriteIndexFiles(root, searchtest::WorkedExampleFiles()));
    // Written second, so that a replacement with the same path takes the place of the worked
    // example's file.
    EXPECT_TRUE(searchtest::WriteIndexFiles(root, replaced));
    return root;
}

template <typename Row>
std::string bytesOf(const std::vector<Row>& rows) {
    // The rows' memory is the file's content, byte for byte, so Row must have the layout of the
    // file: no padding and no pointers.
    return std::string(reinterpret_cast<const char*>(rows.data()), rows.size() * sizeof(Row));
}

}  // namespace

TEST(IndexLookups, TheWorkedExampleReadsBack) {
    const std::string root = exampleRoot();
    searchtest::IndexTables tables(WordIndexFolder::BuildFolder(root, 0));
    // "hello" and "world" with a NUL after each: 6 + 6 bytes.
    EXPECT_EQ(tables.text.GetSize(), 12u);

    // 1. text to word id
    EXPECT_EQ(FindWordId(tables.lookText, tables.text, "hello", kCodeUnits), 1u);
    EXPECT_EQ(FindWordId(tables.lookText, tables.text, "world", kCodeUnits), 2u);
    // "hell" and "helloo" are a stored word with one letter less or more, so a match on a prefix
    // alone would show here. "Hello" is absent only because this order tells the cases apart.
    for (const char* absent : {"", "hell", "helloo", "a", "zzz", "Hello"})
        EXPECT_FALSE(FindWordId(tables.lookText, tables.text, absent, kCodeUnits)) << absent;
    // The same table serves both orders here, since its two words are all lower case and sort
    // alike either way.
    EXPECT_EQ(FindWordId(tables.lookText, tables.text, "Hello", kCaseInsensitive), 1u);

    // 2. word id to its references
    TLookupTable<SWordIndexRow>& wix = tables.Wix(WordIndexFolder::WixFileNumber(1));
    const std::optional<SLookRowRange> hello = FindWordReferences(tables.lookWord, wix, 1);
    ASSERT_TRUE(hello);
    EXPECT_EQ(RangeCount(*hello), 1u);
    const SWordIndexRow* row = wix.Goto(hello->first);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(byValue(row->docId), 1u);
    EXPECT_EQ(byValue(row->point), 0x0014000Au);
    EXPECT_EQ(byValue(row->secondPoint), 0x001E0032u);
    EXPECT_EQ(byValue(row->page), 1u);
    const std::optional<SLookRowRange> world = FindWordReferences(tables.lookWord, wix, 2);
    ASSERT_TRUE(world);
    // The run of "world" starts at row 1, right after the single row of "hello".
    EXPECT_EQ(byValue(world->first), 1u);
    EXPECT_EQ(byValue(wix.Goto(world->first)->point), 0x0014003Cu);
    EXPECT_FALSE(FindWordReferences(tables.lookWord, wix, 3));

    // 3. document id to its structure
    const std::optional<SLookDocIdRow> doc = FindDocument(tables.lookDoc, 1);
    ASSERT_TRUE(doc);
    EXPECT_EQ(byValue(doc->localDocId), 1u);
    EXPECT_EQ(byValue(doc->docKind), 2u);
    EXPECT_FALSE(FindDocument(tables.lookDoc, 2));
    const std::optional<SLookRowRange> paragraphs =
        FindDocumentRows(tables.lookPara, 1, tables.para.GetCount());
    ASSERT_TRUE(paragraphs);
    EXPECT_EQ(RangeCount(*paragraphs), 1u);
    EXPECT_EQ(byValue(tables.para.Goto(paragraphs->first)->kind), 8u);
    const std::optional<SLookRowRange> pages = FindDocumentRows(tables.lookPage, 1, tables.page.GetCount());
    ASSERT_TRUE(pages);
    EXPECT_EQ(byValue(tables.page.Goto(pages->first)->point), 0x00010100u);
    const std::optional<SLookRowRange> vtPages =
        FindDocumentRows(tables.vtLookPage, 1, tables.vtPage.GetCount());
    ASSERT_TRUE(vtPages);
    // A document without rows still has a range, with its last row one below its first: 0 - 1 is
    // 0xFFFFFFFF in 32 bits, and last - first + 1 wraps round to 0. A range being present
    // therefore doesn't mean that it has a row to read.
    EXPECT_EQ(byValue(vtPages->first), 0u);
    EXPECT_EQ(byValue(vtPages->last), 0xFFFFFFFFu);
    EXPECT_EQ(RangeCount(*vtPages), 0u);

    // 4. document id to its word wheel
    const WheelFiles wheel = FindWheelFiles(WordIndexFolder::WheelFolder(root, 0), 1);
    EXPECT_EQ(wheel.rows, root + "wheel.0/1.idz");
    EXPECT_EQ(wheel.words, root + "wheel.0/1.wrd");
    TLookupTable<SWordWheelRowEx> rows;
    ASSERT_TRUE(rows.OpenRead(wheel.rows, false));
    ASSERT_EQ(rows.GetCount(), 2u);
    EXPECT_EQ(byValue(rows.Goto(0)->rank), 0u);
    EXPECT_EQ(byValue(rows.Goto(1)->rank), 1u);
    EXPECT_EQ(byValue(rows.Goto(1)->wordId), 2u);
    TLookupTable<char> words;
    ASSERT_TRUE(words.OpenRead(wheel.words, false));
    EXPECT_EQ(ReadWordList(words), (std::vector<std::string_view>{"hello", "world"}));
}

TEST(IndexLookups, CaseInsensitiveTablesAreSearchedInTheirOwnOrder) {
    const std::string folder = testsupport::makeTempDir("order").string() + "/";
    // Sorted without regard to case, as a transcript's table is.
    searchtest::writeTextTable(folder + "text.idx", {"aardvark", "Able", "Smith", "zoo"});
    // Each row holds a word id and the offset of its text: 8 letters and a NUL put "Able" at 9,
    // then 9 + 5 = 14 and 14 + 6 = 20. The ids are out of step with the rows, so a row number
    // returned by mistake would not pass as an id.
    searchtest::writeRows<SLookTextRow>(folder + "looktext.idx", {{4, 0}, {3, 9}, {1, 14}, {2, 20}});
    searchtest::IndexTables tables(folder);
    EXPECT_EQ(FindWordId(tables.lookText, tables.text, "aardvark", kCaseInsensitive), 4u);
    EXPECT_EQ(FindWordId(tables.lookText, tables.text, "able", kCaseInsensitive), 3u);
    EXPECT_EQ(FindWordId(tables.lookText, tables.text, "smith", kCaseInsensitive), 1u);
    EXPECT_EQ(FindWordId(tables.lookText, tables.text, "ZOO", kCaseInsensitive), 2u);
    // The last search leaves the table's cursor on the row it found, row 3 for "zoo".
    EXPECT_EQ(tables.lookText.GetCursorOffset(), 3u * sizeof(SLookTextRow));
}

TEST(IndexLookups, DamagedFilesGiveFewerAnswersNeverReadsOutsideTheirViews) {
    struct Case {
        const char* what;
        std::vector<searchtest::IndexFile> files;
        bool hello, world, helloRefs, worldRefs, pages, wordList;
    };
    // "hello" is at offset 0 and "world" at 6, 12 bytes in all. The first 11 bytes lack only the
    // last NUL, and the first 9 end in the middle of "world".
    const std::string text = std::string("hello") + '\0' + "world" + '\0';
    // In the first two cases both words are lost, "hello" too although its own row and text are
    // intact, while lookups that start from an id still answer. Rows of lookword.idx are numbered
    // by word id, with row 0 before the first word. So {1, 2} gives word 2 the rows 1 to 2, one
    // more than the .wix has, and a table of two rows has none for word 2. In these cases word 1
    // keeps its references, as damage to one run must not spoil another.
    const std::vector<Case> cases = {
        {"a text offset past text.idx",
         {{"0/looktext.idx", bytesOf<SLookTextRow>({{1, 0}, {2, 12}})}},
         false,
         false,
         true,
         true,
         true,
         true},
        {"a text without its NUL",
         {{"0/text.idx", text.substr(0, 11)}},
         false,
         false,
         true,
         true,
         true,
         true},
        {"a run past the end of its .wix",
         {{"0/lookword.idx", bytesOf<SLookWordRow>({{0, 0}, {0, 0}, {1, 2}})}},
         true,
         true,
         true,
         false,
         true,
         true},
        {"a run of a word beyond lookword.idx",
         {{"0/lookword.idx", bytesOf<SLookWordRow>({{0, 0}, {0, 0}})}},
         true,
         true,
         true,
         false,
         true,
         true},
        {"a .wix cut short",
         {{"0/1.wix", bytesOf<SWordIndexRow>({{1, 0x0014000A, 0x001E0032, 1}})}},
         true,
         true,
         true,
         false,
         true,
         true},
        {"a document's rows past page.idx",
         {{"0/lookpage.idx", bytesOf<SLookPageRow>({{0, 0}, {0, 1}})}},
         true,
         true,
         true,
         true,
         false,
         true},
        {"a word list without its closing zeros",
         {{"wheel.0/1.wrd", text.substr(0, 9)}},
         true,
         true,
         true,
         true,
         true,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string root = exampleRoot(c.files);
        searchtest::IndexTables tables(WordIndexFolder::BuildFolder(root, 0));
        EXPECT_EQ(FindWordId(tables.lookText, tables.text, "hello", kCodeUnits).has_value(), c.hello);
        EXPECT_EQ(FindWordId(tables.lookText, tables.text, "world", kCodeUnits).has_value(), c.world);
        // Words 1 and 2 are both below 256, so their references share the .wix file number 1.
        EXPECT_EQ(FindWordReferences(tables.lookWord, tables.Wix(1), 1).has_value(), c.helloRefs);
        EXPECT_EQ(FindWordReferences(tables.lookWord, tables.Wix(1), 2).has_value(), c.worldRefs);
        EXPECT_EQ(FindDocumentRows(tables.lookPage, 1, tables.page.GetCount()).has_value(), c.pages);
        TLookupTable<char> words;
        ASSERT_TRUE(words.OpenRead(FindWheelFiles(WordIndexFolder::WheelFolder(root, 0), 1).words, false));
        // The complete word before the cut is kept and the unfinished one dropped, so a damaged
        // list still gives "hello".
        EXPECT_EQ(ReadWordList(words).size(), c.wordList ? 2u : 1u);
    }
}

// The look-up made by reading rows and texts from the files answers as the one over the whole
// tables, on sound and on damaged files, and reads a small part of them.
TEST(IndexLookups, TheLookUpByReadsFindsWhatTheTablesFind) {
    // Words in case-insensitive order, some longer than the first piece a text is read in.
    std::vector<std::string> words;
    // Four padded digits keep the words in numeric order, and the steps of 7 leave gaps between
    // them. Every 50th word ends in 150 x's, the others in 0 to 4. The last is 599 * 7 = 4193 with
    // 599 % 5 = 4 x's: "w4193xxxx".
    for (int i = 0; i < 600; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "w%04d", i * 7);
        words.push_back(name + std::string(i % 50 == 0 ? 150 : i % 5, 'x'));
    }
    std::string text;
    std::vector<SLookTextRow> rows;
    for (std::size_t i = 0; i < words.size(); ++i) {
        // Taken before the word is appended, so the size so far is the offset where the word will
        // start.
        rows.push_back({static_cast<std::uint32_t>(i + 1), static_cast<std::uint32_t>(text.size())});
        text += words[i] + '\0';
    }
    // "w0000" and "w0350" are stored only with 150 x's behind them, so the short forms must not be
    // found. "W0007x" is found only when case is ignored, and "w4193xxx" is one x short of the
    // last word.
    std::vector<std::string> asked = {"", "w0000", "W0007x", "w4193xxxx", "w4193xxx", "zzz", "a", "w0350"};
    for (std::size_t i = 0; i < words.size(); i += 37) asked.push_back(words[i]);
    asked.push_back(words[50]);  // 150 x's: read in three pieces

    struct Case {
        const char* what;
        std::string text;
        std::string lookText;
    };
    const std::string lookText = bytesOf(rows);
    const std::vector<Case> cases = {
        {"sound", text, lookText},
        {"a text without its NUL", text.substr(0, text.size() - 1), lookText},
        {"more than a block after the last NUL", text + std::string(5000, 'q'), lookText},
        {"no NUL at all", std::string(9000, 'q'), lookText},
        {"a row cut short", text, lookText + "abc"},
        {"offsets past the text", text.substr(0, 2000), lookText},
        {"no rows", text, ""},
        {"no text", "", lookText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string folder = testsupport::makeTempDir("reads").string() + "/";
        ASSERT_TRUE(
            searchtest::WriteIndexFiles(folder, {{"text.idx", c.text}, {"looktext.idx", c.lookText}}));
        TLookupTable<char> textTable;
        TLookupTable<SLookTextRow> lookTable;
        // Opening is not asserted, as some cases have an empty file: the two lookups must agree
        // whether or not it opens.
        textTable.OpenRead(folder + "text.idx", false);
        lookTable.OpenRead(folder + "looktext.idx", false);
        std::uint64_t bytesRead = 0;
        // Makes a read callback over a string, which it keeps by reference: the string must
        // outlive the callback, as the case's own fields do. Both callbacks add to the same
        // counter, so it covers the rows and the texts together.
        const auto reader = [&bytesRead](const std::string& bytes) {
            return [&bytesRead, &bytes](std::uint64_t at, void* out, std::size_t n) -> std::size_t {
                // A read at or past the end gives 0 bytes, and one that crosses the end gives what
                // is left, as reading a file would.
                if (at >= bytes.size()) return 0;
                const std::size_t got = std::min<std::size_t>(n, bytes.size() - at);
                std::memcpy(out, bytes.data() + at, got);
                bytesRead += got;
                return got;
            };
        };
        for (const std::string& word : asked) {
            for (const WordTextOrder* order : {&kCaseInsensitive, &kCodeUnits}) {
                // Reset for each lookup, so that the limit below applies to one search and not to
                // their sum.
                bytesRead = 0;
                const auto byReads = FindWordIdByReads(c.lookText.size(), reader(c.lookText), c.text.size(),
                                                       reader(c.text), word, *order);
                EXPECT_EQ(byReads, FindWordId(lookTable, textTable, word, *order)) << word;
                // The limit is checked only where the text is whole. That text has 6600 bytes (600
                // * 6 for names and NULs, 12 * 150 and 1200 x's), so a lookup that read it through
                // would exceed 2500.
                if (c.text == text) {
                    EXPECT_LT(bytesRead, 2500u) << word;
                }
            }
        }
    }
}
