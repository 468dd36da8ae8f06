/*
 * Draws part of a scaled page bitmap into 32-bit pixels and handles quarter turns. To show a
 * rotated page, UnrotatedRegion maps the displayed rectangle back to the unrotated scaled page,
 * RenderScaledRegion samples the page there, and RotateRegion turns the result. The two rotation
 * functions must stay exact inverses of each other, or the pixels land in the wrong place. The
 * functions keep no state between calls.
 */
#include "images/ui/PageRender.h"

#include <FreeImage.h>

#include <algorithm>

#include "images/engine/PagePicture.h"

namespace {

// Without a palette the index itself becomes a grey level: in an 8-bit page, index 200 gives
// 0xFFC8C8C8.
std::uint32_t PaletteArgb(const RGBQUAD* palette, unsigned index) {
    if (palette == nullptr) return 0xFF000000u | (index * 0x010101u);
    const RGBQUAD& c = palette[index];
    return 0xFF000000u | (std::uint32_t(c.rgbRed) << 16) | (std::uint32_t(c.rgbGreen) << 8) | c.rgbBlue;
}

// Weighted average per channel, always opaque. The total must not be zero, and weightB must lie
// between 0 and total.
std::uint32_t Mix(std::uint32_t a, std::uint32_t b, int weightB, int total) {
    const auto channel = [&](int shift) {
        const int ca = static_cast<int>((a >> shift) & 0xFF);
        const int cb = static_cast<int>((b >> shift) & 0xFF);
        return static_cast<std::uint32_t>((ca * (total - weightB) + cb * weightB) / total) << shift;
    };
    return 0xFF000000u | channel(16) | channel(8) | channel(0);
}

}  // namespace

SPageRegion RenderScaledRegion(const CPagePicture& page, float scaledWidth, float scaledHeight,
                               const plat::gfx::Rect& region) {
    SPageRegion out;
    out.width = std::max(0, region.width());
    out.height = std::max(0, region.height());
    // White is the answer for an empty page or scale, because the early return below hands this
    // buffer back as it is.
    out.pixels.assign(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height),
                      0xFFFFFFFFu);
    const int pw = page.Width();
    const int ph = page.Height();
    // The clamps below need at least one source row and column, and the scale factors need a
    // non-zero divisor.
    if (pw <= 0 || ph <= 0 || scaledWidth <= 0 || scaledHeight <= 0 || out.pixels.empty()) return out;
    const double fx = pw / static_cast<double>(scaledWidth);
    const double fy = ph / static_cast<double>(scaledHeight);
    const int bpp = page.BitsPerPixel();
    const RGBQUAD* palette = bpp <= 8 ? FreeImage_GetPalette(page.Bitmap()) : nullptr;

    // Source columns of each output column: [first, last).
    std::vector<int> firstCol(static_cast<std::size_t>(out.width));
    std::vector<int> lastCol(static_cast<std::size_t>(out.width));
    for (int x = 0; x < out.width; ++x) {
        // A region reaching past the page repeats its edge pixels instead of reading outside the
        // bitmap.
        const int c0 = std::clamp(static_cast<int>((region.left + x) * fx), 0, pw - 1);
        // The lower bound c0 + 1 keeps at least one source column even when enlarging. With 1000
        // source columns shown in 400, fx is 2.5 and the first outputs cover [0, 2), [2, 5) and
        // [5, 7).
        const int c1 = std::clamp(static_cast<int>((region.left + x + 1) * fx), c0 + 1, pw);
        firstCol[static_cast<std::size_t>(x)] = c0;
        lastCol[static_cast<std::size_t>(x)] = c1;
    }
    // Shrinking along one axis is enough to need averaging; the other axis then contributes spans
    // of at least one pixel.
    const bool shrinkBilevel = bpp == 1 && (fx > 1.0 || fy > 1.0);
    const std::uint32_t zero = bpp == 1 ? PaletteArgb(palette, 0) : 0;
    const std::uint32_t one = bpp == 1 ? PaletteArgb(palette, 1) : 0;
    // The source rows of one output row, asked of the bitmap once per output row, not per pixel.
    std::vector<const std::uint8_t*> rows;
    for (int y = 0; y < out.height; ++y) {
        std::uint32_t* dst =
            out.pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(out.width);
        const int r0 = std::clamp(static_cast<int>((region.top + y) * fy), 0, ph - 1);
        // Outside the averaging case one source row is sampled, so r1 is simply r0 + 1.
        const int r1 =
            shrinkBilevel ? std::clamp(static_cast<int>((region.top + y + 1) * fy), r0 + 1, ph) : r0 + 1;
        if (bpp == 1 && !shrinkBilevel) {
            const std::uint8_t* row = page.TopRow(r0);
            for (int x = 0; x < out.width; ++x) {
                const int c = firstCol[static_cast<std::size_t>(x)];
                // The leftmost pixel sits in the highest bit: column 10 is bit 5 of byte 1.
                dst[x] = ((row[c >> 3] >> (7 - (c & 7))) & 1) != 0 ? one : zero;
            }
        } else if (bpp == 1) {
            rows.clear();
            for (int r = r0; r < r1; ++r) rows.push_back(page.TopRow(r));
            for (int x = 0; x < out.width; ++x) {
                const int c0 = firstCol[static_cast<std::size_t>(x)];
                const int c1 = lastCol[static_cast<std::size_t>(x)];
                int ones = 0;
                for (const std::uint8_t* row : rows)
                    for (int c = c0; c < c1; ++c) ones += (row[c >> 3] >> (7 - (c & 7))) & 1;
                const int total = (r1 - r0) * (c1 - c0);
                // Both spans hold at least one pixel, so total is never zero. With zero white and
                // one black, 2 ones out of 6 give 255 * 4 / 6 = 170, or 0xFFAAAAAA.
                dst[x] = ones == 0 ? zero : ones == total ? one : Mix(zero, one, ones, total);
            }
        } else if (bpp == 8 || bpp == 4) {
            const std::uint8_t* row = page.TopRow(r0);
            for (int x = 0; x < out.width; ++x) {
                const int c = firstCol[static_cast<std::size_t>(x)];
                // Two 4-bit pixels share a byte, the even column in the high half: column 5 is the
                // low half of byte 2.
                const unsigned index = bpp == 8 ? row[c] : (row[c >> 1] >> ((c & 1) ? 0 : 4)) & 0x0F;
                dst[x] = PaletteArgb(palette, index);
            }
        } else if (bpp == 24 || bpp == 32) {
            const std::uint8_t* row = page.TopRow(r0);
            const int step = bpp / 8;
            for (int x = 0; x < out.width; ++x) {
                const std::uint8_t* p = row + firstCol[static_cast<std::size_t>(x)] * step;
                // A 32-bit page passes its stored alpha through, while 24-bit pixels become
                // opaque.
                const std::uint32_t alpha = bpp == 32 ? p[FI_RGBA_ALPHA] : 0xFF;
                dst[x] = (alpha << 24) | (std::uint32_t(p[FI_RGBA_RED]) << 16) |
                         (std::uint32_t(p[FI_RGBA_GREEN]) << 8) | p[FI_RGBA_BLUE];
            }
        } else {
            // Other depths go through the page's own pixel lookup, one call per output pixel.
            for (int x = 0; x < out.width; ++x)
                dst[x] = page.PixelArgb(firstCol[static_cast<std::size_t>(x)], r0);
        }
    }
    return out;
}

