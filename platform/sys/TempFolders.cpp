#include "platform/sys/TempFolders.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <system_error>

#include "platform/sys/KnownFolders.h"

namespace plat::sys {
namespace {

constexpr const char* kRunPrefix = "run-";
// Another process may remove the user's folder, found empty, between our making it and making
// our own folder inside: a few tries outlast any such race.
constexpr int kMakeTries = 4;

struct ProcessFolder {
    std::mutex mutex;
    std::string root;    // the temporary folder it was made in
    std::string path;    // with a trailing '/'; empty when none
    int lock = -1;       // the folder, opened and locked while the process lives
    pid_t owner = 0;     // the process that made it (a forked child makes its own)
    bool exitHook = false;
    bool standIn = false;  // made beside the user's folder, which could not be used
    std::string note;      // why the user's folder was not used, or why no folder could be made
};

ProcessFolder& state() {
    static ProcessFolder* folder = new ProcessFolder();  // outlives every static object's exit
    return *folder;
}

std::string userFolderIn(const std::string& root) {
    return root + "/tessaly-" + std::to_string(::geteuid());
}

// The names of the stand-in folders a process makes in the temporary folder itself when the
// user's folder there is another user's: "tessaly-<user id>-run-<process id>-<random>".
std::string standInPrefix() {
    return "tessaly-" + std::to_string(::geteuid()) + "-" + kRunPrefix;
}

std::string errorText(int error) {
    return std::strerror(error);
}

// Makes the folder private to the user as makePrivateFolder does; gives why it is not, or empty.
std::string makePrivate(const std::string& folder) {
    if (folder.empty()) return "no folder was named";
    std::string path = folder;
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    // Made with mode 0700 in one step, so that there is no moment at which others may enter.
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return errorText(errno);
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return errorText(errno);
    if (!S_ISDIR(info.st_mode)) return "it is not a folder";
    if (info.st_uid != ::geteuid()) return "it belongs to another user (user id " + std::to_string(info.st_uid) + ")";
    if ((info.st_mode & 07777) != 0700 && ::chmod(path.c_str(), 0700) != 0)
        return "others may enter it, and its mode cannot be changed: " + errorText(errno);
    return {};
}

bool isPrivateFolder(const std::string& folder) {
    struct stat info {};
    return ::lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() &&
           (info.st_mode & 07777) == 0700;
}

void removeTree(const std::string& folder) {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);  // links inside are removed, never followed
}

bool processAlive(long pid) {
    return pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM);
}

// "<prefix><digits>-<anything>": the process id, or 0 when the name is not of that form.
long runFolderProcess(const std::string& name, const std::string& prefix) {
    if (name.rfind(prefix, 0) != 0) return 0;
    std::size_t i = prefix.size();
    long pid = 0;
    const std::size_t digits = i;
    for (; i < name.size() && name[i] >= '0' && name[i] <= '9' && i - digits < 10; ++i)
        pid = pid * 10 + (name[i] - '0');
    return i > digits && i < name.size() && name[i] == '-' ? pid : 0;
}

// Drops the folder this process holds: removed with its contents when `remove`, and only by the
// process that made it.
void release(ProcessFolder& s, bool remove) {
    if (!s.path.empty() && s.owner == ::getpid() && remove) {
        removeTree(s.path);
        // The user's folder goes only when no other process has a folder there; a stand-in's
        // neighbour of that name is not this user's to remove.
        if (!s.standIn) ::rmdir(userFolderIn(s.root).c_str());
    }
    if (s.lock >= 0) ::close(s.lock);
    s.lock = -1;
    s.path.clear();
    s.root.clear();
}

void removeAtExit() {
    removeProcessTempFolder();
}

}  // namespace

bool makePrivateFolder(const std::string& folder) {
    return makePrivate(folder).empty();
}

