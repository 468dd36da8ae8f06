#include <gtest/gtest.h>

#include <memory>

#include "importlib/api/PtfData.h"

namespace {

// Sets just the lines, the note and the issues. Page, slot and character fields keep their initial
// zeros, which lets later tests see which ends a call left untouched.
_annotationElement* annotation(int startLine, int endLine, const char* note) {
    auto* a = new _annotationElement;
    a->m_nStartAbsLine = startLine;
    a->m_nEndAbsLine = endLine;
    a->m_sNote = note;
    a->m_Issues = {1, 2};
    return a;
}

// Puts at least one item into each collection, so that a copy or reset that misses one shows up.
std::unique_ptr<CPtfData> filled() {
    auto data = std::make_unique<CPtfData>();
    data->AddAnnotation(annotation(3, 5, "first"));
    data->AddAnnotation(annotation(5, 9, "second"));
    data->AddIssue(SPtfIssue{7, "Damages", "red", "A"});
    data->AddSummary(new SPtfSummary{1, 2, 3, 4, "summary", "subject"});
    data->AddDesignationType(SPtfDesignationType{1, 2, 3, 1, "Plaintiff"});
    data->AddDesignation(SPtfDesignation{1, 1, 0, 3, 9, 3, 9, -1, -1, -1, -1, "notes"});
    data->AddKeyFact(SPtfKeyFact{4, "fact"});
    data->m_DocLevelIssues.push_back("issue");
    data->m_DocLevelNotes.emplace_back("note", "author", 40000.5, 0, 0.0, 1);
    return data;
}

}  // namespace

TEST(PtfData, NewAnnotationIsZeroWithoutVideo) {
    _annotationElement a;
    EXPECT_EQ(a.m_nStartAbsLine, 0);
    EXPECT_EQ(a.m_nEndChar, 0);
    EXPECT_EQ(a.m_nDateStatus, 0);
    EXPECT_TRUE(a.m_sNote.empty());
    EXPECT_TRUE(a.m_Issues.empty());
    // Zero is the starting value of the other numbers, while the video fields use -1 for "none".
    EXPECT_EQ(a.m_nBeginSource, -1);
    EXPECT_EQ(a.m_nBeginPosition, -1);
    EXPECT_EQ(a.m_nEndSource, -1);
    EXPECT_EQ(a.m_nEndPosition, -1);
}

TEST(PtfData, CopyIsIndependentAndDropsDocumentLevelData) {
    auto source = filled();
    // Any non-null value will do here; the test just needs to see that the copy gets null instead.
    source->m_pCustPropDefs = reinterpret_cast<ICustPropDefCollection*>(source.get());
    CPtfData copy(*source);
    // The source is destroyed before the checks, so a copy that shared its annotations or
    // summaries would be left with dangling pointers.
    source.reset();

    ASSERT_EQ(copy.m_Annotations.size(), 2u);
    EXPECT_EQ(copy.m_Annotations[1]->m_sNote, "second");
    EXPECT_EQ(copy.m_Annotations[1]->m_Issues, (std::vector<std::int32_t>{1, 2}));
    ASSERT_EQ(copy.m_Summaries.size(), 1u);
    EXPECT_EQ(copy.m_Summaries[0]->m_sSubject, "subject");
    ASSERT_EQ(copy.m_ActiveIssues.size(), 1u);
    EXPECT_EQ(copy.m_ActiveIssues[0].m_sName, "Damages");
    EXPECT_EQ(copy.m_DesignationTypes.size(), 1u);
    EXPECT_EQ(copy.m_Designations.size(), 1u);
    // The copied annotations are found through the copy's own line maps.
    ASSERT_EQ(copy.m_ByStartLine.size(), 2u);
    ASSERT_EQ(copy.m_ByEndLine.count(5), 1u);
    // Compares addresses, not contents: the maps must be rebuilt over the new annotations, not
    // carried over with the source's pointers.
    EXPECT_EQ(copy.m_ByStartLine.find(5)->second, copy.m_Annotations[1]);
    EXPECT_EQ(copy.m_ByEndLine.find(5)->second, copy.m_Annotations[0]);

    EXPECT_TRUE(copy.m_DocLevelIssues.empty());
    EXPECT_TRUE(copy.m_DocLevelNotes.empty());
    EXPECT_TRUE(copy.m_KeyFacts.empty());
    EXPECT_EQ(copy.m_pCustPropDefs, nullptr);
}

