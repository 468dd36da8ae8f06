/*
 * Ties one file extension to a ProgId's desktop entry in the target's mimeapps.list, or takes that
 * tie away. The action's parameter text is parsed into fields first, and those fields choose
 * between Install and Uninstall. Both begin with usable(), settle the MIME type, load the list,
 * edit it in memory and save it as a whole. Install declares a missing type before it touches the
 * list; Uninstall edits the list first and withdraws the type afterwards. Failures are logged and
 * reported where they occur, and the action returns 0 in each case.
 */
#include "installer/FileAssociation.h"

#include <algorithm>
#include <cerrno>

#include "installer/AsOwner.h"
#include "installer/CustomAction.h"
#include "installer/Freedesktop.h"
#include "installer/RavlocApi.h"
#include "platform/msi/Context.h"
#include "platform/sys/LastError.h"

namespace {

const char* const kUnit = "FileAssoc";
constexpr unsigned long kFileNotFound = 2;
constexpr unsigned long kAccessDenied = 5;
constexpr unsigned long kPathNotFound = 3;
constexpr unsigned long kInvalidName = 123;  // the file name or syntax is not valid

// Names that end up in file names and in mimeapps.list lines: none may leave its folder or
// start a new key, list item or group.
bool safeName(const std::string& name) {
    // An extension given as a bare dot stays "." after parsing and is refused here, as is a ProgId
    // of "..". Bytes from 0x80 up pass, so names in UTF-8 are allowed.
    if (name.empty() || name == "." || name == "..") return false;
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7F || c == '/' || c == ';' || c == '=' || c == '[' || c == ']') return false;
    return true;
}

bool containsNoCase(const std::vector<std::string>& list, const std::string& item) {
    return std::any_of(list.begin(), list.end(), [&](const std::string& x) { return EqualsNoCase(x, item); });
}

}  // namespace

// Only a reference is kept, so the context must outlive this object.
CFileAssociation::CFileAssociation(const plat::msi::Context& install) : m_install(install) {}

bool CFileAssociation::ParseParameters(const std::string& parameters) {
    LogInstallMessageF("File Association Params = %s", parameters.c_str());
    const auto items = SplitParameters(parameters);
    if (items.size() != 4) {
        LogInstallMessageF("TZ_ERROR: Incorrect number of parameters, %d expected, %d extracted.", 4,
                           static_cast<int>(items.size()));
        ReportFailure(
            "InstallFileAssociation takes CustomActionData=EXTENSION?PROGID?DEFAULT?REMOVE, four "
            "items; " +
            std::to_string(items.size()) + " given");
        return false;
    }
    // Items are never empty, so reading the first character is in range. Both "txt" and ".txt"
    // give ".txt", the form with the dot that the glob lookups expect.
    m_sExt = items[0][0] == '.' ? items[0] : "." + items[0];
    m_sProgId = items[1];
    // Any text but "0" asks for the default, "false" included.
    m_bSetDefault = items[2] != "0";
    // Only the whole text "Remove=ALL", in any letter case, means removal. An installation must
    // still pass some other non-empty text here, or the count would be three.
    m_bInstall = !EqualsNoCase(items[3], "Remove=ALL");
    LogInstallMessageF("sExt = %s", m_sExt.c_str());
    LogInstallMessageF("sProgId = %s", m_sProgId.c_str());
    LogInstallMessageF("bSetDefault = %s", m_bSetDefault ? "true" : "false");
    LogInstallMessageF("bInstall = %s", m_bInstall ? "true" : "false");
    return true;
}

std::string CFileAssociation::mimeAppsPath() const {
    return m_install.target().configHome + "/mimeapps.list";
}

std::vector<std::string> CFileAssociation::dataFolders() const {
    const auto& target = m_install.target();
    // The data home comes first because lookups stop at the first folder with an answer: the
    // user's own entries win over the shared ones.
    std::vector<std::string> folders{target.dataHome};
    folders.insert(folders.end(), target.dataDirs.begin(), target.dataDirs.end());
    return folders;
}

