#include "installer/SendTo.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <iterator>
#include <sstream>
#include <vector>

#include "installer/AsOwner.h"
#include "installer/CustomAction.h"
#include "installer/Freedesktop.h"
#include "installer/RavlocApi.h"
#include "platform/fs/WholeFile.h"
#include "platform/msi/Context.h"
#include "platform/sys/LastError.h"

namespace fs = std::filesystem;

namespace {

const char* const kUnit = "SendTo";

const SendToEntry kEntries[] = {
    {"Quillan as Document", ".vzz"},
    {"Quillan as Pleading", ".vzy"},
    {"Quillan as Research", ".qrbsar"},
};

// What the suite takes: PDF, word-processor documents, images and its own files. The entries are
// offered for these types only, never for every file.
const char* const kOfferedTypes[] = {
    "application/pdf",
    "application/msword",
    "application/vnd.openxmlformats-officedocument.wordprocessingml.document",
    "application/rtf",
    "application/vnd.oasis.opendocument.text",
    "application/vnd.wordperfect",
    "image/tiff",
    "image/png",
    "image/jpeg",
    "image/bmp",
    "image/gif",
    "application/x-tessaly-transcript",
    "application/x-tessaly-bundle",
    "application/x-tessaly-exhibit",
};

std::string entryText(const SendToEntry& entry, const std::string& exec) {
    std::string types;
    for (const char* type : kOfferedTypes) types += std::string(type) + ";";
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=" +
           entry.name +
           "\n"
           "NoDisplay=true\n"
           "MimeType=" +
           types +
           "\n"
           "Exec=" +
           exec + "\n";
}

bool isSendToEntry(const std::string& desktopId) {
    return std::any_of(std::begin(kEntries), std::end(kEntries),
                       [&](const SendToEntry& entry) { return desktopId == entry.name + ".desktop"; });
}

// The command of the desktop entry that the target's mimeapps.list makes the default for the
// extension's type; empty when there is none.
std::string defaultExec(const plat::msi::Context& install, const std::string& extension) {
    const auto& target = install.target();
    std::vector<std::string> folders{target.dataHome};
    folders.insert(folders.end(), target.dataDirs.begin(), target.dataDirs.end());
    const std::string type = ravloc::mimeTypeForExtension(folders, extension);
    ravloc::MimeApps apps;
    if (type.empty() || !apps.load(target.configHome + "/mimeapps.list")) return {};
    const auto defaults = apps.entries(ravloc::kDefaultApplications, type);
    return defaults.empty() ? std::string() : ravloc::desktopExec(folders, defaults.front());
}

// Whether this process writes for another user than itself, and gives what it makes to `owner`:
// made by the owner, a file is theirs already.
bool writesForAnother(const struct stat& owner) {
    return ::geteuid() != owner.st_uid;
}

// Writes a file of the profile under a fresh name, owned by the profile's owner, then renames it
// into place: an existing file or link of that name is replaced, never written through. 0 or the
// POSIX error.
int writeOwnedFile(const std::string& path, const std::string& text, const struct stat& owner) {
    const plat::fs::FileOwner fileOwner{owner.st_uid, owner.st_gid};
    return plat::fs::writeFileReplacing(path, text, 0644, writesForAnother(owner) ? &fileOwner : nullptr);
}

// The folders of a profile that its entries and its list go into stay inside it: a profile with
// one that a link leads out of is left as it is, and reported.
bool profileConfined(const std::string& profile) {
    for (const std::string& folder : {profile + "/.local/share/applications", profile + "/.config"}) {
        if (const std::string text = LeadsOutText(folder, profile); !text.empty()) {
            TZ_LOG_ERROR(kUnit, 5);
            ReportFailure("Left the Send To entries of the profile " + profile + " as they were: " + text);
            return false;
        }
    }
    return true;
}

// A desktop entry that some applications folder of the profile or the system holds.
bool installed(const std::vector<std::string>& dataFolders, const std::string& desktopId) {
    for (const auto& folder : dataFolders) {
        struct stat info {};
        if (::stat((folder + "/applications/" + desktopId).c_str(), &info) == 0) return true;
    }
    return false;
}

// The data folders a desktop reads besides a profile's own: the installation's, and for a
// stand-in home also the system's, whose programs a desktop offers there too.
std::vector<std::string> systemDataFolders(const plat::msi::Target& target) {
    std::vector<std::string> folders = target.dataDirs;
    for (const auto& folder : plat::msi::userTarget().dataDirs)
        if (std::find(folders.begin(), folders.end(), folder) == folders.end()) folders.push_back(folder);
    return folders;
}

// Writes a profile's mimeapps.list when its text changed, as the profile's owner: 0 or the
// POSIX error.
int saveProfileList(const std::string& profile, const ravloc::MimeApps& apps, const struct stat& owner) {
    const std::string config = profile + "/.config";
    if (::mkdir(config.c_str(), 0700) == 0) {
        if (writesForAnother(owner) && ::chown(config.c_str(), owner.st_uid, owner.st_gid) != 0) return errno;
    } else if (errno != EEXIST) {
        return errno;
    }
    struct stat place {};
    if (::stat(config.c_str(), &place) != 0) return errno;
    if (place.st_uid != owner.st_uid) return EPERM;
    return writeOwnedFile(config + "/mimeapps.list", apps.text(), owner);
}

// An entry in a profile's own applications folder outranks the system's programs for every type
// it lists, and would become the default wherever the profile names none. For each offered type
// whose default the profile does not name, the program that is the default now (the first of
// the added associations and the data folders' entries for it) is named, so that it stays so; a
// type that no other program opens gets the Send To entry among its removed associations, so
// that the entry never becomes its default.
int keepDefaults(const std::string& profile, const std::string& sendToId,
                 const std::vector<std::string>& systemFolders, const struct stat& owner, std::string& path) {
    path = profile + "/.config/mimeapps.list";
    std::vector<std::string> folders{profile + "/.local/share"};
    folders.insert(folders.end(), systemFolders.begin(), systemFolders.end());
    ravloc::MimeApps apps;
    if (!apps.load(path)) return errno ? errno : EIO;
    const std::string before = apps.text();
    for (const char* type : kOfferedTypes) {
        if (!apps.entries(ravloc::kDefaultApplications, type).empty()) continue;
        bool systemDefault = false;
        for (const auto& folder : systemFolders) {
            ravloc::MimeApps system;
            if (system.load(folder + "/applications/mimeapps.list") &&
                !system.entries(ravloc::kDefaultApplications, type).empty())
                systemDefault = true;
        }
        if (systemDefault) continue;
        const auto removed = apps.entries(ravloc::kRemovedAssociations, type);
        std::vector<std::string> candidates = apps.entries(ravloc::kAddedAssociations, type);
        for (const auto& folder : folders)
            for (const auto& id : ravloc::desktopEntriesForType(folder, type)) candidates.push_back(id);
        bool named = false;
        for (const auto& id : candidates) {
            if (isSendToEntry(id) || std::find(removed.begin(), removed.end(), id) != removed.end() ||
                !installed(folders, id))
                continue;
            apps.setEntries(ravloc::kDefaultApplications, type, {id});
            named = true;
            break;
        }
        if (!named && std::find(removed.begin(), removed.end(), sendToId) == removed.end()) {
            auto kept = removed;
            kept.push_back(sendToId);
            apps.setEntries(ravloc::kRemovedAssociations, type, kept);
        }
    }
    if (apps.text() == before) return 0;
    return saveProfileList(profile, apps, owner);
}

// Takes the Send To entry out of the removed associations that keepDefaults put it in.
int forgetRemovals(const std::string& profile, const std::string& sendToId, std::string& path) {
    path = profile + "/.config/mimeapps.list";
    ravloc::MimeApps apps;
    if (!apps.load(path)) return errno ? errno : EIO;
    const std::string before = apps.text();
    for (const char* type : kOfferedTypes) {
        auto removed = apps.entries(ravloc::kRemovedAssociations, type);
        const auto end = std::remove(removed.begin(), removed.end(), sendToId);
        if (end == removed.end()) continue;
        removed.erase(end, removed.end());
        apps.setEntries(ravloc::kRemovedAssociations, type, removed);
    }
    if (apps.text() == before) return 0;
    struct stat owner {};
    if (::lstat(profile.c_str(), &owner) != 0) return errno;
    return saveProfileList(profile, apps, owner);
}

}  // namespace

