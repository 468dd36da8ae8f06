#include "transcript/container/DecompressionEngine.h"

#include <algorithm>
#include <bit>
#include <cstring>

using namespace lzh;

namespace {

// Table entries: a symbol with the length of its code, or the number of a sub-table.
constexpr std::uint16_t kSubTableFlag = 0x8000;
constexpr int kLengthBits = 5;

constexpr std::uint16_t leafEntry(unsigned symbol, unsigned length) {
    return static_cast<std::uint16_t>(symbol << kLengthBits | length);
}

// Bits a code can take in the main loop: a literal/length code, a position code and the
// position's extra bits. A refill always leaves more than that in the bit buffer.
constexpr int kMaxBitsPerCode = 2 * kMaxCodeLength + kDicBit - 1;
constexpr int kRefillLevel = 48;
static_assert(kRefillLevel >= kMaxBitsPerCode);

// Matches copy in 8-byte steps and may write that far past their end.
constexpr std::size_t kCopySlack = 8;

std::uint64_t loadBigEndian64(const unsigned char* p) {
    std::uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return std::endian::native == std::endian::little ? __builtin_bswap64(v) : v;
}

// The table entry of the code at the top of `bits` (at least kMaxCodeLength valid bits).
template <class CodeTable>
unsigned lookUp(const CodeTable& table, std::uint64_t bits) {
    unsigned entry = table.main[bits >> (64 - CodeTable::kMainBits)];
    if (entry & kSubTableFlag) {
        const unsigned low =
            static_cast<unsigned>(bits >> (64 - kMaxCodeLength)) & ((1u << CodeTable::kSubBits) - 1);
        entry = table.sub[((entry & ~kSubTableFlag) << CodeTable::kSubBits) | low];
    }
    return entry;
}

constexpr int lengthOf(unsigned entry) {
    return static_cast<int>(entry & ((1u << kLengthBits) - 1));
}

// The distance back to a match's source: the position value (its bit count `bits`, then the
// bits below the leading one) plus one.
unsigned matchDistance(unsigned bits, unsigned extra) {
    return bits == 0 ? 1u : (1u << (bits - 1)) + extra + 1;
}

// Copies a match of `count` bytes from `distance` bytes back; source and destination overlap
// when the distance is shorter than the match, and then the bytes repeat.
void copyMatch(std::uint8_t* dest, unsigned distance, unsigned count) {
    const std::uint8_t* src = dest - distance;
    if (distance >= 8) {
        for (unsigned i = 0; i < count; i += 8) std::memcpy(dest + i, src + i, 8);
    } else if (distance == 1) {
        std::memset(dest, *src, count);
    } else {
        for (unsigned i = 0; i < count; ++i) dest[i] = src[i];
    }
}

}  // namespace

CDecompressionEngine::CDecompressionEngine() = default;

// The bit reader keeps up to 64 bits of look-ahead, refilled eight bytes at a time while the
// input buffer holds that many. Past the end of the input it feeds zero bytes, as the lh5
// reader always has, but it counts them: a stream whose codes reach into those zero bytes is
// truncated, and decoding fails instead of producing wrong bytes.
void CDecompressionEngine::Refill() {
    if (m_bitCount > kRefillLevel) return;
    if (m_inFill - m_inPos >= 8) {
        // Bits of a byte only partly taken here are taken again, in the same place, next time.
        m_bitBuf |= loadBigEndian64(m_inBuf + m_inPos) >> m_bitCount;
        m_inPos += (63 - m_bitCount) >> 3;
        m_bitCount |= 56;
    } else {
        RefillSlow();
    }
}

void CDecompressionEngine::RefillSlow() {
    while (m_bitCount <= kRefillLevel) {
        if (m_inPos == m_inFill && !m_inputEnded) {
            const int got = (*m_read)(m_inBuf, static_cast<int>(sizeof(m_inBuf)));
            if (got <= 0) {
                m_inputEnded = true;
            } else {
                m_inFill = std::min(got, static_cast<int>(sizeof(m_inBuf)));
                m_inPos = 0;
            }
        }
        std::uint64_t byte = 0;
        if (m_inPos < m_inFill)
            byte = m_inBuf[m_inPos++];
        else
            ++m_padBytes;
        m_bitBuf |= byte << (56 - m_bitCount);
        m_bitCount += 8;
    }
}

