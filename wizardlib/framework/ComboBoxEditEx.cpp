/*
 * Adds a suggestion list of its own to a combo box that already exists in a dialog.
 * SubclassDlgItem must come first: it binds the box, routes its keys, edits, wheel and focus loss
 * to this class, and creates the list. Typing refills the list and shows it under the box; arrows,
 * mouse or Tab put a row's text into the box, and Tab, Return or leaving the box settles what was
 * typed. The list and the box share m_index as the current row. CCharacterNameComboBox replaces
 * the filling, Esc, focus and wheel steps for names that carry ids.
 */
#include "wizardlib/framework/ComboBoxEditEx.h"

#include <algorithm>
#include <cctype>

#include "platform/gfx/Color.h"
#include "platform/gfx/DC.h"
#include "platform/ui/Commands.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Input.h"
#include "platform/ui/controls/ControlHooks.h"
#include "platform/ui/sheet/PropertySheet.h"

namespace ui = plat::ui;
namespace gfx = plat::gfx;

namespace {

// An empty prefix matches every text, and a prefix longer than the text matches none: "sm" fits
// "Smith", but "smith" does not fit "Sm". The cast is needed because tolower is undefined for
// negative char values.
bool startsWithNoCase(const std::string& text, const std::string& prefix) {
    if (prefix.size() > text.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) !=
            std::tolower(static_cast<unsigned char>(prefix[i])))
            return false;
    return true;
}

// Names that differ only in case count as equal here, so "smith" and "Smith" keep the order in
// which they were added or supplied.
bool lessNoCase(const std::string& a, const std::string& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
    });
}

// Rows shown at most by the suggestion list.
constexpr int kMaxRows = 7;
constexpr std::size_t kMaxText = 1024;

}  // namespace

// CListBoxEx -------------------------------------------------------------------------------

CListBoxEx::CListBoxEx(CComboBoxEditEx& owner) : ui::Window(owner.m_dialog), m_owner(owner) {}

CListBoxEx::~CListBoxEx() {
    destroy();
}

// Keeps m_items sorted without regard to case, with equal texts placed after those already there:
// adding "smith" to "Adams", "Smith" returns 2. The selection does not move along with shifted
// rows, so select after filling, as ShowList does.
int CListBoxEx::AddString(const std::string& text) {
    const auto at = std::upper_bound(m_items.begin(), m_items.end(), text, lessNoCase);
    const int index = static_cast<int>(at - m_items.begin());
    m_items.insert(at, text);
    invalidate();
    return index;
}

void CListBoxEx::ResetContent() {
    m_items.clear();
    m_sel = -1;
    m_top = 0;
    invalidate();
}

std::string CListBoxEx::GetText(int index) const {
    return index >= 0 && index < GetCount() ? m_items[static_cast<std::size_t>(index)] : std::string();
}

// An index outside the list clears the selection. The row count is at least 1, even when the
// window is lower than one row.
void CListBoxEx::SetCurSel(int index) {
    m_sel = index >= 0 && index < GetCount() ? index : -1;
    // The selected row is kept in view.
    const int rows = std::max(1, clientRect().height() / m_itemHeight);
    if (m_sel >= 0 && m_sel < m_top) m_top = m_sel;
    // With four visible rows and m_top 0, selecting row 5 gives m_top 5 - 4 + 1 = 2, so rows 2 to
    // 5 are in view and the selected one is last.
    if (m_sel >= m_top + rows) m_top = m_sel - rows + 1;
    invalidate();
}

int CListBoxEx::ItemFromPoint(gfx::Point point) const {
    const gfx::Rect client = clientRect();
    if (point.x < client.left || point.x >= client.right || point.y < client.top || point.y >= client.bottom)
        return -1;
    // With m_top 2 and rows 16 high, y 35 gives 2 + 2 = 4. The blank space below the last row
    // gives -1.
    const int index = m_top + point.y / m_itemHeight;
    return index < GetCount() ? index : -1;
}

