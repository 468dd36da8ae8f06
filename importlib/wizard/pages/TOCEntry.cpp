/*
 * Lets the user edit one contents entry through pointers into the caller's data. The constructor
 * stores the pointers, onInitDialog copies the values behind them into the controls, ApplyKindRule
 * enables controls for the chosen kind, and onOK copies the values back. Nothing is written before
 * onOK, so leaving the dialog any other way keeps the caller's data as it was, and the pointers
 * must stay valid until then. List entries carry their one-based code as item data, so a position
 * in the kind list need not match its code.
 */
#include "importlib/wizard/pages/TOCEntry.h"

#include <cstdio>

#include "importlib/readers/WizardUtility.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/Input.h"
#include "platform/ui/Resources.h"
#include "platform/ui/controls/ComboBox.h"
#include "transcript/auxdata/TXAuxData.h"
#include "transcript/container/TXSessionMgr.h"

namespace ui = plat::ui;
using ui::ControlKind;

namespace impora {

namespace {

using T = CTOCEntry;
// Longest title or second text that onOK writes back, counted in bytes. Longer input is cut
// without a message.
constexpr std::size_t kTextRoom = 254;
// Indexed by kind code minus one, so code 4 is "Exhibit". The codes go back to the caller, so the
// order must not change.
constexpr const char* kKindNames[] = {"Witness", "Examination", "Heading", "Exhibit", "Objection", "Other"};
constexpr const char* kActionNames[] = {"Marked", "Referenced", "Reserved", "Refused", "Withdrawn", "Other"};

ui::DialogTemplate tocEntryTemplate() {
    const std::uint32_t list = ui::style::kComboDropDownList | ui::style::kTabStop;
    ui::DialogTemplate t;
    t.caption = "Section Properties";
    t.width = 260;
    t.height = 150;
    t.controls = {
        {-1, ControlKind::Static, "Type:", 7, 9, 40, 8},
        {T::kIdKind, ControlKind::ComboBox, "", 50, 7, 100, 100, list},
        {T::kIdTitleLabel, ControlKind::Static, "Title:", 7, 27, 40, 8},
        {T::kIdTitle, ControlKind::Edit, "", 50, 25, 203, 14, ui::style::kTabStop},
        {T::kIdMetaLabel, ControlKind::Static, "Meta:", 7, 45, 40, 8, ui::style::kHidden},
        {T::kIdMeta, ControlKind::Edit, "", 50, 43, 203, 14, ui::style::kTabStop | ui::style::kHidden},
        {T::kIdDocumentLabel, ControlKind::Static, "Document:", 7, 63, 40, 8},
        {T::kIdDocument, ControlKind::Edit, "", 50, 61, 140, 14, ui::style::kEditReadOnly},
        {T::kIdDocumentButton, ControlKind::Button, "Document...", 195, 61, 58, 14, ui::style::kHidden},
        {T::kIdActionLabel, ControlKind::Static, "Action:", 7, 81, 40, 8},
        {T::kIdAction, ControlKind::ComboBox, "", 50, 79, 100, 100, list},
        {T::kIdName, ControlKind::Static, "", 7, 100, 246, 8},
        {T::kIdPlace, ControlKind::Static, "", 7, 112, 246, 8},
        {ui::IDOK, ControlKind::Button, "OK", 145, 129, 50, 14,
         ui::style::kDefaultButton | ui::style::kTabStop},
        {ui::IDCANCEL, ControlKind::Button, "Cancel", 203, 129, 50, 14, ui::style::kTabStop},
    };
    return t;
}

// The static initialiser runs on the first call only, however many dialogs are opened. The
// constructor calls this inside the base class arguments, so the template is registered before
// XDlg gets its id.
int ensureTemplate() {
    static const bool done = [] {
        ui::res::addDialog(T::kTemplate, tocEntryTemplate());
        return true;
    }();
    (void)done;
    return T::kTemplate;
}

// The down-arrow key opens a closed list (the extended interface).
void openWithDownArrow(ui::ComboBox combo) {
    // The filter keeps its own copy of the combo, because the parameter is gone by the time a key
    // arrives. It returns true only when it opened the list; Down in an open list returns false.
    combo.setKeyFilter([combo](const ui::KeyStroke& key) mutable {
        if (key.virtualKey != ui::vk::kDown || combo.isDroppedDown()) return false;
        combo.showDropDown(true);
        return true;
    });
}

}  // namespace

CTOCEntry::CTOCEntry(std::string* text, std::string* secondText, const CTranscriptRange& range,
                     std::uint16_t* kind, int* document, std::int16_t* action, SPubExhibItems* exhibits,
                     const std::string& transcriptPath, const std::string& transcriptName, ui::Window* parent,
                     bool, bool)
    : XDlg("TOCENTRY", ensureTemplate(), parent),
      m_pText(text),
      m_pSecondText(secondText),
      m_pKind(kind),
      m_pDocument(document),
      m_pAction(action),
      m_range(range),
      m_pExhibits(exhibits),
      m_strPath(transcriptPath),
      m_strName(transcriptName) {
    onNotify(kIdKind, ui::notify::kSelChange, [this] { ApplyKindRule(); });
    onCommand(kIdDocumentButton, [] {});
}

CTOCEntry::~CTOCEntry() = default;

bool CTOCEntry::onInitDialog() {
    XDlg::onInitDialog();
    setText("Section Properties");
    ui::ComboBox kinds = item<ui::ComboBox>(kIdKind);
    const bool withExhibits = m_pExhibits != nullptr && m_pExhibits->GetCount() > 0;
    // Stays 0, the first entry, when the caller gives no kind or one that is not listed.
    int chosen = 0;
    for (int kind = 1; kind <= 6; ++kind) {
        // Leaving out kind 4 moves the later entries up: "Objection", kind 5, then sits at index 3
        // instead of 4. That is why the code is read from the item data and not from the position.
        if (kind == 4 && !withExhibits) continue;
        const int index = kinds.addString(kKindNames[kind - 1]);
        kinds.setItemData(index, kind);
        if (m_pKind != nullptr && *m_pKind == kind) chosen = index;
    }
    kinds.setCurSel(chosen);
    openWithDownArrow(kinds);

    ui::ComboBox actions = item<ui::ComboBox>(kIdAction);
    for (int action = 1; action <= 6; ++action)
        actions.setItemData(actions.addString(kActionNames[action - 1]), action);
    const int action = m_pAction != nullptr ? *m_pAction : 0;
    // All six actions are listed, so the index is the code minus one: 5 selects index 4,
    // "Withdrawn". A code outside 1 to 6, such as 0, selects index 2, "Reserved".
    actions.setCurSel(action >= 1 && action <= 6 ? action - 1 : 2);
    openWithDownArrow(actions);

    control(kIdName).setText(m_strName);
    ui::Edit title = item<ui::Edit>(kIdTitle);
    title.setText(m_pText != nullptr ? *m_pText : std::string());
    title.setSel(0, -1);
    title.setFocus();
    if (m_pSecondText != nullptr) control(kIdMeta).setText(*m_pSecondText);
    if (m_pDocument != nullptr) control(kIdDocument).setText(std::to_string(*m_pDocument));

    const CTranscriptPoint start = m_range.GetStart();
    const std::uint32_t pageNumber =
        CWizardUtility::GetWizardUtility()->GetPageNumber(m_strPath.c_str(), start.GetPage(), nullptr);
    // The text needs at most 34 bytes with two 32-bit numbers of 11 characters each, so it is not
    // cut.
    char place[64];
    std::snprintf(place, sizeof place, "Page %d Line %d", static_cast<int>(pageNumber),
                  static_cast<int>(start.GetLine()));
    control(kIdPlace).setText(place);
    // Reads the selected kind, so it has to come after the list is filled and selected.
    ApplyKindRule();
    return false;
}

void CTOCEntry::ApplyKindRule() {
    control(kIdTitle).enable(true);
    control(kIdTitleLabel).enable(true);
    const ui::ComboBox kinds = item<ui::ComboBox>(kIdKind);
    // With no selection the kind is 0, which matches none of the kinds below and leaves the second
    // text disabled.
    const long long kind = kinds.curSel() >= 0 ? kinds.itemData(kinds.curSel()) : 0;
    // Witness, Examination and Objection have a second text. Disabling the field for other kinds
    // does not empty it, and onOK writes its text back for every kind.
    const bool meta = kind == 1 || kind == 2 || kind == 5;
    control(kIdMetaLabel).enable(meta);
    control(kIdMeta).enable(meta);
    // These stay disabled whatever the kind, since document and action are only shown here.
    for (const int id : {kIdDocument, kIdDocumentButton, kIdAction, kIdDocumentLabel, kIdActionLabel})
        control(id).enable(false);
}

// Reads the controls before handing over to XDlg::onOK, so the result does not depend on what the
// base class does with the window.
void CTOCEntry::onOK() {
    if (m_pText != nullptr) *m_pText = control(kIdTitle).text().substr(0, kTextRoom);
    const ui::ComboBox kinds = item<ui::ComboBox>(kIdKind);
    const long long kind = kinds.curSel() >= 0 ? kinds.itemData(kinds.curSel()) : 0;
    // Without a selection the caller's kind is left unchanged.
    if (m_pKind != nullptr && kind > 0) *m_pKind = static_cast<std::uint16_t>(kind);
    // Every kind offered here has no exhibit action or document.
    if (m_pAction != nullptr) *m_pAction = 0;
    if (m_pDocument != nullptr) *m_pDocument = 0;
    if (m_pSecondText != nullptr) *m_pSecondText = control(kIdMeta).text().substr(0, kTextRoom);
    XDlg::onOK();
}

}  // namespace impora
