// Saving the open bundle in another form: the package again, the portable bundle disk, and the
// kinds of the case-export subsystem.
#include <cmath>
#include <string>
#include <vector>

#include "bundle/manager/BundleManager.h"
#include "bundle/model/PubBundle.h"
#include "bundle/model/PubBundleTranscript.h"
#include "controllers/core/UnlockTranscript.h"
#include "controllers/ops/BundleSaveAsDlg.h"
#include "controllers/ops/CaseExport.h"
#include "controllers/ops/TxOpsUI.h"
#include "devkit/VXException.h"
#include "devkit/VXLogger.h"
#include "foundation/files/ModulePath.h"
#include "foundation/files/StdFolderFileList.h"
#include "foundation/files/XFileSys.h"
#include "foundation/text/LogLocation.h"
#include "platform/fs/File.h"
#include "platform/fs/FileSystem.h"
#include "platform/reg/Registry.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Window.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "platform/ui/frame/Desktop.h"
#include "shell/kit/GenericProgress.h"
#include "shell/kit/frame/ShellIds.h"

namespace ui = plat::ui;

namespace cui {

namespace {

constexpr const char* kExportCaption = "Exporting Bundle";

// Keeps the separator, so a name can be appended directly: "/out/Case.ptz" gives "/out/", and a
// bare "Case.ptz" gives an empty string. Both kinds of slash count, since paths may come from the
// registry of the other platform.
std::string folderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string fileNameOf(const std::string& path) {
    const std::size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// An empty folder stays empty; adding a slash would turn a relative path into one from the root.
std::string withSlash(std::string folder) {
    if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') folder += '/';
    return folder;
}

// Makes the folder and its parents.
bool makeFolders(const std::string& folder) {
    // Each turn tests a longer prefix. For "/out/Case/" these are "/out", "/out/Case" and then the
    // whole string, because the search begins after the leading slash. Only '/' separates levels
    // here.
    std::string path;
    std::size_t at = 0;
    while (at != std::string::npos) {
        at = folder.find('/', at + 1);
        path = folder.substr(0, at);
        if (!path.empty() && !plat::fs::isDirectory(path) && plat::fs::makeDirectory(path) != 0) return false;
    }
    return plat::fs::isDirectory(folder);
}

// Copies one file, replacing the target; a failure is logged and answers false.
bool copyReplacing(const std::string& source, const std::string& target, const char* failure) {
    try {
        return CopyFileReplacing(source.c_str(), target.c_str());
    } catch (CVXException* error) {
        // The exception is thrown as a pointer and ends here, so it is freed here. A null failure
        // text means the caller does its own logging, or needs none.
        delete error;
        if (failure) VXLogPPError(KVO_LOG_LOCATION(failure).c_str());
        return false;
    }
}

// A name chosen by the user must stay a name inside the chosen folder.
bool isPlainTitle(const std::string& title) {
    // The title becomes both a folder name and a file name, so a separator or ".." would move the
    // output somewhere else.
    return !title.empty() && title != "." && title != ".." && title.find_first_of("/\\") == std::string::npos;
}

// Replaces the first "%s" by hand, so percent signs in the value stay as they are. The format must
// contain "%s": without it, replace gets an invalid position and throws.
std::string formatted(const char* format, const std::string& value) {
    std::string text = format;
    text.replace(text.find("%s"), 2, value);
    return text;
}

// Supplies the message for a missing exporter from the kind, so each caller gives only its export
// call.
template <class Export>
bool runCaseExport(int kind, ui::Window* parent, Export&& exportWith) {
    return CTxOpsUI::RunCaseExport(CTxOpsUI::BundleKindNotAvailableText(kind), parent, exportWith);
}

}  // namespace

// Looks for the exporters before it makes the progress window, so a missing subsystem shows just
// the message. The callback runs before this method returns and may therefore capture the caller's
// locals by reference. Its result becomes the result of the save.
bool CTxOpsUI::RunCaseExport(const std::string& unavailableText, ui::Window* parent,
                             const std::function<bool(ICaseExport&, CExportProgressDlg*)>& exportWith) {
    ICaseExport* exporters = GetCaseExport();
    if (!exporters) {
        ui::messageBox(unavailableText);
        return false;
    }
    CExportProgressDlg progress(parent);
    progress.Create();
    const bool saved = exportWith(*exporters, &progress);
    progress.DestroyWindow();
    return saved;
}

std::string CTxOpsUI::BundleKindNotAvailableText(int kind) {
    return formatted(kKindNotAvailable, CBundleSaveAsDlg::TitleWord(kind, false));
}

// True tells the caller to stop. Without a progress window the answer is false, so work goes on
// unattended.
bool CTxOpsUI::UpdateProgress(CExportProgressDlg* progress, const char* text, int position) {
    return progress && UpdateExportProgress(kExportCaption, text, position, progress) != 0;
}

// Runs the checks for the kind asked for, proposes a file name, shows the dialog and hands its
// answer to the matching save method. False covers a cancelled dialog and a refused check as well
// as a failed save, so callers cannot tell these apart.
bool CTxOpsUI::SaveBundleAs(int kind, const CContentId& passedId, ui::Window* parent, bool restricted) {
    if (!parent) parent = ui::mainWindow();
    CBundleManager* bundles = GetBundleManager();
    if (!bundles) return false;
    CPubBundle* bundle = bundles->GetCurrentBundle();
    CContentId id = passedId;
    std::string defaultName;
    // The one transcript a TVX package holds, which the dialog names.
    std::string tvxTranscript;
    if (kind == CBundleSaveAsDlg::kTvx) {
        std::string path = bundles->GetTranscriptPath(id);
        // When the given id has no transcript file, a bundle with a single transcript leaves no
        // doubt which one is meant, so its id takes over for the name, the check and the export.
        if (!plat::fs::exists(path) && bundle->GetTranscriptCount() == 1) {
            CPubBundleEnumerator<CPubBundleTranscript> transcripts = bundle->GetTranscriptIterator();
            transcripts.Reset();
            CPubBundleTranscript first;
            if (transcripts.Next(first)) id = CContentId(CContentId::kindTranscript, first.m_strGUID);
            path = bundles->GetTranscriptPath(id);
        }
        CPubBundleTranscript record;
        if (plat::fs::exists(path) && bundle->GetTranscript(id, record)) defaultName = record.m_strTitle;
        tvxTranscript = defaultName;
        if (!CheckTranscript(id, parent)) return false;
    } else {
        // The other kinds take in more than one transcript, so all must pass the check before a
        // name is even asked for.
        if (!CheckAllTranscripts(parent)) return false;
        defaultName = bundle->GetCaseDescriptor().m_strCaption;
        tvxTranscript = TvxTranscriptTitle(id);
    }
    defaultName = DefaultFileName(defaultName);

    CBundleSaveAsDlg dialog(kind, defaultName, parent);
    dialog.SetTvxTranscript(tvxTranscript);
    // Nothing has been written up to this point, so leaving here has nothing to undo.
    if (dialog.DoSaveAs(restricted) != 1) return false;
    const std::string& path = dialog.GetPath();
    // The type comes from the dialog and not from the kind passed in, as the user may have picked
    // another one there. The path belongs to the dialog object, which lives until this method
    // returns.
    switch (dialog.GetType()) {
        case CBundleSaveAsDlg::kPackage:
            return SaveBundlePackage(path, dialog.GetTitle(), false, parent);
        case CBundleSaveAsDlg::kDisk:
            return SaveBundlePackage(path, dialog.GetTitle(), true, parent);
        case CBundleSaveAsDlg::kBundle4: {
            // This exporter takes the parent window instead of a progress window, so the call does
            // not go through RunCaseExport and must test for a missing subsystem itself.
            ICaseExport* exporters = GetCaseExport();
            if (!exporters) {
                ui::messageBox(BundleKindNotAvailableText(CBundleSaveAsDlg::kBundle4));
                return false;
            }
            return exporters->ExportBundle4(path, parent, restricted);
        }
        case CBundleSaveAsDlg::kTvx:
            return SaveBundleAsTvx(id, path, defaultName, parent);
        case CBundleSaveAsDlg::kSbf:
            return SaveBundleAsSbf(path, parent);
        case CBundleSaveAsDlg::kMdb:
            // Bundle mode skips the search for a transcript, so the id goes to the exporter just
            // as it was resolved above.
            return SaveAsSanctionMdb(id, path, parent, true);
        case CBundleSaveAsDlg::kCaseMdb:
            return SaveBundleAsSanctionCase(path, parent);
        default:
            return false;
    }
}

// Saves the open bundle as a package under a new GUID. A portable save puts the package in a
// folder of its own and adds the viewer files and an autorun file. After a successful save the
// open bundle keeps the new GUID and path, so it is from then on the bundle that was just saved.
bool CTxOpsUI::SaveBundlePackage(const std::string& path, const std::string& title, bool portable,
                                 ui::Window* parent) {
    if (!parent) parent = ui::mainWindow();
    CBundleManager* bundles = GetBundleManager();
    if (!bundles) return false;
    std::string packagePath = path;
    std::string packageFolder;
    if (portable) {
        if (!isPlainTitle(title)) return false;
        // The title adds a folder level: path "/out/x.ptz" with title "Case" gives "/out/Case/"
        // and the package "/out/Case/Case.ptz". The file name in the path is dropped.
        packageFolder = folderOf(path) + title + "/";
        packagePath = packageFolder + title + ".ptz";
        // The disk's folder may hold an earlier copy: nothing is replaced without a Yes.
        bool occupied = false;
        // One of these names is enough to treat the folder as holding an earlier disk, even if its
        // package has another title.
        for (const char* name : {"autorun.inf", "Viewer.exe", "Bin"})
            occupied = occupied || plat::fs::exists(packageFolder + name);
        if (occupied || plat::fs::exists(packagePath)) {
            // The second button is the default, so pressing Enter without reading replaces
            // nothing.
            if (ui::messageBox(formatted(kReplaceDiskFiles, packageFolder), {},
                               plat::msgbox::MB_YESNO | plat::msgbox::MB_ICONWARNING | ui::MB_DEFBUTTON2) !=
                ui::IDYES)
                return false;
        }
        if (!makeFolders(packageFolder)) {
            ui::messageBox(formatted(kUnableToSaveBundle, packagePath));
            return false;
        }
    }

    CExportProgressDlg progress(parent);
    progress.Create();
    UpdateProgress(&progress, "Saving bundle...", 20);

    CPubBundle* bundle = bundles->GetCurrentBundle();
    // Both values must be taken before NewGUID and SetPackagePath change them, since the failure
    // branch below puts them back.
    const std::string oldGuid = bundle->GetGUID();
    const std::string oldPackage = bundle->GetPackagePath();
    bundle->NewGUID();
    bundle->SetPackagePath(packagePath);
    if (!bundles->SaveCurrentBundle(true)) {
        // The open bundle stays what it was: its GUID and the package it came from.
        XMLDoc::PutAttributeValue(bundle->GetDocumentElement(), "GUID", oldGuid);
        bundle->SetPackagePath(oldPackage);
        // The save may have changed the flag before it failed, so the bundle is marked as changed
        // and will still be offered for saving.
        bundle->SetDirty(true);
        progress.DestroyWindow();
        ui::messageBox(formatted(kUnableToSaveBundle, packagePath));
        return false;
    }

    if (portable) {
        const std::string bin = packageFolder + "Bin/";
        if (!plat::fs::isDirectory(bin)) plat::fs::makeDirectory(bin);
        // The package is already written, so a viewer file that cannot be copied does not turn the
        // save into a failure. Stopping the copy ends only this step.
        CopyViewerFiles(bin, &progress);
        const std::string autorun =
            "[autorun]\r\nopen=.\\Viewer.exe \"..\\" + title + ".ptz\"\r\nicon=.\\Bin\\Folvia.exe,0";
        plat::fs::File file;
        if (file.open(packageFolder + "autorun.inf", plat::fs::Access::ReadWrite, plat::fs::Share::None,
                      plat::fs::Disposition::CreateAlways) == 0) {
            std::size_t done = 0;
            file.write(autorun.data(), autorun.size(), done);
        }
        file.close();
        // The starter comes from the folder of the running program, not from the registered
        // install folder that CopyViewerFiles uses, and the disk is made without it when it is
        // absent.
        const std::string viewer = folderOf(GetModuleFilePath()) + "Viewer.exe";
        if (plat::fs::exists(viewer)) copyReplacing(viewer, packageFolder + "Viewer.exe", nullptr);
    }
    progress.DestroyWindow();
    return true;
}

// Fills the Bin folder from three places: the registered install folder, its Redist folder and the
// application data folder. Without a readable install location nothing is copied. After that, a
// file that fails is logged and the next one is tried, so false can also mean a partly filled
// folder.
bool CTxOpsUI::CopyViewerFiles(const std::string& binFolder, CExportProgressDlg* progress) {
    plat::reg::Key key;
    plat::reg::Status status =
        plat::reg::Key::root(plat::reg::Hive::LocalMachine).open(kInstallKey, plat::reg::kRead, key);
    if (status != plat::reg::kSuccess) {
        VXLogPPError(
            KVO_LOG_LOCATION("Failed to glean install location (1): " + std::to_string(status)).c_str());
        return false;
    }
    char buffer[260] = {};
    // Goes in as the capacity of the buffer in bytes.
    std::uint32_t size = sizeof buffer;
    std::uint32_t type = 0;
    status = key.queryValue("Install Location", &type, buffer, &size);
    if (status != plat::reg::kSuccess) {
        VXLogPPError(
            KVO_LOG_LOCATION("Failed to glean install location (2): " + std::to_string(status)).c_str());
        return false;
    }
    // A registry string need not end in a null, so the length is bounded by the buffer. What
    // follows the last separator is cut off: "C:\App\Folvia.exe" and "C:\App\" both give
    // "C:\App\", while "C:\App" would give "C:\".
    const std::string install = folderOf(std::string(buffer, strnlen(buffer, sizeof buffer)));
    const std::string redist = install + "Redist/";
    const std::string bin = withSlash(binFolder);

    struct Named {
        const char* name;
        const char* failure;
    };
    // The viewer's own files. They are the other platform's programs: copied when the
    // installation has them, logged otherwise.
    const Named named[] = {
        {"Folvia.exe", "CTxOpsUI::CopyViewerFiles - Failed to copy Folvia"},
        {"Dezu_zid_Odizuza.der", "CTxOpsUI::CopyViewerFiles - Failed to copy Help"},
        {"mpgtx.exe", "CTxOpsUI::CopyViewerFiles - Failed to copy mpgtx.exe"},
        {"cmmap000.bin", "CTxOpsUI::CopyViewerFiles - Failed to copy cmmap000.bin"},
    };
    // The results are not used: these files may be absent from the installation, and a failed copy
    // is only logged.
    for (const Named& file : named) copyReplacing(install + file.name, bin + file.name, file.failure);

    CBundleManager* bundles = GetBundleManager();
    const std::string appData = withSlash(bundles ? bundles->GetApplicationDataFolder() : std::string());
    const Named shared[] = {
        {"bundle2003_07_25.dtd", "CTxOpsUI::CopyViewerFiles - Failed to copy DTD"},
        {"coverpage.htm", "CTxOpsUI::CopyViewerFiles - Failed to copy coverpage.htm"},
        {"coverpageinfo.xml", "CTxOpsUI::CopyViewerFiles - Failed to copy coverpageinfo.xml"},
    };
    bool result = false;
    for (const Named& file : shared)
        result = copyReplacing(appData + file.name, bin + file.name, file.failure);

    CStdFolderFileList files;
    std::string root = install;
    std::string relative;
    std::string pattern = "*.dll";
    files.CollectFiles(root, relative, pattern);
    root = redist;
    // The strings are set anew for the second search, so nothing from the first one carries over.
    relative.clear();
    pattern = "*.*";
    files.CollectFiles(root, relative, pattern);

    const std::vector<std::string>& collected = files.GetFiles();
    double position = 20.0;
    // Shares the range from 20 to 100 among the files. Three files give a step of 26.67 and the
    // positions 47, 73 and 100; keeping the position as a double stops rounding errors from adding
    // up. The test for an empty list avoids a division by zero.
    const double step = 80.0 / static_cast<double>(collected.empty() ? 1 : collected.size());
    for (const std::string& source : collected) {
        // Folders are flattened: the file lands directly in Bin whatever its depth in the source.
        // Of two files with the same name the later replaces the earlier, so a Redist file
        // collected after an install file wins.
        const std::string target = bin + fileNameOf(source);
        if (!copyReplacing(source, target, nullptr)) {
            VXLogPPErrorF("CTxOpsUI::CopyViewerFiles - Failed to copy %s", source.c_str());
            result = false;
        }
        position += step;
        // A true answer ends the copying at once; files copied so far stay in the folder.
        if (UpdateProgress(progress, "Copying viewer files...", static_cast<int>(std::lround(position))))
            return false;
        VXLogPPDebugF("Copy %s\nto %s", source.c_str(), target.c_str());
    }
    return result;
}

// Finds the name the dialog shows and asks the user nothing. An empty result means that no
// transcript could be determined, and it is left to the export to report that.
std::string CTxOpsUI::TvxTranscriptTitle(const CContentId& passedId) {
    CBundleManager* bundles = GetBundleManager();
    CPubBundle* bundle = bundles ? bundles->GetCurrentBundle() : nullptr;
    if (!bundle) return {};
    // As SaveBundleAsTvx finds it: the given transcript, the bundle's only one, or the one the
    // frame has in front or selected.
    CContentId id = passedId;
    CPubBundleTranscript record;
    if (bundle->GetTranscript(id, record)) return record.m_strTitle;
    if (bundle->GetTranscriptCount() == 1) {
        CPubBundleEnumerator<CPubBundleTranscript> transcripts = bundle->GetTranscriptIterator();
        transcripts.Reset();
        return transcripts.Next(record) ? record.m_strTitle : std::string();
    }
    ui::Window* main = ui::mainWindow();
    // The window receives the address of the local copy and fills in its current transcript. The
    // caller's id stays unchanged, and the answer counts only if the bundle knows that id.
    if (main && main->sendMessage(WM_CURRENT_TRANSCRIPT_QUERY, reinterpret_cast<std::uintptr_t>(&id)) != 0 &&
        bundle->GetTranscript(id, record))
        return record.m_strTitle;
    return {};
}

// Settles on one transcript that has a file, makes sure it is unlocked, then exports it. The
// choice falls on the given id, then on the bundle's only transcript, then on the one the main
// window reports.
bool CTxOpsUI::SaveBundleAsTvx(const CContentId& passedId, const std::string& target, const std::string&,
                               ui::Window* parent) {
    CBundleManager* bundles = GetBundleManager();
    if (!bundles) return false;
    CPubBundle* bundle = bundles->GetCurrentBundle();
    CContentId id = passedId;
    std::string path = bundles->GetTranscriptPath(id);
    if (!plat::fs::exists(path)) {
        // With several transcripts, or none, the bundle cannot decide alone, so the main window is
        // asked. Zero means it has no current transcript, and the user is told to select one.
        if (bundle->GetTranscriptCount() != 1) {
            ui::Window* main = ui::mainWindow();
            if (!main ||
                main->sendMessage(WM_CURRENT_TRANSCRIPT_QUERY, reinterpret_cast<std::uintptr_t>(&id)) == 0) {
                ui::messageBox(kSelectOneTranscript);
                return false;
            }
        } else {
            CPubBundleEnumerator<CPubBundleTranscript> transcripts = bundle->GetTranscriptIterator();
            transcripts.Reset();
            CPubBundleTranscript first;
            if (transcripts.Next(first)) id = CContentId(CContentId::kindTranscript, first.m_strGUID);
            // The only transcript may be listed in the bundle and still have no file. There is
            // nothing else to fall back on, so this throws, unlike the message and false of the
            // branch above.
            if (!plat::fs::exists(bundles->GetTranscriptPath(id)))
                ThrowVXExceptionFn(0, "Cannot save as Tessaly 10 TVX.", "No transcript is selected.",
                                   "TxOpsUI", 560, true);
        }
        // The id may have changed in either branch, so the path is worked out again before the
        // unlock check.
        path = bundles->GetTranscriptPath(id);
    }
    // Only the yes or no of the check is used. The exporter is given the id and not this path.
    std::string decryptPath = path;
    if (!IsTranscriptUnlocked(path, decryptPath, parent, false, nullptr)) return false;
    CPubBundleTranscript record;
    // A missing record is tolerated when the bundle has a single transcript, as the choice is then
    // clear.
    if (!bundle->GetTranscript(id, record) && bundle->GetTranscriptCount() != 1) {
        ui::messageBox(kTranscriptMustBeSelected);
        return false;
    }
    return runCaseExport(CBundleSaveAsDlg::kTvx, parent,
                         [&](ICaseExport& exporters, CExportProgressDlg* progress) {
                             return exporters.ExportTvx(id, target, progress);
                         });
}

// Passes an empty id, because this kind is not tied to a chosen transcript.
bool CTxOpsUI::SaveBundleAsSbf(const std::string& target, ui::Window* parent) {
    return runCaseExport(CBundleSaveAsDlg::kSbf, parent,
                         [&](ICaseExport& exporters, CExportProgressDlg* progress) {
                             return exporters.ExportSbf(CContentId(), target, progress);
                         });
}

// Outside bundle mode this looks for a transcript in the same order as SaveBundleAsTvx, but throws
// where that method shows a message, so callers must be ready for an exception. There is no unlock
// check here.
bool CTxOpsUI::SaveAsSanctionMdb(const CContentId& passedId, const std::string& target, ui::Window* parent,
                                 bool bundleMode) {
    CBundleManager* bundles = GetBundleManager();
    if (!bundles) return false;
    CPubBundle* bundle = bundles->GetCurrentBundle();
    CContentId id = passedId;
    // In bundle mode a missing transcript file is no obstacle, and the passed id goes to the
    // exporter unchanged.
    if (!bundleMode && !plat::fs::exists(bundles->GetTranscriptPath(id))) {
        if (bundle->GetTranscriptCount() != 1) {
            ui::Window* main = ui::mainWindow();
            if (!main ||
                main->sendMessage(WM_CURRENT_TRANSCRIPT_QUERY, reinterpret_cast<std::uintptr_t>(&id)) == 0)
                ThrowVXExceptionFn(0, "Cannot save as Sanction MDB.", "No transcript is selected.", "TxOpsUI",
                                   1218, true);
        } else {
            CPubBundleEnumerator<CPubBundleTranscript> transcripts = bundle->GetTranscriptIterator();
            transcripts.Reset();
            CPubBundleTranscript first;
            if (transcripts.Next(first)) id = CContentId(CContentId::kindTranscript, first.m_strGUID);
            if (!plat::fs::exists(bundles->GetTranscriptPath(id)))
                ThrowVXExceptionFn(0, "Cannot save as Sanction MDB.", "No transcript is selected.", "TxOpsUI",
                                   1210, true);
        }
    }
    return runCaseExport(CBundleSaveAsDlg::kMdb, parent,
                         [&](ICaseExport& exporters, CExportProgressDlg* progress) {
                             return exporters.ExportMdb(id, target, progress);
                         });
}

// Uses the same exporter call as SaveAsSanctionMdb, with an empty id in place of a transcript.
bool CTxOpsUI::SaveBundleAsSanctionCase(const std::string& target, ui::Window* parent) {
    return runCaseExport(CBundleSaveAsDlg::kCaseMdb, parent,
                         [&](ICaseExport& exporters, CExportProgressDlg* progress) {
                             // Exceptions are reported inside the callback, so RunCaseExport still
                             // reaches the line that closes the progress window, and the caller
                             // gets a plain false.
                             try {
                                 return exporters.ExportMdb(CContentId(), target, progress);
                             } catch (CVXException* error) {
                                 ReportVXException(error, nullptr, true);
                             } catch (...) {
                                 ReportUnknownException(nullptr);
                             }
                             return false;
                         });
}

}  // namespace cui