TEST(PtfData, ResetKeepsDocumentLevelIssuesAndNotes) {
    auto data = filled();
    data->Reset();
    EXPECT_TRUE(data->m_Annotations.empty());
    EXPECT_TRUE(data->m_ByStartLine.empty());
    EXPECT_TRUE(data->m_ByEndLine.empty());
    EXPECT_TRUE(data->m_Summaries.empty());
    EXPECT_TRUE(data->m_ActiveIssues.empty());
    EXPECT_TRUE(data->m_DesignationTypes.empty());
    EXPECT_TRUE(data->m_Designations.empty());
    // Key facts are emptied, unlike the document-level issues and notes.
    EXPECT_TRUE(data->m_KeyFacts.empty());
    ASSERT_EQ(data->m_DocLevelNotes.size(), 1u);
    EXPECT_EQ(data->m_DocLevelNotes[0].m_sAuthor, "author");
    EXPECT_EQ(data->m_DocLevelNotes[0].m_nModifiedStatus, 1);
    EXPECT_EQ(data->m_DocLevelIssues, (std::vector<std::string>{"issue"}));
    EXPECT_EQ(data->GetFirstAnnotation(), nullptr);
}

TEST(PtfData, SetLinePositionUpdatesStartsAndEndsOnTheLine) {
    auto data = filled();
    // Line 5 is where the first annotation ends and the second starts.
    data->SetLinePosition(5, 2, 10, false);
    // With the last argument false the stored line is one past the slot given, 10 + 1.
    EXPECT_EQ(data->m_Annotations[0]->m_nEndLine, 11);
    EXPECT_EQ(data->m_Annotations[0]->m_nEndPageIndex, 2);
    EXPECT_EQ(data->m_Annotations[0]->m_nStartLine, 0);
    EXPECT_EQ(data->m_Annotations[1]->m_nStartLine, 11);
    EXPECT_EQ(data->m_Annotations[1]->m_nStartPageIndex, 2);
    EXPECT_EQ(data->m_Annotations[1]->m_nEndLine, 0);

    // A continuation line keeps the slot; one annotation may take both ends.
    auto* single = annotation(20, 20, "one line");
    data->AddAnnotation(single);
    data->SetLinePosition(20, 4, 6, true);
    // With the last argument true the slot is stored as given, 6.
    EXPECT_EQ(single->m_nStartLine, 6);
    EXPECT_EQ(single->m_nEndLine, 6);
    EXPECT_EQ(single->m_nStartPageIndex, 4);
    EXPECT_EQ(single->m_nEndPageIndex, 4);
}

TEST(PtfData, ShiftLineOffsetsMovesStartAndEndCharacters) {
    auto data = filled();
    data->ShiftLineOffsets(5, 3);
    EXPECT_EQ(data->m_Annotations[0]->m_nEndChar, 3);
    EXPECT_EQ(data->m_Annotations[0]->m_nStartChar, 0);
    EXPECT_EQ(data->m_Annotations[1]->m_nStartChar, 3);
    EXPECT_EQ(data->m_Annotations[1]->m_nEndChar, 0);
    // The shift is added without a floor at zero: 0 - 2 gives -2.
    data->ShiftLineOffsets(9, -2);
    EXPECT_EQ(data->m_Annotations[1]->m_nEndChar, -2);
}

TEST(PtfData, WalksAnnotationsInOrderAdded) {
    auto data = filled();
    EXPECT_EQ(data->GetFirstAnnotation()->m_sNote, "first");
    // The container itself remembers the place in the walk. GetFirstAnnotation sets it back to the
    // start, so two walks over one object can't be interleaved.
    EXPECT_EQ(data->GetNextAnnotation()->m_sNote, "second");
    EXPECT_EQ(data->GetNextAnnotation(), nullptr);
    EXPECT_EQ(data->GetFirstAnnotation()->m_sNote, "first");
}
