/*
 * Drives the window of an import wizard, from the ordering of its pages to the filling of the
 * finished records. Init has to run before SetupContentAddPages or SetupLoadFilePages, because
 * those two keep the first page that Init put in and only swap the pages behind it. When the
 * window opens, onInitDialog may jump ahead to a later page or end the wizard, depending on the
 * files the host handed over. The records collect in m_results, and the finishing steps SetGroups
 * and SetDVMLibData copy into them the groups picked in the dialog and the document data that
 * m_loadState read from the description.
 */
#include "wizardlib/importwiz/WizardSheet.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "devkit/VXLogger.h"
#include "foundation/text/ImageTypes.h"
#include "foundation/text/LogLocation.h"
#include "ocr/TiffHeaderInfo.h"
#include "platform/ui/Controls.h"
#include "platform/ui/controls/ControlAnchors.h"
#include "platform/ui/controls/ControlFactory.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "shell/kit/help/HtmlHelp.h"
#include "wizardlib/importwiz/FileSelectWizPage.h"
#include "wizardlib/loadfile/LoadFileTypes.h"
#include "wizardlib/loadfile/ui/LoadFileDelimFieldsPg.h"
#include "wizardlib/loadfile/ui/LoadFileMapFieldsPg.h"

namespace ui = plat::ui;

// A macro rather than a function, so that the line and function name expand at the place that
// logs.
#define SHEET_LOCATED(text) WithLogLocation((text), "WizardSheet", __LINE__, __PRETTY_FUNCTION__)

