#pragma once
#include <cstdint>
#include <functional>
#include <memory>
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
    void Refill();
    void RefillSlow();
    unsigned PeekBits(int n) const;
    void DropBits(int n);
    unsigned GetBits(int n);
    template <class CodeTable>
    unsigned DecodeSymbol(const CodeTable& table);
    template <class CodeTable>
    bool MakeTable(int nchar, const std::uint8_t* bitlen, CodeTable& table);
    template <class CodeTable>
    bool ReadSingleValueCode(int nchar, int nbit, std::uint8_t* bitlen, CodeTable& table);
    bool Overrun() const;
    bool ReadPtLen(int nn, int nbit, int special);
    bool ReadCLen();
    bool StartBlock();
    unsigned PutMatch(std::uint8_t* piece, unsigned r, unsigned count, unsigned code, unsigned distance);
    unsigned DecodeFast(std::uint8_t* piece, unsigned r, unsigned count);
    bool DecodePiece(std::uint8_t* piece, unsigned count);

    const LzhReadFn* m_read = nullptr;
    unsigned m_copyDistance = 0;  // distance of the match copy still pending
    int m_copyLeft = 0;           // bytes of that copy not yet written
    unsigned char m_inBuf[1024];
    int m_inFill = 0;
    int m_inPos = 0;
    bool m_inputEnded = false;
    unsigned m_padBytes = 0;  // zero bytes fed in after the input ended

    std::uint8_t m_cLen[lzh::kNC];
    std::uint8_t m_ptLen[lzh::kNPT];
    // A decoding table of one canonical code: the first MainBits bits of the input index the
    // main table; a code longer than that continues in a sub-table indexed by the bits after
    // them. A complete code has at most half as many sub-tables as symbols.
    template <int MainBits, int SubTables>
    struct DecodeTable {
        static constexpr int kMainBits = MainBits;
        static constexpr int kSubBits = lzh::kMaxCodeLength - MainBits;
        static constexpr int kSubTables = SubTables;
        std::uint16_t main[1u << MainBits];
        std::uint16_t sub[SubTables << kSubBits];
    };
    DecodeTable<8, lzh::kNPT / 2> m_ptTable;  // code-length code, then position code
    // Literals and match lengths. Each page item is one block with a table of its own: a main
    // table of 10 bits is filled four times faster than one of 12, which outweighs the second
    // lookup of the rarer long codes.
    DecodeTable<10, lzh::kNC / 2> m_cTable;
    // Bits not yet consumed, the next one in the top bit; m_bitCount of them are valid.
    std::uint64_t m_bitBuf = 0;
    int m_bitCount = 0;
    unsigned m_blockSize = 0;
    // The previous piece (the history that matches copy from), then the piece being decoded.
    std::unique_ptr<std::uint8_t[]> m_window;
};
