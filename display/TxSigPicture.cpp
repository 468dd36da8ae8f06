/*
 * Keeps a private copy of a signature or seal bitmap and draws it scaled around a text baseline,
 * clipped at the top of the page area.
 */
#include "display/TxSigPicture.h"

#include <cstdlib>

#include "foundation/ui/DibDraw.h"
#include "platform/gfx/DC.h"

CTxSigPicture::CTxSigPicture(const DibBlock* dib, EContent content) : m_eContent(content) {
    // A block too short for the header must not be parsed; the empty m_dib makes DrawSigBitmap
    // return false.
    if (dib == nullptr || dib->size() < DibInfoHeader::kBytes) return;
    m_dib = std::make_unique<DibBlock>(*dib);
    const DibInfoHeader header = DibInfoHeader::FromBytes(m_dib->data());
    m_nWidth = header.width;
    // A DIB stored top-down has a negative height.
    m_nHeight = std::abs(header.height);
}

bool DrawSigBitmap(plat::gfx::DC& dc, int x, int y, const CTxSigPicture& picture,
                   const plat::gfx::Rect& limit, int shift, double zoom, bool seal) {
    if (picture.GetFormat() == CTxSigPicture::formatRichText || !picture.GetDIB()) return false;
    const double scale = seal ? zoom : 0.8 * zoom;
    const int width = static_cast<int>(picture.GetWidth() * scale);
    const int height = static_cast<int>(picture.GetHeight() * scale);
    if (width <= 0 || height <= 0) return false;
    const int bottom = CTxSigPicture::BottomFromBaseline(y, height);
    plat::gfx::Rect dest{x, bottom - height, x + width, bottom};
    if (dest.bottom <= limit.top || dest.left >= limit.right) return false;
    if (dest.right >= limit.right) {
        dest.left -= shift;
        dest.right -= shift;
    }
    DibRect source{0, 0, picture.GetWidth(), picture.GetHeight()};
    if (dest.top < limit.top) {
        // Converts the hidden part back to source pixels, so it must use dest.top before that is
        // moved. With 100 rows drawn 80 high and 20 hidden, the source starts at row 25.
        source.top = (limit.top - dest.top) * picture.GetHeight() / height;
        dest.top = limit.top;
    }
    return DrawDIBToRect(dc, dest, picture.GetDIB(), source, kRopSrcAnd);
}