namespace {

std::string lower(std::string text) {
    // The lambda takes an unsigned char because std::tolower is undefined for negative values,
    // which a plain char above 127 can be.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The last path element: a folder's dot is not an extension.
std::string lastElement(const std::string& path) {
    // Both separators count, so "in/docs\a.tif" gives "a.tif"; a path that ends in a separator
    // gives an empty element.
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

CWizardSheet::CWizardSheet(CLoadFileContentProcessor& processor, IContentPropertySettings& settings,
                           const std::shared_ptr<IItemDataGroupDlgFn>& groupFn)
    : CTZWizardSheet(nullptr, true),
      m_loadState(m_loadFileMgr),
      m_pSettings(&settings),
      m_pLoadFileStore(nullptr),
      m_pGroupFn(groupFn) {
    VXLogPPDebugF("Allow OCR Edit = %d, Default OCR value %d", settings.AllowOCREdit() ? 1 : 0,
                  settings.GetDefaultOCR() ? 1 : 0);
    m_pLoadFileStore = &settings.GetLoadFileDataStore();
    m_loadFileMgr.Init(*m_pLoadFileStore, &processor);
    onCommand(kGroupsButtonId, [this] { OnBnClickedGroups(); });
}

// The page pointers are members, destroyed after this body but before the base class's destructor,
// so the base has to let go of the pages here. Removal runs from the last index down, which leaves
// the remaining indexes unchanged.
CWizardSheet::~CWizardSheet() {
    // The pages go with the sheet; the base sheet must no longer hold them.
    while (pageCount() > 0) removePage(pageCount() - 1);
}

// Finish has its own result id, which becomes IDOK here so that hosts can test for the usual
// value; other results pass through unchanged.
int CWizardSheet::DoModal() {
    const int result = doModal();
    return result == plat::ui::kIdWizFinish ? plat::ui::IDOK : result;
}

const std::vector<std::string>& CWizardSheet::GetRowErrors() {
    return GetErrorList();
}

// Skipping a null page lets Init and the Setup methods name pages that a given wizard does not
// have. The base sheet gets a plain pointer, and ownership stays with the member.
void CWizardSheet::addPage(const std::unique_ptr<CTZWizardPage>& page) {
    if (page) CTZWizardSheet::addPage(page.get());
}

std::unique_ptr<CTZWizardPage> CWizardSheet::CreateDelimiterPage() {
    return std::make_unique<CLoadFileDelimFieldsPg>();
}

std::unique_ptr<CTZWizardPage> CWizardSheet::CreateMapFieldsPage(ICustPropDefCollection* custPropDefs) {
    return std::make_unique<CLoadFileMapFieldsPg>(nullptr, nullptr, false, custPropDefs, false);
}

// The page factories are virtual and are called here rather than in the constructor, where a
// subclass's override would not yet be in effect. Pages that already exist are kept, so a subclass
// can set its own first, and a second call only rebuilds the order.
void CWizardSheet::Init() {
    if (!m_pDelimPage) m_pDelimPage = CreateDelimiterPage();
    if (!m_pMapFieldsPage) m_pMapFieldsPage = CreateMapFieldsPage(m_pCustPropDefs);
    RemoveAllPages(true);
    addPage(m_pFileSelectPage);
    addPage(m_pPropertiesPage);
    addPage(m_pDelimPage);
    addPage(m_pMapFieldsPage);
    addPage(m_pTranscriptLinkPage);
}

void CWizardSheet::SetupContentAddPages(bool withPropertiesPage) {
    RemoveAllPages(false);
    if (withPropertiesPage) addPage(m_pPropertiesPage);
    addPage(m_pTranscriptLinkPage);
}

void CWizardSheet::SetupLoadFilePages() {
    RemoveAllPages(false);
    addPage(m_pDelimPage);
    addPage(m_pMapFieldsPage);
}

// The record passed in must not be an element of m_results, since the clear would destroy it
// before it is copied.
void CWizardSheet::ClearAndSetData(CDataImportData& data) {
    m_results.clear();
    m_results.push_back(data);
}

CDataImportFileSelectWizPage* CWizardSheet::fileSelectPage() const {
    return dynamic_cast<CDataImportFileSelectWizPage*>(m_pFileSelectPage.get());
}

// The box on the first page wins when that page has one; otherwise the host's default applies.
bool CWizardSheet::GetOCRCheck() {
    if (CDataImportFileSelectWizPage* first = fileSelectPage()) {
        if (first->HasOcrCheckBox()) return first->IsOcrChecked();
        return m_pSettings->GetDefaultOCR();
    }
    return m_pSettings != nullptr ? m_pSettings->GetDefaultOCR() : true;
}

std::string CWizardSheet::GetTitleForImport() {
    CDataImportFileSelectWizPage* first = fileSelectPage();
    return first != nullptr ? first->GetDestinationText() : std::string();
}

unsigned long CWizardSheet::GetNavCatID() {
    return m_pSettings != nullptr ? m_pSettings->GetNavCatID() : 1;
}

// The settings object may implement the validation interface as well; the cast finds it at run
// time and gives null when it does not, so callers have to test the result.
IWizardFileValidate* CWizardSheet::GetFileValidateCallback() {
    return dynamic_cast<IWizardFileValidate*>(m_pSettings);
}

std::vector<std::pair<std::string, std::string>> CWizardSheet::GetLoadFileTypeFilters() const {
    std::vector<std::pair<std::string, std::string>> filters;
    std::vector<CLSPDataStore> presets;
    m_pLoadFileStore->GetLSPData(presets);
    for (const CLSPDataStore& preset : presets) filters.emplace_back(preset.m_strName, preset.m_strFilter);
    return filters;
}

// "C:\docs.v2\Brief.PDF" is cut to "Brief.PDF" first and then gives ".pdf", while "docs.v2/readme"
// gives an empty string because the folder's dot is already gone.
std::string CWizardSheet::GetFileExtension(const std::string& path) {
    const std::string name = lastElement(path);
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos) return {};
    // The path splitter's buffer holds 256 characters.
    return lower(name.substr(dot, 255));
}

bool CWizardSheet::IsImageContent(const std::string& path) {
    if (path.find('.') == std::string::npos) return false;
    return GetImageFileType(path.c_str()) != IMAGE_TYPE_NONE;
}

// The name's image type is tested first, so the header object is built only for files of type 1; a
// file that merely carries such a name is then turned down by IsNotTiff.
bool CWizardSheet::IsMpTIF(const std::string& path) {
    if (GetImageFileType(path.c_str()) != 1) return false;
    const CTiffHeaderInfo header(path);
    return !header.IsNotTiff() && header.GetPageCount() > 1;
}

// Without a confirmed choice the records keep the group ids they have. With one, the list replaces
// them even when it is empty, and m_addData gets it too, so that a record copied from it later
// carries the same groups.
void CWizardSheet::SetGroups() {
    if (!m_bGroupsChosen) return;
    for (CDataImportData& record : m_results) record.SetGroupIds(m_chosenGroups);
    m_addData.SetGroupIds(m_chosenGroups);
}

void CWizardSheet::SetDVMLibData() {
    const std::string& libGuid = m_loadState.m_strLibraryGUID;
    for (CDataImportData& record : m_results) {
        // The library id goes into each record, but the flag below needs both a library id and a
        // document id, and it is only ever set here, not cleared.
        record.SetDvmLibraryGUID(libGuid);
        if (!libGuid.empty() && !record.GetDvmDocGUID().empty()) record.SetIsFromDvm(true);
        for (const CDataImportData::ItemDocData& doc : m_loadState.m_docData) {
            if (doc.m_docGUID != record.GetDvmDocGUID()) continue;
            // A false result means the record did not take the entry, which is logged as a
            // duplicate; the loop then goes on with the remaining entries.
            if (!record.PushDocData(doc))
                VXLogPPDebug(SHEET_LOCATED("Found duplicate XML records for GUID " + doc.m_docGUID).c_str());
        }
    }
}

// Needs the Cancel button to exist, as its position and font are copied. The flag set at the end
// makes a second call harmless and also tells onCmdMsg that the command may pass.
void CWizardSheet::CreateGroupsButton() {
    if (m_bGroupsButton || !m_pGroupFn || !m_pGroupFn->IsAvailable()) return;
    ui::Control cancel = control(ui::IDCANCEL);
    const plat::gfx::Rect c = cancel.rect();
    // With a client area from 0 to 500 and Cancel from 410 to 490, the new button runs from 10 to
    // 90: the same width and height, with the 10 unit margin moved to the left.
    const plat::gfx::Rect sheet = clientRect();
    // Cancel's mirror: as far from the left edge as Cancel is from the right one.
    const plat::gfx::Rect mirrored{sheet.left + (sheet.right - c.right), c.top,
                                   sheet.left + (sheet.right - c.left), c.bottom};
    // The row's own position and size stay zero because the mirrored rectangle is handed to
    // createControl separately.
    ui::ControlRow row{kGroupsButtonId,    ui::ControlKind::Button, "&Groups...", 0, 0, 0, 0,
                       ui::style::kTabStop};
    ui::Control groups = ui::createControl(*this, row, mirrored);
    groups.setFont(cancel.font());
    groups.show();
    m_bGroupsButton = true;
}

void CWizardSheet::OnBnClickedGroups() {
    if (!m_pGroupFn || !m_pGroupFn->IsAvailable()) return;
    std::string title = "imported content";
    if (CDataImportFileSelectWizPage* first = fileSelectPage();
        first != nullptr && first->GetFileCount() == 1) {
        // A single file "C:\in\Exhibit 4.pdf" gives the title "Exhibit 4"; with several files or
        // none the general wording stays.
        const std::string fileTitle = std::filesystem::path(first->GetFirstFile()).stem().string();
        if (!fileTitle.empty()) title = fileTitle;
    }
    // The host's dialog speaks of groups by their ids as text.
    std::list<std::string> groups;
    for (std::uint32_t id : m_chosenGroups) groups.push_back(std::to_string(id));
    bool chosen = m_bGroupsChosen;
    const int answer =
        m_pGroupFn->ShowGroupDialog(GetContentImportDataType(), 0, title.c_str(), groups, chosen, this);
    // The ids are rebuilt from the list whatever the answer was, so a cancelled dialog has to
    // leave that list as it got it for the earlier choice to survive. Only IDOK turns on the flag
    // that SetGroups looks at.
    m_chosenGroups.clear();
    for (const std::string& id : groups) {
        char* end = nullptr;
        const unsigned long value = std::strtoul(id.c_str(), &end, 10);
        // The whole text must be a number that fits 32 bits: "12" is kept, while "", "12a" and
        // "4294967296" are dropped without a message.
        if (end != id.c_str() && *end == '\0' && value <= 0xFFFFFFFFul)
            m_chosenGroups.push_back(static_cast<std::uint32_t>(value));
    }
    if (answer == ui::IDOK) m_bGroupsChosen = true;
}

bool CWizardSheet::OnHelpInfo() {
    if (auto* page = dynamic_cast<CTZWizardPage*>(activePage()))
        page->DoHelp();
    else
        ShowHelpTopic(kHelpContents);
    return true;
}

void CWizardSheet::onSysCommand(int command) {
    if (command == ui::kSysContextHelp) {
        OnHelpInfo();
        return;
    }
    CTZWizardSheet::onSysCommand(command);
}

// Returning true reports the message as handled, so the base class does not see the command while
// there is no button.
bool CWizardSheet::onCmdMsg(ui::CommandMessage& msg) {
    // The groups command belongs to the sheet's button only while it exists.
    if (msg.id == kGroupsButtonId && !m_bGroupsButton) return true;
    return CTZWizardSheet::onCmdMsg(msg);
}

// The base call comes first because CreateGroupsButton measures the Cancel control. The auto add
// list is handled before the auto load file, and a null pointer for either means that the host did
// not ask for that kind of start.
bool CWizardSheet::onInitDialog() {
    const bool result = CTZWizardSheet::onInitDialog();
    CreateGroupsButton();
    if (m_bGroupsButton) {
        m_groupsAnchors = std::make_unique<ui::ControlAnchors>(*this);
        m_groupsAnchors->setAnchor(kGroupsButtonId, ui::kAnchorBottomLeft, ui::kAnchorBottomLeft);
    }
    if (m_pAutoAddFileList != nullptr) {
        VXLogPPDebug(SHEET_LOCATED("Auto add found active.").c_str());
        if (m_pAutoAddFileList->empty()) {
            VXLogPPWarn("Input refused: Unable to process auto add file command line import: no files.");
            ui::messageBox("Unable to process auto add file command line import.", {}, plat::msgbox::MB_OK);
            endDialog(ui::IDCANCEL);
            return result;
        }
        VXLogPPDebug(SHEET_LOCATED("Auto add list contains files.").c_str());
        // Only a single file moves straight to the properties page, and only if that page is in
        // the sheet at this point; a longer list stays on the current page.
        if (m_pAutoAddFileList->size() == 1) {
            VXLogPPDebug(SHEET_LOCATED("Auto add of a single file.").c_str());
            if (m_pPropertiesPage && pageIndex(m_pPropertiesPage.get()) >= 0)
                setActivePage(m_pPropertiesPage.get());
        }
    }
    if (m_pAutoLoadFile == nullptr) return result;
    VXLogPPDebug(SHEET_LOCATED("Auto load file found active.").c_str());
    // The document data is read first and its result is only logged, so a description without such
    // data does not stop the import. The load-file check decides: a 1 opens the field mapping
    // page, past the delimiter page, since the description has already supplied the delimiters.
    if (m_pLoadFileDescription != nullptr) {
        if (m_loadState.IsValidVdvmData(m_pLoadFileDescription) == 1)
            VXLogPPDebug(SHEET_LOCATED("Valid VDVM data found.").c_str());
        if (m_loadState.IsValidAutoLoadFile(m_pAutoLoadFile, m_pLoadFileDescription) == 1) {
            VXLogPPDebug(SHEET_LOCATED("Valid auto load file found.").c_str());
            if (m_pMapFieldsPage) {
                VXLogPPDebug(SHEET_LOCATED("Setting active page to map fields.").c_str());
                if (pageIndex(m_pMapFieldsPage.get()) >= 0) setActivePage(m_pMapFieldsPage.get());
            }
            return result;
        }
    }
    // Reached when there is no description or when the load-file check returned 0; the wizard then
    // closes as if cancelled.
    VXLogPPWarnF("Input refused: Unable to process load file command line import: %s (described by %s).",
                 m_pAutoLoadFile, m_pLoadFileDescription != nullptr ? m_pLoadFileDescription : "nothing");
    ui::messageBox("Unable to process load file command line import.", {}, plat::msgbox::MB_OK);
    endDialog(ui::IDCANCEL);
    return result;
}
