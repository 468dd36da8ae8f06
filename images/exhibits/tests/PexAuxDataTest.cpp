/*
 * Exercises the in-memory record behind auxdata.xml apart from its XML form: defaults, copying,
 * setters, added notes and issues, GUIDs, and the rule that joins OCR elements into text. Much of
 * it concerns ownership, because the record holds its pages and annotations through pointers and
 * annotations point at issues of the same record. A copy must therefore duplicate the entries and
 * redirect those references to its own issues.
 */
#include <gtest/gtest.h>

#include <memory>
#include <regex>

#include "images/exhibits/OcrElementText.h"
#include "images/exhibits/tests/PexTestSupport.h"
#include "transcript/text/TranscriptPoint.h"

using pextest::fullRecord;

TEST(PexAuxData, DefaultsOfRecordAndItems) {
    const CPexAuxData r;
    EXPECT_EQ(r.m_nDataType, CPexAuxData::kDocument);
    EXPECT_TRUE(r.m_bIsImage);
    EXPECT_FALSE(r.m_bHasDate);
    EXPECT_FALSE(r.m_Date.IsValid());
    EXPECT_EQ(r.m_Date.GetValue(), 0.0);
    EXPECT_FALSE(r.m_VZRequestDate.IsValid());
    EXPECT_EQ(r.m_dwVZValdicId, 0u);
    EXPECT_EQ(r.GetPageEntryCount(), 0u);
    const CPexAuxDataPage page;
    // -1 marks a number or coordinate not yet given, while the page count starts at 1, so an
    // untouched entry still counts as one page.
    EXPECT_EQ(page.m_nNumber, -1);
    EXPECT_EQ(page.m_nPages, 1);
    EXPECT_EQ(page.m_nNativeDPI, 0);
    const CPexAuxDataAnnotation annotation;
    EXPECT_EQ(annotation.m_nPage, -1);
    EXPECT_EQ(annotation.m_nY2, -1);
    // Unlike the record's own dates, which start invalid, a new annotation already carries a valid
    // date.
    EXPECT_TRUE(annotation.m_Date.IsValid());
    const CAddFilePEX add;
    EXPECT_EQ(add.m_nPages, 1);
    EXPECT_EQ(add.m_pNext, nullptr);
}

// The exhibit's link point packs page, line and position into 16, 8 and 8 bits; this is not
// the layout of the transcript's own points.
TEST(PexAuxData, LinkPointLayout) {
    EXPECT_EQ(CPexAuxDataTxLinkPoint().GetPacked(), 0x10000u);
    EXPECT_EQ(CPexAuxDataTxLinkPoint().GetLine(), 1u);
    const CPexAuxDataTxLinkPoint point(0x1234, 0x56, 0x78);
    EXPECT_EQ(point.GetPacked(), 0x78561234u);
    EXPECT_EQ(point.GetPage(), 0x1234u);
    EXPECT_EQ(point.GetLine(), 0x56u);
    EXPECT_EQ(point.GetPos(), 0x78u);
    // The transcript's own point keeps the page high and the position low.
    EXPECT_EQ(CTranscriptPoint(0x1234, 0x56, 0x78).GetValue(), 0x12345678u);
    EXPECT_NE(CTranscriptPoint(0x1234, 0x56, 0x78).GetValue(), point.GetPacked());
    // Values wider than their field are cut to it, never spilling into the next one.
    EXPECT_EQ(CPexAuxDataTxLinkPoint(0x12345, 0x1FF, 0).GetPacked(), 0x00FF2345u);
}

