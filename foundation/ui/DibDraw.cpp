#include "foundation/ui/DibDraw.h"

#include <optional>

#include "platform/gfx/DC.h"
#include "platform/gfx/Image.h"

namespace {

std::optional<plat::gfx::RasterOp> ToRasterOp(std::uint32_t rasterOperation) {
    switch (rasterOperation) {
        case kRopSrcCopy:
            return plat::gfx::RasterOp::Copy;
        case kRopSrcPaint:
            return plat::gfx::RasterOp::Or;
        case kRopSrcAnd:
            return plat::gfx::RasterOp::And;
        case kRopSrcInvert:
            return plat::gfx::RasterOp::Xor;
        default:
            return std::nullopt;
    }
}

}  // namespace

// Every device here is true-colour, so the DIB's own colour table gives the colours and a
// logical palette would change nothing; the stretch itself cannot fail on such a device, so
// there is no second path through a device-dependent bitmap.
bool DrawDIBToRect(plat::gfx::DC& dc, const plat::gfx::Rect& destination, const HDIB& dib,
                   const DibRect& source, std::uint32_t rasterOperation) {
    const std::optional<plat::gfx::RasterOp> op = ToRasterOp(rasterOperation);
    if (!op) return false;
    DibCanvas pixels;
    if (!DibToCanvas(dib, pixels)) return false;
    const plat::gfx::Image picture = plat::gfx::Image::fromRgb32(pixels.width, pixels.height, pixels.pixels);
    if (picture.isNull()) return false;
    dc.stretchImage(destination, picture,
                    plat::gfx::Rect{source.left, source.top, source.right, source.bottom}, *op);
    return true;
}
