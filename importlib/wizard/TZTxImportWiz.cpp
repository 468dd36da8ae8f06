/*
 * Builds the import wizard's pages, reads a text input into a transcript file, searches that file
 * for structure and removes the files made on the way. The steps share state through the wizard's
 * members. ReadTranscript takes m_strInputFile and has ResetOutputPaths name a fresh
 * m_strRawTranscript, which the converter writes. ReadBinaryStructure then parses that same file,
 * so it needs a finished read before it. Mode 2 means an update: the conversion fills a scratch
 * aux data object and the host must confirm before the record's structure is touched. Both readers
 * answer 1 for success and 0 for failure.
 */
#include "importlib/wizard/TZTxImportWiz.h"

#include <ctime>
#include <filesystem>
#include <system_error>

#include "devkit/VXLogger.h"
#include "foundation/events/EventDispatcher.h"
#include "foundation/files/XErrHandler.h"
#include "foundation/files/XFileSys.h"
#include "foundation/zip/ZipTempDir.h"
#include "importlib/readers/ImportStrings.h"
#include "importlib/readers/WizardUtility.h"
#include "importlib/wizard/ImpWizConverter.h"
#include "importlib/wizard/ImportDialogs.h"
#include "importlib/wizard/pages/TXAdvancedPages.h"
#include "importlib/wizard/pages/TXLayoutPage.h"
#include "importlib/wizard/pages/TXLengthPage.h"
#include "importlib/wizard/pages/TXMultiSummaryPage.h"
#include "importlib/wizard/pages/TXRepaginatePage.h"
#include "importlib/wizard/pages/TXStructurePage.h"
#include "importlib/wizard/pages/TzTxOpenPage.h"
#include "importlib/wizard/pages/TzTxPropsPage.h"
#include "platform/text/CharClass.h"
#include "platform/ui/Resources.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "printstyles/ThemeManager.h"
#include "transcript/auxdata/TXAuxData.h"
#include "transcript/container/TXSessionMgr.h"

namespace ui = plat::ui;