void CListBoxEx::onPaint(gfx::DC& dc) {
    const gfx::Rect client = clientRect();
    dc.fillRect(client, gfx::sysColor(gfx::kColorWindow));
    dc.setBkMode(gfx::BkMode::Transparent);
    for (int i = m_top, y = 0; i < GetCount() && y < client.bottom; ++i, y += m_itemHeight) {
        const gfx::Rect row{client.left, y, client.right, y + m_itemHeight};
        const bool selected = i == m_sel;
        if (selected) dc.fillRect(row, gfx::sysColor(gfx::kColorHighlight));
        dc.setTextColor(gfx::sysColor(selected ? gfx::kColorHighlightText : gfx::kColorWindowText));
        dc.textOut(row.left + 2, row.top + 1, GetText(i));
    }
    // Drawn last, because the row highlights fill the full width and would cover the frame.
    dc.frameRect(client, gfx::sysColor(gfx::kColorWindowText));
}

void CListBoxEx::onMouseMove(gfx::Point point, unsigned) {
    const int index = ItemFromPoint(point);
    if (index < 0) return;
    // Keeps the owner's index level with the highlight, so the arrow keys continue from the row
    // under the mouse and Tab takes it. The text in the box stays as it is until a click.
    m_owner.m_index = index;
    SetCurSel(index);
}

void CListBoxEx::onMouseUp(ui::MouseButton, gfx::Point point, unsigned) {
    const int index = ItemFromPoint(point);
    if (index < 0) return;
    m_owner.SetSuggestionText(GetText(index));
    hide();
    m_owner.FocusNext();
}

void CListBoxEx::onKillFocus() {
    hide();
}

// CComboBoxEditEx --------------------------------------------------------------------------

CComboBoxEditEx::CComboBoxEditEx() = default;

CComboBoxEditEx::~CComboBoxEditEx() {
    // The list holds a reference to this object, so it goes while the object's members still
    // exist.
    m_list.reset();
    m_entries.clear();
}

bool CComboBoxEditEx::SubclassDlgItem(int id, ui::Dialog& dialog) {
    m_combo = dialog.item<ui::ComboBox>(id);
    if (!m_combo.isValid()) return false;
    // Must be set before the list is made, because the list's constructor takes its parent window
    // from m_dialog.
    m_dialog = &dialog;
    m_id = id;
    m_combo.setKeyFilter([this](const ui::KeyStroke& key) { return OnKey(key); });
    dialog.onNotify(id, ui::notify::kComboEditChange, [this] { OnEditChange(); });
    dialog.onNotify(id, ui::notify::kComboKillFocus, [this] { OnKillFocus(); });
    ui::setMouseHooks(
        m_combo,
        [this](bool inside) {
            if (m_dialog) m_dialog->sendMessage(inside ? WM_COMBO_MOUSEHOVER : WM_COMBO_MOUSELEAVE, m_id);
        },
        [this](int delta) { return OnWheel(delta); });
    m_list = std::make_unique<CListBoxEx>(*this);
    const int height = m_combo.itemHeight();
    // The list divides by the row height, so a height of 0 or less from the box is replaced by 16.
    m_list->SetItemHeight(height > 0 ? height : 16);
    m_list->create(ui::WindowKind::Child, gfx::Rect{0, 0, 10, 10});
    m_list->hide();
    // A click must not take the focus from the box. Otherwise OnKillFocus would hide the list on
    // the press, before the release could pick a row.
    ui::setTakesFocus(*m_list, false);
    return true;
}

// Returns the row of the new or already present text, and -1 for null or empty text. m_entries
// decides whether a text is new; the box's own rows are searched only for one already known.
int CComboBoxEditEx::AddUniqueString(const char* text) {
    if (text == nullptr || *text == '\0') return -1;
    const std::string value = text;
    if (m_entries.insert(value).second) return m_combo.addString(value);
    const int n = std::min(m_combo.count(), static_cast<int>(m_entries.size()));
    for (int i = 0; i < n; ++i)
        if (m_combo.itemText(i) == value) return i;
    return -1;
}

