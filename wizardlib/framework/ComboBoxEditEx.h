#pragma once
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/Window.h"
#include "platform/ui/controls/ComboBox.h"

namespace plat::ui {
class Dialog;
}

class CComboBoxEditEx;

// Messages a suggestion combo box sends to its dialog (wParam: the box's id) while the mouse
// is over its edit part, and when it leaves.
constexpr int WM_COMBO_MOUSEHOVER = 2239;
constexpr int WM_COMBO_MOUSELEAVE = 2240;

// The suggestion list under a combo box: sorted without regard to case, never taking the focus;
// the mouse highlights the row under it and a click takes that row.
class CListBoxEx : public plat::ui::Window {
public:
    explicit CListBoxEx(CComboBoxEditEx& owner);
    ~CListBoxEx() override;

    int AddString(const std::string& text);
    void ResetContent();
    int GetCount() const { return static_cast<int>(m_items.size()); }
    std::string GetText(int index) const;
    int GetCurSel() const { return m_sel; }
    void SetCurSel(int index);
    int GetItemHeight() const { return m_itemHeight; }
    void SetItemHeight(int height) { m_itemHeight = height > 0 ? height : 1; }
    // The row under a point of the client area, -1 outside.
    int ItemFromPoint(plat::gfx::Point point) const;

protected:
    void onPaint(plat::gfx::DC& dc) override;
    void onMouseMove(plat::gfx::Point point, unsigned keys) override;
    void onMouseUp(plat::ui::MouseButton button, plat::gfx::Point point, unsigned keys) override;
    void onKillFocus() override;

private:
    CComboBoxEditEx& m_owner;
    std::vector<std::string> m_items;
    int m_sel = -1;
    int m_top = 0;
    int m_itemHeight = 16;
};

// A combo box of a dialog whose edit part offers suggestions from its known entries while the
// user types: arrow keys move through them (wrapping around), Tab or a click takes one, Enter
// commits the text (and presses OK when OK is the next tab stop), Esc restores the first text.
// Committed texts join the entries.
class CComboBoxEditEx {
public:
    CComboBoxEditEx();
    virtual ~CComboBoxEditEx();
    CComboBoxEditEx(const CComboBoxEditEx&) = delete;
    CComboBoxEditEx& operator=(const CComboBoxEditEx&) = delete;

    // Takes over the dialog's combo box with this id (the dialog's window exists).
    bool SubclassDlgItem(int id, plat::ui::Dialog& dialog);
    plat::ui::ComboBox& Combo() { return m_combo; }
    int GetDlgCtrlID() const { return m_id; }

    // -1 for an empty text; the index of the new item, or of the item already holding it.
    int AddUniqueString(const char* text);
    // The number of items left, or -1 when the text is not an entry.
    int RemoveString(const char* text);
    int GetItemText(int index, std::string& text) const;
    void SetCurSel(int index);
    // Sets the text quietly; the first text set is the one Esc restores.
    virtual void SetText(const std::string& text);
    std::string GetText() const { return m_combo.text(); }
    void ResetContent();

    virtual void FillDropList();
    virtual void SetItemHeight(int index, int height);
    virtual void OnBeforeEdit() {}

    CListBoxEx* GetSuggestionList() const { return m_list.get(); }
    bool IsSuggestionListVisible() const;
    int GetSuggestionIndex() const { return m_index; }
    int GetSuggestionCount() const { return m_count; }
    const std::string& GetFirstText() const { return m_firstText; }

protected:
    friend class CListBoxEx;
    // A key of the edit part, before the combo box sees it; true takes it.
    virtual bool OnKey(const plat::ui::KeyStroke& key);
    virtual void OnEscape();
    virtual void OnKillFocus();
    virtual bool OnWheel(int delta);
    virtual void SetSuggestionText(const std::string& text) { SetText(text); }
    void OnEditChange();
    void ShowList();
    void HideList();
    void MoveSuggestion(int delta);
    void TakeSuggestion();
    void CommitTyped();
    void FocusNext(bool previous = false);
    int BestMatch() const;
    void SetEditTextQuietly(const std::string& text);
    void SelectQuietly(int index);

    plat::ui::Dialog* m_dialog = nullptr;
    plat::ui::ComboBox m_combo;
    bool m_typed = false;
    int m_id = 0;
    std::set<std::string> m_entries;
    bool m_quiet = false;
    std::unique_ptr<CListBoxEx> m_list;
    int m_index = -1;
    int m_count = 0;
    bool m_firstTextSet = false;
    std::string m_firstText;
    bool m_autoAdd = true;
};

// The combo box for person names: filled from the host's name cache with person ids, matching
// suggestions without regard to case, adding nothing typed on its own; Esc without a list
// cancels the dialog, and the wheel moves through a shown list.
class CCharacterNameComboBox : public CComboBoxEditEx {
public:
    CCharacterNameComboBox();
    // Sorted by name without regard to case when asked, then appended with the ids as data.
    void SetCharacters(std::vector<std::pair<unsigned long, std::string>>& characters, bool sort);
    void SetText(const std::string& text) override;
    void FillDropList() override;

protected:
    void OnEscape() override;
    void OnKillFocus() override;
    bool OnWheel(int delta) override;
};
