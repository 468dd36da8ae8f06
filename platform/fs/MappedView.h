#pragma once
#include <cstddef>

namespace plat::fs {

class File;

// A shared memory view of the start of an open file. Changes made through a read/write view
// reach the file and every other view of it; flush() starts writing them to disk. The view stays
// valid after the file is closed, until unmap() or destruction. Calls return 0 or an errno.
class MappedView {
public:
    enum class Mode { ReadOnly, ReadWrite };

    MappedView() = default;
    ~MappedView();
    MappedView(const MappedView&) = delete;
    MappedView& operator=(const MappedView&) = delete;

    // Maps the first `size` bytes of the file (a mapped view of nothing cannot exist: size 0
    // gives EINVAL). The file must hold them: a view past its end faults when touched.
    int map(const File& file, Mode mode, std::size_t size);
    int flush();
    int unmap();

    bool isMapped() const { return m_data != nullptr; }
    void* data() const { return m_data; }
    std::size_t size() const { return m_size; }

private:
    void* m_data = nullptr;
    std::size_t m_size = 0;
};

}  // namespace plat::fs
