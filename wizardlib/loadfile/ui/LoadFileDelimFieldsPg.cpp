/*
 * Lets the user choose a load file's type and its three delimiters, and previews the file's rows
 * with them. The boxes are filled from the wizard sheet's load-file manager, and valid choices are
 * written back into the manager's current settings, which the row reader then uses. Changes of
 * type or delimiter end in Preview, which checks the boxes, stores their texts and reads the file
 * again. The parser is open only while the page is active, so OnSetActive must open it before the
 * first preview.
 */
#include "wizardlib/loadfile/ui/LoadFileDelimFieldsPg.h"

#include <algorithm>

#include "platform/gfx/DC.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Input.h"
#include "platform/ui/controls/ControlAnchors.h"
#include "platform/ui/controls/ControlFactory.h"
#include "platform/ui/controls/ControlHooks.h"
#include "platform/ui/controls/ListView.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "shell/kit/help/HtmlHelp.h"
#include "wizardlib/importwiz/FileSelectDialogs.h"
#include "wizardlib/importwiz/WizardSheet.h"
#include "wizardlib/loadfile/LoadFileMgr.h"
#include "wizardlib/loadfile/ui/LoadFileUiResources.h"

namespace ui = plat::ui;

// Serves both as the tip on each asterisk and as the message box that stops Next.
const char* const CLoadFileDelimFieldsPg::kInvalidInputMessage =
    "Invalid input is flagged with a red asterisk.\r\nIf you do not use brackets [], what you type must be a "
    "single character.\r\nIf you put characters within brackets [], you can type one digit, two digits, or "
    "three digits.";

namespace {

constexpr plat::gfx::Color kAsteriskColor = plat::gfx::rgb(255, 0, 0);

// Adds the text unless the box holds it already in any letter case; answers its index.
int addOnce(ui::ListControl box, const std::string& text) {
    const int at = box.findStringExact(text);
    return at >= 0 ? at : box.addString(text);
}

// The box's entry of that text (any letter case), selected.
void selectText(ui::ListControl box, const std::string& text) {
    box.setCurSel(box.findStringExact(text));
}

// The row delimiter is the default case, so pass only the ids of the three delimiter boxes.
int asteriskOf(int boxId) {
    switch (boxId) {
        case CLoadFileDelimFieldsPg::kFieldDelim:
            return CLoadFileDelimFieldsPg::kFieldAsterisk;
        case CLoadFileDelimFieldsPg::kTextQual:
            return CLoadFileDelimFieldsPg::kQualAsterisk;
        default:
            return CLoadFileDelimFieldsPg::kRowAsterisk;
    }
}

}  // namespace

// The comma expression makes the resource call run before the base class receives the dialog id.
CLoadFileDelimFieldsPg::CLoadFileDelimFieldsPg()
    : CWizardPage((EnsureLoadFilePageResources(), IDD_LOADFILE_DELIM_PAGE), false) {
    setHeaderTitle("Load Files");
    setHeaderSubTitle("Select the load file field delimiter");
    onNotify(kFileType, ui::notify::kSelChange, [this] { OnFileTypeChange(); });
    // The id is captured by value because the handlers outlive the loop variable.
    for (int id : {kFieldDelim, kTextQual, kRowDelim}) {
        onNotify(id, ui::notify::kSelChange, [this, id] { OnDelimiterSelChange(id); });
        onNotify(id, ui::notify::kComboEditChange, [this, id] { OnDelimiterEditUpdate(id); });
    }
    onCommand(kSaveType, [this] { OnSaveFileType(); });
}

CLoadFileDelimFieldsPg::~CLoadFileDelimFieldsPg() = default;

// Null while the page has no sheet, or one that is not a CWizardSheet; Manager passes that null on
// and its callers test for it.
CWizardSheet* CLoadFileDelimFieldsPg::Sheet() const {
    return dynamic_cast<CWizardSheet*>(GetSheet());
}

