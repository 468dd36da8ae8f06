#include "transcript/auxdata/AuxStreamIO.h"

#include <algorithm>
#include <cstring>

#include "transcript/container/CompressionEngine.h"
#include "transcript/container/DecompressionEngine.h"

bool CAuxReadCursor::Take(std::size_t count, const std::uint8_t*& at) {
    if (m_failed || count > Remaining()) {
        m_failed = true;
        return false;
    }
    at = m_data + m_pos;
    m_pos += count;
    return true;
}

bool CAuxReadCursor::U8(std::uint8_t& value) {
    const std::uint8_t* at = nullptr;
    if (!Take(1, at)) return false;
    value = at[0];
    return true;
}

bool CAuxReadCursor::U16(std::uint16_t& value) {
    const std::uint8_t* at = nullptr;
    if (!Take(2, at)) return false;
    value = static_cast<std::uint16_t>(at[0] | (at[1] << 8));
    return true;
}

bool CAuxReadCursor::U32(std::uint32_t& value) {
    const std::uint8_t* at = nullptr;
    if (!Take(4, at)) return false;
    value = std::uint32_t{at[0]} | (std::uint32_t{at[1]} << 8) | (std::uint32_t{at[2]} << 16) |
            (std::uint32_t{at[3]} << 24);
    return true;
}

bool CAuxReadCursor::I32(std::int32_t& value) {
    std::uint32_t raw = 0;
    if (!U32(raw)) return false;
    value = static_cast<std::int32_t>(raw);
    return true;
}

bool CAuxReadCursor::Double(double& value) {
    const std::uint8_t* at = nullptr;
    if (!Take(8, at)) return false;
    std::uint64_t bits = 0;
    for (int i = 7; i >= 0; --i) bits = (bits << 8) | at[i];
    std::memcpy(&value, &bits, sizeof value);
    return true;
}

bool CAuxReadCursor::Bytes(std::size_t count, std::vector<std::uint8_t>& out) {
    const std::uint8_t* at = nullptr;
    if (!Take(count, at)) return false;
    out.assign(at, at + count);
    return true;
}

bool CAuxReadCursor::Skip(std::size_t count) {
    const std::uint8_t* at = nullptr;
    return Take(count, at);
}

bool CAuxReadCursor::Text(std::string& out, std::size_t room) {
    std::uint16_t length = 0;
    const std::uint8_t* at = nullptr;
    if (!U16(length) || !Take(length, at)) return false;
    out.assign(reinterpret_cast<const char*>(at), std::min<std::size_t>(length, room));
    out.resize(std::strlen(out.c_str()));  // the member is a C string: a NUL ends it
    return true;
}

bool CAuxReadCursor::WholeText(std::string& out) {
    std::uint16_t length = 0;
    const std::uint8_t* at = nullptr;
    if (!U16(length) || !Take(length, at)) return false;
    out.assign(reinterpret_cast<const char*>(at), length);
    return true;
}

bool CAuxReadCursor::Block(std::vector<std::uint8_t>& out) {
    std::uint32_t length = 0;
    return U32(length) && Bytes(length, out);
}

bool CAuxReadCursor::PackedBlob(std::vector<std::uint8_t>& out) {
    std::uint32_t size = 0;
    std::uint32_t storedSize = 0;
    return U32(size) && U32(storedSize) && Unpack(size, storedSize, out);
}

bool CAuxReadCursor::Unpack(std::uint32_t size, std::uint32_t storedSize, std::vector<std::uint8_t>& out) {
    const std::uint8_t* coded = nullptr;
    if (!Take(storedSize, coded)) return false;
    out.clear();
    if (size == 0) return true;
    std::size_t readPos = 0;
    auto read = [&](unsigned char* buffer, int count) {
        const int n =
            static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(count), storedSize - readPos));
        std::memcpy(buffer, coded + readPos, static_cast<std::size_t>(n));
        readPos += static_cast<std::size_t>(n);
        return n;
    };
    // The output grows with what the decoder really produces: a size word from a damaged
    // item reserves nothing.
    auto write = [&](const unsigned char* buffer, int count) {
        out.insert(out.end(), buffer, buffer + count);
        return count;
    };
    CDecompressionEngine decoder;
    if (!decoder.Decode(size, read, write) || out.size() != size) {
        m_failed = true;
        return false;
    }
    return true;
}

void CAuxWriteBuffer::U16(std::uint16_t value) {
    m_bytes.push_back(static_cast<std::uint8_t>(value));
    m_bytes.push_back(static_cast<std::uint8_t>(value >> 8));
}

void CAuxWriteBuffer::U32(std::uint32_t value) {
    for (int i = 0; i < 4; ++i) m_bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

void CAuxWriteBuffer::Double(double value) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    for (int i = 0; i < 8; ++i) m_bytes.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
}

void CAuxWriteBuffer::Bytes(const void* data, std::size_t count) {
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    m_bytes.insert(m_bytes.end(), bytes, bytes + count);
}

void CAuxWriteBuffer::Text(const std::string& text, std::size_t cap) {
    const std::size_t length = std::min({text.size(), cap, std::size_t{0xFFFF}});
    U16(static_cast<std::uint16_t>(length));
    Bytes(text.data(), length);
}

void CAuxWriteBuffer::Block(const std::vector<std::uint8_t>& data) {
    U32(static_cast<std::uint32_t>(data.size()));
    Bytes(data.data(), data.size());
}

bool CAuxWriteBuffer::PackedBlob(const std::vector<std::uint8_t>& data) {
    std::vector<std::uint8_t> coded;
    if (!PackBytes(data, coded)) return false;
    U32(static_cast<std::uint32_t>(data.size()));
    U32(static_cast<std::uint32_t>(coded.size()));
    Bytes(coded.data(), coded.size());
    return true;
}

bool PackBytes(const std::vector<std::uint8_t>& data, std::vector<std::uint8_t>& coded) {
    coded.clear();
    if (data.empty()) return true;
    std::size_t readPos = 0;
    auto read = [&](unsigned char* buffer, int count) {
        const int n =
            static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(count), data.size() - readPos));
        std::memcpy(buffer, data.data() + readPos, static_cast<std::size_t>(n));
        readPos += static_cast<std::size_t>(n);
        return n;
    };
    auto write = [&](const unsigned char* buffer, int count) {
        coded.insert(coded.end(), buffer, buffer + count);
        return count;
    };
    CCompressionEngine encoder;
    return encoder.Encode(read, write);
}
