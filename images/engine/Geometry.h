#pragma once
#include <cstdint>

// The small value types of the image engine: page coordinates are floats in pixels of the
// unrotated page, colours are 0x00BBGGRR words.
namespace TzImage {

using COLORREF = std::uint32_t;

constexpr COLORREF MakeColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    return COLORREF(red) | (COLORREF(green) << 8) | (COLORREF(blue) << 16);
}

struct PointF {
    float X = 0;
    float Y = 0;
};

struct SizeF {
    float Width = 0;
    float Height = 0;
};

struct RectF {
    float X = 0;
    float Y = 0;
    float Width = 0;
    float Height = 0;
    bool operator==(const RectF&) const = default;
};

}  // namespace TzImage
