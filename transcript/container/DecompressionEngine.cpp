#include "transcript/container/DecompressionEngine.h"

#include <algorithm>
#include <cstring>

using namespace lzh;

namespace {
constexpr int kBitBufSize = 16;
}

CDecompressionEngine::CDecompressionEngine() = default;

// The bit reader keeps 16 bits of look-ahead in m_bitBuf and up to 8 more in m_subBitBuf.
// Past the end of the input it feeds zero bytes, as the lh5 reader always has, but it counts
// them: a stream whose codes reach into those zero bytes is truncated, and decoding fails
// instead of producing wrong bytes.
void CDecompressionEngine::FillBuf(int n) {
    m_bitBuf = static_cast<std::uint16_t>(m_bitBuf << n);
    while (n > m_bitCount) {
        n -= m_bitCount;
        m_bitBuf = static_cast<std::uint16_t>(m_bitBuf | (m_subBitBuf << n));
        if (m_inPos == m_inFill && !m_inputEnded) {
            const int got = (*m_read)(m_inBuf, static_cast<int>(sizeof(m_inBuf)));
            if (got <= 0) {
                m_inputEnded = true;
            } else {
                m_inFill = std::min(got, static_cast<int>(sizeof(m_inBuf)));
                m_inPos = 0;
            }
        }
        if (m_inPos < m_inFill) {
            m_subBitBuf = m_inBuf[m_inPos++];
        } else {
            m_subBitBuf = 0;
            ++m_padBytes;
        }
        m_bitCount = 8;
    }
    m_bitCount -= n;
    m_bitBuf = static_cast<std::uint16_t>(m_bitBuf | (m_subBitBuf >> m_bitCount));
    // Bits consumed so far lie beyond the real input once the zero padding exceeds the
    // look-ahead that is still buffered.
    if (m_padBytes != 0 && 8 * m_padBytes > static_cast<unsigned>(kBitBufSize + m_bitCount)) m_overrun = true;
}

unsigned CDecompressionEngine::GetBits(int n) {
    const unsigned x = n == 0 ? 0u : static_cast<unsigned>(m_bitBuf) >> (kBitBufSize - n);
    FillBuf(n);
    return x;
}

void CDecompressionEngine::StartBits() {
    m_bitBuf = 0;
    m_subBitBuf = 0;
    m_bitCount = 0;
    m_inFill = m_inPos = 0;
    m_inputEnded = false;
    m_padBytes = 0;
    m_overrun = false;
    FillBuf(kBitBufSize);
}

// Builds the lookup table (and the overflow tree in m_left/m_right) of a canonical code.
// The lengths must form a complete prefix code; anything else is a damaged stream.
bool CDecompressionEngine::MakeTable(int nchar, const std::uint8_t* bitlen, int tablebits,
                                     std::uint16_t* table) {
    std::uint32_t count[17] = {};
    std::uint32_t weight[17];
    std::uint32_t start[18];
    for (int i = 0; i < nchar; ++i) {
        if (bitlen[i] > kMaxCodeLength) return false;
        ++count[bitlen[i]];
    }
    start[1] = 0;
    for (int i = 1; i <= 16; ++i) start[i + 1] = start[i] + (count[i] << (16 - i));
    if (start[17] != (1u << 16)) return false;

    const int jutbits = 16 - tablebits;
    int i = 1;
    for (; i <= tablebits; ++i) {
        start[i] >>= jutbits;
        weight[i] = 1u << (tablebits - i);
    }
    for (; i <= 16; ++i) weight[i] = 1u << (16 - i);

    const std::uint32_t tableSize = 1u << tablebits;
    for (std::uint32_t k = start[tablebits + 1] >> jutbits; k < tableSize; ++k) table[k] = 0;

    unsigned avail = static_cast<unsigned>(nchar);
    const std::uint32_t mask = 1u << (15 - tablebits);
    for (int ch = 0; ch < nchar; ++ch) {
        const int len = bitlen[ch];
        if (len == 0) continue;
        const std::uint32_t nextcode = start[len] + weight[len];
        if (len <= tablebits) {
            for (std::uint32_t k = start[len]; k < nextcode; ++k) table[k] = static_cast<std::uint16_t>(ch);
        } else {
            std::uint32_t k = start[len];
            std::uint16_t* p = &table[k >> jutbits];
            for (int n = len - tablebits; n != 0; --n) {
                if (*p == 0) {
                    if (avail >= 2 * kNC - 1) return false;
                    m_right[avail] = m_left[avail] = 0;
                    *p = static_cast<std::uint16_t>(avail++);
                }
                p = (k & mask) ? &m_right[*p] : &m_left[*p];
                k <<= 1;
            }
            *p = static_cast<std::uint16_t>(ch);
        }
        start[len] = nextcode;
    }
    return true;
}

// Lengths of the code-length code (nn = NT, with a run of zeros after entry `special`) or of
// the position code (nn = NP, no run).
bool CDecompressionEngine::ReadPtLen(int nn, int nbit, int special) {
    const int n = static_cast<int>(GetBits(nbit));
    if (n == 0) {
        const unsigned c = GetBits(nbit);
        if (c >= static_cast<unsigned>(nn)) return false;
        std::fill(m_ptLen, m_ptLen + nn, std::uint8_t{0});
        std::fill(std::begin(m_ptTable), std::end(m_ptTable), static_cast<std::uint16_t>(c));
        return true;
    }
    if (n > nn) return false;
    int i = 0;
    while (i < n) {
        int c = m_bitBuf >> (kBitBufSize - 3);
        if (c == 7) {
            unsigned mask = 1u << (kBitBufSize - 1 - 3);
            while (mask & m_bitBuf) {
                mask >>= 1;
                ++c;
            }
            if (c > kMaxCodeLength) return false;
        }
        FillBuf(c < 7 ? 3 : c - 3);
        m_ptLen[i++] = static_cast<std::uint8_t>(c);
        if (i == special) {
            int zeros = static_cast<int>(GetBits(2));
            if (i + zeros > nn) return false;
            while (--zeros >= 0) m_ptLen[i++] = 0;
        }
    }
    while (i < nn) m_ptLen[i++] = 0;
    return MakeTable(nn, m_ptLen, 8, m_ptTable);
}