// Bits consumed so far lie beyond the real input once the zero padding exceeds the bits that
// are still buffered.
bool CDecompressionEngine::Overrun() const {
    return 8 * m_padBytes > static_cast<unsigned>(m_bitCount);
}

unsigned CDecompressionEngine::PeekBits(int n) const {
    return n == 0 ? 0u : static_cast<unsigned>(m_bitBuf >> (64 - n));
}

void CDecompressionEngine::DropBits(int n) {
    m_bitBuf <<= n;
    m_bitCount -= n;
}

unsigned CDecompressionEngine::GetBits(int n) {
    if (m_bitCount < n) Refill();
    const unsigned x = PeekBits(n);
    DropBits(n);
    return x;
}

void CDecompressionEngine::StartBits() {
    m_bitBuf = 0;
    m_bitCount = 0;
    m_inFill = m_inPos = 0;
    m_inputEnded = false;
    m_padBytes = 0;
    Refill();
}

// Needs at least kMaxCodeLength bits in the buffer.
template <class CodeTable>
unsigned CDecompressionEngine::DecodeSymbol(const CodeTable& table) {
    const unsigned entry = lookUp(table, m_bitBuf);
    DropBits(lengthOf(entry));
    return entry >> kLengthBits;
}

// A code of one symbol, sent as a count of 0 and the symbol in `nbit` bits; its codes take no
// bits. False for a symbol outside the alphabet of `nchar`.
template <class CodeTable>
bool CDecompressionEngine::ReadSingleValueCode(int nchar, int nbit, std::uint8_t* bitlen, CodeTable& table) {
    const unsigned value = GetBits(nbit);
    if (value >= static_cast<unsigned>(nchar)) return false;
    std::fill(bitlen, bitlen + nchar, std::uint8_t{0});
    std::fill(std::begin(table.main), std::end(table.main), leafEntry(value, 0));
    return true;
}

// Builds the decoding table of a canonical code: codes are given out in order of length,
// and within one length in order of symbol. The lengths must form a complete prefix code;
// anything else is a damaged stream.
template <class CodeTable>
bool CDecompressionEngine::MakeTable(int nchar, const std::uint8_t* bitlen, CodeTable& table) {
    constexpr int mainBits = CodeTable::kMainBits;
    constexpr int subBits = CodeTable::kSubBits;
    unsigned count[kMaxCodeLength + 1] = {};
    for (int i = 0; i < nchar; ++i) {
        if (bitlen[i] > kMaxCodeLength) return false;
        ++count[bitlen[i]];
    }
    std::uint32_t weight = 0;
    for (int len = 1; len <= kMaxCodeLength; ++len) weight += count[len] << (kMaxCodeLength - len);
    if (weight != (1u << kMaxCodeLength)) return false;

    unsigned next[kMaxCodeLength + 1];
    unsigned code = 0;
    for (int len = 1; len <= kMaxCodeLength; ++len) {
        next[len] = code;
        code = (code + count[len]) << 1;
    }
    // The short codes fill the main table from its start; every entry after them begins
    // longer codes and gets a sub-table of its own.
    unsigned shortEnd = 0;
    for (int len = 1; len <= mainBits; ++len) shortEnd += count[len] << (mainBits - len);
    const unsigned subTables = (1u << mainBits) - shortEnd;
    if (subTables > static_cast<unsigned>(CodeTable::kSubTables)) return false;  // not for a complete code
    for (unsigned k = 0; k < subTables; ++k)
        table.main[shortEnd + k] = static_cast<std::uint16_t>(kSubTableFlag | k);

    for (int symbol = 0; symbol < nchar; ++symbol) {
        const int len = bitlen[symbol];
        if (len == 0) continue;
        const unsigned c = next[len]++;
        const std::uint16_t entry = leafEntry(static_cast<unsigned>(symbol), static_cast<unsigned>(len));
        if (len <= mainBits) {
            const unsigned first = c << (mainBits - len);
            std::fill_n(table.main + first, 1u << (mainBits - len), entry);
        } else {
            const unsigned sub = (c >> (len - mainBits)) - shortEnd;
            const unsigned low = c & ((1u << (len - mainBits)) - 1);
            const unsigned first = (sub << subBits) | (low << (kMaxCodeLength - len));
            std::fill_n(table.sub + first, 1u << (kMaxCodeLength - len), entry);
        }
    }
    return true;
}

