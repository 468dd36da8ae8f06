#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "search/words/ConcordedWord.h"
#include "search/words/WordTree.h"

// AddWord and SettleWord settle the spelling alike; SettleWord records no reference.
TEST(WordTree, SettlesOnTheSpellingWithFewestCapitals) {
    struct Case {
        std::vector<const char*> spellings;
        const char* settled;
    } cases[] = {
        {{"SMITH", "Smith", "smith"}, "smith"},
        {{"smith", "Smith", "SMITH"}, "smith"},
        {{"SMITH", "Smith"}, "Smith"},
        {{"Smith", "SMITH"}, "Smith"},
        {{"McDonald", "MCDONALD", "Mcdonald"}, "McDonald"},  // mixed never replaces mixed
        {{"#LAW", "law", "#Law"}, "law"},                    // a leading '#' is not part of the word
    };
    for (const bool settleOnly : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.settled) + (settleOnly ? " settled only" : " added"));
            CTXWordTree tree;
            tree.Reset(0);
            const CTXConcordedWord* first = nullptr;
            for (const char* spelling : c.spellings) {
                const CTXConcordedWord* entry =
                    settleOnly ? tree.GetWord(tree.SettleWord(spelling)) : tree.AddWord(spelling, 1, 2, 3, 0);
                if (!first) first = entry;
                EXPECT_EQ(entry, first);
            }
            EXPECT_EQ(first->GetText(), c.settled);
            EXPECT_EQ(first->GetCount(), settleOnly ? 0 : static_cast<int>(c.spellings.size()));
            EXPECT_EQ(tree.GetDistinctCount(), 1);
            EXPECT_EQ(tree.GetWordCount(), 1);
        }
    }
    CTXWordTree unset;
    EXPECT_EQ(unset.SettleWord("none"), -1);  // no table before Reset
}

TEST(WordTree, KeepsTextsOfOneHashApartInTheirChain) {
    // "AB" and "CF" hash alike: 'B' ^ 'A' * 2 == 'F' ^ 'C' * 2.
    ASSERT_EQ(CTXWordTree::HashText("AB"), CTXWordTree::HashText("CF"));
    ASSERT_EQ(CTXWordTree::HashText("ab"), CTXWordTree::HashText("AB"));
    CTXWordTree tree;
    tree.Reset(0);
    CTXConcordedWord* ab = tree.AddWord("ab", 0, 1, 0, 0);
    CTXConcordedWord* cf = tree.AddWord("cf", 0, 1, 3, 0);
    EXPECT_NE(ab, cf);
    EXPECT_EQ(tree.AddWord("AB", 0, 2, 0, 0), ab);
    std::set<std::string> chain;
    for (CConcordedWord* w = tree.GetChainHead(CTXWordTree::HashText("ab") % CWordTree::kChainCount); w;
         w = w->m_pNext)
        chain.insert(w->GetText());
    EXPECT_EQ(chain, (std::set<std::string>{"ab", "cf"}));
    EXPECT_EQ(tree.GetDistinctCount(), 2);
}

TEST(WordTree, RecordsPlacesAndGrowsByEight) {
    CTXWordTree tree;
    tree.Reset(0);
    CTXConcordedWord* word = nullptr;
    for (unsigned i = 0; i < 10; ++i) word = tree.AddWord("the", i, i + 1, i * 2, 0);
    ASSERT_EQ(word->GetCount(), 10);
    EXPECT_EQ(word->GetCapacity(), 16);
    ASSERT_NE(word->GetOccurrence(1), nullptr);
    EXPECT_EQ(word->GetOccurrence(1)->m_point, CTranscriptPoint(1, 2, 2));
    EXPECT_EQ(word->GetOccurrence(9)->m_point, CTranscriptPoint(9, 10, 18));
    EXPECT_EQ(word->GetOccurrence(10), nullptr);
    EXPECT_EQ(word->GetOccurrence(-1), nullptr);

    // A leading '#' is not part of the word but counts in the position.
    CTXConcordedWord* numbered = tree.AddWord("#12", 4, 5, 6, 0);
    EXPECT_EQ(numbered->GetText(), "12");
    EXPECT_EQ(numbered->GetOccurrence(0)->m_point, CTranscriptPoint(4, 5, 7));
    EXPECT_EQ(tree.AddWord("12", 4, 6, 0, 0), numbered);
}

