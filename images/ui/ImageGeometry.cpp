/*
 * Pure functions turn page size, resolution, rotation and client size into a displayed size, and
 * map rectangles between the unrotated page and that display. Displayed axes are those of the
 * rotated page, so sideways rotations swap width and height before any scaling. Both rectangle
 * mappings take their factors from one helper, which keeps them inverse to each other for a page
 * and display of positive size. The rest computes zoom scales, scroll positions, whole-pixel edges
 * and citation text; nothing here keeps state.
 */
#include "images/ui/ImageGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace imggeo {

namespace {

bool IsSideways(int rotation) {
    return rotation == 90 || rotation == 270;
}

// The factors from page pixels to displayed pixels, on the displayed axes.
void Factors(float pageWidth, float pageHeight, float displayWidth, float displayHeight, int rotation,
             float& kx, float& ky) {
    const float w = IsSideways(rotation) ? pageHeight : pageWidth;
    const float h = IsSideways(rotation) ? pageWidth : pageHeight;
    // An empty page gives factor 0 instead of a division by zero; DisplayToImageRect tests for
    // that 0 before dividing.
    kx = w > 0 ? displayWidth / w : 0;
    ky = h > 0 ? displayHeight / h : 0;
}

}  // namespace

DisplaySize ComputeDisplaySize(const DisplayInput& in) {
    float w = in.pageWidth;
    float h = in.pageHeight;
    // Without a resolution the device's is used, so at scale 1 one page pixel takes one displayed
    // pixel.
    float rx = in.resX > 0 ? in.resX : in.deviceDpiX;
    float ry = in.resY > 0 ? in.resY : in.deviceDpiY;
    if (IsSideways(in.rotation)) {
        std::swap(w, h);
        // The resolutions must turn together with the sides, or a page with unequal resolutions
        // would get the wrong size in inches.
        std::swap(rx, ry);
    }
    const float W = in.clientWidth;
    const float H = in.clientHeight;
    const float Dx = in.deviceDpiX;
    const float Dy = in.deviceDpiY;
    DisplaySize out;
    // An empty page returns width and height 0 before the divisions below; the zoom scale survives
    // in zoom mode.
    if (w <= 0 || h <= 0) {
        out.scale = in.fit == 0 ? in.zoomScale : 1.0f;
        return out;
    }
    // Client inches over page inches: 408 pixels at 96 dpi are 4.25 inches, 1700 page pixels at
    // 200 dpi are 8.5, so the scale is 0.5.
    const float widthScale = (W / Dx) / (w / rx);
    switch (in.fit) {
        case 0:
            out.scale = in.zoomScale;
            break;
        case 1:
            out.scale = widthScale;
            break;
        case 2:
            out.scale = std::min(widthScale, (H / Dy) / (h / ry));
            break;
        default:
            out.scale = 1.0f;
            break;
    }
    out.width = (w / rx) * out.scale * Dx;
    out.height = (h / ry) * out.scale * Dy;
    if (in.fit == 1) {
        // Showing or hiding the vertical bar changes the width to fit; within 2 pixels of the
        // other state the page height is fitted instead, so the bar does not oscillate.
        const bool V = in.verticalBarShown;
        const float b = static_cast<float>(in.scrollBarWidth);
        const float otherWidth = V ? W + b : W - b;
        // Height the page would have at the width of the other bar state. With page and device at
        // 96 dpi, a 1000 x 1000 page, a client 800 x 790 and a 17 pixel bar: without the bar the
        // page is 800 high and would be 783 with it. 790 lies between, so the scale becomes 0.79;
        // with the bar shown the same test also gives 0.79.
        const float otherHeight = (h / ry) * Dy * (otherWidth / Dx) / (w / rx);
        const bool applies =
            V ? (H >= out.height && H <= otherHeight + 2) : (H < out.height && H + 2 >= otherHeight);
        if (applies) {
            out.scale = (H / Dy) / (h / ry);
            out.width = (w / rx) * out.scale * Dx;
            out.height = (h / ry) * out.scale * Dy;
            out.widthCorrected = true;
        }
    }
    return out;
}