void UpdateDesktopDatabase(const std::string& folder, const struct stat* owner) {
    if (const std::string problem = ravloc::updateDesktopDatabase(folder); !problem.empty()) {
        ReportFailure(problem);
        return;
    }
    // The cache in another user's folder is theirs, like the entries beside it.
    if (owner && writesForAnother(*owner)) {
        const std::string cache = folder + "mimeinfo.cache";
        if (::lchown(cache.c_str(), owner->st_uid, owner->st_gid) != 0 && errno != ENOENT)
            ReportFailure("Could not give the desktop database", cache, ErrnoText(errno));
    }
}

std::string CSendToFolderEnumerator::GetProfilesRoot() const {
    const std::string home = m_install.target().home;
    if (home.empty()) {
        TZ_LOG_ERROR(kUnit, 2);
        ReportFailure(NoHomeText());
        return {};
    }
    LogInstallMessageF("User profile path = %s", home.c_str());
    std::error_code error;
    const fs::path parent = fs::weakly_canonical(fs::path(home) / "..", error);
    if (error) {
        TZ_LOG_ERROR(kUnit, plat::sys::errorFromErrno(error.value()));
        ReportFailure("Could not find the folder of the profiles above", home, ErrnoText(error.value()));
        return {};
    }
    std::string root = parent.string();
    if (root.back() != '/') root += '/';
    LogInstallMessageF("Profile root path = %s", root.c_str());
    return root;
}

