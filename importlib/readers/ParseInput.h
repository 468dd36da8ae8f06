#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/text/TextEncoding.h"

class XFile;

// Why an input stopped delivering characters.
enum class EInputStop { None, EndOfInput, TokenTooLong, ReadError };

// The character input of the tokenizer: reads a file through one buffer of 16384 bytes,
// keeping the token in progress when it refills. Characters are addressed relative to the
// start of the token in progress, so a rule can look ahead and give up without consuming.
// When asked to, it reads a user's text file by the rule of CTextEncodingScan (UTF-16 with its
// mark, UTF-8, else Windows-1252) as Windows-1252, like every other text; one that rule refuses
// (unreadable, or holding characters the code page lacks) is refused, naming why. Any other
// file is read as it is.
class CParseInput {
public:
    static constexpr int kBufferSize = 16384;
    static constexpr int kMaxToken = 8192;

    // `file` stays the caller's and must outlive the input. With `assumeDosAscii` every block
    // of a Windows-1252 text is converted from the DOS code page. With `detectEncoding` (a file
    // on disk that can be read ahead and returned to) a UTF-8 or UTF-16 text is recognised and
    // converted.
    CParseInput(XFile& file, bool assumeDosAscii, bool detectEncoding = false);
    CParseInput(const CParseInput&) = delete;
    CParseInput& operator=(const CParseInput&) = delete;

    // Takes the file's current offset as that of the first byte, tells the encoding of the rest
    // of the file when asked to (reading it once), and fills the first buffer. False, the error
    // set and the input stopped as by a failed read, for a text the rule refuses.
    bool Reset();

    // The byte `k` places after the token start (a tab reads as a space), or -1 when there is
    // none: the input ended, a read failed, or the token would grow past kMaxToken bytes. The
    // tokenizer asks for every byte several times: a byte already in the buffer is answered here.
    int At(int k) {
        if (k <= kMaxToken && m_nPos + k < m_nValid) return static_cast<unsigned char>(m_pBuffer[m_nPos + k]);
        return AtRefilling(k);
    }
    // Ends the token in progress after `length` bytes and puts its text into `text`, whose
    // storage is reused.
    void Take(int length, std::string& text);
    // Skips `length` bytes without making a token of them.
    void Skip(int length);

    // Bytes consumed so far, counted from the file offset at Reset (for a converted file, the
    // Windows-1252 bytes delivered after the byte-order mark, two a character in UTF-16).
    std::uint64_t GetInputPosition() const {
        return m_nMark + (m_nFileOffset + m_nPos - m_nBaseOffset) * m_nUnitBytes;
    }
    EInputStop GetStop() const { return m_eStop; }
    plat::text::Encoding GetEncoding() const { return m_eEncoding; }

private:
    // At for a byte past the buffer: refills it, or tells why there is no such byte.
    int AtRefilling(int k);
    bool Refill();
    // Reads the file from its current offset to its end and returns there: its encoding, the
    // length of its mark, and the message refusing it (empty when it can be read).
    void DetectEncoding(std::size_t& mark, std::string& refusal);

    XFile& m_file;
    bool m_bDos;
    bool m_bDetectEncoding;
    plat::text::Encoding m_eEncoding = plat::text::Encoding::Windows1252;
    // The text read as Windows-1252.
    CUserTextReader m_Reader;
    std::uint64_t m_nMark = 0;
    std::uint64_t m_nUnitBytes = 1;
    std::unique_ptr<char[]> m_pBuffer;
    int m_nValid = 0;
    // Start of the token in progress; everything before it has been consumed.
    int m_nPos = 0;
    bool m_bEnd = false;
    EInputStop m_eStop = EInputStop::None;
    // File offset of the buffer's first byte, and of the input's first byte.
    std::uint64_t m_nFileOffset = 0;
    std::uint64_t m_nBaseOffset = 0;
};
