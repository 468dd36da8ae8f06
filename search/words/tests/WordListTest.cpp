/*
 * Checks what a CWordList builds from the words of a tree: the alphabet of headings, their place
 * in front of the words, the order of words and the effect of Clear. The placing tests go through
 * listOf, which stores words in a fresh tree, adds them to a list and returns the outcome as one
 * line of text, with headings bare and words in brackets. The collation belongs to the whole
 * process, so tests that need a certain language set it through a CollationLocale object.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "devkit/VXLogger.h"
#include "platform/text/ProcessCollation.h"
#include "search/tests/support/TestLog.h"
#include "search/words/ConcordedWord.h"
#include "search/words/WordList.h"
#include "search/words/WordTree.h"
#include "tools/testsupport/TestEnvironment.h"

namespace {

// Sets the process's collation for one test and restores it from the environment after.
class CollationLocale {
public:
    explicit CollationLocale(const char* locale) { plat::text::setProcessCollationLocale(locale); }
    // Runs also when a failed ASSERT leaves the test early, so the locale does not leak into later
    // tests.
    ~CollationLocale() { plat::text::setProcessCollationLocale(""); }
};

// A list over its own tree, filled with words of that tree in the given order.
std::string listOf(const std::vector<const char*>& words) {
    // The list is made with treeBorrowed false and so owns the tree; deleting it here as well
    // would free it twice.
    auto* tree = new CTXWordTree;
    // AddWord returns null until Reset has made the table; the 0 turns exclusion off.
    tree->Reset(0);
    CWordList list(tree, 8, false);
    // The headings have to exist before the first AddEntry, which places words against them.
    list.BuildAlphabet();
    for (const char* word : words) list.AddEntry(tree->AddWord(word, 0, 1, 0, 0));
    return searchtest::describeWordList(list);
}

}  // namespace

TEST(WordList, AlphabetFollowsTheCollationLanguage) {
    struct Case {
        const char* locale;
        int count;
        const char* letters;
    } cases[] = {
        {"de_DE.UTF-8", 36, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"},
        {"fr_FR", 36, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"},
        {"es_ES.UTF-8", 37, "ABCDEFGHIJKLMN\xD1OPQRSTUVWXYZ0123456789"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        // Scoped to the loop body, so one locale is undone before the next is set.
        const CollationLocale locale(c.locale);
        CWordList list(nullptr, 0, true);
        list.BuildAlphabet();
        // 26 letters and 10 digits make 36; the Spanish \xD1 makes 37.
        ASSERT_EQ(list.GetAlphabetCount(), c.count);
        std::string letters;
        for (int i = 0; i < list.GetAlphabetCount(); ++i) {
            EXPECT_EQ(list.GetAlphabetEntry(i)->kind, WordListEntry::kHeading);
            letters += static_cast<char>(list.GetAlphabetEntry(i)->heading);
        }
        EXPECT_EQ(letters, c.letters);
        EXPECT_EQ(list.GetAlphabetEntry(c.count), nullptr);
    }
}

TEST(WordList, PlacesHeadingsBeforeTheWordsTheyHead) {
    // Only headings that head words: none for a letter or digit without words.
    EXPECT_EQ(listOf({"apple", "cat"}), "A [apple] C [cat]");
    // \xC9 comes under the plain E, and the digit at the end of "Banana2" does not take it out of
    // B.
    EXPECT_EQ(listOf({"Apple", "banana", "Banana2", "\xC9mile", "zoo"}),
              "A [Apple] B [banana] [Banana2] E [\xC9mile] Z [zoo]");
    // Digits: the heading of the word's first digit; after the last heading words are appended.
    EXPECT_EQ(listOf({"zebra", "1999", "2nd", "9lives", "99"}), "Z [zebra] 1 [1999] 2 [2nd] 9 [9lives] [99]");
}

TEST(WordList, SpanishAlphabetHeadsEnyeWords) {
    const CollationLocale locale("es_ES");
    // The literals are split after \xF1 because a hex escape takes in as many hex digits as
    // follow, and the 'a' of "and" is one. The lower-case \xF1 comes under the upper-case heading
    // \xD1.
    EXPECT_EQ(listOf({"nube",
                      "\xF1"
                      "and\xFA",
                      "oso"}),
              "N [nube] \xD1 [\xF1"
              "and\xFA] O [oso]");
}

TEST(WordList, LeavesOutWordsOfPunctuationOnlyWithADebugLine) {
    const auto logPath = testsupport::testRoot() / "words.log";
    CVXLogger::Reset();  // a logger of its own, whatever earlier tests did with it
    CVXLogger::InitLoggerWithLogFileName(logPath.c_str(), CVXLogger::k_nMaxFileSize, 1, false);
    // Set before listOf runs, so that the debug line reaches the log.
    CVXLogger::GetLogger()->SetLogLevel(0);
    EXPECT_EQ(listOf({"...", "apple"}), "A [apple]");
    CVXLogger::Destroy();
    const std::string log = testsupport::readFile(logPath);
    // Matched as literal text, tab included, so rewording that message breaks this test.
    EXPECT_NE(log.find("Word was entirely punctuation: ...\tworddata 415 void __thiscall "
                       "CWordList::AddEntry(class CConcordedWord *)"),
              std::string::npos)
        << log;
}

TEST(WordList, ComparesLettersBeforeDigitsWithoutRegardToCase) {
    CWordList list(nullptr, 0, true);
    EXPECT_LT(list.CompareWords("zebra", "1999"), 0);
    EXPECT_GT(list.CompareWords("1999", "zebra"), 0);
    EXPECT_LT(list.CompareWords("apple", "Banana"), 0);
    EXPECT_EQ(list.CompareWords("Smith", "smith"), 0);
    // Digits compare as characters, not as numbers: '1' comes before '9'.
    EXPECT_LT(list.CompareWords("10", "9"), 0);
}

TEST(WordList, ClearEmptiesEntriesAlphabetAndTree) {
    auto* tree = new CTXWordTree;
    tree->Reset(0);
    CWordList list(tree, 0, false);
    list.BuildAlphabet();
    list.AddEntry(tree->AddWord("apple", 0, 1, 0, 0));
    list.AddEntry(nullptr);
    // The two entries are the heading A and the word apple; the null word adds nothing.
    EXPECT_EQ(list.GetEntryCount(), 2);
    EXPECT_EQ(list.GetEntry(2), nullptr);
    list.Clear();
    EXPECT_EQ(list.GetEntryCount(), 0);
    EXPECT_EQ(list.GetAlphabetCount(), 0);
    EXPECT_EQ(list.GetWordTree(), tree);
    // Clear freed the tree's chain table, so the tree, though still attached to the list, refuses
    // words until its next Reset.
    EXPECT_EQ(tree->AddWord("apple", 0, 1, 0, 0), nullptr);
}
