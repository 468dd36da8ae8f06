/*
 * Carries a transcript's summary between the places that hold it: SetFromAuxData fills it from the
 * transcript's own aux data, LoadFromBundle looks up a bundle record and passes it to
 * SetFromBundleTranscript, and CopyToBundleTranscript writes the summary out into a record. The
 * two sources leave different meanings in m_dwDate, a packed year, month and day or a count of
 * whole days, so its reader has to know which one filled the object. The rest is the transcript
 * controller, made on first use by RqxGetTxCtlr, which announces deletions as events.
 */
#include "controllers/core/TranscriptInfo.h"

#include <cmath>
#include <memory>
#include <new>

#include "bundle/manager/BundleManager.h"
#include "bundle/manager/PubBundleTxEvent.h"
#include "bundle/model/PubBundle.h"
#include "bundle/model/PubBundleTranscript.h"
#include "devkit/VXLogger.h"
#include "foundation/text/GuidText.h"
#include "foundation/text/LogLocation.h"
#include "platform/text/CharClass.h"
#include "transcript/auxdata/TXAuxData.h"

namespace {
constexpr std::uint32_t kPartyPlaintiff = 0x100;
constexpr std::uint32_t kPartyDefense = 0x200;
}  // namespace

void CPubTranscriptInfo::SetFromAuxData(const CTXAuxData& aux) {
    // Tags are filled into a scratch copy, so aux itself stays unchanged. Only the comment is read
    // from that copy.
    auto filled = std::make_unique<CTXAuxData>();
    aux.InstantiateFieldsInto(*filled, nullptr);

    m_strTitle = aux.m_strTxTitle;
    m_bDraft = (aux.m_dwStatus & CTXAuxData::kStatusDraft) != 0;
    m_bSigned = (aux.m_dwStatus & CTXAuxData::kStatusSigned) != 0;
    m_bUnused = false;
    m_bMediaPresent = false;
    m_nType = static_cast<int>(aux.m_dwTxType);
    m_dwDate = aux.m_dwTxDate;
    m_dwTime = aux.m_wTxCode;

    // Cuts the note at 4000 bytes. A shorter or empty note is taken whole.
    m_strComment = filled->m_strDocLevelNote.substr(0, kCommentRoom);
    m_strWitness = aux.m_strWitness;
    m_strTakingAttorney = aux.m_strInterviewer;
    // The plaintiff bit is tested first, so a status with both bits set (0x300) gives "Plaintiff".
    if (aux.m_dwStatus & kPartyPlaintiff)
        m_strParty = "Plaintiff";
    else if (aux.m_dwStatus & kPartyDefense)
        m_strParty = "Defense";
    m_strVolume = aux.m_strVolume;
    m_strDefendant = aux.m_strDefendant;
    m_strPlaintiff = aux.m_strPlaintiff;
    m_strCaseNumber = aux.m_strCaseNumber;

    // Room for the 36 characters of a GUID text and its closing zero.
    char guid[37] = {};
    GuidToString(aux.m_guidTx, guid);
    m_strGUID = plat::text::toLower(guid);
}

void CPubTranscriptInfo::SetFromBundleTranscript(const CPubBundleTranscript& record) {
    m_strTitle = record.m_strTitle;
    m_bDraft = record.m_bIsDraft;
    m_bSigned = record.m_bIsSigned;
    m_bMediaPresent = record.m_bIsMediaPresent;
    m_bUnused = false;
    m_fullDate = record.m_date;
    const double days = record.m_date.GetValue();
    // The range is tested before the cast because converting an out-of-range double to an unsigned
    // integer is undefined. 45000.75 becomes 45000, while zero, negative and NaN values become 0.
    m_dwDate = days > 0 && days < 4294967296.0 ? static_cast<std::uint32_t>(days) : 0;
    m_strGUID = record.m_strGUID;
}

bool CPubTranscriptInfo::LoadFromBundle(const CContentId& id) {
    CBundleManager* bundles = CBundleManager::GetInstance();
    if (!bundles) return false;
    CPubBundleTranscript record;
    // A failed lookup returns before anything is assigned, so the summary keeps what it had.
    if (!bundles->GetCurrentBundle()->GetTranscript(id, record)) return false;
    SetFromBundleTranscript(record);
    return true;
}

void CPubTranscriptInfo::CopyToBundleTranscript(CPubBundleTranscript& record, int) const {
    record.m_strKind = GetTypeName();
    record.SetTitle(m_strTitle);
    record.m_bIsDraft = m_bDraft;
    record.m_bIsSigned = m_bSigned;
    record.m_bIsMediaPresent = m_bMediaPresent;
    record.m_strGUID = m_strGUID;
    // Unpacks the layout that aux data uses: 0x07D00C1F gives 2000, 12 and 31, with the time of
    // day set to midnight.
    record.m_date =
        OleDateTime::FromFields(static_cast<int>(m_dwDate >> 16), static_cast<int>((m_dwDate >> 8) & 0xFF),
                                static_cast<int>(m_dwDate & 0xFF), 0, 0, 0);
}

std::string CPubTranscriptInfo::GetTypeName() const {
    switch (m_nType) {
        case 1:
            return "fact witness";
        case 2:
            return "court transcript";
        case 3:
            return "expert witness";
        case 4:
            return "other";
        default:
            return {};
    }
}

namespace cui {

bool CTxCtlr::Initialize() {
    VXLogPPDebug(KVO_LOG_LOCATION("CTxCtlr Initialized").c_str());
    for (const int code : {28, 11, 9, 13}) RegisterProducer(25400, code);
    return true;
}

bool CTxCtlr::FireTranscriptDeleted(const CContentId& id) {
    CPubBundleTxEvent event(9, id, nullptr);
    Fire(&event);
    return true;
}

}  // namespace cui

// Lives to the end of the process: it is never destroyed, so that it never unregisters from
// a bus that is already gone.
cui::CTxCtlr* RqxGetTxCtlr() {
    static cui::CTxCtlr* instance = nullptr;
    if (!instance) {
        instance = new (std::nothrow) cui::CTxCtlr();
        // A controller that fails to initialise is dropped and the pointer cleared, so the next
        // call tries again.
        if (instance && !instance->Initialize()) {
            delete instance;
            instance = nullptr;
        }
    }
    return instance;
}
