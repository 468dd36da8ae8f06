#pragma once
#include <cstddef>
#include <cstdint>

// The Blowfish rounds and key schedule over a context the caller owns. CBlowfishClient and
// TZFC::LBlowfish both run on this code; they differ only in their initial tables and in
// how they hold their context.
namespace blowfish {

constexpr int kRounds = 16;
constexpr int kPWords = kRounds + 2;
constexpr int kSBoxWords = 256;

// A context: the P-array and the four S-boxes (each may live in its own allocation).
struct Context {
    std::uint32_t* p = nullptr;
    std::uint32_t* s[4] = {nullptr, nullptr, nullptr, nullptr};
};

// The published initial tables: the hexadecimal digits of pi.
extern const std::uint32_t kPiP[kPWords];
extern const std::uint32_t kPiS[4][kSBoxWords];

void encipher(const Context& context, std::uint32_t& left, std::uint32_t& right);
void decipher(const Context& context, std::uint32_t& left, std::uint32_t& right);

// Loads the initial tables, folds the key into the P-array (four key bytes per word, the
// first byte highest, taken cyclically; no key bytes leave the initial values) and replaces
// P and S by the chained encipherment of the zero block.
void keySchedule(const Context& context, const std::uint32_t (&initialP)[kPWords],
                 const std::uint32_t (&initialS)[4][kSBoxWords], const std::uint8_t* key,
                 std::size_t keyLength);

}  // namespace blowfish
