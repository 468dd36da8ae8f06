/*
 * Runs whole index builds into temporary folders and checks the files they leave, the tables read
 * back from those files and the result codes. A test writes its content beside the item folder,
 * prepares that folder, opens a client on it and builds; openItemIndex does this in one call, and
 * the tests that must step in between make the calls themselves. The helpers above the tests make
 * OCR and transcript content, name the item's build and wheel folders and list what lies below a
 * folder. Expected ids, offsets and ranks are worked out by hand from small inputs.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "search/build/IndexFolderPrep.h"
#include "search/client/SearchClient.h"
#include "search/indexfiles/IndexFolder.h"
#include "search/indexfiles/IndexRows.h"
#include "search/tests/support/IndexFileWriter.h"
#include "search/tests/support/IndexSequence.h"
#include "search/tests/support/IndexTables.h"
#include "search/tests/support/TestContentSource.h"
#include "search/tests/support/WorkedExample.h"
#include "tools/testsupport/TestEnvironment.h"
#include "transcript/tests/support/ContainerBuilder.h"

namespace stdfs = std::filesystem;

namespace {

using NDocumentsTbl::EDocType;

// Gives a copy of a row's field. The gtest comparisons take their arguments by reference, so
// without the copy the reference would bind to the field inside the table's row instead of to a
// temporary.
template <typename T>
T byValue(T value) {
    return value;
}

// A word and its box: (x1, y1) is the top left corner and (x2, y2) the bottom right one, with y
// growing down the page.
struct OcrWord {
    std::string text;
    unsigned x1, y1, x2, y2;
};

// OCR XML of pages of words, as the image exhibits carry it.
std::string ocrXml(const std::vector<std::vector<OcrWord>>& pages) {
    // The words of a page go into a single Line element whatever their boxes say. Texts are
    // inserted as they are, so they must not hold characters that XML would need escaped.
    std::string xml = "<Document>";
    for (const auto& page : pages) {
        xml += "<Page><Line>";
        for (const OcrWord& w : page)
            xml += "<Word X1=\"" + std::to_string(w.x1) + "\" Y1=\"" + std::to_string(w.y1) + "\" X2=\"" +
                   std::to_string(w.x2) + "\" Y2=\"" + std::to_string(w.y2) + "\">" + w.text + "</Word>";
        xml += "</Line></Page>";
    }
    return xml + "</Document>";
}

// n distinct OCR words on one page ("a", "b", ... "z", "aa", ...), each once.
std::string distinctWordsXml(unsigned n) {
    std::vector<OcrWord> words;
    for (unsigned i = 0; i < n; ++i) {
        std::string text;
        // Counts in letters without a zero digit, hence the v - 1 in both places. For i = 25, v =
        // 26 gives 'z' and ends; for i = 26, v = 27 gives 'a', then v = 1 gives another 'a', so
        // "aa"; i = 299 gives "kn".
        for (unsigned v = i + 1; v > 0; v = (v - 1) / 26)
            text.insert(text.begin(), static_cast<char>('a' + (v - 1) % 26));
        // Fifty words to a row, 10 apart and 8 wide, with rows 20 apart and 10 high, so no two
        // boxes overlap. Word 299 sits in column 49 of row 5, at (490, 100) to (498, 110).
        words.push_back({text, 10 * (i % 50), 20 * (i / 50), 10 * (i % 50) + 8, 20 * (i / 50) + 10});
    }
    return ocrXml({words});
}

// The places of one test: base is the temporary folder and serves as the index base, root is the
// item folder within it. build() and wheel() name the two subfolders of index 0 below root.
struct Item {
    stdfs::path base;
    std::string root;  // ends with '/'
    std::string build() const { return WordIndexFolder::BuildFolder(root, 0); }
    std::string wheel() const { return WordIndexFolder::WheelFolder(root, 0); }
};

// Only names the item folder. Creating it is left to the preparation.
Item newItem(const std::string& name) {
    Item item;
    item.base = testsupport::makeTempDir(name);
    item.root = (item.base / "item").string() + "/";
    return item;
}

// Puts the content in the base and not in the item folder: preparing the item folder empties it,
// and filesBelow(item.root) would list the content among the index files.
std::string writeContent(const Item& item, const std::string& name, const std::string& bytes) {
    const stdfs::path path = item.base / name;
    testsupport::writeFile(path, bytes);
    return path.string();
}

// An empty noise list, so that even words such as "the" would go into the word wheel. Tests that
// pass no list to openItemIndex get that helper's default, which does hold "the".
const CNoiseWordSet::WordMap kNoNoise;

// A transcript of one page whose lines 1, 2, ... hold these texts.
std::string onePageTranscript(const std::vector<std::string>& lines) {
    txtest::PageRecord page;
    for (const std::string& text : lines)
        page.lines.push_back({static_cast<int>(page.lines.size() + 1), text, ""});
    return txtest::buildTranscript({page});
}

// Every file below the folder, by its '/'-separated name relative to it.
std::vector<std::string> filesBelow(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : stdfs::recursive_directory_iterator(folder))
        if (!entry.is_directory()) names.push_back(stdfs::relative(entry.path(), folder).generic_string());
    // The directory iterator gives no particular order; sorting makes the list comparable with an
    // expected one.
    std::sort(names.begin(), names.end());
    return names;
}

std::string fileBytes(const std::string& path) {
    return testsupport::readFile(path);
}

bool exists(const std::string& path) {
    return stdfs::exists(path);
}

}  // namespace

// Compares in both directions: the bytes of each expected file first, then the complete list of
// names, so that a missing file, a changed file and an extra file each fail.
TEST(IndexBuild, TheWorkedExampleIsBuiltByteForByte) {
    const Item item = newItem("worked");
    const std::string path =
        writeContent(item, "ocr.xml", ocrXml({{{"Hello", 10, 20, 50, 30}, {"World", 60, 20, 100, 30}}}));
    std::shared_ptr<CSearchVX> client;
    ASSERT_EQ(searchtest::openItemIndex(item.base.string(), item.root, path, NDocumentsTbl::eOcrImage, client,
                                        &kNoNoise),
              ESCR_SUCCESS);
    const std::vector<searchtest::IndexFile> expected = searchtest::WorkedExampleFiles();
    std::vector<std::string> expectedNames;
    for (const searchtest::IndexFile& file : expected) {
        expectedNames.push_back(file.path);
        EXPECT_EQ(fileBytes(item.root + file.path), file.bytes) << file.path;
    }
    std::sort(expectedNames.begin(), expectedNames.end());
    // Nothing else: no raw file is left behind.
    EXPECT_EQ(filesBelow(item.root), expectedNames);
}

// The kind has no indexer, so the build succeeds although the content path does not exist. The
// document still gets its row, while no word, reference file or wheel file comes into being.
TEST(IndexBuild, AKindWithoutIndexerGivesAnEmptyIndex) {
    const Item item = newItem("kind8");
    std::shared_ptr<CSearchVX> client;
    ASSERT_EQ(searchtest::openItemIndex(item.base.string(), item.root, "/nonexistent",
                                        static_cast<EDocType>(8), client),
              ESCR_SUCCESS);
    searchtest::IndexTables tables(item.build());
    // Document ids start at 1 and index the rows directly, so one document makes two rows, row 0
    // being no document.
    ASSERT_EQ(tables.lookDoc.GetCount(), 2u);
    EXPECT_EQ(byValue(tables.lookDoc.Goto(1)->localDocId), 1u);
    EXPECT_EQ(byValue(tables.lookDoc.Goto(1)->docKind), 8u);
    EXPECT_EQ(fileBytes(item.build() + WordIndexFolder::kLookWordName), std::string(8, '\0'));
    for (const std::string& name : filesBelow(item.root)) {
        EXPECT_EQ(name.find(".wix"), std::string::npos) << name;
        EXPECT_EQ(name.find("wheel.0/"), std::string::npos) << name;
    }
}

// The two lines hold five occurrences of three distinct words, all of them noise. The lookups and
// the reference file must still count them, while the wheel of the document stays empty.
TEST(IndexBuild, NoiseWordsGetIdsAndReferencesButStayOutOfTheWheel) {
    const Item item = newItem("noise");
    const std::string path = writeContent(item, "t.ptx", onePageTranscript({"the and of", "And THE"}));
    std::shared_ptr<CSearchVX> client;
    ASSERT_EQ(
        searchtest::openItemIndex(item.base.string(), item.root, path, NDocumentsTbl::eTranscript, client),
        ESCR_SUCCESS);
    searchtest::IndexTables tables(item.build());
    EXPECT_EQ(tables.lookText.GetCount(), 3u);
    // Three words and the row of id 0, which belongs to no word.
    ASSERT_EQ(tables.lookWord.GetCount(), 4u);
    EXPECT_EQ(tables.Wix(1).GetCount(), 5u);  // every occurrence, case variants under one word
    // Just the end mark of the list: with no word written, the two zero bytes that close it are
    // all there is.
    EXPECT_EQ(fileBytes(item.wheel() + "1.wrd"), std::string(2, '\0'));
    EXPECT_TRUE(exists(item.wheel() + "1.idz"));
    EXPECT_EQ(fileBytes(item.wheel() + "1.idz"), "");
    // The document's wheel reads as empty, not as missing.
    auto* opened = dynamic_cast<CSearchClient*>(client.get());
    // The wheel and noise word calls used here are made on CSearchClient, so the interface pointer
    // is cast down first.
    ASSERT_NE(opened, nullptr);
    const auto rows = opened->GetWordWheelResultSet(1, false);
    ASSERT_NE(rows, nullptr);
    EXPECT_EQ(rows->GetCount(), 0u);
    EXPECT_NE(opened->GetWordWheelNamesResultSet(1, false), nullptr);
    EXPECT_FALSE(exists(item.wheel() + "1.idx"));
    // The client now holds the build's noise words.
    EXPECT_TRUE(opened->GetNoiseWordSet().IsLoaded());
    EXPECT_EQ(opened->GetNoiseWordSet().GetWords().count("the"), 1u);
}

// The build fails when it opens the content, after the document's own rows have been set up. The
// sizes pin down that state: the page, paragraph and document lookups have their rows, and the
// word and text files are still empty.
TEST(IndexBuild, AMissingContentFileGives31WithOnlyTheDocumentLookupsSized) {
    const Item item = newItem("missing");
    std::shared_ptr<CSearchVX> client;
    ASSERT_TRUE(PrepareIndexFolder(item.base.string(), item.root));
    ASSERT_EQ(CreateSearchClient(item.root, client, 0, nullptr), ESCR_SUCCESS);
    EXPECT_EQ(BuildSearchIndex(client, (item.base / "absent.xml").string(), NDocumentsTbl::eOcrImage,
                               kNoNoise, false),
              ESCR_FILE_OPEN_FAILED);
    using namespace WordIndexFolder;
    const std::map<std::string, std::size_t> sizes = {
        {kLookParaName, 16}, {kLookPageName, 16}, {kVTLookPageName, 16}, {kLookDocName, 12},
        {kLookWordName, 0},  {kLookTextName, 0},  {kTextName, 0},        {kParaName, 0}};
    for (const auto& [name, size] : sizes) EXPECT_EQ(fileBytes(item.build() + name).size(), size) << name;
    searchtest::IndexTables tables(item.build());
    // The kind is in the document's row although none of the content could be read.
    EXPECT_EQ(byValue(tables.lookDoc.Goto(1)->docKind), 2u);
    EXPECT_TRUE(filesBelow(item.wheel()).empty());
}

// The id picks the file: ids 1 to 255 go to "1.wix", since id 0 is unused, and ids from 256 on to
// "2.wix". With 300 words used once each, that makes 255 and 45 rows. The RAW setting may change
// how the build gets there, but not its result.
TEST(IndexBuild, WordsSplitIntoWixFilesOf256IdsWhateverTheRawFileSize) {
    std::vector<std::string> built;
    for (const char* raw : {"16", "1", "40"}) {
        SCOPED_TRACE(raw);
        const Item item = newItem(std::string("split") + raw);
        const std::string path = writeContent(item, "ocr.xml", distinctWordsXml(300));
        ASSERT_TRUE(PrepareIndexFolder(item.base.string(), item.root));
        // Written after the preparation, which would delete it, and before the client and the
        // build that are to work under it.
        testsupport::writeFile(item.root + WordIndexFolder::kWordsPerFileName,
                               std::string("<WordsPerFile><RAW>") + raw + "</RAW></WordsPerFile>");
        std::shared_ptr<CSearchVX> client;
        ASSERT_EQ(CreateSearchClient(item.root, client, 0, nullptr), ESCR_SUCCESS);
        ASSERT_EQ(BuildSearchIndex(client, path, NDocumentsTbl::eOcrImage, kNoNoise, false), ESCR_SUCCESS);

        searchtest::IndexTables tables(item.build());
        ASSERT_EQ(tables.lookWord.GetCount(), 301u);
        EXPECT_EQ(tables.Wix(1).GetCount(), 255u);
        EXPECT_EQ(tables.Wix(2).GetCount(), 45u);
        EXPECT_FALSE(exists(item.build() + "3.wix"));
        // Each word's one reference: word 255 is the last row of file 1, word 256 the first of 2.
        for (std::uint32_t id : {1u, 2u, 10u, 255u, 256u, 300u}) {
            const SLookWordRow* row = tables.lookWord.Goto(id);
            // With one reference per word, a word's row follows from its id: id 255 is row 254 of
            // the first file, id 256 is row 0 of the second and id 300 is row 44. The row numbers
            // start again in each file.
            const std::uint32_t expected = id < 256 ? id - 1 : id - 256;
            EXPECT_EQ(byValue(row->first), expected) << id;
            EXPECT_EQ(byValue(row->last), expected) << id;
        }
        // Files with these two extensions may exist while the build runs, but none may remain once
        // it has returned.
        for (const std::string& name : filesBelow(item.root)) {
            EXPECT_EQ(name.find(".wir"), std::string::npos) << name;
            EXPECT_EQ(name.find(".raw"), std::string::npos) << name;
        }
        built.push_back(fileBytes(item.build() + "1.wix") + fileBytes(item.build() + "2.wix") +
                        fileBytes(item.build() + WordIndexFolder::kLookWordName));
    }
    // The first result is compared with both others, so the three RAW sizes are shown to give the
    // same reference files and the same word lookup.
    EXPECT_EQ(built[0], built[1]);
    EXPECT_EQ(built[0], built[2]);
}

// The three words tell the two orders apart: by code units capitals come first, which would give
// Mango, Zebra, apple. Only the transcript side is built here.
TEST(IndexBuild, TranscriptsSortTheirWordsWithoutRegardToCaseOtherKindsByCodeUnits) {
    const Item item = newItem("order");
    const std::string path = writeContent(item, "t.ptx", onePageTranscript({"Zebra apple Mango"}));
    std::shared_ptr<CSearchVX> client;
    ASSERT_EQ(
        searchtest::openItemIndex(item.base.string(), item.root, path, NDocumentsTbl::eTranscript, client),
        ESCR_SUCCESS);
    searchtest::IndexTables tables(item.build());
    std::vector<std::string> sorted;
    // The rows of the text lookup are in sorted order, and each holds the offset of its NUL-ended
    // word in the text file, so walking the rows reads the words in that order.
    for (const SLookTextRow* row = tables.lookText.First(); row; row = tables.lookText.Next())
        sorted.push_back(static_cast<const char*>(tables.text.GetData()) + byValue(row->textOffset));
    EXPECT_EQ(sorted, (std::vector<std::string>{"apple", "Mango", "Zebra"}));
    // The wheel list is in word-map order (collation), with the transcript's spelling.
    EXPECT_EQ(fileBytes(item.wheel() + "1.wrd"), std::string("apple\0Mango\0Zebra\0\0\0", 20));
    // Transcript rows: page index 0, line 1, offsets 0, 6 and 12; ranks by point.
    TLookupTable<SWordWheelRowEx> idz;
    ASSERT_TRUE(idz.OpenRead(item.wheel() + "1.idz", false));
    ASSERT_EQ(idz.GetCount(), 3u);
    // The rows stand in the order of the word list, not in reading order; the rank alone tells
    // where a word comes on the page.
    EXPECT_EQ(byValue(idz.Goto(0)->rank), 1u);  // apple at offset 6
    EXPECT_EQ(byValue(idz.Goto(1)->rank), 2u);  // Mango at 12
    EXPECT_EQ(byValue(idz.Goto(2)->rank), 0u);  // Zebra at 0
    EXPECT_EQ(byValue(idz.Goto(0)->page), 0u);
}

// The first build gives delta id 1 at offset 0. The second meets its words in sorted order, not
// page order, so alpha gets id 2 at offset 6 and echo id 3 at offset 12, while delta is found
// again and not added.
TEST(IndexBuild, ASecondBuildIntoTheFolderKeepsTheWordsOfTheFirst) {
    // Words already in "looktext.idx" keep their ids; new ones get the next ids, their texts go
    // after the earlier ones, and the rows of both are sorted together.
    const Item item = newItem("again");
    const std::string first = writeContent(item, "first.xml", ocrXml({{{"delta", 10, 20, 50, 30}}}));
    const std::string second = writeContent(
        item, "second.xml",
        ocrXml({{{"echo", 10, 20, 50, 30}, {"alpha", 60, 20, 90, 30}, {"delta", 100, 20, 150, 30}}}));
    ASSERT_TRUE(PrepareIndexFolder(item.base.string(), item.root));
    std::shared_ptr<CSearchVX> client;
    ASSERT_EQ(CreateSearchClient(item.root, client, 0, nullptr), ESCR_SUCCESS);
    ASSERT_EQ(BuildSearchIndex(client, first, NDocumentsTbl::eOcrImage, kNoNoise, false), ESCR_SUCCESS);
    ASSERT_EQ(BuildSearchIndex(client, second, NDocumentsTbl::eOcrImage, kNoNoise, false), ESCR_SUCCESS);
    EXPECT_EQ(fileBytes(item.build() + WordIndexFolder::kTextName), std::string("delta\0alpha\0echo\0", 17));
    searchtest::IndexTables tables(item.build());
    std::vector<std::pair<std::uint32_t, std::uint32_t>> rows;
    for (const SLookTextRow* row = tables.lookText.First(); row; row = tables.lookText.Next())
        rows.emplace_back(byValue(row->wordId), byValue(row->textOffset));
    // Each pair is {word id, text offset}, in the sorted order alpha, delta, echo. The ids are out
    // of sequence because they follow arrival, not the alphabet.
    EXPECT_EQ(rows, (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{2, 6}, {1, 0}, {3, 12}}));
    // The second build's references: alpha (2), delta (1) and echo (3), one each.
    ASSERT_EQ(tables.lookWord.GetCount(), 4u);
    // A reference kept from the first build would make this four: the words outlive a second
    // build, the references are replaced.
    EXPECT_EQ(tables.Wix(1).GetCount(), 3u);
}

// A native document has no second point, so that field carries a code with 0xFFFF in its upper
// half. The word index keeps a line number in the lower half, the wheel rows leave it zero. Four
// references are expected because beta occurs on both pages.
TEST(IndexBuild, NativeDocumentsCarryTheirReservedCode) {
    const Item item = newItem("native");
    // The pages come from this source while it is in scope, not from the bytes of "doc.bin", which
    // only gives the build an existing path.
    searchtest::ScopedContentSource source(
        searchtest::nativeDocumentFromPages({"alpha beta\ngamma", "beta"}));
    const std::string path = writeContent(item, "doc.bin", "x");
    std::shared_ptr<CSearchVX> client;
    ASSERT_EQ(searchtest::openItemIndex(item.base.string(), item.root, path, NDocumentsTbl::eNativeDocument,
                                        client, &kNoNoise),
              ESCR_SUCCESS);
    // The manager passes keep = false: the second open flag is set.
    EXPECT_TRUE(source.GetOpens().secondFlag);
    searchtest::IndexTables tables(item.build());
    ASSERT_EQ(tables.Wix(1).GetCount(), 4u);
    for (const SWordIndexRow* row = tables.Wix(1).First(); row; row = tables.Wix(1).Next())
        EXPECT_EQ(byValue(row->secondPoint) & 0xFFFF0000u, 0xFFFF0000u);
    // "gamma" lies on line 1 of page 1: its low half keeps the line.
    const SLookWordRow* gamma = tables.lookWord.Goto(3);
    ASSERT_NE(gamma, nullptr);
    EXPECT_EQ(byValue(tables.Wix(1).Goto(byValue(gamma->first))->secondPoint), 0xFFFF0001u);
    TLookupTable<SWordWheelRowEx> idz;
    ASSERT_TRUE(idz.OpenRead(item.wheel() + "1.idz", false));
    ASSERT_EQ(idz.GetCount(), 4u);
    // This includes the row of gamma, whose line number is kept in the word index and not here.
    for (const SWordWheelRowEx* row = idz.First(); row; row = idz.Next())
        EXPECT_EQ(byValue(row->secondPoint), 0xFFFF0000u);
    EXPECT_GT(tables.vtPage.GetCount(), 0u);
}

// Covers two ways for a write to fail. A directory in the file's place already fails the opening,
// while "/dev/full" opens and then refuses the data, which a buffered writer may notice only when
// it flushes or closes. Both must reach the result code of the build.
TEST(IndexBuild, AFileTheBuildCannotWriteFailsTheBuildWith16) {
    struct Case {
        const char* name;
        EDocType kind;
        // Spoils one file of the fresh folder before the build.
        void (*spoil)(const Item&);
    };
    const Case cases[] = {
        {"text.idx leading to a full device", NDocumentsTbl::eOcrImage,
         [](const Item& item) {
             // The preparation has created this file, so it has to go before a link can take its
             // name. The wheel files of the next two cases do not exist yet in a fresh folder and
             // need no removal.
             stdfs::remove(item.build() + WordIndexFolder::kTextName);
             stdfs::create_symlink("/dev/full", item.build() + WordIndexFolder::kTextName);
         }},
        {"1.wrd leading to a full device", NDocumentsTbl::eOcrImage,
         [](const Item& item) { stdfs::create_symlink("/dev/full", item.wheel() + "1.wrd"); }},
        {"1.idz as a directory, native document", NDocumentsTbl::eNativeDocument,
         [](const Item& item) { stdfs::create_directory(item.wheel() + "1.idz"); }},
        {"para.idx as a directory", NDocumentsTbl::eOcrImage,
         [](const Item& item) {
             stdfs::remove(item.build() + WordIndexFolder::kParaName);
             stdfs::create_directory(item.build() + WordIndexFolder::kParaName);
         }},
    };
    // Serves the native document case; the OCR cases read the XML file written in the loop.
    searchtest::ScopedContentSource source(searchtest::nativeDocumentFromPages({"alpha beta"}));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Item item = newItem("spoiled");
        const std::string path =
            writeContent(item, "ocr.xml", ocrXml({{{"Hello", 10, 20, 50, 30}, {"World", 60, 20, 100, 30}}}));
        ASSERT_TRUE(PrepareIndexFolder(item.base.string(), item.root));
        std::shared_ptr<CSearchVX> client;
        ASSERT_EQ(CreateSearchClient(item.root, client, 0, nullptr), ESCR_SUCCESS);
        // Comes after the preparation, which would clear the obstacle away, and after the client
        // has opened, so that the build is the step that runs into it.
        c.spoil(item);
        EXPECT_EQ(BuildSearchIndex(client, path, c.kind, kNoNoise, false), ESCR_STORE_DOCUMENT_FAILED);
    }
}

// One word gets id 1, so its reference belongs in "1.wix", the file blocked here. Failing to open
// it and failing to write it give the same code, which differs from the one for the document's
// other files.
TEST(IndexBuild, AWixFileThatCannotBeWrittenGives12) {
    for (const bool asDirectory : {true, false}) {
        SCOPED_TRACE(asDirectory ? "a directory" : "a full device");
        const Item item = newItem("wix");
        const std::string path = writeContent(item, "ocr.xml", ocrXml({{{"Hello", 10, 20, 50, 30}}}));
        ASSERT_TRUE(PrepareIndexFolder(item.base.string(), item.root));
        std::shared_ptr<CSearchVX> client;
        ASSERT_EQ(CreateSearchClient(item.root, client, 0, nullptr), ESCR_SUCCESS);
        if (asDirectory)
            stdfs::create_directory(item.build() + "1.wix");
        else
            stdfs::create_symlink("/dev/full", item.build() + "1.wix");
        EXPECT_EQ(BuildSearchIndex(client, path, NDocumentsTbl::eOcrImage, kNoNoise, false),
                  ESCR_WIX_CREATE_FAILED);
    }
}
