/*
 * Runs the wizard step in which the user builds an ordered list of files to import, either content
 * files or one load file. The list control itself holds the paths, and m_listMode records which
 * kind they are; the two together decide the enabled buttons, the pages the sheet sets up and what
 * leaving the step stores. Adding, removing or moving rows ends in UpdateButtons, which puts the
 * mode back to None once the list is empty. On Next or Finish the paths go into the sheet's add
 * record, into one record per file, or to the load-file manager for checking. The derived pages
 * change the help topic, the Finish rule for some extensions, or, in the Pub page, add a batch box
 * that splits the list into separate items.
 */
#include "wizardlib/importwiz/FileSelectWizPage.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "devkit/VXLogger.h"
#include "foundation/files/XFileSys.h"
#include "foundation/text/ImageTypes.h"
#include "foundation/text/LogLocation.h"
#include "platform/proc/Process.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Input.h"
#include "platform/ui/controls/ControlAnchors.h"
#include "platform/ui/controls/ControlFactory.h"
#include "platform/ui/controls/ListView.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "shell/kit/help/HtmlHelp.h"
#include "wizardlib/importwiz/FileSelectDialogs.h"
#include "wizardlib/importwiz/ImportWizResources.h"
#include "wizardlib/importwiz/WizardSheet.h"
#include "wizardlib/loadfile/LoadFileTypes.h"
#include "wizardlib/records/WizardStrings.h"

namespace ui = plat::ui;

namespace {

// The GetImageFileType result that isSingleImage and the batch rule test for, because a PDF cannot
// share an item with other images.
constexpr int kImagePdf = 2;

// Works byte by byte; the lambda takes unsigned char because std::tolower is undefined for
// negative char values, which bytes above 127 may give. Used to compare type names and paths
// without regard to case.
std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The file's name with its extension, for messages.
std::string nameOf(const std::string& path) {
    return std::filesystem::path(path).filename().string();
}

// The file's name without folder and extension.
std::string titleOf(const std::string& path) {
    return std::filesystem::path(path).stem().string();
}

// "%s" of a message replaced by the value.
std::string formatted(const std::string& pattern, const std::string& value) {
    // Replaces the first "%s" alone and returns a pattern without one unchanged. With "File %s is
    // bad" and "a.tif", at is 5: "File " is kept, the value follows, and the rest is taken from
    // index 7.
    const std::size_t at = pattern.find("%s");
    return at == std::string::npos ? pattern : pattern.substr(0, at) + value + pattern.substr(at + 2);
}

// An image that can share an item with other images: not a PDF, not a TIFF of several pages.
bool isSingleImage(const std::string& path) {
    return CWizardSheet::IsImageContent(path) && GetImageFileType(path.c_str()) != kImagePdf &&
           !CWizardSheet::IsMpTIF(path);
}

// A file the page does not take: the user is told why, and so is the log.
void RefuseFile(const std::string& why) {
    VXLogPPWarnF("Input refused: %s", why.c_str());
    ui::messageBox(why);
}

void logDialogFailure(const char* signature) {
    VXLogPPDebug(WithLogLocation(signature, "FileSelectWizPage", __LINE__, __PRETTY_FUNCTION__).c_str());
    // The dialog reports no error codes of its own: a cancel is code 0.
    VXLogPPDebugF("%d returned from CommDlgExtendedError()", 0);
}

// For the Pub page's Add, which opens a plain FileDialog and therefore has to ask for multiple
// selection itself; the load-file flags below leave that out, since a load file is chosen singly.
constexpr unsigned kAddDialogFlags =
    ui::ofn::kFileMustExist | ui::ofn::kPathMustExist | ui::ofn::kAllowMultiSelect | ui::ofn::kHideReadOnly;
constexpr unsigned kLoadFileDialogFlags =
    ui::ofn::kFileMustExist | ui::ofn::kPathMustExist | ui::ofn::kHideReadOnly;

}  // namespace

// CDataImportFileSelectWizPage -------------------------------------------------------------

