#include "platform/fs/WholeFile.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace plat::fs {

namespace {

// The fresh name beside `path`: ".<name>.XXXXXX", hidden, and with no suffix that a reader of the
// folder (desktop entries, units, MIME packages) would take for one of its files.
std::string freshTemplate(const std::string& path) {
    const auto slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    return folder + "." + name + ".XXXXXX";
}

int writeAll(int fd, const std::string& text) {
    for (std::size_t written = 0; written < text.size();) {
        const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return n < 0 ? errno : EIO;
        written += static_cast<std::size_t>(n);
    }
    return 0;
}

}  // namespace

int writeFileReplacing(const std::string& path, const std::string& text, unsigned mode,
                       const FileOwner* owner) {
    if (path.empty() || path.back() == '/') return EISDIR;
    std::string fresh = freshTemplate(path);
    // mkostemp opens with O_CREAT | O_EXCL: a name that exists, a link included, is never opened.
    const int fd = ::mkostemp(fresh.data(), O_CLOEXEC);
    if (fd < 0) return errno;
    int error = writeAll(fd, text);
    if (!error && owner && ::fchown(fd, owner->uid, owner->gid) != 0) error = errno;
    if (!error && ::fchmod(fd, static_cast<mode_t>(mode & 07777)) != 0) error = errno;
    // Synced before the rename, so that a crash leaves the old file or the whole new one.
    if (!error && ::fsync(fd) != 0) error = errno;
    if (::close(fd) != 0 && !error) error = errno;
    if (!error && ::rename(fresh.c_str(), path.c_str()) != 0) error = errno;
    if (error) ::unlink(fresh.c_str());
    return error;
}

}  // namespace plat::fs