CLoadFileMgr* CLoadFileDelimFieldsPg::Manager() const {
    CWizardSheet* sheet = Sheet();
    return sheet != nullptr ? &sheet->GetLoadFileMgr() : nullptr;
}

// The pointer leads into the manager's current settings, so writing through it changes what the
// next read uses. It is null for another id or without a manager.
CLoadFileMarker* CLoadFileDelimFieldsPg::MarkerOf(int boxId) const {
    CLoadFileMgr* mgr = Manager();
    if (mgr == nullptr) return nullptr;
    CLoadFileLSPData& current = mgr->GetCurrentSettings();
    switch (boxId) {
        case kFieldDelim:
            return &current.m_fieldDelim;
        case kTextQual:
            return &current.m_textQual;
        case kRowDelim:
            return &current.m_rowDelim;
        default:
            return nullptr;
    }
}

void CLoadFileDelimFieldsPg::SetDelimiterFromBox(int boxId) {
    if (CLoadFileMarker* marker = MarkerOf(boxId)) marker->SetDisplayText(control(boxId).text());
}

// The starting text is added when the choices lack it, so a delimiter such as "[20]" can be
// selected even if it is in no list. The selected text is then stored in the current settings.
void CLoadFileDelimFieldsPg::FillDelimiterBox(int boxId, const CLoadFileMgr::MarkerMap& choices,
                                              const std::string& start) {
    ui::ListControl box(control(boxId));
    box.resetContent();
    for (const auto& entry : choices) addOnce(box, entry.first);
    box.setCurSel(addOnce(box, start));
    SetDelimiterFromBox(boxId);
}

bool CLoadFileDelimFieldsPg::onInitDialog() {
    CWizardPage::onInitDialog();
    // Stays null if the preview control is not a ListView, which Preview tests before using it.
    m_list = dynamic_cast<ui::ListView*>(ui::windowOfControl(control(kPreview)));
    for (int id : {kFieldAsterisk, kQualAsterisk, kRowAsterisk}) {
        ui::setStaticTextColor(control(id), kAsteriskColor);
        // The tips start without text; CheckDelimiters fills them in and places them.
        addToolTip(id, control(id).rect(), {});
    }
    ui::setToolTipMaxWidth(*this, kTipWidth);

    if (CLoadFileMgr* mgr = Manager()) {
        // The starting choices: the current type's entry, or with an automatic load file the
        // settings its description gave.
        const auto found = mgr->GetTypes().find(mgr->GetCurrentTypeName());
        // A copy, or default settings when the current type name is not among the types.
        const CLoadFileLSPData entry = found != mgr->GetTypes().end() ? found->second : CLoadFileLSPData{};
        const bool automatic = Sheet()->GetAutoLoadfile() != nullptr;
        const CLoadFileLSPData& start = automatic ? mgr->GetCurrentSettings() : entry;
        if (!automatic && found != mgr->GetTypes().end()) {
            // The type chosen with the load file brings its first-row setting and its column
            // mappings, as choosing it in the type box does.
            mgr->GetCurrentSettings().m_bFirstRowIsFieldNames = entry.m_bFirstRowIsFieldNames;
            mgr->GetCurrentSettings().m_columns = entry.m_columns;
        }
        // Copied out before the boxes are filled, because filling writes to the current settings,
        // which start refers to with an automatic load file.
        const std::string field = start.m_fieldDelim.GetDisplayText();
        const std::string qual = start.m_textQual.GetDisplayText();
        const std::string row = start.m_rowDelim.GetDisplayText();

        ui::ListControl types(control(kFileType));
        types.resetContent();
        for (const auto& type : mgr->GetTypes()) addOnce(types, type.first);
        // A current type name missing from the types is added, so that the box can still select
        // it.
        types.setCurSel(addOnce(types, mgr->GetCurrentTypeName()));

        FillDelimiterBox(kFieldDelim, mgr->GetFieldDelims(), field);
        FillDelimiterBox(kTextQual, mgr->GetTextQuals(), qual);
        FillDelimiterBox(kRowDelim, mgr->GetRowDelims(), row);
    }

    // A point a tenth of the way across: if the page grows 200 wide, the right edges of the two
    // boxes and the controls beside them move by 20.
    constexpr ui::AnchorPoint kTenth{0.1, 0};
    Anchors().setAnchor(kFileType, ui::kAnchorTopLeft, kTenth);
    Anchors().setAnchor(kFieldDelim, ui::kAnchorTopLeft, kTenth);
    for (int id : {kFieldAsterisk, kQualAsterisk, kRowAsterisk, kRowDelimLabel, kRowDelim})
        Anchors().setAnchor(id, kTenth, kTenth);
    Anchors().setAnchor(kPreview, ui::kAnchorTopLeft, ui::kAnchorBottomRight);
    Anchors().setAnchor(kSaveType, ui::kAnchorBottomLeft, ui::kAnchorBottomLeft);
    return true;
}