int CComboBoxEditEx::RemoveString(const char* text) {
    // Text that is not in m_entries gives -1 and leaves the box untouched; otherwise the result is
    // the number of rows left.
    if (text == nullptr || m_entries.erase(text) == 0) return -1;
    for (int i = 0; i < m_combo.count(); ++i) {
        if (startsWithNoCase(m_combo.itemText(i), text)) {
            m_combo.deleteString(i);
            break;
        }
    }
    return m_combo.count();
}

// Index -1 leaves text unchanged. The index is handed back as it came.
int CComboBoxEditEx::GetItemText(int index, std::string& text) const {
    if (index != -1) text = m_combo.itemText(index);
    return index;
}

// While m_quiet is set, OnEditChange ignores the box, so changes made by code do not open the list
// or count as typing. The flag is simply cleared afterwards, so quiet sections must not be nested.
void CComboBoxEditEx::SelectQuietly(int index) {
    m_quiet = true;
    m_combo.setCurSel(index);
    m_quiet = false;
}

void CComboBoxEditEx::SetCurSel(int index) {
    SelectQuietly(index);
}

void CComboBoxEditEx::SetEditTextQuietly(const std::string& text) {
    m_quiet = true;
    m_combo.setText(text);
    m_quiet = false;
}

void CComboBoxEditEx::SetText(const std::string& text) {
    // Only the first text since the last focus loss is kept as the one Esc restores: after "A" and
    // then "B", Esc brings back "A".
    if (!m_firstTextSet) {
        m_firstText = text;
        m_firstTextSet = true;
    }
    SetEditTextQuietly(text);
    if (m_autoAdd) AddUniqueString(text.c_str());
}

void CComboBoxEditEx::ResetContent() {
    // Both stores are emptied together. An entry left in m_entries would make AddUniqueString take
    // the text for present and not add it to the box again.
    m_entries.clear();
    m_combo.resetContent();
}

void CComboBoxEditEx::SetItemHeight(int, int height) {
    m_combo.setItemHeight(height);
}

bool CComboBoxEditEx::IsSuggestionListVisible() const {
    return m_list && m_list->isVisible();
}

void CComboBoxEditEx::FillDropList() {
    std::string text = GetText();
    if (text.size() > kMaxText) text.resize(kMaxText);
    m_list->ResetContent();
    m_count = 0;
    if (text.empty()) return;
    for (const std::string& entry : m_entries) {
        // Only the shorter length is compared, with case respected. So "Sm" finds "Smith", and
        // "Smithson" still finds "Smith".
        const std::size_t n = std::min(entry.size(), text.size());
        if (entry.compare(0, n, text, 0, n) == 0) {
            m_list->AddString(entry);
            ++m_count;
        }
    }
}

void CComboBoxEditEx::OnEditChange() {
    if (m_quiet || !m_list) return;
    OnBeforeEdit();
    m_typed = true;
    FillDropList();
    if (m_count > 0)
        ShowList();
    else
        HideList();
}

void CComboBoxEditEx::ShowList() {
    const gfx::Rect r = m_combo.rect();
    // One row more than the matches, up to kMaxRows: 2 matches give 3 rows, 10 give 7. The window
    // is sized before the selection, since SetCurSel works out the visible rows from its height.
    const int rows = std::min(m_count + 1, kMaxRows);
    m_list->moveWindow(gfx::Rect{r.left, r.bottom, r.right, r.bottom + rows * m_list->GetItemHeight()});
    m_list->show();
    m_index = 0;
    m_list->SetCurSel(0);
}

void CComboBoxEditEx::HideList() {
    if (m_list && m_list->isVisible()) m_list->hide();
}

