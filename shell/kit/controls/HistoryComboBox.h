#pragma once
#include <string>
#include <vector>

#include "foundation/settings/StringRegList.h"
#include "platform/ui/controls/ComboBox.h"

namespace plat::ui {
class Window;
}

// A drop-down combo box that remembers what the user entered in it, most recent first, in a
// string list of the settings. The object wraps a combo box made elsewhere (a dialog's
// control): Attach is the moment the window becomes this combo's.
class CHistoryComboBox : public CStringRegList {
public:
    CHistoryComboBox(const std::string& listName, int maxEntries);
    ~CHistoryComboBox() override = default;

    virtual void Attach(const plat::ui::ComboBox& combo);
    plat::ui::ComboBox& Combo() { return m_combo; }

    // Appends the remembered entries to the combo's list; their number.
    virtual int LoadHistory();
    // Adds the window text to the remembered list (trimmed, first, no duplicates).
    virtual void SaveHistory();
    // Selects the entry equal to the text; nothing when there is none.
    virtual void SelectHistoryText(const std::string& text);

protected:
    plat::ui::ComboBox m_combo;
};

// The history combo box with fixed entries offered first (never stored), a text limit, an
// owner, Delete on a highlighted remembered entry of the dropped list, and optionally a
// history that lasts only while the combo exists.
class CHistoryComboBoxEx : public CHistoryComboBox {
public:
    CHistoryComboBoxEx(const std::string& listName, int maxEntries, int textLimit, plat::ui::Window* owner);
    ~CHistoryComboBoxEx() override;

    void AddFixedEntry(const std::string& text);
    void SetDeleteKeyEnabled(bool enabled) { m_bDeleteKey = enabled; }
    // With the flag set the whole history is deleted when the combo object goes.
    void SetDropHistory(bool drop) { m_bDropHistory = drop; }
    const std::vector<std::string>& FixedEntries() const { return m_fixed; }

    // Limits the edit part's text and sets the owner, then watches for the Delete key.
    void Attach(const plat::ui::ComboBox& combo) override;
    int LoadHistory() override;
    void SaveHistory() override;
    void SelectHistoryText(const std::string& text) override;

    // The Delete key on the dropped list; true when the key was taken.
    bool PreTranslateKey(int virtualKey);

private:
    int m_nTextLimit;
    plat::ui::Window* m_pOwner;
    bool m_bDeleteKey = true;
    bool m_bDropHistory = false;
    std::vector<std::string> m_fixed;
    std::string m_listName;
};
