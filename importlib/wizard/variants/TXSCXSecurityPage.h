#pragma once
#include "importlib/wizard/TXWizPage.h"

namespace impora {

// The status and protection of a transcript imported from a single input: final or draft copy
// with the DRAFT COPY watermark, a custom watermark on all or selected pages, the sealed mark
// and a password that enciphers the saved transcript. Leaving it with Next writes them into
// the first record's aux data and makes the password the wizard's only one.
class CTXSCXSecurityPage : public CTXWizPage {
public:
    static constexpr int kTemplate = 211;
    static constexpr int kIdDraft = 1148, kIdFinal = 1149, kIdAllPages = 1151, kIdSelectedPages = 1150,
                         kIdDraftWatermark = 1162, kIdCustomWatermark = 1163, kIdWatermarkText = 6932,
                         kIdWatermarkPages = 6933, kIdPasswordCheck = 1011, kIdPassword = 7093,
                         kIdSealed = 1171;
    static constexpr int kMaxPassword = 16;
    static constexpr int kMaxWatermarkText = 18;
    static constexpr int kMaxWatermarkPages = 48;
    // Status bit of a custom watermark, beside the aux data's own status bits.
    static constexpr unsigned kStatusCustomWatermark = 0x400;
    // String resources of the two password messages.
    static constexpr int IDS_NO_PASSWORD = 42;
    static constexpr int IDS_PASSWORD_SPACE = 43;

    CTXSCXSecurityPage();
    ~CTXSCXSecurityPage() override;

    int GetNextPageId() override { return CPageTypes::eSavePage; }
    int GetPrevPageId() override { return CPageTypes::ePropsPage; }
    bool OnNextEntry() override;
    bool OnNextExit() override;
    void ShowHelp() override;

    // Keeps the password box in upper case and at most kMaxPassword characters; a longer text
    // is cut with the information beep.
    void LimitPassword();
    // Whether a character typed into the page box is taken: digits, space, comma, hyphen and
    // backspace.
    static bool IsPageListChar(char c);

protected:
    bool onInitDialog() override;

private:
    void UpdateDraftControls();
    void UpdateWatermarkControls();
    void UpdatePasswordControls();

    bool m_bLimiting = false;
};

}  // namespace impora
