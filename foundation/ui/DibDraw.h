#pragma once
#include <cstdint>

#include "foundation/imaging/DibApi.h"
#include "platform/gfx/Geometry.h"

namespace plat::gfx {
class DC;
}

// Stretches the source rectangle of the DIB (y from the top of the picture) into the
// destination rectangle of the device context, each target pixel taking the DIB pixel it falls
// on, combined with the raster operation (kRopSrcCopy, kRopSrcPaint, kRopSrcAnd or
// kRopSrcInvert). True also when a rectangle is empty and nothing is drawn. False, with nothing
// drawn, for a null DIB, one that cannot be decoded (compressed or a broken block) or another
// raster operation.
bool DrawDIBToRect(plat::gfx::DC& dc, const plat::gfx::Rect& destination, const HDIB& dib,
                   const DibRect& source, std::uint32_t rasterOperation);
