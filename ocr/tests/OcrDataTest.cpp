#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ocr/OCRData.h"
#include "ocr/OCRXmlWriter.h"
#include "ocr/tests/OcrTestSupport.h"
#include "tools/testsupport/TestEnvironment.h"

using namespace ocrtest;

namespace {

const char* const kHead = "<?xml version=\"1.0\"?>\n<OCRDocument GUID=\"g\">\n";

struct Read {
    bool ok = false;
    std::vector<std::vector<SOCRObject>> pages;
    std::vector<int> numbers;
};

std::string writeText(const std::string& xml) {
    static int n = 0;
    const auto path = testsupport::makeTempDir("ocrdata") / ("doc" + std::to_string(++n) + ".xml");
    testsupport::writeFile(path, xml);
    return path.string();
}

// Reads an OCR document given as text (fed to the parser in blocks of blockSize bytes).
Read readText(const std::string& xml, std::size_t blockSize = 0, const OcrReadLimits& limits = {}) {
    COCRData data(writeText(xml), "g");
    data.SetReadBlockSize(blockSize);
    data.SetReadLimits(limits);
    Read result;
    result.ok = data.OpenFileSax();
    for (const auto& page : data.GetPages()) {
        result.numbers.push_back(page->pageNum);
        result.pages.emplace_back();
        for (const auto& e : page->elements) result.pages.back().push_back(*e);
    }
    return result;
}

// An OCR document of pages holding these numbers of elements (words, each line's last a line break).
std::string pagesXml(const std::vector<std::size_t>& counts) {
    std::string xml = kHead;
    for (std::size_t p = 0; p < counts.size(); ++p) {
        xml += "<Page PageNum=\"" + std::to_string(p) + "\">";
        for (std::size_t i = 0; i < counts[p]; ++i)
            xml += i % 10 == 9 ? "<CR/>" : "<Word X1=\"1\" Y1=\"2\" X2=\"3\" Y2=\"4\">w</Word>";
        xml += "</Page>";
    }
    return xml + "</OCRDocument>";
}

std::vector<std::size_t> sizes(const Read& read) {
    std::vector<std::size_t> out;
    for (const auto& page : read.pages) out.push_back(page.size());
    return out;
}

std::vector<std::string> texts(const std::vector<SOCRObject>& elements) {
    std::vector<std::string> out;
    for (const auto& e : elements) out.push_back(e.text);
    return out;
}

TEST(OcrDataTest, FileNameAsIsOrBuiltFromFolderAndName) {
    EXPECT_EQ(COCRData("C:\\ocr\\x.xml", "G").GetFileName(true), "C:\\ocr\\x.xml");
    EXPECT_EQ(COCRData("C:\\ocr", "G").GetFileName(false), "C:\\ocr\\G.xml");
    EXPECT_EQ(COCRData("C:\\ocr\\", "G").GetFileName(false), "C:\\ocr\\G.xml");
}

TEST(OcrDataTest, NumbersAreReadAsAtolReadsThem) {
    const struct {
        const char* text;
        int value;
    } cases[] = {{"42", 42},
                 {"  -17", -17},
                 {"+8", 8},
                 {"12abc", 12},
                 {"abc", 0},
                 {"", 0},
                 {"- 3", 0},
                 {"\t9", 9},
                 {"2147483647", INT32_MAX},
                 {"-2147483648", INT32_MIN}};
    for (const auto& c : cases) EXPECT_EQ(ReadOcrNumber(c.text), c.value) << c.text;
}

TEST(OcrDataTest, ReaderEdgeCases) {
    // A page without attributes is passed over with its content; PageNum keeps its low 16 bits.
    Read r = readText(std::string(kHead) +
                      "<Page PageNum=\"70000\"><Word X1=\"1\" Y1=\"2\" X2=\"3\" Y2=\"4\">one</Word></Page>"
                      "<Page><Word X1=\"1\" Y1=\"2\" X2=\"3\" Y2=\"4\">hidden</Word></Page>"
                      "<Page PageNum=\" -1x\"><Word>bare</Word><CR/></Page></OCRDocument>");
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.numbers, (std::vector<int>{4464, 65535}));
    ASSERT_EQ(r.pages.size(), 2u);
    EXPECT_EQ(texts(r.pages[0]), (std::vector<std::string>{"one"}));
    EXPECT_EQ(r.pages[0][0].box, (OcrRect{1, 2, 3, 4}));
    ASSERT_EQ(r.pages[1].size(), 2u);
    EXPECT_EQ(r.pages[1][0].text, "bare");
    EXPECT_EQ(r.pages[1][0].box, OcrRect{});
    EXPECT_EQ(r.pages[1][1].type, OCR_ELEMENT_LINE_BREAK);

