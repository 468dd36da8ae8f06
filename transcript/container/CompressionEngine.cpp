#include "transcript/container/CompressionEngine.h"

#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

using namespace lzh;

namespace {
constexpr int kNil = 0;
constexpr unsigned kPercFlag = 0x8000u;
constexpr int kMaxHashVal = 3 * kDicSize + (kDicSize / 512 + 1) * 255;
constexpr int kBlockBufSize = 16 * 1024;
constexpr int kOutBufSize = 1024;
constexpr int kDic = static_cast<int>(kDicSize);

int hashOf(int p, int c) {
    return p + (c << (kDicBit - 9)) + kDic * 2;
}
}  // namespace

// The stream must match what the original encoder produced byte for byte, so this follows the
// classic lh5 encoder closely: a Patricia tree over the sliding window finds matches, codes
// are gathered in a block buffer, and each block is sent with its own Huffman codes.
struct CCompressionEngine::Work {
    Work(const LzhReadFn& readFn, const LzhWriteFn& writeFn)
        : read(readFn),
          write(writeFn),
          text(2 * kDicSize + 257, 0),
          level(kDicSize + 256, 0),
          childcount(kDicSize + 256, 0),
          position(kDicSize + 256, 0),
          parent(2 * kDicSize, 0),
          prev(2 * kDicSize, 0),
          next(kMaxHashVal + 1, 0),
          buf(kBlockBufSize, 0) {}

    void run();

    // Input and the sliding dictionary.
    int readFully(std::uint8_t* dest, int count);
    void initSlide();
    int child(int q, int c);
    void makeChild(int q, int c, int r);
    void split(int old);
    void insertNode();
    void deleteNode();
    void getNextMatch();

    // Huffman coding of the gathered codes.
    void output(unsigned c, unsigned p);
    void sendBlock();
    void countTFreq();
    void writePtLen(int n, int nbit, int special);
    void writeCLen();
    void encodeC(int c) { putBits(cLen[c], cCode[c]); }
    void encodeP(unsigned p);

    // Tree builder.
    int makeTree(int nparm, std::uint16_t* freqparm, std::uint8_t* lenparm, std::uint16_t* codeparm);
    void countLen(int i);
    void makeLen(int root);
    void downHeap(int i);
    void makeCode(int nparm, const std::uint8_t* lenparm, std::uint16_t* codeparm);

    // Bit writer.
    void putBits(int n, unsigned x);
    void putByte(unsigned byte);
    void flushOut();

    const LzhReadFn& read;
    const LzhWriteFn& write;
    bool writeOk = true;

    std::vector<std::uint8_t> text;
    std::vector<std::uint8_t> level;
    std::vector<std::uint8_t> childcount;
    std::vector<std::uint16_t> position;
    std::vector<std::uint16_t> parent;
    std::vector<std::uint16_t> prev;
    std::vector<std::uint16_t> next;
    int pos = 0;
    int matchpos = 0;
    int avail = 0;
    int remainder = 0;
    int matchlen = 0;

    std::vector<std::uint8_t> buf;
    unsigned outputPos = 0;
    unsigned outputMask = 0;
    unsigned cpos = 0;
    std::uint16_t cFreq[2 * kNC - 1] = {};
    std::uint16_t pFreq[2 * kNP - 1] = {};
    std::uint16_t tFreq[2 * kNT - 1] = {};
    std::uint8_t cLen[kNC] = {};
    std::uint16_t cCode[kNC] = {};
    std::uint8_t ptLen[kNPT] = {};
    std::uint16_t ptCode[kNPT] = {};
    std::uint16_t left[2 * kNC - 1] = {};
    std::uint16_t right[2 * kNC - 1] = {};

    int treeN = 0;
    int heapsize = 0;
    std::int16_t heap[kNC + 1] = {};
    std::uint16_t* freq = nullptr;
    std::uint8_t* len = nullptr;
    std::uint16_t* sortptr = nullptr;
    std::uint16_t lenCnt[17] = {};
    int depth = 0;

