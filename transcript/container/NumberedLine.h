#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Line flags: every stored or computed flags word has TXLINE_SET.
enum : int {
    TXLINE_SET = 0x0001,
    TXLINE_QUESTION = 0x0002,
    TXLINE_ANSWER = 0x0004,
    TXLINE_COLLOQUY = 0x0008,
    TXLINE_QA_START = 0x1000,
    TXLINE_COLLOQUY_START = 0x2000,
    TXLINE_CARRIED = 0x4000,  // passed on unchanged from the previous line
};

// One numbered line of a transcript page. Its text may hold line feeds: one numbered line
// can span several physical lines.
class CNumberedLine {
public:
    // An empty label is the same as none.
    CNumberedLine(int lineNumber, std::string text, std::optional<std::string> label);

    // The flags this line gets after a line with flags `previous`: a question or answer
    // start, a colloquy start (a speaker label), or a continuation of the previous line.
    int Classify(int previous) const;
    void SetFlags(int flags) { m_nFlags = flags | TXLINE_SET; }

    int GetLineNumber() const { return m_nLineNumber; }
    int GetFlags() const { return m_nFlags; }
    const std::string& GetText() const { return m_text; }
    // Null when the line has no label.
    const char* GetLabel() const { return m_label ? m_label->c_str() : nullptr; }
    CNumberedLine* GetNext() const { return m_pNext; }

    // The line's record as the transcript page stores it: u16 line number (the low byte of
    // the number), u16 text length n, n text bytes, u8 label length m, m label bytes. A text
    // longer than 65535 bytes keeps its first 65535; a label longer than 255 bytes keeps its
    // first 255 (length byte 255). `AppendRecord` adds the record to `out`.
    std::vector<std::uint8_t> Serialize() const;
    void AppendRecord(std::vector<std::uint8_t>& out) const;

private:
    friend class CTranscriptPage;

    int m_nLineNumber;
    int m_nFlags = 0;
    std::string m_text;
    std::optional<std::string> m_label;
    CNumberedLine* m_pNext = nullptr;  // owned by the page
};