    // A line break holds no text, whatever stands inside it.
    r = readText(
        std::string(kHead) +
        "<Page PageNum=\"0\"><CR>stray</CR><Word>w</Word><CR X1=\"1\"> <i>x</i></CR></Page></OCRDocument>");
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(r.pages.at(0).size(), 3u);
    EXPECT_EQ(texts(r.pages[0]), (std::vector<std::string>{"", "w", ""}));
    EXPECT_EQ(r.pages[0][2].box, OcrRect{});

    // X1 without Y2: the read fails, and what came before stays.
    r = readText(std::string(kHead) +
                 "<Page PageNum=\"0\"><CR/></Page><Page PageNum=\"1\">"
                 "<Word X1=\"1\" Y1=\"1\" X2=\"2\" Y2=\"2\">a</Word>"
                 "<Punc X1=\"1\" Y1=\"1\" X2=\"2\" Y2=\"2\">b</Punc>"
                 "<Word X1=\"5\" Y1=\"1\" X2=\"9\">c</Word>"
                 "<Word X1=\"1\" Y1=\"1\" X2=\"2\" Y2=\"2\">d</Word></Page></OCRDocument>");
    EXPECT_FALSE(r.ok);
    ASSERT_EQ(r.pages.size(), 2u);
    EXPECT_EQ(texts(r.pages[1]), (std::vector<std::string>{"a", "b"}));

    // A Page without PageNum but with other attributes ends the read.
    r = readText(std::string(kHead) +
                 "<Page PageNum=\"3\"/><Page Number=\"4\"/><Page PageNum=\"5\"/></OCRDocument>");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.numbers, (std::vector<int>{3}));

    // An unexpected element: its own text is dropped, a Word nested in it is appended. Text after
    // a nested element's end tag inside a Word is dropped.
    r = readText(
        std::string(kHead) +
        "<Page PageNum=\"0\"><Bold>lost<Word X1=\"1\" Y1=\"2\" X2=\"3\" Y2=\"4\">kept</Word>lost</Bold>"
        "<Word X1=\"1\" Y1=\"2\" X2=\"3\" Y2=\"4\">ab<i>c</i>dropped</Word>"
        "<Punc X1=\"1\" Y1=\"2\" X2=\"3\" Y2=\"4\">.</Punc></Page></OCRDocument>");
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(r.pages.size(), 1u);
    EXPECT_EQ(texts(r.pages[0]), (std::vector<std::string>{"kept", "abc", "."}));
    EXPECT_EQ(r.pages[0][2].type, OCR_ELEMENT_PUNCTUATION);

    // Entities resolved; characters outside Windows-1252 become '?'.
    r = readText(std::string(kHead) +
                 "<Page PageNum=\"0\"><Word>a&amp;b&#x20AC;&#x3A9;&#x1F600;&#xE9;</Word>"
                 "</Page></OCRDocument>");
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.pages[0][0].text, "a&b\x80??\xE9");
}

