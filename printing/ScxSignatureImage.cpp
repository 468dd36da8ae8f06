/*
 * Turns a signature or seal into a picture with transparent light areas and draws it over a page.
 * Both constructors let CSigBmp take the source first, then hand a copy of it with the knockout
 * levels to the image engine in m_pImage. Print has ScaleImage compute the destination and draws
 * the engine's result, which GetTransparentImage converts to a platform image and keeps in
 * m_picture.
 */
#include "printing/ScxSignatureImage.h"

#include <span>

#include "devkit/VXLogger.h"
#include "images/engine/SignatureImage.h"
#include "images/engine/filters/ArgbBitmap.h"
#include "platform/gfx/DC.h"

namespace gfx = plat::gfx;

namespace {

// The bitmap in the device-independent layout the image engine reads (0x00RRGGBB).
DibCanvas canvasOf(const gfx::Image& image) {
    DibCanvas canvas(image.width(), image.height());
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const gfx::Color c = image.pixel(x, y);
            // Red 0x12, green 0x34 and blue 0x56 pack to 0x00123456. The channels are read one by
            // one, so the layout of gfx::Color does not matter.
            canvas.pixel(x, y) = (std::uint32_t(gfx::redOf(c)) << 16) |
                                 (std::uint32_t(gfx::greenOf(c)) << 8) | std::uint32_t(gfx::blueOf(c));
        }
    return canvas;
}

// The status a drawing reports when the picture cannot be handed to the context (out of memory).
constexpr int kDrawStatusOutOfMemory = 3;

}  // namespace

CScxSignatureImage::CScxSignatureImage(const gfx::Image* bitmap, int width, int height,
                                       EBitmapContent content, float knockoutLow, float knockoutHigh)
    : CSigBmp(bitmap, width, height, content), m_fKnockoutLow(knockoutLow), m_fKnockoutHigh(knockoutHigh) {
    // This is the copy already scaled to width by height, or null for an unusable bitmap; the
    // engine then gets an empty canvas.
    const gfx::Image* copy = GetBitmap();
    m_pImage = std::make_unique<TzImage::CSignatureImage>(copy ? canvasOf(*copy) : DibCanvas(), knockoutLow,
                                                          knockoutHigh);
}

CScxSignatureImage::CScxSignatureImage(const DibBlock* dib, EBitmapContent content, float knockoutLow,
                                       float knockoutHigh)
    : CSigBmp(dib, content), m_fKnockoutLow(knockoutLow), m_fKnockoutHigh(knockoutHigh) {
    // The engine takes ownership of the block it is given, so it gets a second copy and the base
    // class keeps its own.
    const HDIB& block = GetDIB();
    m_pImage = std::make_unique<TzImage::CSignatureImage>(block ? std::make_unique<DibBlock>(*block) : HDIB(),
                                                          knockoutLow, knockoutHigh);
}

// Defined here because the header only declares CSignatureImage, and unique_ptr needs the full
// type to delete it.
CScxSignatureImage::~CScxSignatureImage() = default;

// A failure is not remembered, so a later call tries again. The pointer refers into m_picture and
// must not outlive this object.
const gfx::Image* CScxSignatureImage::GetTransparentImage() {
    if (m_picture) return &*m_picture;
    const std::shared_ptr<const TzImage::ArgbBitmap> image = m_pImage->GetTransparentImage();
    if (!image) return nullptr;
    // The span runs on from row 0 over the whole picture, so the rows must lie one after another
    // without padding.
    const std::size_t count = std::size_t(image->Width()) * std::size_t(image->Height());
    gfx::Image picture = gfx::Image::fromArgb32(image->Width(), image->Height(),
                                                std::span<const std::uint32_t>(image->Row(0), count));
    if (picture.isNull()) {
        VXLogPPErrorF("Error (%d) printing signature image", kDrawStatusOutOfMemory);
        return nullptr;
    }
    m_picture = std::move(picture);
    return &*m_picture;
}

void CScxSignatureImage::Print(gfx::DC& out, const gfx::DC& ref, int x, int baseline, float zoom, float scale,
                               const gfx::Rect* /*area*/) {
    // Tested before ScaleImage, so the stored rectangles stay as they were when there is nothing
    // to draw.
    if (!m_pImage->GetTransparentImage()) return;
    if (!ScaleImage(out, ref, x, baseline, zoom, scale)) return;
    const gfx::Image* picture = GetTransparentImage();
    if (picture == nullptr) return;
    // The destination is in device pixels: draw without the context's mapping, then put it back.
    const gfx::MapMode mode = out.setMapMode(gfx::MapMode::Text);
    out.drawImage(GetDestRect(), *picture);
    out.setMapMode(mode);
}
