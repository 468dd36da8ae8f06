/*
 * Pins down how CTxImportData behaves as a value: its defaults, what a copy or an assignment takes
 * over, and whether records survive being moved about in a vector. source() builds a filled
 * record, and the copy test then separates three kinds of member: those copied, those that stay
 * the target's own, and the aux data that both records share. Shorter tests cover the text
 * ItemExists looks for, the equality of summary lines and the dialog host that shows nothing.
 */
#include <gtest/gtest.h>

#include <vector>

#include "importlib/api/PtfData.h"
#include "importlib/api/TxImportData.h"
#include "transcript/auxdata/TXAuxData.h"

namespace {

// The values differ from the defaults, such as 12 pages against 1, so a field forgotten in a copy
// shows up.
CTxImportData source() {
    CTxImportData r;
    r.m_nOptions = CTxImportData::kReplaceText | CTxImportData::kImportDesignations;
    r.m_sPreparedFile = "prepared";
    r.m_sWorkFile1 = "work1";
    r.m_sWorkFile2 = "work2";
    r.m_sTranscriptGuid = "guid";
    r.m_sInputFile = "/in/depo.txt";
    r.m_sFileName = "depo.txt";
    r.m_sError = "err";
    r.m_eType = CTxImportData::eTxAscii;
    r.m_nPages = 12;
    r.m_Groups = {"g1", "g2"};
    r.m_Map1["a"] = "b";
    r.m_VideoSync["clip.mpg"].m_nMinutes = 3;
    r.m_pPtfData = new CPtfData;
    auto* a = new _annotationElement;
    // The note is read back through the copy once the source is gone.
    a->m_sNote = "kept";
    r.m_pPtfData->AddAnnotation(a);
    // Called for its side effect: it creates the aux data, so that the copy test has an object to
    // find shared.
    r.GetAuxData();
    return r;
}

}  // namespace

TEST(TxImportData, DefaultsAndOptionBits) {
    CTxImportData r;
    EXPECT_EQ(r.m_nOptions, 0u);
    EXPECT_EQ(r.m_eType, -1);
    EXPECT_EQ(r.m_nPages, 1);
    EXPECT_EQ(r.m_nLinesPerPage, 25);
    EXPECT_EQ(r.m_nFirstPage, 1);
    EXPECT_EQ(r.m_pPtfData, nullptr);
    EXPECT_FALSE(r.m_pAuxData);
    // The numeric values are pinned as well as the names, so renumbering an option bit fails here.
    EXPECT_EQ(CTxImportData::kAddToDesignations, 0x200u);
    EXPECT_EQ(CTxImportData::kIsUpdate, 0x10u);
}

