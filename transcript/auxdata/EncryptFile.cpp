#include "transcript/auxdata/EncryptFile.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "devkit/VXLogger.h"
#include "foundation/text/LogLocation.h"

namespace {

std::uint32_t Le32(const std::uint8_t* bytes) {
    return std::uint32_t{bytes[0]} | (std::uint32_t{bytes[1]} << 8) | (std::uint32_t{bytes[2]} << 16) |
           (std::uint32_t{bytes[3]} << 24);
}

void PutLe32(std::uint8_t* bytes, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

}  // namespace

CEncryptFile::CEncryptFile() = default;

CEncryptFile::~CEncryptFile() {
    Close();
}

bool CEncryptFile::Open(const char* name, unsigned flags) {
    m_buffer.reset(new (std::nothrow) std::uint8_t[kBufferSize]);
    if (!m_buffer) VXLogPPError(KVO_LOG_LOCATION("failed to allocate write buffer for CEncryptFile").c_str());
    m_nPending = 0;
    return XFile::Open(name, flags);
}

long CEncryptFile::Seek(long distance, int origin) {
    if (!Flush()) return -1;
    return XFile::Seek(distance, origin);
}

bool CEncryptFile::Write(const void* data, int count) {
    if (!m_buffer) {
        VXLogPPError(KVO_LOG_LOCATION("write buffer for CEncryptFileis NULL").c_str());
        return false;
    }
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    int remaining = std::max(count, 0);
    while (remaining > 0) {
        int take = 0;
        if (m_nPending > 0)
            take = std::min(8 - m_nPending, remaining);
        else
            take = remaining < 8 ? remaining : std::min(remaining & ~7, kBufferSize);
        std::memcpy(m_buffer.get() + m_nPending, bytes, static_cast<std::size_t>(take));
        bytes += take;
        remaining -= take;
        const int total = m_nPending + take;
        const int whole = total & ~7;
        for (int i = 0; i < whole; i += 8) {
            std::uint32_t left = Le32(m_buffer.get() + i);
            std::uint32_t right = Le32(m_buffer.get() + i + 4);
            Encipher(left, right);
            PutLe32(m_buffer.get() + i, left);
            PutLe32(m_buffer.get() + i + 4, right);
        }
        if (whole > 0 && !XFile::Write(m_buffer.get(), whole)) return false;
        m_nPending = total - whole;
        if (whole > 0 && m_nPending > 0) std::memmove(m_buffer.get(), m_buffer.get() + whole, m_nPending);
    }
    return true;
}

bool CEncryptFile::Flush() {
    if (!IsOpen()) return true;
    if (m_nPending > 0 && !Write("XXXXXXX", 8 - m_nPending)) return false;
    return XFile::Flush();
}

bool CEncryptFile::Close() {
    if (!IsOpen()) return true;
    const bool flushed = Flush();
    m_buffer.reset();
    m_nPending = 0;
    const bool closed = XFile::Close();
    return flushed && closed;
}
