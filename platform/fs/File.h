#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace plat::fs {

enum class Access { Read, ReadWrite };
// What other handles may do while this one is open.
enum class Share { None, Read, Write, ReadWrite };
// OpenAlways creates a missing file and opens an existing one without truncating it.
enum class Disposition { OpenExisting, CreateAlways, CreateNew, OpenAlways };

// An open file with Windows share modes. Between handles of this process the rules hold
// exactly (a table of open files); against other processes they rest on advisory flock
// locks: an exclusive handle takes LOCK_EX, every other handle LOCK_SH.
// Every call returns 0 or a POSIX errno (EBUSY: refused by a share mode).
class File {
public:
    File() = default;
    ~File();
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    int open(const std::string& name, Access access, Share share, Disposition disposition);
    int close();
    bool isOpen() const { return m_fd >= 0; }

    int read(void* buffer, std::size_t count, std::size_t& done);
    int write(const void* buffer, std::size_t count, std::size_t& done);
    // Reads at a byte offset without moving the file position (fewer bytes only at the end).
    int readAt(std::int64_t offset, void* buffer, std::size_t count, std::size_t& done) const;
    // origin 0 beginning, 1 current, 2 end.
    int seek(std::int64_t distance, int origin, std::int64_t& position);
    std::int64_t position() const;
    int truncate(std::int64_t length);
    int flush();
    // The file's length in bytes.
    int size(std::int64_t& out) const;
    // Allocates disk space for the first `length` bytes (growing the file when it is shorter),
    // so that writes into a memory view of them cannot fail for want of space (ENOSPC here).
    int reserve(std::int64_t length);

private:
    friend class MappedView;

    int m_fd = -1;
    std::uint64_t m_device = 0;
    std::uint64_t m_inode = 0;
};

}  // namespace plat::fs