TzImage::RectF ImageToDisplayRect(const TzImage::RectF& r, float pageWidth, float pageHeight,
                                  float displayWidth, float displayHeight, int rotation) {
    const float w = pageWidth;
    const float h = pageHeight;
    TzImage::RectF out;
    switch (rotation) {
        case 90:
            // Clockwise turn: in a 100 x 200 page the rectangle 10, 20, 30 x 40 lands at 140, 10
            // with size 40 x 30.
            out = {h - (r.Y + r.Height), r.X, r.Height, r.Width};
            break;
        case 180:
            out = {w - (r.X + r.Width), h - (r.Y + r.Height), r.Width, r.Height};
            break;
        case 270:
            out = {r.Y, w - (r.X + r.Width), r.Height, r.Width};
            break;
        default:
            out = r;
            break;
    }
    float kx = 0;
    float ky = 0;
    Factors(pageWidth, pageHeight, displayWidth, displayHeight, rotation, kx, ky);
    out.X *= kx;
    out.Width *= kx;
    out.Y *= ky;
    out.Height *= ky;
    return out;
}

TzImage::RectF DisplayToImageRect(const TzImage::RectF& shown, float pageWidth, float pageHeight,
                                  float displayWidth, float displayHeight, int rotation) {
    float kx = 0;
    float ky = 0;
    Factors(pageWidth, pageHeight, displayWidth, displayHeight, rotation, kx, ky);
    // Scaling is undone before rotation, the reverse of ImageToDisplayRect, because the factors
    // belong to the displayed axes.
    TzImage::RectF r{kx > 0 ? shown.X / kx : 0, ky > 0 ? shown.Y / ky : 0, kx > 0 ? shown.Width / kx : 0,
                     ky > 0 ? shown.Height / ky : 0};
    const float w = pageWidth;
    const float h = pageHeight;
    switch (rotation) {
        case 90:
            return {r.Y, h - (r.X + r.Width), r.Height, r.Width};
        case 180:
            return {w - (r.X + r.Width), h - (r.Y + r.Height), r.Width, r.Height};
        case 270:
            return {w - (r.Y + r.Height), r.X, r.Height, r.Width};
        default:
            return r;
    }
}

TzImage::PointF DisplayToImagePoint(const TzImage::PointF& shown, float pageWidth, float pageHeight,
                                    float displayWidth, float displayHeight, int rotation) {
    // A point is mapped as a rectangle of zero size, so the rotation cases exist once.
    const TzImage::RectF r = DisplayToImageRect({shown.X, shown.Y, 0, 0}, pageWidth, pageHeight, displayWidth,
                                                displayHeight, rotation);
    return {r.X, r.Y};
}

std::vector<int> ZoomBoxEntries(int current) {
    static constexpr int kTable[] = {87, 100, 125, 150, 200};
    std::vector<int> out;
    // Two passes keep the list ascending: 110 gives 87, 100, 110, 125, 150, 200.
    for (int v : kTable)
        if (v < current) out.push_back(v);
    out.push_back(current);
    for (int v : kTable)
        if (v > current) out.push_back(v);
    return out;
}

float ZoomToSelectionScale(float clientWidth, float clientHeight, float selWidth, float selHeight, float kx,
                           float ky) {
    // An empty selection side takes the upper limit, leaving the other side to decide through the
    // minimum.
    const float zx = selWidth * kx > 0 ? clientWidth / (selWidth * kx) : 65.0f;
    const float zy = selHeight * ky > 0 ? clientHeight / (selHeight * ky) : 65.0f;
    return std::clamp(std::min(zx, zy), 0.02f, 65.0f);
}

int KeepCentre(float newLength, float oldLength, float centre, float clientLength) {
    if (oldLength <= 0) return 0;
    // The centre moves in proportion to the length: 1000 to 2000 with centre 500 and client 400
    // gives 1000 - 200 = 800.
    const int v = static_cast<int>(newLength / oldLength * centre - clientLength / 2);
    return std::max(v, 0);
}

plat::gfx::Rect RoundEdges(const TzImage::RectF& r) {
    const auto round = [](float v) { return static_cast<int>(std::floor(v + 0.5f)); };
    // Right and bottom are rounded as edges, not as sizes, so rectangles that touch still touch
    // afterwards: X 1.4 with width 1.2 gives 1 to 3.
    return {round(r.X), round(r.Y), round(r.X + r.Width), round(r.Y + r.Height)};
}

std::string FormatImageCitation(int firstPage, std::optional<int> lastPage, const std::string& title,
                                bool plain) {
    char pages[32] = "";
    if (firstPage >= 0) {
        // A last page equal to or below the first is ignored, so 3 and 3 print as "3", while 3 and
        // 5 print as "3-5".
        if (lastPage && firstPage < *lastPage)
            std::snprintf(pages, sizeof pages, "%d-%d", firstPage, *lastPage);
        else
            std::snprintf(pages, sizeof pages, "%d", firstPage);
    }
    const std::string body = pages[0] != '\0' ? title + " at " + pages : title;
    return plain ? body : "(" + body + ".)";
}

}  // namespace imggeo
