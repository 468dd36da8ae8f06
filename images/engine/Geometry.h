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

// A rectangle of whole pixels: left, top, width and height.
struct Rect {
    int X = 0;
    int Y = 0;
    int Width = 0;
    int Height = 0;
    bool operator==(const Rect&) const = default;
};

// The smallest rectangle holding both, by their edges (empty rectangles count too).
constexpr Rect UnionRect(const Rect& a, const Rect& b) {
    const int left = a.X < b.X ? a.X : b.X;
    const int top = a.Y < b.Y ? a.Y : b.Y;
    const int right = a.X + a.Width > b.X + b.Width ? a.X + a.Width : b.X + b.Width;
    const int bottom = a.Y + a.Height > b.Y + b.Height ? a.Y + a.Height : b.Y + b.Height;
    return Rect{left, top, right - left, bottom - top};
}

}  // namespace TzImage