TEST(TxImportData, CopyAndAssignment) {
    // One loop serves the copy constructor and the assignment operator. The third row assigns from
    // a record without portable data, so the target's own must give way to null.
    struct Case {
        const char* name;
        bool copyConstruct;
        bool sourceHasPtf;
    } const cases[] = {
        {"copy", true, true}, {"assign", false, true}, {"assign without portable data", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Kept on the heap so that the source can be destroyed before the target's portable data
        // is examined.
        auto src = std::make_unique<CTxImportData>(source());
        if (!c.sourceHasPtf) {
            delete src->m_pPtfData;
            // Without this the record would go into the assignment, and later its destruction,
            // with a pointer to freed memory.
            src->m_pPtfData = nullptr;
        }
        std::unique_ptr<CTxImportData> target;
        if (c.copyConstruct) {
            target = std::make_unique<CTxImportData>(*src);
        } else {
            target = std::make_unique<CTxImportData>();
            // The target starts with values of its own, which shows what an assignment keeps and
            // what it replaces: "mine" must survive, the group "old" must not.
            target->m_sPreparedFile = "mine";
            target->m_sTranscriptGuid = "my guid";
            target->m_pPtfData = new CPtfData;
            target->m_Groups = {"old"};
            *target = *src;
        }
        // The work files stay the target's: empty in a copy.
        EXPECT_EQ(target->m_sPreparedFile, c.copyConstruct ? "" : "mine");
        EXPECT_EQ(target->m_sWorkFile1, "");
        EXPECT_EQ(target->m_sWorkFile2, "");
        // The GUID is treated like the work files: it stays with its record and is empty in a new
        // copy.
        EXPECT_EQ(target->m_sTranscriptGuid, c.copyConstruct ? "" : "my guid");
        EXPECT_EQ(target->m_sInputFile, "/in/depo.txt");
        EXPECT_EQ(target->m_sError, "err");
        // The two option bits set in source(), combined.
        EXPECT_EQ(target->m_nOptions, 0x101u);
        EXPECT_EQ(target->m_eType, CTxImportData::eTxAscii);
        EXPECT_EQ(target->m_nPages, 12);
        EXPECT_EQ(target->m_Groups, (std::list<std::string>{"g1", "g2"}));
        EXPECT_EQ(target->m_Map1.at("a"), "b");
        EXPECT_EQ(target->m_VideoSync.at("clip.mpg").m_nMinutes, 3);
        // The aux data is shared.
        EXPECT_EQ(target->m_pAuxData, src->m_pAuxData);
        const CPtfData* sourcePtf = src->m_pPtfData;
        // With the source destroyed, reading the annotation below works only if the target has a
        // deep copy; a copied pointer would lead to freed memory.
        src.reset();
        if (c.sourceHasPtf) {
            ASSERT_NE(target->m_pPtfData, nullptr);
            EXPECT_NE(target->m_pPtfData, sourcePtf);
            EXPECT_EQ(target->m_pPtfData->GetFirstAnnotation()->m_sNote, "kept");
        } else {
            EXPECT_EQ(target->m_pPtfData, nullptr);
        }
    }
}

TEST(TxImportData, SelfAssignmentAndVectorGrowthKeepRecords) {
    std::vector<CTxImportData> records;
    for (int i = 0; i < 10; ++i) {
        // No space is reserved, so the vector relocates its earlier records as it grows, and each
        // has to come through with its own name and portable data.
        records.emplace_back();
        records.back().m_sInputFile = "file" + std::to_string(i);
        records.back().m_pPtfData = new CPtfData;
    }
    // Taken after the loop, because growth would invalidate a reference. Both names refer to one
    // record, so an assignment that released its data before copying would destroy what it is
    // about to read.
    CTxImportData& tenth = records[9];
    const CTxImportData& same = records[9];
    tenth = same;
    EXPECT_EQ(records[1].m_sInputFile, "file1");
    EXPECT_EQ(records[9].m_sInputFile, "file9");
    EXPECT_NE(records[1].m_pPtfData, records[9].m_pPtfData);
}

TEST(TxImportData, AuxDataIsMadeOnce) {
    CTxImportData r;
    CTXAuxData& first = r.GetAuxData();
    // Compares addresses: a second call has to return the same object, not an equal new one.
    EXPECT_EQ(&r.GetAuxData(), &first);
}

TEST(TxImportData, ItemExistsComparesTheWholeText) {
    // A trailing blank or one missing letter is enough to fail, so neither a prefix match nor
    // trimming would pass.
    for (const auto& [answer, exists] : std::vector<std::pair<std::string, bool>>{
             {"ADDITEMEXISTS", true}, {"ADDITEMEXISTS ", false}, {"ADDITEMEXIST", false}, {"", false}}) {
        CTxImportData r;
        r.m_sError = answer;
        EXPECT_EQ(r.ItemExists(), exists) << answer;
    }
}

TEST(TxImportData, SummaryLinesEqualWhenAllFieldsAre) {
    const sMultiSummary a{"Title", "/t.ptx", 1, 10, 25};
    // Each unequal line below differs from this one in a single field, so no other difference can
    // hide a field that the comparison skips.
    EXPECT_TRUE(a == (sMultiSummary{"Title", "/t.ptx", 1, 10, 25}));
    EXPECT_FALSE(a == (sMultiSummary{"Title", "/t.ptx", 1, 10, 26}));
    EXPECT_FALSE(a == (sMultiSummary{"Title", "/u.ptx", 1, 10, 25}));
    EXPECT_FALSE(a == (sMultiSummary{"Title", "/t.ptx", 2, 10, 25}));
}

TEST(ItemDataGroupDlgFn, TheEmptyHostAnswersCancelAndUnavailable) {
    CNoItemDataGroupDlgFn none;
    IItemDataGroupDlgFn& fn = none;
    std::list<std::string> groups;
    bool chosen = false;
    // Called through the interface, as a caller would. The result is 2 and the flag stays as it
    // was set, so the caller sees a dialog in which nothing was chosen.
    EXPECT_EQ(fn.ShowGroupDialog(1, 2, "Transcript", groups, chosen, nullptr), 2);
    EXPECT_FALSE(fn.IsAvailable());
    EXPECT_FALSE(chosen);
}
