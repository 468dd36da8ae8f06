#pragma once
#include "platform/gfx/Color.h"
#include "platform/gfx/Geometry.h"
#include "platform/gfx/Image.h"

namespace gfxtest {

// The pixels of the area whose red part is below the threshold: ink on a white page.
inline int darkPixels(const plat::gfx::Image& image, const plat::gfx::Rect& area, int threshold = 128) {
    int count = 0;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            count += plat::gfx::redOf(image.pixel(x, y)) < threshold ? 1 : 0;
    return count;
}

}  // namespace gfxtest
