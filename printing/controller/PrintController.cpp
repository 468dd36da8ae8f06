/*
 * Runs print, print preview, page setup and case export requests for transcripts and exhibits. A
 * request by content id is resolved to a file path through the bundle manager, then a kind number
 * picks the routine that serves it. Transcript and word index jobs work on a temporary copy: the
 * controller opens a session on it, reads its aux data, builds a word list and hands these to a
 * print handler, which goes to the printer dialog or a modal preview. The controller owns what the
 * handler points at, so the handler must be released first, then the session closed and the copy
 * deleted.
 */
#include "printing/controller/PrintController.h"

#include <cstdio>
#include <filesystem>

#include "bundle/manager/BundleManager.h"
#include "bundle/model/ContentId.h"
#include "bundle/model/PubBundle.h"
#include "bundle/model/PubBundleExhibit.h"
#include "bundle/model/PubBundleTranscript.h"
#include "controllers/core/AppManager.h"
#include "controllers/core/UnlockTranscript.h"
#include "controllers/core/WordIndexManager.h"
#include "controllers/ops/TxOpsUI.h"
#include "devkit/VXException.h"
#include "devkit/VXLogger.h"
#include "foundation/files/TempFolder.h"
#include "foundation/files/XFileSys.h"
#include "foundation/text/Date.h"
#include "images/exhibits/PEXFile.h"
#include "platform/ui/Input.h"
#include "platform/ui/Window.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "platform/ui/frame/Desktop.h"
#include "platform/ui/print/Printers.h"
#include "printing/BrevantTXPrintHandler.h"
#include "printing/PrintSetups.h"
#include "printing/RtfPrintHandler.h"
#include "printing/WIPrintHandler.h"
#include "printing/iface/CaseExport.h"
#include "printing/preview/NewPreviewUI.h"
#include "printing/preview/TzPreviewUI.h"
#include "printstyles/ThemeEvent.h"
#include "printstyles/ThemeManager.h"
#include "printstyles/ThemeVX.h"
#include "printstyles/TxPS.h"
#include "printstyles/ui/PageSetupSheet.h"
#include "search/DocumentsTbl.h"
#include "search/wordlist/SimpleWordList.h"
#include "transcript/auxdata/TXAuxData.h"
#include "transcript/container/TXFile.h"

namespace ui = plat::ui;

