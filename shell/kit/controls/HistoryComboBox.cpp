/*
 * These combo boxes keep a history of entered text, reading and writing it through the
 * CStringRegList base and showing it in the attached combo's list. Attach has to come before the
 * loading, saving and selecting methods, because they all work on m_combo. In the extended class
 * the fixed entries fill the first list positions and the remembered ones follow, so a list index
 * minus the number of fixed entries is the index in the stored list. Saving and the Delete key
 * both rely on that layout.
 */
#include "shell/kit/controls/HistoryComboBox.h"

#include <algorithm>
#include <cctype>

#include "platform/ui/Input.h"

namespace {

// Blank input gives an empty string. For "  ab " begin is 2 and the last non-blank is at 3, so 3 -
// 2 + 1 = 2 characters are kept.
std::string trimmed(const std::string& text) {
    const char* blanks = " \t\r\n\v\f";
    const std::size_t begin = text.find_first_not_of(blanks);
    if (begin == std::string::npos) return {};
    return text.substr(begin, text.find_last_not_of(blanks) - begin + 1);
}

// The size test comes first because this form of std::equal reads as many characters from b as a
// has.
bool equalNoCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(),
                      [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

}  // namespace

CHistoryComboBox::CHistoryComboBox(const std::string& listName, int maxEntries)
    : CStringRegList(listName, maxEntries) {}

void CHistoryComboBox::Attach(const plat::ui::ComboBox& combo) {
    m_combo = combo;
}

// Appends without clearing, so a second call would list the entries twice; the extended class
// resets the list first.
int CHistoryComboBox::LoadHistory() {
    std::vector<std::string> entries;
    LoadEntries(entries);
    for (const auto& entry : entries) m_combo.addString(entry);
    return static_cast<int>(entries.size());
}

void CHistoryComboBox::SaveHistory() {
    std::string text = m_combo.text();
    AddEntry(text);
}

// The second comparison rejects a match that differs from the text in any character, such as its
// case.
void CHistoryComboBox::SelectHistoryText(const std::string& text) {
    const int index = m_combo.findStringExact(text);
    if (index >= 0 && m_combo.itemText(index) == text) m_combo.setCurSel(index);
}

CHistoryComboBoxEx::CHistoryComboBoxEx(const std::string& listName, int maxEntries, int textLimit,
                                       plat::ui::Window* owner)
    : CHistoryComboBox(listName, maxEntries),
      m_nTextLimit(textLimit),
      m_pOwner(owner),
      m_listName(listName) {}

// The list name serves as a path below the application key, so leading backslashes are removed. A
// name of backslashes alone becomes empty, and the return then keeps DeleteKeyTree from being
// called with an empty path.
CHistoryComboBoxEx::~CHistoryComboBoxEx() {
    if (!m_bDropHistory) return;
    std::string path = m_listName.substr(0, 519);
    path.erase(0, path.find_first_not_of('\\'));
    if (path.empty()) return;
    // A failure to delete is not reported: the history simply stays.
    DeleteKeyTree(OpenAppKey(), path);
}

// Add fixed entries before LoadHistory: PreTranslateKey subtracts their number from list
// positions, which is right only when the list already shows them.
void CHistoryComboBoxEx::AddFixedEntry(const std::string& text) {
    if (!text.empty()) m_fixed.push_back(text);
}

void CHistoryComboBoxEx::Attach(const plat::ui::ComboBox& combo) {
    CHistoryComboBox::Attach(combo);
    m_combo.setLimitText(m_nTextLimit);
    m_combo.setOwner(m_pOwner);
    m_combo.setKeyFilter([this](const plat::ui::KeyStroke& key) {
        return key.virtualKey != 0 && PreTranslateKey(key.virtualKey);
    });
}

// The result counts the remembered entries only, not the fixed ones.
int CHistoryComboBoxEx::LoadHistory() {
    m_combo.resetContent();
    for (const auto& entry : m_fixed) m_combo.addString(entry);
    const int count = CHistoryComboBox::LoadHistory();
    // A refilled list has no selection and an empty edit part.
    m_combo.setCurSel(-1);
    return count;
}

void CHistoryComboBoxEx::SaveHistory() {
    const std::string typed = m_combo.text();
    const std::string text = trimmed(typed);
    const bool isFixed = std::any_of(m_fixed.begin(), m_fixed.end(),
                                     [&](const std::string& f) { return equalNoCase(f, text); });
    // Index 0 is deleted repeatedly because the next fixed entry moves up each time. The count
    // below then covers only what followed the fixed entries.
    for (std::size_t i = 0; i < m_fixed.size(); ++i) m_combo.deleteString(0);
    // Taking items out of the list leaves the typed text as it was.
    // A fixed text with nothing remembered is not kept: the text goes and nothing is selected.
    const bool cleared = m_combo.count() == 0 && isFixed;
    // The base method reads the text back from the combo, so it must be in place before that call.
    m_combo.setText(cleared ? std::string() : typed);
    CHistoryComboBox::SaveHistory();
    // Reloading empties the edit part, so the entry is selected again afterwards, or the typed
    // text put back.
    LoadHistory();
    const int index = m_combo.findStringExact(text);
    if (!cleared && !text.empty() && index >= 0)
        m_combo.setCurSel(index);
    else
        m_combo.setText(cleared ? std::string() : typed);
}

// Unlike the base method, a text without an identical entry is added to the list, though not to
// the stored history.
void CHistoryComboBoxEx::SelectHistoryText(const std::string& text) {
    if (text.empty()) return;
    int index = m_combo.findStringExact(text);
    if (index < 0 || m_combo.itemText(index) != text) index = m_combo.addString(text);
    if (index >= 0) m_combo.setCurSel(index);
}

bool CHistoryComboBoxEx::PreTranslateKey(int virtualKey) {
    if (virtualKey != plat::ui::vk::kDelete || !m_bDeleteKey || !m_combo.isDroppedDown()) return false;
    const int selected = m_combo.curSel();
    const int fixedCount = static_cast<int>(m_fixed.size());
    // Covers both a fixed entry and no selection, as -1 is below any count.
    if (selected < fixedCount) return false;
    std::vector<std::string> entries;
    LoadEntries(entries);
    // With 2 fixed entries, selected 3 is stored entry 1. A row added by SelectHistoryText can lie
    // past the stored ones; the bounds check then leaves the stored entries as they are.
    const auto remembered = static_cast<std::size_t>(selected - fixedCount);
    if (remembered < entries.size()) entries.erase(entries.begin() + static_cast<long>(remembered));
    m_combo.deleteString(selected);
    SetEntries(entries, true);
    if (selected < m_combo.count()) {
        m_combo.setCurSel(selected);
        return true;
    }
    return false;
}
