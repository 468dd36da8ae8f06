/*
 * Puts together three import wizards on the common CTZTxImportWiz: each constructor passes its
 * product name and settings root, and each AddPages lists its own pages. All three read aux data
 * through ReadAuxDataHostFirst. The transcript manager's wizard also works on the host's theme
 * manager. Its constructor makes the manager keep new themes, the theme page commits or frees
 * them, and its destructor frees what is left and puts the host's setting back.
 */
#include "importlib/wizard/variants/VariantWizards.h"

#include <algorithm>
#include <memory>

#include "bundle/model/ItemDataGroupDlgFn.h"
#include "importlib/readers/WizardUtility.h"
#include "importlib/wizard/ImportDialogs.h"
#include "importlib/wizard/pages/TXMultiSummaryPage.h"
#include "importlib/wizard/pages/TzTxPropsPage.h"
#include "importlib/wizard/variants/QXMMultiSummaryPage.h"
#include "importlib/wizard/variants/TXPropsPage.h"
#include "importlib/wizard/variants/TXSCXSavePage.h"
#include "importlib/wizard/variants/TXSCXSecurityPage.h"
#include "importlib/wizard/variants/ThemePage.h"
#include "importlib/wizard/variants/VariantOpenPages.h"
#include "platform/msgbox/MessageBox.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "printstyles/ThemeManager.h"
#include "printstyles/ThemeVX.h"
#include "shell/kit/controls/SignatureWarningDlg.h"
#include "transcript/auxdata/TXAuxData.h"
#include "transcript/container/TXFile.h"
#include "transcript/container/TXSessionMgr.h"

namespace impora {

namespace {

std::shared_ptr<IItemDataGroupDlgFn> noGroups() {
    return std::make_shared<CNoItemDataGroupDlgFn>();
}

// Cuts the folder and the last extension: "C:\in\day.1.txt" gives "day.1". Without a separator
// find_last_of returns npos, and npos + 1 wraps to 0, so the whole path is taken as the name. A
// name that starts with its only dot gives an empty title.
std::string titleOf(const std::string& path) {
    std::string name = path.substr(path.find_last_of("/\\") + 1);
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos) name.erase(dot);
    return name;
}

}  // namespace

int FilterContainerAndTextTypes(int type) {
    switch (type) {
        case CTxImportData::eTxBinary:
        case CTxImportData::eTxAscii:
        case CTxImportData::eTxPts:
        case 17:
        case 18:
        case 19:
            return type;
        default:
            return -1;
    }
}

int ReadAuxDataHostFirst(CTXImportWizard& wizard, const char* path, const char* password, CTXAuxData& aux) {
    // With callbacks the host's answer is final: whatever it returns, the library's own reader is
    // not tried after it.
    if (ITxWizardCallbacks* host = wizard.Callbacks())
        return host->AuxDataReader(&wizard, path, password, aux);
    std::shared_ptr<CTXSessionMgr> sessions = CWizardUtility::GetWizardUtility();
    CThemeManager* themes = wizard.GetThemeMgr();
    // ReadAuxData takes the manager by reference, so without one the file is not even opened.
    if (themes == nullptr) return 0;
    CTXFile* file = sessions->OpenSession(path, password);
    if (file == nullptr) return 0;
    // The call needs somewhere to put this value; nothing here uses it afterwards.
    std::uint16_t mark = 0;
    file->ReadAuxData(*themes, aux, mark);
    // Each session opened here is closed here. The local shared_ptr keeps the session manager
    // alive until that is done.
    sessions->CloseSession(file);
    return 1;
}

// CPubTxImportWiz ---------------------------------------------------------------------------

CPubTxImportWiz::CPubTxImportWiz(plat::ui::Window* parent, ITxWizardCallbacks* callbacks, int mode,
                                 int reserved)
    : CTZTxImportWiz(parent, callbacks, noGroups(), nullptr, nullptr, 0, kPubProductName, mode, reserved,
                     kPubSettingsRoot, nullptr) {}

CPubTxImportWiz::~CPubTxImportWiz() {
    LogLocated("CPubTxImportWiz::~CPubTxImportWiz", "PubTxImportWiz", 35,
               "__thiscall CPubTxImportWiz::~CPubTxImportWiz(void)");
}

void CPubTxImportWiz::AddPages(std::list<std::string>* initialInputs) {
    // Mode 2 is the update mode; the flag goes to every page added here, so that they agree on it.
    const bool update = m_nMode == 2;
    AddPage(std::make_shared<CPubTxOpenPage>(1, update, initialInputs));
    AddTextPages(update);
    // With the comment box, where the main wizard has none.
    AddPage(std::make_shared<CTzTxPropertiesPage>(nullptr, nullptr, 0, update, 0, true));
    AddPage(std::make_shared<CTXMultiSummaryPage>(update));
}

void CPubTxImportWiz::ComplainAboutNoSig(bool& notify) {
    // Each text is a paragraph of its own: no sentence runs from one into the next.
    const std::string texts[4] = {
        "This transcript has not been signed electronically. Orvik Zevudezir cannot verify the authenticity "
        "of unsigned transcripts. ",
        "Ask your court reporter to authenticate transcripts with Mardane Scrivex Signatures, thereby "
        "enabling Orvik Zevudezir to verify that the transcript has not been altered in any way since its "
        "signing.",
        "This eliminates the need to compare designations to hardcopy transcript archives.",
        "To learn more about Mardane Scrivex Signatures please "};
    ShowUnsignedTranscriptNotice(this, texts);
    // notify is the caller's variable, which is false once the notice has been shown.
    notify = false;
}

