/*
 * Checks the streaming OCR reader from the XML text to the finished index. The tests write small
 * files, open them and pull words through GetNextWord, or let IndexWords run the whole sequence of
 * open, read and close. For nested and oddly encoded input the expected words come from loading
 * the same file into an XMLDoc, and a large generated file bounds the memory a read may take.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/xml/XMLDoc.h"
#include "search/indexers/OcrFileIndexer.h"
#include "search/tests/support/TestLog.h"
#include "tools/testsupport/TestEnvironment.h"

namespace {

std::string writeOcr(const std::string& xml) {
    const auto path = testsupport::makeTempDir("ocr") / "page.xml";
    testsupport::writeFile(path, xml);
    return path.string();
}

struct DeliveredWord {
    std::string text;
    std::uint16_t page, x1, y1, x2, y2;
    bool operator==(const DeliveredWord&) const = default;
};

std::vector<DeliveredWord> readAll(COcrFileIndexer& indexer) {
    std::vector<DeliveredWord> words;
    const char* text = nullptr;
    DeliveredWord word{};
    while (indexer.GetNextWord(text, word.page, word.x1, word.y1, word.x2, word.y2)) {
        // The characters are copied before the next call, since the reader owns the buffer behind
        // text; the same word object is refilled each time round.
        word.text = text;
        words.push_back(word);
    }
    return words;
}

// The words as the document model selects them: every "Word" below every "Page" below the
// document element, the word's text all text inside it.
std::vector<DeliveredWord> readByDocumentModel(const std::string& path) {
    std::vector<DeliveredWord> words;
    XMLDoc document(1);
    if (!document.Load(path)) return words;
    // The search covers descendants, so the document element is not itself a page, and pages are
    // numbered from 1 in document order. A word inside nested pages is found once for each page
    // around it and carries a different number each time.
    const XmlNodeListPtr pages = XMLDoc::SelectNodes(document.GetDocumentElement(), ".//Page");
    for (std::size_t p = 0; p < pages.length(); ++p) {
        const XmlNodeListPtr found = XMLDoc::SelectNodes(pages.item(p), ".//Word");
        for (std::size_t w = 0; found && w < found.length(); ++w) {
            const XmlNodePtr word = found.item(w);
            words.push_back({XMLDoc::GetNodeText(word), static_cast<std::uint16_t>(p + 1),
                             OcrCoordinate(XMLDoc::GetAttributeValue(word, "X1")),
                             OcrCoordinate(XMLDoc::GetAttributeValue(word, "Y1")),
                             OcrCoordinate(XMLDoc::GetAttributeValue(word, "X2")),
                             OcrCoordinate(XMLDoc::GetAttributeValue(word, "Y2"))});
        }
    }
    return words;
}

std::string repeated(const std::string& item, std::size_t count) {
    std::string out;
    out.reserve(item.size() * count);
    for (std::size_t i = 0; i < count; ++i) out += item;
    return out;
}

// The resident memory of this process in bytes.
std::size_t residentBytes() {
    std::ifstream statm("/proc/self/statm");
    std::size_t size = 0, resident = 0;
    statm >> size >> resident;
    // The second field of statm counts memory pages, hence the multiplication. Where the file
    // cannot be read both numbers stay 0 and the result is 0.
    return resident * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

}  // namespace

TEST(OcrFileIndexer, StreamingGivesTheWordsTheDocumentModelSelects) {
    // In the first file the outer word reads "outiner" and the inner one "in", delivered in that
    // order. In the second the outer page gives one, two, three as page 1 and the inner page gives
    // two again as page 2; the empty page is 3, so four is on page 4, and "none" lies outside any
    // page.
    const char* const files[] = {
        // Words nested in lines and in other words; text split by comments, CDATA and entities.
        "<Document><Page><Line><Word X1=\"1\" Y1=\"2\" X2=\"3\" Y2=\"4\">a<!--x-->b<![CDATA[c]]>&amp;d</Word>"
        "<Word X1=\"5\">out<Word X1=\"6\">in</Word>er</Word></Line></Page></Document>",
        // Pages nested in pages and sections: an inner page's words belong to both.
        "<Document><Page><Word>one</Word><Page><Word>two</Word></Page><Word>three</Word></Page>"
        "<Section><Page/><Page><Word>four</Word></Page></Section><Word>none</Word></Document>",
        // Characters outside the code page, and beyond the Basic Multilingual Plane.
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Document><Page><Word>caf\xc3\xa9</Word>"
        "<Word>\xe2\x82\xac\xe4\xb8\xad\xf0\x9f\x98\x80</Word></Page></Document>",
        // A page as the document element is no page; punctuation and line breaks are no words.
        "<Page><Word>root</Word><Page><Punc>.</Punc><CR/><Word>w</Word></Page></Page>",
    };
    for (const char* xml : files) {
        SCOPED_TRACE(xml);
        const std::string path = writeOcr(xml);
        COcrFileIndexer indexer;
        ASSERT_TRUE(indexer.OpenFile(path));
        const std::vector<DeliveredWord> expected = readByDocumentModel(path);
        // Two empty lists would compare equal, so this keeps a failed load from passing as
        // agreement.
        EXPECT_FALSE(expected.empty());
        EXPECT_EQ(readAll(indexer), expected);
    }
}

TEST(OcrFileIndexer, AFileBeyondTheWordLimitsIsRefusedWithALogLine) {
    const std::string word = "<Word X1=\"1\" Y1=\"1\" X2=\"2\" Y2=\"2\">w</Word>";
    // Limits are given as {per page, per file}, and a count equal to a limit is still allowed.
    // Four pages of 3 words pass 11 with the twelfth word, though no page exceeds 3. Three nested
    // pages around 4 words also count 12, because each page counts the words inside it.
    struct Case {
        std::string xml;
        OcrReadLimits limits;
        const char* logged;
    } cases[] = {
        // One word beyond the page limit on the second page.
        {"<Document><Page>" + word + "</Page><Page>" + repeated(word, OcrReadLimits::kElementsPerPage + 1) +
             "</Page></Document>",
         {},
         "more than 65536 words on page 2"},
        // Pages within their limit that pass the file's.
        {"<Document>" + repeated("<Page>" + repeated(word, 3) + "</Page>", 4) + "</Document>",
         {3, 11},
         "more than 11 words in the file"},
        // Nested pages count an inner page's words for each page around it.
        {"<Document><Page><Page><Page>" + repeated(word, 4) + "</Page></Page></Page></Document>",
         {4, 11},
         "more than 11 words in the file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.logged);
        const std::string path = writeOcr(c.xml);
        searchtest::LogCapture log;
        COcrFileIndexer indexer;
        indexer.SetReadLimits(c.limits);
        // The limits are checked while opening, before a word is delivered: in the first row the
        // sound first page is not indexed either.
        EXPECT_EQ(indexer.IndexWords(nullptr, path), ESCR_FILE_OPEN_FAILED);
        EXPECT_TRUE(indexer.GetWords()->empty());
        EXPECT_TRUE(indexer.GetSpeeches()->empty());
        const std::string text = log.text();
        EXPECT_NE(text.find(path), std::string::npos) << text;
        EXPECT_NE(text.find(c.logged), std::string::npos) << text;
    }
}

TEST(OcrFileIndexer, ALargeFileIsReadHoldingOnePageAtATime) {
    // 24 pages of 40,000 words: the document model of this file takes hundreds of megabytes.
    constexpr std::size_t kPages = 24, kWordsPerPage = 40000;
    const auto path = testsupport::makeTempDir("ocr") / "large.xml";
    {
        // The inner block ends the stream's life, so the file is flushed and closed before it is
        // read.
        std::ofstream out(path);
        out << "<Document>";
        for (std::size_t p = 0; p < kPages; ++p) {
            out << "<Page PageNum=\"" << p + 1 << "\">";
            for (std::size_t w = 0; w < kWordsPerPage; ++w)
                out << "<Word X1=\"" << w % 900 << "\" Y1=\"" << w / 900 << "\" X2=\"" << w % 900 + 9
                    << "\" Y2=\"" << w / 900 + 9 << "\">word" << w << "</Word>";
            out << "</Page>";
        }
        out << "</Document>";
    }
    const std::size_t before = residentBytes();
    // Starting at the first measurement keeps the unsigned difference at the end from going below
    // zero.
    std::size_t peak = before;
    COcrFileIndexer indexer;
    ASSERT_TRUE(indexer.OpenFile(path.string()));
    EXPECT_EQ(indexer.GetItemCount(), kPages);
    const char* text = nullptr;
    std::uint16_t page = 0, x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    std::size_t count = 0;
    // One slot more than there are pages, because page numbers start at 1; the assertion in the
    // loop guards the index.
    std::vector<std::size_t> perPage(kPages + 1);
    while (indexer.GetNextWord(text, page, x1, y1, x2, y2)) {
        ASSERT_LE(page, kPages);
        ++perPage[page];
        if (++count % 10000 == 0) peak = std::max(peak, residentBytes());
        // Word 40001 is the first of page 2, so its text must start over at "word0" with the page
        // number moved on.
        if (count == kWordsPerPage + 1) {
            EXPECT_STREQ(text, "word0");
            EXPECT_EQ(page, 2u);
        }
    }
    EXPECT_EQ(count, kPages * kWordsPerPage);
    EXPECT_EQ(perPage[1], kWordsPerPage);
    EXPECT_EQ(perPage[kPages], kWordsPerPage);
    indexer.CloseFile();
    std::filesystem::remove(path);
    // A full page may be held, but no word of the next one with it.
    EXPECT_LE(indexer.PeakHeldWords(), kWordsPerPage);
    // Reading the whole file held grows by over a gigabyte; the address sanitizer's own shadow
    // and quarantine add to what one page needs, so its build gets more room.
    const std::size_t ceiling = std::size_t{testsupport::kBuiltWithAddressSanitizer ? 256 : 48} << 20;
    EXPECT_LT(peak - before, ceiling) << "resident memory grew by " << (peak - before);
}

TEST(OcrFileIndexer, ClosingBeforeTheLastWordEndsTheRead) {
    const std::string path =
        writeOcr("<Document>" + repeated("<Page><Word>a</Word><Word>b</Word></Page>", 50) + "</Document>");
    COcrFileIndexer indexer;
    // The first round leaves 99 of 100 words unread. The second shows that reopening starts again
    // at the first word, with nothing left over from the abandoned read.
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(indexer.OpenFile(path));
        const char* text = nullptr;
        std::uint16_t page = 0, x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        ASSERT_TRUE(indexer.GetNextWord(text, page, x1, y1, x2, y2));
        EXPECT_STREQ(text, "a");
        EXPECT_TRUE(indexer.CloseFile());
        EXPECT_FALSE(indexer.GetNextWord(text, page, x1, y1, x2, y2));
    }
}

TEST(OcrFileIndexer, DeliversTheWordsOfEveryPageWithTheirRectangles) {
    const std::string path = writeOcr(
        "<Document>"
        "<Page><Word X1=\"10\" Y1=\"20\" X2=\"50\" Y2=\"30\">Hello</Word>"
        "<Line><Word X1=\"60\" Y1=\"20\" Y2=\"30\">(World),</Word></Line></Page>"
        "<Page><Line/></Page>"
        "<Section><Page><Word X1=\" 7\" Y1=\"-1\" X2=\"70000\" Y2=\"12px\">Again</Word></Page></Section>"
        "</Document>");
    COcrFileIndexer indexer;
    ASSERT_TRUE(indexer.OpenFile(path));
    EXPECT_EQ(indexer.GetItemCount(), 3u);
    // Page 2 is empty but keeps its number, so the last word is on page 3. A missing X2 gives 0,
    // -1 becomes 0xFFFF, 70000 keeps its low 16 bits, 70000 - 65536 = 4464, and "12px" is read up
    // to the first letter. Punctuation is still there at this stage; IndexWords removes it.
    const std::vector<DeliveredWord> expected = {
        {"Hello", 1, 10, 20, 50, 30},
        {"(World),", 1, 60, 20, 0, 30},                                  // nested; no X2
        {"Again", 3, 7, 0xFFFF, static_cast<std::uint16_t>(70000), 12},  // page 2 has no words
    };
    EXPECT_EQ(readAll(indexer), expected);
    EXPECT_TRUE(indexer.CloseFile());

    const ESCResult result = indexer.IndexWords(nullptr, path);
    ASSERT_EQ(result, ESCR_SUCCESS);
    std::vector<std::string> words;
    for (const auto& [word, locators] : *indexer.GetWords()) words.push_back(word.text);
    EXPECT_EQ(words, (std::vector<std::string>{"again", "hello", "world"}));
    EXPECT_EQ(*indexer.GetLines(), (std::vector<std::uint32_t>{0x10100, 0x30100}));
    ASSERT_EQ(indexer.GetSpeeches()->size(), 2u);
    EXPECT_EQ(indexer.GetSpeeches()->at(0).end, 0x30001u);
    EXPECT_EQ(indexer.GetSpeeches()->at(1).start, 0x30000u);
    EXPECT_EQ(indexer.GetSpeeches()->at(1).end, 0x30001u);
}

// Having no page is not a failure: the run succeeds, and the word outside any page is not indexed.
TEST(OcrFileIndexer, ADocumentWithoutPagesOpensAndGivesNothing) {
    COcrFileIndexer indexer;
    EXPECT_EQ(indexer.IndexWords(nullptr, writeOcr("<Document><Word>orphan</Word></Document>")),
              ESCR_SUCCESS);
    EXPECT_EQ(indexer.GetItemCount(), 0u);
    EXPECT_TRUE(indexer.GetWords()->empty());
    EXPECT_TRUE(indexer.GetSpeeches()->empty());
    EXPECT_TRUE(indexer.GetLines()->empty());
}

TEST(OcrFileIndexer, AFileThatDoesNotLoadGives31) {
    // Malformed XML, here with its elements left open, and a missing file give the same answer.
    for (const std::string& path : {writeOcr("<Document><Page>"), std::string("/nonexistent/ocr.xml")}) {
        SCOPED_TRACE(path);
        COcrFileIndexer indexer;
        EXPECT_EQ(indexer.IndexWords(nullptr, path), ESCR_FILE_OPEN_FAILED);
        EXPECT_TRUE(indexer.GetWords()->empty());
    }
}

// Reading stops at the first character that is not part of the number, and text without a number
// gives 0. Values wrap at 65536, so 65537 becomes 1. The twenty-digit value does not follow that
// rule: wrapped it would be 0xFFFF, but 0 is expected.
TEST(OcrFileIndexer, CoordinatesAreDecimalNumbersKeptIn16Bits) {
    struct Case {
        const char* value;
        std::uint16_t number;
    } cases[] = {{"", 0},      {"abc", 0},   {"42", 42},
                 {" +42", 42}, {"42.9", 42}, {"-1", 0xFFFF},
                 {"65536", 0}, {"65537", 1}, {"99999999999999999999", 0}};
    for (const Case& c : cases) EXPECT_EQ(OcrCoordinate(c.value), c.number) << c.value;
}
