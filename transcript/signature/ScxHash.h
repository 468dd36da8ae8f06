#pragma once
#include <cstddef>
#include <cstdint>

class CTXFile;

// The fingerprint of a transcript's text over a range of pages: RIPEMD-160 of the words of
// every numbered line, with blanks at the ends of each piece and line numbers, labels, headers
// and the container's coding left out. The notary service compares it with the fingerprint it
// recorded at signing, so the stream's rules are fixed.
class CScxHash {
public:
    // Pages `first` to `last` by index (from 0, both included). 1 with the 20-byte digest in
    // `digest` (the state words in little-endian order); 0 when the range leaves the transcript
    // or a page cannot be read, the digest then untouched. first > last hashes nothing.
    int GetHashOnRange(CTXFile* tx, int first, int last, std::uint32_t digest[5]);

private:
    void Reset();
    // One line's text: at most its first 255 bytes, split at line feeds into pieces.
    void AddLine(const char* text, std::size_t length);
    // One piece without its leading and trailing blanks, then one blank.
    void AddText(const char* piece, std::size_t length);
    void Update(const std::uint8_t* bytes, std::size_t length);
    void Finish(std::uint32_t digest[5]);

    std::uint32_t m_state[5] = {};
    std::uint8_t m_block[64] = {};
    std::uint8_t m_nBuffered = 0;
    std::uint32_t m_nTotal = 0;
};