// The target's folders and the names that go into them; false (reported) when they cannot be used.
bool CFileAssociation::usable() const {
    const auto& target = m_install.target();
    // Checked before the folders are used: with an empty base, the paths built from it would start
    // at the file system's root.
    if (target.configHome.empty() || target.dataHome.empty()) {
        TZ_LOG_ERROR(kUnit, kPathNotFound);
        ReportFailure(NoHomeText());
        return false;
    }
    if (!safeName(m_sExt) || !safeName(m_sProgId)) {
        TZ_LOG_ERROR(kUnit, kInvalidName);
        ReportFailure("The extension \"" + m_sExt + "\" or the ProgId \"" + m_sProgId +
                      "\" cannot name a file type (no '/', ';', '=', '[', ']' or control characters)");
        return false;
    }
    // The list, the MIME package and the database made from it are written only inside the home
    // (or root): a folder of it that a link leads out of is refused before anything is written.
    for (const std::string& folder : {target.configHome, ravloc::mimePackageFolder(target.dataHome)}) {
        if (!FolderConfined(target, folder, "Did not change the file associations of " + m_sExt + ":")) {
            TZ_LOG_ERROR(kUnit, kAccessDenied);
            return false;
        }
    }
    return true;
}

// The type the target's MIME database gives the extension, else the one declared for the ProgId.
std::string CFileAssociation::mimeType(bool declareWhenUnknown) const {
    const auto& target = m_install.target();
    std::string type = ravloc::mimeTypeForExtension(dataFolders(), m_sExt);
    // A type that is already known is used as it is, and no package is written for it.
    if (!type.empty()) return type;
    // The name follows from the ProgId and extension alone, so Uninstall arrives at the name that
    // Install declared even when the database was never rebuilt.
    type = ravloc::declaredMimeType(m_sProgId, m_sExt);
    if (declareWhenUnknown) {
        if (const auto failed = ravloc::declareMimeType(target.dataHome, m_sProgId, m_sExt)) {
            TZ_LOG_ERROR(kUnit, plat::sys::errorFromErrno(failed.error));
            ReportFailure("Could not write the MIME package", failed.path, ErrnoText(failed.error));
            return {};
        }
        // A failed rebuild is reported but does not stop the association; only a package that
        // could not be written gives an empty type.
        if (const std::string problem = ravloc::updateMimeDatabase(target.dataHome); !problem.empty())
            ReportFailure(problem);
    }
    return type;
}

bool CFileAssociation::saveMimeApps(const ravloc::MimeApps& apps) const {
    if (const int error = apps.save(mimeAppsPath())) {
        TZ_LOG_ERROR(kUnit, plat::sys::errorFromErrno(error));
        ReportFailure("Could not write the file associations", mimeAppsPath(), ErrnoText(error));
        return false;
    }
    return true;
}

bool CFileAssociation::loadMimeApps(ravloc::MimeApps& apps) const {
    if (!apps.load(mimeAppsPath())) {
        // Taken at once, since the logging calls below may change errno.
        const int error = errno;
        TZ_LOG_ERROR(kUnit, plat::sys::errorFromErrno(error));
        ReportFailure("Could not read the file associations", mimeAppsPath(), ErrnoText(error));
        return false;
    }
    return true;
}

void CFileAssociation::Install() {
    if (!usable()) return;
    const std::string type = mimeType(true);
    // The failure has been reported by then, and the list is still untouched.
    if (type.empty()) return;
    ravloc::MimeApps apps;
    if (!loadMimeApps(apps)) return;
    const auto defaults = apps.entries(ravloc::kDefaultApplications, type);
    const std::string previous = defaults.empty() ? std::string() : defaults.front();
    // Our entry replaces the type's whole default list. With the flag "0" it does so only when no
    // default exists, so an existing choice stays.
    if (m_bSetDefault || previous.empty()) apps.setEntries(ravloc::kDefaultApplications, type, {desktopId()});
    // The Open-with list keeps the earlier default beside ours.
    auto added = apps.entries(ravloc::kAddedAssociations, type);
    // Compared without case, so a repeated installation adds no second entry. With no added
    // entries, ProgId Acme.Text and an earlier default edit.desktop, the list becomes
    // Acme.Text.desktop, edit.desktop.
    if (!containsNoCase(added, desktopId())) added.push_back(desktopId());
    if (!previous.empty() && !containsNoCase(added, previous)) added.push_back(previous);
    apps.setEntries(ravloc::kAddedAssociations, type, added);
    if (!saveMimeApps(apps)) return;
    // An association with a desktop entry that is not installed opens nothing. A stand-in home
    // is read by a desktop with the system's data folders too.
    auto folders = dataFolders();
    for (const auto& folder : plat::msi::userTarget().dataDirs) folders.push_back(folder);
    // This only warns: the association is already saved and takes effect once the entry is there.
    if (ravloc::desktopExec(folders, desktopId()).empty())
        ReportFailure("The association of " + m_sExt + " (" + type + ") names the desktop entry " +
                      desktopId() + ", which no applications folder holds (" + m_install.target().dataHome +
                      "/applications or the system's): such files open nothing until it is installed");
}

