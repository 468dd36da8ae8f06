/*
 * Gathers output in memory and passes it to the platform file in large pieces. Write accepts data
 * only between a successful Open and Close, with m_bClosed as the gate. A failed flush is
 * remembered in m_bWriteFailed until Close, whose result therefore speaks for the whole file.
 */
#include "transcript/text/SimpleFileWrapper.h"

#include "devkit/VXLogger.h"
#include "foundation/text/LogLocation.h"
#include "platform/fs/File.h"
#include "platform/sys/LastError.h"

namespace {

// A threshold, not a cap: data is appended first and compared afterwards.
constexpr std::size_t kBufferLimit = 64 * 1024;
constexpr std::size_t kMaxMessage = 1024;

std::string SystemMessage(int error) {
    std::string text = plat::sys::errorText(plat::sys::errorFromErrno(error));
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    if (text.size() > kMaxMessage) text.resize(kMaxMessage);
    return text;
}

}  // namespace

CSimpleFileWrapper::CSimpleFileWrapper() : m_file(std::make_unique<plat::fs::File>()) {}

CSimpleFileWrapper::~CSimpleFileWrapper() {
    // The result is lost here; callers who need to know of a failure must call Close themselves.
    if (!m_bClosed) Close();
}

bool CSimpleFileWrapper::Open(const std::string& path, unsigned openFlags) {
    if (!m_bClosed) Close();
    const bool writing = (openFlags & (modeWrite | modeReadWrite)) != 0;
    const auto access = writing ? plat::fs::Access::ReadWrite : plat::fs::Access::Read;
    const auto disposition =
        (openFlags & modeCreate) ? plat::fs::Disposition::CreateAlways : plat::fs::Disposition::OpenExisting;
    // On failure m_bClosed stays true, so later writes are refused.
    m_nOpenResult = m_file->open(path, access, plat::fs::Share::Read, disposition);
    if (m_nOpenResult != 0) {
        VXLogPPError(KVO_LOG_LOCATION("Failed to create file: " + path +
                                      " with error: " + SystemMessage(m_nOpenResult))
                         .c_str());
        return false;
    }
    m_bClosed = false;
    m_bWriteFailed = false;
    return true;
}

bool CSimpleFileWrapper::WriteText(const std::string& text) {
    return Write(text.data(), text.size());
}

bool CSimpleFileWrapper::Write(const void* bytes, std::size_t count) {
    if (m_bClosed) return false;
    m_buffer.append(static_cast<const char*>(bytes), count);
    // At 65,535 buffered bytes this returns true without touching the file; one more byte triggers
    // the flush.
    return m_buffer.size() < kBufferLimit || Flush();
}

bool CSimpleFileWrapper::Flush() {
    std::size_t done = 0;
    const int error = m_file->write(m_buffer.data(), m_buffer.size(), done);
    // Cleared even after an error, so failed data is not tried again.
    m_buffer.clear();
    if (error != 0) m_bWriteFailed = true;
    return error == 0;
}

bool CSimpleFileWrapper::Close() {
    if (m_bClosed) return false;
    const bool flushed = Flush();
    // The file is closed even when the flush failed.
    const bool closed = m_file->close() == 0;
    m_bClosed = true;
    return flushed && closed && !m_bWriteFailed;
}
