/*
 * Carries a transcript from the input file to a saved transcript and runs the sheet on which the
 * user steers it. A read leaves its findings in the sheet's members, such as the raw transcript's
 * path, the first page and the page count; ReadOneTranscript copies them into the record and a
 * summary line, and SaveTranscript writes the new file from the best source at hand. The summary
 * lines also name the files the destructor deletes. The options are shared by the analysis, the
 * repagination and the save, so what one step stores there the next one uses.
 */
#include "importlib/wizard/TXImportWizard.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <filesystem>
#include <memory>
#include <new>
#include <system_error>

#include "devkit/VXLogger.h"
#include "foundation/files/XErrHandler.h"
#include "foundation/files/XFile.h"
#include "foundation/files/XFileSys.h"
#include "foundation/settings/KvoSettings.h"
#include "foundation/settings/TxImportLocale.h"
#include "foundation/text/GuidHolder.h"
#include "importlib/readers/PageLimit.h"
#include "importlib/readers/TxPreParser.h"
#include "importlib/readers/WizardUtility.h"
#include "importlib/readers/tvx/PtsXMLExporter.h"
#include "importlib/wizard/TXWizPage.h"
#include "importlib/wizard/TxFileType.h"
#include "importlib/wizard/WizardResources.h"
#include "platform/fs/FileSystem.h"
#include "platform/proc/Process.h"
#include "platform/ui/Resources.h"
#include "platform/ui/controls/ControlAnchors.h"
#include "platform/ui/controls/ControlFactory.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "printstyles/ThemeManager.h"
#include "shell/kit/help/HtmlHelp.h"
#include "transcript/auxdata/RawTXFile.h"
#include "transcript/auxdata/TXAuxData.h"
#include "transcript/container/TXFile.h"
#include "transcript/container/TXSessionMgr.h"

namespace ui = plat::ui;