TEST(WordTree, ExcludesWordsThatReachTheMaximum) {
    CTXWordTree tree;
    tree.Reset(2);
    tree.AddWord("often", 1, 1, 0, 0);
    CTXConcordedWord* word = tree.AddWord("often", 1, 2, 0, 0);
    EXPECT_EQ(word->GetCount(), 2);
    EXPECT_FALSE(word->m_bExcluded);
    EXPECT_EQ(tree.AddWord("often", 1, 3, 0, 0), word);
    EXPECT_TRUE(word->m_bExcluded);
    EXPECT_EQ(word->GetCount(), 0);
    EXPECT_EQ(tree.GetDistinctCount(), 0);
    EXPECT_EQ(tree.AddWord("OFTEN", 1, 4, 0, 0), word);  // an excluded word no longer changes
    EXPECT_EQ(word->GetText(), "often");
    EXPECT_EQ(word->GetCount(), 0);

    // Nor does its spelling, even where a spelling with fewer capitals would replace it.
    for (unsigned line = 1; line <= 3; ++line) tree.AddWord("LOUD", 1, line, 0, 0);
    EXPECT_EQ(tree.AddWord("loud", 1, 4, 0, 0)->GetText(), "LOUD");
    EXPECT_EQ(tree.GetWord(tree.SettleWord("Loud"))->GetText(), "LOUD");

    // A word made with a value starts excluded and without a reference.
    CTXConcordedWord* flagged = tree.AddWord("RARE", 1, 1, 0, 7);
    EXPECT_TRUE(flagged->m_bExcluded);
    EXPECT_EQ(flagged->GetCount(), 0);
    EXPECT_EQ(tree.GetDistinctCount(), 0);
    EXPECT_EQ(tree.AddWord("rare", 1, 2, 0, 0)->GetText(), "RARE");
}

TEST(WordTree, ClearDeletesEverythingAndResetStartsAgain) {
    CTXWordTree tree;
    EXPECT_EQ(tree.AddWord("none", 0, 1, 0, 0), nullptr);  // no table before Reset
    tree.Reset(0);
    tree.AddWord("one", 0, 1, 0, 0);
    tree.Clear();
    EXPECT_EQ(tree.GetChainHead(CTXWordTree::HashText("one") % CWordTree::kChainCount), nullptr);
    EXPECT_EQ(tree.AddWord("one", 0, 1, 0, 0), nullptr);
    tree.Reset(0);
    EXPECT_EQ(tree.GetDistinctCount(), 0);
    EXPECT_EQ(tree.AddWord("one", 0, 1, 0, 0)->GetCount(), 1);
}

// References of many words share the tree's room: interleaved words, one frequent word and an
// excluded word whose room is handed out again must each keep exactly their own references.
TEST(WordTree, WordsKeepTheirOwnReferencesWhenTheirRoomIsShared) {
    CTXWordTree tree;
    tree.Reset(40);
    std::vector<std::string> texts;
    for (int i = 0; i < 3000; ++i) texts.push_back("w" + std::to_string(i));
    for (unsigned round = 0; round < 30; ++round) {
        tree.AddWord("often", round, 1, 0, 0);  // excluded at its 41st reference, in round 20
        tree.AddWord("often", round, 2, 0, 0);
        for (unsigned i = 0; i < texts.size(); i += 1 + round % 3)
            tree.AddWord(texts[i].c_str(), round, 3, i % 200, 0);
    }
    EXPECT_TRUE(tree.AddWord("often", 0, 1, 0, 0)->m_bExcluded);
    for (unsigned i = 0; i < texts.size(); ++i) {
        CTXConcordedWord* word = tree.AddWord(texts[i].c_str(), 99, 1, 0, 0);
        std::vector<unsigned> expectedRounds;
        for (unsigned round = 0; round < 30; ++round)
            if (i % (1 + round % 3) == 0) expectedRounds.push_back(round);
        ASSERT_EQ(word->GetCount(), static_cast<int>(expectedRounds.size()) + 1) << texts[i];
        for (std::size_t k = 0; k < expectedRounds.size(); ++k)
            ASSERT_EQ(word->GetOccurrence(static_cast<int>(k))->m_point,
                      CTranscriptPoint(expectedRounds[k], 3, i % 200))
                << texts[i] << " #" << k;
        EXPECT_EQ(word->GetOccurrence(static_cast<int>(expectedRounds.size()))->m_point,
                  CTranscriptPoint(99, 1, 0));
    }
}