CDataImportFileSelectWizPage::CDataImportFileSelectWizPage(const std::string& type, bool hideDestination)
    : CWizardPage((EnsureImportWizardResources(), IDD_FILE_SELECT_PAGE), false),
      m_bHideDestination(hideDestination) {
    // Plural type names become singular first, because the texts below are built from m_strType:
    // "Documents" gives the title "Document Files" and the subtitle "Select the document files to
    // import". DoHelp later searches that title, so a change of wording here can lose the help
    // topic.
    m_strType = type == "Documents" ? "Document" : type == "Pleadings" ? "Pleading" : type;
    setHeaderTitle(m_strType + " Files");
    setHeaderSubTitle("Select the " + lower(m_strType) + " files to import");
    onCommand(kAdd, [this] { OnAddButtonClick(); });
    onCommand(kLoadFile, [this] { OnLoadFileButtonClick(); });
    onCommand(kView, [this] { OnViewButtonClick(); });
    onCommand(kRemove, [this] { OnRemoveButtonClick(); });
    onCommand(kUp, [this] { OnUpButtonClick(); });
    onCommand(kDown, [this] { OnDownButtonClick(); });
    onNotify(kFileList, ui::listnotify::kItemChanged, [this] { OnFileListItemChanged(); });
    // The handler gets no key argument, so it reads the key from the list's last notice. The list
    // pointer is set in onInitDialog, hence the null test.
    onNotify(kFileList, ui::listnotify::kKeyDown, [this] {
        if (m_fileList != nullptr) OnFileListKeyDown(m_fileList->lastNotice().value);
    });
}

CDataImportFileSelectWizPage::~CDataImportFileSelectWizPage() = default;

// Null when the page has no sheet or its sheet is not a CWizardSheet, so callers test the result
// before they use it.
CWizardSheet* CDataImportFileSelectWizPage::Sheet() const {
    return dynamic_cast<CWizardSheet*>(GetSheet());
}

bool CDataImportFileSelectWizPage::onInitDialog() {
    CWizardPage::onInitDialog();
    // The list has to be found before any file is listed: AppendFile does nothing while m_fileList
    // is null.
    m_fileList = dynamic_cast<ui::ListView*>(ui::windowOfControl(control(kFileList)));
    if (m_fileList != nullptr) {
        m_fileList->setMultipleSelection(true);
        // Leaves 100 units beside the column but keeps it at least 200 wide: a client width of 500
        // gives 400, one of 250 gives 200.
        m_fileList->insertColumn(0, "File", std::max(clientRect().width() - 100, 200));
    }
    CWizardSheet* sheet = Sheet();
    if (sheet != nullptr)
        for (const std::string& name : sheet->GetAddImportData().GetFileNames()) AppendFile(name);
    ListAutoAddFiles();
    UpdateButtons();
    Anchors().setAnchor(kFileList, ui::kAnchorTopLeft, ui::kAnchorBottomRight);
    Anchors().setAnchor(kDestination, ui::kAnchorTopLeft, ui::kAnchorTopRight);
    // Covers every id from kAdd to kDown, so the ids of the right-hand buttons have to stay in one
    // unbroken run.
    for (int id = kAdd; id <= kDown; ++id) Anchors().setAnchor(id, ui::kAnchorTopRight, ui::kAnchorTopRight);
    Anchors().setAnchor(kOcr, ui::kAnchorBottomLeft, ui::kAnchorBottomLeft);
    if (sheet != nullptr && sheet->GetContentPropertySettings() != nullptr &&
        sheet->GetContentPropertySettings()->GetDefaultOCR())
        ui::Button(control(kOcr)).setCheck(1);
    // A load file handed over by the host sets the LoadFile mode, so that ValidateFiles passes it
    // to the load-file manager instead of storing it as content.
    if (sheet != nullptr && sheet->GetAutoLoadfile() != nullptr) {
        m_listMode = ListMode::LoadFile;
        AppendFile(sheet->GetAutoLoadfile());
    }
    // Research pages have no destination and return before the box is filled. A page that merely
    // hides the box still fills it; TakeDestination answers 0 in both cases.
    if (lower(m_strType) == "research") {
        control(kDestination).show(false);
        control(kDestinationLabel).show(false);
        return true;
    }
    if (m_bHideDestination) {
        control(kDestination).show(false);
        control(kDestinationLabel).show(false);
    }
    ui::ListControl box(control(kDestination));
    // Each id is attached to the index addString returned, so name and id stay together wherever
    // the box puts the entry. TakeDestination reads the id back from there.
    for (const SCommonNavigationCateogry& category : m_categories) {
        const int index = box.addString(category.m_strName);
        box.setItemData(index, static_cast<long long>(category.m_nID));
    }
    if (box.count() > 0) box.setCurSel(box.findStringExact(m_strCategoryName));
    return true;
}

void CDataImportFileSelectWizPage::ListAutoAddFiles() {
    // The plain page lists the host's files too, so that a wizard started on one file reaches
    // the properties page with it.
    CWizardSheet* sheet = Sheet();
    if (sheet == nullptr || sheet->GetAutoAddFileList() == nullptr || sheet->GetAutoAddFileList()->empty())
        return;
    m_listMode = ListMode::ContentFiles;
    sheet->SetupContentAddPages(true);
    for (const std::string& path : *sheet->GetAutoAddFileList()) AppendFile(path);
    // Stores the whole list, including names onInitDialog had already taken from the add record,
    // not just the host's files.
    sheet->GetAddImportData().SetFileNames(GetFiles());
}

