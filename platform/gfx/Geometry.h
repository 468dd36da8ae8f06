/*
 * Plain integer points, sizes and rectangles for the drawing layer, compared member by member.
 */
#pragma once

namespace plat::gfx {

struct Point {
    int x = 0;
    int y = 0;
    bool operator==(const Point&) const = default;
};

struct Size {
    int cx = 0;
    int cy = 0;
    bool operator==(const Size&) const = default;
};

// A rectangle with exclusive right and bottom edges, as the system's drawing code expects.
struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int width() const { return right - left; }
    int height() const { return bottom - top; }
    // Inverted rectangles count as empty too, so a negative width or height needs no separate
    // test.
    bool isEmpty() const { return right <= left || bottom <= top; }
    bool contains(Point p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
    void offset(int dx, int dy) {
        left += dx;
        right += dx;
        top += dy;
        bottom += dy;
    }
    Rect intersected(const Rect& o) const;
    bool operator==(const Rect&) const = default;
};

// Takes the inner edge on each side. Rectangles spanning 0..10 and 10..20 share no pixel, and
// every such empty result becomes Rect{}, so it compares equal to a default rectangle.
inline Rect Rect::intersected(const Rect& o) const {
    Rect r{left > o.left ? left : o.left, top > o.top ? top : o.top, right < o.right ? right : o.right,
           bottom < o.bottom ? bottom : o.bottom};
    if (r.isEmpty()) return Rect{};
    return r;
}

}  // namespace plat::gfx
