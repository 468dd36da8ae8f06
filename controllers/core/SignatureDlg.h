#pragma once
#include <memory>
#include <string>

#include "bundle/model/ContentId.h"
#include "controllers/core/SignedTxDlg.h"
#include "foundation/events/EventProducer.h"
#include "platform/ui/Dialog.h"
#include "shell/kit/frame/ShellEvents.h"

class CTXAuxData;
class CTranscriptRange;

// Asks the transcript pages to show a transcript at a range (16800/1), fired by the signature
// dialog's certificate page. The frame's handler of 16800/1 serves it as it serves its base;
// the text carries the transcript's path.
class CTxCertEvent : public COpenTxEvent {
public:
    CTxCertEvent(const CContentId& id, const CTranscriptRange* range, bool action, const std::string& path);
    std::unique_ptr<CKvoEvent> Clone() const override;
};

// One signature of a transcript, as the signed-transcript dialog shows it, with verification
// against the notary service, the certificate page and the next signature. Only the records
// the signature selection store marks as shown are offered.
class CSignatureDlg : public CSignedTxDlgBase, public CEventProducer {
public:
    // A transcript of the open bundle; its path comes from the bundle manager.
    CSignatureDlg(const CContentId& id, const std::string& password, int recordIndex,
                  plat::ui::Window* parent, int ordinal = 0, bool flag1 = false, bool flag2 = false);
    // A transcript file (the next-signature chain); no content id.
    CSignatureDlg(const std::string& path, const std::string& password, int recordIndex,
                  plat::ui::Window* parent, int ordinal = 0, bool flag1 = false, bool flag2 = false);
    ~CSignatureDlg() override;

    const char* GetRegistryName() override { return "CSignatureDlg"; }

    std::shared_ptr<CSignedTxDlgBase> MakeNextDialog() override;
    void ShowCertificatePage() override;
    void VerifySignature() override;
    void SetButtonStates() override { UpdateButtons(); }
    int GetDisplayNumber(const std::string& id, int index) override;
    int GetSignatureCount(const std::string& id) override;
    int GetNextRecord(const std::string& id, int index) override;
    int GetFirstRecord(const std::string& id) override;

    void UpdateButtons();
    // The range the certificate page opens at: the signature's location entry when the record
    // shown has one, else the start of the aux data's signature page.
    CTranscriptRange CertificateRange() const;
    const CContentId& GetContentId() const { return m_contentId; }
    const std::string& GetPath() const { return m_strPath; }

private:
    void DeclareEvents();

    CContentId m_contentId;
};

// "Electronic Signature Recipients": the user picks the named recipients he is, and the
// signatures valid for them become the shown ones. Confirm sets the records' shown flags in the
// aux data; Cancel leaves them as they were.
class CSigRecipientsDlg : public plat::ui::Dialog {
public:
    static constexpr int kTemplateId = 33042;
    static constexpr int kList = 33043;
    static constexpr int kIntro = 33044;
    static constexpr const char* kEveryone = "Everyone";

    CSigRecipientsDlg(CTXAuxData& aux, plat::ui::Window* parent);

    // The text a record is listed with: its signed-for lines joined by "; ", or "Everyone".
    static std::string RowText(const std::string& signedFor);

protected:
    bool onInitDialog() override;
    void onOK() override;

private:
    void OnSelectionChanged();
    void OnDoubleClick();

    CTXAuxData& m_aux;
};