// Lengths of the code-length code (nn = NT, with a run of zeros after entry `special`) or of
// the position code (nn = NP, no run).
bool CDecompressionEngine::ReadPtLen(int nn, int nbit, int special) {
    const int n = static_cast<int>(GetBits(nbit));
    if (n == 0) return ReadSingleValueCode(nn, nbit, m_ptLen, m_ptTable);
    if (n > nn) return false;
    int i = 0;
    while (i < n) {
        Refill();
        int c = static_cast<int>(PeekBits(3));
        if (c == 7) {
            // Lengths from 7 on: a run of 1 bits after the three, ended by a 0 bit.
            std::uint64_t rest = m_bitBuf << 3;
            while ((rest >> 63) != 0 && c <= kMaxCodeLength) {
                ++c;
                rest <<= 1;
            }
            if (c > kMaxCodeLength) return false;
        }
        DropBits(c < 7 ? 3 : c - 3);
        m_ptLen[i++] = static_cast<std::uint8_t>(c);
        if (i == special) {
            int zeros = static_cast<int>(GetBits(2));
            if (i + zeros > nn) return false;
            while (--zeros >= 0) m_ptLen[i++] = 0;
        }
    }
    std::fill(m_ptLen + i, m_ptLen + nn, std::uint8_t{0});
    return MakeTable(nn, m_ptLen, m_ptTable);
}

bool CDecompressionEngine::ReadCLen() {
    const int n = static_cast<int>(GetBits(kCBit));
    if (n == 0) return ReadSingleValueCode(kNC, kCBit, m_cLen, m_cTable);
    if (n > kNC) return false;
    int i = 0;
    while (i < n) {
        Refill();
        const unsigned c = DecodeSymbol(m_ptTable);
        if (c <= 2) {
            // Runs of zero lengths: one, 3 + a 4-bit count, or 20 + a CBIT-bit count.
            int zeros;
            if (c == 0)
                zeros = 1;
            else if (c == 1)
                zeros = static_cast<int>(GetBits(4)) + 3;
            else
                zeros = static_cast<int>(GetBits(kCBit)) + 20;
            if (i + zeros > kNC) return false;
            std::fill_n(m_cLen + i, zeros, std::uint8_t{0});
            i += zeros;
        } else {
            m_cLen[i++] = static_cast<std::uint8_t>(c - 2);
        }
    }
    std::fill(m_cLen + i, std::end(m_cLen), std::uint8_t{0});
    return MakeTable(kNC, m_cLen, m_cTable);
}

bool CDecompressionEngine::StartBlock() {
    m_blockSize = GetBits(16);
    // Every block the encoder sends holds at least one code.
    if (m_blockSize == 0) return false;
    return ReadPtLen(kNT, kTBit, 3) && ReadCLen() && ReadPtLen(kNP, kPBit, -1) && !Overrun();
}

// Copies the match of literal/length code `code` to position `r` of the piece, as far as the
// piece reaches; the rest is left pending for the next piece. Gives the new position.
unsigned CDecompressionEngine::PutMatch(std::uint8_t* piece, unsigned r, unsigned count, unsigned code,
                                        unsigned distance) {
    const unsigned length = code - (256 - kThreshold);
    const unsigned n = std::min(length, count - r);
    copyMatch(piece + r, distance, n);
    if (n < length) {
        m_copyLeft = static_cast<int>(length - n);
        m_copyDistance = distance;
    }
    return r + n;
}

