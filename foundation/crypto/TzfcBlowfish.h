#pragma once
#include <cstdint>
#include <memory>

namespace TZFC {

// The TZFC library's Blowfish context. It runs the published rounds from initial tables of
// its own, so its results differ from CBlowfishClient's for the same key; everything that
// writes or reads its enciphered values uses these tables.
class LBlowfish {
public:
    LBlowfish();
    ~LBlowfish();
    LBlowfish(const LBlowfish&) = delete;
    LBlowfish& operator=(const LBlowfish&) = delete;

    // Key schedule; the key needs at least one byte and only its first 72 bytes count.
    void SetKey(const void* key, int length);
    void EncipherBlock(std::uint32_t& left, std::uint32_t& right) const;
    void DecipherBlock(std::uint32_t& left, std::uint32_t& right) const;
    // Every whole 8-byte block in place (bytes 0-3 the left half and 4-7 the right half,
    // each little-endian); a shorter tail is left as it is.
    void Encipher(void* buffer, int length) const;
    void Decipher(void* buffer, int length) const;

    // False when the tables could not be allocated: the context must then not be used.
    bool IsValid() const { return m_bValid != 0; }

private:
    int m_bValid = 0;
    std::unique_ptr<std::uint32_t[]> m_pP;
    std::unique_ptr<std::uint32_t[]> m_pS[4];
};

}  // namespace TZFC
