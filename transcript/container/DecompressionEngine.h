#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "transcript/container/LzhFormat.h"

// Reads coded bytes: fills at most `count` bytes of `buffer`, returns how many it delivered
// (0 or less at the end of the input).
using LzhReadFn = std::function<int(unsigned char* buffer, int count)>;
// Takes coded or decoded bytes: returns how many of `count` bytes it accepted.
using LzhWriteFn = std::function<int(const unsigned char* buffer, int count)>;

// Decoder of the bare lh5 bit stream (no archive header, no CRC, no size inside it).
class CDecompressionEngine {
public:
    CDecompressionEngine();

    // Decodes exactly `size` bytes and hands them to `write` in pieces of at most one window.
    // False for a damaged stream: a bad code table, a count out of range, or a stream that
    // needs more bits than `read` delivers.
    bool Decode(std::uint32_t size, const LzhReadFn& read, const LzhWriteFn& write);

private:
    void StartBits();
    void FillBuf(int n);
    unsigned GetBits(int n);
    bool ReadPtLen(int nn, int nbit, int special);
    bool ReadCLen();
    bool StartBlock();
    bool DecodeC(unsigned& code);
    unsigned DecodeP();
    bool MakeTable(int nchar, const std::uint8_t* bitlen, int tablebits, std::uint16_t* table);
    bool DecodePiece(std::uint8_t* window, unsigned count);

    const LzhReadFn* m_read = nullptr;
    unsigned m_copyPos = 0;  // window position of the match copy still pending
    int m_copyLeft = 0;      // bytes of that copy not yet written
    unsigned char m_inBuf[1024];
    int m_inFill = 0;
    int m_inPos = 0;
    bool m_inputEnded = false;
    unsigned m_padBytes = 0;  // zero bytes fed in after the input ended
    bool m_overrun = false;

    std::uint8_t m_cLen[lzh::kNC];
    std::uint8_t m_ptLen[lzh::kNPT];
    std::uint16_t m_ptTable[256];
    std::uint16_t m_cTable[4096];
    int m_bitCount = 0;
    unsigned m_subBitBuf = 0;
    unsigned m_blockSize = 0;
    std::uint16_t m_bitBuf = 0;
    std::uint16_t m_left[2 * lzh::kNC - 1];
    std::uint16_t m_right[2 * lzh::kNC - 1];
};
