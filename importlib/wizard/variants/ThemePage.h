#pragma once

#include "importlib/wizard/TXWizPage.h"
#include "importlib/wizard/variants/ThemeComboBox.h"

namespace impora {

// The page that, for several inputs, reads them all, tells how many themes they bring that the
// theme manager does not know yet and lets the user keep the embedded themes or give every
// input one theme of the manager's.
class CThemePage : public CTXWizPage {
public:
    static constexpr int kTemplate = 1466;
    static constexpr int kIdNewThemes = 6923;
    static constexpr int IDS_NEW_THEMES = 40513, IDS_NEW_THEME = 40514;

    CThemePage();
    ~CThemePage() override;

    int GetNextPageId() override { return CPageTypes::eSummaryPage; }
    int GetPrevPageId() override { return CPageTypes::eOpenPage; }
    bool OnNextEntry() override;
    bool OnNextExit() override;
    void ShowHelp() override;
    virtual std::string GetPageName() { return "CThemePage"; }

    void UpdateThemeControls();
    void OnEditTheme();
    CThemeComboBox& ThemeBox() { return m_cbTheme; }

    int m_nNewThemes = 0;
    // 0 keep the embedded themes, 1 apply the theme chosen in the box.
    int m_nThemeChoice = 0;

protected:
    bool onInitDialog() override;
    void doDataExchange(plat::ui::DataExchange& dx) override;

private:
    CThemeComboBox m_cbTheme;
};

}  // namespace impora
