#include "platform/sys/TempFolders.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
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
};

ProcessFolder& state() {
    static ProcessFolder* folder = new ProcessFolder();  // outlives every static object's exit
    return *folder;
}

std::string userFolderIn(const std::string& root) {
    return root + "/tessaly-" + std::to_string(::geteuid());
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

// "run-<digits>-<anything>": the process id, or 0 when the name is not of that form.
long runFolderProcess(const std::string& name) {
    if (name.rfind(kRunPrefix, 0) != 0) return 0;
    std::size_t i = std::char_traits<char>::length(kRunPrefix);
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
        ::rmdir(userFolderIn(s.root).c_str());  // only when no other process has a folder there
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
    if (folder.empty()) return false;
    std::string path = folder;
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    // Made with mode 0700 in one step, so that there is no moment at which others may enter.
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid())
        return false;
    return (info.st_mode & 07777) == 0700 || ::chmod(path.c_str(), 0700) == 0;
}

std::string processTempFolder() {
    ProcessFolder& s = state();
    std::lock_guard<std::mutex> guard(s.mutex);
    const std::string root = knownFolder(KnownFolder::Temp);
    if (root.empty()) return {};
    if (!s.path.empty() && s.root == root && s.owner == ::getpid() && isPrivateFolder(s.path)) return s.path;
    // Made elsewhere, gone, or the parent's (after a fork): this process makes its own.
    release(s, s.root != root);
    for (int attempt = 0; attempt < kMakeTries; ++attempt) {
        const std::string user = userFolderIn(root);
        if (!makePrivateFolder(user)) return {};
        std::string pattern = user + "/" + kRunPrefix + std::to_string(::getpid()) + "-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr) {
            if (errno == ENOENT) continue;
            return {};
        }
        const int lock = ::open(pattern.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (lock < 0 || ::flock(lock, LOCK_EX | LOCK_NB) != 0) {
            if (lock >= 0) ::close(lock);
            ::rmdir(pattern.c_str());
            return {};
        }
        s.root = root;
        s.path = pattern + "/";
        s.lock = lock;
        s.owner = ::getpid();
        if (!s.exitHook) s.exitHook = std::atexit(removeAtExit) == 0;
        return s.path;
    }
    return {};
}

void removeProcessTempFolder() {
    ProcessFolder& s = state();
    std::lock_guard<std::mutex> guard(s.mutex);
    release(s, true);
}

int removeStaleTempFolders() {
    const std::string root = knownFolder(KnownFolder::Temp);
    if (root.empty()) return 0;
    const std::string user = userFolderIn(root);
    // Only inside the user's own private folder: a folder of that name that another user made,
    // or a link, is left alone.
    if (!isPrivateFolder(user)) return 0;
    std::string own;
    {
        ProcessFolder& s = state();
        std::lock_guard<std::mutex> guard(s.mutex);
        own = s.path;
    }
    int removed = 0;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(user, error)) {
        const std::string name = entry.path().filename().string();
        const long pid = runFolderProcess(name);
        const std::string folder = user + "/" + name;
        if (pid == 0 || folder + "/" == own || processAlive(pid)) continue;
        struct stat info {};
        if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid())
            continue;
        // A process that is gone holds no lock; one that holds it lives on (in another process
        // namespace, where its number means another process).
        const int lock = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (lock < 0) continue;
        if (::flock(lock, LOCK_EX | LOCK_NB) == 0) {
            removeTree(folder);
            ++removed;
        }
        ::close(lock);
    }
    return removed;
}

}  // namespace plat::sys
