/*
 * Paints tool-bar pictures pixel by pixel into 16 x 16 images and hands them to the tool bars.
 * DrawToolGlyph creates the image, wraps it in a Painter and runs the shape calls of one switch
 * case. The larger shapes end in Painter::dot, which clips, so a shape may overhang the edge.
 * Later shapes cover earlier ones, so the order of calls within a case is part of the picture.
 * SetToolIcons runs this for each id and glyph pair it is given.
 */
#include "shell/kit/controls/ToolIcons.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/frame/ToolBar.h"

namespace gfx = plat::gfx;

namespace {

constexpr int kSize = 16;
const gfx::Color kInk = gfx::rgb(48, 48, 48);
const gfx::Color kPaper = gfx::rgb(255, 255, 255);
const gfx::Color kBlue = gfx::rgb(38, 96, 178);
const gfx::Color kGreen = gfx::rgb(36, 138, 61);
const gfx::Color kRed = gfx::rgb(196, 40, 40);
const gfx::Color kYellow = gfx::rgb(226, 176, 40);
const gfx::Color kGlass = gfx::rgb(196, 222, 246);

// A small pixel painter over one glyph.
class Painter {
public:
    // Keeps a reference only, so the image must outlive the painter; DrawToolGlyph declares the
    // image first for that reason.
    explicit Painter(gfx::Image& image) : m_image(image) {}

    // The one place that writes pixels. Points outside 0..15 are dropped here, so the shape
    // methods need no bounds checks of their own.
    void dot(int x, int y, gfx::Color c) {
        if (x >= 0 && y >= 0 && x < kSize && y < kSize) m_image.setPixel(x, y, c);
    }
    // Right and bottom are exclusive: box(4, 6, 9, 7) fills columns 4 to 8 of row 6. An empty or
    // reversed range paints nothing.
    void box(int l, int t, int r, int b, gfx::Color c) {
        for (int y = t; y < b; ++y)
            for (int x = l; x < r; ++x) dot(x, y, c);
    }
    // Takes the same exclusive right and bottom as box, so the last column and row drawn are r - 1
    // and b - 1, and a box and a frame with equal arguments cover the same area.
    void frame(int l, int t, int r, int b, gfx::Color c) {
        for (int x = l; x < r; ++x) dot(x, t, c), dot(x, b - 1, c);
        for (int y = t; y < b; ++y) dot(l, y, c), dot(r - 1, y, c);
    }
    // Unlike box, both end points are painted.
    void line(int x0, int y0, int x1, int y1, gfx::Color c) {
        // One step per pixel along the longer axis leaves no gaps. Equal end points give zero
        // steps, and the test on steps below then avoids dividing by zero while still painting one
        // dot.
        const int steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
        for (int i = 0; i <= steps; ++i) {
            const double t = steps == 0 ? 0.0 : double(i) / steps;
            dot(int(std::lround(x0 + (x1 - x0) * t)), int(std::lround(y0 + (y1 - y0) * t)), c);
        }
    }
    // A ring around (cx, cy) between the radii, over the angles from..to (degrees, 0 to the
    // right, counter-clockwise as on paper); filled inside `inner` with `fill` when given.
    void ring(double cx, double cy, double outer, double inner, gfx::Color c, double from = 0,
              double to = 360) {
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                // Distance is measured from the pixel's centre, hence the 0.5; a centre such as
                // 6.5 therefore lies in the middle of pixel 6.
                const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
                const double d = std::sqrt(dx * dx + dy * dy);
                if (d > outer || d < inner) continue;
                // Rows grow downwards, so dy is negated to make angles run counter-clockwise.
                // atan2 gives -180 to 180, and the next line moves the negative half up to 180 to
                // 360.
                double angle = std::atan2(-dy, dx) * 180.0 / 3.14159265358979;
                if (angle < 0) angle += 360;
                // When from is greater than to, the arc runs through 0 degrees: 300 to 160 accepts
                // 300 and above or 160 and below, leaving the gap between 160 and 300.
                if (from <= to ? (angle >= from && angle <= to) : (angle >= from || angle <= to))
                    dot(x, y, c);
            }
    }
    // A filled triangle.
    void triangle(double x0, double y0, double x1, double y1, double x2, double y2, gfx::Color c) {
        // The sign tells on which side of the edge from a to b the point lies; zero means on the
        // edge.
        const auto edge = [](double ax, double ay, double bx, double by, double px, double py) {
            return (bx - ax) * (py - ay) - (by - ay) * (px - ax);
        };
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                const double px = x + 0.5, py = y + 0.5;
                const double a = edge(x0, y0, x1, y1, px, py), b = edge(x1, y1, x2, y2, px, py),
                             d = edge(x2, y2, x0, y0, px, py);
                // Accepting all signs positive or all negative lets callers list the corners in
                // either direction. For Play, the centre (5.5, 8.5) gives -18, -46 and -56, so
                // that pixel is painted.
                if ((a >= 0 && b >= 0 && d >= 0) || (a <= 0 && b <= 0 && d <= 0)) dot(x, y, c);
            }
    }
    // A sheet of paper with a folded corner and lines of text.
    void sheet(int l, int t, int r, int b, bool lines) {
        box(l + 1, t + 1, r - 1, b - 1, kPaper);
        frame(l, t, r, b, kInk);
        if (!lines) return;
        // Text rows start three below the top and stop short of the bottom border: a sheet from
        // (6, 4) to (15, 15) gets rows 7, 9 and 11, from column 8 to 12.
        for (int y = t + 3; y < b - 2; y += 2) line(l + 2, y, r - 3, y, gfx::rgb(140, 140, 140));
    }
    // A magnifying glass: the lens at (cx, cy) and a handle to the lower right.
    void lens(double cx, double cy, double radius) {
        // The glass reaches slightly under the rim, radius - 1.2 against radius - 1.3, so no
        // unpainted ring shows between them. The rim has to come second to cover the overlap.
        ring(cx, cy, radius - 1.2, 0, kGlass);
        ring(cx, cy, radius, radius - 1.3, kInk);
        // The factor 0.7 is close to the cosine of 45 degrees, so the handle starts at the rim.
        // For Find, 6.5 + 5.5 * 0.7 is 10.35, so it runs from column 10 to 14.
        const int from = int(cx + radius * 0.7), to = std::min(kSize - 1, from + 4);
        for (int i = 0; i <= to - from; ++i) {
            dot(from + i, int(cy + radius * 0.7) + i, kInk);
            // A second dot beside the first makes the handle two pixels wide. At column 15 this
            // one falls outside and dot drops it.
            dot(from + i + 1, int(cy + radius * 0.7) + i, kInk);
        }
    }

