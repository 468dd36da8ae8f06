#pragma once
#include <memory>

#include "images/engine/Geometry.h"

namespace TzImage {
class ArgbBitmap;
}
class IImgFilter;

class CImgFilterEngine {
public:
    // Runs the filter over the rectangle of the source (the whole source when rect is null;
    // the rectangle is clipped to the source) into a new picture of the rectangle's size,
    // at 96 dpi. Empty when the source is missing (logged), the clipped rectangle is empty, or
    // no picture can be made for the result (logged).
    static std::shared_ptr<TzImage::ArgbBitmap> Filter(std::shared_ptr<const TzImage::ArgbBitmap> source,
                                                       std::shared_ptr<IImgFilter> filter,
                                                       const TzImage::Rect* rect);
};
