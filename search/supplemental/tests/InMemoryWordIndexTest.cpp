/*
 * Checks that a new index and its snapshot both find nothing, by running the same look-ups on each
 * through the common interface.
 */
#include <gtest/gtest.h>

#include "search/supplemental/InMemoryWordIndex.h"

TEST(InMemoryWordIndex, AFreshIndexAndItsSnapshotFindNothing) {
    CInMemoryWordIndex index;
    EXPECT_FALSE(index.IsSnapshot());
    const std::unique_ptr<ISupplementalWordIndex> snapshot = index.Snapshot();
    // The snapshot flag and the document count are not part of the interface, hence the cast.
    auto* copy = dynamic_cast<CInMemoryWordIndex*>(snapshot.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->IsSnapshot());
    EXPECT_EQ(copy->GetDocumentCount(), 0u);

    for (ISupplementalWordIndex* lookups : {static_cast<ISupplementalWordIndex*>(&index), snapshot.get()}) {
        // Starts with one null element, so a size of 1 afterwards shows that the look-up neither
        // added to the list nor cleared it.
        CMatchedWordList words(1);
        EXPECT_FALSE(lookups->FindWord("hello", words));
        EXPECT_EQ(words.size(), 1u);
        EXPECT_EQ(lookups->GetDocPageIndex(1), nullptr);
        EXPECT_EQ(lookups->GetDocVTPageIndex(1), nullptr);
        EXPECT_EQ(lookups->GetDocSpeechIndex(1), nullptr);
        EXPECT_EQ(lookups->GetWordWheelResultSet(1), nullptr);
        EXPECT_EQ(lookups->GetWordWheelNamesResultSet(1), nullptr);
    }
}
