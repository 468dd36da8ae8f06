#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "platform/gfx/Color.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Font.h"
#include "platform/gfx/Geometry.h"
#include "platform/gfx/Image.h"

namespace plat::gfx {

// Text format flags of DC::drawText, with the system's values.
namespace dt {
constexpr unsigned kTop = 0x0;
constexpr unsigned kLeft = 0x0;
constexpr unsigned kCenter = 0x1;
constexpr unsigned kRight = 0x2;
constexpr unsigned kVCenter = 0x4;
constexpr unsigned kBottom = 0x8;
constexpr unsigned kWordBreak = 0x10;
constexpr unsigned kSingleLine = 0x20;
constexpr unsigned kExpandTabs = 0x40;
constexpr unsigned kNoClip = 0x100;
constexpr unsigned kCalcRect = 0x400;
constexpr unsigned kNoPrefix = 0x800;
constexpr unsigned kEndEllipsis = 0x8000;
}  // namespace dt

enum class BkMode { Transparent = 1, Opaque = 2 };

// How DC::stretchImage and DC::fillRect combine their colours with the target's, bit by bit.
enum class RasterOp { Copy, Or, And, Xor };

// The direction in which DC::gradientFill runs from its first colour to its second.
enum class Gradient { Horizontal, Vertical };

// The mapping modes of DC::setMapMode, with the system's values: device pixels, or logical units
// scaled by the viewport extents over the window extents on each axis.
enum class MapMode { Text = 1, Anisotropic = 8 };

// A colour with alpha in the layout of the system's newer drawing library: 0xAARRGGBB.
struct Argb {
    std::uint32_t value = 0xFF000000u;
    int alpha() const { return static_cast<int>(value >> 24); }
    Color color() const { return rgb((value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF); }
};

// What the system calls text metrics, in logical units.
struct TextMetrics {
    int height = 0;  // ascent + descent
    int ascent = 0;
    int descent = 0;
    int internalLeading = 0;
    int externalLeading = 0;
    int aveCharWidth = 0;
    int maxCharWidth = 0;
    bool trueType = true;
};

// A device context: draws text, fills, lines and pictures on one target (a picture in memory,
// a window while it paints, a printer, PDF or image-printer page: see PrintContext.h).
// Coordinates are logical units, device pixels unless a mapping mode says otherwise.
// The selected font, colours, pen, mapping and clip stay until changed, as the system expects.
class DC {
public:
    // Draws into the image, which must outlive the context.
    explicit DC(Image& target);
    DC(DC&& other) noexcept;
    ~DC();
    // A context that only measures, at the given resolution (a window's or a printer's); what
    // it draws goes nowhere.
    static DC measuring(int dpiX, int dpiY);
    // An information context on a page device: measures in its units and answers its
    // capabilities; what it draws goes nowhere.
    static DC information(const DeviceSpec& device);

    int dpiX() const;
    int dpiY() const;
    // A capability by the system's index (caps::); 0 for an index the layer does not know.
    // A context on a picture or window reports it as an unprintable-free page of its size.
    int deviceCaps(int index) const;

    // The font families this context offers, sorted.
    std::vector<std::string> fontFamilies() const;
    // Whether the context has a font for the face: its own, or any substitute fontconfig picks
    // that the device offers; false when no font at all would render it.
    bool rendersFace(const std::string& face) const;

    FontSpec selectFont(const FontSpec& font);  // returns the font it replaces
    const FontSpec& font() const;
    TextMetrics textMetrics() const;
    // Text advances by whole pixels: each character by its width from charWidths(), so that
    // the extent of a text is the sum of its characters' widths and a fixed-pitch font keeps
    // every column at left + aveCharWidth x column.
    Size textExtent(std::string_view text) const;
    // The advance widths of the characters first..last (Windows-1252 codes) in the selected font.
    std::vector<int> charWidths(unsigned char first, unsigned char last) const;

    Color setTextColor(Color color);  // each returns the previous value; text drawn opaque
    void setTextColor(Argb color);    // text blended with the page by the colour's alpha
    Color setBkColor(Color color);
    BkMode setBkMode(BkMode mode);
    Color textColor() const;