// Works on rectangle edges, so right and bottom are exclusive and no "- 1" appears. With sw 200,
// sh 100 and a 90-degree turn, {10, 20, 30, 60} becomes {20, 70, 60, 90}: 20 by 40 displayed, 40
// by 20 unrotated.
plat::gfx::Rect UnrotatedRegion(const plat::gfx::Rect& r, int sw, int sh, int rotation) {
    switch (rotation) {
        // Displayed (u, v) of a 90-degree turn shows unrotated (v, sh - 1 - u).
        case 90:
            return {r.top, sh - r.right, r.bottom, sh - r.left};
        case 180:
            return {sw - r.right, sh - r.bottom, sw - r.left, sh - r.top};
        case 270:
            return {sw - r.bottom, r.left, sw - r.top, r.right};
        default:
            return r;
    }
}

SPageRegion RotateRegion(const SPageRegion& in, int rotation) {
    // Any other angle, 0 included, returns an unchanged copy, matching the default case of
    // UnrotatedRegion.
    if (rotation != 90 && rotation != 180 && rotation != 270) return in;
    SPageRegion out;
    const bool sideways = rotation != 180;
    out.width = sideways ? in.height : in.width;
    out.height = sideways ? in.width : in.height;
    out.pixels.resize(in.pixels.size());
    // Walks the input and computes where each pixel goes. At 90 degrees a 40 by 20 input gives a
    // 20 by 40 output, and input (0, 0) lands at (19, 0), the top right corner.
    for (int y = 0; y < in.height; ++y) {
        for (int x = 0; x < in.width; ++x) {
            int u = 0;
            int v = 0;
            if (rotation == 90) {
                u = in.height - 1 - y;
                v = x;
            } else if (rotation == 180) {
                u = in.width - 1 - x;
                v = in.height - 1 - y;
            } else {
                u = y;
                v = in.width - 1 - x;
            }
            out.pixels[static_cast<std::size_t>(v) * static_cast<std::size_t>(out.width) +
                       static_cast<std::size_t>(u)] =
                in.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(in.width) +
                          static_cast<std::size_t>(x)];
        }
    }
    return out;
}
