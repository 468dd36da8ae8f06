/*
 * Computes SHA-1 over a message that arrives in pieces of any size. Update counts the length, tops
 * up a partly filled block through AddByte, compresses whole blocks directly and leaves the rest
 * waiting; Final pads through AddByte and writes out the chaining words. Both paths end in
 * Compress, which folds 16 big-endian words into m_H.
 */
#include "foundation/crypto/Sha1.h"

namespace TZFC {
namespace {

inline std::uint32_t rol(std::uint32_t x, int n) {
    return (x << n) | (x >> (32 - n));
}

}  // namespace

void LSha1::Reset() {
    m_H[0] = 0x67452301;
    m_H[1] = 0xEFCDAB89;
    m_H[2] = 0x98BADCFE;
    m_H[3] = 0x10325476;
    m_H[4] = 0xC3D2E1F0;
    m_nLengthLow = m_nLengthHigh = 0;
    m_nWaiting = 0;
    for (auto& word : m_Block) word = 0;
}

void LSha1::Compress(const std::uint32_t words[16]) {
    std::uint32_t w[80];
    for (int t = 0; t < 16; ++t) w[t] = words[t];
    // The 16 block words are stretched to 80, each new one mixed from four earlier ones.
    for (int t = 16; t < 80; ++t) w[t] = rol(w[t - 3] ^ w[t - 8] ^ w[t - 14] ^ w[t - 16], 1);
    std::uint32_t a = m_H[0], b = m_H[1], c = m_H[2], d = m_H[3], e = m_H[4];
    for (int t = 0; t < 80; ++t) {
        std::uint32_t f;
        std::uint32_t k;
        if (t < 20) {
            f = (b & c) | (~b & d);
            k = 0x5A827999;
        } else if (t < 40) {
            f = b ^ c ^ d;
            k = 0x6ED9EBA1;
        } else if (t < 60) {
            f = (b & c) | (b & d) | (c & d);
            k = 0x8F1BBCDC;
        } else {
            f = b ^ c ^ d;
            k = 0xCA62C1D6;
        }
        const std::uint32_t temp = rol(a, 5) + f + e + w[t] + k;
        e = d;
        d = c;
        c = rol(b, 30);
        b = a;
        a = temp;
    }
    m_H[0] += a;
    m_H[1] += b;
    m_H[2] += c;
    m_H[3] += d;
    m_H[4] += e;
}

// Does not count the message length, which is why Final can use it for the padding.
void LSha1::AddByte(std::uint8_t byte) {
    const std::uint32_t word = m_nWaiting / 4;
    // The first byte of a word goes to the top: byte 5 lands in word 1, shifted by 16.
    const int shift = 24 - 8 * static_cast<int>(m_nWaiting % 4);
    if (m_nWaiting % 4 == 0) m_Block[word] = 0;
    m_Block[word] |= std::uint32_t(byte) << shift;
    if (++m_nWaiting == 64) {
        Compress(m_Block);
        m_nWaiting = 0;
    }
}

void LSha1::Update(const void* bytes, std::size_t length) {
    if (length == 0) return;
    const auto* in = static_cast<const std::uint8_t*>(bytes);
    const std::uint64_t bits = static_cast<std::uint64_t>(length) << 3;
    const std::uint32_t oldLow = m_nLengthLow;
    m_nLengthLow += static_cast<std::uint32_t>(bits);
    // A sum smaller than before means that the low half wrapped, so one is carried into the high
    // half.
    m_nLengthHigh += static_cast<std::uint32_t>(bits >> 32) + (m_nLengthLow < oldLow ? 1 : 0);

    std::size_t i = 0;
    while (i < length && m_nWaiting != 0) AddByte(in[i++]);
    // Whole blocks go straight from the caller's bytes.
    std::uint32_t words[16];
    for (; length - i >= 64; i += 64) {
        for (int t = 0; t < 16; ++t) {
            const std::uint8_t* p = in + i + 4 * t;
            words[t] =
                std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
        }
        Compress(words);
    }
    while (i < length) AddByte(in[i++]);
}

std::uint8_t* LSha1::Final(std::uint8_t* digest) {
    const std::uint32_t high = m_nLengthHigh;
    const std::uint32_t low = m_nLengthLow;
    // With 56 bytes waiting, the marker makes 57, and the zeros run through the block's end and on
    // to place 56 of a second block.
    AddByte(0x80);
    while (m_nWaiting != 56) AddByte(0);
    for (int shift = 24; shift >= 0; shift -= 8) AddByte(static_cast<std::uint8_t>(high >> shift));
    for (int shift = 24; shift >= 0; shift -= 8) AddByte(static_cast<std::uint8_t>(low >> shift));
    for (int i = 0; i < 5; ++i)
        for (int k = 0; k < 4; ++k) digest[4 * i + k] = static_cast<std::uint8_t>(m_H[i] >> (24 - 8 * k));
    return digest;
}

}  // namespace TZFC
