#include "platform/fs/MappedView.h"

#include <sys/mman.h>

#include <cerrno>

#include "platform/fs/File.h"

namespace plat::fs {

MappedView::~MappedView() {
    unmap();
}

int MappedView::map(const File& file, Mode mode, std::size_t size) {
    unmap();
    if (file.m_fd < 0) return EBADF;
    if (size == 0) return EINVAL;
    const int protection = mode == Mode::ReadWrite ? PROT_READ | PROT_WRITE : PROT_READ;
    void* data = ::mmap(nullptr, size, protection, MAP_SHARED, file.m_fd, 0);
    if (data == MAP_FAILED) return errno;
    m_data = data;
    m_size = size;
    return 0;
}

// Changes in a shared view are in the file for every reader at once (one page cache); the flush
// schedules their writing to disk without waiting for it, as index files need no more and a
// synchronous write of every closed table would slow a build down to the disk's pace.
int MappedView::flush() {
    if (!m_data) return 0;
    return ::msync(m_data, m_size, MS_ASYNC) == 0 ? 0 : errno;
}

int MappedView::unmap() {
    if (!m_data) return 0;
    const int result = ::munmap(m_data, m_size) == 0 ? 0 : errno;
    m_data = nullptr;
    m_size = 0;
    return result;
}

}  // namespace plat::fs
