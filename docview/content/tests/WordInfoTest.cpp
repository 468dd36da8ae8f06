#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "devkit/VXException.h"
#include "docview/content/ViewerTechWordInfo.h"
#include "docview/content/tests/ContentTestSupport.h"

namespace {

using contenttest::Para;
using contenttest::wordOffsetXml;

std::string message(CVXException* e) {
    std::string text = e->GetError();
    delete e;
    return text;
}

TEST(WordInfo, LineWordsTextAndWords) {
    CViewerTechWordInfo info;
    ASSERT_TRUE(info.Open(
        contenttest::writeTestFile("w.xml", wordOffsetXml({{0, "Hello world"}, {12, "Next one, here"}})),
        true));
    std::uint32_t lineStart = 99;
    std::string text;
    info.GetLineWords(3, 14, lineStart, text, 0, false);
    EXPECT_EQ(lineStart, 0u);
    EXPECT_EQ(text, "Hello worldNext one, here");
    info.GetLineWords(3, 14, lineStart, text, 0, true);
    EXPECT_EQ(text, "Hello world\nNext one, here\n");
    // One past the last character is accepted; one more is refused.
    info.GetLineWords(26, 26, lineStart, text, 0, false);
    EXPECT_EQ(text, "Next one, here");
    info.GetLineWords(27, 27, lineStart, text, 0, false);
    EXPECT_EQ(text, "");

    struct Case {
        unsigned position;
        const char* word;
    };
    const Case words[] = {{6, "world"}, {5, " world"}, {17, "one"}, {12, "Next"}, {22, "here"}};
    for (const auto& c : words) {
        std::string word = "unchanged";
        info.GetWord(c.position, word);
        EXPECT_EQ(word, c.word) << c.position;
    }
    std::string word = "unchanged";
    info.GetWord(40, word);
    EXPECT_EQ(word, "unchanged");

    std::string out = "unchanged";
    info.GetText(6, 17, out, 0, false, false);
    EXPECT_EQ(out, "worldNext o");
    info.GetText(40, 41, out, 0, false, false);
    EXPECT_EQ(out, "worldNext o");

    info.Close();
    EXPECT_FALSE(std::filesystem::exists(testsupport::testRoot() / "w.xml"));
    try {
        info.GetWord(6, word);
        ADD_FAILURE();
    } catch (CVXException* e) {
        EXPECT_EQ(message(e), "Call to GetWord made when word information is not available or open.");
    }
    try {
        std::string b, w, a;
        info.GetWordWithContext(6, 4, b, w, a);
        ADD_FAILURE();
    } catch (CVXException* e) {
        EXPECT_EQ(message(e),
                  "Call to GetWordWithContext made when word information is not available or open.");
    }
}

TEST(WordInfo, CleanTextAndFillCharacters) {
    CViewerTechWordInfo info;
    // \u201C and \u2018 are 0x93 and 0x91 in Windows-1252; \u201D and \u2019 are 0x94 and 0x92.
    // The fill characters (U+0006) stand for three positions before "target".
    ASSERT_TRUE(info.Open(contenttest::writeTestFile(
                              "c.xml", wordOffsetXml({{0,
                                                       "a\xE2\x80\x9Cq\xE2\x80\x9D \xE2\x80\x98s\xE2\x80\x99"
                                                       "\xC2\xA0z"},
                                                      {20, "ab<offset value=\"25\"/>target word"}})),
                          false));
    std::string out;
    info.GetText(0, 10, out, 0, true, true);
    EXPECT_EQ(out, "a\"q\x94 's\x92 z");
    info.GetText(0, 24, out, 0, true, true);
    EXPECT_EQ(out.substr(9), "z abtarget w");  // the newline became a space; 24 positions hold 21 characters

    // Positions index the stored text: the word at 25 is "target", the text 20..31 skips the fills.
    std::string word;
    info.GetWord(25, word);
    EXPECT_EQ(word, "target");
    info.GetWord(32, word);
    EXPECT_EQ(word, "word");
    info.GetText(25, 31, out, 0, false, false);
    EXPECT_EQ(out, "target");
    info.GetText(20, 31, out, 0, false, false);
    EXPECT_EQ(out, "abtarget");
}

TEST(WordInfo, WordWithContext) {
    CViewerTechWordInfo info;
    ASSERT_TRUE(info.Open(
        contenttest::writeTestFile("x.xml", wordOffsetXml({{100, "one two three four five six seven"}})),
        false));
    std::string before, word, after;
    info.GetWordWithContext(114, 4, before, word, after);  // "four"
    EXPECT_EQ(word, "four");
    EXPECT_EQ(before, " two three ");
    EXPECT_EQ(after, " five six ");  // four blanks counted on both sides together
    try {
        info.GetWordWithContext(500, 4, before, word, after);
        ADD_FAILURE();
    } catch (CVXException* e) {
        EXPECT_EQ(
            message(e).rfind("Call to GetWordWithContext failed: Unable to find word at position 500.", 0),
            0u);
    }
}

TEST(WordInfo, ManyParagraphsAreFoundFromAnyPosition) {
    std::vector<Para> paragraphs;
    for (unsigned k = 0; k < 50000; ++k) paragraphs.push_back({k * 10, "word" + std::to_string(k % 10000)});
    CViewerTechWordInfo info;
    ASSERT_TRUE(info.Open(contenttest::writeTestFile("many.xml", wordOffsetXml(paragraphs)), false));
    ASSERT_EQ(info.m_Paragraphs.size(), 50000u);
    for (unsigned k : {0u, 1u, 9u, 25000u, 49999u}) {
        std::string word;
        info.GetWord(k * 10, word);
        EXPECT_EQ(word, "word" + std::to_string(k % 10000));
    }
}

}  // namespace
