/*
 * Reads size, resolution and pixels out of a shared FreeImage bitmap and can copy the whole page
 * into an ARGB picture. Callers count rows from the top while FreeImage stores the bottom row
 * first, so each row access converts the index. The methods need a bitmap that is not null and do
 * not change it.
 */
#include "images/engine/PagePicture.h"

#include <FreeImage.h>

#include <cstring>

#include "images/engine/filters/ArgbBitmap.h"

CPagePicture::CPagePicture(std::shared_ptr<FIBITMAP> bitmap) : m_bitmap(std::move(bitmap)) {}

int CPagePicture::Width() const {
    return int(FreeImage_GetWidth(m_bitmap.get()));
}
int CPagePicture::Height() const {
    return int(FreeImage_GetHeight(m_bitmap.get()));
}
int CPagePicture::BitsPerPixel() const {
    return int(FreeImage_GetBPP(m_bitmap.get()));
}
int CPagePicture::Pitch() const {
    return int(FreeImage_GetPitch(m_bitmap.get()));
}

const std::uint8_t* CPagePicture::TopRow(int y) const {
    return FreeImage_GetScanLine(m_bitmap.get(), Height() - 1 - y);
}

std::uint32_t CPagePicture::PixelArgb(int x, int y) const {
    FIBITMAP* dib = m_bitmap.get();
    const unsigned row = unsigned(Height() - 1 - y);
    const int bpp = BitsPerPixel();
    // Pages of up to 8 bits hold palette indexes, not colours. Without a palette the index serves
    // as a grey level: 0x80 gives 0xFF808080.
    if (bpp <= 8) {
        BYTE index = 0;
        FreeImage_GetPixelIndex(dib, unsigned(x), row, &index);
        const RGBQUAD* palette = FreeImage_GetPalette(dib);
        if (!palette) return 0xFF000000u | (index * 0x010101u);
        const RGBQUAD& c = palette[index];
        return 0xFF000000u | (std::uint32_t(c.rgbRed) << 16) | (std::uint32_t(c.rgbGreen) << 8) | c.rgbBlue;
    }
    // Starts as zero, so a pixel that FreeImage cannot read comes out black. Only 32-bit pages
    // take alpha from the pixel; the reserved byte means nothing at other depths.
    RGBQUAD c{};
    FreeImage_GetPixelColor(dib, unsigned(x), row, &c);
    const std::uint32_t alpha = bpp == 32 ? c.rgbReserved : 255;
    return (alpha << 24) | (std::uint32_t(c.rgbRed) << 16) | (std::uint32_t(c.rgbGreen) << 8) | c.rgbBlue;
}

double CPagePicture::DpiX() const {
    // An inch is 0.0254 metres: 3780 dots per metre are about 96 dpi.
    return FreeImage_GetDotsPerMeterX(m_bitmap.get()) * 0.0254;
}
double CPagePicture::DpiY() const {
    return FreeImage_GetDotsPerMeterY(m_bitmap.get()) * 0.0254;
}

std::shared_ptr<TzImage::ArgbBitmap> CPagePicture::ToArgb() const {
    auto argb = TzImage::ArgbBitmap::Create(Width(), Height());
    if (!argb) return nullptr;
    // FreeImage's 32-bit pixels are B, G, R, A in memory: one 0xAARRGGBB word each.
    std::unique_ptr<FIBITMAP, decltype(&FreeImage_Unload)> converted(
        FreeImage_ConvertTo32Bits(m_bitmap.get()), &FreeImage_Unload);
    if (!converted) return nullptr;
    // Turns the rows over while copying. Stride() bytes are taken from each source row, so the
    // stride must not exceed four bytes per pixel of width.
    for (int y = 0; y < argb->Height(); ++y)
        std::memcpy(argb->Row(y), FreeImage_GetScanLine(converted.get(), unsigned(argb->Height() - 1 - y)),
                    std::size_t(argb->Stride()));
    argb->SetResolution(DpiX(), DpiY());
    return argb;
}
