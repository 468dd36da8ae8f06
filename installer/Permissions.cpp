#include "installer/Permissions.h"

#include <acl/libacl.h>
#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <sys/acl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "installer/AsOwner.h"
#include "installer/CustomAction.h"
#include "installer/RavlocApi.h"
#include "installer/Settings.h"
#include "platform/msi/Context.h"
#include "platform/reg/Registry.h"
#include "platform/sys/Descriptor.h"

namespace {

using plat::sys::Descriptor;

const char* const kUnit = "Permissions";
constexpr unsigned long kNoneMapped = 1332;  // no such account or group
constexpr std::uint32_t kAccessDenied = 5;
constexpr std::uint32_t kBadPathname = 161;
constexpr unsigned long kFileNotFound = 2;
constexpr int kMaxDepth = 256;

struct Grant {
    gid_t users = 0;
    bool extra = false;
    gid_t extraGroup = 0;
};

bool groupId(const std::string& name, gid_t& gid) {
    const group* found = ::getgrnam(name.c_str());
    if (!found) return false;
    gid = found->gr_gid;
    return true;
}

struct AclHolder {
    acl_t acl;
    ~AclHolder() {
        if (acl) ::acl_free(acl);
    }
};

// The permissions of the entry with this tag (and group id, for a named group), made first when missing.
bool setEntry(acl_t& acl, acl_tag_t tag, const gid_t* gid, bool read, bool write, bool execute) {
    acl_entry_t entry = nullptr;
    bool found = false;
    for (int which = ACL_FIRST_ENTRY; ::acl_get_entry(acl, which, &entry) == 1; which = ACL_NEXT_ENTRY) {
        acl_tag_t entryTag;
        ::acl_get_tag_type(entry, &entryTag);
        if (entryTag != tag) continue;
        if (gid) {
            void* qualifier = ::acl_get_qualifier(entry);
            const bool same = qualifier && *static_cast<gid_t*>(qualifier) == *gid;
            ::acl_free(qualifier);
            if (!same) continue;
        }
        found = true;
        break;
    }
    if (!found && (::acl_create_entry(&acl, &entry) != 0 || ::acl_set_tag_type(entry, tag) != 0 ||
                   (gid && ::acl_set_qualifier(entry, gid) != 0)))
        return false;
    acl_permset_t permissions;
    if (::acl_get_permset(entry, &permissions) != 0) return false;
    ::acl_clear_perms(permissions);
    if (read) ::acl_add_perm(permissions, ACL_READ);
    if (write) ::acl_add_perm(permissions, ACL_WRITE);
    if (execute) ::acl_add_perm(permissions, ACL_EXECUTE);
    return ::acl_set_permset(entry, permissions) == 0;
}

// A folder's default ACL, which new files and folders below it inherit: the owner as now, the
// group read-write (and search), others at most read and search, and the further group.
unsigned long setDefaultAcl(int fd, mode_t mode, const Grant& grant) {
    AclHolder holder{::acl_init(5)};
    if (!holder.acl) return LastErrorFromErrno();
    const bool ok = setEntry(holder.acl, ACL_USER_OBJ, nullptr, true, true, true) &&
                    setEntry(holder.acl, ACL_GROUP_OBJ, nullptr, true, true, true) &&
                    setEntry(holder.acl, ACL_OTHER, nullptr, mode & S_IROTH, false, mode & S_IXOTH) &&
                    (!grant.extra || setEntry(holder.acl, ACL_GROUP, &grant.extraGroup, true, true, true)) &&
                    ::acl_calc_mask(&holder.acl) == 0;
    if (!ok) return LastErrorFromErrno();
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    if (::acl_set_file(self.c_str(), ACL_TYPE_DEFAULT, holder.acl) != 0) {
        // A file system without ACLs still has the group and setgid bits, enough without a further group.
        if (errno == ENOTSUP && !grant.extra) return 0;
        return LastErrorFromErrno();
    }
    return 0;
}

// The group entries of an access ACL that already has named entries, or gets one.
unsigned long setAccessAcl(int fd, const struct stat& info, const Grant& grant) {
    const bool folder = S_ISDIR(info.st_mode);
    AclHolder holder{::acl_get_fd(fd)};
    if (!holder.acl) return errno == ENOTSUP && !grant.extra ? 0 : LastErrorFromErrno();
    if (!grant.extra && ::acl_equiv_mode(holder.acl, nullptr) == 0) return 0;
    const bool ownerExecutes = info.st_mode & S_IXUSR;
    const bool ok =
        setEntry(holder.acl, ACL_GROUP_OBJ, nullptr, true, true, folder) &&
        setEntry(holder.acl, ACL_OTHER, nullptr, info.st_mode & S_IROTH, false, info.st_mode & S_IXOTH) &&
        (!grant.extra ||
         setEntry(holder.acl, ACL_GROUP, &grant.extraGroup, true, true, folder || ownerExecutes)) &&
        ::acl_calc_mask(&holder.acl) == 0;
    if (!ok || ::acl_set_fd(fd, holder.acl) != 0) return LastErrorFromErrno();
    return 0;
}

unsigned long grantNode(int fd, const struct stat& info, const Grant& grant, bool inherit) {
    const bool folder = S_ISDIR(info.st_mode);
    mode_t mode = (info.st_mode & 07777 & ~S_IWOTH) | S_IRGRP | S_IWGRP;
    // A file opened to every user runs with nobody's rights: a set-user or set-group bit kept
    // through the change of group would run it with the users group's (or, for the file of a
    // user whose settings name the group, with any group's).
    if (!folder) mode &= ~(S_ISUID | S_ISGID);
    if (folder) mode |= S_IXGRP | S_ISGID;
    if (::fchown(fd, static_cast<uid_t>(-1), grant.users) != 0 || ::fchmod(fd, mode) != 0)
        return LastErrorFromErrno();
    struct stat now = info;
    now.st_mode = (info.st_mode & S_IFMT) | mode;
    if (const unsigned long error = setAccessAcl(fd, now, grant)) return error;
    return folder && inherit ? setDefaultAcl(fd, mode, grant) : 0;
}

// A file with more than one hard link: its other names may lie outside the folder being
// opened, and a change of its mode or group would reach them too.
bool sharedFile(const struct stat& info) {
    return !S_ISDIR(info.st_mode) && info.st_nlink > 1;
}

std::string SharedFileText(const std::string& path, const struct stat& info) {
    return "Did not give the users access to " + path + ": it has " + std::to_string(info.st_nlink) +
           " hard links, and a change would reach its other names, which may lie elsewhere";
}

// Walks below an open folder through descriptors, never following a link, so that an entry
// swapped for a link while the walk runs is not changed through it. Files with more than one
// hard link are left as they are and named in `shared`.
unsigned long grantTree(int fd, const struct stat& info, const Grant& grant, int depth, const std::string& path,
                        std::vector<std::string>& shared) {
    if (sharedFile(info)) {
        shared.push_back(SharedFileText(path, info));
        return 0;
    }
    if (const unsigned long error = grantNode(fd, info, grant, true)) return error;
    if (!S_ISDIR(info.st_mode)) return 0;
    if (depth >= kMaxDepth) return 206;  // the file name or extension is too long
    DIR* listing = ::fdopendir(::dup(fd));
    if (!listing) return LastErrorFromErrno();
    unsigned long error = 0;
    while (!error) {
        errno = 0;
        const dirent* entry = ::readdir(listing);
        if (!entry) {
            if (errno) error = LastErrorFromErrno();
            break;
        }
        const std::string name = entry->d_name;
        struct stat seen {};
        if (name == "." || name == ".." || ::fstatat(fd, name.c_str(), &seen, AT_SYMLINK_NOFOLLOW) != 0 ||
            !(S_ISDIR(seen.st_mode) || S_ISREG(seen.st_mode)))
            continue;
        const int child = ::openat(fd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        struct stat opened {};
        if (child < 0) {
            error = LastErrorFromErrno();
        } else if (::fstat(child, &opened) != 0 || opened.st_ino != seen.st_ino ||
                   opened.st_dev != seen.st_dev) {
            error = 5;  // the entry changed under the walk
        } else {
            error = grantTree(child, opened, grant, depth + 1, path + "/" + name, shared);
        }
        if (child >= 0) ::close(child);
    }
    ::closedir(listing);
    return error;
}

std::string UsersGroupName() {
    return RavlocSetting("UsersGroup", "users");
}

std::string NoUsersGroupText(const std::string& name) {
    return "No group \"" + name +
           "\" (the users group, machine setting UsersGroup) in the group database: nothing is changed";
}

// The text that refuses `path` because `part` of it (the path itself, or a folder on its way) is a
// symbolic link.
std::string LinkRefusedText(const std::string& path, const std::string& part) {
    return "Did not give the users access to " + path + ": " + (part == path ? "it" : part) +
           " is a symbolic link, which the action does not follow";
}

// Opens the absolute, link-free `path` (as ReachedPath gives it) one name at a time from the
// root of the file system, following no link, so that what opens is the place the path named
// when it was checked: a folder of it that a link has taken the place of since (ELOOP), or that
// is no longer a folder (ENOTDIR), stops the walk. The last name may be a file. Root changes
// another user's folders through the descriptor this gives, never by path again. -1 with errno
// set and `part` the path up to the name that failed.
int openWithoutLinks(const std::string& path, std::string& part) {
    std::vector<std::string> names;
    for (std::size_t start = 0; start <= path.size();) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        if (end > start) names.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    part = "/";
    if (path.empty() || path[0] != '/') {
        errno = EINVAL;
        return -1;
    }
    if (names.empty()) return ::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    int at = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
    for (std::size_t i = 0; at >= 0 && i < names.size(); ++i) {
        const std::string& name = names[i];
        part += (i ? "/" : "") + name;
        if (name == "." || name == "..") {
            ::close(at);
            errno = EINVAL;
            return -1;
        }
        // The folders on the way are only passed through (no right to read them is needed); the
        // last one is opened to be changed.
        const bool last = i + 1 == names.size();
        const int flags = last ? O_RDONLY | O_NONBLOCK : O_PATH | O_DIRECTORY;
        const int next = ::openat(at, name.c_str(), flags | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0) {
            const int error = errno;
            struct stat info {};
            const bool link =
                ::fstatat(at, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(info.st_mode);
            ::close(at);
            errno = link ? ELOOP : error;
            return -1;
        }
        ::close(at);
        at = next;
    }
    return at;
}

// Gives the users the machine settings' folder (`entry` empty), open as `folder`, or its file
// `entry`, opened from the folder without following a link; a journal file that is missing is
// passed over, the database (`required`) is not. 0, or the error with the text that tells it.
unsigned long grantSettingsEntry(int folder, const std::string& entry, bool required,
                                 const std::string& folderPath, const Grant& grant, std::string& failure) {
    const std::string path = entry.empty() ? folderPath : folderPath + "/" + entry;
    const Descriptor fd(
        entry.empty() ? ::dup(folder)
                      : ::openat(folder, entry.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat info {};
    if (fd.get() < 0 && errno == ENOENT && !required && !entry.empty()) return 0;
    if (fd.get() < 0 && errno == ELOOP) {
        failure = LinkRefusedText(path, path);
        return kAccessDenied;
    }
    if (fd.get() < 0 || ::fstat(fd.get(), &info) != 0) {
        const unsigned long error = LastErrorFromErrno();
        failure = "Could not give the users access to " + path + ": " + WindowsErrorText(error);
        return error;
    }
    if (entry.empty() ? !S_ISDIR(info.st_mode) : !S_ISREG(info.st_mode)) {
        failure = "Did not give the users access to " + path + ": it is not a " +
                  (entry.empty() ? "folder" : "file");
        return kAccessDenied;
    }
    if (sharedFile(info)) {
        failure = SharedFileText(path, info);
        return kAccessDenied;
    }
    const unsigned long error = grantNode(fd.get(), info, grant, true);
    if (error) failure = "Could not give the users access to " + path + ": " + WindowsErrorText(error);
    return error;
}

}  // namespace

std::uint32_t ApplyACLsToDirectory(const std::string& folder, const std::string& group) {
    LogInstallMessageF("> %s(%s)", __func__, folder.c_str());
    std::string part;
    const int fd = openWithoutLinks(folder, part);
    struct stat info {};
    if (fd < 0 || ::fstat(fd, &info) != 0) {
        const int posix = errno;
        const unsigned long error = posix == ELOOP ? kAccessDenied : LastErrorFromErrno();
        TZ_LOG_ERROR(kUnit, error);
        if (posix == ELOOP)
            ReportFailure(LinkRefusedText(folder, part));
        else
            ReportFailure("Could not open the folder", folder, ErrnoText(posix));
        if (fd >= 0) ::close(fd);
        return error;
    }
    Grant grant;
    unsigned long error = 0;
    const std::string users = UsersGroupName();
    if (!groupId(users, grant.users)) {
        error = kNoneMapped;
        TZ_LOG_ERROR(kUnit, error);
        ReportFailure(NoUsersGroupText(users));
    } else if (!group.empty()) {
        LogInstallMessage("Adding group");
        grant.extra = groupId(group, grant.extraGroup);
        if (!grant.extra) {
            error = kNoneMapped;
            TZ_LOG_ERROR(kUnit, error);
            ReportFailure("No group \"" + group + "\" in the group database: " + folder +
                          " is left as it was");
        }
    }
    if (!error) {
        std::vector<std::string> shared;
        error = grantTree(fd, info, grant, 0, folder, shared);
        if (error) {
            TZ_LOG_ERROR(kUnit, error);
            ReportFailure("Could not give the users access to", folder + " (or a file below it)",
                          WindowsErrorText(error));
        } else if (!shared.empty()) {
            error = kAccessDenied;
            TZ_LOG_ERROR(kUnit, error);
            for (const std::string& text : shared) ReportFailure(text);
        }
    }
    ::close(fd);
    if (!error) LogInstallMessageF("< %s()", __func__);
    return error;
}

std::uint32_t SetKeySecurity(const std::string& keyPath) {
    LogInstallMessageF("> %s(%s)", __func__, keyPath.c_str());
    // The machine settings are those of the installation's data folder; they are opened only when
    // they exist, never made here.
    const std::string hive = plat::reg::hivePath(plat::reg::Hive::LocalMachine);
    const plat::msi::Context* install = InstallHandle();
    const std::string expected = install && !install->target().dataHome.empty()
                                     ? install->target().dataHome + "/tessaly/machine.db"
                                     : std::string();
    if (expected.empty() ||
        std::filesystem::path(hive).lexically_normal() != std::filesystem::path(expected).lexically_normal()) {
        TZ_LOG_ERROR(kUnit, kAccessDenied);
        ReportFailure("The machine settings of this process (" + hive +
                      ") are not those of the installation's folders (" +
                      (expected.empty() ? std::string("none") : expected) + "): nothing is changed");
        return kAccessDenied;
    }
    // The settings are opened, and the users' group read from them, as the home's owner when root
    // works for another user; what needs root (the change of group) is done through descriptors.
    std::string users;
    const auto opened = RunAs(
        TargetOwner(install->target()),
        [&keyPath, &hive](std::string& answer) -> std::uint32_t {
            // Opening the database makes its journal files beside whatever it reaches: a link is
            // refused before anything is opened, and named when one took a file's place since.
            if (const std::string text = MachineSettingsLinkText(); !text.empty()) {
                TZ_LOG_ERROR(kUnit, kAccessDenied);
                ReportFailure("Did not open the machine settings key \"" + keyPath + "\" in " + text);
                return kAccessDenied;
            }
            struct stat present {};
            if (::lstat(hive.c_str(), &present) != 0) {
                const int posix = errno;
                TZ_LOG_ERROR(kUnit, kFileNotFound);
                ReportFailure("Could not open the machine settings key \"" + keyPath + "\" in", hive,
                              posix == ENOENT ? "there are no machine settings yet" : ErrnoText(posix));
                return kFileNotFound;
            }
            plat::reg::Key key;
            if (const auto status = plat::reg::Key::root(plat::reg::Hive::LocalMachine)
                                        .open(keyPath, plat::reg::kAllAccess, key);
                status != plat::reg::kSuccess) {
                if (const std::string text = MachineSettingsLinkText(); !text.empty()) {
                    TZ_LOG_ERROR(kUnit, kAccessDenied);
                    ReportFailure("Did not open the machine settings key \"" + keyPath + "\" in " + text);
                    return kAccessDenied;
                }
                TZ_LOG_ERROR(kUnit, status);
                ReportFailure("Could not open the machine settings key \"" + keyPath + "\" in", hive,
                              WindowsErrorText(status));
                return static_cast<std::uint32_t>(status);
            }
            answer = UsersGroupName();
            return 0;
        },
        &users);
    if (!opened) return kAccessDenied;
    if (*opened) return *opened;
    Grant grant;
    if (!groupId(users, grant.users)) {
        TZ_LOG_ERROR(kUnit, kNoneMapped);
        ReportFailure(NoUsersGroupText(users));
        return kNoneMapped;
    }
    // Every user who changes a setting writes the database, its journal files and, to make them,
    // the folder that holds them. The folder is opened as the path reaches it now, checked to lie
    // inside the folder that confines it, with no link on the way; the files from it.
    const std::string folder = std::filesystem::path(hive).parent_path().string();
    const std::string base = MachineSettingsBase();
    const std::string reached = ReachedPath(folder);
    const std::string baseReached = ReachedPath(base);
    if (reached.empty() || baseReached.empty() || !LiesWithin(reached, baseReached)) {
        TZ_LOG_ERROR(kUnit, kAccessDenied);
        const std::string text = LeadsOutText(folder, base);
        ReportFailure("Did not give the users access to the machine settings in " +
                      (text.empty() ? folder + ": it changed while the action ran" : text));
        return kAccessDenied;
    }
    std::string part;
    const Descriptor folderFd(openWithoutLinks(reached, part));
    if (folderFd.get() < 0) {
        const int posix = errno;
        const unsigned long error = posix == ELOOP ? kAccessDenied : LastErrorFromErrno();
        TZ_LOG_ERROR(kUnit, error);
        if (posix == ELOOP)
            ReportFailure(LinkRefusedText(folder, part));
        else
            ReportFailure("Could not give the users access to", folder, ErrnoText(posix));
        return error;
    }
    const std::string name = std::filesystem::path(hive).filename().string();
    for (const std::string& entry : {std::string(), name, name + "-wal", name + "-shm"}) {
        std::string failure;
        if (const unsigned long error =
                grantSettingsEntry(folderFd.get(), entry, entry == name, folder, grant, failure)) {
            TZ_LOG_ERROR(kUnit, error);
            ReportFailure(failure);
            return error;
        }
    }
    LogInstallMessageF("< %s()", __func__);
    return 0;
}

std::uint32_t DirGrantAccessToAllUsers(plat::msi::Context* install) {
    SetInstallHandle(install);
    LogInstallMessageF("> %s()", __func__);
    LogInstallMessage("Fetching directory from 'CustomActionData' property.");
    const auto items = SplitParameters(GetInstallProperty("CustomActionData"));
    if (items.size() != 1 && items.size() != 2) {
        LogInstallMessageF("TZ_ERROR: Incorrect number of parameters, 1 or 2 expected, %d extracted.",
                           static_cast<int>(items.size()));
        ReportFailure("DirGrantAccessToAllUsers takes CustomActionData=FOLDER or FOLDER?GROUP; " +
                      std::to_string(items.size()) + " items given");
        return 0;
    }
    const std::string& folder = items[0];
    const std::string group = items.size() == 2 ? items[1] : std::string();
    LogInstallMessageF("Directory = %s", folder.c_str());
    LogInstallMessageF("Group = %s", group.c_str());
    // Only a folder inside the installation's home (or root) itself, its links followed, is opened
    // to the users: not one that a link of the home leads to, nor an XDG folder given elsewhere.
    std::string reached;
    if (!InsideTarget(folder, reached, true)) {
        const std::uint32_t error = reached.empty() ? kBadPathname : kAccessDenied;
        TZ_LOG_ERROR(kUnit, error);
        ReportFailure(OutsideTargetText(__func__, folder, true));
        ShowFailureBox();
        LogInstallMessageF("< %s()", __func__);
        return error;
    }
    const std::uint32_t result = ApplyACLsToDirectory(reached, group);
    if (result) ShowFailureBox();
    LogInstallMessageF("< %s()", __func__);
    return result;
}

std::uint32_t RegGrantAccessToAllUsers(plat::msi::Context* install) {
    SetInstallHandle(install);
    LogInstallMessageF("> %s()", __func__);
    LogInstallMessage("Fetching directory from 'CustomActionData' property.");
    std::string keyPath;
    if (const std::uint32_t error = GetInstallPropertyLimited("CustomActionData", 260, keyPath)) {
        TZ_LOG_ERROR(kUnit, error);
        ReportFailure("RegGrantAccessToAllUsers takes CustomActionData=KEY PATH of at most 259 characters");
        return error;
    }
    LogInstallMessageF("'CustomActionData' = %s", keyPath.c_str());
    // A failure shows the box and is reported, but does not stop the installation.
    if (SetKeySecurity(keyPath)) ShowFailureBox();
    LogInstallMessageF("< %s()", __func__);
    return 0;
}
