#pragma once
#include <cstdint>
#include <memory>

// Blowfish on single 64-bit blocks (no chaining): the left and right halves are passed as
// two 32-bit words. When a block comes from bytes, bytes 0-3 are the left half and 4-7 the
// right half, each little-endian; key bytes enter the key schedule big-endian.
class CBlowfishClient {
public:
    CBlowfishClient();
    ~CBlowfishClient();
    CBlowfishClient(const CBlowfishClient&) = delete;
    CBlowfishClient& operator=(const CBlowfishClient&) = delete;

    // Key schedule from a zero-terminated key; only its first 72 bytes count.
    void Initialize(const char* key);
    void Encipher(std::uint32_t& left, std::uint32_t& right) const;
    void Decipher(std::uint32_t& left, std::uint32_t& right) const;

    // The same on the one process-wide context; not thread-safe (user-interface thread only).
    static void StaticInitialize(const char* key);
    static void StaticEncipher(std::uint32_t& left, std::uint32_t& right);
    static void StaticDecipher(std::uint32_t& left, std::uint32_t& right);

private:
    std::uint32_t m_P[18];
    // The four S-boxes in one block; null when it could not be allocated (the object then
    // leaves every block unchanged).
    std::unique_ptr<std::uint32_t[]> m_S;
};
