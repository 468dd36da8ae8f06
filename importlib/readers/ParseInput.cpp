#include "importlib/readers/ParseInput.h"

#include <cstring>

#include "foundation/files/XErrHandler.h"
#include "foundation/files/XFile.h"
#include "platform/text/Cp437.h"

CParseInput::CParseInput(XFile& file, bool assumeDosAscii)
    : m_file(file), m_bDos(assumeDosAscii), m_pBuffer(new char[kBufferSize + 1]) {}

bool CParseInput::Reset() {
    m_nValid = 0;
    m_nPos = 0;
    m_bEnd = false;
    m_eStop = EInputStop::None;
    const long offset = m_file.GetPosition();
    m_nFileOffset = m_nBaseOffset = offset > 0 ? static_cast<std::uint64_t>(offset) : 0;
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
    const int read = m_file.Read(m_pBuffer.get() + keep, kBufferSize - keep);
    if (read < 0) {
        m_eStop = EInputStop::ReadError;
        return false;
    }
    if (read == 0) {
        m_bEnd = true;
        m_pBuffer[m_nValid] = '\0';
        return true;
    }
    char* block = m_pBuffer.get() + keep;
    if (m_bDos) plat::text::cp437ToCp1252InPlace(block, read);
    // The tab width is one column.
    for (int i = 0; i < read; ++i)
        if (block[i] == '\t') block[i] = ' ';
    m_nValid = keep + read;
    m_pBuffer[m_nValid] = '\0';
    return true;
}

int CParseInput::At(int k) {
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

std::string CParseInput::Take(int length) {
    std::string text(m_pBuffer.get() + m_nPos, static_cast<std::size_t>(length));
    m_nPos += length;
    return text;
}

void CParseInput::Skip(int length) {
    m_nPos += length;
}