namespace {

// Makes, opens and locks a new folder from the mkdtemp pattern; the folder with a trailing '/',
// or empty with errno set.
std::string makeLockedFolder(ProcessFolder& s, std::string pattern) {
    if (::mkdtemp(pattern.data()) == nullptr) return {};
    const int lock = ::open(pattern.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (lock < 0 || ::flock(lock, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        if (lock >= 0) ::close(lock);
        ::rmdir(pattern.c_str());
        errno = error;
        return {};
    }
    s.path = pattern + "/";
    s.lock = lock;
    s.owner = ::getpid();
    if (!s.exitHook) s.exitHook = std::atexit(removeAtExit) == 0;
    return s.path;
}

}  // namespace

std::string processTempFolder() {
    ProcessFolder& s = state();
    std::lock_guard<std::mutex> guard(s.mutex);
    const std::string root = knownFolder(KnownFolder::Temp);
    if (root.empty()) {
        s.note = "there is no temporary folder";
        return {};
    }
    if (!s.path.empty() && s.root == root && s.owner == ::getpid() && isPrivateFolder(s.path)) return s.path;
    // Made elsewhere, gone, or the parent's (after a fork): this process makes its own.
    release(s, s.root != root);
    s.root = root;
    s.standIn = false;
    s.note.clear();
    const std::string user = userFolderIn(root);
    const std::string pid = std::to_string(::getpid());
    std::string problem;
    for (int attempt = 0; attempt < kMakeTries; ++attempt) {
        problem = makePrivate(user);
        if (!problem.empty()) break;
        const std::string made = makeLockedFolder(s, user + "/" + kRunPrefix + pid + "-XXXXXX");
        if (!made.empty()) return made;
        const int error = errno;
        problem = errorText(error);
        if (error != ENOENT) break;  // the user's folder went meanwhile: another try
    }
    // The user's folder cannot be used (another user may have made it first, in a temporary
    // folder every user writes to): a private folder of the process's own beside it serves.
    const std::string made = makeLockedFolder(s, root + "/" + standInPrefix() + pid + "-XXXXXX");
    if (!made.empty()) {
        s.standIn = true;
        s.note = "The temporary folder " + user + " is not used (" + problem + "); this process uses " + made;
        return made;
    }
    s.note = "No private temporary folder can be made: " + user + " cannot be used (" + problem +
             "), nor can a folder be made in " + root + " (" + errorText(errno) + ")";
    s.root.clear();
    return {};
}

std::string tempFolderNote() {
    ProcessFolder& s = state();
    std::lock_guard<std::mutex> guard(s.mutex);
    return s.note;
}

void removeProcessTempFolder() {
    ProcessFolder& s = state();
    std::lock_guard<std::mutex> guard(s.mutex);
    release(s, true);
}

namespace {

// Removes the folders named "<prefix><process id>-..." in the folder whose process is gone and
// whose lock no process holds, leaving this process's own.
int removeStaleIn(const std::string& folder, const std::string& prefix, const std::string& own) {
    int removed = 0;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        const long pid = runFolderProcess(name, prefix);
        const std::string path = folder + "/" + name;
        if (pid == 0 || path + "/" == own || processAlive(pid)) continue;
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid())
            continue;
        // A process that is gone holds no lock; one that holds it lives on (in another process
        // namespace, where its number means another process).
        const int lock = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (lock < 0) continue;
        if (::flock(lock, LOCK_EX | LOCK_NB) == 0) {
            removeTree(path);
            ++removed;
        }
        ::close(lock);
    }
    return removed;
}

}  // namespace

int removeStaleTempFolders() {
    const std::string root = knownFolder(KnownFolder::Temp);
    if (root.empty()) return 0;
    std::string own;
    {
        ProcessFolder& s = state();
        std::lock_guard<std::mutex> guard(s.mutex);
        own = s.path;
    }
    // Stand-ins in the temporary folder itself, and the folders in the user's folder: only in
    // the user's own private folder; a folder of that name that another user made, or a link,
    // is left alone.
    int removed = removeStaleIn(root, standInPrefix(), own);
    const std::string user = userFolderIn(root);
    if (isPrivateFolder(user)) removed += removeStaleIn(user, kRunPrefix, own);
    return removed;
}

}  // namespace plat::sys
