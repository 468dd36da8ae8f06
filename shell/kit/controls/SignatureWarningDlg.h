#pragma once
#include <memory>
#include <string>

#include "platform/ui/Dialog.h"

class CHyperLink;
class CBmpBox;

// The notice that a transcript is not signed electronically, with a link to the page that
// explains signatures (a setting, "SignatureInfoURL" in the "Defaults" section). The creator
// may replace the four texts before the run; empty replacements keep the template's.
class CSignatureWarningDlg : public plat::ui::Dialog {
public:
    static constexpr int kTemplateId = 9106;
    static constexpr int kLink = 9076;
    static constexpr int kPicture = 7004;
    static constexpr int kPictureBitmap = 3530;
    static constexpr int kPictureMask = 3531;
    static constexpr int kFirstText = 9172;

    explicit CSignatureWarningDlg(plat::ui::Window* parent);
    ~CSignatureWarningDlg() override;

    std::string m_strReplacement[4];

    CHyperLink& Link() { return *m_pLink; }
    // The address behind the link, from the settings.
    static std::string LinkAddress();

protected:
    bool onInitDialog() override;

private:
    std::unique_ptr<CHyperLink> m_pLink;
    std::unique_ptr<CBmpBox> m_pPicture;
};

// Adds the warning picture (3530) and its mask (3531) to the resources when they are missing.
void RegisterSignatureWarningPictures();
