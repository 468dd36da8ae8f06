/*
 * Gathers small writes in a buffer and passes them to the file when the next one would not fit in
 * a block. The first error sticks: later writes are refused until the next Open, and Close still
 * closes the file but answers false.
 */
#include "search/build/BufferedFile.h"

#include <cerrno>
#include <cstdint>

namespace {
constexpr std::size_t kBlock = 64 * 1024;
}

CBufferedFile::~CBufferedFile() {
    Close();
}

int CBufferedFile::Open(const std::string& path, bool append) {
    Close();
    using namespace plat::fs;
    m_path = path;
    m_error = 0;
    m_written = 0;
    m_startSize = 0;
    int rc = m_file.open(path, Access::ReadWrite, Share::ReadWrite,
                         append ? Disposition::OpenAlways : Disposition::CreateAlways);
    if (rc == 0 && append) {
        std::int64_t position = 0;
        rc = m_file.seek(0, 2, position);
        if (rc != 0) m_file.close();
        m_startSize = position;
    }
    m_error = rc;
    return rc;
}

bool CBufferedFile::Write(const void* data, std::size_t count) {
    if (!m_file.isOpen()) {
        if (m_error == 0) m_error = EBADF;
        return false;
    }
    if (m_error != 0) return false;
    m_written += count;
    if (m_buffer.size() + count > kBlock && !Flush()) return false;
    // The buffer is empty here, since any buffered byte plus a count this large exceeds kBlock and
    // was flushed above. Writing directly therefore keeps the bytes in order.
    if (count >= kBlock) {
        std::size_t done = 0;
        const int rc = m_file.write(data, count, done);
        if (rc != 0 || done != count) {
            // A short write without an error code is kept as EIO.
            m_error = rc != 0 ? rc : EIO;
            return false;
        }
        return true;
    }
    m_buffer.append(static_cast<const char*>(data), count);
    return true;
}

bool CBufferedFile::Flush() {
    if (m_buffer.empty()) return m_error == 0;
    std::size_t done = 0;
    const int rc = m_file.write(m_buffer.data(), m_buffer.size(), done);
    if ((rc != 0 || done != m_buffer.size()) && m_error == 0) m_error = rc != 0 ? rc : EIO;
    m_buffer.clear();
    return m_error == 0;
}

bool CBufferedFile::Close() {
    if (!m_file.isOpen()) {
        // After a failed Open the file is not open, and Close still answers false.
        m_buffer.clear();
        return m_error == 0;
    }
    if (m_error == 0) Flush();
    m_buffer.clear();
    const int rc = m_file.close();
    if (rc != 0 && m_error == 0) m_error = rc;
    return m_error == 0;
}
