/*
 * Checks that a word's hits, kept as ranges of rows in its reference table, are filtered by
 * document, collected and turned into result rows correctly. Most tests share one small index
 * whose row numbers the expected strings rely on, so a change to its words or references shifts
 * those numbers. Ranges are compared as text, which shows both their order and where one run ends
 * and the next begins.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "devkit/VXLogger.h"
#include "search/query/HitRanges.h"
#include "search/query/tests/HandMadeIndex.h"
#include "tools/testsupport/TestEnvironment.h"

using querytest::HandMadeIndex;

namespace {

// The ranges of a hit list as "first-last" of their rows.
std::string rangesOf(const CWordHitList& hits) {
    std::string out;
    for (const auto& hit : hits) {
        const auto* range = dynamic_cast<const CMainHitRangeRow*>(hit.get());
        if (!out.empty()) out += ' ';
        out += std::to_string(range->GetFirst()) + "-" + std::to_string(range->GetLast());
    }
    return out;
}

SWordIndexRow ref(std::uint32_t doc, std::uint32_t point) {
    return {doc, point, point, 0};
}

// A word in documents 1, 1, 2, 3, 3 beside one in document 4, which "lookdoc.idx" lacks.
HandMadeIndex multiDocumentIndex() {
    // The references lie one after another: cat has rows 0 to 4, dog row 5 and stray row 6. The
    // last list is indexed by document id, so document 3 has local id 13 and kind 2, and row 0 is
    // a filler.
    return HandMadeIndex({{"cat", {ref(1, 10), ref(1, 20), ref(2, 30), ref(3, 40), ref(3, 50)}},
                          {"dog", {ref(2, 60)}},
                          {"stray", {ref(4, 70)}},
                          {"none", {}}},
                         WordTextOrder::Kind::CodeUnits, {{0, 0}, {11, 1}, {12, 3}, {13, 2}});
}

}  // namespace

TEST(HitRanges, RunsFollowTheDocumentFilterAndTheSecondSet) {
    HandMadeIndex index = multiDocumentIndex();
    CMainLocatableWord cat(1);
    const auto hits = cat.GetHits(index);
    ASSERT_TRUE(hits);
    EXPECT_EQ(hits->GetCount(), 5u);

    struct Case {
        CDocIdSet filter;
        // Keeps a missing second set apart from an empty one: when false, the loop passes null.
        bool hasSecond;
        CDocIdSet second;
        bool exclude;
        const char* ranges;
    } cases[] = {
        {{1, 3}, false, {}, false, "0-1 3-4"},    // OR
        {{1, 2, 3}, true, {2}, true, "0-1 3-4"},  // BUT NOT
        {{1, 2, 3}, true, {2}, false, "2-2"},     // AND
        {{1, 2, 3}, false, {}, false, "0-4"},    {{}, false, {}, false, ""},
    };
    // A run breaks where a document is left out, not where the document changes: without document
    // 2, row 2 drops out and leaves 0-1 and 3-4, while all three documents together give the
    // single run 0-4.
    for (const Case& c : cases) {
        CWordHitList out;
        hits->FilterByDocs(c.filter, out, index, c.hasSecond ? &c.second : nullptr, c.exclude);
        EXPECT_EQ(rangesOf(out), c.ranges);
    }
    CWordHitList inDocs;
    cat.GetHitsInDocs({3}, inDocs, index);
    EXPECT_EQ(rangesOf(inDocs), "3-4");

    CDocIdSet docs;
    // Five rows yield three documents, since the set folds repeats.
    hits->CollectDocs(docs, index);
    EXPECT_EQ(docs, (CDocIdSet{1, 2, 3}));
}

TEST(HitRanges, EmptyAndMissingWordsGiveNoRows) {
    HandMadeIndex index = multiDocumentIndex();
    const auto none = CMainLocatableWord(4).GetHits(index);
    ASSERT_TRUE(none);
    EXPECT_EQ(none->GetCount(), 0u);
    CWordHitList out;
    none->FilterByDocs({1, 2, 3}, out, index, nullptr, false);
    EXPECT_TRUE(out.empty());
    // An id beyond the word table gives null, unlike a known word without references, which gives
    // a list of count 0; the call by documents accepts such an id and adds nothing.
    EXPECT_FALSE(CMainLocatableWord(99).GetHits(index));
    CMainLocatableWord(99).GetHitsInDocs({1}, out, index);
    EXPECT_TRUE(out.empty());
    // A range that claims rows the table lacks stops at the table's end (rows 5 and 6 are
    // those of dog and stray, in documents 2 and 4).
    CMainHitRangeRow(1, 3, 40).FilterByDocs({1, 2, 3, 4}, out, index, nullptr, false);
    // Row 6 stays in the run although its document has no row in "lookdoc.idx"; that lack matters
    // only when a result row is made.
    EXPECT_EQ(rangesOf(out), "3-6");
}

TEST(HitRanges, SingleHitsAreAddedOnceAndWordsCompare) {
    CMainHitRangeRow cat(1, 0, 4);
    CWordHitList out;
    EXPECT_TRUE(cat.AddSingleHit(2, out));
    EXPECT_FALSE(cat.AddSingleHit(2, out));
    EXPECT_TRUE(cat.AddSingleHit(3, out));
    // Neighbouring single hits stay separate ranges and are not joined into 2-3.
    EXPECT_EQ(rangesOf(out), "2-2 3-3");
    // The word id alone decides: different rows of word 1 are the same word, equal rows of words 1
    // and 2 are not.
    EXPECT_TRUE(cat.IsSameWord(CMainHitRangeRow(1, 7, 7)));
    EXPECT_FALSE(cat.IsSameWord(CMainHitRangeRow(2, 0, 4)));
}

TEST(HitRanges, ResultRowsCarryTheReferenceAndItsDocument) {
    const std::string logPath = (testsupport::testRoot() / "hits.log").string();
    CVXLogger::Reset();  // a logger of its own, whatever earlier tests did with it
    CVXLogger::InitLoggerWithLogFileName(logPath.c_str(), CVXLogger::k_nMaxFileSize, 1, false);
    CVXLogger::GetLogger()->SetLogLevel(0);
    HandMadeIndex index = multiDocumentIndex();

    SResultSetRow row{};
    // Nonzero values set beforehand, so that the zero expected below shows the call clears the
    // context.
    row.contextStart = row.contextEnd = 77;
    std::uint32_t localId = 0;
    CMainHitRangeRow cat(1, 0, 4);
    EXPECT_TRUE(cat.GetHitResultAt(3, row, localId, index));
    EXPECT_EQ(row.wordId, 1u);
    EXPECT_EQ(row.localDocId, 3u);  // still the build's document id
    EXPECT_EQ(row.docKind, 2u);
    EXPECT_EQ(row.point, 40u);
    EXPECT_EQ(row.contextStart, 0u);
    EXPECT_EQ(localId, 13u);

    SWordIndexRow reference{};
    EXPECT_TRUE(cat.GetIndexRowAt(4, reference, index));
    EXPECT_EQ(reference.point, 50u);
    // The row read before is still in the variable, so a document id of 0 shows that a failed read
    // clears it.
    EXPECT_FALSE(cat.GetIndexRowAt(9, reference, index));
    EXPECT_EQ(reference.docId, 0u);

    // Document 4 is beyond "lookdoc.idx"; row 9 beyond the word's table.
    CMainHitRangeRow stray(3, 6, 6);
    // The index counts from the range's first row, so 0 here reads row 6. The word id is filled in
    // despite the failure, while the document, point and local id left by the earlier call are
    // zeroed.
    EXPECT_FALSE(stray.GetHitResultAt(0, row, localId, index));
    EXPECT_EQ(row.wordId, 3u);
    EXPECT_EQ(row.localDocId, 0u);
    EXPECT_EQ(row.point, 0u);
    EXPECT_EQ(localId, 0u);
    EXPECT_FALSE(cat.GetHitResultAt(9, row, localId, index));
    // The logger is taken down before its file is read back.
    CVXLogger::Destroy();
    const std::string log = testsupport::readFile(logPath);
    // Both failures return false alike; the log text tells them apart, naming document id 4 for
    // one and index 9 for the other.
    EXPECT_NE(log.find("Word index document id out of range, 4\tMainHitRangeRow 151"), std::string::npos)
        << log;
    EXPECT_NE(log.find("Index out of range, 9\tMainHitRangeRow 156"), std::string::npos) << log;
}