// Refuses to become active when the base class does, without a manager, or when the file cannot be
// opened. Preview comes after Open because it reads through the parser.
bool CLoadFileDelimFieldsPg::OnSetActive() {
    if (!CWizardPage::OnSetActive()) return false;
    CLoadFileMgr* mgr = Manager();
    if (mgr == nullptr || !m_parser.Open(mgr->GetLoadFilePath())) return false;
    Preview();
    SetButtonFlags(PSWIZB_BACK | PSWIZB_NEXT);
    return true;
}

// Closes the file even if the base class then refuses to leave the page.
bool CLoadFileDelimFieldsPg::OnKillActive() {
    m_parser.Close();
    return CWizardPage::OnKillActive();
}

// Goes through all three boxes without stopping at the first bad one, so that each asterisk and
// its tip match their own box.
bool CLoadFileDelimFieldsPg::CheckDelimiters() {
    bool valid = true;
    for (int id : {kFieldDelim, kTextQual, kRowDelim}) {
        const bool ok = CLoadFileMarker::IsValid(control(id).text());
        const int asterisk = asteriskOf(id);
        control(asterisk).show(!ok);
        // The asterisk's tip shows only while the asterisk does.
        setToolTipRect(asterisk, control(asterisk).rect());
        setToolTipText(asterisk, ok ? std::string() : std::string(kInvalidInputMessage));
        valid = valid && ok;
    }
    return valid;
}

// Invalid input returns early, leaving the last preview and the stored delimiters as they were.
// Otherwise the whole file is read again from its first row.
void CLoadFileDelimFieldsPg::Preview() {
    if (!CheckDelimiters()) return;
    CLoadFileMgr* mgr = Manager();
    if (mgr == nullptr || m_list == nullptr) return;
    ui::WaitCursor wait;
    // Typed text has not been stored yet when an edit leads here, so all three boxes are written
    // before reading starts.
    for (int id : {kFieldDelim, kTextQual, kRowDelim}) SetDelimiterFromBox(id);
    std::vector<std::string> first;
    // The first row is fetched separately because the columns must be known and inserted before
    // the rest is read; -1 means that there is no row.
    const int number = m_rows.StartReading(m_parser, *mgr, *m_list, first);
    const int columns = m_rows.GetColumnCount();
    for (int c = 0; c < columns; ++c) m_list->insertColumn(c, {}, 50);
    if (number != -1) {
        m_rows.Add(std::move(first), number);
        m_rows.ReadAll(m_parser, columns);
    }
    m_rows.ShowIn(*m_list, false);
    SizeColumns();
    m_list->invalidate();
}

// Each column as wide as its longest text (the longest by length is measured, so that a long
// file is not measured cell by cell).
void CLoadFileDelimFieldsPg::SizeColumns() {
    plat::gfx::DC dc = plat::gfx::DC::measuring(96, 96);
    dc.selectFont(m_list->font());
    for (int c = 0; c < m_list->columnCount(); ++c) {
        const std::string& longest = m_rows.GetLongestCell(c);
        // Adds 12 to the text's width and keeps at least 20: a text 40 wide gives 52, an empty one
        // 20.
        m_list->setColumnWidth(c, std::max(dc.textExtent(longest).cx + 12, 20));
    }
}

