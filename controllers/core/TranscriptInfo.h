#pragma once
#include <cstdint>
#include <string>

#include "bundle/model/ContentId.h"
#include "bundle/model/OleDateTime.h"
#include "foundation/events/EventConsumer.h"
#include "foundation/events/EventProducer.h"

class CPubBundleTranscript;
class CTXAuxData;

// The summary of one transcript that the tree, the frame, the properties dialog and the
// bundle model hand to each other. A value: created empty, filled, copied.
class CPubTranscriptInfo {
public:
    static constexpr std::size_t kCommentRoom = 4000;

    CPubTranscriptInfo() = default;
    virtual ~CPubTranscriptInfo() = default;
    CPubTranscriptInfo(const CPubTranscriptInfo&) = default;
    CPubTranscriptInfo& operator=(const CPubTranscriptInfo&) = default;

    // From a transcript's aux data (texts taken with their field tags filled in).
    void SetFromAuxData(const CTXAuxData& aux);
    // From the bundle's record; the packed date then holds the record's whole days.
    void SetFromBundleTranscript(const CPubBundleTranscript& record);
    // Looks the transcript up in the open bundle; false when it is not there.
    bool LoadFromBundle(const CContentId& id);
    // Writes the summary into a bundle record; the viewer passes 0.
    void CopyToBundleTranscript(CPubBundleTranscript& record, int flag) const;
    // "fact witness", "court transcript", "expert witness", "other"; empty for any other type.
    std::string GetTypeName() const;

    std::string GetTitle() const { return m_strTitle; }
    std::string GetComment() const { return m_strComment; }
    std::string GetWitness() const { return m_strWitness; }
    std::string GetTakingAttorney() const { return m_strTakingAttorney; }
    std::string GetParty() const { return m_strParty; }
    std::string GetVolume() const { return m_strVolume; }
    std::string GetDefendant() const { return m_strDefendant; }
    std::string GetPlaintiff() const { return m_strPlaintiff; }
    std::string GetCaseNumber() const { return m_strCaseNumber; }
    std::string GetGUID() const { return m_strGUID; }

    // year << 16 | month << 8 | day from aux data; the record's whole days from a bundle record.
    std::uint32_t m_dwDate = 0;
    // hour << 8 | minute; 0xFFFF: no time.
    std::uint32_t m_dwTime = 0;
    int m_nType = 0;  // 0 none, 1 fact witness, 2 court transcript, 3 expert witness, 4 other
    std::string m_strTitle;
    std::string m_strComment;
    std::string m_strWitness;
    std::string m_strTakingAttorney;
    std::string m_strParty;  // "Plaintiff", "Defense" or empty
    std::string m_strVolume;
    std::string m_strDefendant;
    std::string m_strPlaintiff;
    std::string m_strCaseNumber;
    std::string m_strGUID;
    OleDateTime m_fullDate;  // set only from a bundle record
    bool m_bDraft = false;
    bool m_bUnused = false;
    bool m_bSigned = false;
    bool m_bMediaPresent = false;
};

namespace cui {

// The process-wide producer of the bundle transcript events (25400).
class CTxCtlr : public CEventProducer, public CEventConsumer {
public:
    const char* GetRegistryName() override { return "TxCtlr"; }
    bool Initialize();
    // Fires 25400/9 with the id and no record: the transcript left the bundle.
    bool FireTranscriptDeleted(const CContentId& id);

    std::string m_strText1;
    std::string m_strText2;
};

}  // namespace cui

// The single transcript controller, made and initialised on first use.
cui::CTxCtlr* RqxGetTxCtlr();
