#pragma once
#include "importlib/wizard/TXWizPage.h"

namespace impora {

// Collects the repagination choices for the text just read, checks them, stores them in the
// options and the settings, and repaginates.
class CTXRepaginatePage : public CTXWizPage {
public:
    static constexpr int kTemplate = 205;
    static constexpr int kIdSetFirst = 1063, kIdFirstNumber = 1000, kIdReformat = 1051, kIdLines = 1012,
                         kIdLinesLabel = 1060, kIdAnd = 1052, kIdChars = 1013, kIdCharsLabel = 1187,
                         kIdLineOne = 1011, kIdPreserve = 1061, kIdFirstPages = 1183, kIdStartIgnore = 1003,
                         kIdAndLast = 1185, kIdEndIgnore = 1004, kIdPagesLabel = 1186, kIdUnnumbered = 1184;

    explicit CTXRepaginatePage(bool update);
    ~CTXRepaginatePage() override;

    int GetNextPageId() override { return CPageTypes::eLengthPage2; }
    int GetPrevPageId() override { return CPageTypes::eLengthPage; }
    bool OnNextEntry() override;
    bool OnNextExit() override;
    bool OnBackEntry() override;
    void ShowHelp() override;

    int m_nOriginalLines = 0;

protected:
    bool onInitDialog() override;

private:
    bool Ticked(int id) const;
    void OnReformat();
    void OnRewrap();
    void OnSetFirst();
    void OnPreserve();
    void OnRangeChoice();
    // Shows a check's message, focuses its control (when one is named) and stays.
    bool Refuse(int stringId, int focusId);
};

}  // namespace impora
