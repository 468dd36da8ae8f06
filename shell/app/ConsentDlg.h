#pragma once
#include <string>

#include "platform/ui/Dialog.h"

class CTXAuxData;

// The consent dialog of a transcript that carries a splash text or asks for consent to its
// electronic signatures: the program's picture on a light blue ground, the consent statement
// (only for the consent bit), the splash text below it, and "I Accept" and "Cancel".
class CConsentDlg : public plat::ui::Dialog {
public:
    static constexpr int IDD = 3603;
    static constexpr int kAccept = 1;
    static constexpr int kCancel = 2;
    static constexpr const char* kConsentStatement =
        "By opening this document I consent to the use of the electronic signature(s) attached to it "
        "pursuant to applicable uniform acts and statutory provisions.";

    // The aux data is read while the dialog runs; it must outlive it.
    CConsentDlg(plat::ui::Window* parent, const CTXAuxData& aux);

protected:
    bool onInitDialog() override;
    void onPaint(plat::gfx::DC& dc) override;

private:
    const CTXAuxData& m_aux;
    std::string m_strSplash;
};
