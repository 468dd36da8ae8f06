#pragma once
#include <optional>
#include <string>
#include <vector>

#include "images/engine/Geometry.h"
#include "platform/gfx/Geometry.h"

// The arithmetic of the image view, free of windows: the displayed size of a page, the
// mapping between page pixels and displayed pixels, the zoom box's entries and the zoom to a
// dragged rectangle. Page coordinates are pixels of the unrotated page.
namespace imggeo {

struct DisplayInput {
    float clientWidth = 0;
    float clientHeight = 0;
    float deviceDpiX = 96;
    float deviceDpiY = 96;
    float pageWidth = 0;  // pixels, unrotated
    float pageHeight = 0;
    float resX = 0;  // dots per inch; 0 means the device's
    float resY = 0;
    int rotation = 0;  // 0, 90, 180 or 270
    int fit = 0;       // 0 zoom scale, 1 fit width, 2 fit page
    float zoomScale = 1.0f;
    bool verticalBarShown = false;
    int scrollBarWidth = 0;  // the system's horizontal scroll-bar arrow width
};

struct DisplaySize {
    float scale = 1.0f;
    float width = 0;
    float height = 0;
    // The fit-to-width scale was replaced by the page-height scale so that the vertical bar
    // does not come and go.
    bool widthCorrected = false;
};

DisplaySize ComputeDisplaySize(const DisplayInput& in);

// A page rectangle as displayed: rotated inside the page of pageWidth × pageHeight, then
// scaled to the displayed size (whose axes are those of the rotated page).
TzImage::RectF ImageToDisplayRect(const TzImage::RectF& page, float pageWidth, float pageHeight,
                                  float displayWidth, float displayHeight, int rotation);
// The way back.
TzImage::RectF DisplayToImageRect(const TzImage::RectF& shown, float pageWidth, float pageHeight,
                                  float displayWidth, float displayHeight, int rotation);
TzImage::PointF DisplayToImagePoint(const TzImage::PointF& shown, float pageWidth, float pageHeight,
                                    float displayWidth, float displayHeight, int rotation);

// The zoom box: the table's entries below the current percentage, the current one, then the
// rest of the table without one equal to it.
std::vector<int> ZoomBoxEntries(int currentPercent);

// The zoom that fits a client rectangle of selWidth × selHeight into the client area, with the
// ratios kx, ky between the 1.0 display and the current one; held within 0.02 .. 65.
float ZoomToSelectionScale(float clientWidth, float clientHeight, float selWidth, float selHeight, float kx,
                           float ky);

// The scroll coordinate that keeps a centre point (in old scroll coordinates) at the client's
// centre after the displayed length went from oldLength to newLength; never below 0.
int KeepCentre(float newLength, float oldLength, float centre, float clientLength);

// A whole-pixel rectangle of a float one: each edge rounded to the nearest integer.
plat::gfx::Rect RoundEdges(const TzImage::RectF& rect);

// "(title at 3.)": the page text is empty for a negative first page and "p-q" when a larger
// last page is given; plain leaves out the brackets and the full stop.
std::string FormatImageCitation(int firstPage, std::optional<int> lastPage, const std::string& title,
                                bool plain);

}  // namespace imggeo
