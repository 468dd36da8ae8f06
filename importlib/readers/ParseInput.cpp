#include "importlib/readers/ParseInput.h"

#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "devkit/VXLogger.h"
#include "foundation/files/XErrHandler.h"
#include "foundation/files/XFile.h"
#include "foundation/text/TextEncoding.h"
#include "platform/text/Cp1252.h"
#include "platform/text/Cp437.h"

CParseInput::CParseInput(XFile& file, bool assumeDosAscii, bool detectUtf8)
    : m_file(file), m_bDos(assumeDosAscii), m_bDetectUtf8(detectUtf8), m_pBuffer(new char[kBufferSize + 1]) {}

bool CParseInput::DetectUtf8(bool& byteOrderMark) {
    const long start = m_file.GetPosition();
    std::unique_ptr<char[]> block(new char[kBufferSize]);
    CTextEncodingScan scan;
    for (int read; (read = m_file.Read(block.get(), kBufferSize)) > 0;)
        scan.Feed(std::string_view(block.get(), static_cast<std::size_t>(read)));
    scan.Finish();
    m_file.Seek(start, 0);
    byteOrderMark = scan.HasByteOrderMark();
    m_sUnkeepable = scan.Unkeepable();
    return scan.IsUtf8();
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
    m_sUnkeepable.clear();
    m_bUtf8 = m_bDetectUtf8 && DetectUtf8(byteOrderMark);
    if (!m_sUnkeepable.empty()) {
        // Characters the system's code page lacks are refused, not replaced.
        const std::string& path = m_file.GetName();
        const std::string message =
            UnkeepableTextMessage(path.substr(path.find_last_of('/') + 1), m_sUnkeepable);
        XErrSetError("PI_ERRUNKEEPABLE", message.c_str());
        VXLogPPWarnF("Input refused: %s", message.c_str());
        m_eStop = EInputStop::ReadError;
        return false;
    }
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
        // Whole sequences become Windows-1252 (the scan refused characters the code page lacks);
        // never longer than they were.
        const int length = carried + read;
        const int whole =
            read > 0
                ? static_cast<int>(WholeUtf8Length(std::string_view(block, static_cast<std::size_t>(length))))
                : length;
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
