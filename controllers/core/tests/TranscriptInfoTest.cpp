/*
 * Checks the transcript summary and the controller that announces transcript events. A summary is
 * filled from a transcript's auxiliary data, copied to a bundle record and read back from one, and
 * the tests follow dates, flags, party and type name along that path. The last test subscribes a
 * recorder to the event system, fires a deletion through the shared controller and checks what
 * arrived.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "bundle/manager/PubBundleTxEvent.h"
#include "bundle/model/PubBundleTranscript.h"
#include "controllers/core/TranscriptInfo.h"
#include "foundation/text/GuidText.h"
#include "transcript/auxdata/TXAuxData.h"

namespace {

std::unique_ptr<CTXAuxData> sampleAux() {
    auto aux = std::make_unique<CTXAuxData>();
    aux->m_strTxTitle = "Deposition of Jane Roe";
    // 0x300 sets both party bits, 0x100 for the plaintiff and 0x200 for the defense, so the test
    // can show which of them wins.
    aux->m_dwStatus = 0x300 | CTXAuxData::kStatusDraft | CTXAuxData::kStatusSigned;
    aux->m_dwTxType = 3;
    // The date is packed as year, month and day from the high word down, and the time below as
    // hour and minute: 14 * 256 + 30 = 3614 stands for 14:30.
    aux->m_dwTxDate = (2014u << 16) | (3u << 8) | 5u;
    aux->m_wTxCode = (14 << 8) | 30;
    aux->m_strWitness = "Jane Roe";
    aux->m_strInterviewer = "A. Examiner";
    aux->m_strVolume = "II";
    aux->m_strDefendant = "Jones";
    aux->m_strPlaintiff = "Smith";
    aux->m_strCaseNumber = "14-CV-7";
    aux->m_strDocLevelNote = "<WITNESS> was sworn.";
    GuidFromString("ABCDEF01-2345-6789-ABCD-EF0123456789", aux->m_guidTx);
    return aux;
}

}  // namespace

TEST(PubTranscriptInfo, FilledFromAuxData) {
    auto aux = sampleAux();
    CPubTranscriptInfo info;
    // A value set beforehand shows that a party bit in the status replaces what was there.
    info.m_strParty = "kept";
    info.SetFromAuxData(*aux);
    EXPECT_EQ(info.GetTitle(), "Deposition of Jane Roe");
    EXPECT_TRUE(info.m_bDraft);
    EXPECT_TRUE(info.m_bSigned);
    EXPECT_FALSE(info.m_bMediaPresent);
    EXPECT_EQ(info.m_nType, 3);
    EXPECT_EQ(info.GetTypeName(), "expert witness");
    EXPECT_EQ(info.m_dwTime, (14u << 8) | 30u);
    EXPECT_EQ(info.GetComment(), "Jane Roe was sworn.");  // field tags filled in
    EXPECT_EQ(info.GetWitness(), "Jane Roe");
    EXPECT_EQ(info.GetTakingAttorney(), "A. Examiner");
    EXPECT_EQ(info.GetParty(), "Plaintiff");  // 0x100 wins over 0x200
    EXPECT_EQ(info.GetCaseNumber(), "14-CV-7");
    EXPECT_EQ(info.GetGUID(), "abcdef01-2345-6789-abcd-ef0123456789");

    aux->m_dwStatus = 0x200;
    // Longer than the limit on purpose: of 5000 characters the summary keeps 4000.
    aux->m_strDocLevelNote = std::string(5000, 'n');
    info.SetFromAuxData(*aux);
    EXPECT_EQ(info.GetParty(), "Defense");
    EXPECT_EQ(info.GetComment().size(), 4000u);
    EXPECT_FALSE(info.m_bDraft);

    // Neither bit leaves the party as it was.
    aux->m_dwStatus = 0;
    info.SetFromAuxData(*aux);
    EXPECT_EQ(info.GetParty(), "Defense");
}

TEST(PubTranscriptInfo, TypeNames) {
    // Types 1 to 4 have names. Zero, a negative number and numbers above 4 must give an empty name
    // and not read outside the table of names.
    const std::pair<int, const char*> cases[] = {{0, ""},
                                                 {1, "fact witness"},
                                                 {2, "court transcript"},
                                                 {3, "expert witness"},
                                                 {4, "other"},
                                                 {5, ""},
                                                 {7, ""},
                                                 {-1, ""}};
    CPubTranscriptInfo info;
    for (const auto& [type, name] : cases) {
        info.m_nType = type;
        EXPECT_EQ(info.GetTypeName(), name) << type;
    }
}

TEST(PubTranscriptInfo, CopiedToAndFromABundleRecord) {
    auto aux = sampleAux();
    CPubTranscriptInfo info;
    info.SetFromAuxData(*aux);
    info.m_bMediaPresent = true;
    CPubBundleTranscript record;
    info.CopyToBundleTranscript(record, 0);
    EXPECT_EQ(record.m_strKind, "expert witness");
    EXPECT_EQ(record.m_strTitle, "Deposition of Jane Roe");
    EXPECT_TRUE(record.m_bIsDraft && record.m_bIsSigned && record.m_bIsMediaPresent);
    EXPECT_EQ(record.m_strGUID, "abcdef01-2345-6789-abcd-ef0123456789");
    ASSERT_TRUE(record.m_date.IsValid());
    EXPECT_EQ(record.m_date.GetYear(), 2014);
    EXPECT_EQ(record.m_date.GetMonth(), 3);
    EXPECT_EQ(record.m_date.GetDay(), 5);
    // The sample's time of 14:30 does not reach the record: its date is midnight of the packed
    // day.
    EXPECT_EQ(record.m_date.GetHour(), 0);
    EXPECT_EQ(record.m_date, OleDateTime::FromFields(2014, 3, 5, 0, 0, 0));

    // From the record: the packed word holds whole days and does not decode; the full date does.
    record.m_date = OleDateTime::FromFields(2014, 3, 5, 15, 45, 0);
    CPubTranscriptInfo back;
    back.SetFromBundleTranscript(record);
    // 15:45 makes the record's date 41703.65625, and only the whole part is kept. Read as a packed
    // date, 41703 (0xA2E7) would give year 0, month 162 and day 231, so the time and a usable date
    // come from m_fullDate.
    EXPECT_EQ(back.m_dwDate, 41703u);  // 5 March 2014 as whole days
    EXPECT_EQ(back.m_fullDate, record.m_date);
    EXPECT_TRUE(back.m_bMediaPresent);
    EXPECT_EQ(back.GetGUID(), record.m_strGUID);

    // A summary without a date gives the record an invalid date.
    CPubBundleTranscript undated;
    CPubTranscriptInfo empty;
    empty.CopyToBundleTranscript(undated, 0);
    EXPECT_FALSE(undated.m_date.IsValid());
}

namespace {
// Collects the ids of deleted transcripts. It subscribes on construction, so it must exist before
// the event is fired.
class TxEventRecorder : public CEventConsumer {
public:
    TxEventRecorder() { Subscribe(25400, 9); }
    const char* GetRegistryName() override { return "TxEventRecorder"; }
    void OnEvent(CKvoEvent* event) override {
        auto* tx = dynamic_cast<CPubBundleTxEvent*>(event);
        // ASSERT_NE leaves the method when the event has another type, so the null pointer is not
        // used below.
        ASSERT_NE(tx, nullptr);
        // A deletion carries the content id alone, without a record.
        EXPECT_EQ(tx->m_pRecord, nullptr);
        ids.push_back(tx->m_contentId.m_strId);
    }
    std::vector<std::string> ids;
};
}  // namespace

TEST(TxCtlr, DeclaresItsEventsAndFiresTheDeletion) {
    TxEventRecorder recorder;
    cui::CTxCtlr* controller = RqxGetTxCtlr();
    ASSERT_NE(controller, nullptr);
    // Repeated calls must hand out one and the same controller.
    EXPECT_EQ(controller, RqxGetTxCtlr());
    for (int code : {28, 11, 9, 13}) EXPECT_TRUE(controller->IsProduced(25400, code)) << code;
    EXPECT_TRUE(controller->FireTranscriptDeleted(CContentId(CContentId::kindTranscript, "g1")));
    // Comparing the whole list also proves that the event came exactly once.
    EXPECT_EQ(recorder.ids, std::vector<std::string>{"g1"});
}
