/*
 * Opens, reads, writes and locks files through POSIX descriptors while enforcing Windows share
 * modes. An open passes two gates in turn: a process-wide table keyed by device and inode, then a
 * non-blocking flock on the descriptor. Only after both does the object take over the descriptor,
 * and from then on close() undoes the table entry and the lock. The other methods work on that
 * descriptor and answer EBADF, or -1 for the position, when nothing is open.
 */
#include "platform/fs/File.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/fs/FileSystem.h"
#include "platform/fs/FolderListing.h"

namespace plat::fs {
namespace {

struct OpenHandle {
    const File* file;
    Access access;
    Share share;
};

bool allowsRead(Share s) {
    return s == Share::Read || s == Share::ReadWrite;
}

bool allowsWrite(Share s) {
    return s == Share::Write || s == Share::ReadWrite;
}

// Windows rule: a new handle is refused when its access is not shared by an open handle,
// or when it does not share the access of an open handle.
bool compatible(const OpenHandle& open, Access access, Share share) {
    // Every handle reads, whatever its access.
    if (!allowsRead(open.share)) return false;
    if (access == Access::ReadWrite && !allowsWrite(open.share)) return false;
    if (!allowsRead(share)) return false;
    // Example: a ReadWrite handle sharing Read is open, and a reader sharing Read arrives. The
    // line for the new access passes, but this one refuses, because the newcomer does not tolerate
    // the existing writer.
    if (open.access == Access::ReadWrite && !allowsWrite(share)) return false;
    return true;
}

// The handles of this process, by file identity.
class OpenFileTable {
public:
    // Check and insertion happen under one lock, so two threads opening the same file cannot both
    // pass. A refusal needs an existing handle, so the lookup never leaves an empty list behind.
    bool add(std::uint64_t device, std::uint64_t inode, const OpenHandle& handle) {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto& handles = m_files[{device, inode}];
        for (const OpenHandle& open : handles)
            if (!compatible(open, handle.access, handle.share)) return false;
        handles.push_back(handle);
        return true;
    }