void CDataImportFileSelectWizPage::AppendFile(const std::string& path) {
    if (m_fileList != nullptr) m_fileList->insertItem(m_fileList->itemCount(), path);
}

int CDataImportFileSelectWizPage::GetFileCount() {
    return m_fileList != nullptr ? m_fileList->itemCount() : 0;
}

// Empty for an empty or missing list, so callers can test its extension without checking the count
// first.
std::string CDataImportFileSelectWizPage::GetFirstFile() {
    return GetFileCount() > 0 ? m_fileList->itemText(0, 0) : std::string();
}

std::vector<std::string> CDataImportFileSelectWizPage::GetFiles() const {
    std::vector<std::string> files;
    if (m_fileList == nullptr) return files;
    for (int i = 0; i < m_fileList->itemCount(); ++i) files.push_back(m_fileList->itemText(i, 0));
    return files;
}

// Row numbers in ascending order, which the deleting methods rely on when they walk them
// backwards. Without a list the result is empty, so a loop over it may use m_fileList without a
// test.
std::vector<int> CDataImportFileSelectWizPage::SelectedRows() const {
    std::vector<int> rows;
    if (m_fileList == nullptr) return rows;
    for (int i = 0; i < m_fileList->itemCount(); ++i)
        if (m_fileList->itemState(i, ui::itemstate::kSelected) != 0) rows.push_back(i);
    return rows;
}

// The new state is 0 and the mask is kSelected, so the selection is taken away and the other state
// bits stay as they are.
void CDataImportFileSelectWizPage::ClearSelection() {
    if (m_fileList == nullptr) return;
    for (int i = 0; i < m_fileList->itemCount(); ++i)
        m_fileList->setItemState(i, 0, ui::itemstate::kSelected);
}

void CDataImportFileSelectWizPage::EnableControl(int id, bool enable) {
    control(id).enable(enable);
}

// OnWizardFinish asks this first and falls back to the default OCR setting when the page has no
// such box.
bool CDataImportFileSelectWizPage::HasOcrCheckBox() const {
    return control(kOcr).isValid();
}

bool CDataImportFileSelectWizPage::IsOcrChecked() const {
    return ui::Button(control(kOcr)).checked() == 1;
}

// An empty list frees the choice between content and load file again. Once a file is listed, Load
// File is off, and Add stays on just for content whose first file is a one-page image: after a
// JPEG more can be added, after a PDF not.
void CDataImportFileSelectWizPage::UpdateButtons() {
    if (GetFileCount() == 0) {
        m_listMode = ListMode::None;
        EnableControl(kAdd, true);
        EnableControl(kLoadFile, true);
    } else {
        EnableControl(kLoadFile, false);
        EnableControl(kAdd, m_listMode == ListMode::ContentFiles && isSingleImage(GetFirstFile()));
    }
    const std::vector<int> selected = SelectedRows();
    const bool any = !selected.empty();
    const bool one = selected.size() == 1;
    EnableControl(kRemove, any);
    // The test of any has to come first, since front() on an empty vector is undefined. With
    // several rows selected, the extension of the topmost one decides.
    EnableControl(kView,
                  any && CWizardSheet::GetFileExtension(m_fileList->itemText(selected.front(), 0)) != ".vzx");
    // Moving needs exactly one selected row with a neighbour on that side: of three rows, row 0
    // cannot go up and row 2 cannot go down.
    EnableControl(kUp, one && selected.front() != 0);
    EnableControl(kDown, one && selected.front() != GetFileCount() - 1);
}

void CDataImportFileSelectWizPage::OnAddButtonClick() {
    VXLogPPDebug("void CDataImportFileSelectWizPage::OnAddButtonClick()");
    // The mode is set before the dialog runs, because UpdateButtons, called from AddSelectedFiles,
    // reads it to decide whether Add stays enabled.
    m_listMode = ListMode::ContentFiles;
    CWizardSheet* sheet = Sheet();
    if (sheet != nullptr) {
        sheet->GetErrorList().clear();
        sheet->SetupContentAddPages(true);
    }
    CNewContentFileSelectDialog dialog(GetFileFilter(), this);
    if (dialog.doModal() == ui::IDOK) {
        AddSelectedFiles(dialog);
        ClearSelection();
    } else {
        logDialogFailure("Return from CNewContentFileSelectDialog::DoModal() != IDOK");
    }
}