    std::uint8_t out[kOutBufSize] = {};
    int outFill = 0;
    unsigned subbitbuf = 0;
    int bitcount = 8;
};

CCompressionEngine::CCompressionEngine() = default;
CCompressionEngine::~CCompressionEngine() = default;

bool CCompressionEngine::Encode(const LzhReadFn& read, const LzhWriteFn& write) {
    try {
        m_work = std::make_unique<Work>(read, write);
    } catch (const std::bad_alloc&) {
        return false;
    }
    m_work->run();
    const bool ok = m_work->writeOk;
    m_work.reset();
    return ok;
}

// ---- bit writer ----

void CCompressionEngine::Work::putByte(unsigned byte) {
    out[outFill++] = static_cast<std::uint8_t>(byte);
    if (outFill == kOutBufSize) flushOut();
}

// Every hand-over counts: a writer that takes fewer bytes than offered anywhere in the stream
// has lost part of it, so the encoding fails.
void CCompressionEngine::Work::flushOut() {
    if (outFill > 0 && write(out, outFill) != outFill) writeOk = false;
    outFill = 0;
}

void CCompressionEngine::Work::putBits(int n, unsigned x) {
    if (n < bitcount) {
        subbitbuf |= x << (bitcount -= n);
    } else {
        putByte(subbitbuf | (x >> (n -= bitcount)));
        if (n < 8) {
            subbitbuf = x << (bitcount = 8 - n);
        } else {
            putByte(x >> (n - 8));
            subbitbuf = x << (bitcount = 16 - n);
        }
    }
}

// ---- Huffman tree ----

void CCompressionEngine::Work::countLen(int i) {
    if (i < treeN) {
        ++lenCnt[depth < 16 ? depth : 16];
    } else {
        ++depth;
        countLen(left[i]);
        countLen(right[i]);
        --depth;
    }
}