namespace impora {

void LogUnimplemented(const char* source, int line) {
    VXLogPPErrorF("UNIMPLEMENTED CODE section.\nFile: %s\nLine: %d\n", source, line);
}

void LogLocated(const std::string& text, const char* source, int line, const char* signature) {
    VXLogPPDebugF("%s\t%s %d %s", text.c_str(), source, line, signature);
}

namespace {

std::string lower(std::string text) {
    // Each character passes as unsigned char, because std::tolower is undefined for the negative
    // values that non-ASCII bytes can have in a plain char.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The name without folder and extension.
std::string titleOf(const std::string& path) {
    // Without a separator find_last_of gives npos, and npos + 1 wraps to 0, so the whole text is
    // the name.
    std::string name = path.substr(path.find_last_of("/\\") + 1);
    const std::size_t dot = name.rfind('.');
    // Only the last extension goes: "Smith.v1.txt" gives "Smith.v1", and ".txt" gives an empty
    // title, which OnBnClickedGroups allows for.
    return dot == std::string::npos ? name : name.substr(0, dot);
}

bool fileExists(const std::string& path) {
    std::error_code ec;
    return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

// The ".vid" file beside a ".ptf" input, its name matched without regard to case (the path is
// never lower-cased: host names keep their case); empty when there is none.
std::string CompanionVideoFile(const std::string& input) {
    const std::filesystem::path path(input);
    if (lower(path.extension().string()) != ".ptf") return {};
    // For "Smith.PTF" the name looked for is "smith.vid"; a "SMITH.VID" in the folder matches and
    // is returned in its own spelling.
    const std::string wanted = lower(path.stem().string()) + ".vid";
    std::error_code ec;
    // With the error code given, a folder that cannot be opened yields an iterator already at its
    // end, so the loop is skipped and the result is empty.
    for (const auto& entry : std::filesystem::directory_iterator(path.parent_path(), ec))
        if (lower(entry.path().filename().string()) == wanted && entry.is_regular_file(ec))
            return entry.path().string();
    return {};
}

std::string withArgument(const std::string& text, const std::string& value) {
    std::string result = text;
    // Only the first placeholder is filled; a text without one comes back unchanged.
    const std::size_t at = result.find("%1");
    if (at != std::string::npos) result.replace(at, 2, value);
    return result;
}

// Reads one text setting of the wizard's section.
class ViewerSettings : public CKvoSettings {
public:
    const char* GetSectionKey() override { return "ImportWiz"; }
    std::string read(const char* name) {
        std::string value;
        ReadString(name, value, "", 1024);
        return value;
    }
};

}  // namespace

CTXImportWizard::CTXImportWizard(plat::ui::Window* parent,
                                 const std::shared_ptr<IItemDataGroupDlgFn>& groupDlgFn, int mode,
                                 int /*reserved*/, ITxWizardCallbacks* callbacks,
                                 const std::string& settingsRoot, ICustPropDefCollection* custProps)
    : CTZWizardSheet(parent, true), m_nMode(mode), m_pGroupDlgFn(groupDlgFn), m_pCallbacks(callbacks) {
    EnsureImporaResources();
    // Without definitions from the host, m_PtfData keeps its own; ReadOneTranscript hands them on
    // to the records it reads.
    if (custProps != nullptr) m_PtfData.m_pCustPropDefs = custProps;
    m_nImportFileType = -1;
    m_nReason = -1;
    SetKvoSettingsKey(settingsRoot.empty() ? std::string(kDefaultImportSettingsRoot) : settingsRoot);
    if (!m_Options.m_bLoaded) m_Options.Load();
    // Cleared after the load, so that a loaded value cannot switch it on for this sheet.
    m_Options.m_bAdvancedRepagination = 0;
    m_pLocale = std::make_shared<CTxImportLocale>();
    onCommand(kCmdViewAscii, [this] { OnViewASCII(); });
    onCommand(kIdViewAscii, [this] { OnExamine(); });
    onCommand(kIdGroups, [this] { OnBnClickedGroups(); });
    onCommand(1341, [this] { OnHelpInfo(); });
    // The message's first parameter is a command id, which takes the same route as a key found by
    // TranslateAccelerator.
    onMessage(kMsgPressButton, [this](std::uintptr_t button, std::intptr_t) {
        routeCommand(static_cast<int>(button));
        return 0;
    });
}

CTXImportWizard::~CTXImportWizard() {
    LogLocated("CTXImportWizard::~CTXImportWizard", "WIZMAIN", 114,
               "CTXImportWizard::~CTXImportWizard(void)");
    // The read transcripts of the summary lines and the repaginated one; a file still open in a
    // session is left to the end of that session.
    std::shared_ptr<CTXSessionMgr> sessions = CWizardUtility::GetWizardUtility();
    for (const sMultiSummary& line : m_MultiSummary)
        if (!line.m_sPath.empty()) sessions->DeleteTxFile(line.m_sPath.c_str(), nullptr);
    if (!m_strRepaginated.empty()) sessions->DeleteTxFile(m_strRepaginated.c_str(), nullptr);
    m_pLocale.reset();
    // The pages refer to the sheet: they go while it still exists.
    RemoveAllPages(true);
    // The map's shared pointers go last: the sheet was given plain pointers by AddPage, and they
    // must stay valid until RemoveAllPages is done with them.
    m_Pages.clear();
}

bool CTXImportWizard::Create(const char*) {
    AddPages(nullptr);
    return create();
}

void CTXImportWizard::ComplainAboutNoSig(bool&) {}

CThemeManager* CTXImportWizard::GetThemeMgr() {
    return CThemeManager::GetThemeMgr(0);
}

int CTXImportWizard::BinderImport(CTxImportData&) {
    return 0;
}
int CTXImportWizard::PrepareDocTranscript(std::string&, CTxImportData&) {
    return 0;
}
int CTXImportWizard::PrepareTrnTranscript(CTxImportData&) {
    return 0;
}
int CTXImportWizard::PrepareTvxTranscript(std::string&, std::vector<CTxImportData>&) {
    return 0;
}
int CTXImportWizard::PreparePtzTranscript(std::string&, std::vector<CTxImportData>&) {
    return 0;
}
int CTXImportWizard::PreparseTvxAsciiTranscript(const char*) {
    return 0;
}
int CTXImportWizard::ReadBinaryStructure(CTxImportData&) {
    return 0;
}
int CTXImportWizard::DoTranscriptSaveAndExport() {
    return 0;
}
std::string CTXImportWizard::PasswordForAuxData(CTxImportData&) {
    return {};
}
int CTXImportWizard::ReadBinaryTranscript(CTxImportData&, bool&) {
    return 0;
}
int CTXImportWizard::ReadSanctionTranscript(std::vector<CTxImportData>&) {
    return 0;
}
int CTXImportWizard::ReadPtfTranscript(CTxImportData&) {
    return 0;
}
int CTXImportWizard::ReadXMLTranscript(CTxImportData&) {
    return 0;
}
int CTXImportWizard::ReadTrnTranscript(CTxImportData&) {
    return 0;
}
int CTXImportWizard::ReadTzXMLTranscript(CTxImportData&) {
    return 0;
}
std::string CTXImportWizard::ExportTvxVideoXML(CTxImportData&) {
    return {};
}

int CTXImportWizard::ReadTranscript(CTxImportData&, bool) {
    LogUnimplemented("WIZMAIN", 928);
    return 0;
}

// The sheet's own import theme wins over the company theme; the result is null when there is
// neither that nor a theme manager, so callers must check it.
CThemeVX* CTXImportWizard::GetImportTheme() {
    if (m_pImportTheme != nullptr) return m_pImportTheme;
    CThemeManager* themes = GetThemeMgr();
    return themes != nullptr ? themes->GetCompanyTheme() : nullptr;
}

void CTXImportWizard::SetWorkDone(unsigned long done) {
    // A position has meaning only against a total, so calls made before the phases have one are
    // dropped.
    if (m_Phases.GetTotal() > 0) m_Phases.SetPhasePos(static_cast<std::uint32_t>(done));
}

// Reads through a session opened just for this call. A result of 0 covers a missing theme manager
// and a file that could not be opened, as well as a read that returned 0.
int CTXImportWizard::ReadAuxData(const char* path, const char* password, CTXAuxData& aux) {
    std::shared_ptr<CTXSessionMgr> sessions = CWizardUtility::GetWizardUtility();
    CThemeManager* themes = GetThemeMgr();
    if (themes == nullptr) return 0;
    CTXFile* file = sessions->OpenSession(path, password);
    if (file == nullptr) return 0;
    std::uint16_t mark = 0;
    const int read = file->ReadAuxData(*themes, aux, mark);
    // Closed whatever the read returned, so that no session keeps hold of the file after a
    // failure.
    sessions->CloseSession(file);
    return read;
}

// Deletes the saved transcripts along with the working files, so it may run only when the host no
// longer needs them. The paths stay in the records, and a file that is already gone or cannot be
// removed is passed over.
void CTXImportWizard::CleanupTempFiles() {
    for (CTxImportData& record : m_ImportData) {
        for (const std::string* path :
             {&record.m_sSavedFile, &record.m_sPreparedFile, &record.m_sWorkFile2}) {
            if (path->empty()) continue;
            std::error_code ec;
            std::filesystem::remove(*path, ec);
        }
    }
}

// Picks the reader by file type, copies the layout it left in the sheet into the record, saves if
// asked to, and adds a summary line. The result is 1 or another non-zero value only when the read
// and any requested save both succeeded; the reason for a 0 is in the record's m_sError.
int CTXImportWizard::ReadOneTranscript(CTxImportData& record, bool& notify, bool save) {
    m_strInputFile = record.m_sInputFile;
    m_strInputTitle = titleOf(record.m_sInputFile);
    // A record already marked as eTxTrn keeps its type; for the others the type is worked out
    // again from the path.
    if (record.m_eType != CTxImportData::eTxTrn)
        record.m_eType = static_cast<CTxImportData::ETxFileTypes>(TxFileType(record.m_sInputFile.c_str()));
    int result = 0;
    CTxImportData* target = &record;
    // The file the summary line names, when it is not the file read (a database read through
    // the text it was written into).
    std::string summaryInput;
    switch (record.m_eType) {
        case CTxImportData::eTxBinary:
            m_bBinaryInput = 1;
            result = ReadBinaryTranscript(record, notify);
            // The structure is read only on top of a successful transcript read, and its result
            // then decides for both.
            if (result != 0 && m_bStructure != 0) result = ReadBinaryStructure(record);
            break;
        case CTxImportData::eTxBundleXml:
        case CTxImportData::eTxBundlePackage:
        case CTxImportData::eTxBundleUnpacked:
            // These three kinds count as read without a reader being called at this point.
            result = 1;
            break;
        case CTxImportData::eTxPtf: {
            m_bPtfInput = 1;
            // The record holds this data by a plain pointer, so a second read of the same record
            // must free the first block; deleting a null pointer does nothing.
            delete record.m_pPtfData;
            record.m_pPtfData = new CPtfData;
            record.m_pPtfData->m_pCustPropDefs = m_PtfData.m_pCustPropDefs;
            result = ReadPtfTranscript(record);
            if (result != 0) {
                const std::string video = CompanionVideoFile(record.m_sInputFile);
                // With no companion found, a video already named in the record stays.
                if (!video.empty()) record.m_sVideoFile = video;
            }
            break;
        }
        case CTxImportData::eTxAscii:
            m_bBinaryInput = 0;
            result = ReadTranscript(record, false);
            break;
        case CTxImportData::eTxXml: {
            m_bXmlInput = 1;
            delete record.m_pPtfData;
            record.m_pPtfData = new CPtfData;
            record.m_pPtfData->m_pCustPropDefs = m_PtfData.m_pCustPropDefs;
            result = ReadXMLTranscript(record);
            if (result != 0 && m_bStructure != 0 && m_bXmlStructure != 0)
                result = ReadBinaryStructure(record);
            if (result != 0) {
                // Unlike the ptf case, the record's video is always rewritten: it becomes the
                // temporary copy, or empty when there is no video or the copy failed, so that none
                // is left from an earlier read.
                const char* copy = m_strXmlVideoFile.empty() ? nullptr : GetXmlVideoFile();
                record.m_sVideoFile = copy != nullptr ? copy : "";
            }
            break;
        }
        case CTxImportData::eTxTrn:
            result = ReadTrnTranscript(record);
            // The summary line takes its title from m_strInputFile, so it is switched to the
            // record's file name here.
            m_strInputFile = record.m_sFileName;
            break;
        case CTxImportData::eTxPts:
            result = ReadTranscript(record, false);
            // Kept in the record because the save needs it: ExportPtsVideoXML reads the sync from
            // there, not from the sheet.
            if (result != 0) record.m_VideoSync = m_VideoSync;
            break;
        case CTxImportData::eTxTvxXml:
            m_bXmlInput = 1;
            delete record.m_pPtfData;
            record.m_pPtfData = new CPtfData;
            result = ReadTzXMLTranscript(record);
            break;
        case CTxImportData::eTxSanction: {
            // The reader appends a record to the list, which may move the records: this one is
            // found again by its place.
            const auto at = static_cast<std::size_t>(&record - m_ImportData.data());
            const bool inList = &record >= m_ImportData.data() && at < m_ImportData.size();
            result = ReadSanctionTranscript(m_ImportData);
            if (inList) target = &m_ImportData[at];
            // The summary is to carry the name of the database, whatever m_strInputFile holds
            // after the read.
            summaryInput = target->m_sInputFile;
            break;
        }
        default:
            result = 0;
            break;
    }
    // From here on target is used instead of record, which may refer to memory the list has given
    // up.
    target->m_nPages = m_nPageCount;
    // The layout the read found, for the host and the summary (a reader that finds none leaves
    // the record's).
    if (m_nLinesPerPage > 0) {
        target->m_nFirstPage = m_nFirstPage;
        target->m_nLinesPerPage = m_nLinesPerPage;
    }
    // Every outcome is written into the record, so that a failed read never reaches the host
    // looking like an imported transcript.
    if (result != 0) {
        target->m_sError.clear();
        // A failed save turns a good read into a failure with its own text, so the host can tell
        // the two apart.
        if (save && SaveTranscript(*target) == 0) {
            target->m_sError = "Error saving output transcript.";
            result = 0;
        }
    } else {
        target->m_sError = "Error parsing input file.";
    }
    if (summaryInput.empty()) {
        m_bSummaryLineAdded = AddMultiSummaryEntry(*target);
    } else {
        // AddMultiSummaryEntry takes the title from m_strInputFile, so the name is swapped in for
        // that call and then put back for OnViewASCII, which opens that file.
        const std::string read = m_strInputFile;
        m_strInputFile = summaryInput;
        m_bSummaryLineAdded = AddMultiSummaryEntry(*target);
        m_strInputFile = read;
    }
    return result;
}

// Writes the transcript to a new temporary file: it chooses the source, rewrites or finalizes it
// depending on the input's type, exports the video data that goes with it, and then removes the
// source. A result of 0 means nothing usable was saved; the user has been told, or has declined to
// create the folder.
int CTXImportWizard::SaveTranscript(CTxImportData& record) {
    if (!MakeTempFileName("~txi", m_strSaveFile)) {
        ui::messageBox(withArgument(ui::res::loadString(108).value_or(""), TempFolderForMessage()), "",
                       plat::msgbox::MB_OK | plat::msgbox::MB_ICONWARNING);
        return 0;
    }
    // Noted before anything is written, so that CleanupTempFiles can also find the file of a
    // failed save.
    record.m_sSavedFile = m_strSaveFile;
    const std::filesystem::path folder = std::filesystem::path(m_strSaveFile).parent_path();
    std::error_code ec;
    if (!folder.empty() && !std::filesystem::is_directory(folder, ec)) {
        const int answer =
            ui::messageBox(withArgument(ui::res::loadString(109).value_or(""), folder.string()), "",
                           plat::msgbox::MB_YESNOCANCEL | plat::msgbox::MB_ICONQUESTION);
        // Only Yes goes on; No and Cancel both end the save without a further message.
        if (answer != ui::IDYES) return 0;
        // create_directories also returns false when the folder exists by now, so only a set error
        // code counts as a failure.
        if (!std::filesystem::create_directories(folder, ec) && ec) {
            XErrSetError("XERR_CREATEDIR", ec.message().c_str());
            XErrShowError();
            return 0;
        }
    }
    std::string source;
    // The most processed version wins: a repaginated copy first, then a prepared file, and the raw
    // transcript when there is neither.
    if (!m_strRepaginated.empty())
        source = m_strRepaginated;
    else if (!record.m_sPreparedFile.empty())
        source = record.m_sPreparedFile;
    else
        source = m_strRawTranscript;
    // Both facts are settled now, because m_strRepaginated is cleared at the end and the source's
    // name alone would no longer tell its origin.
    const bool sourceIsPrepared = source == record.m_sPreparedFile && !source.empty();
    const bool sourceIsRepaginated = !m_strRepaginated.empty() && source == m_strRepaginated;
    // No session may still hold the source open when it is read below and then deleted.
    CWizardUtility::GetWizardUtility()->CloseAllSessions();

    CThemeManager* themes = GetThemeMgr();
    bool written = false;
    if (themes != nullptr) {
        CRawTXFile raw(*themes);
        // The input's path decides here, not the record's m_eType, so the type goes through the
        // same filter as in the read.
        if (TxFileType(record.m_sInputFile.c_str()) == CTxImportData::eTxBinary) {
            // The saved transcript takes the wizard's password for it; none removes the input's.
            const std::string password = PasswordForAuxData(record);
            // This is the record's own header, changed in place, so the new password and flag
            // remain in the record after the save.
            CTXHeader& header = record.GetAuxData().m_header;
            header.m_bEncrypted = password.empty() ? 0 : 1;
            header.m_strPassword = password;
            written = raw.RewriteAuxData(source.c_str(), record.m_sPassword.c_str(), m_strSaveFile.c_str(),
                                         record.GetAuxData(), SRewriteOptions{});
            if (written) {
                // The search runs on a lower-cased copy of equal length, so the position holds for
                // the original: "Smith.EXE" becomes "Smith.ptx".
                const std::size_t at = lower(record.m_sFileName).find(".exe");
                if (at != std::string::npos) record.m_sFileName.replace(at, 4, ".ptx");
            }
        } else {
            SFinalizeOptions options;
            // An identity is asked for only when the record's transcript has an empty GUID.
            options.newIdentity = record.GetAuxData().m_guidTx == GUID{};
            written =
                raw.FinalizeTranscript(source.c_str(), m_strSaveFile.c_str(), options, record.GetAuxData());
        }
    }
    if (!written) {
        // Searching backwards from position 0 tests just the start of the path: two backslashes
        // there mean a network share, for which the likely causes are named instead of the stored
        // error.
        if (m_strSaveFile.rfind("\\\\", 0) == 0)
            ui::messageBox(
                "Unable to write the transcript. Either the file is in use by another application\nor "
                "user, or you do not have permission to write to the shared network folder.",
                "", plat::msgbox::MB_OK);
        else
            XErrShowError();
        return 0;
    }
    if (sourceIsRepaginated) NoteRepaginatedSave(record);
    if (record.m_eType == CTxImportData::eTxPts) {
        // The export reads the auxiliary data back from the saved file, so it can only follow a
        // successful write. An empty result leaves the record's video as it was.
        const std::string video = ExportPtsVideoXML(record);
        if (!video.empty()) record.m_sVideoFile = video;
    }
    if (!m_ImportData.empty() && m_ImportData.front().m_eType == CTxImportData::eTxTvxPackage) {
        const std::string video = ExportTvxVideoXML(record);
        if (!video.empty()) record.m_sVideoFile = video;
    }
    // A prepared file is spared, since the record still names it and CleanupTempFiles removes it
    // later.
    if (!sourceIsPrepared && !source.empty()) {
        std::filesystem::remove(source, ec);
        // With the name cleared, the next save does not choose a file that no longer exists.
        if (source == m_strRepaginated) m_strRepaginated.clear();
    }
    return 1;
}

// The repaginated copy was saved: the record and the summary line of its read tell what the
// copy holds (its first page number, pages and lines per page), not what the read found.
void CTXImportWizard::NoteRepaginatedSave(CTxImportData& record) {
    const CWizardOptions& options = Options();
    // Repaginate stored the number the run settled on in the options, so this is the copy's real
    // first page even if the user gave none.
    record.m_nFirstPage = options.m_nFirstPageNumber;
    record.m_nPages = m_nRepaginatedPages;
    record.m_nLinesPerPage = static_cast<int>(options.m_nLinesPerPage);
    for (sMultiSummary& line : m_MultiSummary) {
        // Summary lines are recognised by the raw transcript they were read into, which
        // AddMultiSummaryEntry stored as their path.
        if (line.m_sPath != m_strRawTranscript) continue;
        line.m_nFirstPage = record.m_nFirstPage;
        line.m_nPages = record.m_nPages;
        line.m_nLinesPerPage = record.m_nLinesPerPage;
    }
}

// Writes the video XML beside the saved transcript and returns its path, or an empty text when the
// auxiliary data cannot be read or the export fails.
std::string CTXImportWizard::ExportPtsVideoXML(CTxImportData& record) {
    std::string target = record.m_sSavedFile;
    const std::size_t dot = target.rfind('.');
    const std::size_t slash = target.find_last_of("/\\");
    // A dot counts as an extension only after the last separator: "/tmp/x.ptx" becomes
    // "/tmp/x.xml", while "/tmp/a.b/x" keeps its folder and becomes "/tmp/a.b/x.xml".
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) target.erase(dot);
    target += ".xml";
    CTXAuxData aux;
    if (ReadAuxData(record.m_sSavedFile.c_str(), "", aux) == 0) return {};
    CPtsXMLExporter exporter(&aux, record.m_VideoSync, record.m_sSavedFile, target);
    return exporter.Run() ? target : std::string();
}

// Copies the video XML to a fresh temporary name and returns null when there is no file, no
// temporary folder or no copy. The pointer belongs to m_strXmlVideoCopy and goes stale with the
// next successful call, so callers should take a copy of the text.
const char* CTXImportWizard::GetXmlVideoFile() {
    if (m_strXmlVideoFile.empty() || !fileExists(m_strXmlVideoFile)) return nullptr;
    const std::string temp = GetTempFolderPath();
    if (temp.empty()) return nullptr;
    // The name is appended directly, so the folder's path has to end with a separator.
    std::string target = temp + CGuid(plat::sys::newGuid()).ToString() + ".xml";
    std::error_code ec;
    std::filesystem::copy_file(m_strXmlVideoFile, target, std::filesystem::copy_options::overwrite_existing,
                               ec);
    if (ec) return nullptr;
    m_strXmlVideoCopy = target;
    return m_strXmlVideoCopy.c_str();
}

bool CTXImportWizard::AddMultiSummaryEntry(CTxImportData&) {
    return AddMultiSummaryEntry();
}

// Builds a line from the sheet's current members. The result tells whether the list grew;
// ReadOneTranscript keeps it in m_bSummaryLineAdded so that the line can be taken back.
bool CTXImportWizard::AddMultiSummaryEntry() {
    sMultiSummary line{titleOf(m_strInputFile), m_strRawTranscript, m_nFirstPage, m_nPageCount,
                       m_nLinesPerPage};
    // A first page of 0 and a page length of 0 are accepted, but a transcript needs at least one
    // page to be listed.
    if (line.m_nFirstPage < 0 || line.m_nPages <= 0 || line.m_nLinesPerPage < 0) return false;
    if (std::find(m_MultiSummary.begin(), m_MultiSummary.end(), line) != m_MultiSummary.end()) return false;
    m_MultiSummary.push_back(std::move(line));
    return true;
}

void CTXImportWizard::RemoveMultiSummaryEntry() {
    // Takes the last line, which is the right one only while nothing has been added since the read
    // that set the flag; clearing the flag then makes a second call harmless.
    if (m_bSummaryLineAdded && !m_MultiSummary.empty()) m_MultiSummary.pop_back();
    m_bSummaryLineAdded = false;
}

// Answering anything but Yes leaves everything as it is and returns false. Yes deletes the raw
// transcript and takes back its summary line, so the input must be read again.
bool CTXImportWizard::ConfirmDiscardRead() {
    if (ui::messageBox(
            "Going back will require the transcript to be re-imported.\r\nAre you sure you want to go "
            "back?",
            "", plat::msgbox::MB_YESNO | plat::msgbox::MB_ICONQUESTION) != ui::IDYES)
        return false;
    if (!m_strRawTranscript.empty())
        CWizardUtility::GetWizardUtility()->DeleteTxFile(m_strRawTranscript.c_str(), nullptr);
    m_strRawTranscript.clear();
    // Only a line the read added goes.
    RemoveMultiSummaryEntry();
    return true;
}

void CTXImportWizard::ClearMultiSummary() {
    m_MultiSummary.clear();
    // The flag speaks of the list's last line, so it cannot outlive the list.
    m_bSummaryLineAdded = false;
}

std::string CTXImportWizard::GetTranscriptPassword(int index) const {
    // An index outside the list gives an empty text, which a caller cannot tell from an empty
    // password.
    if (index < 0 || index >= static_cast<int>(m_Passwords.size())) return {};
    return m_Passwords[static_cast<std::size_t>(index)];
}

// Loads the options on first use and returns the sheet's own object, so changes made through the
// reference are seen by the later steps.
CWizardOptions& CTXImportWizard::Options() {
    if (!m_Options.m_bLoaded) m_Options.Load();
    return m_Options;
}

void CTXImportWizard::SetSyncingTxInfo(const std::string& key, const std::string& name) {
    m_strSyncTxId = key;
    m_strSyncTxName = name;
}

void CTXImportWizard::GetSyncingTxInfo(std::string& key, std::string& name) const {
    key = m_strSyncTxId;
    name = m_strSyncTxName;
}

bool CTXImportWizard::GetTempFileNameA(const char* prefix, std::string& out) {
    return MakeTempFileName(prefix, out);
}

int CTXImportWizard::TxFileType(const char* path) {
    // The read and the save both classify through this filter, so a path means the same type to
    // each of them.
    return FilterAllowableTypes(CTxFileTypes::_TxFileType(path));
}

bool CTXImportWizard::CanImportWithOthers(const std::string& extension) {
    return CTxFileTypes::CanImportWithOthers(extension);
}

// Tries the configured viewers in turn and then the system's own program for the document. The
// user sees an error only when the last of these fails.
bool CTXImportWizard::OpenTextFile(const char* path) {
    const std::string file = path != nullptr ? path : "";
    ViewerSettings settings;
    std::vector<std::string> programs;
    // The viewer for large texts goes in front of the ordinary one, which remains as the fallback
    // for them.
    if (GetFileLength(file.c_str()) > kLargeTextBytes) programs.push_back(settings.read("LargeTextViewer"));
    programs.push_back(settings.read("TextViewer"));
    unsigned long error = 0;
    for (const std::string& program : programs) {
        if (program.empty()) continue;
        plat::proc::Process process;
        error = plat::proc::Process::start(program, {file}, process);
        if (error == 0) {
            // The viewer is to live on by itself after the local process object is gone.
            process.detach();
            return true;
        }
        std::string text;
        // The failure is stored but not shown, as the next program in the list or the system's own
        // may still open the file.
        XErrSetError("XERR_STARTPROGRAM", (program + ": " + GetWin32ErrorText(text, error)).c_str());
    }
    error = plat::proc::openDocument(file);
    if (error == 0) return true;
    std::string text;
    XErrSetError("XERR_STARTPROGRAM", GetWin32ErrorText(text, static_cast<std::uint32_t>(error)).c_str());
    XErrShowError();
    return false;
}

void CTXImportWizard::SetGroups() {
    // Until the user has confirmed a choice, the records keep the groups they came with.
    if (m_bGroupsChosen == 0) return;
    for (CTxImportData& record : m_ImportData) {
        record.m_bGroups = 1;
        record.m_Groups = m_Groups;
    }
}

void CTXImportWizard::AddPage(const std::shared_ptr<CTXWizPage>& page) {
    if (!page) return;
    auto existing = m_Pages.find(page->GetPageId());
    // The sheet must let go of an old page with the same id before the assignment below, which may
    // destroy it.
    if (existing != m_Pages.end() && existing->second) removePage(existing->second.get());
    m_Pages[page->GetPageId()] = page;
    addPage(page.get());
}

std::shared_ptr<CTXWizPage> CTXImportWizard::FindPage(int pageType) const {
    auto found = m_Pages.find(pageType);
    return found != m_Pages.end() ? found->second : nullptr;
}

CTXWizPage* CTXImportWizard::CurrentPage() const {
    // Null when no page is active or the active one is not a CTXWizPage, so callers test it.
    return dynamic_cast<CTXWizPage*>(activePage());
}

void CTXImportWizard::SkipIntro() {
    LogUnimplemented("WIZMAIN", 476);
}

bool CTXImportWizard::CanDrop() {
    LogUnimplemented("WIZMAIN", 1016);
    return true;
}

void CTXImportWizard::OnBnClickedGroups() {
    std::string description = "imported content";
    // A single transcript is called by its title; several, or one without a title, get the general
    // wording.
    if (m_ImportData.size() == 1) {
        const std::string title = titleOf(m_ImportData.front().m_sInputFile);
        if (!title.empty()) description = title;
    }
    if (!m_pGroupDlgFn || !m_pGroupDlgFn->IsAvailable()) return;
    bool chosen = m_bGroupsChosen != 0;
    // Only a result of 1 sets the flag, and nothing here clears it again, so closing the dialog
    // later does not undo an earlier choice.
    if (m_pGroupDlgFn->ShowGroupDialog(0, 0, description.c_str(), m_Groups, chosen, this) == 1)
        m_bGroupsChosen = 1;
}

void CTXImportWizard::OnExamine() {
    OnViewASCII();
}

void CTXImportWizard::OnViewASCII() {
    ui::Control button = control(kIdViewAscii);
    // The command is also registered under kCmdViewAscii, so it can arrive without the button; a
    // missing or hidden button means that there is nothing to view now.
    if (!button.isValid() || !button.isVisible()) return;
    CTXWizPage* page = CurrentPage();
    // The open page shows the input itself; on the other pages m_strInputFile names the file last
    // read.
    if (page != nullptr && page->GetPageId() == CPageTypes::eOpenPage) {
        page->ViewInput();
        return;
    }
    OpenTextFile(m_strInputFile.c_str());
}

void CTXImportWizard::OnHelpInfo() {
    if (CTXWizPage* page = CurrentPage()) {
        // The active page gives its own topic, and the contents are shown only when there is no
        // such page.
        page->ShowHelp();
        return;
    }
    ShowHelpTopic(kHelpContents);
}

void CTXImportWizard::onSysCommand(int command) {
    if (command == ui::kSysContextHelp) {
        OnHelpInfo();
        return;
    }
    CTZWizardSheet::onSysCommand(command);
}

bool CTXImportWizard::TranslateAccelerator(int virtualKey, unsigned modifiers) {
    const std::vector<ui::res::Accelerator>* table = ui::res::findAccelerators(kAccelTable);
    if (table == nullptr) return false;
    for (const ui::res::Accelerator& entry : *table) {
        // The modifiers must match exactly, so a plain F1 entry does not fire for Ctrl+F1. The
        // first matching entry wins.
        if (entry.key != virtualKey || entry.modifiers != modifiers) continue;
        routeCommand(entry.command);
        return true;
    }
    return false;
}

bool CTXImportWizard::onKeyDown(int virtualKey) {
    // The window layer reports no modifier state with a key, so only the table's plain keys
    // (F1, F2) are translated here.
    return TranslateAccelerator(virtualKey, 0) || CTZWizardSheet::onKeyDown(virtualKey);
}

void CTXImportWizard::CreateViewAsciiButton() {
    // A second call must not create a second control with the same id.
    if (control(kIdViewAscii).isValid()) return;
    ui::ControlRow row{kIdViewAscii,
                       ui::ControlKind::Button,
                       ui::res::loadString(40511).value_or("&View ASCII"),
                       0,
                       0,
                       0,
                       0,
                       ui::style::kTabStop | ui::style::kGroup | ui::style::kHidden};
    // Created hidden and at a provisional place; onInitDialog moves it to the Help button's corner
    // at this same size.
    ui::createControl(*this, row, plat::gfx::Rect{0, 0, 75, 23});
}

void CTXImportWizard::CreateGroupsButton() {
    // Without a usable group dialog there is no button at all, which is why onInitDialog checks
    // for it before anchoring.
    if (!m_pGroupDlgFn || !m_pGroupDlgFn->IsAvailable()) return;
    if (control(kIdGroups).isValid()) return;
    ui::Control cancel = control(ui::IDCANCEL);
    const plat::gfx::Rect c = cancel.rect();
    const plat::gfx::Rect sheet = clientRect();
    // Cancel's place reflected across the middle of the sheet: in a sheet from 0 to 400 with
    // Cancel from 320 to 395, the button runs from 5 to 80.
    const plat::gfx::Rect mirrored{sheet.left + sheet.right - c.right, c.top,
                                   sheet.left + sheet.right - c.left, c.bottom};
    ui::ControlRow row{kIdGroups, ui::ControlKind::Button, "&Groups...", 0, 0, 0, 0, ui::style::kTabStop};
    ui::Control groups = ui::createControl(*this, row, mirrored);
    groups.setFont(cancel.font());
    groups.show();
}

bool CTXImportWizard::onInitDialog() {
    // The base class goes first, because the steps below take their places and fonts from the
    // Cancel and Help buttons.
    const bool result = CTZWizardSheet::onInitDialog();
    CreateViewAsciiButton();
    CreateGroupsButton();
    ui::Control help = control(ui::kIdHelpButton);
    ui::Control view = control(kIdViewAscii);
    view.setFont(help.font());
    const plat::gfx::Rect h = help.rect();
    view.move(plat::gfx::Rect{h.left, h.top, h.left + 75, h.top + 23});
    // Built after the buttons have been moved, so that they are anchored from their final places.
    m_anchors = std::make_unique<ui::ControlAnchors>(*this);
    m_anchors->setAnchor(kIdViewAscii, ui::kAnchorBottomRight, ui::kAnchorBottomRight);
    if (control(kIdGroups).isValid())
        m_anchors->setAnchor(kIdGroups, ui::kAnchorBottomLeft, ui::kAnchorBottomLeft);
    setText(m_nMode == 2 ? "Update Transcript" : "Transcript Import Wizard");
    return result;
}

// Finds the page numbering and page length of a text without importing it. The three numbers go to
// the caller, the rest into the options; a false result means the user has already been shown why.
bool CTXImportWizard::AnalyseTextLayout(const std::string& path, int& firstPage, int& secondPage,
                                        int& linesPerPage, std::string* doubt) {
    std::uint32_t assumeDos = 0;
    ReadDWord("AssumeDosASCII", assumeDos, 0);
    // The input outlives the pre-parser that reads it.
    XFile input;
    std::unique_ptr<CTXPreParser> parser(new (std::nothrow) CTXPreParser(assumeDos != 0));
    if (!parser) {
        XErrReport("XERR_OUTOFMEMORY");
        return false;
    }
    // Others may read the file meanwhile but not write to it, so the text cannot change during the
    // analysis.
    if (!input.Open(path.c_str(), XFILE_SHARE_DENYWRITE)) {
        XErrShowError();
        return false;
    }
    // A text the encoding rule refuses is refused here, with why.
    if (!parser->AttachInput(input)) {
        XErrShowError();
        return false;
    }
    CWizardOptions& options = Options();
    // Settings from a previous input are reset before the analysis; INT_MAX puts no upper limit on
    // the numbered pages.
    options.m_nLastNumberedPage = INT_MAX;
    options.m_bApplyLineNumbers = 0;
    firstPage = secondPage = linesPerPage = 0;
    // Three of the results are written straight into the shared options, where the later steps
    // find them.
    if (!parser->Analyse(&firstPage, &secondPage, &linesPerPage, &options.m_nLeadingUnnumberedPages,
                         &options.m_bNumberFromFirstNumberedPage, &options.m_bUsePageNumbers)) {
        XErrShowError();
        return false;
    }
    // A caller that passes null is spared the second pass over the text.
    if (doubt) {
        *doubt = parser->GetLayoutDoubt();
        // The analysis reads the first pages only; headings out of sequence further on are found
        // by the fast count, which reads the whole text.
        if (doubt->empty() && parser->PagedByHeadings())
            *doubt = ScanTextPages(plat::fs::hostName(path)).outOfSequence;
    }
    return true;
}

}  // namespace impora
