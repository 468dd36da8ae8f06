/*
 * Turns the hilites of the current page into a layered chain of image filters and runs that chain
 * over rendered page pixels. BuildPageFilter and ApplyPageFilter work out a scale from page pixels
 * to target pixels and leave the sorting of hilites into layers to BuildPageFilterAt, which also
 * shifts the rectangles by a region's corner. ApplyPageFilter then copies the pixels into a
 * bitmap, filters it and writes the result back over white. The rectangles lie on the unrotated
 * page, so the filtering has to come before any rotation.
 */
#include <cmath>

#include "images/engine/TzImage.h"
#include "images/engine/filters/ArgbBitmap.h"
#include "images/engine/filters/ImgFilter.h"
#include "images/engine/filters/ImgFilterEngine.h"
#include "images/ui/ImageView.h"
#include "images/ui/PageRender.h"

namespace gfx = plat::gfx;

namespace {

constexpr ARGB kBlue = 0xFF0000FF;

// COLORREF keeps red in its low byte while ARGB keeps it in bits 16 to 23, so red and blue change
// places: 0x000080FF (red 255, green 128, blue 0) becomes 0xFFFF8000.
ARGB Opaque(TzImage::COLORREF color) {
    const ARGB red = color & 0xFF;
    const ARGB green = (color >> 8) & 0xFF;
    const ARGB blue = (color >> 16) & 0xFF;
    return 0xFF000000u + red * 65536 + green * 256 + blue;
}

// Left and top rounded to the nearest integer; width and height from the rounded far edges.
TzImage::Rect RoundRect(float x, float y, float width, float height) {
    const auto round = [](float v) { return static_cast<int>(std::floor(v + 0.5f)); };
    const int left = round(x);
    const int top = round(y);
    // With x = 10.4 and width = 5.3 the left edge is 10 and the far edge 15.7 becomes 16, so the
    // width is 6; rounding the width alone would give 5 and could open a gap to a neighbour that
    // starts at 15.7.
    return {left, top, round(x + width) - left, round(y + height) - top};
}

}  // namespace

std::shared_ptr<IImgFilter> CTzImageView::BuildPageFilter(bool scaled) {
    if (!IsLoadedImage()) return nullptr;
    float kx = 1.0f;
    float ky = 1.0f;
    if (scaled) {
        const TzImage::SizeF size = m_pImage->GetSize();
        const int rotation = m_pImage->GetRotation();
        // A 1000 x 2000 page turned by 90 degrees and shown as 400 x 200 gives kx = 200 / 1000 and
        // ky = 400 / 2000, both 0.2.
        const bool sideways = rotation == 90 || rotation == 270;
        // The displayed size belongs to the rotated page: back to the page's own axes.
        const float dw = sideways ? m_fDisplayHeight : m_fDisplayWidth;
        const float dh = sideways ? m_fDisplayWidth : m_fDisplayHeight;
        kx = size.Width > 0 ? dw / size.Width : 1.0f;
        ky = size.Height > 0 ? dh / size.Height : 1.0f;
    }
    return BuildPageFilterAt(kx, ky, 0, 0);
}

