#include "installer/SendTo.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "installer/CustomAction.h"
#include "installer/Freedesktop.h"
#include "installer/RavlocApi.h"
#include "platform/msi/Context.h"

namespace fs = std::filesystem;

namespace {

const char* const kUnit = "SendTo";

const SendToEntry kEntries[] = {
    {"Quillan as Document", ".vzz"},
    {"Quillan as Pleading", ".vzy"},
    {"Quillan as Research", ".qrbsar"},
};

std::string entryText(const SendToEntry& entry, const std::string& exec) {
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=" +
           entry.name +
           "\n"
           "NoDisplay=true\n"
           "MimeType=application/octet-stream;\n"
           "Exec=" +
           exec + "\n";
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

// Writes the entry through a new file beside it, owned by the profile's owner, then renames it
// into place: an existing file or link of that name is replaced, never written through.
unsigned long writeEntry(const std::string& path, const std::string& text, const struct stat& owner) {
    std::string temporary = path + ".XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) return LastErrorFromErrno();
    unsigned long error = 0;
    if (::write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size()) ||
        ::fchown(fd, owner.st_uid, owner.st_gid) != 0 || ::fchmod(fd, 0644) != 0)
        error = LastErrorFromErrno();
    ::close(fd);
    if (!error && ::rename(temporary.c_str(), path.c_str()) != 0) error = LastErrorFromErrno();
    if (error) ::unlink(temporary.c_str());
    return error;
}

}  // namespace

std::string CSendToFolderEnumerator::GetProfilesRoot() const {
    const std::string home = m_install.target().home;
    if (home.empty()) {
        TZ_LOG_ERROR(kUnit, 2);
        return {};
    }
    LogInstallMessageF("User profile path = %s", home.c_str());
    std::error_code error;
    const fs::path parent = fs::weakly_canonical(fs::path(home) / "..", error);
    if (error) {
        TZ_LOG_ERROR(kUnit, error.value());
        return {};
    }
    std::string root = parent.string();
    if (root.back() != '/') root += '/';
    LogInstallMessageF("Profile root path = %s", root.c_str());
    return root;
}

bool CSendToFolderEnumerator::Enumerate() {
    const std::string root = GetProfilesRoot();
    if (root.empty()) return false;
    DIR* listing = ::opendir(root.c_str());
    if (!listing) {
        TZ_LOG_ERROR(kUnit, LastErrorFromErrno());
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
    const unsigned long error = errno ? LastErrorFromErrno() : 0;
    ::closedir(listing);
    if (error) {
        TZ_LOG_ERROR(kUnit, error);
        return false;
    }
    std::sort(profiles.begin(), profiles.end());
    for (const auto& name : profiles) {
        const std::string folder = root + name + "/.local/share/applications/";
        std::error_code missing;
        if (!fs::is_directory(folder, missing)) {
            LogInstallMessageF("Folder %s not found.", folder.c_str());
            continue;
        }
        if (!ProcessFolder(folder, root + name)) return false;
    }
    return true;
}

CInstallSendTo::CInstallSendTo(const plat::msi::Context& install, SendToEntry entry, std::string exec)
    : CSendToFolderEnumerator(install), m_entry(std::move(entry)), m_exec(std::move(exec)) {}

bool CInstallSendTo::ProcessFolder(const std::string& folder, const std::string& profile) {
    const std::string path = folder + m_entry.name + ".desktop";
    LogInstallMessageF("Creating file %s", path.c_str());
    struct stat owner {};
    struct stat place {};
    unsigned long error = 0;
    if (::lstat(profile.c_str(), &owner) != 0 || ::stat(folder.c_str(), &place) != 0)
        error = LastErrorFromErrno();
    else if (place.st_uid != owner.st_uid)
        error = 5;  // a folder the profile's owner does not own is no place for their entries
    else
        error = writeEntry(path, entryText(m_entry, m_exec), owner);
    if (error) TZ_LOG_ERROR(kUnit, error);
    return true;
}

CUninstallSendTo::CUninstallSendTo(const plat::msi::Context& install, SendToEntry entry)
    : CSendToFolderEnumerator(install), m_entry(std::move(entry)) {}

bool CUninstallSendTo::ProcessFolder(const std::string& folder, const std::string&) {
    const std::string path = folder + m_entry.name + ".desktop";
    LogInstallMessageF("Removing file %s", path.c_str());
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) TZ_LOG_ERROR(kUnit, LastErrorFromErrno());
    return true;
}

std::uint32_t InstallSendTo(plat::msi::Context* install) {
    SetInstallHandle(install);
    LogInstallMessageF("> %s()", __func__);
    const std::string installed = GetInstallProperty("Installed");
    LogInstallMessageF("Property Installed=%s", installed.c_str());
    // A repair or change of an installed product keeps the entries; only a removal takes them.
    if (EqualsNoCase(install->property("REMOVE"), "ALL")) {
        LogInstallMessage("Uninstalling SendTo files...");
        for (const auto& entry : kEntries) CUninstallSendTo(*install, entry).Enumerate();
    } else {
        LogInstallMessage("Installing SendTo files...");
        for (const auto& entry : kEntries) {
            const std::string exec = defaultExec(*install, entry.extension);
            if (exec.empty()) {
                LogInstallMessageF("No program opens %s files: the Send To entry %s is not written.",
                                   entry.extension.c_str(), entry.name.c_str());
                continue;
            }
            CInstallSendTo(*install, entry, exec).Enumerate();
        }
    }
    LogInstallMessageF("< %s()", __func__);
    return 0;
}
