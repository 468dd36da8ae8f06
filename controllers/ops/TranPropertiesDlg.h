#pragma once
#include <string>

#include "bundle/model/ContentId.h"
#include "controllers/core/TranscriptInfo.h"
#include "platform/ui/Dialog.h"

class CTXAuxData;

// "Transcript Properties": type, status, witness, volume, date, title, taking attorney, party,
// comment and the signature state of one transcript. The viewer shows it read-only (a Close
// button only); "Signature..." opens the signature dialog of a signed transcript.
class CTranPropertiesDlg : public plat::ui::Dialog {
public:
    static constexpr int kTemplateId = 3582;
    static constexpr int kType = 1494;
    static constexpr int kStatus = 1495;
    static constexpr int kLastName = 1005;
    static constexpr int kFirstName = 1007;
    static constexpr int kVolume = 1011;
    static constexpr int kDate = 1236;
    static constexpr int kTitle = 1001;
    static constexpr int kAttorney = 1006;
    static constexpr int kParty = 1497;
    static constexpr int kComment = 1013;
    static constexpr int kSignedLabel = 25137;
    static constexpr int kSignedBy = 25138;
    static constexpr int kSignature = 1259;
    static constexpr int kClose = 25259;
    static constexpr int kHelpTopic = 103;
    static constexpr int kSysContextHelp = 0xF180;

    static constexpr const char* kSignedText = "This Scrivex is electronically signed.";
    static constexpr const char* kUnsignedText = "This transcript is not electronically signed.";
    static constexpr const char* kDateFormat = " MM / dd / yyyy";

    // The summary and the aux data belong to the caller and outlive the dialog.
    // The signature dialog finds the transcript's file through the bundle by the content id.
    CTranPropertiesDlg(const CContentId& id, const CPubTranscriptInfo& info, const CTXAuxData& aux,
                       bool readOnly, plat::ui::Window* parent);

    // The title the fields give: the last name (with ", " and the first name for witness types),
    // then " - Vol. " and the volume.
    std::string ComposeTitle() const;

protected:
    bool onInitDialog() override;
    bool onKeyDown(int virtualKey) override;

private:
    void FillDate();
    void FillSignature();
    void OnSignature();

    CContentId m_contentId;
    CPubTranscriptInfo m_info;
    const CTXAuxData& m_aux;
    bool m_bReadOnly;
};