void CComboBoxEditEx::MoveSuggestion(int delta) {
    if (m_count <= 0) return;
    // Wraps at both ends: with 3 rows, 2 + 1 goes to 0 and 0 - 1 goes to 2. Adding m_count keeps
    // the left side of % from going negative for steps of one. With no current row, down starts at
    // the first and up at the last.
    m_index = m_index < 0 ? (delta > 0 ? 0 : m_count - 1) : (m_index + delta + m_count) % m_count;
    m_list->SetCurSel(m_index);
    SetSuggestionText(m_list->GetText(m_index));
}

int CComboBoxEditEx::BestMatch() const {
    const std::string text = GetText();
    int best = 0;
    std::size_t bestRun = 0;
    for (int i = 0; i < m_list->GetCount(); ++i) {
        const std::string item = m_list->GetText(i);
        std::size_t run = 0;
        // Counts equal characters from the second one on: for "Smi", "Smith" scores 2 and "Samson"
        // 0. A tie keeps the earlier row, and no match at all gives row 0.
        for (std::size_t j = 1; j < item.size() && j < text.size() && item[j] == text[j]; ++j) ++run;
        if (run > bestRun) {
            bestRun = run;
            best = i;
        }
    }
    return best;
}

void CComboBoxEditEx::TakeSuggestion() {
    // The highlighted row is taken only if the box and the list agree on it; otherwise the closest
    // match is used.
    const bool highlighted = m_index >= 0 && m_index < m_list->GetCount() && m_index == m_list->GetCurSel();
    SetSuggestionText(m_list->GetText(highlighted ? m_index : BestMatch()));
    HideList();
}

// Does nothing unless the user typed, so passing through the box changes nothing. Without
// auto-add, the first row that begins with the text is selected: "jo" picks "John". Clearing
// m_typed makes the later call from the focus loss harmless.
void CComboBoxEditEx::CommitTyped() {
    const std::string text = GetText();
    if (m_typed && !text.empty()) {
        if (m_autoAdd) {
            SelectQuietly(AddUniqueString(text.c_str()));
        } else {
            for (int i = 0; i < m_combo.count(); ++i)
                if (startsWithNoCase(m_combo.itemText(i), text)) {
                    SelectQuietly(i);
                    break;
                }
        }
    }
    m_typed = false;
}

void CComboBoxEditEx::FocusNext(bool previous) {
    if (m_dialog == nullptr) return;
    ui::Control next = ui::nextTabStop(*m_dialog, m_id, previous);
    if (next.isValid()) next.setFocus();
}

void CComboBoxEditEx::OnKillFocus() {
    HideList();
    CommitTyped();
    // Ends the editing session, so the next SetText sets a new text for Esc to restore.
    m_firstTextSet = false;
}

void CComboBoxEditEx::OnEscape() {
    HideList();
    SetText(m_firstText);
    // Keeps the focus loss that follows from committing the text just abandoned.
    m_typed = false;
}

bool CComboBoxEditEx::OnWheel(int) {
    return false;
}

