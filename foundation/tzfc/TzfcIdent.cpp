/*
 * Keeps one heap block and its length in step: new content first frees the old block, and an empty
 * object has a null pointer and length 0.
 */
#include "foundation/tzfc/TzfcIdent.h"

#include <cstring>

#include "foundation/crypto/TzfcEncoders.h"

namespace TZFC {

LIdent::LIdent() = default;

LIdent::~LIdent() {
    Free();
}

void LIdent::Free() {
    m_pData.reset();
    m_nLength = 0;
}

void LIdent::Allocate(int length) {
    Free();
    if (length <= 0) return;
    m_pData.reset(new unsigned char[static_cast<std::size_t>(length)]);
    m_nLength = length;
}

void LIdent::Assign(const void* bytes, int length) {
    Allocate(length);
    // The source must not lie in this object's own block, which Allocate has already freed.
    if (m_nLength > 0 && bytes) std::memcpy(m_pData.get(), bytes, static_cast<std::size_t>(m_nLength));
}

LString LIdent::ToBase32() const {
    return TZFC::ToBase32(m_pData.get(), m_nLength);
}

}  // namespace TZFC