namespace impora {

namespace {

// Only the first "%1" is replaced; a text without one comes back unchanged.
std::string withArgument(const std::string& text, const std::string& value) {
    std::string result = text;
    const std::size_t at = result.find("%1");
    if (at != std::string::npos) result.replace(at, 2, value);
    return result;
}

// The folder part of a path, cut before its last separator.
std::string folderOf(const std::string& path) {
    // Both separators count, so "/in/a.txt" gives "/in" and "C:\in\a.txt" gives "C:\in". A bare
    // file name has no folder and gives an empty string.
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// A missing file is passed over silently, which lets cleanup run more than once over the same
// records. A failed removal is logged and does not stop the caller.
void deleteLogged(const std::string& path) {
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return;
    if (!std::filesystem::remove(path, ec))
        VXLogPPErrorF("Failed to delete: %s  %s", ec.message().c_str(), path.c_str());
}

}  // namespace

CTZTxImportWiz::CTZTxImportWiz(plat::ui::Window* parent, ITxWizardCallbacks* callbacks,
                               const std::shared_ptr<IItemDataGroupDlgFn>& groupDlgFn,
                               ICharacterCache* charCache, ICharacterCtlr* charCtlr, int propsPageOption,
                               const std::string& productName, int mode, int reserved,
                               const std::string& settingsRoot, ICustPropDefCollection* custProps)
    : CTXImportWizard(parent, groupDlgFn, mode, reserved, callbacks, settingsRoot, custProps),
      m_nPropsPageOption(propsPageOption),
      m_groupDlgFn(groupDlgFn),
      m_pCharCache(charCache),
      m_pCharCtlr(charCtlr),
      m_strProductName(productName) {
    // m_bStructure starts at 0 and AddTextPages tests it while building the list, so it must be
    // set between construction and AddPages for the structure page to appear.
    m_FileErrors.clear();
    m_bPtfInput = 0;
    m_bXmlInput = 0;
    m_strXmlVideoFile.clear();
    m_bStructure = 0;
    m_pZipTempDir = std::make_unique<CZipTempDir>(nullptr, nullptr);
}

// The pages go first because they read and write this wizard's members. CleanupTempFiles still
// needs the import records, and it puts a new CZipTempDir in place, so the final reset must come
// after it. Virtual calls made here reach this class's versions, not those of a derived class.
CTZTxImportWiz::~CTZTxImportWiz() {
    CleanupPages();
    CleanupTempFiles();
    DestroyThemeMgr();
    CEventDispatcher::DestroyInstance();
    m_pZipTempDir.reset();
}

void CTZTxImportWiz::AddTextPages(bool update) {
    AddPage(std::make_shared<CTXLayoutPage>(update));
    AddPage(std::make_shared<CTXAdvancedPage1>(update));
    AddPage(std::make_shared<CTXAdvancedPage2>(update));
    AddPage(std::make_shared<CTXLengthPage>(update));
    // The structure page only when sections are searched as the pages are made.
    if (m_bStructure != 0) AddPage(std::make_shared<CTXStructurePage>());
    AddPage(std::make_shared<CTXRepaginatePage>(update));
    AddPage(std::make_shared<CTXLengthPage2>(update));
}

// The properties page gets the character cache, the character controller and the page option given
// to the constructor, so those two raw pointers must outlive the pages.
void CTZTxImportWiz::AddPages(std::list<std::string>* initialInputs) {
    const bool update = m_nMode == 2;
    AddPage(std::make_shared<CTzTxOpenPage>(1, update, initialInputs));
    AddTextPages(update);
    AddPage(std::make_shared<CTzTxPropertiesPage>(m_pCharCache, m_pCharCtlr, m_nPropsPageOption, update, 0,
                                                  false));
    AddPage(std::make_shared<CTXMultiSummaryPage>(update));
}

// The page being left chooses its own neighbour, so branching lives in the pages. An id with no
// page gives an empty pointer; a page that overrides neither direction answers -1.
std::shared_ptr<CTZWizardPage> CTZTxImportWiz::GetNextPage(unsigned pageId, bool forward) {
    std::shared_ptr<CTXWizPage> page = FindPage(static_cast<int>(pageId));
    if (!page) return {};
    return FindPage(forward ? page->GetNextPageId() : page->GetPrevPageId());
}

void CTZTxImportWiz::DestroyThemeMgr() {
    CThemeManager::DestroyThemeMgr(true);
}

void CTZTxImportWiz::CleanupPages() {
    RemoveAllPages(true);
    m_Pages.clear();
}

int CTZTxImportWiz::BinderImport(CTxImportData&) {
    LogUnimplemented("TzTxImportWiz", __LINE__);
    return 0;
}

int CTZTxImportWiz::DoTranscriptSaveAndExport() {
    LogUnimplemented("TzTxImportWiz", __LINE__);
    return 0;
}

int CTZTxImportWiz::StructureEntryExists(int, int, int) {
    LogUnimplemented("TzTxImportWiz", __LINE__);
    return 0;
}

int CTZTxImportWiz::StructureCallBack(int page, int line, int kind, int subkind, const char* text,
                                      const char* text2) {
    if (m_nMode == 2 && StructureEntryExists(page, line, kind) != 0) return 1;
    return CStructureRecipient::StructureCallBack(page, line, kind, subkind, text, text2);
}

void CTZTxImportWiz::CleanupTempFiles() {
    // The closing slash makes the later prefix test match a whole folder name: without it
    // "/tmp/run" would also match "/tmp/run2/clip.xml".
    std::string temporary = GetTempFolderPath();
    if (!temporary.empty() && temporary.back() != '/') temporary += '/';
    for (CTxImportData& record : m_ImportData) {
        if (!record.m_sSavedFile.empty()) deleteLogged(record.m_sSavedFile);
        // The work files of an annotated text: each name with its ".xml" and ".txt" companion.
        for (const std::string* work : {&record.m_sWorkFile1, &record.m_sWorkFile2}) {
            if (work->empty()) continue;
            for (const char* extension : {"", ".xml", ".txt"}) deleteLogged(*work + extension);
        }
        if (record.m_sVideoFile.empty()) continue;
        // Only a video file the wizard wrote is its own: beside the saved transcript, or in the
        // process's temporary folder (a Sanction database's video XML lies beside the transcript
        // read from it, also when the run ends before anything is saved).
        const bool inTemporary = temporary.size() > 1 && record.m_sVideoFile.rfind(temporary, 0) == 0;
        // A temporary path of at most one character is left out of the prefix test. An empty
        // prefix matches every path and "/" every absolute one, so a user's own video file would
        // otherwise be deleted.
        if (inTemporary ||
            plat::text::equalNoCase(folderOf(record.m_sVideoFile), folderOf(record.m_sSavedFile)))
            deleteLogged(record.m_sVideoFile);
    }
    // The replacement leaves the wizard with a usable temporary folder object for another run, and
    // the maps below are emptied so that no line or clip of the last package reaches the next one.
    m_pZipTempDir = std::make_unique<CZipTempDir>(nullptr, nullptr);
    m_VideoSync.clear();
    m_TvxLineMap.clear();
    m_TvxVideoPoints.clear();
    m_TvxExhibits.clear();
}

void CTZTxImportWiz::OnExamine() {
    // The fallback is stored in m_strInputFile, so later steps that use the member see the first
    // record's input too.
    if (m_strInputFile.empty() && !m_ImportData.empty()) m_strInputFile = m_ImportData.front().m_sInputFile;
    OpenTextFile(m_strInputFile.c_str());
}

// Drops the previous run's two transcripts and reserves a new name for the next one.
// m_strRepaginated stays empty until something repaginates the new transcript.
bool CTZTxImportWiz::ResetOutputPaths() {
    std::shared_ptr<CTXSessionMgr> sessions = CWizardUtility::GetWizardUtility();
    for (std::string* path : {&m_strRawTranscript, &m_strRepaginated}) {
        if (path->empty()) continue;
        sessions->DeleteTxFile(path->c_str(), nullptr);
        path->clear();
    }
    // On failure the name is cleared, so m_strRawTranscript never keeps a name that was not made.
    if (!MakeTempFileName("~txi", m_strRawTranscript)) {
        m_strRawTranscript.clear();
        ui::messageBox(withArgument(ui::res::loadString(108).value_or(""), TempFolderForMessage()), "",
                       plat::msgbox::MB_OK);
        return false;
    }
    return true;
}

// Dates the transcript by the input file's modification time in local time. On failure the error
// is shown and the date is left as it was.
bool CTZTxImportWiz::StampDate(CTXAuxData& aux) {
    XFileStatus status;
    if (!GetFileStatus(m_strInputFile.c_str(), status)) {
        XErrShowError();
        return false;
    }
    const std::time_t modified = static_cast<std::time_t>(status.m_mtime);
    std::tm local{};
    localtime_r(&modified, &local);
    // The year fills the upper 16 bits, the month the next 8 and the day the lowest 8; tm_year
    // counts from 1900 and tm_mon from 0. 15 March 2024 becomes 0x07E8030F. Packed this way, dates
    // compare in calendar order as plain numbers, and 0 can stand for no date.
    aux.m_dwTxDate = (static_cast<std::uint32_t>(local.tm_year + 1900) << 16) |
                     (static_cast<std::uint32_t>(local.tm_mon + 1) << 8) |
                     static_cast<std::uint32_t>(local.tm_mday);
    return true;
}

// A wizard without callbacks counts as a refusal, because an update cannot go ahead without the
// host's agreement. The log tells the two cases apart.
bool CTZTxImportWiz::ConfirmUpdate(const std::string& path, CTXAuxData& aux) {
    if (m_pCallbacks != nullptr && m_pCallbacks->ConfirmUpdate(this, path.c_str(), &aux)) return true;
    VXLogPPErrorF("Attempting to Sync Transcripts (Update Draft): %s\tTzTxImportWiz %d",
                  m_pCallbacks == nullptr ? "Missing Callback" : "Callback Failed", __LINE__);
    return false;
}

int CTZTxImportWiz::ReadTranscript(CTxImportData& record, bool keepAuxData) {
    CTXAuxData scratch;
    CImpWizConverter converter(*this);
    CImportReaderUi readerUi(this);
    CTXAuxData& aux = record.GetAuxData();
    if (!keepAuxData) {
        // The record's title survives the reset, cut to 254 characters.
        aux.Reset();
        if (!record.m_sTitle.empty()) aux.m_strTxTitle = record.m_sTitle.substr(0, 254);
    }
    // A date already in the aux data is kept; only a zero date is taken from the file.
    if (aux.m_dwTxDate == 0 && !StampDate(aux)) return 0;
    // This must precede SetOutputPath below, since it gives m_strRawTranscript its name.
    if (!ResetOutputPaths()) return 0;
    CWizardOptions& options = Options();
    converter.SetWindow(&readerUi, true);
    // The first-footer option takes effect only while the advanced options are on; otherwise false
    // is passed whatever its stored value.
    converter.SetOptions(options.m_bKeepHeadersFooters != 0, m_nLinesPerPage, m_nFirstPage,
                         options.m_nLeadingUnnumberedPages, options.m_bApplyLineNumbers != 0,
                         options.m_bNumberFromFirstNumberedPage != 0, options.m_bUsePageNumbers != 0,
                         options.m_nLastNumberedPage,
                         options.m_bAdvancedOptions ? options.m_nFirstFooterAsText != 0 : false);
    converter.SetInputPath(m_strInputFile);
    converter.SetOutputPath(m_strRawTranscript);
    converter.SetReport(m_bKeepLog != 0, m_strLogFile);
    // Structure comes from the structure pass over the written transcript, never from here.
    m_bStructure = 0;
    const bool update = m_nMode == 2;
    // In an update the converter writes to the scratch object, so the record's existing aux data
    // is intact if the conversion fails or the host refuses.
    converter.m_pAuxData = update ? &scratch : &aux;
    converter.SetStructureWanted(update ? false : m_bStructure != 0);
    converter.m_pAuxData->m_structItems.Clear();
    // However the conversion ends, the wizard's Cancel no longer points at its window.
    struct Reading {
        CImportReaderUi*& current;
        ~Reading() { current = nullptr; }
    } reading{m_pReading};
    m_pReading = &readerUi;
    if (!converter.Convert()) return 0;
    // Cleared before the message box and the host's confirmation, so that Cancel and the keys are
    // no longer treated as belonging to a running read.
    m_pReading = nullptr;
    // A conversion that wrote no page made no transcript.
    if (converter.GetPagesWritten() == 0) {
        ui::messageBox(kImportStr3318, "", plat::msgbox::MB_OK);
        return 0;
    }
    aux.m_nFirstPage = static_cast<std::uint16_t>(converter.GetFirstPageWritten());
    if (update) {
        if (!ConfirmUpdate(m_strRawTranscript, aux)) return 0;
        for (auto& entry : scratch.m_structItems.m_ppItems) {
            if (StructureEntryExists(entry->m_wFirst, entry->m_wSecond, entry->m_wThird) != 0) continue;
            auto& existing = aux.m_structItems.m_ppItems;
            std::size_t at = 0;
            // Finds the place after the last entry that is not greater by m_wFirst, then
            // m_wSecond, which relies on the existing list being sorted that way. With (1,5),
            // (2,3), (4,1) present, a new (2,3) stops at (4,1) and goes in at index 2, behind its
            // equal. m_wThird plays no part in the order.
            while (at < existing.size() && (existing[at]->m_wFirst < entry->m_wFirst ||
                                            (existing[at]->m_wFirst == entry->m_wFirst &&
                                             existing[at]->m_wSecond <= entry->m_wSecond)))
                ++at;
            aux.m_structItems.InsertAt(at, std::move(entry));
        }
    }
    m_VideoSync = converter.GetVideoMap();
    if (m_nPageCount == 0) ui::messageBox(kImportStr3318, "", plat::msgbox::MB_OK);
    return 1;
}

// Does nothing and answers 0 while m_bStructure is 0. ReadTranscript clears that flag, so it has
// to be set again between the read and this pass.
int CTZTxImportWiz::ReadBinaryStructure(CTxImportData& record) {
    std::uint32_t assumeDos = 0;
    ReadDWord("AssumeDOSASCII", assumeDos, 0);
    if (m_bStructure == 0) return 0;
    // The earlier state is remembered so that a wizard already disabled by its caller stays
    // disabled afterwards. Each return below this point has to restore it.
    const bool wasEnabled = isEnabled();
    enable(false);
    m_Phases.Clear();
    // The phase gets 25 units per page, so 40 pages make 1000; a negative page count is taken as 0
    // before the conversion to unsigned, which would turn it into a huge size.
    m_Phases.SetPhaseSize(0, static_cast<std::uint32_t>(25 * std::max(m_nPageCount, 0)));
    m_Phases.Reset();
    CImportReaderUi progress(this);
    if (!progress.CreateProgress()) {
        XErrReport("XERR_OUTOFMEMORY");
        if (wasEnabled) enable(true);
        return 0;
    }
    progress.SetProgressInfo(m_strInputFile, m_nFirstPage, m_nLinesPerPage);
    progress.ShowProgressDialog();
    progress.ShowProgress(m_nFirstPage, 1, 1, 0, m_Phases);
    // The result is held until the progress window is gone and the wizard enabled again, so a
    // failed parse cleans up just as a successful one does.
    const bool result = ParseStructureFromTranscript(m_strRawTranscript.c_str(), &record.GetAuxData(),
                                                     assumeDos != 0, m_nMode != 2);
    progress.DestroyProgress();
    if (wasEnabled) enable(true);
    return result ? 1 : 0;
}

}  // namespace impora
