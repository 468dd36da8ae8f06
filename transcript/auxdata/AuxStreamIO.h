#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Little-endian reading of an aux-data item held in memory. Every read is bounded by the end
// of the item: a read past it fails, leaves the position where it was and marks the cursor
// failed, so a damaged or truncated item can never be read beyond its bytes.
class CAuxReadCursor {
public:
    CAuxReadCursor(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}

    std::size_t Position() const { return m_pos; }
    std::size_t Size() const { return m_size; }
    std::size_t Remaining() const { return m_size - m_pos; }
    bool Failed() const { return m_failed; }
    // Marks the item malformed for a reason other than a short read.
    void Fail() { m_failed = true; }
    // Gives up the rest of the item without failing: what follows is known to be absent.
    void SkipToEnd() {
        m_pos = m_size;
        m_failed = false;
    }

    bool U8(std::uint8_t& value);
    bool U16(std::uint16_t& value);
    bool U32(std::uint32_t& value);
    bool I32(std::int32_t& value);
    bool Double(double& value);
    bool Bytes(std::size_t count, std::vector<std::uint8_t>& out);
    bool Skip(std::size_t count);
    // A u16 length L and L bytes: keeps the first min(L, room) and moves on by L.
    bool Text(std::string& out, std::size_t room);
    // A u16 length L and L bytes, all kept.
    bool WholeText(std::string& out);
    // A u32 length and that many bytes.
    bool Block(std::vector<std::uint8_t>& out);
    // u32 uncompressed size, u32 stored size and the LZH-coded bytes.
    bool PackedBlob(std::vector<std::uint8_t>& out);
    // `storedSize` coded bytes decoded into exactly `size` bytes.
    bool Unpack(std::uint32_t size, std::uint32_t storedSize, std::vector<std::uint8_t>& out);

private:
    bool Take(std::size_t count, const std::uint8_t*& at);

    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_pos = 0;
    bool m_failed = false;
};

// Little-endian writing of an aux-data item into memory.
class CAuxWriteBuffer {
public:
    void U8(std::uint8_t value) { m_bytes.push_back(value); }
    void U16(std::uint16_t value);
    void U32(std::uint32_t value);
    void I32(std::int32_t value) { U32(static_cast<std::uint32_t>(value)); }
    void Double(double value);
    void Bytes(const void* data, std::size_t count);
    // A u16 length min(size, cap) and that many bytes.
    void Text(const std::string& text, std::size_t cap);
    void Block(const std::vector<std::uint8_t>& data);
    // u32 size, u32 coded size and the coded bytes; false when the coder fails.
    bool PackedBlob(const std::vector<std::uint8_t>& data);

    const std::vector<std::uint8_t>& Data() const { return m_bytes; }
    std::size_t Size() const { return m_bytes.size(); }

private:
    std::vector<std::uint8_t> m_bytes;
};

// The LZH-coded form of `data`; false when the coder fails.
bool PackBytes(const std::vector<std::uint8_t>& data, std::vector<std::uint8_t>& coded);
