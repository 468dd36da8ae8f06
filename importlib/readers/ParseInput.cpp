/*
 * Delivers a file's characters to a tokenizer through one sliding buffer. Reset must come first:
 * it settles the encoding, starts the reader and fills the buffer. After that At looks ahead from
 * m_nPos, and Take or Skip move m_nPos on. A look past the buffered bytes goes through AtRefilling
 * to Refill, which keeps the unconsumed bytes and reads behind them. The cause of a stop stays in
 * m_eStop until the next Reset.
 */
#include "importlib/readers/ParseInput.h"

#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "devkit/VXLogger.h"
#include "foundation/files/XErrHandler.h"
#include "foundation/files/XFile.h"
#include "foundation/text/TextEncoding.h"
#include "platform/text/Cp437.h"

// The extra byte holds the zero that Refill puts behind the last valid byte, even when the buffer
// is full.
CParseInput::CParseInput(XFile& file, bool assumeDosAscii, bool detectEncoding)
    : m_file(file),
      m_bDos(assumeDosAscii),
      m_bDetectEncoding(detectEncoding),
      m_pBuffer(new char[kBufferSize + 1]) {}

void CParseInput::DetectEncoding(std::size_t& mark, std::string& refusal) {
    const long start = m_file.GetPosition();
    std::unique_ptr<char[]> block(new char[kBufferSize]);
    CTextEncodingScan scan;
    for (int read; (read = m_file.Read(block.get(), kBufferSize)) > 0;)
        scan.Feed(std::string_view(block.get(), static_cast<std::size_t>(read)));
    scan.Finish();
    // Reset measures its seek past the mark from this offset, so the scan has to put the file
    // back.
    m_file.Seek(start, 0);
    m_eEncoding = scan.Encoding();
    mark = scan.MarkLength();
    const std::string& path = m_file.GetName();
    // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, so the whole name is
    // taken.
    refusal = scan.Refusal(path.substr(path.find_last_of('/') + 1));
}

bool CParseInput::Reset() {
    m_nValid = 0;
    m_nPos = 0;
    m_bEnd = false;
    m_eStop = EInputStop::None;
    const long offset = m_file.GetPosition();
    m_nFileOffset = m_nBaseOffset = offset > 0 ? static_cast<std::uint64_t>(offset) : 0;
    m_eEncoding = plat::text::Encoding::Windows1252;
    std::size_t mark = 0;
    if (m_bDetectEncoding) {
        std::string refusal;
        DetectEncoding(mark, refusal);
        if (!refusal.empty()) {
            // A text that cannot be read for sure, or whose characters the system's code page
            // lacks, is refused, not guessed at or changed.
            XErrSetError("PI_ERRUNREADABLE", refusal.c_str());
            VXLogPPWarnF("Input refused: %s", refusal.c_str());
            // With this stop set and the buffer empty, each later At gives -1 without reading.
            m_eStop = EInputStop::ReadError;
            return false;
        }
    }
    m_nMark = mark;
    // GetInputPosition multiplies by this: 10 characters after a 2-byte UTF-16 mark stand at 2 +
    // 10 * 2 = 22.
    m_nUnitBytes =
        m_eEncoding == plat::text::Encoding::Utf16LE || m_eEncoding == plat::text::Encoding::Utf16BE ? 2 : 1;
    if (mark > 0) m_file.Seek(offset + static_cast<long>(mark), 0);
    m_Reader.Start(m_eEncoding, [this](char* into, std::size_t room) {
        return static_cast<long>(m_file.Read(into, static_cast<int>(room)));
    });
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
    // At most 8192 bytes are kept, so at least 8192 of the 16384 stay free for the read below.
    if (keep > kMaxToken) {
        m_eStop = EInputStop::TokenTooLong;
        XErrSetError("PI_ERRTOKENTOOLONG", "Token too long.");
        return false;
    }
    if (m_nPos > 0) {
        std::memmove(m_pBuffer.get(), m_pBuffer.get() + m_nPos, keep);
        // The sum of m_nFileOffset and m_nPos must survive the move: 0 + 16000 becomes 16000 + 0.
        m_nFileOffset += m_nPos;
        m_nPos = 0;
        m_nValid = keep;
    }
    char* block = m_pBuffer.get() + keep;
    const long read = m_Reader.Read(block, static_cast<std::size_t>(kBufferSize - keep));
    if (read < 0) {
        m_eStop = EInputStop::ReadError;
        return false;
    }
    // The end still counts as success here; AtRefilling then finds m_bEnd set and reports
    // EndOfInput.
    if (read == 0) {
        m_bEnd = true;
        m_pBuffer[m_nValid] = '\0';
        return true;
    }
    // Only the new block is converted, since the kept bytes were converted when they were read.
    if (!m_Reader.Converting() && m_bDos) plat::text::cp437ToCp1252InPlace(block, static_cast<int>(read));
    // The tab width is one column.
    for (long i = 0; i < read; ++i)
        if (block[i] == '\t') block[i] = ' ';
    m_nValid = keep + static_cast<int>(read);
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
    // One read may bring fewer bytes than the look-ahead needs, hence a loop.
    while (m_nPos + k >= m_nValid) {
        if (m_bEnd || m_eStop != EInputStop::None) {
            if (m_bEnd && m_eStop == EInputStop::None) m_eStop = EInputStop::EndOfInput;
            return -1;
        }
        if (!Refill()) return -1;
    }
    return static_cast<unsigned char>(m_pBuffer[m_nPos + k]);
}

// The length is not checked: it may cover only bytes that At has already delivered.
void CParseInput::Take(int length, std::string& text) {
    text.assign(m_pBuffer.get() + m_nPos, static_cast<std::size_t>(length));
    m_nPos += length;
}

void CParseInput::Skip(int length) {
    m_nPos += length;
}
