/*
 * Runs the base indexer's loops over OCR words and over text pieces with scripted input, and
 * checks the words, locators, speeches and line tables they leave behind. A test fills the lists
 * of ScriptedIndexer and starts a loop, which pulls items through the overridden calls until they
 * run out, one is refused or CancellingSink cancels. Later tests fill the word map by hand through
 * AddWord, or run CViewerTechFileIndexer against a registered content source.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "search/indexers/BuildProgress.h"
#include "search/indexers/BuildProgressWrap.h"
#include "search/indexers/FileIndexer.h"
#include "search/indexers/ViewerTechFileIndexer.h"
#include "search/tests/support/TestContentSource.h"
#include "search/words/NoiseWordSet.h"
#include "tools/testsupport/TestEnvironment.h"

namespace {

struct OcrItem {
    std::string text;
    std::uint16_t page;
    std::uint16_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

// Filled by position as {text, page, offset, line}. The offset counts from the start of the
// document, not of the page: in the native loop test page 2 begins at 15.
struct Piece {
    std::string text;
    std::uint16_t page;
    std::uint32_t offset;
    std::uint8_t line;
};

// An indexer that delivers scripted OCR words or text pieces and can refuse each step.
class ScriptedIndexer : public CFileIndexer {
public:
    std::vector<OcrItem> words;
    std::vector<Piece> pieces;
    unsigned itemCount = 0;
    bool opens = true, closes = true;
    int refuseAfterItem = -1;  // ContinueAfterItem answers false after this many items
    bool closed = false;

    bool OpenFile(const std::string&) override { return opens; }
    unsigned GetItemCount() override { return itemCount; }
    bool GetNextWord(const char*& text, std::uint16_t& page, std::uint16_t& x1, std::uint16_t& y1,
                     std::uint16_t& x2, std::uint16_t& y2) override {
        if (m_next >= words.size()) return false;
        const OcrItem& item = words[m_next++];
        // The pointer borrows from the list, so the list must not grow or change while a loop is
        // using the word.
        text = item.text.c_str();
        page = item.page;
        x1 = item.x1, y1 = item.y1, x2 = item.x2, y2 = item.y2;
        return true;
    }
    bool GetNextTextPiece(const char*& text, std::uint16_t& page, std::uint32_t& offset,
                          std::uint8_t& lineByte) override {
        if (m_next >= pieces.size()) return false;
        const Piece& piece = pieces[m_next++];
        text = piece.text.c_str();
        page = piece.page;
        offset = piece.offset;
        lineByte = piece.line;
        return true;
    }
    bool ContinueAfterItem() override {
        // The item has already been handed out when this is asked: with a limit of 1 the first
        // word makes m_next 1, 1 < 1 is false, and the loop is refused there.
        return refuseAfterItem < 0 || static_cast<int>(m_next) < refuseAfterItem;
    }
    bool CloseFile() override {
        closed = true;
        return closes;
    }

private:
    // Shared by both lists and not rewound by OpenFile or CloseFile, so one object can play its
    // script through a single loop.
    std::size_t m_next = 0;
};

// The words of a map in map order.
std::vector<std::string> wordsOf(const CWordMap& map) {
    std::vector<std::string> out;
    for (const auto& [word, locators] : map) out.push_back(word.text);
    return out;
}

const std::vector<CWordLocator>& locatorsOf(const CWordMap& map, const std::string& text) {
    // A static empty list keeps the returned reference valid when the word is missing; callers
    // check the size before they index into it.
    static const std::vector<CWordLocator> none;
    for (const auto& [word, locators] : map)
        if (word.text == text) return locators;
    return none;
}

// A sink that cancels at its n-th position report.
class CancellingSink : public CBuildProgress {
public:
    explicit CancellingSink(int cancelAt) : m_cancelAt(cancelAt) {}
    void SetProgress(int, int, bool* cancel) override {
        // Reports count from zero: cancelAt 0 cancels at the first, 1 at the second, and -1
        // matches none, so the run goes through.
        if (m_reports++ == m_cancelAt) *cancel = true;
    }
    std::string detail;
    void SetDetailText(const char* text) override { detail = text; }

private:
    int m_cancelAt;
    int m_reports = 0;
};

}  // namespace

TEST(FileIndexer, CutsOcrWordsAndNativePiecesIntoIndexWords) {
    // Some literals are split in two because a hex escape swallows the hex digits that follow it:
    // in one piece, the 5 after the euro sign would join the escape. In that row the OCR loop
    // drops the space and both signs and keeps one word, while the native loop cuts there.
    struct Case {
        const char* text;
        std::vector<std::string> ocr;     // the word of an OCR item: letters and digits only
        std::vector<std::string> native;  // the words of a native piece
    } cases[] = {
        {"(e-mail),", {"email"}, {"email"}},
        {"---", {}, {}},
        {"well-known AT&T, and/or", {"wellknownattandor"}, {"wellknown", "att", "andor"}},
        {"Caf\xC9 \x80"
         "5 x\xB2",
         {"caf\xE9"
          "5x"},
         {"caf\xE9", "5", "x"}},             // euro sign and superscript two end words
        {"\x88OK", {"\x88ok"}, {"\x88ok"}},  // the modifier circumflex is a Unicode letter
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ScriptedIndexer ocr;
        ocr.words = {{c.text, 1}};
        EXPECT_EQ(ocr.IndexWords(nullptr, "x"), ESCR_SUCCESS);
        EXPECT_EQ(wordsOf(*ocr.GetWords()), c.ocr);

        ScriptedIndexer native;
        native.pieces = {{c.text, 1, 0, 0}};
        EXPECT_EQ(native.IndexTextPieces(nullptr, "x"), ESCR_SUCCESS);
        std::vector<std::string> inOrder;
        for (const auto& [word, locators] : *native.GetWords()) inOrder.push_back(word.text);
        // The table lists native words in reading order, but the map puts letters before digits,
        // so the expectation is sorted first: in the euro sign row, 5 moves behind x.
        std::vector<std::string> expected = c.native;
        std::sort(expected.begin(), expected.end(), [](const std::string& a, const std::string& b) {
            return AlphaBeforeNumericLessThan()(a, b);
        });
        EXPECT_EQ(inOrder, expected);
    }
}

TEST(FileIndexer, ExaminesAtMost256CharactersOfAPiece) {
    const std::string longWord(300, 'x');
    ScriptedIndexer ocr;
    ocr.words = {{longWord, 1}};
    ocr.IndexWords(nullptr, "x");
    ASSERT_EQ(ocr.GetWords()->size(), 1u);
    EXPECT_EQ(ocr.GetWords()->begin()->first.text, std::string(256, 'x'));

    ScriptedIndexer native;
    native.pieces = {{std::string(255, 'a') + " b", 1, 0, 0}};  // "b" lies beyond the examined part
    native.IndexTextPieces(nullptr, "x");
    EXPECT_EQ(wordsOf(*native.GetWords()), std::vector<std::string>{std::string(255, 'a')});
    EXPECT_EQ(native.GetPageLines()->back().offset, 257u);  // the closing entry counts the whole piece
}

// A speech starts at page << 16 and ends on the page where the next speech starts, with 1 in the
// low bits; the last ends on its own page. The first therefore runs from 0x10000 to 0x30001,
// because page 2 has no items and gets no speech. A line entry is page << 16 | 1 << 8.
TEST(FileIndexer, OcrLoopGivesOneSpeechAndOneLinePerPage) {
    ScriptedIndexer ocr;
    ocr.words = {{"Hello", 1, 10, 20, 50, 30},
                 {"World", 1, 60, 20, 100, 30},
                 {"again", 3, 1, 2, 3, 4},
                 {"hello", 4, 5, 6, 7, 8}};
    EXPECT_EQ(ocr.IndexWords(nullptr, "x"), ESCR_SUCCESS);
    EXPECT_TRUE(ocr.closed);
    const auto& speeches = *ocr.GetSpeeches();
    ASSERT_EQ(speeches.size(), 3u);
    EXPECT_EQ(speeches[0].start, 0x10000u);
    EXPECT_EQ(speeches[0].end, 0x30001u);
    EXPECT_EQ(speeches[1].start, 0x30000u);
    EXPECT_EQ(speeches[1].end, 0x40001u);
    EXPECT_EQ(speeches[2].start, 0x40000u);
    EXPECT_EQ(speeches[2].end, 0x40001u);
    for (const CSpeechLocator& speech : speeches) EXPECT_EQ(speech.kind, 8);
    EXPECT_EQ(*ocr.GetLines(), (std::vector<std::uint32_t>{0x10100, 0x30100, 0x40100}));

    const auto& words = *ocr.GetWords();
    EXPECT_EQ(wordsOf(words), (std::vector<std::string>{"again", "hello", "world"}));
    const auto& hello = locatorsOf(words, "hello");
    ASSERT_EQ(hello.size(), 2u);
    // The rectangle's two corners become two locations, each with y in the high 16 bits and x in
    // the low 16: y1 = 20 and x1 = 10 give 20 << 16 | 10.
    EXPECT_EQ(hello[0].location, 20u << 16 | 10);
    EXPECT_EQ(hello[0].secondLocation, 30u << 16 | 50);
    EXPECT_EQ(hello[0].page, 1);
    EXPECT_EQ(hello[1].location, 6u << 16 | 5);
    EXPECT_EQ(hello[1].page, 4);
    EXPECT_TRUE(ocr.GetPageLines()->empty());
}

TEST(FileIndexer, NativeLoopRecordsLineStartsAndAClosingEntry) {
    ScriptedIndexer native;
    native.pieces = {
        {"One", 1, 0, 0}, {"two,", 1, 4, 0}, {"three", 1, 9, 1}, {"four", 2, 15, 0}, {"five", 2, 20, 1}};
    EXPECT_EQ(native.IndexTextPieces(nullptr, "x"), ESCR_SUCCESS);
    EXPECT_FALSE(native.closed);  // this loop leaves the document open
    const auto& lines = *native.GetPageLines();
    ASSERT_EQ(lines.size(), 5u);
    const std::uint32_t expected[][2] = {
        {0x10000, 0}, {0x10001, 9}, {0x20000, 15}, {0x20001, 20}, {0x30000, 24}};
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].pageLine, expected[i][0]) << i;
        EXPECT_EQ(lines[i].offset, expected[i][1]) << i;
    }
    const auto& speeches = *native.GetSpeeches();
    ASSERT_EQ(speeches.size(), 2u);
    EXPECT_EQ(speeches[0].end, 0x20001u);
    EXPECT_EQ(speeches[1].start, 0x20000u);
    EXPECT_EQ(speeches[1].end, 0x20001u);
    EXPECT_TRUE(native.GetLines()->empty());

    const auto& five = locatorsOf(*native.GetWords(), "five");
    ASSERT_EQ(five.size(), 1u);
    EXPECT_EQ(five[0].location, 20u);
    EXPECT_EQ(five[0].secondLocation, 1u);
    EXPECT_EQ(five[0].page, 2);

    // Without pieces the last page counts as 0, so the closing entry stands on page 1 at offset 0
    // and is the only one.
    ScriptedIndexer empty;
    EXPECT_EQ(empty.IndexTextPieces(nullptr, "x"), ESCR_SUCCESS);
    ASSERT_EQ(empty.GetPageLines()->size(), 1u);
    EXPECT_EQ(empty.GetPageLines()->front().pageLine, 0x10000u);
    EXPECT_EQ(empty.GetPageLines()->front().offset, 0u);
    EXPECT_TRUE(empty.GetSpeeches()->empty());
}

// Each row drives both loops. They part in one row: the piece loop does not close the document, so
// a failing CloseFile leaves it successful. With cancelAt 0 a loop stops at the report made when
// the file starts, with 1 at the report of the tenth page step.
TEST(FileIndexer, LoopsAnswerTheirFailures) {
    enum Loop { Words, Pieces };
    struct Case {
        const char* name;
        bool opens, closes;
        int refuseAfter, cancelAt;
        ESCResult words, pieces;
    } cases[] = {
        {"open fails", false, true, -1, -1, ESCR_FILE_OPEN_FAILED, ESCR_FILE_OPEN_FAILED},
        {"item refused", true, true, 1, -1, ESCR_ITEM_REFUSED, ESCR_ITEM_REFUSED},
        {"close fails", true, false, -1, -1, ESCR_FILE_CLOSE_FAILED, ESCR_SUCCESS},
        {"range refused", true, true, -1, 0, ESCR_CANCELLED, ESCR_CANCELLED},
        {"cancel on the tenth page step", true, true, -1, 1, ESCR_CANCELLED, ESCR_CANCELLED},
    };
    for (const Case& c : cases) {
        for (Loop loop : {Words, Pieces}) {
            SCOPED_TRACE(std::string(c.name) + (loop == Words ? " / words" : " / pieces"));
            ScriptedIndexer indexer;
            indexer.opens = c.opens;
            indexer.closes = c.closes;
            indexer.refuseAfterItem = c.refuseAfter;
            // One word on each of eleven pages: ten page steps. Positions are reported when the
            // file starts and at the tenth step.
            indexer.itemCount = 11;
            for (std::uint16_t page = 1; page <= 11; ++page) {
                indexer.words.push_back({"w", page});
                indexer.pieces.push_back({"w", page, page * 2u, 0});
            }
            CancellingSink sink(c.cancelAt);
            CBuildProgressWrap wrap(sink);
            const ESCResult result =
                loop == Words ? indexer.IndexWords(&wrap, "x") : indexer.IndexTextPieces(&wrap, "x");
            EXPECT_EQ(result, loop == Words ? c.words : c.pieces);
            EXPECT_FALSE(indexer.ShowProgressText("after"));  // the wrapper is held only while a loop runs
        }
    }
}

TEST(FileIndexer, BaseClassHasNoTranscriptLoopAndKeepsWordsInLetterThenDigitOrder) {
    ScriptedIndexer indexer;
    EXPECT_EQ(indexer.IndexLines(nullptr, "x"), ESCR_FILE_OPEN_FAILED);
    for (const char* text : {"zebra", "1999", "Banana", "apple", "banana", "\xE9t\xE9", "eta", "10"}) {
        std::string word = text;
        // AddWord empties the string it is given, so a caller has to fill it again before the next
        // call.
        indexer.AddWord(word, 1, 2, 3);
        EXPECT_TRUE(word.empty());
    }
    std::string again = "zebra";
    indexer.AddWord(again, 5, 6, 7);
    EXPECT_EQ(wordsOf(*indexer.GetWords()), (std::vector<std::string>{"apple", "banana", "Banana", "eta",
                                                                      "\xE9t\xE9", "zebra", "10", "1999"}));
    const auto& zebra = locatorsOf(*indexer.GetWords(), "zebra");
    ASSERT_EQ(zebra.size(), 2u);
    EXPECT_EQ(zebra[1].page, 5);

    CNoiseWordSet noise;
    EXPECT_TRUE(indexer.SetNoiseWords(&noise));
    // An empty set is accepted but does not count as in use; once it holds a word it is handed
    // over again.
    EXPECT_FALSE(indexer.UsesNoiseWords());
    noise.LoadFromText("the\r\n");
    indexer.SetNoiseWords(&noise);
    EXPECT_TRUE(indexer.UsesNoiseWords());

    EXPECT_TRUE(indexer.Reset());
    EXPECT_TRUE(indexer.GetWords()->empty());
    std::string word = "zebra";
    indexer.AddWord(word, 1, 2, 3);
    // One locator, not three, shows that Reset dropped the old locators along with the words.
    EXPECT_EQ(indexer.GetWords()->begin()->second.size(), 1u);
}

TEST(ViewerTechFileIndexer, ReadsANativeDocumentThroughTheRegisteredSource) {
    const auto path = testsupport::makeTempDir("native") / "doc.pdf";
    // The content of the file does not matter here; the pages come from the source registered
    // below.
    testsupport::writeFile(path, "any");
    searchtest::ScopedContentSource source(
        searchtest::nativeDocumentFromPages({"Well-known AT&T, and/or\nline two", "Page two."}));
    CViewerTechFileIndexer indexer(false);
    indexer.SetSecondOpenFlag(true);
    CancellingSink sink(-1);
    CBuildProgressWrap wrap(sink);
    ASSERT_EQ(indexer.IndexTextPieces(&wrap, path.string()), ESCR_SUCCESS);
    EXPECT_EQ(source.GetOpens().count, 1);
    EXPECT_FALSE(source.GetOpens().firstFlag);
    EXPECT_TRUE(source.GetOpens().secondFlag);
    EXPECT_EQ(wordsOf(*indexer.GetWords()),
              (std::vector<std::string>{"andor", "att", "line", "page", "two", "wellknown"}));
    const auto& two = locatorsOf(*indexer.GetWords(), "two");
    ASSERT_EQ(two.size(), 2u);
    // Page 1 has its line break at 23, so its second line begins at 24 and "two" at 29. On page 2
    // the word is at 5, which gives 32 + 5 = 37.
    EXPECT_EQ(two[0].location, 29u);  // "two" of line 1 on page 1
    EXPECT_EQ(two[0].secondLocation, 1u);
    EXPECT_EQ(two[1].location, 37u);  // "two" on page 2, after the 32 characters of page 1
    EXPECT_EQ(two[1].page, 2);
    EXPECT_EQ(indexer.GetItemCount(), 2u);
}

TEST(ViewerTechFileIndexer, OpensNothingWithoutARegisteredSourceOrFile) {
    class DetailSink : public CBuildProgress {
    public:
        std::vector<std::string> details;
        void SetDetailText(const char* text) override { details.emplace_back(text); }
    } sink;
    CBuildProgressWrap wrap(sink);
    CViewerTechFileIndexer indexer(false);
    EXPECT_EQ(indexer.IndexTextPieces(&wrap, "/nonexistent.pdf"), ESCR_FILE_OPEN_FAILED);
    EXPECT_EQ(sink.details, std::vector<std::string>{"Opening Content..."});
    EXPECT_EQ(indexer.GetItemCount(), 0u);

    searchtest::ScopedContentSource source(searchtest::nativeDocumentFromPages({"word"}));
    EXPECT_EQ(indexer.IndexTextPieces(&wrap, "/nonexistent.pdf"), ESCR_FILE_OPEN_FAILED);
    // The source was asked this once and the open still failed; the attempt above came before it
    // was registered.
    EXPECT_EQ(source.GetOpens().count, 1);
}
