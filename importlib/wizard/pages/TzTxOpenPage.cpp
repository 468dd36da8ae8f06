/*
 * Gathers the files to import and hands them to the wizard as records in m_ImportData. Records
 * come from the list given at construction, the wizard's retry list, its command file or the
 * browse dialog; if there are none when the page is left, the text of the path box becomes the one
 * record. OnNextExit then runs SetupFilelist over them, and a refusal, from there or from the page
 * Next led to, ends in LetChooseAgain, which empties the records and reopens the box. The input
 * type steers the rest: which update boxes are enabled, how they are preset and which page
 * follows.
 */
#include "importlib/wizard/pages/TzTxOpenPage.h"

#include <filesystem>

#include "devkit/VXLogger.h"
#include "foundation/files/StdFolders.h"
#include "importlib/wizard/TXImportWizard.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/controls/ControlAnchors.h"
#include "shell/kit/help/HtmlHelp.h"

namespace ui = plat::ui;

namespace impora {

namespace {

constexpr int kIdSeparator = 6898;

// The error_code overloads make a missing or unreadable path count as no folder instead of
// throwing.
bool isFolder(const std::string& path) {
    std::error_code ec;
    return !path.empty() && (std::filesystem::is_directory(path, ec) ||
                             std::filesystem::is_directory(std::filesystem::path(path) / ".", ec));
}

// Without a separator find_last_of gives npos, and npos + 1 wraps to 0, so the whole text is
// returned. A path that ends in a separator gives an empty name.
std::string nameOf(const std::string& path) {
    return path.substr(path.find_last_of("/\\") + 1);
}

// The file a name box names last: the last quoted name of a list, or the text itself.
std::string lastNamed(const std::string& text) {
    // Traced for "a.txt" "b.ptf" with its quotes: the closing quote goes first, so the last quote
    // left is the one that opens b.ptf, and erasing up to it leaves b.ptf.
    std::string name = text;
    while (!name.empty() && (name.back() == ' ' || name.back() == '"')) name.pop_back();
    const std::size_t quote = name.rfind('"');
    if (quote != std::string::npos) name.erase(0, quote + 1);
    return name;
}

// The enabled state of the five update check boxes (1498, 1460, 1499, 1504, 1510) per type;
// -1 leaves a box as it is.
struct UpdateBoxes {
    int text, exhibits, annotations, summary, designations;
};

// For type 4 the text, annotation and designation boxes are enabled and the other two disabled. A
// type without a case returns -1 throughout, so UpdateControls leaves the boxes as they stand.
UpdateBoxes enabledBoxesFor(int type) {
    switch (type) {
        case 0:
            return {1, 1, 1, 0, 0};
        case 1:
        case 5:
        case 8:
            return {0, 0, 0, 0, 0};
        case 2:
        case 3:
        case 16:
            return {1, 1, 0, 1, 0};
        case 4:
            return {1, 0, 1, 0, 1};
        case 6:
            return {1, 0, 1, 1, 1};
        case 7:
            return {1, 0, 1, 0, 0};
        default:
            return {-1, -1, -1, -1, -1};
    }
}

}  // namespace

// CSpecialSelectFileDlg ---------------------------------------------------------------------

void CSpecialSelectFileDlg::onFileNameChange() {
    VXLogPPDebug("void __thiscall CSpecialSelectFileDlg::OnFileNameChange(void)");
    setMultiSelect(AllowMultiSelect());
}

// The index is not needed: AllowMultiSelect decides from the typed name and the update mode, not
// from the chosen filter.
void CSpecialSelectFileDlg::onTypeChange(int) {
    VXLogPPDebug("void __thiscall CSpecialSelectFileDlg::OnTypeChange(void)");
    setMultiSelect(AllowMultiSelect());
}

bool CSpecialSelectFileDlg::onFileNameOK() {
    VXLogPPDebug("int __thiscall CSpecialSelectFileDlg::OnFileNameOK(void)");
    return false;
}

bool CTxImportFileDlg::AllowMultiSelect() {
    static const char* const kSignature = "bool __thiscall CTxImportFileDlg::AllowMultiSelect(void)";
    VXLogPPDebug(kSignature);
    if (m_bUpdateMode) return false;
    const std::string name = lastNamed(typedName());
    const std::size_t dot = name.rfind('.');
    // The dot stays part of the extension, so b.ptf gives ".ptf". A name without a dot gives an
    // empty extension, which leaves multiple selection on.
    const std::string extension = dot == std::string::npos ? std::string() : name.substr(dot);
    VXLogPPDebugF("Ext: %s", extension.c_str());
    if (!extension.empty() && !CTXImportWizard::CanImportWithOthers(extension)) {
        LogLocated("*** NO MultiSelect", "ImportFileDlg", 38, kSignature);
        return false;
    }
    LogLocated("Allow MultiSelect", "ImportFileDlg", 33, kSignature);
    return true;
}

// CTzTxOpenPage -----------------------------------------------------------------------------

CTzTxOpenPage::CTzTxOpenPage(int value, bool update, const std::list<std::string>* initial)
    : CTXOpenPage(value, update) {
    // The list is copied, so the caller's list need not outlive the constructor; null means no
    // initial files.
    if (initial != nullptr) m_initialFiles = *initial;
    onNotify(kIdPath, ui::notify::kEditChange, [this] { UpdateControls(); });
    // These four boxes each govern a pair of radio buttons, so a click must refresh the pair. Box
    // 1498 has no pair and needs no handler.
    for (const int id : {1460, 1499, 1504, 1510}) onCommand(id, [this] { UpdateControls(); });
}

void CTzTxOpenPage::doDataExchange(ui::DataExchange& dx) {
    CTXOpenPage::doDataExchange(dx);
    ui::ddxCheck(dx, 1498, m_bReplaceText);
    ui::ddxCheck(dx, 1460, m_bImportExhibits);
    // A radio group is named by its first button; the second has the next number, as the pairs in
    // UpdateControls show (1502 and 1503).
    ui::ddxRadio(dx, 1502, m_nExhibitLinks);
    ui::ddxCheck(dx, 1499, m_bImportAnnotations);
    ui::ddxRadio(dx, 1500, m_nAnnotations);
    ui::ddxCheck(dx, 1504, m_bImportSummary);
    ui::ddxRadio(dx, 1505, m_nSummary);
    ui::ddxCheck(dx, 1510, m_bImportDesignations);
    ui::ddxRadio(dx, 1511, m_nDesignations);
}

bool CTzTxOpenPage::onInitDialog() {
    CTXOpenPage::onInitDialog();
    control(kIdOptions).show(false);
    control(kIdLogging).show(false);
    control(kIdNoSections).show(false);
    // This page never offers the search for transcript sections.
    if (CTXImportWizard* wizard = Wizard()) wizard->m_bStructure = 0;
    Anchors().setAnchor(kIdSeparator, ui::kAnchorTopLeft, ui::kAnchorTopRight);
    control(kIdPath).setFocus();
    // False goes with the focus set by hand just above, following the Win32 convention for dialog
    // initialisation.
    return false;
}

bool CTzTxOpenPage::OnWizardFinish() {
    CTXImportWizard* wizard = Wizard();
    // OnNextExit has to run first, because it may create the record from the path box that the
    // test for an empty list looks at.
    if (OnNextExit() && wizard != nullptr && !wizard->m_ImportData.empty()) {
        // The base class version is named on purpose: this page's own OnNextEntry would clear the
        // records just gathered.
        CTXWizPage::OnNextEntry();
        return true;
    }
    return false;
}

// More than one record leads to the summary page whatever the type. A single file of type 7 goes
// to the layout page, but two of them go to the summary.
int CTzTxOpenPage::GetNextPageId() {
    CTXImportWizard* wizard = Wizard();
    if (wizard == nullptr) return CPageTypes::eLayoutPage;
    const int type = wizard->m_nImportFileType;
    if (wizard->m_ImportData.size() > 1 || type == 2 || type == 3 || type == 16)
        return CPageTypes::eSummaryPage;
    if (type == 0 || type == 1 || type == 4 || type == 6 || type == 15 || type == 17)
        return CPageTypes::ePropsPage;
    return CPageTypes::eLayoutPage;
}

// Wizard() is used without a test here, so callers must have made sure there is one; OnNextEntry,
// OnNextExit and Browse return early otherwise. Neither empty nor duplicate paths are filtered
// out.
void CTzTxOpenPage::AddInput(const std::string& path) {
    CTxImportData record;
    record.m_sInputFile = path;
    record.m_sFileName = nameOf(path);
    Wizard()->m_ImportData.push_back(std::move(record));
}

void CTzTxOpenPage::AddInitialInputs() {
    if (m_initialFiles.empty()) return;
    if (m_initialFiles.size() == 1) {
        const std::string& only = m_initialFiles.front();
        // A single folder is no input but a place to start: it goes into the box, which stays
        // enabled, and the list is kept for the next entry. In a longer list folders are skipped.
        if (isFolder(only)) {
            control(kIdPath).setText(only);
            return;
        }
        AddInput(only);
    } else {
        for (const std::string& path : m_initialFiles)
            if (!isFolder(path)) AddInput(path);
    }
    ShowInputList();
    SetDefaultsForType();
    // Emptied so that the same files are not added again when the page is entered a second time.
    m_initialFiles.clear();
    control(kIdPath).enable(false);
}

bool CTzTxOpenPage::OnNextEntry() {
    CTXImportWizard* wizard = Wizard();
    if (wizard == nullptr) return true;
    EnableBack(false);
    EnableNext(true);
    // Entering forward starts afresh: temporary files and records of an earlier pass go before new
    // inputs are added. OnBackEntry, in contrast, keeps the records.
    wizard->CleanupTempFiles();
    wizard->m_ImportData.clear();
    control(kIdPath).enable(true);
    if (std::shared_ptr<CTXWizPage> props = wizard->FindPage(CPageTypes::ePropsPage))
        props->ResetDerivedDefaults();
    wizard->ClearErrorFiles();
    ShowInputList();
    AddInitialInputs();
    // Again after a run whose inputs the host's case holds already: they are offered again, so
    // that the user can give them another title on the following pages.
    if (wizard->m_ImportData.empty() && !wizard->m_RetryInputs.empty()) {
        for (const std::string& path : wizard->m_RetryInputs) AddInput(path);
        // Cleared after use, so the retry inputs are offered once and a later entry starts with an
        // empty list.
        wizard->m_RetryInputs.clear();
        ShowInputList();
        SetDefaultsForType();
    }
    EnableBack(false);
    wizard->GetExamine().show(false);
    wizard->ClearPasswords();
    if (!wizard->m_strCmdFile.empty()) {
        AddInput(wizard->m_strCmdFile);
        // Cleared before the press is posted; otherwise each later entry to the page would add the
        // file and press the button again.
        wizard->m_strCmdFile.clear();
        DetectInputType();
        // The buttons first, so that the button pressed below is shown when the press arrives.
        UpdateWizardButtons();
        // Posted rather than called, so the page change is handled after this entry has returned.
        wizard->postMessage(kMsgPressButton, wizard->m_bFinishEarly ? ui::kIdWizFinish : ui::kIdWizNext);
        return true;
    }
    std::string folder;
    ReadString("OpenPath", folder, GetInitialFolder().c_str(), 260);
    // Each pass removes one slash of the first double slash, so a///b becomes a//b and then a/b.
    // The text gets shorter every time, which ends the loop.
    for (std::size_t at; (at = folder.find("//")) != std::string::npos;) folder.erase(at, 1);
    if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') folder += '/';
    // A folder that AddInitialInputs put into the box is kept. The caret goes behind the final
    // slash so that a file name can be typed straight on.
    if (control(kIdPath).text().empty()) {
        control(kIdPath).setText(folder);
        const int end = static_cast<int>(folder.size());
        item<ui::Edit>(kIdPath).setSel(end, end);
    }
    EnableBack(false);
    return true;
}

bool CTzTxOpenPage::OnNextExit() {
    CTXImportWizard* wizard = Wizard();
    if (wizard == nullptr) return false;
    updateData(true);
    // The box counts only when there are no records; after browsing, the records are the inputs
    // and the box is disabled.
    if (wizard->m_ImportData.empty()) AddInput(control(kIdPath).text());
    std::vector<std::string> given;
    // The paths are copied before SetupFilelist works on the records, because LetChooseAgain needs
    // them after it has emptied the list.
    for (const CTxImportData& record : wizard->m_ImportData) given.push_back(record.m_sInputFile);
    // Nonzero means the inputs were accepted.
    if (SetupFilelist() != 0) return true;
    LetChooseAgain(given);
    return false;
}

void CTzTxOpenPage::LetChooseAgain(const std::vector<std::string>& refused) {
    // The refused inputs are let go: one goes back into the field, enabled and selected with the
    // keys on it, so that the user types or browses another instead of meeting the refusal again.
    CTXImportWizard* wizard = Wizard();
    wizard->m_ImportData.clear();
    ShowInputList();
    control(kIdPath).enable(true);
    // Only a single refused path is put back; after several, the box keeps the text it has after
    // ShowInputList.
    if (refused.size() == 1) control(kIdPath).setText(refused.front());
    const int end = static_cast<int>(control(kIdPath).text().size());
    item<ui::Edit>(kIdPath).setSel(0, end);
    control(kIdPath).setFocus();
    UpdateWizardButtons();
}

void CTzTxOpenPage::onMoveRefused(unsigned buttons) {
    CTXOpenPage::onMoveRefused(buttons);
    // The page that was to read the inputs refused them (a text it cannot read): the records this
    // page made on its way out go, so that a name typed next is a new input, not the refused one
    // again.
    CTXImportWizard* wizard = Wizard();
    // Without records there is nothing to let go, for instance when OnNextExit refused the inputs
    // itself and has already emptied the list.
    if (wizard == nullptr || wizard->m_ImportData.empty()) return;
    std::vector<std::string> refused;
    // m_sUserFile wins where it is set, so that path rather than m_sInputFile returns to the box.
    for (const CTxImportData& record : wizard->m_ImportData)
        refused.push_back(record.m_sUserFile.empty() ? record.m_sInputFile : record.m_sUserFile);
    LetChooseAgain(refused);
}

bool CTzTxOpenPage::OnBackEntry() {
    CTXImportWizard* wizard = Wizard();
    EnableBack(false);
    EnableNext(true);
    m_bEnteredByBack = 1;
    if (wizard != nullptr) {
        wizard->ClearErrorFiles();
        wizard->GetExamine().show(false);
    }
    return true;
}

void CTzTxOpenPage::ShowHelp() {
    ShowHelpTopic(m_bUpdate ? 2002 : 2003);
}

void CTzTxOpenPage::ViewInput() {
    CTXImportWizard* wizard = Wizard();
    if (wizard == nullptr) return;
    // The temporary string behind c_str() lives until the call has ended, so OpenTextFile may read
    // the pointer but must not keep it.
    wizard->OpenTextFile(wizard->m_strInputFile.empty() ? control(kIdPath).text().c_str()
                                                        : wizard->m_strInputFile.c_str());
}

std::string CTzTxOpenPage::GetInitialFolder() {
    std::string folder = GetMyDocumentsFolder();
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

void CTzTxOpenPage::Browse() {
    CTXImportWizard* wizard = Wizard();
    if (wizard == nullptr) return;
    std::string path = control(kIdPath).text();
    // A quoted list names no single folder, so the path is emptied and the dialog gets no initial
    // folder.
    if (path.find('"') != std::string::npos) path.clear();
    // The final separator is dropped, except from a lone slash and from three-character paths, so
    // that a drive root such as C:/ keeps its own.
    if (path.size() > 1 && (path.back() == '/' || path.back() == '\\') && path.size() != 3) path.pop_back();
    const std::size_t semicolon = path.find(';');
    if (semicolon != std::string::npos) path.erase(semicolon);
    const std::string folder = isFolder(path) ? path : std::filesystem::path(path).parent_path().string();

    std::uint32_t index = 1;
    ReadDWord("FilterIndex", index, 1);
    m_nFilterIndex = static_cast<int>(index);
    CTxImportFileDlg dialog(true, "", "", ui::ofn::kHideReadOnly | ui::ofn::kAllowMultiSelect,
                            GetFilterString(), this);
    // Must be set before doModal, since AllowMultiSelect reads it while the dialog is open.
    dialog.m_bUpdateMode = wizard->GetMode() == 2 ? 1 : 0;
    dialog.setTitle("Browse for Transcript Files");
    dialog.setFilterIndex(m_nFilterIndex);
    if (!folder.empty()) dialog.setInitialDir(folder);
    if (dialog.doModal() != ui::IDOK) return;
    // The old inputs are dropped only after the dialog was confirmed; cancelling leaves the page
    // as it was.
    wizard->CleanupTempFiles();
    wizard->m_ImportData.clear();
    control(kIdPath).enable(false);
    m_bEnteredByBack = 0;
    for (const std::string& chosen : dialog.pathNames()) AddInput(chosen);
    ShowInputList();
    // Stored before SetDefaultsForType, which falls back on this index when the path has no
    // recognised type.
    m_nFilterIndex = dialog.filterIndex();
    WriteInt("FilterIndex", m_nFilterIndex);
    SetDefaultsForType();
    UpdateWizardButtons();
}

int CTzTxOpenPage::TypeForControls() {
    CTXImportWizard* wizard = Wizard();
    const int type = wizard != nullptr ? wizard->TxFileType(control(kIdPath).text().c_str()) : -1;
    // Filter indexes start at 1 and types at 0: index 5, the *.ptf entry, gives type 4. All Files,
    // index 10, gives 9, for which no boxes or defaults are laid down.
    return type == -1 ? m_nFilterIndex - 1 : type;
}

void CTzTxOpenPage::UpdateControls() {
    const UpdateBoxes boxes = enabledBoxesFor(TypeForControls());
    const std::pair<int, int> states[] = {{1498, boxes.text},
                                          {1460, boxes.exhibits},
                                          {1499, boxes.annotations},
                                          {1504, boxes.summary},
                                          {1510, boxes.designations}};
    for (const auto& [id, state] : states)
        if (state != -1) control(id).enable(state == 1);
    const int pairs[][3] = {{1460, 1502, 1503}, {1499, 1500, 1501}, {1504, 1505, 1506}, {1510, 1511, 1512}};
    for (const auto& pair : pairs) {
        const bool on = item<ui::Button>(pair[0]).checked() == 1;
        control(pair[1]).enable(on);
        control(pair[2]).enable(on);
    }
    // Has to follow the loop, which enables 1503 together with 1502 whenever 1460 is ticked.
    if (TypeForControls() == 0) control(1503).enable(false);
}

// For type 0 this ticks text, exhibits and annotations and puts each radio group on its first
// button. A type without a case keeps the present choices and only has the controls refreshed.
void CTzTxOpenPage::SetDefaultsForType() {
    struct Defaults {
        int text, exhibits, links, annotations, annotationsRadio, summary, summaryRadio, designations,
            designationsRadio;
    };
    Defaults d{};
    switch (TypeForControls()) {
        case 0:
            d = {1, 1, 0, 1, 0, 0, 0, 0, 0};
            break;
        case 1:
        case 5:
        case 8:
            d = {1, 0, 0, 0, 0, 0, 0, 0, 0};
            break;
        case 2:
        case 3:
        case 16:
            d = {1, 1, 1, 0, 1, 1, 1, 0, 1};
            break;
        case 4:
            d = {1, 0, 0, 1, 0, 0, 0, 1, 0};
            break;
        case 6:
            d = {1, 0, 0, 1, 1, 1, 1, 1, 1};
            break;
        case 7:
            d = {1, 0, 0, 1, 1, 0, 1, 0, 1};
            break;
        default:
            UpdateControls();
            return;
    }
    m_bReplaceText = d.text;
    m_bImportExhibits = d.exhibits;
    m_nExhibitLinks = d.links;
    m_bImportAnnotations = d.annotations;
    m_nAnnotations = d.annotationsRadio;
    m_bImportSummary = d.summary;
    m_nSummary = d.summaryRadio;
    m_bImportDesignations = d.designations;
    m_nDesignations = d.designationsRadio;
    // The members go to the controls first, because UpdateControls reads the ticks from the
    // controls and not from the members.
    if (isCreated()) updateData(false);
    UpdateControls();
}

}  // namespace impora