void CPubTxImportWiz::WarnPasswordsNotPermitted() {
    plat::ui::messageBox(kPasswordsRemovedText, "", plat::msgbox::MB_OK);
}

int CPubTxImportWiz::ReadAuxData(const char* path, const char* password, CTXAuxData& aux) {
    return ReadAuxDataHostFirst(*this, path, password, aux);
}

// CVlmTxImportWiz ---------------------------------------------------------------------------

CVlmTxImportWiz::CVlmTxImportWiz(plat::ui::Window* parent, ITxWizardCallbacks* callbacks, int reserved)
    : CTZTxImportWiz(parent, callbacks, noGroups(), nullptr, nullptr, 0, kVlmProductName, 1, reserved,
                     kVlmSettingsRoot, nullptr) {}

CVlmTxImportWiz::~CVlmTxImportWiz() {
    LogLocated("CVlmTxImportWiz::~CVlmTxImportWiz", "VlmTxImportWiz", 34,
               "__thiscall CVlmTxImportWiz::~CVlmTxImportWiz(void)");
}

void CVlmTxImportWiz::AddPages(std::list<std::string>* initialInputs) {
    AddPage(std::make_shared<CVlmOpenPage>(1, false, initialInputs));
    AddTextPages(false);
    AddPage(std::make_shared<CTXPropsPage>());
    AddPage(std::make_shared<CTXMultiSummaryPage>(false));
}

int CVlmTxImportWiz::ReadAuxData(const char* path, const char* password, CTXAuxData& aux) {
    return ReadAuxDataHostFirst(*this, path, password, aux);
}

// CScxMgrTxImportWiz ------------------------------------------------------------------------

CScxMgrTxImportWiz::CScxMgrTxImportWiz(plat::ui::Window* parent, ITxWizardCallbacks* callbacks,
                                       const std::string& saveDir, int reserved, CThemeManager* themeMgr)
    : CTZTxImportWiz(parent, callbacks, noGroups(), nullptr, nullptr, 0, kScxMgrProductName, 1, reserved,
                     kScxMgrSettingsRoot, nullptr),
      m_strSaveDir(saveDir),
      m_pThemeMgr(themeMgr) {
    std::string name;
    std::string version;
    ReadString("Import Theme Name", name, "", 255);
    ReadString("Import Theme Version", version, "", 255);
    // With no stored name or no manager, m_pImportTheme stays as the base class left it.
    if (!name.empty() && m_pThemeMgr != nullptr) m_pImportTheme = m_pThemeMgr->GetTheme(name.c_str());
    if (m_pThemeMgr != nullptr) {
        // The theme page counts the themes the inputs bring; the host's setting comes back at the end.
        m_bHostKeptNewThemes = m_pThemeMgr->KeepsNewThemes();
        m_pThemeMgr->SetKeepNewThemes(true);
    }
}

CScxMgrTxImportWiz::~CScxMgrTxImportWiz() {
    // The name is written first because it is read from the theme itself, and FreeAll below may
    // delete that theme.
    if (m_pImportTheme != nullptr) WriteString("Import Theme Name", m_pImportTheme->GetName().c_str());
    // The pages and records go first: none of them may still hold one of the host's new themes.
    CleanupPages();
    CleanupTempFiles();
    m_ImportData.clear();
    // The host's manager is used up to this point, so it must outlive the wizard.
    if (m_pThemeMgr != nullptr) {
        // Themes still pending, for instance when the wizard is closed before its theme page is
        // left, are deleted here.
        m_pThemeMgr->FreeAll();
        m_pThemeMgr->SetKeepNewThemes(m_bHostKeptNewThemes);
    }
}

void CScxMgrTxImportWiz::AddPages(std::list<std::string>* initialInputs) {
    AddPage(std::make_shared<CScxMgrOpenPage>(1, false, initialInputs));
    // Added on every run, though CScxMgrOpenPage leads to it only for several inputs or certain
    // types and otherwise follows the main wizard's route.
    AddPage(std::make_shared<CThemePage>());
    AddTextPages(false);
    AddPage(std::make_shared<CTXPropsPage>());
    AddPage(std::make_shared<CTXSCXSecurityPage>());
    AddPage(std::make_shared<CTXSCXSavePage>());
    AddPage(std::make_shared<CQXMMultiSummaryPage>(false));
}

int CScxMgrTxImportWiz::ReadAuxData(const char* path, const char* password, CTXAuxData& aux) {
    return ReadAuxDataHostFirst(*this, path, password, aux);
}

// Adds one line to the summary and returns true, or returns false and leaves the list alone when
// the numbers are unusable or the line is already there.
bool CScxMgrTxImportWiz::AddMultiSummaryEntry(CTxImportData& record) {
    // The summary names the file the user chose, not a text the wizard converted it into.
    sMultiSummary line{titleOf(record.m_sUserFile.empty() ? record.m_sInputFile : record.m_sUserFile),
                       record.m_sPreparedFile, record.m_nFirstPage, record.m_nPages, record.m_nLinesPerPage};
    // First page 0 and 0 lines per page are accepted, but a record needs at least one page: 0
    // pages is refused just as -1 is.
    if (line.m_nFirstPage < 0 || line.m_nPages <= 0 || line.m_nLinesPerPage < 0) return false;
    // Offering the same unchanged record twice therefore leaves a single line. The search goes
    // through the whole list for each new entry.
    if (std::find(m_MultiSummary.begin(), m_MultiSummary.end(), line) != m_MultiSummary.end()) return false;
    m_MultiSummary.push_back(line);
    return true;
}

}  // namespace impora
