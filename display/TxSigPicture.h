#pragma once
#include <algorithm>

#include "foundation/imaging/DibApi.h"
#include "platform/gfx/Geometry.h"

namespace plat::gfx {
class DC;
}

// One signature picture as the page painter and printing place it: a copy of a device-
// independent bitmap with its size in pixels, each pixel counting as 1/100 inch. The box of a
// picture drawn at a baseline reaches 60 % of its height above the baseline and 40 % below.
class CTxSigPicture {
public:
    enum EFormat { formatDib = 0, formatRichText = 1, formatBitmap = 2 };
    enum EContent { contentSignature = 0, contentSeal = 1 };

    // Copies the block; a missing or unreadable block leaves an empty picture of size 0.
    CTxSigPicture(const DibBlock* dib, EContent content);

    const HDIB& GetDIB() const { return m_dib; }
    int GetWidth() const { return m_nWidth; }
    int GetHeight() const { return m_nHeight; }
    EFormat GetFormat() const { return m_eFormat; }
    EContent GetContent() const { return m_eContent; }

    static int TopFromBaseline(int baseline, int height) { return baseline - height * 6 / 10; }
    static int BottomFromBaseline(int baseline, int height) { return baseline + height * 4 / 10; }
    // How far the seal rises above a signature's box: min(0, 0.6 h - 106/125 h), each part
    // rounded down.
    static int SealRise(int height) { return std::min(0, height * 6 / 10 - height * 106 / 125); }

private:
    HDIB m_dib;
    int m_nWidth = 0;
    int m_nHeight = 0;
    EFormat m_eFormat = formatDib;
    EContent m_eContent;
};

// Draws a signature picture (0.8 x zoom) or the seal (zoom x its size) with its left edge at x
// and its bottom 40 % of its drawn height below the baseline y, combined with the page by AND
// so that the text under it stays. A box wholly above the limit is skipped and one partly
// above is clipped at the limit's top; a box starting beyond the limit's right edge is skipped
// and one reaching that edge moves left by `shift`. A rich-text picture is not drawn. True
// when something was drawn.
bool DrawSigBitmap(plat::gfx::DC& dc, int x, int y, const CTxSigPicture& picture,
                   const plat::gfx::Rect& limit, int shift, double zoom, bool seal);