namespace cui {
namespace {

// OnEvent ignores events with any other code, and Initialize subscribes to this code once for each
// category below.
constexpr int kPageSetupCode = 21;
// These must stay in step with the switch in OnEvent: a category listed only here would arrive and
// be dropped by its default branch, and one handled only there is not subscribed to by Initialize.
constexpr int kCategories[] = {14100, 14200, 14300, 14500, 14600, 16000};
constexpr int kWordListKind = 19;

// The owning pointer lives inside the function, so it is built at the first call and does not
// depend on the order in which global objects are constructed. It is returned by reference because
// setup and teardown assign to it; it stays empty until SetupPrintController fills it.
std::shared_ptr<CPrintController>& registered() {
    static std::shared_ptr<CPrintController> controller;
    return controller;
}

CThemeManager* themes() {
    return CThemeManager::GetThemeMgr(0);
}

// Null when there is no theme manager, so callers have to pass on or test a null theme.
CThemeVX* currentTheme() {
    CThemeManager* manager = themes();
    return manager ? manager->GetCurrentTheme() : nullptr;
}

// Both texts must match exactly. An exception that has the same title but other details is a
// different printing failure and keeps its own report.
bool isNoPrinter(const CVXException& e) {
    return e.GetError() == "Printing Error" && e.GetDetails() == CPrintController::kNoPrinter;
}

// The window-less preview that prints a handler's pages through the printer dialog.
bool printThroughDialog(CPreviewHandler* handler) {
    CNewPreviewUI printer(nullptr, nullptr, nullptr);
    return printer.Print(handler, 0xFFFF, 0xFFFF, 1, false, nullptr, false, false);
}

}  // namespace

// The constructor does all the work: it remembers the last content id used and writes the setting
// only when the id differs from the stored one. That is why callers create a checker for a
// transcript and then never touch the variable.
CPrintSettingsChecker::CPrintSettingsChecker(const CContentId& id) {
    std::string last;
    ReadString("LastGUID", last, "", 255);
    if (last != id.m_strId) WriteString("LastGUID", id.m_strId.c_str());
}

CPrintController::CPrintController() = default;

CPrintController::~CPrintController() {
    m_pAuxData.reset();
    m_pTxSheet.reset();
    m_pImageSheet.reset();
    m_pVTSheet.reset();
    m_pSearch.reset();
    m_pIndexFolder.reset();
    m_pWordList.reset();
}

// Puts the job state back to idle before the controller is registered. The print counter has to
// start at zero, because Print by content id refuses to run while it is above zero.
bool CPrintController::Initialize() {
    VXLogPPDebug("CPrintUI Initialized");
    for (int category : kCategories) Subscribe(category, kPageSetupCode);
    m_bSigned = false;
    m_nPrintsInProgress = 0;
    m_pSearch.reset();
    m_pWordList.reset();
    m_pIndexFolder.reset();
    // Recorded only: this program never changes the system's default printer.
    m_strStartupPrinter = ui::print::defaultPrinter();
    return true;
}

bool CPrintController::DeInitialize() {
    VXLogPPDebug("CPrintUI DeInitialized");
    return true;
}

// The number is a fixed label chosen by the caller, not the position of the call in the source.
// Each call site passes its own, so a log entry such as 1602 leads back to _GetPrintSettings when
// searched for.
void CPrintController::LogUnimplemented(int line) {
    VXLogPPF(3, "UNIMPLEMENTED CODE section.\nFile: %s\nLine: %d\n", "PrintUI", line);
}

// Maps a request to the kind number used for dispatch. For data type 1, an image gives 14, or 15
// when condensed, and a non-image gives 16, or 17 when condensed. Every other data type falls into
// the full or condensed transcript kind and the image flag is ignored, so callers have to reject
// unsupported types themselves, as the content id overloads do.
int CPrintController::GetPrintType(int dataType, bool condensed, bool image) {
    if (dataType != 1) return condensed ? kKindCondensed : kKindFull;
    if (condensed) return image ? 15 : 17;
    return image ? 14 : 16;
}

// Falls back to the exhibit's name when its title is empty, and gives an empty string when there
// is no current bundle or the exhibit is not in it.
std::string CPrintController::ContentTitle(const CContentId& id) {
    CBundleManager* bundles = CBundleManager::GetInstance();
    CPubBundle* bundle = bundles ? bundles->GetCurrentBundle() : nullptr;
    CPubBundleExhibit exhibit;
    if (!bundle || !bundle->GetExhibit(id, exhibit)) return {};
    return !exhibit.m_strExhibitTitle.empty() ? exhibit.m_strExhibitTitle : exhibit.m_strExhibitName;
}

// Asks the bundle's record first because that needs no file access; the exhibit's package is
// opened only when the record does not call it an image.
bool CPrintController::IsImage(const CContentId& id) {
    CBundleManager* bundles = CBundleManager::GetInstance();
    CPubBundle* bundle = bundles ? bundles->GetCurrentBundle() : nullptr;
    CPubBundleExhibit exhibit;
    if (!bundle || !bundle->GetExhibit(id, exhibit)) return false;
    if (exhibit.IsImage()) return true;
    // A record that does not say so while its package holds an image: the package decides, as
    // it does for the page that shows the exhibit; printed as a document it would only fail.
    const std::string path = bundles->GetExhibitFilePath(id);
    if (path.empty()) return false;
    // A package that cannot be opened counts as not an image, so the exhibit goes on as kind 16 or
    // 17. The exception is thrown as a pointer and has to be deleted here, since it is not passed
    // on.
    try {
        return CPEXFileFactory::OpenPEXFile(path)->IsImage();
    } catch (CVXException* e) {
        delete e;
        return false;
    }
}

// Looks up the setup by number in the theme manager's "no theme" entry: 1 or 2 for data type 0 and
// 10 or 11 for data type 1, the second of each pair being condensed. The result is null for
// another data type, without a manager or a "no theme" entry, or when the stored setup is not a
// CTxPS.
CTxPS* CPrintController::_GetPrintSettings(int dataType, bool condensed) {
    int kind = 0;
    if (dataType == 0)
        kind = condensed ? 2 : 1;
    else if (dataType == 1)
        kind = condensed ? 11 : 10;
    if (kind == 0) {
        LogUnimplemented(1602);
        return nullptr;
    }
    CThemeManager* manager = themes();
    CThemeVX* none = manager ? manager->GetNoTheme() : nullptr;
    return none ? dynamic_cast<CTxPS*>(none->GetPS(kind)) : nullptr;
}

// Copies the header and footer switch of the "no theme" entry into the setup as 1 or 0. The write
// goes to the very object that GetPS returned, so whoever else holds that setup sees the change
// too.
CTxPS* CPrintController::GetDocumentPrintSettings(int dataType, bool condensed) {
    CTxPS* setup = _GetPrintSettings(dataType, condensed);
    CThemeManager* manager = themes();
    if (setup && manager && manager->GetNoTheme())
        setup->m_nPrintHeaderFooter = manager->GetNoTheme()->m_bHasHdrFtr ? 1 : 0;
    return setup;
}

// Opens a session of its own on the path and closes it before returning, so m_pSession and the
// job's temporary copy are not involved. The flag is kept in m_bSigned because the transcript page
// setup sheets are shown later and need it then.
bool CPrintController::ReadSignedFlag(const char* path) {
    CBndSessionMgr* sessions = RqxGetTranscriptManager();
    CTXFile* file = sessions ? sessions->OpenSession(path, "") : nullptr;
    if (!file) return false;
    CTXAuxData aux;
    std::uint16_t mark = 0;
    if (CThemeManager* manager = themes()) file->ReadAuxData(*manager, aux, mark);
    sessions->CloseSession(file);
    m_bSigned = (aux.m_wFlagWord & CTXAuxData::kFlagElectronicSignatures) != 0;
    return m_bSigned;
}

// The session is closed before the copy is removed, since Windows can refuse to delete a file that
// is still open. Both members are emptied afterwards, so a second call does nothing; a failed
// print relies on this, as PrintBuilt cleans up and rethrows and ReportFailure then cleans up
// again.
void CPrintController::CloseSessionAndCopy() {
    if (m_pSession)
        if (CBndSessionMgr* sessions = RqxGetTranscriptManager()) sessions->CloseSession(m_pSession);
    m_pSession = nullptr;
    if (!m_strTempCopy.empty()) {
        std::error_code ignored;
        // The overload that takes an error code does not throw when the removal fails. This
        // matters because the function also runs inside catch blocks.
        std::filesystem::remove(m_strTempCopy, ignored);
        m_strTempCopy.clear();
    }
}

// Takes ownership of the exception and deletes it, so the caller must not use it afterwards. The
// pointer arrives untyped and is cast without a check: only a CVXException may be passed. The
// message is shown before the session and the temporary copy are released.
void CPrintController::ReportFailure(void* exception) {
    auto* e = static_cast<CVXException*>(exception);
    // Only the handlers' no-printer failure is reported as such; any other keeps its own text.
    if (isNoPrinter(*e))
        ui::messageBox(kNoPrinter, {}, plat::msgbox::MB_OK);
    else
        e->ReportError();
    CloseSessionAndCopy();
    delete e;
    m_pWordList.reset();
}

// Requests by content item ----------------------------------------------------------------------

bool CPrintController::Print(const CContentId& id, int dataType, bool condensed, bool image,
                             ui::Window* parent) {
    VXLogPPDebug(
        "bool __thiscall cui::CPrintUI::Print(const class CContentId &,enum "
        "CPubDataTypes::DataType,bool,bool,class CWnd *)");
    // One print at a time: a request that arrives while another is running, for example from the
    // message loop of an open dialog, brings the existing "Print" window forward and returns
    // false.
    if (m_nPrintsInProgress > 0) {
        ui::focusTopLevelWindow("Print");
        return false;
    }
    if (dataType != 0 && dataType != 1) {
        LogUnimplemented(912);
        return false;
    }
    CBundleManager* bundles = CBundleManager::GetInstance();
    // The count covers the path lookup as well as the print itself, and it is lowered again below
    // on both the normal and the reported failure path. A return added between the two would leave
    // the count raised and block every later print.
    ++m_nPrintsInProgress;
    bool result = false;
    try {
        std::string path;
        if (dataType == 0) {
            CPrintSettingsChecker checker(id);
            path = bundles ? bundles->GetTranscriptPath(id) : std::string();
        } else {
            // The caller's image flag is replaced by what the exhibit really holds. A full-size
            // request for an exhibit that turns out to be an image thus becomes kind 14 and goes
            // to PrintImage, even if the caller passed false.
            image = IsImage(id);
            path = bundles ? bundles->GetExhibitFilePath(id) : std::string();
            // Set only for exhibits and held in a member because the call by path has no parameter
            // for it. It must be in place before that call and is cleared after it, so that the
            // next job does not inherit the title.
            m_strContentTitle = ContentTitle(id);
        }
        result = Print(path.c_str(), dataType, condensed, image, parent);
    } catch (CVXException* e) {
        ReportFailure(e);
        result = false;
    }
    m_strContentTitle.clear();
    --m_nPrintsInProgress;
    return result;
}

// Follows the same steps as Print by content id but does not use the print counter, so a running
// print does not stop a preview. The call by path reports its own CVXException failures, which
// leaves the catch here for those raised while the path, the image flag or the title is looked up.
bool CPrintController::PrintPreview(const CContentId& id, int dataType, bool condensed, bool image,
                                    ui::Window* parent) {
    VXLogPPDebug(
        "bool __thiscall cui::CPrintUI::PrintPreview(const class CContentId &,enum "
        "CPubDataTypes::DataType,bool,bool,class CWnd *)");
    if (dataType != 0 && dataType != 1) {
        LogUnimplemented(509);
        return false;
    }
    CBundleManager* bundles = CBundleManager::GetInstance();
    try {
        std::string path;
        if (dataType == 0) {
            CPrintSettingsChecker checker(id);
            path = bundles ? bundles->GetTranscriptPath(id) : std::string();
        } else {
            image = IsImage(id);
            path = bundles ? bundles->GetExhibitFilePath(id) : std::string();
            m_strContentTitle = ContentTitle(id);
        }
        const bool shown = PrintPreview(path.c_str(), dataType, condensed, image, parent);
        m_strContentTitle.clear();
        return shown;
    } catch (CVXException* e) {
        m_strContentTitle.clear();
        ReportFailure(e);
        return false;
    }
}

// A missing parent is replaced by the main window before the request is passed on. No content
// title is stored, unlike for print and preview.
bool CPrintController::PageSetup(const CContentId& id, int dataType, bool condensed, ui::Window* parent) {
    VXLogPPDebug(
        "bool __thiscall cui::CPrintUI::PageSetup(const class CContentId &,enum "
        "CPubDataTypes::DataType,bool,class CWnd *)");
    if (!parent) parent = ui::mainWindow();
    if (dataType != 0 && dataType != 1) {
        LogUnimplemented(1058);
        return false;
    }
    CBundleManager* bundles = CBundleManager::GetInstance();
    try {
        std::string path;
        bool image = false;
        if (dataType == 0) {
            CPrintSettingsChecker checker(id);
            path = bundles ? bundles->GetTranscriptPath(id) : std::string();
        } else {
            image = IsImage(id);
            path = bundles ? bundles->GetExhibitFilePath(id) : std::string();
        }
        return PageSetup(path.c_str(), dataType, condensed, image, parent);
    } catch (CVXException* e) {
        ReportFailure(e);
        return false;
    }
}

bool CPrintController::PageSetupWordIndex(const CContentId& id, ui::Window* parent) {
    CPrintSettingsChecker checker(id);
    CBundleManager* bundles = CBundleManager::GetInstance();
    const std::string path = bundles ? bundles->GetTranscriptPath(id) : std::string();
    return PageSetupWordIndex(path.c_str(), parent);
}

bool CPrintController::PreviewWordIndex(const CContentId& id, ui::Window* parent) {
    CBundleManager* bundles = CBundleManager::GetInstance();
    const std::string path = bundles ? bundles->GetTranscriptPath(id) : std::string();
    return PreviewWordIndex(path.c_str(), parent);
}

bool CPrintController::PrintWordIndex(const CContentId& id, ui::Window* parent) {
    CBundleManager* bundles = CBundleManager::GetInstance();
    const std::string path = bundles ? bundles->GetTranscriptPath(id) : std::string();
    return PrintWordIndex(path.c_str(), parent);
}

// Requests by path ------------------------------------------------------------------------------

bool CPrintController::Print(const char* path, int dataType, bool condensed, bool image, ui::Window* parent) {
    const int kind = GetPrintType(dataType, condensed, image);
    try {
        if (kind == kKindFull || kind == kKindCondensed) {
            std::string readable = path;
            if (!IsTranscriptUnlocked(path, readable, parent, false, nullptr)) return false;
            return kind == kKindFull ? PrintTxFullsized(path, parent) : PrintTxCondensed(path, parent);
        }
        if (kind == 14 || kind == 15) return PrintImage(path, dataType, kind == 15);
        if (kind == 16 || kind == 17) return PrintVT(path, dataType, kind == 17);
        LogUnimplemented(1017);
        return false;
    } catch (CVXException* e) {
        ReportFailure(e);
        return false;
    }
}

bool CPrintController::PrintTxFullsized(const char* path, ui::Window* parent) {
    return PrintTranscript(path, false, parent);
}

bool CPrintController::PrintTxCondensed(const char* path, ui::Window* parent) {
    return PrintTranscript(path, true, parent);
}

bool CPrintController::PrintTranscript(const char* path, bool condensed, ui::Window* /*parent*/) {
    return PrintBuilt(GetPreviewHandler(path, condensed));
}

// Takes ownership of the handler and prints it. A null handler is a valid input: nothing is
// printed and the result is false, but the cleanup still runs, because the builder may have
// stopped after making the temporary copy.
bool CPrintController::PrintBuilt(std::unique_ptr<CPreviewHandler> handler) {
    bool result = false;
    if (handler) {
        try {
            result = printThroughDialog(handler.get());
        } catch (...) {
            ReleasePrintHandler(std::move(handler));
            CloseSessionAndCopy();
            throw;
        }
    }
    ReleasePrintHandler(std::move(handler));
    CloseSessionAndCopy();
    return result;
}

// If GetWordIndexHandler throws, PrintBuilt is never entered and the session and copy are cleaned
// up by ReportFailure instead.
bool CPrintController::PrintWordIndex(const char* path, ui::Window* parent) {
    try {
        std::string readable = path;
        if (!IsTranscriptUnlocked(path, readable, parent, false, nullptr)) return false;
        return PrintBuilt(GetWordIndexHandler(path));
    } catch (CVXException* e) {
        ReportFailure(e);
        return false;
    }
}

bool CPrintController::PreviewWordIndex(const char* path, ui::Window* /*parent*/) {
    try {
        ReadSignedFlag(path);
        m_nCurrentPrintKind = kKindWordIndex;
        std::unique_ptr<CPubWIPrintHandler> built = GetWordIndexHandler(path);
        // PrintPreview takes a reference to a CPreviewHandler pointer, which cannot bind to the
        // temporary returned by get(), so a named pointer of the base type is needed. Ownership
        // stays with the unique pointer until the preview has closed.
        CPreviewHandler* handler = built.get();
        if (handler) PrintPreview(handler);
        ReleasePrintHandler(std::move(built));
        CloseSessionAndCopy();
        return true;
    } catch (CVXException* e) {
        ReportFailure(e);
        return false;
    }
}

// Dispatches on the same kind numbers as Print by path, but makes no unlock check of its own.
bool CPrintController::PrintPreview(const char* path, int dataType, bool condensed, bool image,
                                    ui::Window* parent) {
    const int kind = GetPrintType(dataType, condensed, image);
    try {
        if (kind == kKindFull) return PreviewTxFullsized(path, parent);
        if (kind == kKindCondensed) return PreviewTxCondensed(path, parent);
        if (kind == 14 || kind == 15) return PreviewImage(path, dataType, kind == 15);
        if (kind == 16 || kind == 17) return PreviewVT(path, dataType, kind == 17);
        LogUnimplemented(580);
        return false;
    } catch (CVXException* e) {
        ReportFailure(e);
        return false;
    }
}

bool CPrintController::PreviewTxFullsized(const char* path, ui::Window* parent) {
    return PreviewTranscript(path, kKindFull, parent);
}

bool CPrintController::PreviewTxCondensed(const char* path, ui::Window* parent) {
    return PreviewTranscript(path, kKindCondensed, parent);
}

bool CPrintController::PreviewTranscript(const char* path, int kind, ui::Window* /*parent*/) {
    ReadSignedFlag(path);
    // The kind has to be set before the preview opens. While the preview is up, OnEvent reads it
    // to decide which page setup a request from the preview window means.
    m_nCurrentPrintKind = kind;
    std::unique_ptr<CBrevantTXPrintHandler> built = GetPreviewHandler(path, kind == kKindCondensed);
    CPreviewHandler* handler = built.get();
    if (handler) PrintPreview(handler);
    ReleasePrintHandler(std::move(built));
    CloseSessionAndCopy();
    return true;
}

// Runs the preview modally, so the handler must stay alive until this returns. The preview is kept
// in a member for that time because SheetParent looks there for the window that should own a page
// setup sheet.
void CPrintController::PrintPreview(CPreviewHandler*& handler) {
    cui::CTxOpsUI* ops = RqxGetTxOpsUI();
    const plat::gfx::Image icon = ops ? ops->GetPrintWindowIcon() : plat::gfx::Image();
    ui::Window* main = ui::mainWindow();
    m_pPreview = std::make_unique<CTzPreviewUI>(handler, icon, main, main);
    try {
        m_pPreview->doModal();
    } catch (...) {
        VXLogPPF(3, "Bad print job (PrintUI line %d)", 1320);
    }
    if (main) main->show();
    // The preview was given the handler's pointer, so it is destroyed here, before the caller
    // releases the handler.
    m_pPreview.reset();
}

// The transcript handler ------------------------------------------------------------------------

bool CPrintController::MakePrintCopy(const char* path, std::string& copy) {
    if (!MakeTempFileName("~pr", copy)) return false;
    // The name is recorded before the copying starts, so that CloseSessionAndCopy also removes a
    // partly written file after a failed copy.
    m_strTempCopy = copy;
    std::error_code error;
    std::filesystem::copy_file(path, copy, std::filesystem::copy_options::overwrite_existing, error);
    return !error;
}

// Needs m_pAuxData to be filled already, since the transcript's GUID comes from it. When the
// current bundle knows the transcript, the id takes the GUID text of the bundle's record, and the
// record is handed back to the caller as well; otherwise the id made from the aux data stands.
CContentId CPrintController::ResolveHeldTranscript(CPubBundleTranscript* record) {
    // The bundle's record of the transcript: its content id keys the word index and the
    // user's choice of signatures.
    char guid[37] = {};
    GuidToString(m_pAuxData->m_guidTx, guid);
    CContentId id(CContentId::kindTranscript, guid);
    CBundleManager* bundles = CBundleManager::GetInstance();
    CPubBundle* bundle = bundles ? bundles->GetCurrentBundle() : nullptr;
    if (bundle && bundle->GetTranscript(id, *record)) id.m_strId = record->m_strGUID;
    return id;
}

// Prefers an index that already exists for this transcript and builds one in a fresh temporary
// folder only when none is found. The word list is created either way, but its words are loaded
// only if there is a search client.
void CPrintController::BuildWordList(const CContentId& id, const std::string& copy) {
    m_pSearch.reset();
    m_pIndexFolder = std::make_unique<CTempFolder>();
    if (CSimpleWordIndexManager* indexes = RqxGetWordIndexManager()) {
        // The index a window holds serves the job and stays; only one this job built is released
        // with it.
        m_pSearch = indexes->FindSearchClientForItem(id.m_strId);
        if (!m_pSearch) {
            // The item count tells whether the call below added an entry. If it goes from 3 to 4,
            // the entry belongs to this job and its id is noted for ReleasePrintHandler; if it
            // stays at 3, nothing is noted and nothing will be released.
            const std::size_t held = indexes->GetItemCount();
            m_pSearch = indexes->GetSearchClientForItem(m_pIndexFolder->GetPath(), id.m_strId,
                                                        NDocumentsTbl::eTranscript, copy);
            if (indexes->GetItemCount() > held) m_strIndexedId = id.m_strId;
        }
    }
    m_pWordList = std::make_unique<CSimpleWordList>(m_pSearch);
    if (m_pSearch) m_pWordList->LoadWordWheel(kWordListKind, id.m_nKind);
}

// Builds the handler in dependent steps: the copy, the session on it, the aux data read from that
// session, the content id taken from the aux data, and the word list for that id. The handler
// receives plain pointers to the session, the aux data and the word list, so these members must
// not be replaced while it lives. Null means that the copy or the session could not be made, and
// the caller still has to clean up.
std::unique_ptr<CBrevantTXPrintHandler> CPrintController::GetPreviewHandler(const char* path,
                                                                            bool condensed) {
    VXLogPPDebug(
        "class cui::CBrevantTXPrintHandler *__thiscall cui::CPrintUI::GetPreviewHandler(const char *,bool)");
    std::string copy;
    if (!MakePrintCopy(path, copy)) return nullptr;
    CBndSessionMgr* sessions = RqxGetTranscriptManager();
    if (!m_pSession && sessions) m_pSession = sessions->OpenSession(copy.c_str(), "");
    if (!m_pSession) return nullptr;

    m_pAuxData = std::make_unique<CTXAuxData>();
    std::uint16_t mark = 0;
    if (CThemeManager* manager = themes()) m_pSession->ReadAuxData(*manager, *m_pAuxData, mark);
    m_pAuxData->InstantiateFieldsInto(*m_pAuxData, nullptr);
    SetPrintTheme(m_pAuxData->GetTheme());

    CPubBundleTranscript record;
    const CContentId id = ResolveHeldTranscript(&record);
    BuildWordList(id, copy);
    auto handler = std::make_unique<CBrevantTXPrintHandler>(m_pSession, m_pAuxData.get(), 0, nullptr,
                                                            condensed, m_pWordList.get());
    handler->SetSelectionKey(id.m_strId);
    return handler;
}

std::unique_ptr<CPubWIPrintHandler> CPrintController::GetWordIndexHandler(const char* path) {
    VXLogPPDebug(
        "class cui::CPubWIPrintHandler *__thiscall cui::CPrintUI::GetWordIndexHandler(const char *)");
    std::string copy;
    if (!MakePrintCopy(path, copy)) return nullptr;
    CBndSessionMgr* sessions = RqxGetTranscriptManager();
    // A session left open from earlier is closed first, so that the handler reads the new copy and
    // not the previous transcript.
    if (m_pSession && sessions) sessions->CloseSession(m_pSession);
    m_pSession = sessions ? sessions->OpenSession(copy.c_str(), "") : nullptr;
    if (!m_pSession) return nullptr;

    m_pAuxData = std::make_unique<CTXAuxData>();
    std::uint16_t mark = 0;
    if (CThemeManager* manager = themes())
        m_pSession->ReadAuxData(*manager, *m_pAuxData, mark, SAuxReadOptions{false, false});
    SetPrintTheme(m_pAuxData->GetTheme());
    CPubBundleTranscript record;
    const CContentId id = ResolveHeldTranscript(&record);
    // The date in the bundle's record takes precedence over the one stored in the transcript, but
    // only if it is valid and has a year above zero; otherwise the transcript's own date stays.
    // This has to come before the fields are filled in below, so that they are filled with the
    // chosen date.
    if (record.m_date.GetStatus() == OleDateTime::valid && record.m_date.GetYear() > 0)
        m_pAuxData->m_dwTxDate =
            CDate(record.m_date.GetYear(), record.m_date.GetMonth(), record.m_date.GetDay()).GetDateWord();
    m_pAuxData->InstantiateFieldsInto(*m_pAuxData, nullptr);
    BuildWordList(id, copy);
    return std::make_unique<CPubWIPrintHandler>(m_pSession, m_pWordList.get(), true, nullptr);
}

// The order matters. The handler points at the word list, and the word list was built on the
// search client, so they go in that sequence. The index entry is released next, while the folder's
// path can still be asked for, and the folder goes last. A null handler is accepted, and the rest
// is still released.
void CPrintController::ReleasePrintHandler(std::unique_ptr<CPreviewHandler> handler) {
    handler.reset();
    m_pWordList.reset();
    m_pSearch.reset();
    // The word-index manager keeps the job's item until it is released: the next job over the
    // same transcript must build its index again in its own folder, not reuse this deleted one.
    if (!m_strIndexedId.empty() && m_pIndexFolder)
        if (CSimpleWordIndexManager* indexes = RqxGetWordIndexManager())
            indexes->ReleaseSearchClientForItem(m_pIndexFolder->GetPath(), m_strIndexedId);
    m_strIndexedId.clear();
    m_pIndexFolder.reset();
}

// Cover page, errata sheet, witness certificate -------------------------------------------------

std::unique_ptr<CRTFPrintHandler> CPrintController::GetRTFPrintHandler(CTXAuxData& aux, int kind) {
    SetPrintTheme(aux.GetTheme());
    // The page prints the transcript's values, not their field tags ("<CASENAME>"): the aux data
    // a tree item reads for its commands still holds the tags. Filling is idempotent.
    aux.InstantiateFieldsInto(aux, nullptr);
    auto handler = std::make_unique<CRTFPrintHandler>();
    const STXRtfText* text = nullptr;
    if (kind == kKindErrata)
        text = &aux.m_errataSheetRTF;
    else if (kind == kKindCover)
        text = &aux.m_coverPageRTF;
    else if (kind == kKindWitness)
        text = &aux.m_witnessCertificateRTF;
    else
        return handler;
    handler->SetRtfText(text->text.c_str(), static_cast<int>(text->text.size()));
    handler->SetPrintKind(kind);
    handler->SetStationeryMode(false);
    return handler;
}

// The result says that a handler was made; what happened in the printer dialog is not passed back.
bool CPrintController::PrintRtf(CTXAuxData& aux, int kind) {
    std::unique_ptr<CRTFPrintHandler> handler = GetRTFPrintHandler(aux, kind);
    if (!handler) return false;
    printThroughDialog(handler.get());
    return true;
}

bool CPrintController::PrintCoverPage(CTXAuxData& aux, const CContentId& /*id*/) {
    return PrintRtf(aux, kKindCover);
}

bool CPrintController::PrintErrataSheet(CTXAuxData& aux, const CContentId& /*id*/) {
    return PrintRtf(aux, kKindErrata);
}

bool CPrintController::PrintWitnessCertificate(CTXAuxData& aux, const CContentId& /*id*/) {
    return PrintRtf(aux, kKindWitness);
}

// The line and signature are used only in the log entry for a failed preview, so that it tells
// which of the three pages was being shown.
bool CPrintController::PreviewRtf(CTXAuxData& aux, int kind, int line, const char* signature) {
    // The theme must be current before the preview opens, because a page setup sheet requested
    // from inside the preview is built on the current theme.
    if (CThemeManager* manager = themes()) manager->SetCurrentTheme(aux.GetTheme());
    std::unique_ptr<CRTFPrintHandler> handler = GetRTFPrintHandler(aux, kind);
    m_pPreview.reset();
    if (!handler) return false;
    cui::CTxOpsUI* ops = RqxGetTxOpsUI();
    ui::Window* main = ui::mainWindow();
    m_pPreview = std::make_unique<CTzPreviewUI>(
        handler.get(), ops ? ops->GetPrintWindowIcon() : plat::gfx::Image(), main, main);
    try {
        m_pPreview->doModal();
    } catch (...) {
        VXLogPPF(3, "Bad print job (PrintUI line %d, %s)", line, signature);
    }
    if (main) main->show();
    m_pPreview.reset();
    return true;
}

bool CPrintController::PreviewCoverPage(CTXAuxData& aux, const CContentId& /*id*/) {
    return PreviewRtf(
        aux, kKindCover, 1703,
        "bool __thiscall cui::CPrintUI::PreviewCoverPage(const class CTXAuxData &,const class CContentId &)");
}

bool CPrintController::PreviewErrataSheet(CTXAuxData& aux, const CContentId& /*id*/) {
    return PreviewRtf(aux, kKindErrata, 1819,
                      "bool __thiscall cui::CPrintUI::PreviewErrataSheet(const class CTXAuxData &,const "
                      "class CContentId &)");
}

bool CPrintController::PreviewWitnessCertificate(CTXAuxData& aux, const CContentId& /*id*/) {
    return PreviewRtf(aux, kKindWitness, 1855,
                      "bool __thiscall cui::CPrintUI::PreviewWitnessCertificate(const class CTXAuxData "
                      "&,const class CContentId &)");
}

bool CPrintController::PageSetupRtf(CTXAuxData& aux, int kind) {
    // OpenTranscriptSheet does not receive the aux data; it takes the current theme, so the
    // document's theme has to be made current first.
    if (CThemeManager* manager = themes()) manager->SetCurrentTheme(aux.GetTheme());
    OpenTranscriptSheet(kind, false, false);
    return true;
}

bool CPrintController::PageSetupCoverPage(CTXAuxData& aux, const CContentId& /*id*/) {
    return PageSetupRtf(aux, kKindCover);
}

bool CPrintController::PageSetupErrataSheet(CTXAuxData& aux, const CContentId& /*id*/) {
    return PageSetupRtf(aux, kKindErrata);
}

bool CPrintController::PageSetupWitnessCertificate(CTXAuxData& aux, const CContentId& /*id*/) {
    return PageSetupRtf(aux, kKindWitness);
}

// Page setup ------------------------------------------------------------------------------------

bool CPrintController::RefuseWhileSheetShown(ui::Window* parent) {
    if (!m_pTxSheet || !m_pTxSheet->isVisible()) return false;
    ui::messageBox(kCloseSheet, {}, plat::msgbox::MB_OK | plat::msgbox::MB_ICONINFORMATION);
    // Tested a second time because the sheet may have been closed or destroyed while the message
    // box was open.
    if (m_pTxSheet && m_pTxSheet->isVisible()) m_pTxSheet->Show(parent, m_bSigned);
    return true;
}

// The check for an open transcript sheet comes before the switch, so it holds back image and other
// exhibit setups too. The image flag only helps to choose the kind; the exhibit routines work out
// their own number again from the condensed flag.
bool CPrintController::PageSetup(const char* path, int dataType, bool condensed, bool image,
                                 ui::Window* parent) {
    try {
        if (RefuseWhileSheetShown(parent)) return false;
        m_pTxSheet.reset();
        switch (GetPrintType(dataType, condensed, image)) {
            case kKindFull:
                return PageSetupTxFullsized(path, parent);
            case kKindCondensed:
                return PageSetupTxCondensed(path, parent);
            case 14:
            case 15:
                return PageSetupImage(path, dataType, condensed, false);
            case 16:
            case 17:
                return PageSetupVT(path, dataType, condensed, false);
            default:
                LogUnimplemented(1143);
                return false;
        }
    } catch (CVXException* e) {
        ReportFailure(e);
        return false;
    }
}

bool CPrintController::PageSetupTxFullsized(const char* path, ui::Window* /*parent*/) {
    ReadSignedFlag(path);
    OnPageSetupTxFull(false);
    return true;
}

bool CPrintController::PageSetupTxCondensed(const char* path, ui::Window* /*parent*/) {
    ReadSignedFlag(path);
    OnPageSetupTxCondensed(false);
    return true;
}

bool CPrintController::PageSetupWordIndex(const char* path, ui::Window* /*parent*/) {
    ReadSignedFlag(path);
    OnPageSetupWordIndex(false);
    return true;
}

// A sheet asked for from the preview belongs to the preview window, since the preview is modal
// over the main window. If no preview window exists, the main window is used even when fromPreview
// is set.
ui::Window* CPrintController::SheetParent(bool fromPreview) {
    if (fromPreview && m_pPreview && m_pPreview->GetPreview()) return m_pPreview->GetPreview();
    return ui::mainWindow();
}

// All transcript, word index and RTF page sheets are opened here and share one member, so at most
// one of them exists. With refuseWhenShown false, a sheet that is already up is destroyed and
// replaced without a message.
void CPrintController::OpenTranscriptSheet(int kind, bool fromPreview, bool refuseWhenShown) {
    if (refuseWhenShown && RefuseWhileSheetShown(nullptr)) return;
    ui::Window* parent = SheetParent(fromPreview);
    m_pTxSheet.reset();
    m_pTxSheet = std::make_unique<CTxPageSetupSheet>(parent, currentTheme(), kind, false, nullptr,
                                                     !m_bPageSetupFlagOne, m_bPageSetupFlagTwo);
    m_pTxSheet->Show(parent, m_bSigned);
}

void CPrintController::OnPageSetupTxFull(bool fromPreview) {
    OpenTranscriptSheet(kKindFull, fromPreview, false);
}

void CPrintController::OnPageSetupTxCondensed(bool fromPreview) {
    OpenTranscriptSheet(kKindCondensed, fromPreview, true);
}

void CPrintController::OnPageSetupWordIndex(bool fromPreview) {
    OpenTranscriptSheet(kKindWordIndex, fromPreview, true);
}

void CPrintController::OnPageSetupCoverPage(bool fromPreview) {
    OpenTranscriptSheet(kKindCover, fromPreview, false);
}

void CPrintController::OnPageSetupErrata(bool fromPreview) {
    OpenTranscriptSheet(kKindErrata, fromPreview, false);
}

void CPrintController::OnPageSetupWitness(bool fromPreview) {
    OpenTranscriptSheet(kKindWitness, fromPreview, false);
}

bool CPrintController::PageSetupImage(const char* /*path*/, int dataType, bool condensed, bool fromPreview) {
    ui::Window* parent = SheetParent(fromPreview);
    m_pImageSheet.reset();
    m_pImageSheet =
        std::make_unique<CImagePageSetupSheet>(parent, currentTheme(), condensed ? 15 : 14, fromPreview,
                                               GetDocumentPrintSettings(dataType, condensed), false, false);
    // Set before Show, so that the sheet already knows its content type when it appears.
    m_pImageSheet->m_nContentType = dataType;
    m_pImageSheet->Show(parent, false);
    return true;
}

// Works like the image sheet but has its own member and the kinds 16 and 17. The print setup
// passed to the sheet can be null when GetDocumentPrintSettings finds none.
bool CPrintController::PageSetupVT(const char* /*path*/, int dataType, bool condensed, bool fromPreview) {
    ui::Window* parent = SheetParent(fromPreview);
    m_pVTSheet.reset();
    m_pVTSheet =
        std::make_unique<CVTPageSetupSheet>(parent, currentTheme(), condensed ? 17 : 16, fromPreview,
                                            GetDocumentPrintSettings(dataType, condensed), false, false);
    m_pVTSheet->m_nContentType = dataType;
    m_pVTSheet->Show(parent, m_bSigned);
    return true;
}

// Handles page setup requests raised while a preview is open, hence the true passed for
// fromPreview. Categories 14100 and 14200 are each shared by three kinds, so m_nCurrentPrintKind
// decides: with 14200 and kind 15, OnPageSetupImage is called with condensed set. The other
// categories stand for a single sheet each and do not look at the kind.
void CPrintController::OnEvent(CKvoEvent* event) {
    if (!event || event->GetCode() != kPageSetupCode) return;
    switch (event->GetCategory()) {
        case 14100:
            if (m_nCurrentPrintKind == kKindFull)
                OnPageSetupTxFull(true);
            else if (m_nCurrentPrintKind == 14)
                OnPageSetupImage(event, false);
            else if (m_nCurrentPrintKind == 16)
                OnPageSetupVT(event, false);
            else
                LogUnimplemented(330);
            break;
        case 14200:
            if (m_nCurrentPrintKind == kKindCondensed)
                OnPageSetupTxCondensed(true);
            else if (m_nCurrentPrintKind == 15)
                OnPageSetupImage(event, true);
            else if (m_nCurrentPrintKind == 17)
                OnPageSetupVT(event, true);
            else
                LogUnimplemented(360);
            break;
        case 14300:
            OnPageSetupWordIndex(true);
            break;
        case 14500:
            OnPageSetupErrata(true);
            break;
        case 14600:
            OnPageSetupCoverPage(true);
            break;
        case 16000:
            OnPageSetupWitness(true);
            break;
        default:
            break;
    }
}

// Case export -----------------------------------------------------------------------------------

bool CPrintController::RunExport(ICaseExporter& exporter, const char* target, const CContentId& content) {
    ui::WaitCursor wait;
    const auto show = [](const std::string& text, const std::string& details) {
        std::string message = text;
        if (!details.empty()) message += "\n\n" + details;
        ui::messageBox(message, {}, plat::msgbox::MB_OK | plat::msgbox::MB_ICONINFORMATION);
    };
    try {
        CBundleManager* bundles = CBundleManager::GetInstance();
        ui::WaitCursor exporting;
        exporter.Export(target, bundles ? bundles->GetCurrentBundle() : nullptr, content);
        return true;
    } catch (CCaseExportFailure* failure) {
        show(failure->GetText(), failure->GetDetails());
        delete failure;
    } catch (const CCaseExportFailure& failure) {
        show(failure.GetText(), failure.GetDetails());
    } catch (...) {
        char text[1024];
        // snprintf cuts the text to the buffer and still ends it with a zero, so a very long
        // target only shortens the message. A null target is replaced because %s must not be given
        // one.
        std::snprintf(text, sizeof text, "An undetermined error occurred while exporting transcript to\n%s",
                      target ? target : "");
        ui::messageBox(text, {}, plat::msgbox::MB_OK | plat::msgbox::MB_ICONINFORMATION);
    }
    return false;
}

// Lifetime --------------------------------------------------------------------------------------

CPrintController* SetupPrintController(bool pageSetupFlagOne, bool pageSetupFlagTwo) {
    std::shared_ptr<CPrintController>& controller = registered();
    if (!controller) {
        auto made = std::make_shared<CPrintController>();
        if (!made->Initialize()) return nullptr;
        controller = made;
        RegisterPrintUI(controller);
        // Transcript prints that append the word index lay it out through its handler.
        CPubWIPrintHandler::RegisterAsWordIndexPart();
    }
    controller->SetPageSetupFlags(pageSetupFlagOne, pageSetupFlagTwo);
    return controller.get();
}

// Null before SetupPrintController has succeeded and again after DestroyPrintController.
CPrintController* GetPrintController() {
    return registered().get();
}

// Does nothing when no controller exists, so it may be called twice. The reference is to the
// stored pointer itself, so the reset at the end empties it and a later setup builds a new
// controller.
void DestroyPrintController() {
    std::shared_ptr<CPrintController>& controller = registered();
    if (!controller) return;
    controller->DeInitialize();
    // The registration is cleared only if it still names this controller, so a different print UI
    // registered in the meantime is left in place.
    if (CPrintUI::GetPrintUI() == controller.get()) RegisterPrintUI(nullptr);
    CBrevantTXPrintHandler::SetWordIndexPartFactory(nullptr);
    controller.reset();
}

}  // namespace cui
