/*
 * Runs the key facts import from a CSV file: one page picks the file, the next maps its fields.
 * The open-file page turns Next on once a file is named and checks the path again on leaving. It
 * then has the load file manager validate the file and reads the first row, so that the shared
 * settings hold enough columns before the mapping page appears. The wizard's Init sets the text
 * qualifier and orders the pages.
 */
#include "wizardlib/importwiz/KeyFactImportWizard.h"

#include <filesystem>
#include <system_error>
#include <vector>

#include "devkit/VXLogger.h"
#include "platform/fs/FileSystem.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/Resources.h"
#include "platform/ui/controls/ControlAnchors.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "wizardlib/importwiz/FileSelectDialogs.h"
#include "wizardlib/loadfile/LoadFileParser.h"
#include "wizardlib/loadfile/ui/LoadFileMapFieldsPg.h"

namespace ui = plat::ui;
namespace fs = std::filesystem;

namespace {

constexpr const char* kCsvFilter = "CSV Files (*.csv)|*.csv||";
constexpr const char* kOpenFailure =
    "No key facts were imported.\nError: Could not open file.\nInput file: %s ";

// The page's constructor calls this while building the argument for its base class, so the
// template is registered before the base receives its id. Later pages find it and add nothing.
unsigned registered() {
    const int id = static_cast<int>(CKeyFactOpenFilePage::kTemplateId);
    if (!ui::res::findDialog(id)) {
        ui::DialogTemplate t;
        t.caption = "Import Wizard";
        t.width = 317;
        t.height = 143;
        t.controls = {
            {-1, ui::ControlKind::Static, "File:", 7, 9, 30, 8},
            {CKeyFactOpenFilePage::kPathEdit, ui::ControlKind::Edit, "", 40, 7, 203, 12, ui::style::kTabStop},
            {CKeyFactOpenFilePage::kBrowse, ui::ControlKind::Button, "B&rowse...", 250, 6, 60, 14,
             ui::style::kTabStop},
        };
        ui::res::addDialog(id, t);
    }
    return CKeyFactOpenFilePage::kTemplateId;
}

std::string currentDirectory() {
    // The error_code overload reports a failed lookup without throwing, and the caller then gets
    // an empty string.
    std::error_code error;
    const fs::path path = fs::current_path(error);
    return error ? std::string() : path.string();
}

}  // namespace

// CKeyFactOpenFilePage ------------------------------------------------------------------------

CKeyFactOpenFilePage::CKeyFactOpenFilePage() : CWizardPage(registered(), true) {
    setHeaderTitle("Key Facts Import");
    setHeaderSubTitle("Select the file to import");
    onCommand(kBrowse, [this] { OnBrowse(); });
    // A path typed or pasted into the edit is as good as one chosen with Browse: Next comes on
    // once the edit names a file (leaving checks it again).
    onNotify(kPathEdit, ui::notify::kEditChange, [this] { OnPathChange(); });
}

void CKeyFactOpenFilePage::OnPathChange() {
    // Once a file has been accepted, later edits neither check again nor turn Next off;
    // CanLeaveForward catches a path that has gone bad. While a path such as C:\data\facts.csv is
    // being typed, C:\data is skipped as a folder, and Next comes on when the full name exists.
    if (m_bFileChosen) return;
    const std::string path = control(kPathEdit).text();
    if (path.empty() || !plat::fs::exists(path) || plat::fs::isDirectory(path)) return;
    m_bFileChosen = true;
    EnableNext(true);
}

CKeyFactOpenFilePage::~CKeyFactOpenFilePage() = default;

CWizardSheet* CKeyFactOpenFilePage::Sheet() const {
    return dynamic_cast<CWizardSheet*>(GetSheet());
}

plat::reg::Key CKeyFactOpenFilePage::OpenAppKey() {
    CWizardSheet* sheet = Sheet();
    return sheet != nullptr ? sheet->GetLoadFileMgr().OpenAppKey() : plat::reg::Key();
}

bool CKeyFactOpenFilePage::onInitDialog() {
    CWizardPage::onInitDialog();
    // The edit starts with the folder used last, or the current directory if none is stored. That
    // is a folder and not a file, so Next stays off.
    ReadString("OpenPath", m_strOpenFolder, currentDirectory().c_str(), 255);
    control(kPathEdit).setText(m_strOpenFolder);
    EnableNext(false);
    Anchors().setAnchor(kPathEdit, ui::kAnchorTopLeft, ui::kAnchorTopRight);
    Anchors().setAnchor(kBrowse, ui::kAnchorTopRight, ui::kAnchorTopRight);
    return true;
}

void CKeyFactOpenFilePage::OnBrowse() {
    try {
        CLoadFileSelectDialog dialog(
            kCsvFilter, ui::ofn::kFileMustExist | ui::ofn::kPathMustExist | ui::ofn::kHideReadOnly, this);
        dialog.setInitialDir(m_strOpenFolder);
        // Cancelling leaves the path, the stored folder and the buttons as they were.
        if (dialog.doModal() != ui::IDOK || dialog.pathName().empty()) return;
        m_strFilePath = dialog.pathName();
        // Choosing C:\cases\facts.csv stores C:\cases, where the next Browse starts.
        m_strOpenFolder = fs::path(m_strFilePath).parent_path().string();
        WriteString("OpenPath", m_strOpenFolder.c_str());
        // Set before the edit's text changes, so that a change notification raised by it returns
        // at once in OnPathChange.
        m_bFileChosen = true;
        control(kPathEdit).setText(m_strFilePath);
        EnableNext(true);
    } catch (const std::exception& e) {
        VXLogPPErrorF("Browsing for the key facts file failed: %s", e.what());
    }
}

