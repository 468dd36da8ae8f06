#pragma once
#include <cstdint>
#include <string>

// RIPEMD-160 in three steps, for callers that run their own loops, and the text form of
// the system: the five state words h0..h4 in order, each as eight upper-case hexadecimal
// digits with its most significant digit first (so every 4-byte group of the usual digest
// text appears reversed).

void Ripemd160Init(std::uint32_t state[5]);
// Compresses one 64-byte block.
void Ripemd160Compress(std::uint32_t state[5], const std::uint8_t block[64]);
// Pads and compresses the final block(s): takes (lengthLow mod 64) bytes from `remaining`;
// the message length in bytes is given as two 32-bit halves.
void Ripemd160Finish(std::uint32_t state[5], const std::uint8_t* remaining, std::uint32_t lengthLow,
                     std::uint32_t lengthHigh);
// The 40-digit text form of a state.
std::string Ripemd160ToHex(const std::uint32_t state[5]);

// Digests the bytes behind a Base64 text into `out` (40 digits). Stored values rely on the
// final step being given the count of the bytes after the last whole block, not the total
// length. A text that does not decode leaves `out` unchanged and returns false.
bool Base64Ripemd160Hex(const char* base64, std::string& out);