void CDataImportFileSelectWizPage::AddSelectedFiles(ui::FileDialog& dialog) {
    // A file that is not an image is an item of its own: it replaces the list.
    if (!CWizardSheet::IsImageContent(dialog.fileName()) && m_fileList != nullptr)
        m_fileList->deleteAllItems();
    // Files are judged one at a time: one of length 0 is refused with a message while the others
    // of the same selection are still listed.
    for (const std::string& path : dialog.pathNames()) {
        if (GetFileLength(path.c_str()) != 0)
            AppendFile(path);
        else
            RefuseFile("The file \"" + nameOf(path) + "\" is empty");
    }
    UpdateButtons();
    // A .pex file at the head of the list is finished from this page, so Finish takes the place of
    // Next; OnWizardFinish accepts that extension.
    if (CWizardSheet::GetFileExtension(GetFirstFile()) == ".pex") {
        EnableFinish(true);
        EnableNext(false);
    } else {
        EnableFinish(false);
        EnableNext(true);
    }
}

void CDataImportFileSelectWizPage::OnLoadFileButtonClick() {
    m_listMode = ListMode::LoadFile;
    CWizardSheet* sheet = Sheet();
    if (sheet == nullptr) return;
    sheet->SetupLoadFilePages();
    CLoadFileMgr& mgr = sheet->GetLoadFileMgr();
    CLoadFileSelectDialog dialog(mgr.GetFilterText(), kLoadFileDialogFlags, this);
    // Has to be set before the dialog runs, since GetCustomFilterDescription uses these pairs
    // afterwards to turn the chosen filter into a type name.
    dialog.SetTypeFilters(sheet->GetLoadFileTypeFilters());
    if (dialog.doModal() == ui::IDOK && !dialog.pathName().empty()) {
        const std::string type = dialog.GetCustomFilterDescription(" ");
        // GetCurrentTypeName gives a reference, so this assignment changes the manager's current
        // type. A name the manager does not know, including an empty one, becomes "Custom".
        mgr.GetCurrentTypeName() = mgr.GetTypes().count(type) != 0 ? type : std::string("Custom");
        const std::string path = dialog.pathName();
        if (GetFileLength(path.c_str()) != 0) {
            AppendFile(path);
            EnableNext(true);
            UpdateButtons();
        } else {
            RefuseFile(formatted(WizardString(4012), nameOf(path)));
        }
        return;
    }
    // Reached after a cancel: with the list still empty, this sets the mode back from LoadFile to
    // None and enables both ways of adding again.
    UpdateButtons();
}

void CDataImportFileSelectWizPage::OnViewButtonClick() {
    for (int row : SelectedRows()) plat::proc::openDocument(m_fileList->itemText(row, 0));
    UpdateButtons();
}

void CDataImportFileSelectWizPage::OnRemoveButtonClick() {
    const std::vector<int> rows = SelectedRows();
    // Deletes from the highest row down so that the remaining numbers stay valid: with rows 1 and
    // 3, taking row 1 first would move row 3 to index 2.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) m_fileList->deleteItem(*it);
    UpdateButtons();
    if (GetFileCount() > 0) {
        EnableFinish(false);
        EnableNext(true);
    } else {
        // With the list now empty, OnSetActive resets the mode through UpdateButtons and sets the
        // button flags to 0.
        OnSetActive();
        EnableNext(false);
    }
}

// Moves the topmost selected row by swapping it with its neighbour; step is -1 for up and 1 for
// down. A target outside the list is logged and nothing is moved.
void CDataImportFileSelectWizPage::MoveSelected(int step) {
    const std::vector<int> rows = SelectedRows();
    if (!rows.empty()) {
        const int row = rows.front();
        const int other = row + step;
        if (other < 0 || other >= GetFileCount()) {
            VXLogPPWarnF(step < 0 ? "Invalid Up Button Click - selected index = %d"
                                  : "Invalid Down Button Click - selected index = %d",
                         row);
        } else {
            // The path in column 0 is all the page reads from a row, so swapping the two texts
            // moves the file. The first text is saved because the next line overwrites it.
            const std::string text = m_fileList->itemText(row, 0);
            m_fileList->setItemText(row, 0, m_fileList->itemText(other, 0));
            m_fileList->setItemText(other, 0, text);
            // The selection moves along with the file, so repeated clicks keep moving the same
            // one.
            m_fileList->setItemState(row, 0, ui::itemstate::kSelected);
            m_fileList->setItemState(other, ui::itemstate::kSelected, ui::itemstate::kSelected);
            m_fileList->focusList();
        }
    }
    UpdateButtons();
}