bool CKeyFactOpenFilePage::OnSetActive() {
    if (!CTZWizardPage::OnSetActive()) return false;
    // Coming back to the page with a file chosen brings Next on again. Back is left out because
    // this is the first page.
    if (m_bFileChosen) SetButtonFlags(PSWIZB_NEXT);
    return true;
}

bool CKeyFactOpenFilePage::CanLeaveForward() {
    // The edit's text is the system's (Windows-1252) name of the file.
    const std::string path = control(kPathEdit).text();
    // The directory test comes first because a directory also exists and would pass the second
    // test.
    const char* refusal = plat::fs::isDirectory(path) ? "The filename entered is a directory"
                          : !plat::fs::exists(path)   ? "The file does not exist"
                                                      : nullptr;
    if (refusal != nullptr) {
        VXLogPPWarnF("Input refused: %s: %s", refusal, path.c_str());
        ui::messageBox(refusal);
        return false;
    }
    CWizardSheet* sheet = Sheet();
    if (sheet == nullptr || !sheet->GetLoadFileMgr().ValidLoadFile(path, kOpenFailure)) return false;
    // The edit's text wins over an earlier Browse choice, and it is stored only after the manager
    // has accepted the file. ReadHeaderRow takes its path from the manager, so it must come after
    // that check.
    m_strFilePath = path;
    ReadHeaderRow();
    return true;
}

// The caller has already checked the sheet, so it is used directly. Columns are only added: with 5
// fields in the row and 2 columns present, 3 default ones are appended, and surplus columns stay.
// If the file cannot be opened or has no row, the columns stay unchanged and the page is still
// left.
void CKeyFactOpenFilePage::ReadHeaderRow() {
    CLoadFileMgr& mgr = Sheet()->GetLoadFileMgr();
    CLoadFileParser parser;
    if (!parser.Open(mgr.GetLoadFilePath())) return;
    CLoadFileLSPData& current = mgr.GetCurrentSettings();
    parser.Begin(current.m_fieldDelim.GetChars(), current.m_subfieldDelim.GetChars(),
                 current.m_textQual.GetChars(), current.m_rowDelim.GetChars(), mgr.GetCurrentTypeName());
    std::vector<std::string> fields;
    try {
        if (parser.ReadRow(fields) < 0) return;
    } catch (const std::system_error& e) {
        VXLogPPErrorF("Reading the key facts file's first row failed: %s", e.what());
        return;
    }
    while (current.m_columns.size() < fields.size()) current.m_columns.push_back(CLoadFileColumn{});
}

// CKeyFactImportWizard ------------------------------------------------------------------------

CKeyFactImportWizard::CKeyFactImportWizard(IContentPropertySettings& settings,
                                           ICustPropDefCollection* custPropDefs)
    : CWizardSheet(m_processor, settings, std::shared_ptr<IItemDataGroupDlgFn>()) {
    m_pCustPropDefs = custPropDefs;
    // The processor gets the definitions as well as the sheet, since each keeps its own reference
    // to them.
    m_processor.SetCustPropDefs(custPropDefs);
}

CKeyFactImportWizard::~CKeyFactImportWizard() {
    // The sheet lets go of the open-file page before the page goes.
    RemoveAllPages(true);
}

std::unique_ptr<CTZWizardPage> CKeyFactImportWizard::CreateMapFieldsPage(
    ICustPropDefCollection* custPropDefs) {
    return std::make_unique<CLoadFileMapFieldsPg>(nullptr, nullptr, false, custPropDefs, true);
}

void CKeyFactImportWizard::Init() {
    // ReadHeaderRow passes this qualifier to the parser, so it must be set before the user leaves
    // the first page.
    GetLoadFileMgr().GetCurrentSettings().m_textQual.SetDisplayText("\"");
    if (!m_pOpenFilePage) m_pOpenFilePage = std::make_unique<CKeyFactOpenFilePage>();
    if (!m_pDelimPage) m_pDelimPage = CreateDelimiterPage();
    if (!m_pMapFieldsPage) m_pMapFieldsPage = CreateMapFieldsPage(m_pCustPropDefs);
    // The file is read with the manager's delimiters: the delimiter page is not shown.
    RemoveAllPages(true);
    // The pages are shown in the order they are added. Clearing the sheet first keeps a second
    // Init from adding them twice.
    CTZWizardSheet::addPage(m_pOpenFilePage.get());
    if (m_pMapFieldsPage) CTZWizardSheet::addPage(m_pMapFieldsPage.get());
}

bool CKeyFactImportWizard::onInitDialog() {
    const bool result = CWizardSheet::onInitDialog();
    // Checked after the base call, when the active page is known. Only a flagged wizard that
    // opened on the file page gets Finish in place of Next.
    if (GetVZXFlag() && m_pOpenFilePage && activePage() == m_pOpenFilePage.get()) {
        m_pOpenFilePage->EnableFinish(true);
        m_pOpenFilePage->EnableNext(false);
    }
    return result;
}
