#include "importlib/readers/ParseInput.h"

#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "foundation/files/XErrHandler.h"
#include "foundation/files/XFile.h"
#include "platform/text/Cp1252.h"
#include "platform/text/Cp437.h"

CParseInput::CParseInput(XFile& file, bool assumeDosAscii, bool detectUtf8)
    : m_file(file), m_bDos(assumeDosAscii), m_bDetectUtf8(detectUtf8), m_pBuffer(new char[kBufferSize + 1]) {}

namespace {

// Bytes a UTF-8 sequence takes after its lead byte, or -1 for a byte that cannot lead one.
int Continuations(unsigned char lead) {
    if (lead < 0x80) return 0;
    if (lead >= 0xC2 && lead <= 0xDF) return 1;
    if (lead >= 0xE0 && lead <= 0xEF) return 2;
    if (lead >= 0xF0 && lead <= 0xF4) return 3;
    return -1;
}

// The length of the front of `block` that holds whole UTF-8 sequences: a sequence the block's end
// cuts off waits for the next read.
int WholeSequences(const char* block, int length) {
    for (int back = 1; back <= 3 && back <= length; ++back) {
        const auto byte = static_cast<unsigned char>(block[length - back]);
        if ((byte & 0xC0) == 0x80) continue;
        const int needed = Continuations(byte);
        return needed >= back ? length - back : length;
    }
    return length;
}

}  // namespace

bool CParseInput::DetectUtf8(bool& byteOrderMark) {
    const long start = m_file.GetPosition();
    std::unique_ptr<char[]> block(new char[kBufferSize]);
    bool valid = true;
    bool multiByte = false;
    bool first = true;
    byteOrderMark = false;
    int expected = 0;  // continuation bytes still due
    int read;
    while (valid && (read = m_file.Read(block.get(), kBufferSize)) > 0) {
        int i = 0;
        if (first && read >= 3 && block[0] == '\xEF' && block[1] == '\xBB' && block[2] == '\xBF') {
            byteOrderMark = true;
            i = 3;
        }
        first = false;
        for (; i < read; ++i) {
            // Runs of ASCII, the bulk of a transcript, are passed over eight bytes at a time.
            if (expected == 0) {
                while (i + 8 <= read) {
                    std::uint64_t word;
                    std::memcpy(&word, block.get() + i, sizeof word);
                    if (word & 0x8080808080808080ull) break;
                    i += 8;
                }
                if (i == read) break;
            }
            const auto byte = static_cast<unsigned char>(block[i]);
            if (expected > 0) {
                if ((byte & 0xC0) != 0x80) {
                    valid = false;
                    break;
                }
                --expected;
                continue;
            }
            expected = Continuations(byte);
            if (expected < 0) {
                valid = false;
                break;
            }
            if (expected > 0) multiByte = true;
        }
    }
    m_file.Seek(start, 0);
    // A byte-order mark decides; otherwise only text with characters beyond ASCII, all of them
    // whole UTF-8 sequences, is UTF-8 (ASCII reads the same either way).
    return byteOrderMark || (valid && expected == 0 && multiByte);
}

bool CParseInput::Reset() {
    m_nValid = 0;
    m_nPos = 0;
    m_bEnd = false;
    m_eStop = EInputStop::None;
    m_nPending = 0;
    const long offset = m_file.GetPosition();
    m_nFileOffset = m_nBaseOffset = offset > 0 ? static_cast<std::uint64_t>(offset) : 0;
    bool byteOrderMark = false;
    m_bUtf8 = m_bDetectUtf8 && DetectUtf8(byteOrderMark);
    if (byteOrderMark) {
        m_file.Seek(offset + 3, 0);
        m_nFileOffset += 3;
    }
    return Refill();
}

bool CParseInput::Refill() {
    if (m_eStop == EInputStop::TokenTooLong || m_eStop == EInputStop::ReadError) return false;
    if (m_bEnd) {
        m_eStop = EInputStop::EndOfInput;
        return false;
    }
    // Keep the token in progress: move it to the front and read behind it.
    const int keep = m_nValid - m_nPos;
    if (keep > kMaxToken) {
        m_eStop = EInputStop::TokenTooLong;
        XErrSetError("PI_ERRTOKENTOOLONG", "Token too long.");
        return false;
    }
    if (m_nPos > 0) {
        std::memmove(m_pBuffer.get(), m_pBuffer.get() + m_nPos, keep);
        m_nFileOffset += m_nPos;
        m_nPos = 0;
        m_nValid = keep;
    }
    char* block = m_pBuffer.get() + keep;
    const int carried = m_nPending;
    std::memcpy(block, m_Pending, static_cast<std::size_t>(carried));
    m_nPending = 0;
    int read = m_file.Read(block + carried, kBufferSize - keep - carried);
    if (read < 0) {
        m_eStop = EInputStop::ReadError;
        return false;
    }
    if (read == 0 && carried == 0) {
        m_bEnd = true;
        m_pBuffer[m_nValid] = '\0';
        return true;
    }
    if (m_bUtf8) {
        // Whole sequences become Windows-1252 (a character the code page lacks, or a sequence
        // the end of the file cuts off, a question mark); never longer than they were.
        const int length = carried + read;
        const int whole = read > 0 ? WholeSequences(block, length) : length;
        m_nPending = length - whole;
        std::memcpy(m_Pending, block + whole, static_cast<std::size_t>(m_nPending));
        const std::string converted =
            plat::text::utf8ToCp1252(std::string_view(block, static_cast<std::size_t>(whole)));
        std::memcpy(block, converted.data(), converted.size());
        read = static_cast<int>(converted.size());
    } else if (m_bDos) {
        plat::text::cp437ToCp1252InPlace(block, read);
    }
    // The tab width is one column.
    for (int i = 0; i < read; ++i)
        if (block[i] == '\t') block[i] = ' ';
    m_nValid = keep + read;
    m_pBuffer[m_nValid] = '\0';
    return true;
}

int CParseInput::AtRefilling(int k) {
    if (k > kMaxToken) {
        if (m_eStop == EInputStop::None) {
            m_eStop = EInputStop::TokenTooLong;
            XErrSetError("PI_ERRTOKENTOOLONG", "Token too long.");
        }
        return -1;
    }
    while (m_nPos + k >= m_nValid) {
        if (m_bEnd || m_eStop != EInputStop::None) {
            if (m_bEnd && m_eStop == EInputStop::None) m_eStop = EInputStop::EndOfInput;
            return -1;
        }
        if (!Refill()) return -1;
    }
    return static_cast<unsigned char>(m_pBuffer[m_nPos + k]);
}

void CParseInput::Take(int length, std::string& text) {
    text.assign(m_pBuffer.get() + m_nPos, static_cast<std::size_t>(length));
    m_nPos += length;
}

void CParseInput::Skip(int length) {
    m_nPos += length;
}
