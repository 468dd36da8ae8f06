/*
 * Turns byte blocks into hexadecimal, grouped Base32 or Base64 text. The three functions share no
 * state, and a null pointer gives the empty string just as a length below 1 does.
 */
#include "foundation/crypto/TzfcEncoders.h"

#include <cstdint>

namespace TZFC {

LString ToHex(const void* bytes, int length) {
    static const char kDigits[] = "0123456789abcdef";
    LString text;
    if (length < 1 || !bytes) return text;
    const auto* in = static_cast<const std::uint8_t*>(bytes);
    text.reserve(2 * static_cast<std::size_t>(length));
    for (int i = 0; i < length; ++i) {
        text.push_back(kDigits[in[i] >> 4]);
        text.push_back(kDigits[in[i] & 0x0F]);
    }
    return text;
}

LString ToBase32(const void* bytes, int length) {
    static const char kAlphabet[] = "ABCDEFGHJKMNPQRSTUWXYZ0123456789";
    LString text;
    if (length < 1 || !bytes) return text;
    const auto* in = static_cast<const std::uint8_t*>(bytes);
    // Rounds the bit count up to whole symbols: 1 byte gives 2, 5 bytes give 8. The 8LL keeps a
    // large length from overflowing int.
    const long long symbols = (8LL * length + 4) / 5;
    std::uint32_t buffer = 0;
    int bits = 0;
    int next = 0;
    for (long long written = 0; written < symbols; ++written) {
        // The lowest `bits` bits of the buffer are still unwritten, at most 12 of them, so older
        // bits may fall off its top. The byte 0xFF gives 11111 and then 111 with two zero bits:
        // "96".
        if (bits < 5) {
            // Zero bits fill the last group on the right.
            buffer = (buffer << 8) | (next < length ? in[next] : 0);
            ++next;
            bits += 8;
        }
        text.push_back(kAlphabet[(buffer >> (bits - 5)) & 0x1F]);
        bits -= 5;
        if (written % 4 == 3 && written + 1 < symbols) text.push_back('-');
    }
    return text;
}

LString ToBase64(const void* bytes, int length) {
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    LString text;
    if (length < 1 || !bytes) return text;
    const auto* in = static_cast<const std::uint8_t*>(bytes);
    for (int i = 0; i < length; i += 3) {
        const int remaining = length - i;
        // Absent bytes count as zero: "a" becomes 0x610000, whose first two groups are 24 and 16,
        // hence "YQ==".
        const std::uint32_t triple = (std::uint32_t(in[i]) << 16) |
                                     (remaining > 1 ? std::uint32_t(in[i + 1]) << 8 : 0) |
                                     (remaining > 2 ? in[i + 2] : 0);
        text.push_back(kAlphabet[(triple >> 18) & 0x3F]);
        text.push_back(kAlphabet[(triple >> 12) & 0x3F]);
        text.push_back(remaining > 1 ? kAlphabet[(triple >> 6) & 0x3F] : '=');
        text.push_back(remaining > 2 ? kAlphabet[triple & 0x3F] : '=');
    }
    return text;
}

}  // namespace TZFC
