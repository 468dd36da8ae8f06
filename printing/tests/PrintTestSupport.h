#pragma once
#include "platform/gfx/DC.h"

namespace printtest {

inline constexpr plat::gfx::Color kWhite = plat::gfx::rgb(255, 255, 255);

// A Letter sheet of an image printer at a resolution, its printable area inset by the offsets
// on every side (a quarter inch unless given).
inline plat::gfx::DeviceSpec printerSpec(int dpi, int offsetX = -1, int offsetY = -1) {
    plat::gfx::DeviceSpec d;
    d.dpiX = d.dpiY = dpi;
    d.paper = plat::gfx::Size{85 * dpi / 10, 11 * dpi};
    d.offset = plat::gfx::Point{offsetX < 0 ? dpi / 4 : offsetX, offsetY < 0 ? dpi / 4 : offsetY};
    d.printable = plat::gfx::Size{d.paper.cx - 2 * d.offset.x, d.paper.cy - 2 * d.offset.y};
    return d;
}

}  // namespace printtest
