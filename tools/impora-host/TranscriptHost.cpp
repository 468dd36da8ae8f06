// The host of the transcript wizards: its callbacks copy what the wizard saved into the output
// folder and print one line per record.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <list>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "bundle/model/ItemDataGroupDlgFn.h"
#include "foundation/text/GuidHolder.h"
#include "importlib/api/ImportWizards.h"
#include "importlib/api/VariantWizards.h"
#include "platform/fs/FileSystem.h"
#include "platform/text/CharClass.h"
#include "platform/text/Cp1252.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "printstyles/ThemeManager.h"
#include "shell/kit/GenericProgress.h"
#include "tools/impora-host/ImporaHost.h"
#include "tools/impora-host/WizardRunners.h"
#include "transcript/auxdata/TXAuxData.h"
#include "transcript/container/NumberedLine.h"
#include "transcript/container/TXFile.h"
#include "transcript/container/TXSessionMgr.h"
#include "transcript/container/TranscriptPage.h"

namespace imporahost {

namespace fs = std::filesystem;

namespace {

// The name of the suite, which the main wizard puts into its notice about unsigned transcripts.
constexpr const char* kProductName = "Tessaly";

class TranscriptHost : public ITxWizardCallbacks {
public:
    TranscriptHost(const HostOptions& options, std::ostream& out, CThemeManager& themes)
        : m_options(options), m_out(out), m_themes(themes) {}

    // The transcript being updated: its title and identity.
    std::string m_updateTitle;
    std::vector<std::string> m_written;
    bool m_anyFailed = false;
    bool m_anyImported = false;

    bool ConfirmUpdate(plat::ui::Window*, const char*, CTXAuxData*) override { return true; }

    int ImportFinished(plat::ui::Window*, std::vector<CTxImportData>& records) override {
        return Deliver(records, false);
    }

    int UpdateFinished(plat::ui::Window*, std::vector<CTxImportData>& records) override {
        return Deliver(records, true);
    }

    // The save page of the transcript manager's wizard: a name whose file already lies in the
    // output folder is refused, since nothing there is overwritten.
    int ValidateTranscript(plat::ui::Window*, CTxImportData& record) override {
        const std::string name = fs::path(plat::fs::hostName(record.m_sFileName)).filename().string();
        if (name.empty()) return 3;
        std::error_code ec;
        return fs::exists(fs::path(m_options.outDir) / name, ec) ? 3 : 0;
    }

    int AuxDataReader(plat::ui::Window*, const char* path, const char* password, CTXAuxData& aux) override {
        CTXSessionMgr sessions;
        CTXFile* file = sessions.OpenSession(path, password);
        if (file == nullptr) return 0;
        std::uint16_t mark = 0;
        const int read = file->ReadAuxData(m_themes, aux, mark);
        sessions.CloseSession(file);
        return read != 0 ? 1 : 0;
    }

    // This host has no theme editor.
    int EditTheme(plat::ui::Window*, CThemeVX*&) override { return 0; }

    // A progress dialog for each run that asks; the one before goes.
    uicore::IProgress* GetProgress() override {
        m_progress = std::make_unique<CGenericProgress>(nullptr, true, false, false);
        m_progress->Create();
        return m_progress.get();
    }

private:
    // What the saved transcript holds, read from the file itself.
    struct Layout {
        int firstPage = 0;
        int pages = 0;
        int linesPerPage = 0;
    };

    int Deliver(std::vector<CTxImportData>& records, bool update) {
        m_progress.reset();
        if (!records.empty()) {
            CTxImportData& first = records.front();
            const auto type = first.m_eType;
            if ((type == CTxImportData::eTxTvxPackage || type == CTxImportData::eTxSanction) &&
                records.size() > 1) {
                // A Tvx package or a Sanction database gives one transcript, saved from the
                // second record; the others are the package's members (exhibits, its video
                // list) or the database's text, no transcripts. The outcome is the input's.
                DeliverOne(InputName(first), records[1], first, update);
                if (!first.m_sError.empty()) m_anyFailed = true;
            } else if (type == CTxImportData::eTxBundleXml || type == CTxImportData::eTxBundlePackage ||
                       type == CTxImportData::eTxBundleUnpacked) {
                // A bundle is imported whole by a case; this host imports transcripts only.
                first.m_sError = plat::text::utf8ToCp1252(
                    "A bundle is imported into a case by the viewer; impora-host imports transcripts only.");
                Print(InputName(first), first, "-", {}, HostText(first.m_sError));
                m_anyFailed = true;
            } else {
                for (CTxImportData& record : records) DeliverOne(InputName(record), record, record, update);
            }
        }
        // In update mode a refusal is told by the wizard from the first record's text.
        if (update && !records.empty() && !records.front().m_sError.empty() && !m_anyImported) return 0;
        return 1;
    }