// Decodes codes of the current block into `piece` from position `r` while the input buffer
// holds enough bytes that no refill needs the read callback, and the next code still fits the
// piece; gives the new position. The bit reader lives in locals here: stores into the piece
// could otherwise alias it and force it through memory for every byte.
unsigned CDecompressionEngine::DecodeFast(std::uint8_t* piece, unsigned r, unsigned count) {
    std::uint64_t bitBuf = m_bitBuf;
    int bitCount = m_bitCount;
    const unsigned char* in = m_inBuf + m_inPos;
    const unsigned char* const inEnd = m_inBuf + m_inFill;
    unsigned blockLeft = m_blockSize;
    const auto take = [&](int n) {
        bitBuf <<= n;
        bitCount -= n;
    };
    // A refill takes at most seven bytes, so this many codes can be read before the input
    // buffer runs short; the block may end first.
    const auto codesAvailable = [&]() -> unsigned {
        const std::ptrdiff_t bytes = inEnd - in;
        return bytes < 8 ? 0u : std::min(blockLeft, static_cast<unsigned>((bytes - 8) / 7 + 1));
    };
    for (unsigned codes; r < count && (codes = codesAvailable()) != 0;) {
        blockLeft -= codes;
        do {
            bitBuf |= loadBigEndian64(in) >> bitCount;
            in += (63 - bitCount) >> 3;
            bitCount |= 56;
            unsigned entry = lookUp(m_cTable, bitBuf);
            take(lengthOf(entry));
            const unsigned c = entry >> kLengthBits;
            if (c <= 255) {
                piece[r++] = static_cast<std::uint8_t>(c);
                continue;
            }
            entry = lookUp(m_ptTable, bitBuf);
            take(lengthOf(entry));
            const unsigned bits = entry >> kLengthBits;
            unsigned distance = bits + 1;  // position values 0 and 1 have no bits below the leading one
            if (bits > 1) {
                distance = matchDistance(bits, static_cast<unsigned>(bitBuf >> (65 - bits)));
                take(static_cast<int>(bits - 1));
            }
            r = PutMatch(piece, r, count, c, distance);
        } while (--codes != 0 && r < count);
        blockLeft += codes;
    }
    m_bitBuf = bitBuf;
    m_bitCount = bitCount;
    m_inPos = static_cast<int>(in - m_inBuf);
    m_blockSize = blockLeft;
    return r;
}

// Decodes `count` bytes into `piece`, which the previous piece precedes in the window: matches
// copy from there. A copy cut off at the end of a piece goes on in the next. Blocks are
// started only when a code is needed, so a stream that ends with its last code decodes.
bool CDecompressionEngine::DecodePiece(std::uint8_t* piece, unsigned count) {
    unsigned r = 0;
    if (m_copyLeft > 0) {
        const unsigned n = std::min(static_cast<unsigned>(m_copyLeft), count);
        copyMatch(piece, m_copyDistance, n);
        m_copyLeft -= static_cast<int>(n);
        r = n;
    }
    while (r < count) {
        if (m_blockSize == 0 && !StartBlock()) return false;
        r = DecodeFast(piece, r, count);
        if (r == count || m_blockSize == 0) continue;
        // Near the end of the input buffer: one code through the refilling reader.
        --m_blockSize;
        Refill();
        const unsigned c = DecodeSymbol(m_cTable);
        if (c <= 255) {
            piece[r++] = static_cast<std::uint8_t>(c);
            continue;
        }
        const unsigned bits = DecodeSymbol(m_ptTable);
        const unsigned extra = GetBits(bits > 1 ? static_cast<int>(bits - 1) : 0);
        r = PutMatch(piece, r, count, c, matchDistance(bits, extra));
    }
    return !Overrun();
}

bool CDecompressionEngine::Decode(std::uint32_t size, const LzhReadFn& read, const LzhWriteFn& write) {
    // Before the first byte the history holds zeros, which a match may copy. The piece is
    // written before it is read.
    if (!m_window) m_window = std::make_unique_for_overwrite<std::uint8_t[]>(2 * kDicSize + kCopySlack);
    std::fill_n(m_window.get(), kDicSize, std::uint8_t{0});
    std::uint8_t* const piece = m_window.get() + kDicSize;
    m_read = &read;
    m_copyLeft = 0;
    m_copyDistance = 0;
    m_blockSize = 0;
    StartBits();
    bool ok = true;
    for (std::uint32_t left = size; left != 0 && ok;) {
        const unsigned count = std::min<std::uint32_t>(left, kDicSize);
        ok = DecodePiece(piece, count) && write(piece, static_cast<int>(count)) == static_cast<int>(count);
        left -= count;
        if (ok && left != 0) std::memcpy(m_window.get(), piece, kDicSize);
    }
    m_read = nullptr;
    return ok;
}