void CDataImportFileSelectWizPage::OnUpButtonClick() {
    MoveSelected(-1);
}

void CDataImportFileSelectWizPage::OnDownButtonClick() {
    MoveSelected(1);
}

void CDataImportFileSelectWizPage::OnFileListItemChanged() {
    UpdateButtons();
}

void CDataImportFileSelectWizPage::OnFileListKeyDown(int virtualKey) {
    if (virtualKey != ui::vk::kDelete || m_fileList == nullptr) return;
    const std::vector<int> rows = SelectedRows();
    int last = -1;
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        m_fileList->deleteItem(*it);
        last = *it;
    }
    if (rows.empty()) return;
    // Deleted one after the other from the top, the last one went from this index.
    last = rows.back() - static_cast<int>(rows.size() - 1);
    if (GetFileCount() == 0) {
        OnSetActive();
        EnableNext(false);
    } else {
        // Selects the row that moved up into the gap. With rows 1, 2 and 4 of six deleted, last is
        // 4 - 2 = 2, where the former row 5 now stands. With rows 4 and 5 deleted, last is 4 and
        // equals the new count, so nothing is selected.
        if (last < GetFileCount())
            m_fileList->setItemState(last, ui::itemstate::kSelected, ui::itemstate::kSelected);
        EnableNext(true);
    }
    UpdateButtons();
}

bool CDataImportFileSelectWizPage::OnSetActive() {
    const bool answer = CTZWizardPage::OnSetActive();
    // Starting from 0 means an empty list offers neither Next nor Finish.
    unsigned flags = 0;
    if (GetFileCount() == 0) UpdateButtons();
    if (GetFileCount() > 0) {
        // The extension alone does not decide: a .pex file listed as content can finish here,
        // while one chosen as a load file still has to go on to the next page.
        if (CWizardSheet::GetFileExtension(GetFirstFile()) == ".pex")
            flags |= m_listMode == ListMode::ContentFiles ? PSWIZB_FINISH : PSWIZB_NEXT;
        else
            flags |= PSWIZB_NEXT;
    }
    SetButtonFlags(flags);
    return answer;
}

// Besides checking, this stores the listed names in the add record when they are content files.
// The one check that can fail is the load-file manager's; an empty list or a missing sheet passes.
bool CDataImportFileSelectWizPage::ValidateFiles() {
    if (GetFileCount() == 0) return true;
    CWizardSheet* sheet = Sheet();
    if (sheet == nullptr) return true;
    if (m_listMode == ListMode::LoadFile) return sheet->GetLoadFileMgr().ValidLoadFile(GetFirstFile());
    if (m_listMode == ListMode::ContentFiles) sheet->GetAddImportData().SetFileNames(GetFiles());
    return true;
}

int CDataImportFileSelectWizPage::OnWizardNext() {
    // The result -1 keeps the wizard on this page.
    if (!ValidateFiles()) return -1;
    return CTZWizardPage::OnWizardNext();
}

bool CDataImportFileSelectWizPage::OnWizardFinish() {
    updateData(true);
    const std::string ext = CWizardSheet::GetFileExtension(GetFirstFile());
    CWizardSheet* sheet = Sheet();
    // Finishing directly from this page is limited to these two extensions; for others, false is
    // returned before any record is changed.
    if (sheet == nullptr || (ext != ".vzx" && ext != ".pex")) return false;
    CDataImportData& add = sheet->GetAddImportData();
    // Stores the first file alone, even if the list holds more.
    add.SetFileNames({GetFirstFile()});
    sheet->ClearAndSetData(add);
    IContentPropertySettings* settings = sheet->GetContentPropertySettings();
    // The box on the page wins over the stored default; without a box and without settings, OCR is
    // off. The result is then written back as the new default.
    const bool ocr = HasOcrCheckBox() ? IsOcrChecked() : (settings != nullptr && settings->GetDefaultOCR());
    if (settings != nullptr) settings->SetDefaultOCR(ocr);
    return CWizardPage::OnWizardFinish();
}

void CDataImportFileSelectWizPage::DoHelp() {
    // Goes by the title the constructor built, so a page of another type shows no help topic from
    // here.
    if (headerTitle().find("Pleading") != std::string::npos)
        ShowHelpTopic(3002);
    else if (headerTitle().find("Document") != std::string::npos)
        ShowHelpTopic(3003);
}