bool CDecompressionEngine::ReadCLen() {
    const int n = static_cast<int>(GetBits(kCBit));
    if (n == 0) {
        const unsigned c = GetBits(kCBit);
        if (c >= static_cast<unsigned>(kNC)) return false;
        std::fill(std::begin(m_cLen), std::end(m_cLen), std::uint8_t{0});
        std::fill(std::begin(m_cTable), std::end(m_cTable), static_cast<std::uint16_t>(c));
        return true;
    }
    if (n > kNC) return false;
    int i = 0;
    while (i < n) {
        unsigned c = m_ptTable[m_bitBuf >> (kBitBufSize - 8)];
        if (c >= static_cast<unsigned>(kNT)) {
            unsigned mask = 1u << (kBitBufSize - 1 - 8);
            do {
                if (mask == 0) return false;
                c = (m_bitBuf & mask) ? m_right[c] : m_left[c];
                mask >>= 1;
            } while (c >= static_cast<unsigned>(kNT));
        }
        FillBuf(m_ptLen[c]);
        if (c <= 2) {
            int zeros;
            if (c == 0)
                zeros = 1;
            else if (c == 1)
                zeros = static_cast<int>(GetBits(4)) + 3;
            else
                zeros = static_cast<int>(GetBits(kCBit)) + 20;
            if (i + zeros > kNC) return false;
            while (--zeros >= 0) m_cLen[i++] = 0;
        } else {
            m_cLen[i++] = static_cast<std::uint8_t>(c - 2);
        }
    }
    while (i < kNC) m_cLen[i++] = 0;
    return MakeTable(kNC, m_cLen, 12, m_cTable);
}

bool CDecompressionEngine::StartBlock() {
    m_blockSize = GetBits(16);
    // Every block the encoder sends holds at least one code.
    if (m_blockSize == 0) return false;
    return ReadPtLen(kNT, kTBit, 3) && ReadCLen() && ReadPtLen(kNP, kPBit, -1) && !m_overrun;
}

bool CDecompressionEngine::DecodeC(unsigned& code) {
    if (m_blockSize == 0 && !StartBlock()) return false;
    --m_blockSize;
    unsigned j = m_cTable[m_bitBuf >> (kBitBufSize - 12)];
    if (j >= static_cast<unsigned>(kNC)) {
        unsigned mask = 1u << (kBitBufSize - 1 - 12);
        do {
            j = (m_bitBuf & mask) ? m_right[j] : m_left[j];
            mask >>= 1;
        } while (j >= static_cast<unsigned>(kNC));
    }
    FillBuf(m_cLen[j]);
    code = j;
    return true;
}

unsigned CDecompressionEngine::DecodeP() {
    unsigned j = m_ptTable[m_bitBuf >> (kBitBufSize - 8)];
    if (j >= static_cast<unsigned>(kNP)) {
        unsigned mask = 1u << (kBitBufSize - 1 - 8);
        do {
            j = (m_bitBuf & mask) ? m_right[j] : m_left[j];
            mask >>= 1;
        } while (j >= static_cast<unsigned>(kNP));
    }
    FillBuf(m_ptLen[j]);
    if (j != 0) j = (1u << (j - 1)) + GetBits(static_cast<int>(j - 1));
    return j;
}

// Decodes `count` bytes into the window, which is also the dictionary: matches copy from the
// bytes the previous piece left in it. A copy cut off at the end of a piece goes on in the next.
bool CDecompressionEngine::DecodePiece(std::uint8_t* window, unsigned count) {
    constexpr unsigned kMask = kDicSize - 1;
    unsigned r = 0;
    while (m_copyLeft > 0) {
        window[r] = window[m_copyPos];
        m_copyPos = (m_copyPos + 1) & kMask;
        --m_copyLeft;
        if (++r == count) return true;
    }
    for (;;) {
        unsigned c;
        if (!DecodeC(c)) return false;
        if (c <= 255) {
            window[r] = static_cast<std::uint8_t>(c);
            if (++r == count) return !m_overrun;
        } else {
            m_copyLeft = static_cast<int>(c) - (256 - kThreshold);
            m_copyPos = (r - DecodeP() - 1) & kMask;
            while (m_copyLeft > 0) {
                window[r] = window[m_copyPos];
                m_copyPos = (m_copyPos + 1) & kMask;
                --m_copyLeft;
                if (++r == count) return !m_overrun;
            }
        }
        if (m_overrun) return false;
    }
}

bool CDecompressionEngine::Decode(std::uint32_t size, const LzhReadFn& read, const LzhWriteFn& write) {
    std::vector<std::uint8_t> window(kDicSize, 0);
    m_read = &read;
    m_copyLeft = 0;
    m_copyPos = 0;
    m_blockSize = 0;
    StartBits();
    bool ok = true;
    for (std::uint32_t left = size; left != 0 && ok;) {
        const unsigned piece = std::min<std::uint32_t>(left, kDicSize);
        ok = DecodePiece(window.data(), piece) &&
             write(window.data(), static_cast<int>(piece)) == static_cast<int>(piece);
        left -= piece;
    }
    m_read = nullptr;
    return ok;
}
