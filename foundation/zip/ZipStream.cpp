/*
 * Turns the engine's reads of an open entry into stream result codes, with the byte count zeroed
 * first so that failures report none.
 */
#include "foundation/zip/ZipStream.h"

#include "foundation/zip/ZlibEngine.h"

namespace {
constexpr long kOk = 0;
constexpr long kFalse = 1;
constexpr long kFail = -2147467259;  // 0x80004005
}  // namespace

long CZipStream::Read(void* buffer, unsigned long length, unsigned long* read) {
    if (read) *read = 0;
    if (!m_pEngine || !m_pArchive) return kFalse;
    // The engine takes an int, so longer requests are capped.
    const int count = m_pEngine->ReadEntry(
        buffer, length > 0x7FFFFFFFul ? 0x7FFFFFFF : static_cast<int>(length), m_pArchive);
    if (count < 0) return kFail;
    if (read) *read = static_cast<unsigned long>(count);
    return kOk;
}