// Uses m_pImage unchecked, so callers need a loaded image. Returns null for a page without
// hilites, which ApplyPageFilter takes as nothing to do.
std::shared_ptr<IImgFilter> CTzImageView::BuildPageFilterAt(float kx, float ky, int originX, int originY) {
    const TzImage::HiliteList& hilites = m_pImage->GetPageHilites(m_pImage->GetPage()).GetHilites();
    if (hilites.empty()) return nullptr;
    auto root = std::make_shared<CLayerImgFilter>();
    auto overlay = std::make_shared<CSerialImgFilter>("OverlayLayer");
    auto text = std::make_shared<CSerialImgFilter>("TextLayer");
    auto background = std::make_shared<CSerialImgFilter>("BackgroundLayer");
    root->AddFilter(overlay);
    root->AddFilter(text);
    root->AddFilter(background);
    text->AddFilter(std::make_shared<CKnockoutImgFilter>(m_fKnockoutLow, m_fKnockoutHigh));
    background->AddFilter(std::make_shared<CCopyImgFilter>());

    // Search hits share one selection filter and links one colorize filter; both gather rectangles
    // during the loop and join their layers afterwards, if their bounds are at least a pixel wide
    // and high.
    auto selection = std::make_shared<CSelectionImgFilter>(0, "SelectionFilter");
    auto colorize = std::make_shared<CColorizeImgFilter>(kBlue);
    auto smartTags = std::make_shared<CSerialImgFilter>();
    for (const auto& hilite : hilites) {
        const ARGB color = Opaque(hilite->m_crColor);
        TzImage::RectF r = hilite->m_rect;
        if (hilite->m_fScale != 1.0f) {
            r.X *= hilite->m_fScale;
            r.Y *= hilite->m_fScale;
            r.Width *= hilite->m_fScale;
            r.Height *= hilite->m_fScale;
        }
        TzImage::Rect rect = RoundRect(r.X * kx, r.Y * ky, r.Width * kx, r.Height * ky);
        // A hilite at X = 200 with m_fScale 0.5 and kx = 2 rounds to 200 on the scaled page; with
        // originX = 150 it lands at 50 in the region's own pixels.
        rect.X -= originX;
        rect.Y -= originY;
        if (dynamic_cast<const CSmartTagHilite*>(hilite.get()) != nullptr) {
            smartTags->AddFilter(std::make_shared<CUnderlineImgFilter>(rect, color, 2, 1.0f));
        } else if (dynamic_cast<const CSearchHitHilite*>(hilite.get()) != nullptr) {
            selection->AddBounds(rect);
            selection->SetColor(color);
        } else if (dynamic_cast<const CLinkHilite*>(hilite.get()) != nullptr) {
            colorize->AddBounds(rect);
            overlay->AddFilter(std::make_shared<CUnderlineImgFilter>(rect, kBlue, 0, 1.0f));
        } else {
            background->AddFilter(std::make_shared<CAnnotBackgrndImgFilter>(rect, color));
            overlay->AddFilter(std::make_shared<CBorderImgFilter>(rect, color, 1.0f, 0.7f));
        }
    }
    TzImage::Rect bounds;
    selection->GetBounds(bounds);
    if (bounds.Width >= 1 && bounds.Height >= 1) background->AddFilter(selection);
    colorize->GetBounds(bounds);
    if (bounds.Width >= 1 && bounds.Height >= 1) text->AddFilter(colorize);
    if (!smartTags->IsEmpty()) overlay->AddFilter(smartTags);
    return root;
}

void CTzImageView::ApplyPageFilter(SPageRegion& pixels, const gfx::Rect& region, float scaledWidth,
                                   float scaledHeight) {
    if (pixels.pixels.empty()) return;
    const TzImage::SizeF size = m_pImage->GetSize();
    const float kx = size.Width > 0 ? scaledWidth / size.Width : 1.0f;
    const float ky = size.Height > 0 ? scaledHeight / size.Height : 1.0f;
    // A page without hilites is drawn straight from its pixels.
    std::shared_ptr<IImgFilter> chain = BuildPageFilterAt(kx, ky, region.left, region.top);
    if (!chain) return;
    std::shared_ptr<TzImage::ArgbBitmap> source =
        TzImage::ArgbBitmap::CreateForOverwrite(pixels.width, pixels.height);
    // When either bitmap cannot be made the function returns with the pixels untouched, so the
    // page still appears, without its hilites.
    if (!source) return;
    for (int y = 0; y < pixels.height; ++y) {
        std::uint32_t* row = source->Row(y);
        const std::uint32_t* from =
            pixels.pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(pixels.width);
        std::copy(from, from + pixels.width, row);
    }
    std::shared_ptr<TzImage::ArgbBitmap> out = CImgFilterEngine::Filter(source, chain, nullptr);
    if (!out) return;
    for (int y = 0; y < pixels.height; ++y) {
        const std::uint32_t* row = out->Row(y);
        std::uint32_t* to =
            pixels.pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(pixels.width);
        // The result is composed over white where the layers left it clear.
        for (int x = 0; x < pixels.width; ++x) {
            const std::uint32_t p = row[x];
            const std::uint32_t a = p >> 24;
            if (a == 255) {
                to[x] = p;
                continue;
            }
            // The colour is not premultiplied. With a = 128 a channel of 100 becomes (100 * 128 +
            // 255 * 127) / 255 = 177, and a = 0 gives 255, plain white.
            const auto channel = [&](int shift) {
                const std::uint32_t c = (p >> shift) & 0xFF;
                return ((c * a + 255 * (255 - a)) / 255) << shift;
            };
            to[x] = 0xFF000000u | channel(16) | channel(8) | channel(0);
        }
    }
}