std::string CDataImportFileSelectWizPage::GetFileFilter() {
    // The text is made of "description|pattern" pairs. No bar is written between "*.*" and the
    // image filters, so ImageFileFilter has to supply its own leading bar and must not end with
    // one.
    return "All Document Files (*.*)|*.*" + loadfile::ImageFileFilter() +
           "|Microsoft Word File(*.doc;*.docx)|*.doc;*.docx"
           "|WordPerfect File(*.wp;*.wpd)|*.wp;*.wpd"
           "|Microsoft Outlook File(*.msg)|*.msg"
           "|Web Page(*.htm;*.html)|*.htm;*.html"
           "|Vantor Quillan Document File(*.pex)|*.pex"
           "|Plain Text File(*.txt)|*.txt"
           "|Rich Text Format File(*.rtf)|*.rtf"
           "|Vantor File(*.vzx)|*.vzx|";
}

// CResearchFileSelectWizPage ----------------------------------------------------------------

bool CResearchFileSelectWizPage::OnSetActive() {
    const bool answer = CDataImportFileSelectWizPage::OnSetActive();
    // Runs after the base method, which sets the flags anew. Just the Next bit is exchanged for
    // Finish; the other flags are kept.
    if (CWizardSheet::GetFileExtension(GetFirstFile()) == ".vzx" && m_listMode == ListMode::ContentFiles)
        SetButtonFlags((GetButtonFlags() & ~PSWIZB_NEXT) | PSWIZB_FINISH);
    return answer;
}

void CResearchFileSelectWizPage::AddSelectedFiles(ui::FileDialog& dialog) {
    CDataImportFileSelectWizPage::AddSelectedFiles(dialog);
    // The base method has just enabled Next for a .vzx file, so this correction has to come after
    // it.
    if (GetFileCount() > 0 && CWizardSheet::GetFileExtension(GetFirstFile()) == ".vzx") {
        EnableFinish(true);
        EnableNext(false);
    }
}

void CResearchFileSelectWizPage::DoHelp() {
    ShowHelpTopic(3005);
}

void CPleadingsFileSelectionPage::DoHelp() {
    ShowHelpTopic(3002);
}

// CPubDataImportFileSelectWizPage -----------------------------------------------------------

CPubDataImportFileSelectWizPage::CPubDataImportFileSelectWizPage(const std::string& type,
                                                                 bool hideDestination)
    : CDataImportFileSelectWizPage(type, hideDestination) {
    onCommand(kBatch, [this] { OnBatchClick(); });
}

bool CPubDataImportFileSelectWizPage::onInitDialog() {
    CDataImportFileSelectWizPage::onInitDialog();
    control(kBatch).show(true);
    Anchors().setAnchor(kBatch, ui::kAnchorBottomLeft, ui::kAnchorBottomLeft);
    CWizardSheet* sheet = Sheet();
    if (sheet != nullptr && sheet->GetAutoAddFileList() != nullptr)
        AutoAddFiles(*sheet->GetAutoAddFileList());
    return true;
}

void CPubDataImportFileSelectWizPage::AutoAddFiles(const std::vector<std::string>& files) {
    VXLogPPDebug("void CPubDataImportFileSelectWizPage::AutoAddFiles(const std::vector<CString>& files)");
    if (files.empty()) {
        VXLogPPDebug(KVO_LOG_LOCATION("No auto add files in list.").c_str());
        return;
    }
    m_listMode = ListMode::ContentFiles;
    CWizardSheet* sheet = Sheet();
    if (sheet != nullptr) {
        sheet->GetErrorList().clear();
        sheet->SetupContentAddPages(true);
    }
    for (const std::string& path : files) AppendFile(path);
    // Two or more files start as separate items, a single one does not. The box has to be set
    // before UpdateButtons, which reads the box rather than m_nBatch to decide how the files are
    // split.
    m_nBatch = files.size() >= 2 ? 1 : 0;
    ui::Button(control(kBatch)).setCheck(m_nBatch);
    UpdateButtons();
    if (files.size() == 1) {
        VXLogPPDebug(KVO_LOG_LOCATION("Only one auto add file in list.").c_str());
        // Fills the add record (or the file's own record), so that the properties page the
        // sheet opens has the file; the page itself stays.
        OnWizardNext();
    }
}

void CPubDataImportFileSelectWizPage::OnAddButtonClick() {
    VXLogPPDebug("void CPubDataImportFileSelectWizPage::OnAddButtonClick()");
    m_listMode = ListMode::ContentFiles;
    if (CWizardSheet* sheet = Sheet()) sheet->GetErrorList().clear();
    // A plain dialog without the selection rules of CNewContentFileSelectDialog: this page accepts
    // mixed files, and UpdateButtons makes separate items of them where needed.
    ui::FileDialog dialog(true, "", "", kAddDialogFlags, GetFileFilter(), this);
    if (dialog.doModal() == ui::IDOK)
        AddFiles(dialog);
    else
        logDialogFailure("Return from CFileDialog::DoModal() != IDOK");
}

