/*
 * Appends text either to a memory buffer or to an open C file behind the same set of write calls.
 * A failed write sets m_bFailed, which stays set across later calls here.
 */
#include "foundation/xml/XmlStore.h"

#include <cstring>

#include "foundation/crypto/BinData.h"

bool CXmlMemoryStore::Write(const char* text, int length) {
    // A length of -1 means up to the terminating zero. Refused arguments return false without
    // setting m_bFailed.
    if (!m_pData || !text || length < -1) return false;
    if (length == -1) length = static_cast<int>(std::strlen(text));
    if (length == 0 || m_pData->AppendBytes(text, length)) return true;
    m_bFailed = true;
    return false;
}

bool CXmlMemoryStore::Write(const char* text) {
    return Write(text, -1);
}

void CXmlMemoryStore::WriteChar(char c) {
    // There is no return value, so the flag is the only sign of failure, including a missing
    // buffer.
    if (!m_pData || !m_pData->AppendByte(static_cast<std::uint8_t>(c))) m_bFailed = true;
}

bool CXmlFileStore::Write(const char* text, int length) {
    if (!m_pFile || !text || length < -1) return false;
    const std::size_t count = length == -1 ? std::strlen(text) : static_cast<std::size_t>(length);
    if (std::fwrite(text, 1, count, m_pFile) == count) return true;
    m_bFailed = true;
    return false;
}

bool CXmlFileStore::Write(const char* text) {
    return Write(text, -1);
}

void CXmlFileStore::WriteChar(char c) {
    if (!m_pFile || std::fputc(static_cast<unsigned char>(c), m_pFile) == EOF) m_bFailed = true;
}