TEST(PexAuxData, DeepCopyOutlivesItsSource) {
    auto source = std::make_unique<CPexAuxData>(fullRecord());
    CPexAuxData copy;
    copy = *source;
    const CPexAuxData expected = fullRecord();
    // The source is destroyed before the comparison, so a copy that still shared entries or issue
    // pointers with it would be reading freed memory.
    source.reset();
    pextest::expectSameRecord(copy, expected);
    // The annotation's references name the copy's own issues.
    ASSERT_EQ(copy.m_Annotations[0]->m_Issues.size(), 2u);
    // The annotation lists issue 1 before issue 0, so a copy that refilled the references in plain
    // issue order would fail here. The copy constructor must redirect them in the same way as
    // assignment.
    EXPECT_EQ(copy.m_Annotations[0]->m_Issues[0], &copy.m_Issues.at(1));
    EXPECT_EQ(copy.m_Annotations[0]->m_Issues[1], &copy.m_Issues.at(0));

    const CPexAuxData constructed(expected);
    EXPECT_EQ(constructed.m_Annotations[0]->m_Issues[0], &constructed.m_Issues.at(1));
}

TEST(PexAuxData, AssignmentReplacesEveryEntry) {
    CPexAuxData target = fullRecord();
    CPexAuxData one;
    auto page = std::make_unique<CPexAuxDataPage>();
    page->m_nPages = 5;
    one.m_Pages.push_back(std::move(page));
    // The target starts out full, so its old entries must go and not be added to. The differing
    // page pointers below show that the entry itself was duplicated.
    target = one;
    ASSERT_EQ(target.GetPageEntryCount(), 1u);
    EXPECT_EQ(target.m_Pages[0]->m_nPages, 5);
    EXPECT_NE(target.m_Pages[0].get(), one.m_Pages[0].get());
    EXPECT_TRUE(target.m_Annotations.empty());
    EXPECT_TRUE(target.m_Issues.empty());
    EXPECT_TRUE(target.m_KeyFacts.empty());
}

TEST(PexAuxData, CopyFromTakesTheCoreMetadataOnly) {
    const CPexAuxData source = fullRecord();
    CPexAuxData target;
    // These two values lie outside what CopyFrom transfers and must survive it, whereas full
    // assignment would replace them.
    target.m_strVZDatabase = "kept";
    target.m_KeyFacts = {{1, "kept"}};
    target.CopyFrom(source);
    EXPECT_EQ(target.m_strGUID, source.m_strGUID);
    EXPECT_EQ(target.m_strName, source.m_strName);
    EXPECT_EQ(target.m_strCustodian, source.m_strCustodian);
    EXPECT_EQ(target.m_strExhibitNumber, source.m_strExhibitNumber);
    EXPECT_EQ(target.m_nDataType, CPexAuxData::kPleading);
    EXPECT_EQ(target.m_Date, source.m_Date);
    EXPECT_TRUE(target.m_bHasDate);
    EXPECT_TRUE(target.m_bDatesTimeSet);
    EXPECT_EQ(target.m_dwAuxDataVersion, 3u);
    EXPECT_FALSE(target.m_bIsVantor);
    EXPECT_EQ(target.m_strVZDatabase, "kept");
    EXPECT_TRUE(target.m_Pages.empty());
    EXPECT_FALSE(target.m_bHasOcr);
    EXPECT_TRUE(target.m_Notes.empty());
    EXPECT_EQ(target.GetKeyFacts().size(), 1u);
}

TEST(PexAuxData, DateSetters) {
    CPexAuxData r;
    const OleDateTime valid = OleDateTime::FromFields(2020, 5, 6, 7, 8, 9);
    // The date holds a number but is marked invalid: the setter must go by the status, not the
    // value. A valid date is set first so that the clearing can be seen.
    const OleDateTime invalid(3.5, OleDateTime::invalid);
    r.SetDate(&valid);
    EXPECT_TRUE(r.m_bHasDate);
    EXPECT_EQ(r.m_Date, valid);
    r.SetDate(&invalid);
    EXPECT_FALSE(r.m_bHasDate);
    EXPECT_FALSE(r.m_Date.IsValid());
    r.SetVZRequestDate(&valid);
    r.SetVZRequestDate(nullptr);
    EXPECT_FALSE(r.m_bHasVZRequestDate);
    EXPECT_FALSE(r.m_VZRequestDate.IsValid());
    r.SetVZValdicUpdateDate(&valid);
    EXPECT_TRUE(r.m_bHasVZValdicUpdateDate);
    EXPECT_EQ(r.m_VZValdicUpdateDate, valid);
}

