/*
 * Keeps a combo box of theme names in step with a theme manager and turns the selection back into
 * a theme. Fill stores the manager, lists its names and selects one through SelectTheme, which
 * remembers the chosen text in m_strSelected. GetSelectedTheme uses that text when the control has
 * no selected entry. Attach has to come first, since the other steps work on the attached control.
 */
#include "importlib/wizard/variants/ThemeComboBox.h"

#include <cctype>

#include "platform/ui/Input.h"
#include "printstyles/ThemeManager.h"
#include "printstyles/ThemeVX.h"

namespace ui = plat::ui;

namespace impora {

namespace {

std::string lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

bool startsWithNoCase(const std::string& text, const std::string& prefix) {
    // An empty prefix matches any text, which is why SelectTheme tests for an empty name before it
    // searches.
    return text.size() >= prefix.size() && lower(text.substr(0, prefix.size())) == lower(prefix);
}

// The entry beginning with the text, or -1.
int findPrefix(const ui::ComboBox& combo, const std::string& text) {
    const int count = combo.count();
    // The first match in list order wins and may be longer than the text: "Mono" also finds
    // "Monograph" if that stands earlier.
    for (int i = 0; i < count; ++i)
        if (startsWithNoCase(combo.itemText(i), text)) return i;
    return -1;
}

}  // namespace

void CThemeComboBox::Attach(const ui::ComboBox& combo) {
    m_combo = combo;
    // Returning true swallows the key, here with a beep; false lets it through. Keys that carry no
    // character pass untouched.
    m_combo.setKeyFilter([](const ui::KeyStroke& key) {
        if (key.character == 0) return false;
        // Tab, Enter and Escape move through the dialog, never into the name.
        if (key.character == '\t' || key.character == '\r' || key.character == '\n' || key.character == 27)
            return false;
        // Codes above 0xFF pass before the cast to char, which would turn 0x12F into 0x2F, a
        // slash, and refuse the wrong character.
        if (key.character > 0xFF || !IsRefusedNameChar(static_cast<char>(key.character), true)) return false;
        ui::messageBeep(0);
        return true;
    });
}

namespace {

// The company theme's name as the list shows it: in square brackets, which the built-in
// "[No Theme]" carries already.
std::string bracketed(const std::string& name) {
    // The length test keeps front and back off an empty string. "Firm" becomes "[Firm]", "[Firm]"
    // stays, and an empty name becomes "[]".
    if (name.size() >= 2 && name.front() == '[' && name.back() == ']') return name;
    return "[" + name + "]";
}

}  // namespace

std::string CThemeComboBox::DisplayName(const std::string& name) {
    CThemeVX* company = m_pThemeMgr != nullptr ? m_pThemeMgr->GetCompanyTheme() : nullptr;
    if (company != nullptr && lower(name) == lower(company->GetName())) return bracketed(name);
    return name;
}

void CThemeComboBox::Fill(CThemeVX* theme, CThemeManager* manager) {
    // The manager must be set before names are added, because DisplayName asks it for the company
    // theme. A null theme leaves the list without a new selection.
    m_pThemeMgr = manager;
    m_combo.resetContent();
    if (m_pThemeMgr != nullptr) {
        const std::vector<std::string> names = m_pThemeMgr->GetThemeNames();
        for (const std::string& name : names) m_combo.addString(DisplayName(name));
    }
    if (theme != nullptr) SelectTheme(DisplayName(theme->GetName()));
}

void CThemeComboBox::SelectTheme(const std::string& name) {
    std::string chosen = name;
    // A name not in the list gives way to the last remembered one, and on first use to the company
    // theme in brackets.
    if (name.empty() || findPrefix(m_combo, name) < 0) {
        if (!m_strSelected.empty()) {
            chosen = m_strSelected;
        } else if (m_pThemeMgr != nullptr) {
            CThemeVX* company = m_pThemeMgr->GetCompanyTheme();
            chosen = bracketed(company != nullptr ? company->GetName() : std::string());
        }
    }
    m_strSelected = chosen;
    // The fallback text is not checked again, so the index may be -1; m_strSelected then still
    // tells GetSelectedTheme which name to look up.
    m_combo.setCurSel(findPrefix(m_combo, chosen));
    m_combo.setText(chosen);
}

CThemeVX* CThemeComboBox::GetSelectedTheme() {
    if (m_pThemeMgr == nullptr) return nullptr;
    const int selected = m_combo.curSel();
    const std::string name = selected >= 0 ? m_combo.itemText(selected) : m_strSelected;
    CThemeVX* theme = m_pThemeMgr->GetTheme(name.c_str());
    // A name the manager cannot resolve yields its current theme, so callers must expect a theme
    // other than the one shown, or null without a manager.
    return theme != nullptr ? theme : m_pThemeMgr->GetCurrentTheme();
}

}  // namespace impora
