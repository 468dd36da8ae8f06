#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "search/indexers/OcrFileIndexer.h"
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
        word.text = text;
        words.push_back(word);
    }
    return words;
}

}  // namespace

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
    for (const std::string& path : {writeOcr("<Document><Page>"), std::string("/nonexistent/ocr.xml")}) {
        SCOPED_TRACE(path);
        COcrFileIndexer indexer;
        EXPECT_EQ(indexer.IndexWords(nullptr, path), ESCR_FILE_OPEN_FAILED);
        EXPECT_TRUE(indexer.GetWords()->empty());
    }
}

TEST(OcrFileIndexer, CoordinatesAreDecimalNumbersKeptIn16Bits) {
    struct Case {
        const char* value;
        std::uint16_t number;
    } cases[] = {{"", 0},      {"abc", 0},   {"42", 42},
                 {" +42", 42}, {"42.9", 42}, {"-1", 0xFFFF},
                 {"65536", 0}, {"65537", 1}, {"99999999999999999999", 0}};
    for (const Case& c : cases) EXPECT_EQ(OcrCoordinate(c.value), c.number) << c.value;
}