// Checks again because invalid text can still be in a box; -1 keeps the wizard on this page.
int CLoadFileDelimFieldsPg::OnWizardNext() {
    if (!CheckDelimiters()) {
        ui::messageBox(kInvalidInputMessage, {}, plat::msgbox::MB_OK);
        control(kRowDelim).setFocus();
        return -1;
    }
    return CWizardPage::OnWizardNext();
}

void CLoadFileDelimFieldsPg::DoHelp() {
    ShowHelpTopic(kHelpTopic);
}

// Takes over the chosen type's delimiters, first-row setting and column mappings, then previews. A
// name not among the types counts as "Custom", which leaves all of these unchanged.
void CLoadFileDelimFieldsPg::OnFileTypeChange() {
    CLoadFileMgr* mgr = Manager();
    if (mgr == nullptr) return;
    ui::ListControl types(control(kFileType));
    const std::string name = types.itemText(types.curSel());
    const auto found = mgr->GetTypes().find(name);
    mgr->GetCurrentTypeName() = found != mgr->GetTypes().end() ? name : std::string("Custom");
    if (name != "Custom" && found != mgr->GetTypes().end()) {
        // Custom keeps the delimiters as they are.
        const CLoadFileLSPData entry = found->second;
        const std::pair<int, const CLoadFileMarker*> boxes[] = {{kFieldDelim, &entry.m_fieldDelim},
                                                                {kTextQual, &entry.m_textQual},
                                                                {kRowDelim, &entry.m_rowDelim}};
        for (const auto& [id, marker] : boxes) {
            ui::ListControl box(control(id));
            // The type's delimiter is added to the box if it is not offered there yet, then stored
            // as the current one.
            box.setCurSel(addOnce(box, marker->GetDisplayText()));
            SetDelimiterFromBox(id);
        }
        mgr->GetCurrentSettings().m_bFirstRowIsFieldNames = entry.m_bFirstRowIsFieldNames;
        mgr->GetCurrentSettings().m_columns = entry.m_columns;
    }
    Preview();
}

void CLoadFileDelimFieldsPg::OnDelimiterSelChange(int boxId) {
    ui::ListControl box(control(boxId));
    const int index = box.curSel();
    if (index < 0) return;
    // On Windows a combo box sends this notification before its edit field shows the new choice.
    // Selecting the item again updates the text, which Preview reads back.
    box.setCurSel(index);
    if (CLoadFileMarker* marker = MarkerOf(boxId)) marker->SetDisplayText(box.itemText(index));
    Preview();
}

// The id is not needed, as Preview reads all three boxes. While "[20]" is being typed, an
// unfinished "[2" breaks the rule in kInvalidInputMessage, so it shows the asterisk and leaves the
// rows alone.
void CLoadFileDelimFieldsPg::OnDelimiterEditUpdate(int) {
    Preview();
}

void CLoadFileDelimFieldsPg::OnSaveFileType() {
    CLoadFileMgr* mgr = Manager();
    if (mgr == nullptr) return;
    CLoadFileSaveMappingDlg dialog(this);
    if (dialog.doModal() != ui::IDOK) return;
    const std::string name = dialog.GetFileTypeName();
    // A type needs a name: it is the key it is stored under.
    if (name.empty()) return;
    // Stores the box texts as they stand, with the default preset's file filter, the first-row
    // setting off and no field mappings.
    const CLSPDataStore type(name, control(kFieldDelim).text(), control(kTextQual).text(),
                             control(kRowDelim).text(), CLSPDataStore().m_strFilter, 0, {});
    ui::ListControl types(control(kFileType));
    // The name joins the type box only if the manager accepted the type; addOnce avoids a second
    // entry when an existing name is saved again.
    if (mgr->SaveType(type)) addOnce(types, name);
    selectText(types, name);
}