TEST(PexAuxData, MemberFileSetters) {
    CPexAuxData r;
    CPexAuxDataFile file;
    file.m_strID = "ID";
    file.m_strName = "OCR.xml";
    r.SetOcrFile(&file);
    EXPECT_TRUE(r.m_bHasOcr);
    r.SetOcrFile(nullptr);
    EXPECT_FALSE(r.m_bHasOcr);
    // Clearing the OCR or PageML entry resets the flag and leaves the old ID and name behind, so
    // code must test the flag before using them. Clearing the RTF entry, further down, empties its
    // texts as well.
    EXPECT_EQ(r.m_OcrFile.m_strName, "OCR.xml");  // the texts stay
    r.SetPageMLFile(&file);
    r.ClearPageMLFile();
    EXPECT_FALSE(r.m_bHasPageML);
    EXPECT_EQ(r.m_PageMLFile.m_strID, "ID");
    r.SetRtfFile(&file);
    EXPECT_TRUE(r.m_bHasRtf);
    r.SetRtfFile(nullptr);
    EXPECT_FALSE(r.m_bHasRtf);
    EXPECT_TRUE(r.m_RtfFile.m_strID.empty());
    EXPECT_TRUE(r.m_RtfFile.m_strName.empty());
}

TEST(PexAuxData, AddedNotesAndIssuesAreKeptInOrder) {
    CPexAuxData r;
    r.AddDocLevelIssue("");
    r.AddDocLevelNote("");
    EXPECT_TRUE(r.m_DocLevelIssues.empty());
    EXPECT_TRUE(r.m_Notes.empty());

    // New notes must come after the one already stored under 4, so their keys cannot simply start
    // at 0 or follow the number of notes.
    r.m_Notes[4].m_strText = "read from a file";
    r.AddDocLevelNote("first");
    r.AddDocLevelNote("second");
    ASSERT_EQ(r.m_Notes.size(), 3u);
    auto it = r.m_Notes.begin();
    EXPECT_EQ(it->second.m_strText, "read from a file");
    EXPECT_EQ((++it)->second.m_strText, "first");
    EXPECT_TRUE(it->second.m_Created.IsValid());
    // One time value has to serve both fields; two readings of the clock could differ.
    EXPECT_EQ(it->second.m_Created, it->second.m_Modified);
    EXPECT_TRUE(it->second.m_strAuthor.empty());
    EXPECT_EQ((++it)->second.m_strText, "second");
}

TEST(PexAuxData, NewGuidTextForm) {
    std::string a, b;
    CPexAuxData::NewGUID(a);
    CPexAuxData::NewGUID(b);
    // regex_match covers the whole string, so braces or lower-case digits would fail.
    EXPECT_TRUE(
        std::regex_match(a, std::regex("[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}")))
        << a;
    EXPECT_NE(a, b);
}

// A word gets a space before it unless the text is still empty; punctuation is joined directly. A
// line break adds CR LF and ignores its own text, and the next word still gets its space, which
// gives "\r\n C". The unknown type 9 adds nothing.
TEST(OcrElementText, AppendRule) {
    std::string text;
    AppendOcrElementText(OCR_ELEMENT_WORD, "A", text);
    EXPECT_EQ(text, "A");  // no space before the first word
    AppendOcrElementText(OCR_ELEMENT_PUNCTUATION, "P", text);
    AppendOcrElementText(OCR_ELEMENT_WORD, "B", text);
    AppendOcrElementText(OCR_ELEMENT_LINE_BREAK, "ignored", text);
    AppendOcrElementText(OCR_ELEMENT_WORD, "C", text);
    AppendOcrElementText(9, "X", text);
    EXPECT_EQ(text, "AP B\r\n C");
}
