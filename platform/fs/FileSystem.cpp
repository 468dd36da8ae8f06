#include "platform/fs/FileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <memory>

#include "platform/fs/File.h"
#include "platform/fs/FolderListing.h"
#include "platform/sys/Descriptor.h"
#include "platform/text/CharClass.h"
#include "platform/text/Cp1252.h"

namespace plat::fs {
namespace {

bool isDriveName(const std::string& name) {
    return name.size() >= 2 && name[1] == ':' &&
           ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'));
}

bool isUncName(const std::string& name) {
    return name.size() >= 2 && name[0] == '\\' && name[1] == '\\';
}

bool hostExists(const std::string& host) {
    struct stat st;
    return ::lstat(host.c_str(), &st) == 0;
}

// Names of a host folder (UTF-8), sorted so that a case-insensitive match is stable.
std::vector<std::string> folderNames(const std::string& hostFolder) {
    std::vector<std::string> names;
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(hostFolder.empty() ? "." : hostFolder.c_str()),
                                            &::closedir);
    if (!dir) return names;
    while (const dirent* entry = ::readdir(dir.get())) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

using plat::sys::Descriptor;

// Appends each part of a '/'-separated host path, taking an existing name of another letter
// case when the exact part is missing; the rest stays as given after a part that matches
// nothing. The walk holds the folder reached so far open, so each level costs one lookup
// whatever the depth, and a folder is listed only where a part is missing (once per call, or
// once while a FolderListingCache is held).
std::string resolveCaseInsensitively(const std::string& path) {
    // A longer path reaches nothing through the host's calls: it is left to fail where it is used.
    if (path.size() >= PATH_MAX) return path;
    // Most missing names lie in a folder that exists as named (a file about to be created): the
    // host then reaches that folder in one call, every part of it kept as given, and only the
    // last part is looked up. Otherwise the walk starts at the top.
    std::string result;
    std::size_t pos = 0;
    Descriptor folder(-1);
    const std::size_t slash = path.find_last_of('/');
    if (slash != std::string::npos && slash > 0) {
        folder.reset(::open(path.substr(0, slash).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        result = path.substr(0, slash + 1);
        pos = slash + 1;
    }
    if (folder.get() < 0) {
        const bool absolute = path[0] == '/';
        result.assign(absolute ? 1 : 0, '/');
        pos = absolute ? 1 : 0;
        folder.reset(::open(absolute ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
    }
    bool matching = folder.get() >= 0;
    while (pos <= path.size()) {
        std::size_t end = path.find('/', pos);
        if (end == std::string::npos) end = path.size();
        std::string part = path.substr(pos, end - pos);
        struct stat st;
        if (matching && !part.empty() && part != "." && part != ".." &&
            ::fstatat(folder.get(), part.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            // No file system entry has a longer name than NAME_MAX.
            const auto match = part.size() > NAME_MAX
                                   ? std::nullopt
                                   : listing::findNoCase(result, folder.get(), text::utf8ToCp1252(part));
            if (match)
                part = *match;
            else
                matching = false;
        }
        result += part;
        if (end < path.size()) {
            result += '/';
            if (matching) {
                // Into the part as the host's own lookup goes (through a link).
                const int next = ::openat(folder.get(), part.empty() ? "." : part.c_str(),
                                          O_PATH | O_DIRECTORY | O_CLOEXEC);
                if (next < 0)
                    matching = false;
                else
                    folder.reset(next);
            }
        }
        pos = end + 1;
    }
    return result;
}

std::int64_t seconds(const struct statx_timestamp& t) {
    return t.tv_sec;
}

void fillStatus(const struct statx& stx, const std::string& hostName, Status& out) {
    out.creationTime = (stx.stx_mask & STATX_BTIME) ? seconds(stx.stx_btime) : 0;
    out.modificationTime = seconds(stx.stx_mtime);
    out.accessTime = seconds(stx.stx_atime);
    out.size = static_cast<std::int64_t>(stx.stx_size);
    out.isDirectory = S_ISDIR(stx.stx_mode);
    out.readOnly = (stx.stx_mode & S_IWUSR) == 0;
    const std::size_t slash = hostName.find_last_of('/');
    const std::string base = slash == std::string::npos ? hostName : hostName.substr(slash + 1);
    out.hidden = base.size() > 1 && base[0] == '.' && base != "..";
}

int hostStatus(const std::string& host, Status& out) {
    struct statx stx;
    if (::statx(AT_FDCWD, host.c_str(), AT_STATX_SYNC_AS_STAT, STATX_BASIC_STATS | STATX_BTIME, &stx) != 0)
        return errno;
    fillStatus(stx, host, out);
    return 0;
}

// Matches a Windows-1252 name against a pattern of '*' and '?' without regard to case.
bool matchFrom(const std::string& name, std::size_t n, const std::string& pattern, std::size_t p) {
    while (p < pattern.size()) {
        if (pattern[p] == '*') {
            for (std::size_t k = n; k <= name.size(); ++k)
                if (matchFrom(name, k, pattern, p + 1)) return true;
            return false;
        }
        if (n >= name.size()) return false;
        if (pattern[p] != '?' && text::toLower(pattern[p]) != text::toLower(name[n])) return false;
        ++n;
        ++p;
    }
    return n == name.size();
}

}  // namespace

std::optional<std::string> hostPath(const std::string& name) {
    if (name.empty() || isDriveName(name) || isUncName(name)) return std::nullopt;
    std::string host = text::cp1252ToUtf8(name);
    std::replace(host.begin(), host.end(), '\\', '/');
    if (hostExists(host)) return host;
    return resolveCaseInsensitively(host);
}

std::string hostName(const std::string& name) {
    return hostPath(name).value_or(text::cp1252ToUtf8(name));
}

std::string fromHost(const std::string& hostPath) {
    return text::utf8ToCp1252(hostPath);
}

int status(const std::string& name, Status& out) {
    const auto host = hostPath(name);
    if (!host) return ENOENT;
    return hostStatus(*host, out);
}

bool exists(const std::string& name) {
    Status st;
    return status(name, st) == 0;
}

bool isDirectory(const std::string& name) {
    Status st;
    return status(name, st) == 0 && st.isDirectory;
}

int setReadOnly(const std::string& name, bool readOnly) {
    const auto host = hostPath(name);
    if (!host) return ENOENT;
    struct stat st;
    if (::stat(host->c_str(), &st) != 0) return errno;
    const mode_t mode = readOnly ? (st.st_mode & ~mode_t(0222)) : (st.st_mode | S_IWUSR);
    if ((mode & 07777) == (st.st_mode & 07777)) return 0;
    return ::chmod(host->c_str(), mode & 07777) == 0 ? 0 : errno;
}

int setModificationTime(const std::string& name, std::int64_t time) {
    const auto host = hostPath(name);
    if (!host) return ENOENT;
    struct timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = static_cast<time_t>(time);
    times[1].tv_nsec = 0;
    return ::utimensat(AT_FDCWD, host->c_str(), times, 0) == 0 ? 0 : errno;
}

int removeFile(const std::string& name) {
    const auto host = hostPath(name);
    if (!host) return ENOENT;
    if (::unlink(host->c_str()) == 0) {
        listing::noteRemoved(*host);
        return 0;
    }
    // Deleting a folder as a file is "access denied", the answer callers test for.
    return (errno == EISDIR || errno == EPERM) ? EACCES : errno;
}

int renameFile(const std::string& from, const std::string& to) {
    const auto hostFrom = hostPath(from);
    const auto hostTo = hostPath(to);
    if (!hostFrom || !hostTo) return ENOENT;
    // An existing target is never replaced.
    const auto renamed = [&] {
        listing::noteRemoved(*hostFrom);
        listing::noteCreated(*hostTo);
        return 0;
    };
    if (::renameat2(AT_FDCWD, hostFrom->c_str(), AT_FDCWD, hostTo->c_str(), RENAME_NOREPLACE) == 0)
        return renamed();
    if (errno != EINVAL && errno != ENOSYS) return errno;
    if (hostExists(*hostTo)) return EEXIST;
    return ::rename(hostFrom->c_str(), hostTo->c_str()) == 0 ? renamed() : errno;
}

int replaceFile(const std::string& from, const std::string& to) {
    const auto hostFrom = hostPath(from);
    const auto hostTo = hostPath(to);
    if (!hostFrom || !hostTo) return ENOENT;
    struct stat target {};
    if (::stat(hostTo->c_str(), &target) == 0 && S_ISDIR(target.st_mode)) return EISDIR;
    if (::rename(hostFrom->c_str(), hostTo->c_str()) != 0) return errno;
    listing::noteRemoved(*hostFrom);
    listing::noteCreated(*hostTo);
    return 0;
}

int makeDirectory(const std::string& name) {
    const auto host = hostPath(name);
    if (!host) return ENOENT;
    if (::mkdir(host->c_str(), 0777) != 0) return errno;
    listing::noteCreated(*host);
    return 0;
}

int removeDirectory(const std::string& name) {
    const auto host = hostPath(name);
    if (!host) return ENOENT;
    struct stat folder, current;
    if (::stat(host->c_str(), &folder) == 0 && ::stat(".", &current) == 0 &&
        folder.st_dev == current.st_dev && folder.st_ino == current.st_ino)
        return EBUSY;
    if (::rmdir(host->c_str()) != 0) return errno;
    listing::noteRemoved(*host);
    return 0;
}

std::string currentDirectory() {
    std::unique_ptr<char, void (*)(void*)> cwd(::getcwd(nullptr, 0), &std::free);
    return cwd ? fromHost(cwd.get()) : std::string();
}

bool sameFile(const std::string& a, const std::string& b) {
    const auto hostA = hostPath(a);
    const auto hostB = hostPath(b);
    struct stat stA, stB;
    return hostA && hostB && ::stat(hostA->c_str(), &stA) == 0 && ::stat(hostB->c_str(), &stB) == 0 &&
           stA.st_dev == stB.st_dev && stA.st_ino == stB.st_ino;
}

bool matchesPattern(const std::string& name, const std::string& pattern) {
    if (pattern == "*.*" || pattern == "*") return true;
    return matchFrom(name, 0, pattern, 0);
}

int listDirectory(const std::string& folder, const std::string& pattern, std::vector<DirEntry>& out) {
    const auto host = hostPath(folder);
    if (!host) return ENOENT;
    Status folderStatus;
    if (int err = hostStatus(*host, folderStatus)) return err;
    if (!folderStatus.isDirectory) return ENOTDIR;
    std::vector<DirEntry> entries;
    std::string prefix = *host;
    if (prefix.back() != '/') prefix += '/';
    for (const std::string& hostName : folderNames(*host)) {
        DirEntry entry;
        entry.name = fromHost(hostName);
        if (!matchesPattern(entry.name, pattern)) continue;
        // A link is listed as such, also when its target is gone, so that removing a folder
        // removes the link and never what it points to.
        struct stat linkStat;
        const bool isLink = ::lstat((prefix + hostName).c_str(), &linkStat) == 0 && S_ISLNK(linkStat.st_mode);
        if (hostStatus(prefix + hostName, entry.status) != 0 && !isLink) continue;  // vanished meanwhile
        entry.status.isLink = isLink;
        entries.push_back(std::move(entry));
    }
    out = std::move(entries);
    return 0;
}

int freeSpace(const std::string& folder, std::uint64_t& bytes) {
    const auto host = hostPath(folder);
    if (!host) return ENOENT;
    struct statvfs info;
    if (::statvfs(host->c_str(), &info) != 0) return errno;
    bytes = static_cast<std::uint64_t>(info.f_bavail) * info.f_frsize;
    return 0;
}

int copyFile(const std::string& from, const std::string& to, bool failIfExists) {
    File source;
    if (int err = source.open(from, Access::Read, Share::Read, Disposition::OpenExisting)) return err;
    File target;
    if (int err = target.open(to, Access::ReadWrite, Share::None,
                              failIfExists ? Disposition::CreateNew : Disposition::CreateAlways))
        return err;
    // Not cleared first: every byte written was read just before.
    constexpr std::size_t kBufferSize = 65536;
    const auto buffer = std::make_unique_for_overwrite<char[]>(kBufferSize);
    int err = 0;
    for (;;) {
        std::size_t got = 0;
        if ((err = source.read(buffer.get(), kBufferSize, got)) != 0 || got == 0) break;
        std::size_t written = 0;
        if ((err = target.write(buffer.get(), got, written)) != 0) break;
    }
    if (err == 0) err = target.close();
    source.close();
    if (err != 0) {
        target.close();
        removeFile(to);
        return err;
    }
    const auto hostFrom = hostPath(from);
    const auto hostTo = hostPath(to);
    struct stat sourceStat;
    if (hostFrom && hostTo && ::stat(hostFrom->c_str(), &sourceStat) == 0) {
        struct timespec times[2] = {sourceStat.st_atim, sourceStat.st_mtim};
        ::utimensat(AT_FDCWD, hostTo->c_str(), times, 0);
        ::chmod(hostTo->c_str(), sourceStat.st_mode & 07777);
    }
    return 0;
}

int makeTempFileName(const std::string& folder, const std::string& prefix, std::string& out) {
    std::string base = folder;
    if (!base.empty() && base.back() != '/' && base.back() != '\\') base += '/';
    base += prefix.substr(0, 3);
    // Start from the clock, as the unique numbers of such names traditionally do, and walk on.
    auto start =
        static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count() ^ ::getpid());
    for (unsigned i = 0; i < 0x10000; ++i) {
        const unsigned unique = (start + i) & 0xFFFF;
        if (unique == 0) continue;
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, "%X.tmp", unique);
        const std::string name = base + suffix;
        File file;
        const int err = file.open(name, Access::ReadWrite, Share::None, Disposition::CreateNew);
        if (err == 0) {
            out = name;
            return file.close();
        }
        if (err != EEXIST) return err;
    }
    return EEXIST;
}

}  // namespace plat::fs