    // Writes from (x, y), the top left of the text's cell, turned by the font's escapement.
    void textOut(int x, int y, std::string_view text);
    // The same with each character placed at its own advance (logical units) instead of its
    // width; characters past the advances given take their widths.
    void textOut(int x, int y, std::string_view text, std::span<const int> advances);
    // Draws text in a rectangle with the format flags above; returns the text's height. With
    // kCalcRect nothing is drawn: the rectangle's right and bottom become the text's extent.
    int drawText(std::string_view text, Rect& rect, unsigned format);

    void fillRect(const Rect& rect, Color color);
    // Combines the colour with the target's pixels by the raster operation (And: an AND fill).
    void fillRect(const Rect& rect, Color color, RasterOp op);
    // Blends the colour over the target by its alpha.
    void fillRect(const Rect& rect, Argb color);
    void invertRect(const Rect& rect);  // inverting twice restores the pixels
    void frameRect(const Rect& rect, Color color);
    // The dotted focus frame along the inside of the rectangle, drawn by inverting every other
    // pixel, so that drawing it twice removes it.
    void drawFocusRect(const Rect& rect);
    // Fills from the first colour at the left (top) edge towards the second at the right (bottom).
    void gradientFill(const Rect& rect, Color from, Color to, Gradient direction);
    // Tiles the picture over the rectangle, the tiling anchored at the brush origin.
    void patternFill(const Rect& rect, const Image& pattern, Point brushOrigin);
    void setPen(Color color, int width = 1);
    void moveTo(int x, int y);
    void lineTo(int x, int y);
    void drawImage(int x, int y, const Image& image);  // blends by the picture's alpha
    void drawImage(const Rect& dest, const Image& image);
    // Draws a picture whose pixels are all opaque black or white (a bilevel scan) at one bit a
    // pixel: a PDF or a printer gets a one-bit grey image instead of a colour one, a screen the
    // same picture. Any other picture as drawImage.
    void drawImageBilevel(const Rect& dest, const Image& image);
    // Stretches the picture over the destination keeping a border of that many pixels on every
    // side at its own size (corners unscaled, edges stretched along one axis), blended by alpha.
    void drawImageBordered(const Rect& dest, const Image& image, int border);
    // Draws the picture with every pixel of the key colour left out.
    void drawImageKeyed(int x, int y, const Image& image, Color key);
    // Stretches the source rectangle of the picture into the destination, each target pixel
    // taking the picture pixel it falls on (no smoothing), combined by the raster operation.
    // The picture's alpha is ignored. Parts of the source outside the picture draw nothing.
    void stretchImage(const Rect& dest, const Image& image, const Rect& source, RasterOp op = RasterOp::Copy);

    // Logical to device: device = (logical - window origin) x viewport extent / window extent
    // + viewport origin; in MapMode::Text the extents count as 1. Each setter returns the value
    // it replaces. The clip stays where it is on the device.
    MapMode setMapMode(MapMode mode);
    MapMode mapMode() const;
    Size setWindowExt(Size extent);
    Size setViewportExt(Size extent);
    Point setWindowOrg(Point origin);
    // Where the logical window origin lands on the device (a scrolled view's -scroll position).
    void setViewportOrg(Point origin);
    Point viewportOrg() const;
    Point lpToDp(Point logical) const;
    Point dpToLp(Point device) const;
    Rect lpToDp(const Rect& logical) const;
    Rect dpToLp(const Rect& device) const;

    // Clipping: the clip is a rectangle or none; clipBox() is the visible part of the target.
    void setClipRect(const Rect& rect);
    void intersectClipRect(const Rect& rect);
    void clearClip();
    Rect clipBox() const;

    // The pixels under a rectangle of the target; a null image when the target cannot be read
    // back (a measuring context, a printer).
    Image readPixels(const Rect& rect) const;

    // The layer makes contexts for windows and printers from its own Impl.
    struct Impl;
    explicit DC(std::unique_ptr<Impl> impl);
    Impl& impl() const { return *m_impl; }

private:
    int drawSingleLine(std::string_view text, Rect& rect, unsigned format);
    std::unique_ptr<Impl> m_impl;
};

}  // namespace plat::gfx