// The list entry and the declared type are removed independently, so one is still cleared when the
// other is already gone. A list that cannot be read or saved ends the work before the type is
// touched.
void CFileAssociation::Uninstall() {
    if (!usable()) return;
    const std::string type = mimeType(false);
    ravloc::MimeApps apps;
    if (!loadMimeApps(apps)) return;
    auto added = apps.entries(ravloc::kAddedAssociations, type);
    const bool known = containsNoCase(added, desktopId());
    if (known) {
        // Removes each spelling of our entry that differs only in case, duplicates included; the
        // order of the rest is kept.
        added.erase(std::remove_if(added.begin(), added.end(),
                                   [&](const std::string& id) { return EqualsNoCase(id, desktopId()); }),
                    added.end());
        apps.setEntries(ravloc::kAddedAssociations, type, added);
        // Only our own default is replaced: a program the user chose stays the default.
        const auto defaults = apps.entries(ravloc::kDefaultApplications, type);
        if (!defaults.empty() && EqualsNoCase(defaults.front(), desktopId())) {
            if (added.empty())
                LogInstallMessageF("Failed to find a progid to set as default for file type %s",
                                   m_sExt.c_str());
            // The first remaining added entry takes over: from Acme.Text.desktop, edit.desktop the
            // default passes to edit.desktop. With nothing left, the empty list deletes the key.
            apps.setEntries(
                ravloc::kDefaultApplications, type,
                added.empty() ? std::vector<std::string>{} : std::vector<std::string>{added.front()});
        }
        if (!saveMimeApps(apps)) return;
    }
    // The type this ProgId declared for the extension goes with the association.
    const auto& target = m_install.target();
    // Read from this ProgId's own package file and not from the MIME database, so a type that
    // another package declares for the extension is left alone.
    const auto declared = ravloc::declaredExtensions(target.dataHome, m_sProgId);
    const bool ours = std::any_of(declared.begin(), declared.end(),
                                  [&](const std::string& ext) { return EqualsNoCase(ext, m_sExt); });
    if (ours) {
        if (const auto failed = ravloc::undeclareMimeType(target.dataHome, m_sProgId, m_sExt)) {
            TZ_LOG_ERROR(kUnit, plat::sys::errorFromErrno(failed.error));
            ReportFailure("Could not change the MIME package", failed.path, ErrnoText(failed.error));
            return;
        }
        if (const std::string problem = ravloc::updateMimeDatabase(target.dataHome); !problem.empty())
            ReportFailure(problem);
    }
    // Reached without a match in either place, which means that nothing was changed.
    if (!known && !ours) {
        TZ_LOG_ERROR(kUnit, kFileNotFound);
        ReportFailure("No association of " + m_sExt + " (" + type + ") with " + desktopId() + " in",
                      mimeAppsPath(), "nothing to remove");
    }
}

std::uint32_t InstallFileAssociation(plat::msi::Context* install) {
    // Comes before the first log line, which would otherwise go to stderr or to the context of an
    // earlier action.
    SetInstallHandle(install);
    LogInstallMessageF("> %s()", __func__);
    const std::string parameters = GetInstallProperty("CustomActionData");
    LogInstallMessageF("Parameters: %s", parameters.c_str());
    CFileAssociation association(*install);
    if (association.ParseParameters(parameters)) {
        // Root changing another user's associations does it as that user, updater included.
        RunAs(TargetOwner(install->target()), [&association](std::string&) {
            if (association.install())
                association.Install();
            else
                association.Uninstall();
            // The lambda reports success whatever happened, as Install and Uninstall return
            // nothing and have told of their failures themselves.
            return 0u;
        });
    }
    LogInstallMessageF("< %s()", __func__);
    return 0;
}
