#pragma once
#include <cstdint>
#include <vector>

#include "platform/gfx/Geometry.h"

class CPagePicture;

// Pixels of a page at a display scale, rendered only where they are needed: the page scaled to
// scaledWidth × scaledHeight (unrotated) and a region of that scaled page, as 0xAARRGGBB rows
// from the top. A bilevel page shrunk below its own size shows the share of black pixels under
// each display pixel as grey, so thin strokes do not vanish.
struct SPageRegion {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
};

SPageRegion RenderScaledRegion(const CPagePicture& page, float scaledWidth, float scaledHeight,
                               const plat::gfx::Rect& region);

// The region of the unrotated scaled page (scaledWidth × scaledHeight) that a displayed region
// shows after a rotation by 0, 90, 180 or 270 degrees.
plat::gfx::Rect UnrotatedRegion(const plat::gfx::Rect& shown, int scaledWidth, int scaledHeight,
                                int rotation);

// Turns a region clockwise by the rotation.
SPageRegion RotateRegion(const SPageRegion& in, int rotation);
