/*
 * Checks how the case data of a binder document ends up in the record that the import fills. Each
 * test builds a document as text, runs it through the fixture's Convert and then inspects the
 * fixture's data. One test covers a full sample of the sections, one runs a table of small edge
 * cases, and one attaches a recording host object to see when custom properties are checked. The
 * record is shared by the conversions within a test, so later checks rely on each conversion
 * starting it afresh.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "bundle/model/ItemDataGroupDlgFn.h"
#include "foundation/xml/XmlNode.h"
#include "importlib/readers/xml/tests/XmlImportFixture.h"
#include "transcript/auxdata/TxOleDate.h"

using namespace xmltest;

namespace {

// The expected date value for the given fields. A date that cannot be built is reported as a
// failure of the calling test, so a slip in an expected date does not quietly pass as 0.
double Ole(int year, int month, int day, int hour = 0, int minute = 0) {
    double date = 0;
    EXPECT_TRUE(CTxOleDate::FromFields(year, month, day, hour, minute, 0, date));
    return date;
}

// Wraps the case data in a binder document with the same small transcript each time, so that line
// IDs used in the case data, such as Line102, have lines to refer to.
TranscriptXmlLayout Binder(const std::string& caseData) {
    TranscriptXmlLayout gen;
    gen.kind = DocKind::Binder;
    gen.caseData = caseData;
    AddSimplePages(gen, 2, 5);
    return gen;
}

// Empty structure, issue and annotation lists. Inputs about another section are appended to them;
// inputs that fill issues or annotations write all three out instead.
const std::string kRequired = "<StructureEntries/><Issues/><Annotations/>";

// The host's custom-property definitions as far as the reader uses them.
struct RecordingDefinitions : ICustPropDefCollection {
    // What the check reports back to the reader; a test sets it to false to play a host that
    // refuses.
    bool answer = true;
    int calls = 0;
    XMLDoc* document = nullptr;
    std::string rootName;
    bool LoadDefinitions(const char*) override { return true; }
    bool CheckCustomProperties(XMLDoc& doc, CXmlNode& root) override {
        ++calls;
        // Kept only so that a test can compare the address.
        document = &doc;
        rootName = XMLDoc::GetNodeName(root.GetNode());
        return answer;
    }
    std::vector<SDefinition> GetDefinitions() override { return {}; }
    std::vector<SMessage> StoreValue(CDataImportData&, unsigned long, const char*, const char*) override {
        return {};
    }
};

}  // namespace

// The expected values mirror the fixture's SampleCaseData, so a change there has to be followed
// here.
TEST_F(XmlImportTest, EveryKindOfCaseDataIsRead) {
    ASSERT_TRUE(Convert(Binder(SampleCaseData())));

    // Sizes are asserted rather than expected, since indexing a shorter list would read out of
    // bounds.
    ASSERT_EQ(data.m_ActiveIssues.size(), 2u);
    EXPECT_EQ(data.m_ActiveIssues[0].m_nNumber, 12u);
    EXPECT_EQ(data.m_ActiveIssues[0].m_sName, "Damages");
    EXPECT_EQ(data.m_ActiveIssues[0].m_sColor, "255");
    EXPECT_EQ(data.m_ActiveIssues[0].m_sNumbering, "A.1");
    EXPECT_EQ(data.m_ActiveIssues[1].m_nNumber, 3u);
    EXPECT_EQ(data.m_ActiveIssues[1].m_sName, "");

    ASSERT_EQ(data.m_Annotations.size(), 2u);
    const _annotationElement& ranged = *data.m_Annotations[0];
    EXPECT_EQ(ranged.m_bFollowUp, 1);
    // Status 0 goes with a usable date, here a real leap day, and 1 with a missing or impossible
    // one.
    EXPECT_EQ(ranged.m_nDateStatus, 0);
    EXPECT_EQ(ranged.m_dtDateTime, Ole(2004, 2, 29));
    // The range crosses a page boundary, so start and end must each be resolved against their own
    // page.
    EXPECT_EQ(ranged.m_nStartPageIndex, 0);
    EXPECT_EQ(ranged.m_nStartLine, 3);
    EXPECT_EQ(ranged.m_nStartChar, 4);
    EXPECT_EQ(ranged.m_nEndPageIndex, 1);
    EXPECT_EQ(ranged.m_nEndLine, 5);
    EXPECT_EQ(ranged.m_nEndChar, 9);
    // The order 12, 3 shows that the references are not sorted by number; both match an active
    // issue above.
    EXPECT_EQ(ranged.m_Issues, (std::vector<std::int32_t>{12, 3}));
    EXPECT_EQ(ranged.m_sNote, "First\r\nsecond");
    EXPECT_EQ(ranged.m_sAttachment, "C:\\docs\\a.pdf");
    EXPECT_EQ(ranged.m_bHasVideo, 1);
    EXPECT_EQ(ranged.m_nBeginSource, 1);
    EXPECT_EQ(ranged.m_nBeginPosition, 1500);
    EXPECT_EQ(ranged.m_nEndSource, 2);
    EXPECT_EQ(ranged.m_nEndPosition, 99);
    EXPECT_EQ(ranged.m_bQuickMark, 0);
    // An annotation placed by page, line and character leaves the absolute line at 0. The quick
    // mark below is the opposite case: an absolute line and no start line.
    EXPECT_EQ(ranged.m_nStartAbsLine, 0);
    const _annotationElement& mark = *data.m_Annotations[1];
    EXPECT_EQ(mark.m_bFollowUp, 0);
    EXPECT_EQ(mark.m_bQuickMark, 1);
    EXPECT_EQ(mark.m_nStartAbsLine, 17);
    // The mark sits on a single line, so start and end hold the same absolute line.
    EXPECT_EQ(mark.m_nEndAbsLine, 17);
    // 30 February 2001 does not exist.
    EXPECT_EQ(mark.m_nDateStatus, 1);
    EXPECT_EQ(mark.m_bHasVideo, 0);
    // Without video these fields hold -1, not the 0 that a missing attribute of a present Video
    // element gives.
    EXPECT_EQ(mark.m_nBeginSource, -1);
    EXPECT_EQ(mark.m_nEndPosition, -1);
    EXPECT_EQ(mark.m_nStartLine, 0);
    EXPECT_TRUE(mark.m_Issues.empty());
    // The record also indexes annotations by absolute start line, and the quick mark must be found
    // under 17.
    EXPECT_EQ(data.m_ByStartLine.count(17), 1u);

    ASSERT_EQ(data.m_Summaries.size(), 1u);
    EXPECT_EQ(data.m_Summaries[0]->m_sSubject, "Liability");
    EXPECT_EQ(data.m_Summaries[0]->m_sText, "Admits fault");
    EXPECT_EQ(data.m_Summaries[0]->m_nStartPage, 0);
    EXPECT_EQ(data.m_Summaries[0]->m_nStartLine, 2);
    EXPECT_EQ(data.m_Summaries[0]->m_nEndPage, 1);
    EXPECT_EQ(data.m_Summaries[0]->m_nEndLine, 3);

    EXPECT_EQ(data.m_DocLevelIssues, std::vector<std::string>{"Credibility"});
    ASSERT_EQ(data.m_DocLevelNotes.size(), 1u);
    const docLeveItemNote& note = data.m_DocLevelNotes[0];
    EXPECT_EQ(note.m_sText, "Check this");
    EXPECT_EQ(note.m_sAuthor, "kim");
    EXPECT_EQ(note.m_nCreatedStatus, 0);
    EXPECT_EQ(note.m_dtCreated, Ole(2005, 3, 4, 9, 7));
    // Month 13.
    EXPECT_EQ(note.m_nModifiedStatus, 1);

    ASSERT_EQ(data.m_DesignationTypes.size(), 2u);
    EXPECT_EQ(data.m_DesignationTypes[0].m_nId, 2);
    EXPECT_EQ(data.m_DesignationTypes[0].m_nPattern, 3);
    EXPECT_EQ(data.m_DesignationTypes[0].m_nColor, 65280);
    EXPECT_EQ(data.m_DesignationTypes[0].m_nOrder, 4);
    EXPECT_EQ(data.m_DesignationTypes[0].m_sName, "Plaintiff");
    EXPECT_EQ(data.m_DesignationTypes[1].m_nId, 5);
    EXPECT_EQ(data.m_DesignationTypes[1].m_nOrder, 1);
    EXPECT_EQ(data.m_DesignationTypes[1].m_sName, "Defense");
    ASSERT_EQ(data.m_Designations.size(), 1u);
    const SPtfDesignation& designation = data.m_Designations[0];
    EXPECT_EQ(designation.m_nId, 7);
    EXPECT_EQ(designation.m_nTypeId, 2);
    EXPECT_EQ(designation.m_nLocationStart, 101);
    EXPECT_EQ(designation.m_nLocationEnd, 210);
    // The display range 102 to 209 differs from the location range 101 to 210 at both ends, so a
    // mix-up of the two pairs would show.
    EXPECT_EQ(designation.m_nDisplayStart, 102);
    EXPECT_EQ(designation.m_nDisplayEnd, 209);
    EXPECT_EQ(designation.m_nVideoBeginSource, 1);
    EXPECT_EQ(designation.m_nVideoBeginPosition, 500);
    EXPECT_EQ(designation.m_nVideoEndSource, 1);
    EXPECT_EQ(designation.m_nVideoEndPosition, 900);
    EXPECT_EQ(designation.m_sNotes, "Read at trial");

    ASSERT_EQ(data.m_KeyFacts.size(), 1u);
    EXPECT_EQ(data.m_KeyFacts[0].m_nId, 7);
    EXPECT_EQ(data.m_KeyFacts[0].m_sTitle, "Signed the lease");

    // A second reader on the same record starts from an empty record.
    ASSERT_TRUE(Convert(Binder(kRequired)));
    // Leftovers from the full sample would show here, because the second document has none of
    // these entries.
    EXPECT_TRUE(data.m_ActiveIssues.empty());
    EXPECT_TRUE(data.m_Annotations.empty());
    EXPECT_TRUE(data.m_KeyFacts.empty());
}

TEST_F(XmlImportTest, CaseDataEdges) {
    struct Row {
        const char* name;
        std::string caseData;
        std::function<void(CPtfData&)> check;
    } const rows[] = {
        {"note clean-up: two line feeds and each <BR/> become CR LF",
         "<StructureEntries/><Issues/><Annotations><Annotation><Comment>one\n\ntwo&lt;BR/&gt;three\nfour"
         "</Comment></Annotation></Annotations>",
         [](CPtfData& d) {
             ASSERT_EQ(d.m_Annotations.size(), 1u);
             // The lone line feed before "four" stays, as only pairs are replaced. The escaped
             // angle brackets in the input make the break part of the comment's text rather than a
             // child element.
             EXPECT_EQ(d.m_Annotations[0]->m_sNote, "one\r\ntwo\r\nthree\nfour");
         }},
        {"the follow-up flag in any case; short ids count 0; a video attribute missing counts 0",
         "<StructureEntries/><Issues><Issue ID=\"Is\">Short</Issue></Issues><Annotations>"
         "<Annotation FollowUpFlag=\"yes\"><IssueList><IssueID IDREF=\"Iss\"/><IssueID IDREF=\"Iss7x\"/>"
         "</IssueList><Video BeginSourceIndex=\"3\"/></Annotation></Annotations>",
         [](CPtfData& d) {
             ASSERT_EQ(d.m_ActiveIssues.size(), 1u);
             // The number starts after a three-character prefix, so "Is" is too short to hold one.
             EXPECT_EQ(d.m_ActiveIssues[0].m_nNumber, 0u);
             ASSERT_EQ(d.m_Annotations.size(), 1u);
             EXPECT_EQ(d.m_Annotations[0]->m_bFollowUp, 1);
             // "Iss" has nothing after its prefix and gives 0; "Iss7x" gives 7, because reading
             // stops at the first character that is not a digit.
             EXPECT_EQ(d.m_Annotations[0]->m_Issues, (std::vector<std::int32_t>{0, 7}));
             EXPECT_EQ(d.m_Annotations[0]->m_nBeginSource, 3);
             EXPECT_EQ(d.m_Annotations[0]->m_nEndSource, 0);
             // No DateTime: no date.
             EXPECT_EQ(d.m_Annotations[0]->m_nDateStatus, 1);
         }},
        {"designations without designation types are not read",
         kRequired + "<Designations><Designation ID=\"Des001\" TypeID=\"1\"/></Designations>",
         [](CPtfData& d) { EXPECT_TRUE(d.m_Designations.empty()); }},
        {"a summary without subject and without an end location",
         kRequired + "<Summaries><Summary><SummaryText>  a\n\nb  </SummaryText><SummaryRange>"
                     "<StartLocation LineID=\"Line102\"/></SummaryRange></Summary></Summaries>",
         [](CPtfData& d) {
             ASSERT_EQ(d.m_Summaries.size(), 1u);
             EXPECT_EQ(d.m_Summaries[0]->m_sSubject, "");
             // The blanks around the text go, while the pair of line feeds inside becomes one CR
             // LF.
             EXPECT_EQ(d.m_Summaries[0]->m_sText, "a\r\nb");
             EXPECT_EQ(d.m_Summaries[0]->m_nStartPage, 1);
             EXPECT_EQ(d.m_Summaries[0]->m_nStartLine, 3);
             // With no end location both end fields hold 0, although the start was resolved.
             EXPECT_EQ(d.m_Summaries[0]->m_nEndPage, 0);
             EXPECT_EQ(d.m_Summaries[0]->m_nEndLine, 0);
         }},
        {"note dates with fewer numbers count the missing ones 0",
         kRequired + "<DocLevelNotes><Note CreateDate=\"2005-3-4\" ModifyDate=\"\">n</Note></DocLevelNotes>",
         [](CPtfData& d) {
             ASSERT_EQ(d.m_DocLevelNotes.size(), 1u);
             EXPECT_EQ(d.m_DocLevelNotes[0].m_nCreatedStatus, 0);
             // Year, month and day are read and the hour and minute count as 0, so the result is
             // midnight. The empty ModifyDate gives no date at all.
             EXPECT_EQ(d.m_DocLevelNotes[0].m_dtCreated, Ole(2005, 3, 4));
             EXPECT_EQ(d.m_DocLevelNotes[0].m_nModifiedStatus, 1);
             EXPECT_EQ(d.m_DocLevelNotes[0].m_sAuthor, "");
         }},
        {"the second and the tenth issue of a list",
         [] {
             // Built by a lambda that is called on the spot. The IDs run from Iss101 to Iss110
             // with the names I1 to I10, so index 1 must give 102 and index 9 must give 110.
             std::string issues = "<StructureEntries/><Issues>";
             for (int i = 1; i <= 10; ++i)
                 issues +=
                     "<Issue ID=\"Iss" + std::to_string(100 + i) + "\">I" + std::to_string(i) + "</Issue>";
             return issues + "</Issues><Annotations/>";
         }(),
         [](CPtfData& d) {
             ASSERT_EQ(d.m_ActiveIssues.size(), 10u);
             EXPECT_EQ(d.m_ActiveIssues[1].m_nNumber, 102u);
             EXPECT_EQ(d.m_ActiveIssues[9].m_nNumber, 110u);
             EXPECT_EQ(d.m_ActiveIssues[9].m_sName, "I10");
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A failed conversion ends the whole test and leaves the later rows unrun, while a fatal
        // check inside a row's function only leaves that function.
        ASSERT_TRUE(Convert(Binder(row.caseData)));
        row.check(data);
    }
}

TEST_F(XmlImportTest, CustomPropertiesAreCheckedByTheHost) {
    RecordingDefinitions definitions;
    const std::string caseData = kRequired + "<KeyFacts><KeyFact ID=\"1\" Title=\"t\"/></KeyFacts>";
    {
        SCOPED_TRACE("accepted");
        data.m_pCustPropDefs = &definitions;
        ASSERT_TRUE(Convert(Binder(caseData)));
        EXPECT_EQ(definitions.calls, 1);
        // The reader is itself the XML document, so the host receives that same object, with the
        // document element as root.
        EXPECT_EQ(definitions.document, reader.get());
        EXPECT_EQ(definitions.rootName, "BinderTranscriptInfo");
        EXPECT_EQ(data.m_KeyFacts.size(), 1u);
    }
    {
        SCOPED_TRACE("refused: the conversion fails and the later steps do not run");
        definitions.answer = false;
        data.m_pCustPropDefs = &definitions;
        EXPECT_FALSE(Convert(Binder(caseData)));
        // The counter runs on through the blocks: 2 means that the host was asked once more and
        // its answer was what stopped the conversion.
        EXPECT_EQ(definitions.calls, 2);
        // Key facts are read after the check, so the one in this input must not arrive.
        EXPECT_TRUE(data.m_KeyFacts.empty());
    }
    {
        SCOPED_TRACE("a transcript document has no case data to check");
        TranscriptXmlLayout gen;
        AddSimplePages(gen, 1, 1);
        ASSERT_TRUE(Convert(gen));
        // Unchanged from the block before, so this conversion made no check.
        EXPECT_EQ(definitions.calls, 2);
    }
    // The record belongs to the fixture and outlives the local definitions, so the pointer must
    // not be left behind.
    data.m_pCustPropDefs = nullptr;
}
