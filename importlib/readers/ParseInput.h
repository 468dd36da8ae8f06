#pragma once
#include <cstdint>
#include <memory>
#include <string>

class XFile;

// Why an input stopped delivering characters.
enum class EInputStop { None, EndOfInput, TokenTooLong, ReadError };

// The character input of the tokenizer: reads a file through one buffer of 16384 bytes,
// keeping the token in progress when it refills. Characters are addressed relative to the
// start of the token in progress, so a rule can look ahead and give up without consuming.
// When asked to, it tells a text file in UTF-8 as CTextEncodingScan does and reads it as
// Windows-1252, like every other text (one holding characters the code page lacks is refused,
// naming them); any other file is read as it is.
class CParseInput {
public:
    static constexpr int kBufferSize = 16384;
    static constexpr int kMaxToken = 8192;

    // `file` stays the caller's and must outlive the input. With `assumeDosAscii` every block
    // read is converted from the DOS code page to Windows-1252. With `detectUtf8` (a file on
    // disk that can be read ahead and returned to) a UTF-8 text is recognised and converted.
    CParseInput(XFile& file, bool assumeDosAscii, bool detectUtf8 = false);
    CParseInput(const CParseInput&) = delete;
    CParseInput& operator=(const CParseInput&) = delete;

    // Takes the file's current offset as that of the first byte, tells whether the rest of the
    // file is UTF-8 when asked to (reading it once), and fills the first buffer. False, the
    // error set and the input stopped as by a failed read, for a UTF-8 text holding characters
    // Windows-1252 lacks.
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

    // Bytes consumed so far, counted from the file offset at Reset (for a UTF-8 file, the
    // Windows-1252 bytes delivered, after the byte-order mark).
    std::uint64_t GetInputPosition() const { return m_nFileOffset + m_nPos - m_nBaseOffset; }
    EInputStop GetStop() const { return m_eStop; }
    bool IsUtf8() const { return m_bUtf8; }

private:
    // At for a byte past the buffer: refills it, or tells why there is no such byte.
    int AtRefilling(int k);
    bool Refill();
    // Reads the file from its current offset to its end and returns there; whether it holds
    // UTF-8, and whether it starts with the byte-order mark.
    bool DetectUtf8(bool& byteOrderMark);

    XFile& m_file;
    bool m_bDos;
    bool m_bDetectUtf8;
    bool m_bUtf8 = false;
    // The characters of a UTF-8 text that Windows-1252 lacks, named.
    std::string m_sUnkeepable;
    // The bytes of a UTF-8 sequence that a read cut off, read again in front of the next block.
    char m_Pending[4] = {};
    int m_nPending = 0;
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