    // The name of the file the user chose for the record: the input page names it; a word
    // processor's file keeps that name when its converted text is read; the transcript
    // manager's save page puts the name chosen for the output there instead, and a container
    // read from a self-extracting program gets ".ptx" for ".exe" when saved.
    std::string InputName(const CTxImportData& record) const {
        const std::string& own = record.m_sUserFile.empty() ? record.m_sInputFile : record.m_sUserFile;
        const std::string input = fs::path(plat::fs::hostName(own)).filename().string();
        if (m_options.wizard == WizardKind::Scx || record.m_eType == CTxImportData::eTxBinary ||
            record.m_sFileName.empty())
            return input.empty() ? HostText(record.m_sFileName) : input;
        return HostText(record.m_sFileName);
    }

    // Where the record's transcript goes in the output folder.
    fs::path TargetOf(CTxImportData& record, bool update) const {
        if (update) return fs::path(m_options.outDir) / TranscriptFileName(m_updateTitle, "update");
        // The transcript manager's save page has named the file.
        if (m_options.wizard == WizardKind::Scx && plat::text::endsWithNoCase(record.m_sFileName, ".ptx")) {
            const std::string name = fs::path(plat::fs::hostName(record.m_sFileName)).filename().string();
            if (!name.empty()) return fs::path(m_options.outDir) / name;
        }
        const std::string fallback = fs::path(HostText(record.m_sFileName)).stem().string();
        return fs::path(m_options.outDir) /
               TranscriptFileName(HostText(record.GetAuxData().m_strTxTitle), fallback);
    }

    // The pages of the transcript file (a system path); false when it is no transcript.
    static bool ReadLayout(const std::string& path, const std::string& password, Layout& layout) {
        CTXSessionMgr sessions;
        CTXFile* file = sessions.OpenSession(path.c_str(), password.empty() ? nullptr : password.c_str());
        if (file == nullptr) return false;
        layout = {};
        layout.pages = file->GetPageCount();
        bool whole = layout.pages > 0;
        for (unsigned i = 0; whole && i < static_cast<unsigned>(layout.pages); ++i) {
            CTranscriptPage* page = file->GetPage(i);
            if (page == nullptr) {
                whole = false;
                break;
            }
            if (i == 0) layout.firstPage = static_cast<int>(page->GetPageNumber());
            int lines = 0;
            for (CNumberedLine* line = page->GetFirstLine(); line != nullptr; line = line->GetNext()) ++lines;
            layout.linesPerPage = std::max(layout.linesPerPage, lines);
            file->ReleasePage(page);
        }
        sessions.CloseSession(file);
        return whole;
    }

    // Copies the transcript saved from `saved` into the output folder and prints its record
    // under the input's name; the outcome goes into `outcome`'s error for the wizard to tell.
    void DeliverOne(const std::string& input, CTxImportData& saved, CTxImportData& outcome, bool update) {
        const auto fail = [&](const std::string& text) {
            outcome.m_sError = plat::text::utf8ToCp1252(text);
            m_anyFailed = true;
            return text;
        };
        std::string written = "-";
        std::string told;
        Layout layout{saved.m_nFirstPage, saved.m_nPages, saved.m_nLinesPerPage};
        std::error_code ec;
        if (!outcome.m_sError.empty()) {
            told = HostText(outcome.m_sError);
            m_anyFailed = true;
        } else if (saved.m_sSavedFile.empty() ||
                   !fs::is_regular_file(plat::fs::hostName(saved.m_sSavedFile), ec)) {
            // Neither a transcript nor a reason: the import of this input did not happen.
            layout = {};
            told = fail("No transcript was saved for " + input + ".");
        } else if (!ReadLayout(saved.m_sSavedFile, saved.GetAuxData().m_header.m_strPassword, layout)) {
            layout = {};
            told = fail("The file saved for " + input + " is not a transcript that can be read.");
        } else {
            const fs::path target = TargetOf(saved, update);
            if (fs::exists(target, ec)) {
                // A host's case holds the transcript already: the wizard tells the user, naming
                // the file that is there.
                if (update) {
                    outcome.m_sError =
                        plat::text::utf8ToCp1252("The updated transcript was not written: the file " +
                                                 target.string() + " already exists.");
                } else {
                    outcome.m_sError = CTxImportData::kItemExists;
                    outcome.m_sFileName = plat::fs::fromHost(target.string());
                }
                told = "already exists: " + target.string();
                m_anyFailed = true;
            } else if (!CopyNew(plat::fs::hostName(saved.m_sSavedFile), target)) {
                told = fail("Unable to write " + target.string() + ".");
            } else {
                if (!saved.m_sVideoFile.empty()) {
                    const std::string video = plat::fs::hostName(saved.m_sVideoFile);
                    fs::path beside = target;
                    beside.replace_extension(VideoExtension(video));
                    if (!fs::exists(beside, ec)) CopyNew(video, beside);
                }
                written = target.string();
                m_written.push_back(written);
                m_anyImported = true;
                told = update ? "updated" : "imported";
                // The summary of a package tells what was saved.
                outcome.m_nFirstPage = layout.firstPage;
                outcome.m_nPages = layout.pages;
                outcome.m_nLinesPerPage = layout.linesPerPage;
            }
        }
        Print(input, saved, written, layout, told);
    }