// Code lengths from the tree, folded so that none exceeds 16 bits.
void CCompressionEngine::Work::makeLen(int root) {
    for (int i = 0; i <= 16; ++i) lenCnt[i] = 0;
    countLen(root);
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

void CCompressionEngine::Work::makeCode(int nparm, const std::uint8_t* lenparm, std::uint16_t* codeparm) {
    std::uint16_t start[18] = {};
    for (int i = 1; i <= 16; ++i) start[i + 1] = static_cast<std::uint16_t>((start[i] + lenCnt[i]) << 1);
    for (int i = 0; i < nparm; ++i) codeparm[i] = start[lenparm[i]]++;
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

void CCompressionEngine::Work::countTFreq() {
    for (int i = 0; i < kNT; ++i) tFreq[i] = 0;
    int n = kNC;
    while (n > 0 && cLen[n - 1] == 0) --n;
    int i = 0;
    while (i < n) {
        const int k = cLen[i++];
        if (k == 0) {
            int count = 1;
            while (i < n && cLen[i] == 0) {
                ++i;
                ++count;
            }
            if (count <= 2) {
                tFreq[0] = static_cast<std::uint16_t>(tFreq[0] + count);
            } else if (count <= 18) {
                ++tFreq[1];
            } else if (count == 19) {
                ++tFreq[0];
                ++tFreq[1];
            } else {
                ++tFreq[2];
            }
        } else {
            ++tFreq[k + 2];
        }
    }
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
    int i = 0;
    while (i < n) {
        const int k = cLen[i++];
        if (k == 0) {
            int count = 1;
            while (i < n && cLen[i] == 0) {
                ++i;
                ++count;
            }
            if (count <= 2) {
                for (int z = 0; z < count; ++z) putBits(ptLen[0], ptCode[0]);
            } else if (count <= 18) {
                putBits(ptLen[1], ptCode[1]);
                putBits(4, static_cast<unsigned>(count - 3));
            } else if (count == 19) {
                putBits(ptLen[0], ptCode[0]);
                putBits(ptLen[1], ptCode[1]);
                putBits(4, 15);
            } else {
                putBits(ptLen[2], ptCode[2]);
                putBits(kCBit, static_cast<unsigned>(count - 20));
            }
        } else {
            putBits(ptLen[k + 2], ptCode[k + 2]);
        }
    }
}

void CCompressionEngine::Work::encodeP(unsigned p) {
    int c = 0;
    for (unsigned q = p; q; q >>= 1) ++c;
    putBits(ptLen[c], ptCode[c]);
    if (c > 1) putBits(c - 1, p & (0xFFFFu >> (17 - c)));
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
        int bits = 0;
        while (p) {
            p >>= 1;
            ++bits;
        }
        ++pFreq[bits];
    }
}

// ---- sliding dictionary ----

int CCompressionEngine::Work::readFully(std::uint8_t* dest, int count) {
    int total = 0;
    while (total < count) {
        const int got = read(dest + total, count - total);
        if (got <= 0) break;
        total += got;
    }
    return total;
}

void CCompressionEngine::Work::initSlide() {
    for (int i = kDic; i <= kDic + 255; ++i) {
        level[i] = 1;
        position[i] = kNil;
    }
    for (int i = kDic; i < kDic * 2; ++i) parent[i] = kNil;
    avail = 1;
    for (int i = 1; i < kDic - 1; ++i) next[i] = static_cast<std::uint16_t>(i + 1);
    next[kDic - 1] = kNil;
    for (int i = kDic * 2; i <= kMaxHashVal; ++i) next[i] = kNil;
}

int CCompressionEngine::Work::child(int q, int c) {
    int r = next[hashOf(q, c)];
    parent[kNil] = static_cast<std::uint16_t>(q);
    while (parent[r] != q) r = next[r];
    return r;
}

void CCompressionEngine::Work::makeChild(int q, int c, int r) {
    const int h = hashOf(q, c);
    const int t = next[h];
    next[h] = static_cast<std::uint16_t>(r);
    next[r] = static_cast<std::uint16_t>(t);
    prev[t] = static_cast<std::uint16_t>(r);
    prev[r] = static_cast<std::uint16_t>(h);
    parent[r] = static_cast<std::uint16_t>(q);
    ++childcount[q];
}

void CCompressionEngine::Work::split(int old) {
    const int created = avail;
    avail = next[created];
    childcount[created] = 0;
    int t = prev[old];
    prev[created] = static_cast<std::uint16_t>(t);
    next[t] = static_cast<std::uint16_t>(created);
    t = next[old];
    next[created] = static_cast<std::uint16_t>(t);
    prev[t] = static_cast<std::uint16_t>(created);
    parent[created] = parent[old];
    level[created] = static_cast<std::uint8_t>(matchlen);
    position[created] = static_cast<std::uint16_t>(pos);
    makeChild(created, text[matchpos + matchlen], old);
    makeChild(created, text[pos + matchlen], pos);
}

void CCompressionEngine::Work::insertNode() {
    int q;
    int r;
    if (matchlen >= 4) {
        --matchlen;
        r = (matchpos + 1) | kDic;
        while ((q = parent[r]) == kNil) r = next[r];
        while (level[q] >= matchlen) {
            r = q;
            q = parent[q];
        }
        int t = q;
        while (position[t] & kPercFlag) {
            position[t] = static_cast<std::uint16_t>(pos);
            t = parent[t];
        }
        if (t < kDic) position[t] = static_cast<std::uint16_t>(pos | kPercFlag);
    } else {
        q = text[pos] + kDic;
        const int c = text[pos + 1];
        if ((r = child(q, c)) == kNil) {
            makeChild(q, c, pos);
            matchlen = 1;
            return;
        }
        matchlen = 2;
    }
    for (;;) {
        int j;
        if (r >= kDic) {
            j = kMaxMatch;
            matchpos = r;
        } else {
            j = level[r];
            matchpos = position[r] & ~kPercFlag;
        }
        if (matchpos >= pos) matchpos -= kDic;
        const std::uint8_t* t1 = &text[pos + matchlen];
        const std::uint8_t* t2 = &text[matchpos + matchlen];
        while (matchlen < j) {
            if (*t1 != *t2) {
                split(r);
                return;
            }
            ++matchlen;
            ++t1;
            ++t2;
        }
        if (matchlen >= kMaxMatch) break;
        position[r] = static_cast<std::uint16_t>(pos);
        q = r;
        if ((r = child(q, *t1)) == kNil) {
            makeChild(q, *t1, pos);
            return;
        }
        ++matchlen;
    }
    // A leaf with a full-length match is replaced by the newer position; its next[] entry
    // then points at the replacement.
    int t = prev[r];
    prev[pos] = static_cast<std::uint16_t>(t);
    next[t] = static_cast<std::uint16_t>(pos);
    t = next[r];
    next[pos] = static_cast<std::uint16_t>(t);
    prev[t] = static_cast<std::uint16_t>(pos);
    parent[pos] = static_cast<std::uint16_t>(q);
    parent[r] = kNil;
    next[r] = static_cast<std::uint16_t>(pos);
}

void CCompressionEngine::Work::deleteNode() {
    if (parent[pos] == kNil) return;
    int r = prev[pos];
    int s = next[pos];
    next[r] = static_cast<std::uint16_t>(s);
    prev[s] = static_cast<std::uint16_t>(r);
    r = parent[pos];
    parent[pos] = kNil;
    if (r >= kDic || --childcount[r] > 1) return;
    int t = position[r] & ~kPercFlag;
    if (t >= pos) t -= kDic;
    s = t;
    int q = parent[r];
    int u;
    while ((u = position[q]) & kPercFlag) {
        u &= ~kPercFlag;
        if (u >= pos) u -= kDic;
        if (u > s) s = u;
        position[q] = static_cast<std::uint16_t>(s | kDic);
        q = parent[q];
    }
    if (q < kDic) {
        if (u >= pos) u -= kDic;
        if (u > s) s = u;
        position[q] = static_cast<std::uint16_t>(s | kDic | kPercFlag);
    }
    s = child(r, text[t + level[r]]);
    t = prev[s];
    u = next[s];
    next[t] = static_cast<std::uint16_t>(u);
    prev[u] = static_cast<std::uint16_t>(t);
    t = prev[r];
    next[t] = static_cast<std::uint16_t>(s);
    prev[s] = static_cast<std::uint16_t>(t);
    t = next[r];
    prev[t] = static_cast<std::uint16_t>(s);
    next[s] = static_cast<std::uint16_t>(t);
    parent[s] = parent[r];
    parent[r] = kNil;
    next[r] = static_cast<std::uint16_t>(avail);
    avail = r;
}

void CCompressionEngine::Work::getNextMatch() {
    --remainder;
    if (++pos == kDic * 2) {
        std::memmove(&text[0], &text[kDic], kDic + kMaxMatch);
        remainder += readFully(&text[kDic + kMaxMatch], kDic);
        pos = kDic;
    }
    deleteNode();
    insertNode();
}

void CCompressionEngine::Work::run() {
    initSlide();
    outputPos = outputMask = 0;
    bitcount = 8;
    subbitbuf = 0;
    remainder = readFully(&text[kDic], kDic + kMaxMatch);
    matchlen = 0;
    pos = kDic;
    insertNode();
    if (matchlen > remainder) matchlen = remainder;
    while (remainder > 0) {
        int lastmatchlen = matchlen;
        const int lastmatchpos = matchpos;
        getNextMatch();
        if (matchlen > remainder) matchlen = remainder;
        if (matchlen > lastmatchlen || lastmatchlen < kThreshold) {
            output(text[pos - 1], 0);
        } else {
            output(static_cast<unsigned>(lastmatchlen + (256 - kThreshold)),
                   static_cast<unsigned>(pos - lastmatchpos - 2) & (kDicSize - 1));
            while (--lastmatchlen > 0) getNextMatch();
            if (matchlen > remainder) matchlen = remainder;
        }
    }
    sendBlock();
    putBits(7, 0);  // push out the last partial byte
    flushOut();
}
