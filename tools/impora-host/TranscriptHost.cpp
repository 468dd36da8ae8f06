// The host of the transcript wizards: its callbacks copy what the wizard saved into the output
// folder and print one line per record.
#include <filesystem>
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
#include "platform/text/Cp1252.h"
#include "platform/ui/Dialog.h"
#include "printstyles/ThemeManager.h"
#include "shell/kit/GenericProgress.h"
#include "tools/impora-host/HostParts.h"
#include "tools/impora-host/ImporaHost.h"
#include "transcript/auxdata/TXAuxData.h"
#include "transcript/container/TXFile.h"
#include "transcript/container/TXSessionMgr.h"

namespace imporahost {

namespace fs = std::filesystem;

namespace {

constexpr int kWizardFinished = 12325;

// The name of the suite, which the main wizard puts into its notice about unsigned transcripts.
constexpr const char* kProductName = "Tessaly";

std::string host(const std::string& systemText) {
    return plat::text::cp1252ToUtf8(systemText);
}

bool endsWithNoCase(const std::string& text, const std::string& end) {
    if (text.size() < end.size()) return false;
    for (std::size_t i = 0; i < end.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[text.size() - end.size() + i])) !=
            std::tolower(static_cast<unsigned char>(end[i])))
            return false;
    return true;
}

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
    int Deliver(std::vector<CTxImportData>& records, bool update) {
        m_progress.reset();
        for (CTxImportData& record : records) DeliverOne(record, update);
        // In update mode a refusal is told by the wizard from the first record's text.
        if (update && !records.empty() && !records.front().m_sError.empty() && !m_anyImported) return 0;
        return 1;
    }

    // Where the record's transcript goes in the output folder.
    fs::path TargetOf(CTxImportData& record, bool update) const {
        if (update) return fs::path(m_options.outDir) / TranscriptFileName(m_updateTitle, "update");
        // The transcript manager's save page has named the file.
        if (m_options.wizard == WizardKind::Scx && endsWithNoCase(record.m_sFileName, ".ptx")) {
            const std::string name = fs::path(plat::fs::hostName(record.m_sFileName)).filename().string();
            if (!name.empty()) return fs::path(m_options.outDir) / name;
        }
        const std::string fallback = fs::path(host(record.m_sFileName)).stem().string();
        return fs::path(m_options.outDir) /
               TranscriptFileName(host(record.GetAuxData().m_strTxTitle), fallback);
    }

    void DeliverOne(CTxImportData& record, bool update) {
        std::string written = "-";
        std::string outcome;
        if (!record.m_sError.empty()) {
            outcome = host(record.m_sError);
            m_anyFailed = true;
        } else if (record.m_sSavedFile.empty()) {
            outcome = "no transcript was saved for this record";
        } else {
            const fs::path target = TargetOf(record, update);
            std::error_code ec;
            if (fs::exists(target, ec)) {
                // A host's case holds the transcript already: the wizard tells the user.
                if (update) {
                    record.m_sError =
                        plat::text::utf8ToCp1252("The updated transcript was not written: the file " +
                                                 target.string() + " already exists.");
                } else {
                    record.m_sError = CTxImportData::kItemExists;
                }
                outcome = "already exists: " + target.string();
                m_anyFailed = true;
            } else if (!CopyNew(plat::fs::hostName(record.m_sSavedFile), target)) {
                record.m_sError = plat::text::utf8ToCp1252("Unable to write " + target.string() + ".");
                outcome = host(record.m_sError);
                m_anyFailed = true;
            } else {
                if (!record.m_sVideoFile.empty()) {
                    fs::path video = target;
                    video.replace_extension(".xml");
                    if (!fs::exists(video, ec)) CopyNew(plat::fs::hostName(record.m_sVideoFile), video);
                }
                written = target.string();
                m_written.push_back(written);
                m_anyImported = true;
                outcome = update ? "updated" : "imported";
            }
        }
        // The input's own name (the transcript manager's save page puts the name chosen for the
        // output into m_sFileName).
        const std::string input = record.m_sInputFile.empty()
                                      ? host(record.m_sFileName)
                                      : fs::path(plat::fs::hostName(record.m_sInputFile)).filename().string();
        m_out << "transcript\t" << input << '\t' << host(record.GetAuxData().m_strTxTitle) << '\t' << written
              << '\t' << record.m_nFirstPage << '\t' << record.m_nPages << '\t' << record.m_nLinesPerPage
              << '\t' << outcome << std::endl;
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
        callbacks.m_updateTitle = host(aux.m_strTxTitle);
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