private:
    gfx::Image& m_image;
};

void drawPrinter(Painter& p) {
    p.box(4, 1, 12, 6, kPaper);
    p.frame(4, 1, 12, 6, kInk);
    p.box(1, 6, 15, 12, gfx::rgb(150, 150, 150));
    p.frame(1, 6, 15, 12, kInk);
    p.dot(12, 8, kGreen);
    // The lower sheet overlaps the body in rows 10 and 11, so it is painted after it to appear in
    // front.
    p.box(4, 10, 12, 15, kPaper);
    p.frame(4, 10, 12, 15, kInk);
}

}  // namespace

gfx::Image DrawToolGlyph(ToolGlyph glyph) {
    gfx::Image image(kSize, kSize);
    Painter p(image);
    switch (glyph) {
        case ToolGlyph::Open:  // an open folder
            p.box(1, 3, 7, 5, kYellow);
            p.box(1, 5, 14, 14, kYellow);
            p.frame(1, 5, 14, 14, gfx::rgb(150, 110, 20));
            // The front flap goes on after the frame and covers part of its outline, which makes
            // the folder look open.
            p.triangle(3, 8, 16, 8, 13, 14, gfx::rgb(246, 206, 90));
            break;
        case ToolGlyph::Save:  // a floppy disk
            p.box(1, 1, 15, 15, kBlue);
            p.box(4, 1, 12, 6, kPaper);
            p.box(9, 2, 11, 5, kInk);
            p.box(4, 9, 12, 15, gfx::rgb(220, 220, 220));
            break;
        case ToolGlyph::Properties:  // a page with a check list
            p.sheet(2, 0, 14, 16, false);
            // Gives three entries, at rows 3, 7 and 11; each line runs through the lower row of
            // its two-pixel box.
            for (int y = 3; y <= 11; y += 4) {
                p.box(4, y, 6, y + 2, kBlue);
                p.line(7, y + 1, 11, y + 1, kInk);
            }
            break;
        case ToolGlyph::Copy:  // two sheets
            p.sheet(1, 1, 10, 12, true);
            p.sheet(6, 4, 15, 15, true);
            break;
        case ToolGlyph::Find:
            p.lens(6.5, 6.5, 5.5);
            break;
        case ToolGlyph::FindPrevious:  // the lens with an arrow to the left
            p.lens(9.5, 5.5, 4.5);
            p.triangle(0, 12, 4, 9, 4, 15, kGreen);
            p.box(4, 11, 9, 13, kGreen);
            break;
        case ToolGlyph::FindNext:  // the lens with an arrow to the right
            p.lens(5.5, 5.5, 4.5);
            p.triangle(16, 12, 12, 9, 12, 15, kGreen);
            p.box(7, 11, 12, 13, kGreen);
            break;
        case ToolGlyph::Preview:  // a page under a lens
            p.sheet(1, 0, 11, 14, true);
            p.lens(10.5, 9.5, 3.8);
            break;
        case ToolGlyph::Print:
            drawPrinter(p);
            break;
        case ToolGlyph::ZoomIn:
        case ToolGlyph::ZoomOut:
            p.lens(6.5, 6.5, 5.5);
            // Both zoom glyphs share the lens and this bar, a minus centred on pixel (6, 6);
            // ZoomIn adds the upright bar through the same pixel to make a plus.
            p.box(4, 6, 9, 7, kInk);
            if (glyph == ToolGlyph::ZoomIn) p.box(6, 4, 7, 9, kInk);
            break;
        case ToolGlyph::FitHeight:  // a page between arrows up and down
            p.sheet(4, 3, 12, 13, true);
            // Triangle corners are positions on pixel borders, not pixel indices, so 0 and 16 are
            // the outer edges of the image.
            p.triangle(8, 0, 5, 3, 11, 3, kBlue);
            p.triangle(8, 16, 5, 13, 11, 13, kBlue);
            break;
        case ToolGlyph::FitWidth:  // a page between arrows left and right
            p.sheet(4, 2, 12, 14, true);
            p.triangle(0, 8, 4, 5, 4, 11, kBlue);
            p.triangle(16, 8, 12, 5, 12, 11, kBlue);
            break;
        case ToolGlyph::ActualSize:  // a page marked 1:1
            p.sheet(2, 0, 14, 16, false);
            p.box(5, 4, 6, 12, kBlue);
            p.box(7, 6, 9, 8, kBlue);
            p.box(7, 10, 9, 12, kBlue);
            p.box(10, 4, 11, 12, kBlue);
            break;
        case ToolGlyph::RotateLeft:  // an arc turning counter-clockwise
            // The gap in the arc is at the lower left, and the arrow head is painted over the
            // arc's left end.
            p.ring(8, 8.5, 6.5, 4.5, kBlue, 300, 160);
            p.triangle(0, 7, 6, 7, 3, 12, kBlue);
            break;
        case ToolGlyph::RotateRight:  // an arc turning clockwise
            p.ring(8, 8.5, 6.5, 4.5, kBlue, 20, 240);
            p.triangle(16, 7, 10, 7, 13, 12, kBlue);
            break;
        case ToolGlyph::PreviousPage:
            p.triangle(3, 8, 12, 2, 12, 14, kBlue);
            break;
        case ToolGlyph::NextPage:
            p.triangle(13, 8, 4, 2, 4, 14, kBlue);
            break;
        case ToolGlyph::Play:
            p.triangle(4, 2, 4, 14, 14, 8, kRed);
            break;
        case ToolGlyph::Help:  // a question mark in a blue disc
            // An inner radius of 0 excludes no pixel, so the ring becomes a full disc; the
            // paper-coloured boxes then build the mark on top.
            p.ring(8, 8, 7.5, 0, kBlue);
            p.box(6, 3, 10, 5, kPaper);
            p.box(9, 4, 11, 7, kPaper);
            p.box(7, 7, 10, 9, kPaper);
            p.box(7, 11, 9, 13, kPaper);
            break;
    }
    return image;
}

void SetToolIcons(std::span<const std::pair<int, ToolGlyph>> icons) {
    for (const auto& [id, glyph] : icons) plat::ui::ToolBar::setCommandIcon(id, DrawToolGlyph(glyph));
}
