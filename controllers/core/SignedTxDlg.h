#pragma once
#include <memory>
#include <string>

#include "foundation/settings/KvoSettings.h"
#include "platform/ui/Dialog.h"

class CTXAuxData;
class CSealImageBox;

namespace plat::ui {
class ControlAnchors;
}

// Shows one signature record of a transcript: who signed, when, which pages, for whom, the
// transcript's identifier and the notary seal, with a button that opens the next record in a
// dialog of its own. The transcript is opened through the session manager only while the
// dialog initialises. A record index outside the transcript's records shows empty record
// fields and the whole transcript as the page range.
class CSignedTxDlgBase : public plat::ui::Dialog, public CKvoSettings {
public:
    static constexpr int kTemplateId = 366;
    static constexpr int kSeal = 1462;
    static constexpr int kSignedBy = 1210;
    static constexpr int kWhen = 1211;
    static constexpr int kSignedFor = 1213;
    static constexpr int kCertificate = 1214;
    static constexpr int kIdentifier = 1227;
    static constexpr int kNextSignature = 1228;
    static constexpr int kForLabel = 1239;
    static constexpr int kVerify = 1240;
    static constexpr int kPages = 1497;

    // `ordinal` is this dialog's place in a chain of next-signature dialogs (0 for the first).
    CSignedTxDlgBase(const std::string& path, const std::string& password, int recordIndex,
                     plat::ui::Window* parent, int ordinal = 0, bool flag1 = false, bool flag2 = false);
    ~CSignedTxDlgBase() override;

    const char* GetSectionKey() override { return "Defaults"; }

    // The dialog for the next signature record, or none.
    virtual std::shared_ptr<CSignedTxDlgBase> MakeNextDialog() { return nullptr; }
    virtual void ShowCertificatePage() {}
    virtual void VerifySignature() {}
    // Sets the state of the command buttons; called while the dialog initialises.
    virtual void SetButtonStates() {}
    virtual bool UseNewValidator() { return false; }
    virtual void OnOK() { plat::ui::Dialog::onOK(); }
    // The number shown for a record index.
    virtual int GetDisplayNumber(const std::string& id, int index);
    virtual int GetSignatureCount(const std::string& id);
    // The index of the record after `index`, or -1.
    virtual int GetNextRecord(const std::string& id, int index);
    virtual int GetFirstRecord(const std::string& id);

    void SetPath(const std::string& path) { m_strPath = path; }
    const std::string& GetIdentifier() const { return m_strIdentifier; }
    int GetRecordIndex() const { return m_nRecord; }
    int GetOrdinal() const { return m_nOrdinal; }
    int GetNextIndex() const { return m_nNext; }
    const CTXAuxData& GetAuxData() const { return *m_pAux; }

protected:
    bool onInitDialog() override;
    // Whether the index names one of the transcript's signature records.
    bool IsRecord(int index) const;

    std::shared_ptr<CTXAuxData> m_pAux;
    std::string m_strIdentifier;
    std::string m_strPath;
    std::string m_strPassword;
    int m_nRecord;
    int m_nOrdinal;
    int m_nNext = -1;
    bool m_bFlag1;
    bool m_bFlag2;

private:
    std::unique_ptr<CSealImageBox> m_pSeal;
    std::unique_ptr<plat::ui::ControlAnchors> m_pAnchors;
};
