#pragma once
#include <string>

#include "platform/ui/controls/ComboBox.h"
#include "printstyles/FileNameChars.h"

class CThemeManager;
class CThemeVX;

namespace impora {

// The name rules of the print styles, which the theme box and the pages apply.
using ::IsRefusedNameChar;
using ::MakeFileNameSafe;

// The drop-down list of a theme manager's themes, the company theme's name in square
// brackets. It remembers the last name it showed and swallows, with a beep, the characters a
// theme name cannot hold.
class CThemeComboBox {
public:
    // Takes the dialog's combo box and starts filtering its keys.
    void Attach(const plat::ui::ComboBox& combo);
    plat::ui::ComboBox& Combo() { return m_combo; }

    // Lists the manager's themes (not owned); with a theme, shows it.
    void Fill(CThemeVX* theme, CThemeManager* manager);
    // Selects the first entry beginning with the name (letter case ignored); with none, the
    // name shown last, else the bracketed company theme, else the name itself.
    void SelectTheme(const std::string& name);
    // The theme of the selected entry (or of the name shown last); the manager's current theme
    // when it holds none of that name.
    CThemeVX* GetSelectedTheme();

    CThemeManager* m_pThemeMgr = nullptr;
    std::string m_strSelected;

private:
    std::string DisplayName(const std::string& name);
    plat::ui::ComboBox m_combo;
};

}  // namespace impora