    void Print(const std::string& input, CTxImportData& record, const std::string& written,
               const Layout& layout, const std::string& outcome) {
        m_out << "transcript\t" << HostField(input) << '\t' << Field(record.GetAuxData().m_strTxTitle) << '\t'
              << HostField(written) << '\t' << layout.firstPage << '\t' << layout.pages << '\t'
              << layout.linesPerPage << '\t' << HostField(outcome) << std::endl;
    }

    // A video synchronisation file keeps the extension of its format: the binary one begins
    // with "VIDEONOTE1" and a zero byte, the other is XML.
    static std::string VideoExtension(const std::string& path) {
        char magic[11] = {};
        std::ifstream in(path, std::ios::binary);
        in.read(magic, sizeof magic);
        return in.gcount() == sizeof magic &&
                       std::string(magic, sizeof magic) == std::string("VIDEONOTE1", 11)
                   ? ".vid"
                   : ".xml";
    }

    // Copies into a file that does not exist yet; a half-written copy is removed.
    static bool CopyNew(const std::string& from, const fs::path& to) {
        std::error_code ec;
        if (fs::copy_file(from, to, fs::copy_options::none, ec)) return true;
        if (ec != std::errc::file_exists) fs::remove(to, ec);
        return false;
    }

    const HostOptions& m_options;
    std::ostream& m_out;
    CThemeManager& m_themes;
    std::unique_ptr<CGenericProgress> m_progress;
};

}  // namespace

int RunTranscriptWizard(const HostOptions& options, std::ostream& out, std::ostream& err) {
    CThemeManager* themes = CThemeManager::GetThemeMgr(0);
    if (themes == nullptr) {
        err << "impora-host: the print themes cannot be read" << std::endl;
        return kExitNotAll;
    }
    TranscriptHost callbacks(options, out, *themes);

    std::string updateGuid;
    const bool update = !options.updateFile.empty();
    if (update) {
        CTXAuxData aux;
        const std::string path = plat::fs::fromHost(options.updateFile);
        if (callbacks.AuxDataReader(nullptr, path.c_str(), nullptr, aux) == 0) {
            err << "impora-host: \"" << options.updateFile
                << "\" cannot be read as a transcript (damaged, or protected by a password)" << std::endl;
            return kExitBadArguments;
        }
        callbacks.m_updateTitle = HostText(aux.m_strTxTitle);
        if (callbacks.m_updateTitle.empty())
            callbacks.m_updateTitle = fs::path(options.updateFile).stem().string();
        updateGuid = CGuid(aux.m_guidTx).ToString();
        const fs::path target =
            fs::path(options.outDir) / TranscriptFileName(callbacks.m_updateTitle, "update");
        std::error_code ec;
        if (fs::exists(target, ec)) {
            err << "impora-host: the updated transcript would be written to \"" << target.string()
                << "\", which exists; choose another --out folder" << std::endl;
            return kExitBadArguments;
        }
    }

    std::list<std::string> inputs;
    for (const std::string& file : options.files) inputs.push_back(plat::fs::fromHost(file));
    const int mode = update ? 2 : 1;
    std::unique_ptr<CTXImportWizard> wizard;
    switch (options.wizard) {
        case WizardKind::Pub:
            wizard = std::make_unique<CPubTxImportWiz>(nullptr, &callbacks, mode, 0);
            break;
        case WizardKind::Tz:
            wizard = std::make_unique<CTZTxImportWiz>(nullptr, &callbacks,
                                                      std::make_shared<CNoItemDataGroupDlgFn>(), nullptr,
                                                      nullptr, 0, kProductName, mode, 0, "", nullptr);
            break;
        case WizardKind::Vlm:
            wizard = std::make_unique<CVlmTxImportWiz>(nullptr, &callbacks, nullptr, 0);
            break;
        case WizardKind::Scx: {
            std::string saveDir = plat::fs::fromHost(options.outDir);
            wizard = std::make_unique<CScxMgrTxImportWiz>(nullptr, &callbacks, saveDir, nullptr, 0, themes);
            break;
        }
        default:
            return kExitBadArguments;
    }
    if (update) wizard->SetSyncingTxInfo(updateGuid, plat::text::utf8ToCp1252(callbacks.m_updateTitle));
    wizard->ResetPages(inputs.empty() ? nullptr : &inputs);
    // The wizard's messages (a refused input, the outcome of the run) come under its title.
    plat::ui::setDefaultCaption(update ? "Update Transcript" : "Transcript Import Wizard");
    const int result = wizard->DoModal();
    wizard.reset();
    CThemeManager::DestroyThemeMgr(false);

    // What was imported counts, however the wizard was left at the end (Close, or Cancel after Again).
    (void)result;
    int code = callbacks.m_anyImported && !callbacks.m_anyFailed ? kExitDone : kExitNotAll;
    if (options.open && !callbacks.m_written.empty() && !StartViewer(callbacks.m_written.front(), err))
        code = kExitViewerNotStarted;
    return code;
}

}  // namespace imporahost
