#include "transcript/container/CompressionEngine.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

using namespace lzh;

namespace {
constexpr int kDic = static_cast<int>(kDicSize);
constexpr int kBlockBufSize = 16 * 1024;
constexpr int kOutBufSize = 1024;

// Match finder: hash chains over three-byte strings with lazy evaluation. A chain is walked
// only so far, and less far (or not at all) once a good match is in hand, so the time per
// byte stays bounded on any input; the parameters trade a little compression for speed.
constexpr int kHashBits = 13;
constexpr int kMaxChain = 128;   // candidates tried per position
constexpr int kGoodMatch = 8;    // with a previous match this long, try a quarter of them
constexpr int kNiceMatch = 128;  // stop searching at a match this long
constexpr int kMaxLazy = 16;     // with a previous match this long, do not look for a better one
// A match of the shortest length saves nothing at a far distance: its position costs more
// bits than the three literals.
constexpr int kTooFar = 4096;

// The chains hold text positions, and 0 ends a chain (position 0 is never a match source).
// The previous-position array has one slot per position modulo the window size, so the
// position a full window back shares its slot with the newest one: sources lie closer.
constexpr std::uint16_t kNil = 0;
constexpr int kMaxDistance = kDic - 1;
// Input kept ahead of the current position: a longest match and the next string to hash.
constexpr int kMinLookahead = kMaxMatch + kThreshold + 1;
// The text buffer holds the window behind the current position and the input ahead of it;
// it slides by one window size when the current position is more than a window from its
// start. Matching compares eight bytes at a time and may read that far past the longest match.
constexpr int kTextCapacity = 2 * kDic + kMinLookahead;
constexpr int kTextSlack = kMaxMatch + 8;

std::uint32_t load32(const std::uint8_t* p) {
    std::uint32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

std::uint64_t load64(const std::uint8_t* p) {
    std::uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Length of the common prefix of `a` and `b`, at most kMaxMatch.
int commonLength(const std::uint8_t* a, const std::uint8_t* b) {
    for (int len = 0; len < kMaxMatch; len += 8) {
        const std::uint64_t diff = load64(a + len) ^ load64(b + len);
        if (diff == 0) continue;
        const int sameBits =
            std::endian::native == std::endian::little ? std::countr_zero(diff) : std::countl_zero(diff);
        return len + sameBits / 8;
    }
    return kMaxMatch;
}

// The hash of the three bytes at `p`.
std::uint32_t hashOf(const std::uint8_t* p) {
    const std::uint32_t bytes = std::endian::native == std::endian::little ? load32(p) << 8 : load32(p) >> 8;
    return (bytes * 2654435761u) >> (32 - kHashBits);
}

int bitLength(unsigned value) {
    return static_cast<int>(std::bit_width(value));
}
}  // namespace

// Codes are gathered in a block buffer, and each block is sent with Huffman codes made for
// it; the match finder only decides which matches the stream holds, so any choice of matches
// gives a stream that every lh5 decoder reads.
struct CCompressionEngine::Work {
    // Only the hash heads and the frequencies need a start value: the other arrays are
    // written before they are read (the bytes after the input are cleared as it is read).
    // The arrays serve every Encode of the engine; run() gives them their start values.
    Work()
        : text(new std::uint8_t[kTextCapacity + kTextSlack]),
          head(new std::uint16_t[1u << kHashBits]),
          prev(new std::uint16_t[kDic]),
          buf(new std::uint8_t[kBlockBufSize]) {}

    void run(const LzhReadFn& readFn, const LzhWriteFn& writeFn);

    // Input and the match finder.
    void fillText();
    void slide();
    unsigned insertString(int position);
    int longestMatch(unsigned candidate, int previousLength);
    void emitMatch(int length, int position, int source);

    // Huffman coding of the gathered codes.
    void output(unsigned c, unsigned p);
    void sendBlock();
    template <class Emit>
    int forEachCLenCode(Emit emit) const;
    void countTFreq();
    void writePtLen(int n, int nbit, int special);
    void writeCLen();
    void encodeC(int c) { putBits(cLen[c], cCode[c]); }
    void encodeP(unsigned p);

    // Tree builder.
    int makeTree(int nparm, std::uint16_t* freqparm, std::uint8_t* lenparm, std::uint16_t* codeparm);
    void countLengths(int root);
    void makeLen(int root);
    void downHeap(int i);
    void makeCode(int nparm, const std::uint8_t* lenparm, std::uint16_t* codeparm);

    // Bit writer.
    void putBits(int n, unsigned x);
    void putWord();
    void putByte(unsigned byte);
    void flushBits();
    void flushOut();

    const LzhReadFn* read = nullptr;
    const LzhWriteFn* write = nullptr;
    bool writeOk = true;

    std::unique_ptr<std::uint8_t[]> text;
    std::unique_ptr<std::uint16_t[]> head;  // newest position of each hash value
    std::unique_ptr<std::uint16_t[]> prev;  // the position before it with the same hash value
    int strStart = 0;                       // current position in text
    int textEnd = 0;                        // end of the input read into text
    bool inputEnded = false;
    int matchStart = 0;

    std::unique_ptr<std::uint8_t[]> buf;
    unsigned outputPos = 0;
    unsigned outputMask = 0;
    unsigned cpos = 0;
    std::uint16_t cFreq[2 * kNC - 1] = {};
    std::uint16_t pFreq[2 * kNP - 1] = {};
    std::uint16_t tFreq[2 * kNT - 1];
    std::uint8_t cLen[kNC];
    std::uint16_t cCode[kNC];
    std::uint8_t ptLen[kNPT];
    std::uint16_t ptCode[kNPT];
    std::uint16_t left[2 * kNC - 1];
    std::uint16_t right[2 * kNC - 1];

    int treeN = 0;
    int heapsize = 0;
    std::int16_t heap[kNC + 1];
    std::uint16_t* freq = nullptr;
    std::uint8_t* len = nullptr;
    std::uint16_t* sortptr = nullptr;
    std::uint16_t lenCnt[17] = {};

    std::uint8_t out[kOutBufSize];
    int outFill = 0;
    std::uint64_t bitBuf = 0;  // the low bitCount bits are pending, oldest first
    int bitCount = 0;
};

CCompressionEngine::CCompressionEngine() = default;
CCompressionEngine::~CCompressionEngine() = default;

bool CCompressionEngine::Encode(const LzhReadFn& read, const LzhWriteFn& write) {
    if (!m_work) {
        try {
            m_work = std::make_unique<Work>();
        } catch (const std::bad_alloc&) {
            return false;
        }
    }
    m_work->run(read, write);
    return m_work->writeOk;
}

// ---- bit writer ----

void CCompressionEngine::Work::putByte(unsigned byte) {
    out[outFill++] = static_cast<std::uint8_t>(byte);
    if (outFill == kOutBufSize) flushOut();
}

// Every hand-over counts: a writer that takes fewer bytes than offered anywhere in the stream
// has lost part of it, so the encoding fails.
void CCompressionEngine::Work::flushOut() {
    if (outFill > 0 && (*write)(out, outFill) != outFill) writeOk = false;
    outFill = 0;
}

// `x` has no bits above the lowest n (at most 16); the stream takes them most significant first.
inline void CCompressionEngine::Work::putBits(int n, unsigned x) {
    bitBuf = (bitBuf << n) | x;
    bitCount += n;
    if (bitCount >= 32) putWord();
}

// Moves the oldest 32 pending bits to the output buffer.
void CCompressionEngine::Work::putWord() {
    bitCount -= 32;
    const auto word = static_cast<std::uint32_t>(bitBuf >> bitCount);
    if (outFill + 4 > kOutBufSize) flushOut();
    out[outFill] = static_cast<std::uint8_t>(word >> 24);
    out[outFill + 1] = static_cast<std::uint8_t>(word >> 16);
    out[outFill + 2] = static_cast<std::uint8_t>(word >> 8);
    out[outFill + 3] = static_cast<std::uint8_t>(word);
    outFill += 4;
    if (outFill == kOutBufSize) flushOut();
}

// Writes the pending bits, the last byte filled up with zero bits.
void CCompressionEngine::Work::flushBits() {
    while (bitCount >= 8) {
        bitCount -= 8;
        putByte(static_cast<unsigned>(bitBuf >> bitCount) & 0xFF);
    }
    if (bitCount > 0) putByte(static_cast<unsigned>(bitBuf << (8 - bitCount)) & 0xFF);
    bitCount = 0;
}

// ---- Huffman tree ----

// Counts the leaves of the tree at each depth, depths past 16 as 16. A node is made after its
// children, so walking the nodes from the root down gives each node its depth before its
// children need it.
void CCompressionEngine::Work::countLengths(int root) {
    std::uint16_t nodeDepth[kNC];
    for (int i = 0; i <= 16; ++i) lenCnt[i] = 0;
    nodeDepth[root - treeN] = 0;
    for (int k = root; k >= treeN; --k) {
        const int childDepth = nodeDepth[k - treeN] + 1;
        for (const int child : {left[k], right[k]}) {
            if (child < treeN)
                ++lenCnt[std::min(childDepth, 16)];
            else
                nodeDepth[child - treeN] = static_cast<std::uint16_t>(childDepth);
        }
    }
}

// Code lengths from the tree, folded so that none exceeds 16 bits.
void CCompressionEngine::Work::makeLen(int root) {
    countLengths(root);
    unsigned cum = 0;
    for (int i = 16; i > 0; --i) cum += static_cast<unsigned>(lenCnt[i]) << (16 - i);
    while (cum != (1u << 16)) {
        --lenCnt[16];
        for (int i = 15; i > 0; --i) {
            if (lenCnt[i] != 0) {
                --lenCnt[i];
                lenCnt[i + 1] = static_cast<std::uint16_t>(lenCnt[i + 1] + 2);
                break;
            }
        }
        --cum;
    }
    for (int i = 16; i > 0; --i) {
        int k = lenCnt[i];
        while (--k >= 0) len[*sortptr++] = static_cast<std::uint8_t>(i);
    }
}

void CCompressionEngine::Work::downHeap(int i) {
    const int k = heap[i];
    int j;
    while ((j = 2 * i) <= heapsize) {
        if (j < heapsize && freq[heap[j]] > freq[heap[j + 1]]) ++j;
        if (freq[k] <= freq[heap[j]]) break;
        heap[i] = heap[j];
        i = j;
    }
    heap[i] = static_cast<std::int16_t>(k);
}

// Symbols without a code length are never sent: their code slots are left as they are.
void CCompressionEngine::Work::makeCode(int nparm, const std::uint8_t* lenparm, std::uint16_t* codeparm) {
    std::uint16_t start[18] = {};
    for (int i = 1; i <= 16; ++i) start[i + 1] = static_cast<std::uint16_t>((start[i] + lenCnt[i]) << 1);
    for (int i = 0; i < nparm; ++i)
        if (lenparm[i] != 0) codeparm[i] = start[lenparm[i]]++;
}

// Builds the Huffman code of one alphabet and returns its root; a root below nparm means a
// single symbol (or none), which is sent without a code.
int CCompressionEngine::Work::makeTree(int nparm, std::uint16_t* freqparm, std::uint8_t* lenparm,
                                       std::uint16_t* codeparm) {
    treeN = nparm;
    freq = freqparm;
    len = lenparm;
    int avail = treeN;
    heapsize = 0;
    heap[1] = 0;
    for (int i = 0; i < treeN; ++i) {
        len[i] = 0;
        if (freq[i]) heap[++heapsize] = static_cast<std::int16_t>(i);
    }
    if (heapsize < 2) {
        codeparm[heap[1]] = 0;
        return heap[1];
    }
    for (int i = heapsize / 2; i >= 1; --i) downHeap(i);
    sortptr = codeparm;
    int k;
    do {
        const int i = heap[1];
        if (i < treeN) *sortptr++ = static_cast<std::uint16_t>(i);
        heap[1] = heap[heapsize--];
        downHeap(1);
        const int j = heap[1];
        if (j < treeN) *sortptr++ = static_cast<std::uint16_t>(j);
        k = avail++;
        freq[k] = static_cast<std::uint16_t>(freq[i] + freq[j]);
        heap[1] = static_cast<std::int16_t>(k);
        downHeap(1);
        left[k] = static_cast<std::uint16_t>(i);
        right[k] = static_cast<std::uint16_t>(j);
    } while (heapsize > 1);
    sortptr = codeparm;
    makeLen(k);
    makeCode(nparm, lenparm, codeparm);
    return k;
}

// ---- block sending ----

// Calls emit(symbol, extra bit count, extra bits) for each code of the code-length code that
// sends the literal/length code lengths up to the last non-zero one: a length k as symbol
// k + 2, a run of zero lengths as one or two zero symbols, as symbol 1 with a 4-bit count
// (3 to 18 zeros), or as symbol 2 with a CBIT-bit count (20 zeros and more; 19 is 1 + 18).
// Gives the number of lengths sent.
template <class Emit>
int CCompressionEngine::Work::forEachCLenCode(Emit emit) const {
    int n = kNC;
    while (n > 0 && cLen[n - 1] == 0) --n;
    int i = 0;
    while (i < n) {
        const int k = cLen[i++];
        if (k != 0) {
            emit(k + 2, 0, 0u);
            continue;
        }
        int count = 1;
        while (i < n && cLen[i] == 0) {
            ++i;
            ++count;
        }
        if (count <= 2) {
            for (int z = 0; z < count; ++z) emit(0, 0, 0u);
        } else if (count <= 18) {
            emit(1, 4, static_cast<unsigned>(count - 3));
        } else if (count == 19) {
            emit(0, 0, 0u);
            emit(1, 4, 15u);
        } else {
            emit(2, kCBit, static_cast<unsigned>(count - 20));
        }
    }
    return n;
}

void CCompressionEngine::Work::countTFreq() {
    for (int i = 0; i < kNT; ++i) tFreq[i] = 0;
    forEachCLenCode([this](int symbol, int, unsigned) { ++tFreq[symbol]; });
}

void CCompressionEngine::Work::writePtLen(int n, int nbit, int special) {
    while (n > 0 && ptLen[n - 1] == 0) --n;
    putBits(nbit, static_cast<unsigned>(n));
    int i = 0;
    while (i < n) {
        const int k = ptLen[i++];
        if (k <= 6)
            putBits(3, static_cast<unsigned>(k));
        else
            putBits(k - 3, (1u << (k - 3)) - 2);
        if (i == special) {
            while (i < 6 && ptLen[i] == 0) ++i;
            putBits(2, static_cast<unsigned>((i - 3) & 3));
        }
    }
}

void CCompressionEngine::Work::writeCLen() {
    int n = kNC;
    while (n > 0 && cLen[n - 1] == 0) --n;
    putBits(kCBit, static_cast<unsigned>(n));
    forEachCLenCode([this](int symbol, int extraBits, unsigned extra) {
        putBits(ptLen[symbol], ptCode[symbol]);
        if (extraBits != 0) putBits(extraBits, extra);
    });
}

// The position's code and its bits below the highest go out as one piece (at most 16 + 12 bits).
void CCompressionEngine::Work::encodeP(unsigned p) {
    const int c = bitLength(p);
    if (c <= 1) {
        putBits(ptLen[c], ptCode[c]);
        return;
    }
    const int extra = c - 1;
    bitBuf = (bitBuf << (ptLen[c] + extra)) | (static_cast<std::uint64_t>(ptCode[c]) << extra) |
             (p & ((1u << extra) - 1));
    bitCount += ptLen[c] + extra;
    if (bitCount >= 32) putWord();
}

void CCompressionEngine::Work::sendBlock() {
    int root = makeTree(kNC, cFreq, cLen, cCode);
    const unsigned size = cFreq[root];
    putBits(16, size);
    if (root >= kNC) {
        countTFreq();
        root = makeTree(kNT, tFreq, ptLen, ptCode);
        if (root >= kNT) {
            writePtLen(kNT, kTBit, 3);
        } else {
            putBits(kTBit, 0);
            putBits(kTBit, static_cast<unsigned>(root));
        }
        writeCLen();
    } else {
        putBits(kTBit, 0);
        putBits(kTBit, 0);
        putBits(kCBit, 0);
        putBits(kCBit, static_cast<unsigned>(root));
    }
    root = makeTree(kNP, pFreq, ptLen, ptCode);
    if (root >= kNP) {
        writePtLen(kNP, kPBit, -1);
    } else {
        putBits(kPBit, 0);
        putBits(kPBit, static_cast<unsigned>(root));
    }
    unsigned at = 0;
    unsigned flags = 0;
    for (unsigned i = 0; i < size; ++i) {
        if (i % 8 == 0)
            flags = buf[at++];
        else
            flags <<= 1;
        if (flags & 0x80u) {
            encodeC(buf[at++] + 256);
            unsigned k = static_cast<unsigned>(buf[at++]) << 8;
            k += buf[at++];
            encodeP(k);
        } else {
            encodeC(buf[at++]);
        }
    }
    for (int i = 0; i < kNC; ++i) cFreq[i] = 0;
    for (int i = 0; i < kNP; ++i) pFreq[i] = 0;
}

// Gathers one code: a flag byte per eight codes, a literal as one byte, a match as its
// length byte and two position bytes.
void CCompressionEngine::Work::output(unsigned c, unsigned p) {
    if ((outputMask >>= 1) == 0) {
        outputMask = 0x80u;
        if (outputPos >= static_cast<unsigned>(kBlockBufSize - 3 * 8)) {
            sendBlock();
            outputPos = 0;
        }
        cpos = outputPos++;
        buf[cpos] = 0;
    }
    buf[outputPos++] = static_cast<std::uint8_t>(c);
    ++cFreq[c];
    if (c >= 256) {
        buf[cpos] = static_cast<std::uint8_t>(buf[cpos] | outputMask);
        buf[outputPos++] = static_cast<std::uint8_t>(p >> 8);
        buf[outputPos++] = static_cast<std::uint8_t>(p);
        ++pFreq[bitLength(p)];
    }
}

// ---- match finder ----

// Reads input up to the capacity of the text buffer, sliding it first when the current
// position is far enough in that the first window size of it is behind the reach of matches.
void CCompressionEngine::Work::fillText() {
    if (strStart >= kDic + kMaxDistance) slide();
    while (textEnd < kTextCapacity) {
        const int got = (*read)(&text[static_cast<std::size_t>(textEnd)], kTextCapacity - textEnd);
        if (got <= 0) {
            inputEnded = true;
            break;
        }
        textEnd += std::min(got, kTextCapacity - textEnd);
    }
    // Matching reads past the input; it finds zeros there, and the length is cut to the input.
    std::memset(&text[static_cast<std::size_t>(textEnd)], 0, kTextSlack);
}

void CCompressionEngine::Work::slide() {
    std::memmove(text.get(), text.get() + kDic, static_cast<std::size_t>(textEnd - kDic));
    textEnd -= kDic;
    strStart -= kDic;
    matchStart -= kDic;  // only its distance is still used
    const auto shift = [](std::uint16_t& position) {
        position = static_cast<std::uint16_t>(position >= kDic ? position - kDic : kNil);
    };
    std::for_each(head.get(), head.get() + (1u << kHashBits), shift);
    std::for_each(prev.get(), prev.get() + kDic, shift);
}

// Enters the string at `position` (which has at least three bytes of input) into its hash
// chain and gives the newest earlier position with the same hash value.
unsigned CCompressionEngine::Work::insertString(int position) {
    const std::uint32_t h = hashOf(&text[static_cast<std::size_t>(position)]);
    const unsigned previous = head[h];
    prev[static_cast<unsigned>(position) & (kDicSize - 1)] = static_cast<std::uint16_t>(previous);
    head[h] = static_cast<std::uint16_t>(position);
    return previous;
}

// The longest match for the current position along the chain from `candidate`, if longer
// than `previousLength`; sets matchStart. Never longer than the input left.
int CCompressionEngine::Work::longestMatch(unsigned candidate, int previousLength) {
    const int lookahead = textEnd - strStart;
    int chain = previousLength >= kGoodMatch ? kMaxChain / 4 : kMaxChain;
    const int nice = std::min(kNiceMatch, lookahead);
    const int limit = std::max(strStart - kMaxDistance - 1, static_cast<int>(kNil));
    const std::uint8_t* const scan = &text[static_cast<std::size_t>(strStart)];
    int best = previousLength;
    do {
        const std::uint8_t* match = &text[candidate];
        // Only a match longer than the best so far counts: check its last byte first.
        if (match[best] != scan[best] || match[best - 1] != scan[best - 1] || match[0] != scan[0] ||
            match[1] != scan[1])
            continue;
        const int length = commonLength(scan, match);
        if (length > best) {
            matchStart = static_cast<int>(candidate);
            best = length;
            if (length >= nice) break;
        }
    } while ((candidate = prev[candidate & (kDicSize - 1)]) > static_cast<unsigned>(limit) && --chain != 0);
    return std::min(best, lookahead);
}

// Sends a match of `length` bytes at text position `position` copied from `source`.
void CCompressionEngine::Work::emitMatch(int length, int position, int source) {
    output(static_cast<unsigned>(length + (256 - kThreshold)), static_cast<unsigned>(position - source - 1));
}

// Lazy evaluation: a match found at one position is sent only when the next position has no
// longer one; otherwise its first byte goes out as a literal and the longer match is held.
void CCompressionEngine::Work::run(const LzhReadFn& readFn, const LzhWriteFn& writeFn) {
    read = &readFn;
    write = &writeFn;
    writeOk = true;
    std::memset(head.get(), 0, (1u << kHashBits) * sizeof head[0]);  // every chain empty (kNil)
    std::fill(std::begin(cFreq), std::end(cFreq), std::uint16_t{0});
    std::fill(std::begin(pFreq), std::end(pFreq), std::uint16_t{0});
    outFill = 0;
    matchStart = 0;
    outputPos = outputMask = 0;
    bitBuf = 0;
    bitCount = 0;
    strStart = textEnd = 0;
    inputEnded = false;
    fillText();
    int matchLength = kThreshold - 1;
    bool literalPending = false;  // the byte before strStart is not sent yet
    for (;;) {
        if (textEnd - strStart < kMinLookahead && !inputEnded) fillText();
        const int lookahead = textEnd - strStart;
        if (lookahead == 0) break;
        const unsigned candidate = lookahead >= kThreshold ? insertString(strStart) : kNil;
        const int previousLength = matchLength;
        const int previousStart = matchStart;
        matchLength = kThreshold - 1;
        if (candidate != kNil && previousLength < kMaxLazy &&
            strStart - static_cast<int>(candidate) <= kMaxDistance) {
            matchLength = longestMatch(candidate, previousLength);
            if (matchLength == kThreshold && strStart - matchStart > kTooFar) matchLength = kThreshold - 1;
        }
        if (previousLength >= kThreshold && matchLength <= previousLength) {
            emitMatch(previousLength, strStart - 1, previousStart);
            // The strings inside the match enter the chains too; strStart is in already.
            const int lastInsert = textEnd - kThreshold;
            for (int k = previousLength - 2; k > 0; --k)
                if (++strStart <= lastInsert) insertString(strStart);
            ++strStart;
            literalPending = false;
            matchLength = kThreshold - 1;
        } else {
            if (literalPending) output(text[static_cast<std::size_t>(strStart - 1)], 0);
            literalPending = true;
            ++strStart;
        }
    }
    if (literalPending) output(text[static_cast<std::size_t>(strStart - 1)], 0);
    sendBlock();
    flushBits();
    flushOut();
}