bool CComboBoxEditEx::OnKey(const ui::KeyStroke& key) {
    // True means the key is used up. Virtual key 0 marks a character; those of Tab, Return and Esc
    // are swallowed here because the key itself is handled below.
    if (key.virtualKey == 0) return key.character == '\t' || key.character == '\r' || key.character == 0x1B;
    OnBeforeEdit();
    const bool listShown = IsSuggestionListVisible();
    switch (key.virtualKey) {
        case ui::vk::kUp:
        case ui::vk::kDown:
            // With neither list open, the arrows are swallowed, so they do not change the box's
            // selection.
            if (!listShown) return !m_combo.isDroppedDown();
            MoveSuggestion(key.virtualKey == ui::vk::kUp ? -1 : 1);
            return true;
        case ui::vk::kDelete:
            if (m_combo.isDroppedDown() && m_combo.curSel() >= 0) {
                const std::string text = m_combo.itemText(m_combo.curSel());
                RemoveString(text.c_str());
                SetEditTextQuietly("");
                return true;
            }
            return listShown;
        case ui::vk::kTab: {
            // The suggestion is taken before the commit, so the commit reads the full text and not
            // just the typed beginning.
            if (listShown) TakeSuggestion();
            const bool autoAdd = m_autoAdd;
            if (autoAdd) CommitTyped();
            FocusNext(key.shift);
            return true;
        }
        case ui::vk::kReturn: {
            HideList();
            const std::string text = GetText();
            // Return settles the text as it stands in the box, not the highlighted row.
            if (!text.empty()) SelectQuietly(AddUniqueString(text.c_str()));
            m_typed = false;
            if (m_dialog == nullptr) return true;
            ui::Control next = ui::nextTabStop(*m_dialog, m_id);
            // When OK is the next stop, its command runs at once, so Return in the last field
            // confirms the dialog.
            if (next.isValid() && next.id() == ui::IDOK)
                m_dialog->routeCommand(ui::IDOK);
            else if (next.isValid())
                next.setFocus();
            return true;
        }
        case ui::vk::kEscape:
            OnEscape();
            return true;
        default:
            return false;
    }
}

// CCharacterNameComboBox -------------------------------------------------------------------

CCharacterNameComboBox::CCharacterNameComboBox() {
    m_autoAdd = false;
}

void CCharacterNameComboBox::SetCharacters(std::vector<std::pair<unsigned long, std::string>>& characters,
                                           bool sort) {
    // Sorting reorders the caller's vector itself. The names go only into the box and not into
    // m_entries, which is why FillDropList here reads the box's rows.
    if (sort)
        std::stable_sort(characters.begin(), characters.end(),
                         [](const auto& a, const auto& b) { return lessNoCase(a.second, b.second); });
    for (const auto& [id, name] : characters) {
        const int index = m_combo.addString(name);
        // Uses the row that addString reports, so the id stays with its name even if the box
        // places it elsewhere.
        m_combo.setItemData(index, static_cast<long long>(id));
    }
}

void CCharacterNameComboBox::SetText(const std::string& text) {
    if (!m_firstTextSet) {
        m_firstText = text;
        m_firstTextSet = true;
    }
    SetEditTextQuietly(text);
}

void CCharacterNameComboBox::FillDropList() {
    const std::string text = GetText();
    m_list->ResetContent();
    m_count = 0;
    for (int i = 0; i < m_combo.count(); ++i) {
        const std::string item = m_combo.itemText(i);
        // Case is ignored, and an empty text matches every name, so clearing the box offers all of
        // them.
        if (startsWithNoCase(item, text)) {
            m_list->AddString(item);
            ++m_count;
        }
    }
}

void CCharacterNameComboBox::OnEscape() {
    // The first Esc only closes the suggestions and restores the text; with no list open, Esc
    // cancels the dialog.
    if (IsSuggestionListVisible()) {
        HideList();
        SetText(m_firstText);
        m_typed = false;
        return;
    }
    // Esc in the name box closes the dialog (the sheet, for a page), as Cancel.
    ui::Window* target = m_dialog;
    if (auto* page = dynamic_cast<ui::PropertyPage*>(m_dialog); page != nullptr && page->sheet() != nullptr)
        target = page->sheet();
    if (target != nullptr) ui::postCommand(*target, ui::IDCANCEL);
}

void CCharacterNameComboBox::OnKillFocus() {
    const std::string typed = GetText();
    const bool wasTyped = m_typed;
    CommitTyped();
    // The commit may select a longer name, such as "John" for "Jo". The typed text is put back so
    // that an unlisted name survives. wasTyped is read beforehand because the commit clears
    // m_typed.
    if (wasTyped) SetText(typed);
    m_firstTextSet = false;
    HideList();
}

bool CCharacterNameComboBox::OnWheel(int delta) {
    if (!IsSuggestionListVisible()) return true;  // the box's own selection does not change
    MoveSuggestion(delta < 0 ? 1 : -1);
    return true;
}