bool CSendToFolderEnumerator::Enumerate() {
    // A stand-in home (the folder given as the root) is the one profile, even where HOME names
    // the same folder: its neighbours are nobody's profiles and stay untouched. Only the user's
    // own home has the profiles beside it.
    const plat::msi::Target& target = m_install.target();
    const std::string& home = target.home;
    if (!home.empty() && (target.standIn || home != plat::msi::userTarget().home)) {
        LogInstallMessageF("User profile path = %s", home.c_str());
        return processProfile(home);
    }
    const std::string root = GetProfilesRoot();
    if (root.empty()) return false;
    DIR* listing = ::opendir(root.c_str());
    if (!listing) {
        const int error = errno;
        TZ_LOG_ERROR(kUnit, plat::sys::errorFromErrno(error));
        ReportFailure("Could not list the profiles in", root, ErrnoText(error));
        return false;
    }
    std::vector<std::string> profiles;
    errno = 0;
    while (const dirent* entry = ::readdir(listing)) {
        const std::string name = entry->d_name;
        struct stat info {};
        if (name != "." && name != ".." &&
            ::fstatat(::dirfd(listing), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISDIR(info.st_mode))
            profiles.push_back(name);
    }
    const int error = errno;
    ::closedir(listing);
    if (error) {
        TZ_LOG_ERROR(kUnit, plat::sys::errorFromErrno(error));
        ReportFailure("Could not list the profiles in", root, ErrnoText(error));
        return false;
    }
    std::sort(profiles.begin(), profiles.end());
    for (const auto& name : profiles)
        if (!processProfile(root + name)) return false;
    return true;
}

bool CSendToFolderEnumerator::processProfile(const std::string& profile) {
    // Root writing into another user's profile does it as that user: a link the user swaps in
    // then leads only where they could write anyway.
    const auto done = RunAs(OtherOwner(profile), [this, &profile](std::string&) -> std::uint32_t {
        const std::string folder = profile + "/.local/share/applications/";
        std::error_code missing;
        if (!fs::is_directory(folder, missing)) {
            LogInstallMessageF("Folder %s not found.", folder.c_str());
            return 0;
        }
        if (!profileConfined(profile)) return 0;
        return ProcessFolder(folder, profile) ? 0 : 1;
    });
    return done != 1u;
}

CInstallSendTo::CInstallSendTo(const plat::msi::Context& install, SendToEntry entry, std::string exec)
    : CSendToFolderEnumerator(install), m_entry(std::move(entry)), m_exec(std::move(exec)) {}

bool CInstallSendTo::ProcessFolder(const std::string& folder, const std::string& profile) {
    const std::string path = folder + m_entry.name + ".desktop";
    LogInstallMessageF("Creating file %s", path.c_str());
    struct stat owner {};
    struct stat place {};
    int error = 0;
    std::string failed = path;
    if (::lstat(profile.c_str(), &owner) != 0) {
        error = errno;
        failed = profile;
    } else if (::stat(folder.c_str(), &place) != 0) {
        error = errno;
        failed = folder;
    } else if (place.st_uid != owner.st_uid) {
        // A folder the profile's owner does not own is no place for their entries.
        TZ_LOG_ERROR(kUnit, 5);
        ReportFailure("Did not write the Send To entry", path,
                      "the folder belongs to another user than the profile " + profile);
        return true;
    } else {
        error = writeOwnedFile(path, entryText(m_entry, m_exec), owner);
        if (!error)
            error = keepDefaults(profile, m_entry.name + ".desktop", systemDataFolders(m_install.target()), owner,
                                 failed);
    }
    if (error) {
        TZ_LOG_ERROR(kUnit, plat::sys::errorFromErrno(error));
        ReportFailure("Could not write the Send To entry", failed, ErrnoText(error));
        return true;
    }
    UpdateDesktopDatabase(folder, &owner);
    return true;
}

CUninstallSendTo::CUninstallSendTo(const plat::msi::Context& install, SendToEntry entry)
    : CSendToFolderEnumerator(install), m_entry(std::move(entry)) {}

bool CUninstallSendTo::ProcessFolder(const std::string& folder, const std::string& profile) {
    const std::string path = folder + m_entry.name + ".desktop";
    LogInstallMessageF("Removing file %s", path.c_str());
    std::string list;
    if (const int error = forgetRemovals(profile, m_entry.name + ".desktop", list)) {
        TZ_LOG_ERROR(kUnit, plat::sys::errorFromErrno(error));
        ReportFailure("Could not change the file associations", list, ErrnoText(error));
    }
    if (::unlink(path.c_str()) != 0) {
        if (errno != ENOENT) {
            const int error = errno;
            TZ_LOG_ERROR(kUnit, plat::sys::errorFromErrno(error));
            ReportFailure("Could not remove the Send To entry", path, ErrnoText(error));
        }
        return true;
    }
    struct stat owner {};
    UpdateDesktopDatabase(folder, ::stat(folder.c_str(), &owner) == 0 ? &owner : nullptr);
    return true;
}

std::uint32_t InstallSendTo(plat::msi::Context* install) {
    SetInstallHandle(install);
    LogInstallMessageF("> %s()", __func__);
    const std::string installed = GetInstallProperty("Installed");
    LogInstallMessageF("Property Installed=%s", installed.c_str());
    // A repair or change of an installed product keeps the entries; only a removal takes them.
    if (install->target().home.empty()) {
        TZ_LOG_ERROR(kUnit, 2);
        ReportFailure(NoHomeText());
    } else if (EqualsNoCase(install->property("REMOVE"), "ALL")) {
        LogInstallMessage("Uninstalling SendTo files...");
        for (const auto& entry : kEntries) CUninstallSendTo(*install, entry).Enumerate();
    } else {
        LogInstallMessage("Installing SendTo files...");
        // The commands are read from the home's associations, as its owner when root works for
        // another user (a line each: a desktop entry's Exec line holds no line end).
        std::string execs;
        RunAs(
            TargetOwner(install->target()),
            [install](std::string& answer) {
                for (const auto& entry : kEntries) answer += defaultExec(*install, entry.extension) + "\n";
                return 0u;
            },
            &execs);
        std::istringstream lines(execs);
        for (const auto& entry : kEntries) {
            std::string exec;
            std::getline(lines, exec);
            if (exec.empty()) {
                LogInstallMessageF("No program opens %s files: the Send To entry %s is not written.",
                                   entry.extension.c_str(), entry.name.c_str());
                ReportFailure("The Send To entry " + entry.name + " is not written: no program opens " +
                              entry.extension + " files in " + install->target().configHome +
                              "/mimeapps.list (associate one first)");
                continue;
            }
            CInstallSendTo(*install, entry, exec).Enumerate();
        }
    }
    LogInstallMessageF("< %s()", __func__);
    return 0;
}
