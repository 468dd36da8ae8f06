#include "printing/HatchedRect.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace gfx = plat::gfx;

namespace {

constexpr int kCell = 8;  // screen pixels between two hatch lines
constexpr int kScreenDpi = 96;

// Whether the pixel (x, y) of an 8 x 8 cell lies on a line of the style.
bool onHatch(int style, int x, int y) {
    const bool horizontal = y == kCell - 1;
    const bool vertical = x == kCell - 1;
    const bool forward = x == y;
    const bool backward = x + y == kCell - 1;
    switch (style) {
        case 0:
            return horizontal;
        case 1:
            return vertical;
        case 2:
            return forward;
        case 3:
            return backward;
        case 4:
            return horizontal || vertical;
        case 5:
            return forward || backward;
        default:
            return true;
    }
}

// The pattern of one cell scaled by the factor: the lines in the colour, the rest transparent.
gfx::Image hatchCell(int style, gfx::Color color, int scale) {
    const int size = kCell * scale;
    const std::uint32_t ink = 0xFF000000u | (static_cast<std::uint32_t>(gfx::redOf(color)) << 16) |
                              (static_cast<std::uint32_t>(gfx::greenOf(color)) << 8) | gfx::blueOf(color);
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(size) * size, 0u);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            if (onHatch(style, x / scale, y / scale)) pixels[static_cast<std::size_t>(y) * size + x] = ink;
    return gfx::Image::fromArgb32(size, size, pixels);
}

}  // namespace

void FillHatchedRect(gfx::DC& dc, const gfx::Rect& rect, gfx::Color color, int hatchStyle,
                     bool printerUnits) {
    if (rect.isEmpty()) return;
    if (hatchStyle < 0 || hatchStyle > 5) {
        dc.fillRect(rect, color);
    } else {
        // The context's background mode and colour are read by setting them back at once.
        const gfx::BkMode mode = dc.setBkMode(gfx::BkMode::Transparent);
        dc.setBkMode(mode);
        if (mode == gfx::BkMode::Opaque) {
            const gfx::Color background = dc.setBkColor(0);
            dc.setBkColor(background);
            dc.fillRect(rect, background);
        }
        const int scale = printerUnits ? std::max(1, (dc.dpiX() + kScreenDpi / 2) / kScreenDpi) : 1;
        dc.patternFill(rect, hatchCell(hatchStyle, color, scale), gfx::Point{0, 0});
    }
    dc.frameRect(rect, color);
}