    void remove(std::uint64_t device, std::uint64_t inode, const File* file) {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_files.find({device, inode});
        if (it == m_files.end()) return;
        std::erase_if(it->second, [file](const OpenHandle& h) { return h.file == file; });
        if (it->second.empty()) m_files.erase(it);
    }

private:
    std::mutex m_mutex;
    // Keyed by identity rather than path, so hard links and differently spelled names of one file
    // share an entry.
    std::map<std::pair<std::uint64_t, std::uint64_t>, std::vector<OpenHandle>> m_files;
};

OpenFileTable& openFiles() {
    static OpenFileTable table;
    return table;
}

}  // namespace

File::~File() {
    close();
}

int File::open(const std::string& name, Access access, Share share, Disposition disposition) {
    // The previous file is given up even when the new open fails.
    close();
    const auto host = hostPath(name);
    if (!host) return ENOENT;
    int flags = (access == Access::ReadWrite ? O_RDWR : O_RDONLY) | O_CLOEXEC;
    if (disposition == Disposition::CreateAlways || disposition == Disposition::OpenAlways) flags |= O_CREAT;
    if (disposition == Disposition::CreateNew) flags |= O_CREAT | O_EXCL;
    const int fd = ::open(host->c_str(), flags, 0666);
    if (fd < 0) return errno == EISDIR ? EACCES : errno;
    // O_CREAT does not tell whether the file was already there, so an existing one is noted too.
    if (flags & O_CREAT) listing::noteCreated(*host);
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        const int err = errno;
        ::close(fd);
        return err;
    }
    // A read-only open of a folder succeeds on the host, so it is refused here with the same
    // EACCES.
    if (S_ISDIR(st.st_mode)) {
        ::close(fd);
        return EACCES;
    }
    // Checked before anything is truncated, so a refused handle changes nothing.
    if (!openFiles().add(st.st_dev, st.st_ino, {this, access, share})) {
        ::close(fd);
        return EBUSY;
    }
    // Other processes: an exclusive handle excludes every other locker.
    if (::flock(fd, (share == Share::None ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
        // close() cannot undo this yet: m_fd is still -1 and it would return early.
        openFiles().remove(st.st_dev, st.st_ino, this);
        ::close(fd);
        return EBUSY;
    }
    m_fd = fd;
    m_device = st.st_dev;
    m_inode = st.st_ino;
    if (disposition == Disposition::CreateAlways && st.st_size != 0) {
        // ftruncate needs a writable descriptor, so a Read handle empties the file by path.
        const int truncated = access == Access::ReadWrite ? ::ftruncate(fd, 0) : ::truncate(host->c_str(), 0);
        if (truncated != 0) {
            // Saved first because close() may overwrite errno.
            const int err = errno;
            close();
            return err;
        }
    }
    return 0;
}

int File::close() {
    if (m_fd < 0) return 0;
    openFiles().remove(m_device, m_inode, this);
    const int fd = m_fd;
    // Cleared before the descriptor is closed, so a failed close is never repeated on a number the
    // system may have reused.
    m_fd = -1;
    return ::close(fd) == 0 ? 0 : errno;
}

int File::read(void* buffer, std::size_t count, std::size_t& done) {
    done = 0;
    if (m_fd < 0) return EBADF;
    auto* bytes = static_cast<char*>(buffer);
    // Short reads are continued. With 60 bytes left and count 100, done reaches 60, the next read
    // gives 0, and the result is success.
    while (done < count) {
        const ssize_t n = ::read(m_fd, bytes + done, count - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    return 0;
}

int File::readAt(std::int64_t offset, void* buffer, std::size_t count, std::size_t& done) const {
    done = 0;
    if (m_fd < 0) return EBADF;
    if (offset < 0) return EINVAL;
    auto* bytes = static_cast<char*>(buffer);
    while (done < count) {
        const ssize_t n = ::pread(m_fd, bytes + done, count - done, static_cast<off_t>(offset) + done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    return 0;
}

int File::write(const void* buffer, std::size_t count, std::size_t& done) {
    done = 0;
    if (m_fd < 0) return EBADF;
    const auto* bytes = static_cast<const char*>(buffer);
    // After an error, done still tells how many bytes were written before it.
    while (done < count) {
        const ssize_t n = ::write(m_fd, bytes + done, count - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        done += static_cast<std::size_t>(n);
    }
    return 0;
}

int File::seek(std::int64_t distance, int origin, std::int64_t& position) {
    if (m_fd < 0) return EBADF;
    // Any origin other than 0 or 2 counts from the current position.
    const int whence = origin == 0 ? SEEK_SET : (origin == 2 ? SEEK_END : SEEK_CUR);
    const off_t result = ::lseek(m_fd, static_cast<off_t>(distance), whence);
    if (result < 0) return errno;
    position = result;
    return 0;
}

std::int64_t File::position() const {
    if (m_fd < 0) return -1;
    return ::lseek(m_fd, 0, SEEK_CUR);
}

int File::truncate(std::int64_t length) {
    if (m_fd < 0) return EBADF;
    return ::ftruncate(m_fd, static_cast<off_t>(length)) == 0 ? 0 : errno;
}

int File::flush() {
    if (m_fd < 0) return EBADF;
    if (::fsync(m_fd) == 0) return 0;
    // Devices and pipes have nothing to flush.
    return (errno == EINVAL || errno == EROFS) ? 0 : errno;
}

int File::size(std::int64_t& out) const {
    if (m_fd < 0) return EBADF;
    struct stat st;
    if (::fstat(m_fd, &st) != 0) return errno;
    out = st.st_size;
    return 0;
}

int File::reserve(std::int64_t length) {
    if (m_fd < 0) return EBADF;
    // posix_fallocate rejects a zero length with EINVAL; here it counts as nothing to do.
    if (length <= 0) return 0;
    // posix_fallocate answers the error itself instead of setting errno.
    return ::posix_fallocate(m_fd, 0, static_cast<off_t>(length));
}

}  // namespace plat::fs