TEST(OcrDataTest, TextDeliveredInPiecesIsJoined) {
    const std::string xml =
        std::string(kHead) +
        "<Page PageNum=\"0\"><Word X1=\"1\" Y1=\"2\" X2=\"3\" Y2=\"4\">abcdefghijk&amp;lmn\xC3\xA9opq</Word>"
        "<Word X1=\"1\" Y1=\"2\" X2=\"3\" Y2=\"4\">second</Word></Page></OCRDocument>";
    for (const std::size_t block : {std::size_t{3}, std::size_t{1}, std::size_t{0}}) {
        const Read r = readText(xml, block);
        ASSERT_TRUE(r.ok) << block;
        EXPECT_EQ(texts(r.pages.at(0)), (std::vector<std::string>{"abcdefghijk&lmn\xE9opq", "second"}))
            << block;
    }
}

TEST(OcrDataTest, UnreadableAndHostileFilesFail) {
    EXPECT_FALSE(COCRData("/nonexistent/file.xml", "g").OpenFileSax());
    EXPECT_FALSE(readText("").ok);
    EXPECT_FALSE(readText(std::string(kHead) + "<Page PageNum=\"0\">").ok);
    EXPECT_FALSE(COCRDataSaxParser::Process("/nonexistent/file.xml", nullptr));

    // An external entity is never fetched: the file it names stays unread.
    const auto folder = testsupport::makeTempDir("hostile");
    testsupport::writeFile(folder / "secret.txt", "SECRET");
    const auto externalPath = folder / "external.xml";
    testsupport::writeFile(
        externalPath, "<?xml version=\"1.0\"?>\n<!DOCTYPE OCRDocument [<!ENTITY x SYSTEM \"file://" +
                          (folder / "secret.txt").string() +
                          "\">]>\n<OCRDocument><Page PageNum=\"0\"><Word>&x;</Word></Page></OCRDocument>");
    COCRData data(externalPath.string(), "g");
    data.OpenFileSax();
    for (const auto& page : data.GetPages())
        for (const auto& e : page->elements) EXPECT_EQ(e->text.find("SECRET"), std::string::npos);

    // Billion laughs: the expansion is refused.
    std::string laughs = "<?xml version=\"1.0\"?>\n<!DOCTYPE OCRDocument [<!ENTITY l0 \"llllllllll\">";
    for (int i = 1; i <= 9; ++i) {
        std::string refs;
        for (int k = 0; k < 10; ++k) refs += "&l" + std::to_string(i - 1) + ";";
        laughs += "<!ENTITY l" + std::to_string(i) + " \"" + refs + "\">";
    }
    laughs += "]>\n<OCRDocument><Page PageNum=\"0\"><Word>&l9;</Word></Page></OCRDocument>";
    EXPECT_FALSE(readText(laughs).ok);

    // Elements on one page and in the whole file are bounded while reading: the read ends at the
    // first element beyond a limit, with what came before it kept.
    constexpr std::size_t kPage = OcrReadLimits::kElementsPerPage;
    const struct {
        const char* name;
        std::vector<std::size_t> counts;
        OcrReadLimits limits;
        bool ok;
        std::vector<std::size_t> kept;
    } rows[] = {
        {"at the page limit", {3, 3}, {3, 100}, true, {3, 3}},
        {"first page beyond it", {4, 1}, {3, 100}, false, {3}},
        {"second page beyond it", {3, 4, 1}, {3, 100}, false, {3, 3}},
        {"tenth page beyond it",
         {3, 3, 3, 3, 3, 3, 3, 3, 3, 9},
         {8, 100},
         false,
         {3, 3, 3, 3, 3, 3, 3, 3, 3, 8}},
        {"line breaks count", {10}, {9, 100}, false, {9}},
        {"at the file limit", {2, 2, 1}, {10, 5}, true, {2, 2, 1}},
        {"beyond the file limit", {2, 2, 2, 2}, {10, 5}, false, {2, 2, 1}},
        {"the default page limit", {kPage, kPage}, {}, true, {kPage, kPage}},
        {"beyond the default page limit", {1, kPage + 1, 1}, {}, false, {1, kPage}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const Read read = readText(pagesXml(row.counts), 0, row.limits);
        EXPECT_EQ(read.ok, row.ok);
        EXPECT_EQ(sizes(read), row.kept);
    }
}

// Text is bounded where it is read: a word or mark longer than any scan gives, or text beyond the
// file's own bytes (an entity of thousands of characters used again and again), ends the read and
// is not kept; the words before it stay. The work is counted in the characters held.
TEST(OcrDataTest, OverLongWordsAndExpandingEntitiesEndTheRead) {
    const auto word = [](const std::string& text) {
        return "<Word X1=\"1\" Y1=\"2\" X2=\"3\" Y2=\"4\">" + text + "</Word>";
    };
    const auto document = [&](const std::string& entities, const std::string& words) {
        return "<?xml version=\"1.0\"?>\n<!DOCTYPE OCRDocument [" + entities +
               "]>\n<OCRDocument><Page PageNum=\"0\">" + word("first") + words + "</Page></OCRDocument>";
    };
    constexpr std::size_t kSome = ~std::size_t(0);
    const std::string big = "<!ENTITY big \"" + std::string(100000, 'e') + "\">";
    const std::string fits = "<!ENTITY fits \"" + std::string(1000, 'f') + "\">";
    std::string bigWords, fittingWords;
    for (int i = 0; i < 100; ++i) {
        bigWords += word("&big;");
        fittingWords += word("&fits;");
    }
    const struct {
        const char* name;
        std::string xml;
        bool ok;
        std::size_t words;  // kept on the page, the first included (kSome: more than it, not all)
    } rows[] = {
        {"a word at the limit", document("", word(std::string(1024, 'w'))), true, 2},
        {"a word one over it", document("", word(std::string(1025, 'w')) + word("after")), false, 1},
        {"a mark one over it",
         document("", "<Punc X1=\"1\" Y1=\"2\" X2=\"3\" Y2=\"4\">" + std::string(1025, '.') + "</Punc>"),
         false, 1},
        {"an entity of 100,000 characters used 100 times", document(big, bigWords), false, 1},
        // Each word fits; together they spell out far more than the file's bytes.
        {"an entity of 1,000 characters used 100 times", document(fits, fittingWords), false, kSome},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const Read read = readText(row.xml);
        EXPECT_EQ(read.ok, row.ok);
        ASSERT_EQ(read.pages.size(), 1u);
        if (row.words == kSome) {
            EXPECT_GT(read.pages[0].size(), 1u);
            EXPECT_LT(read.pages[0].size(), 101u);
        } else {
            EXPECT_EQ(read.pages[0].size(), row.words);
        }
        std::size_t held = 0;
        for (const SOCRObject& element : read.pages[0]) {
            EXPECT_LE(element.text.size(), OcrReadLimits::kCharactersPerWord);
            held += element.text.size();
        }
        EXPECT_LE(held, row.xml.size() + OcrReadLimits::kTextBeyondFile);
    }
}

// A read that keeps one page lists every page and holds that page's elements alone; a read page
// by page hands each page over complete and lets it go before the next, a page cut short by a
// failure included.
TEST(OcrDataTest, OnlyTheHeldPageOrThePageBeingReadKeepsItsElements) {
    const std::string path = writeText(pagesXml({4, 5, 6}));
    COCRData held(path, "g");
    held.HoldOnlyPage(1);
    ASSERT_TRUE(held.OpenFileSax());
    std::vector<std::size_t> counts;
    for (const auto& page : held.GetPages()) counts.push_back(page->elements.size());
    EXPECT_EQ(counts, (std::vector<std::size_t>{0, 5, 0}));
    EXPECT_EQ(held.GetPages()[2]->pageNum, 2);
    held.SelectPage(1);
    SOCRObject e;
    ASSERT_TRUE(held.GetNextWord(e));
    EXPECT_EQ(e.text, "w");
    // Pages not held still count against the limits.
    held.SetReadLimits({5, 100});
    EXPECT_FALSE(held.OpenFileSax());
    EXPECT_EQ(held.GetPageCount(), 3u);

    const auto walk = [](COCRData& data, std::size_t stopAt) {
        std::vector<std::size_t> seen;
        const bool ok = data.ReadPageByPage([&](std::size_t index) {
            EXPECT_EQ(index + 1, data.GetPageCount());
            for (std::size_t earlier = 0; earlier < index; ++earlier)
                EXPECT_TRUE(data.GetPages()[earlier]->elements.empty()) << earlier;
            seen.push_back(data.GetPages()[index]->elements.size());
            return index != stopAt;
        });
        return std::make_pair(ok, seen);
    };
    COCRData streamed(path, "g");
    EXPECT_EQ(walk(streamed, 99), std::make_pair(true, std::vector<std::size_t>{4, 5, 6}));
    for (const auto& page : streamed.GetPages()) EXPECT_TRUE(page->elements.empty());
    EXPECT_EQ(walk(streamed, 1), std::make_pair(false, std::vector<std::size_t>{4, 5}));
    EXPECT_EQ(streamed.GetPageCount(), 2u);
    streamed.SetReadLimits({5, 100});
    EXPECT_EQ(walk(streamed, 99), std::make_pair(false, std::vector<std::size_t>{4, 5, 5}));
}

TEST(OcrDataTest, DocTypeVariantReadsWithoutItsDtdFile) {
    const auto folder = testsupport::makeTempDir("doctype");
    const std::string path = (folder / "ocr.xml").string();
    ASSERT_TRUE(WriteOcrXml(path, "g", {page(0, {word(1, 2, 3, 4, "w")})}, true));
    COCRData data(path, "g");
    ASSERT_TRUE(data.OpenFileSax());
    ASSERT_EQ(data.GetPageCount(), 1u);
    EXPECT_EQ(data.GetPages()[0]->elements.at(0)->text, "w");
}

TEST(OcrDataTest, CursorWalksWordsAndRestarts) {
    const auto folder = testsupport::makeTempDir("cursor");
    const std::string path = (folder / "ocr.xml").string();
    ASSERT_TRUE(WriteOcrXml(path, "g",
                            {page(5, {word(1, 1, 2, 2, "word"), cr(), punc(3, 1, 4, 2, "!"), cr()}),
                             page(3, {}), page(9, {cr(), word(1, 1, 2, 2, "x")})},
                            false));
    COCRData data(path, "g");
    ASSERT_TRUE(data.OpenFileSax());
    SOCRObject e;
    // No page selected yet.
    EXPECT_FALSE(data.GetNextElement(e));

    data.SelectPage(0);
    std::vector<std::string> got;
    for (int i = 0; i < 4; ++i) got.push_back(data.GetNextWord(e) ? e.text : "<false>");
    EXPECT_EQ(got, (std::vector<std::string>{"word", "!", "<false>", "word"}));

    data.SelectPage(0);
    got.clear();
    for (int i = 0; i < 6; ++i) got.push_back(data.GetNextElement(e) ? std::to_string(e.type) : "<false>");
    EXPECT_EQ(got, (std::vector<std::string>{"1", "3", "2", "3", "<false>", "1"}));

    // Pages by position: index 2 is the page numbered 9.
    data.SelectPage(2);
    ASSERT_TRUE(data.GetNextWord(e));
    EXPECT_EQ(e.text, "x");
    data.SelectPage(1);
    EXPECT_FALSE(data.GetNextWord(e));
    data.SelectPage(3);
    EXPECT_FALSE(data.GetNextElement(e));
    EXPECT_FALSE(data.GetNextWord(e));

    // A second read empties the pages first.
    ASSERT_TRUE(data.OpenFileSax());
    EXPECT_EQ(data.GetPageCount(), 3u);
}

}  // namespace
