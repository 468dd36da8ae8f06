#pragma once
#include <cstddef>
#include <cstdint>

namespace TZFC {

// SHA-1 over bytes given in pieces. Call Reset before the first Update of every digest:
// nothing else starts a new one.
class LSha1 {
public:
    void Reset();
    void Update(const void* bytes, std::size_t length);
    // Writes the 20-byte digest (H0..H4 big-endian) and returns `digest`.
    std::uint8_t* Final(std::uint8_t* digest);

private:
    void Compress(const std::uint32_t words[16]);
    void AddByte(std::uint8_t byte);

    std::uint32_t m_H[5] = {};
    std::uint32_t m_nLengthLow = 0;
    std::uint32_t m_nLengthHigh = 0;
    // The waiting bytes, already gathered into big-endian words.
    std::uint32_t m_Block[16] = {};
    std::uint32_t m_nWaiting = 0;
};

}  // namespace TZFC
