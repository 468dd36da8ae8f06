#pragma once
#include <memory>

#include "importlib/wizard/TXWizPage.h"
#include "importlib/wizard/variants/ThemeComboBox.h"

class CThemeVX;

namespace impora {

// Theme choice shared by the save and theme pages: the radio buttons show only for container
// transcripts; otherwise the theme in the box is always applied.
constexpr int kIdThemeEmbedded = 6921, kIdThemeChosen = 6922, kIdThemeBox = 1465, kIdEditTheme = 1326;

// Names the transcript a single input is saved as (always ".ptx") and chooses its print theme:
// the one embedded in the input or one of the theme manager's. The host may refuse the name.
class CTXSCXSavePage : public CTXWizPage {
public:
    static constexpr int kTemplate = 343;
    static constexpr int kIdFileName = 1020, kIdFolder = 1442, kIdThemeLabel = 6977;

    CTXSCXSavePage();
    ~CTXSCXSavePage() override;

    int GetNextPageId() override { return CPageTypes::eSummaryPage; }
    int GetPrevPageId() override { return CPageTypes::eSecurityPage; }
    bool OnNextEntry() override;
    bool OnNextExit() override;
    void ShowHelp() override;

    // Gives a name without the ".ptx" extension that one (a name ending in a backslash stays).
    void NormalizeFileName();
    void UpdateThemeControls();
    void OnEditTheme();
    CThemeComboBox& ThemeBox() { return m_cbTheme; }

    // 0 apply the embedded theme, 1 the theme chosen in the box.
    int m_nThemeChoice = 0;

protected:
    bool onInitDialog() override;

private:
    // The wizard's import theme, else the manager's current theme, else its company theme.
    CThemeVX* ThemeShownFirst();
    void FillThemes();
    void SelectName();

    CThemeComboBox m_cbTheme;
};

}  // namespace impora