void CPubDataImportFileSelectWizPage::AddFiles(ui::FileDialog& dialog) {
    // The path is a copy because IsFileAcceptable takes it by reference and may pass it to the
    // host's check; the path as it stands after that call is the one listed.
    for (std::string path : dialog.pathNames()) {
        // Read again for each path, so a file added earlier in the same round is recognised too.
        // Case is ignored: "C:\A.TIF" and "c:\a.tif" count as the same file.
        const std::vector<std::string> listed = GetFiles();
        const bool known = std::any_of(listed.begin(), listed.end(),
                                       [&](const std::string& item) { return lower(item) == lower(path); });
        // A file already listed is skipped silently, before the acceptance check could show a
        // message about it.
        if (!known && IsFileAcceptable(path)) AppendFile(path);
    }
    ClearSelection();
    UpdateButtons();
}

bool CPubDataImportFileSelectWizPage::IsFileAcceptable(std::string& path) {
    if (GetFileLength(path.c_str()) == 0) {
        RefuseFile(formatted(WizardString(4012), nameOf(path)));
        // A file found empty or locked is refused, whatever the host's check would say.
        return false;
    }
    CWizardSheet* sheet = Sheet();
    IWizardFileValidate* validate = sheet != nullptr ? sheet->GetFileValidateCallback() : nullptr;
    // Without a host callback, having content is enough to be accepted.
    if (validate == nullptr) return true;
    return validate->ValidateFile(path, this);
}

void CPubDataImportFileSelectWizPage::OnBatchClick() {
    // Switches between 0 and 1. The box is then set to match, before UpdateButtons reads it.
    m_nBatch = 1 - m_nBatch;
    ui::Button(control(kBatch)).setCheck(m_nBatch);
    UpdateButtons();
}

void CPubDataImportFileSelectWizPage::UpdateButtons() {
    // Clears the flags first; the end of the method then settles Finish and Next from the count,
    // the batch box and the first file's extension.
    SetButtonFlags(0);
    const int count = GetFileCount();
    ui::Button batch(control(kBatch));
    if (count == 0) {
        m_listMode = ListMode::None;
        EnableControl(kAdd, true);
        EnableControl(kLoadFile, true);
        m_nBatch = 0;
        batch.setCheck(0);
        EnableControl(kBatch, false);
    } else if (m_listMode == ListMode::ContentFiles) {
        bool forced = false;
        // One file that is not a one-page image is enough to force separate items: a JPEG together
        // with a PDF checks the box and locks it. When that file is removed the box can be used
        // again but stays checked until the user clears it or the list is empty.
        for (const std::string& path : GetFiles()) {
            if (!CWizardSheet::IsImageContent(path) || CWizardSheet::IsMpTIF(path) ||
                GetImageFileType(path.c_str()) == kImagePdf) {
                forced = true;
                break;
            }
        }
        if (forced) {
            m_nBatch = 1;
            batch.setCheck(1);
        }
        EnableControl(kBatch, !forced);
        EnableControl(kAdd, true);
        EnableControl(kLoadFile, false);
    } else if (m_listMode == ListMode::LoadFile) {
        EnableControl(kAdd, false);
        EnableControl(kLoadFile, false);
    }
    const std::vector<int> selected = SelectedRows();
    const bool any = !selected.empty();
    const bool one = selected.size() == 1;
    EnableControl(kRemove, any);
    EnableControl(kView,
                  any && CWizardSheet::GetFileExtension(m_fileList->itemText(selected.front(), 0)) != ".vzx");
    EnableControl(kUp, one && selected.front() != 0);
    EnableControl(kDown, one && selected.front() != count - 1);

    // A checked box counts just with more than one file, so a single PDF, although it forces the
    // box on, still goes through the content pages as one item. A .pex or .vzx file at the head of
    // the list makes the items separate even when alone.
    const std::string firstExt = CWizardSheet::GetFileExtension(GetFirstFile());
    const bool separate =
        (batch.checked() == 1 && count > 1) || (count > 0 && (firstExt == ".pex" || firstExt == ".vzx"));
    CWizardSheet* sheet = Sheet();
    if (separate) {
        m_bFilesSeparate = true;
        if (m_listMode == ListMode::ContentFiles && sheet != nullptr) sheet->SetupContentAddPages(false);
        // Separate items can normally be finished at once; when the sheet uses the transcript
        // page, Next is offered instead so that the page is reached.
        const bool links = sheet != nullptr && sheet->IsUsingTranscriptPage();
        EnableFinish(!links);
        EnableNext(links);
        return;
    }
    if (m_listMode == ListMode::ContentFiles) {
        m_bFilesSeparate = false;
        if (sheet != nullptr) sheet->SetupContentAddPages(true);
    } else {
        // Also set for a load file or an empty list, so OnWizardNext tests the mode as well before
        // it makes a record per file.
        m_bFilesSeparate = true;
    }
    EnableFinish(false);
    EnableNext(count > 0);
}

