/*
 * Checks that the different ways of comparing words give one order: the direct comparison, its
 * prefix and NUL-terminated forms, and the keys made for sorting. Each runs with code units as
 * they are and folded to lower case, on words that include bytes above 0x7F, where byte order and
 * code unit order differ. Results are compared by sign where the size of a result carries no
 * meaning.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "search/indexfiles/WordTextOrder.h"

namespace {
int sign(int value) {
    // Gives -1, 0 or 1, since a string's compare promises only the sign: for -4 this is 0 - 1.
    return (value > 0) - (value < 0);
}
}  // namespace

TEST(WordTextOrder, ComparesCodeUnitsOrFoldedCodeUnits) {
    using Kind = WordTextOrder::Kind;
    struct Case {
        const char* a;
        const char* b;
        int codeUnits;
        int caseInsensitive;
    };
    // In the first pair 'a' (0x61) lies after 'A' (0x41), but once folded the first letters are
    // equal and 'a' before 'b' decides.
    const Case cases[] = {
        {"aardvark", "Able", 1, -1},
        {"Able", "zoo", -1, -1},
        {"aardvark", "zoo", -1, -1},
        {"Smith", "smith", -1, 0},
        {"hell", "hello", -1, -1},
        // "\x80" (euro sign, U+20AC) after "\xFF" (y with diaeresis, U+00FF), although its byte is lower.
        {"\x80", "\xFF", 1, 1},
        // S with caron: upper case 0x8A, lower case 0x9A, both above U+00FF.
        {"\x8A", "\x9A", -1, 0},
        {"\xC9tude", "\xE9tude", -1, 0},
        {"", "a", -1, -1},
    };
    const WordTextOrder codeUnits(Kind::CodeUnits);
    const WordTextOrder caseInsensitive(Kind::CaseInsensitive);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " : " + c.b);
        EXPECT_EQ(sign(codeUnits.compare(c.a, c.b)), c.codeUnits);
        // Swapping the words must reverse the sign, or a sort using this order would be undefined.
        EXPECT_EQ(sign(codeUnits.compare(c.b, c.a)), -c.codeUnits);
        EXPECT_EQ(sign(caseInsensitive.compare(c.a, c.b)), c.caseInsensitive);
        EXPECT_EQ(sign(codeUnits.key(c.a).compare(codeUnits.key(c.b))), c.codeUnits);
        EXPECT_EQ(sign(caseInsensitive.key(c.a).compare(caseInsensitive.key(c.b))), c.caseInsensitive);
    }
    EXPECT_EQ(WordTextOrder::ForCaseInsensitive(true).kind(), Kind::CaseInsensitive);
    EXPECT_EQ(WordTextOrder::ForCaseInsensitive(false).kind(), Kind::CodeUnits);
}

TEST(WordTextOrder, PrefixFormFoldsLikeTheWholeWord) {
    const WordTextOrder codeUnits(WordTextOrder::Kind::CodeUnits);
    const WordTextOrder caseInsensitive(WordTextOrder::Kind::CaseInsensitive);
    EXPECT_EQ(caseInsensitive.comparePrefix("smi", "Smith", 3), 0);
    EXPECT_NE(codeUnits.comparePrefix("smi", "Smith", 3), 0);
    EXPECT_EQ(codeUnits.comparePrefix("smi", "smith", 3), 0);
    EXPECT_GT(caseInsensitive.comparePrefix("smi", "Small", 3), 0);
    // "sm" is shorter than n and is compared whole, so it sorts before "smi".
    EXPECT_GT(caseInsensitive.comparePrefix("smi", "sm", 3), 0);
    EXPECT_EQ(caseInsensitive.comparePrefix("", "anything", 0), 0);
}

TEST(WordTextOrder, SortingByKeysGivesTheComparisonsOrder) {
    // "Able" and "able" have equal keys when folded, so neighbours may compare as 0 and not only
    // below it.
    std::vector<std::string> words = {"zoo",   "Able", "aardvark", "\x80uro", "\xE9t\xE9",
                                      "Zebra", "able", "10am",     "apple"};
    for (auto kind : {WordTextOrder::Kind::CodeUnits, WordTextOrder::Kind::CaseInsensitive}) {
        const WordTextOrder order(kind);
        std::vector<std::string> byKeys = words;
        std::stable_sort(byKeys.begin(), byKeys.end(), [&](const std::string& a, const std::string& b) {
            return order.key(a) < order.key(b);
        });
        for (std::size_t i = 1; i < byKeys.size(); ++i)
            EXPECT_LE(order.compare(byKeys[i - 1], byKeys[i]), 0) << byKeys[i - 1] << " / " << byKeys[i];
    }
}

TEST(WordTextOrder, AStoredTextEndedByItsNulComparesAsTheWholeText) {
    // Holds an empty text, words that begin other words and pairs that differ only in case, so the
    // end of either side is reached first in some pairs.
    const std::string words[] = {"",          "a",         "A",  "ab", "abc", "b",
                                 "\xE9t\xE9", "\xC9T\xC9", "zz", "Zz", "1999"};
    for (const WordTextOrder order :
         {WordTextOrder(WordTextOrder::Kind::CodeUnits), WordTextOrder(WordTextOrder::Kind::CaseInsensitive)})
        for (const std::string& a : words)
            for (const std::string& b : words) {
                SCOPED_TRACE(a + " / " + b);
                EXPECT_EQ(sign(order.compareTerminated(a, b.c_str())), sign(order.compare(a, b)));
            }
}
