#include "display/TxSigPicture.h"

#include <cstdlib>

CTxSigPicture::CTxSigPicture(const DibBlock* dib, EContent content) : m_eContent(content) {
    if (dib == nullptr || dib->size() < DibInfoHeader::kBytes) return;
    m_dib = std::make_unique<DibBlock>(*dib);
    const DibInfoHeader header = DibInfoHeader::FromBytes(m_dib->data());
    m_nWidth = header.width;
    m_nHeight = std::abs(header.height);
}