bool CPubDataImportFileSelectWizPage::OnSetActive() {
    const bool answer = CDataImportFileSelectWizPage::OnSetActive();
    // Has to follow the base call, whose flags know nothing of the batch box; UpdateButtons clears
    // them and decides anew.
    UpdateButtons();
    return answer;
}

// Gives the id stored with the chosen category and keeps its name in m_strDestination. The answer
// is 0 for a hidden destination, a research page or no choice.
unsigned long CPubDataImportFileSelectWizPage::TakeDestination() {
    ui::ListControl box(control(kDestination));
    if (!m_bHideDestination && lower(m_strType) != "research" && box.curSel() >= 0) {
        m_strDestination = box.itemText(box.curSel());
        return static_cast<unsigned long>(box.itemData(box.curSel()));
    }
    return 0;
}

// Replaces the sheet's records with one for each listed file, in list order. The sheet must not be
// null; both callers test it first. With withOcr false, the record's own OCR value is left alone.
void CPubDataImportFileSelectWizPage::MakeRecordPerFile(bool withOcr, bool ocr, unsigned long categoryId) {
    CWizardSheet* sheet = Sheet();
    std::vector<CDataImportData>& results = sheet->GetData();
    results.clear();
    std::uint32_t id = static_cast<std::uint32_t>(categoryId);
    for (const std::string& path : GetFiles()) {
        CDataImportData record;
        record.SetFileNames({path});
        // The title is the name without folder and last extension: "brief.v2.pdf" becomes
        // "brief.v2".
        record.SetTitle(titleOf(path), false);
        record.SetNavCatID(id);
        if (withOcr) record.SetOCR(ocr);
        results.push_back(record);
    }
}

int CPubDataImportFileSelectWizPage::OnWizardNext() {
    const unsigned long categoryId = TakeDestination();
    CWizardSheet* sheet = Sheet();
    // Stored before the paths part, so the settings hold the category whether the files become
    // separate records or one item.
    if (sheet != nullptr && sheet->GetContentPropertySettings() != nullptr)
        sheet->GetContentPropertySettings()->SetNavCatID(categoryId);
    // ValidateFiles is not needed on this path: for content files it would just put all names into
    // the single add record.
    if (m_bFilesSeparate && m_listMode == ListMode::ContentFiles && sheet != nullptr) {
        updateData(true);
        MakeRecordPerFile(false, false, categoryId);
        return CTZWizardPage::OnWizardNext();
    }
    if (!ValidateFiles()) return -1;
    return CTZWizardPage::OnWizardNext();
}

bool CPubDataImportFileSelectWizPage::OnWizardFinish() {
    CWizardSheet* sheet = Sheet();
    if (sheet == nullptr) return false;
    updateData(true);
    sheet->GetData().clear();
    // The choice is kept twice: as the new default in the settings, and in each record made below.
    const bool ocr = IsOcrChecked();
    if (sheet->GetContentPropertySettings() != nullptr)
        sheet->GetContentPropertySettings()->SetDefaultOCR(ocr);
    const unsigned long categoryId = TakeDestination();
    MakeRecordPerFile(true, ocr, categoryId);
    return CWizardPage::OnWizardFinish();
}

std::string CPubDataImportFileSelectWizPage::GetFileFilter() {
    // The base page's filters without the .vzx pair. Such a file can still be picked under "*.*",
    // and UpdateButtons then treats it as a separate item when it comes first.
    return "All Document Files (*.*)|*.*" + loadfile::ImageFileFilter() +
           "|Microsoft Word File(*.doc;*.docx)|*.doc;*.docx"
           "|WordPerfect File(*.wp;*.wpd)|*.wp;*.wpd"
           "|Microsoft Outlook File(*.msg)|*.msg"
           "|Web Page(*.htm;*.html)|*.htm;*.html"
           "|Vantor Quillan Document File(*.pex)|*.pex"
           "|Plain Text File(*.txt)|*.txt"
           "|Rich Text Format File(*.rtf)|*.rtf|";
}

void CResearchBatchFileSelectWizPage::DoHelp() {
    ShowHelpTopic(3005);
}
