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
class CParseInput {
public:
    static constexpr int kBufferSize = 16384;
    static constexpr int kMaxToken = 8192;

    // `file` stays the caller's and must outlive the input. With `assumeDosAscii` every block
    // read is converted from the DOS code page to Windows-1252.
    CParseInput(XFile& file, bool assumeDosAscii);
    CParseInput(const CParseInput&) = delete;
    CParseInput& operator=(const CParseInput&) = delete;

    // Takes the file's current offset as that of the first byte and fills the first buffer.
    bool Reset();

    // The byte `k` places after the token start (a tab reads as a space), or -1 when there is
    // none: the input ended, a read failed, or the token would grow past kMaxToken bytes.
    int At(int k);
    // Ends the token in progress after `length` bytes and returns its text.
    std::string Take(int length);
    // Skips `length` bytes without making a token of them.
    void Skip(int length);

    // Bytes consumed so far, counted from the file offset at Reset.
    std::uint64_t GetInputPosition() const { return m_nFileOffset + m_nPos - m_nBaseOffset; }
    EInputStop GetStop() const { return m_eStop; }

private:
    bool Refill();

    XFile& m_file;
    bool m_bDos;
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
