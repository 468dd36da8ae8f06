/*
 * Turns layouts computed in reference pixels into text, fills, borders, watermarks and bitmaps on
 * an output context. Coordinates go through ToOutputX and ToOutputY, which leave them alone when
 * both contexts are the same object. Border lines run down through the horizontal and vertical
 * fills to FillRectConverted, while MeasureTextRun and DrawTextRun share their helpers, so that a
 * run is cut at the same character in both. No data is kept between calls; the shared state is the
 * font, colour and background mode selected in the contexts, and a caller selects the output font
 * before it draws a run.
 */
#include "printing/PrintUtil.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "devkit/VXLogger.h"
#include "display/TxPaintRules.h"
#include "display/TxSigPicture.h"
#include "pdf/FontFaces.h"
#include "printstyles/BasePS.h"

namespace gfx = plat::gfx;

namespace {

// Indexed by border style, in 1/144 inch. Style 4 has the width of style 2 because
// DrawBordersAndDraftMark draws that line twice.
constexpr int kBorderWidths[] = {0, 1, 2, 6, 2};
constexpr int kLongRun = 159;  // longer runs are drawn at the font's own widths

// Compares addresses, not resolutions: two separate contexts of one printer still count as preview
// and are scaled.
bool same(const gfx::DC& out, const gfx::DC& ref) {
    return &out == &ref;
}

// The factor 0.5 makes zoom 2.0 true size: 600 units at 600 dpi become 96 * 1200 / 600 * 0.5 = 96
// pixels at 96 dpi. The cast cuts towards zero, also for negative coordinates.
int convert(int outDpi, int refDpi, int v, float zoom) {
    return static_cast<int>(static_cast<double>(outDpi) * (v * static_cast<double>(zoom)) / refDpi * 0.5);
}

// The font of a face from the face table at a height.
gfx::FontSpec makeFont(const char* face, int height, bool bold, bool italic = false, bool underline = false) {
    gfx::FontSpec font = FindFontFace(face);
    font.height = height;
    font.weight = bold ? 700 : 400;
    font.italic = italic;
    font.underline = underline;
    return font;
}

// Metrics describe the selected font, so the font is selected for the query and the earlier one is
// put back.
gfx::TextMetrics metricsOf(gfx::DC& dc, const gfx::FontSpec& font) {
    const gfx::FontSpec earlier = dc.selectFont(font);
    const gfx::TextMetrics tm = dc.textMetrics();
    dc.selectFont(earlier);
    return tm;
}

// The character boundaries of a run in reference units, from x.
std::vector<int> boundaries(const int widths[256], int x, std::string_view text, int expansion) {
    // Holds one entry more than the text has characters: character i runs from at[i] to at[i + 1].
    // An empty text gives just x, so front() and back() stay valid.
    std::vector<int> at{x};
    // char may be signed; without the cast a byte over 127 could index before the table.
    for (char c : text) at.push_back(at.back() + widths[static_cast<unsigned char>(c)] + expansion);
    return at;
}

int expansionOf(const gfx::DC& ref, float expandPoints) {
    // Cut to whole pixels per character: 0.5 points at 600 dpi is 4.17, so each character gains 4.
    return static_cast<int>(ref.dpiX() * expandPoints / 72.0f);
}

// How many characters of a run are drawn within the maximum width, and whether "..." follows.
std::size_t fittingCount(const std::vector<int>& at, int maxWidth, int dotsWidth, bool& ellipsis) {
    const std::size_t n = at.size() - 1;
    ellipsis = false;
    // A maximum of 0 or less means no limit.
    if (maxWidth <= 0 || at.back() - at.front() <= maxWidth) return n;
    ellipsis = true;
    // With characters 10 wide, a full stop 5 wide and a maximum of 45, five characters need 50.
    // The loop accepts the ends at 10, 20 and 30, since 30 + 15 = 45, and stops at 40. The count
    // can be 0, and the dots then follow even if they alone are wider than the maximum.
    std::size_t count = 0;
    while (count < n && at[count + 1] - at.front() + dotsWidth <= maxWidth) ++count;
    return count;
}

std::string_view runOf(std::string_view text, int length) {
    // The sign of the length only carries the alignment; a length beyond the text is cut to the
    // text.
    const std::size_t n = static_cast<std::size_t>(std::abs(length));
    return text.substr(0, std::min(n, text.size()));
}

}  // namespace

int CPrintUtil::ToOutputX(const gfx::DC& out, const gfx::DC& ref, int v, float zoom) {
    return same(out, ref) ? v : convert(out.dpiX(), ref.dpiX(), v, zoom);
}

int CPrintUtil::ToOutputY(const gfx::DC& out, const gfx::DC& ref, int v, float zoom) {
    return same(out, ref) ? v : convert(out.dpiY(), ref.dpiY(), v, zoom);
}

void CPrintUtil::ToOutputRect(const gfx::DC& out, const gfx::DC& ref, gfx::Rect& rc, float zoom) {
    // Edges are converted one by one, not as origin plus size, so rectangles that share an edge in
    // reference units still share it on the output.
    rc = gfx::Rect{ToOutputX(out, ref, rc.left, zoom), ToOutputY(out, ref, rc.top, zoom),
                   ToOutputX(out, ref, rc.right, zoom), ToOutputY(out, ref, rc.bottom, zoom)};
}

namespace {
int unitsToDevice(int dpi, int units) {
    const int v = dpi * units / 144;
    // At 96 dpi one unit is 96 / 144, cut to 0; it is raised to 1 so that thin borders and small
    // gaps do not vanish.
    if (v == 0 && units != 0) return units > 0 ? 1 : -1;
    return v;
}
}  // namespace

int CPrintUtil::UnitsToDeviceX(const gfx::DC& ref, int units) {
    return unitsToDevice(ref.dpiX(), units);
}

int CPrintUtil::UnitsToDeviceY(const gfx::DC& ref, int units) {
    return unitsToDevice(ref.dpiY(), units);
}

int CPrintUtil::HundredthsToDeviceX(const gfx::DC& ref, int v) {
    // Cut towards zero with no minimum of one pixel, unlike UnitsToDeviceX: 1/100 inch at 96 dpi
    // gives 0.
    return static_cast<int>(ref.dpiX() / 100.0 * v);
}

int CPrintUtil::HundredthsToDeviceY(const gfx::DC& ref, int v) {
    return static_cast<int>(ref.dpiY() / 100.0 * v);
}

void CPrintUtil::ScaleRect(gfx::Rect& rc, float sx, float sy) {
    rc.left = static_cast<int>(rc.left * sx);
    rc.right = static_cast<int>(rc.right * sx);
    rc.top = static_cast<int>(rc.top * sy);
    rc.bottom = static_cast<int>(rc.bottom * sy);
}

void CPrintUtil::GetPreviewPaperRect(const gfx::DC& screen, const gfx::DC& printer, float zoom,
                                     gfx::Rect* paper, gfx::Point* offset) {
    const int offX = printer.deviceCaps(gfx::caps::kPhysicalOffsetX);
    const int offY = printer.deviceCaps(gfx::caps::kPhysicalOffsetY);
    // The sheet is the printable area plus an unprintable border taken as equally wide on opposite
    // sides: 4900 + 2 * 100 = 5100 pixels at 600 dpi, or 816 pixels on a 96 dpi screen at zoom
    // 2.0.
    const int width = printer.deviceCaps(gfx::caps::kHorzRes) + 2 * offX;
    const int height = printer.deviceCaps(gfx::caps::kVertRes) + 2 * offY;
    if (paper)
        *paper = gfx::Rect{0, 0, convert(screen.dpiX(), printer.dpiX(), width, zoom),
                           convert(screen.dpiY(), printer.dpiY(), height, zoom)};
    if (offset)
        *offset = gfx::Point{convert(screen.dpiX(), printer.dpiX(), offX, zoom),
                             convert(screen.dpiY(), printer.dpiY(), offY, zoom)};
}

void CPrintUtil::ComputeMarginRects(const gfx::DC& out, const gfx::DC& ref, const CBasePS* setup,
                                    gfx::Rect* page, gfx::Rect* body) {
    const int offX = ref.deviceCaps(gfx::caps::kPhysicalOffsetX);
    const int offY = ref.deviceCaps(gfx::caps::kPhysicalOffsetY);
    const int width = ref.deviceCaps(gfx::caps::kHorzRes);
    const int height = ref.deviceCaps(gfx::caps::kVertRes);
    const int dpiX = std::max(1, ref.dpiX());
    const int dpiY = std::max(1, ref.dpiY());
    int L = 0, T = 0, R = 0, B = 0;
    // Without a setup the margins stay 0 and are then raised to the border, which makes the body
    // equal to the page.
    if (setup) {
        // Widened before the multiplication so that the product cannot overflow; 750 at 600 dpi
        // gives 450.
        L = static_cast<int>(static_cast<long long>(setup->m_nLeftMargin) * dpiX / 1000);
        R = static_cast<int>(static_cast<long long>(setup->m_nRightMargin) * dpiX / 1000);
        T = static_cast<int>(static_cast<long long>(setup->m_nTopMargin) * dpiY / 1000);
        B = static_cast<int>(static_cast<long long>(setup->m_nBottomMargin) * dpiY / 1000);
    }
    // Margins inside the unprintable border are taken as that border.
    L = std::max(L, offX);
    R = std::max(R, offX);
    T = std::max(T, offY);
    B = std::max(B, offY);
    // When printing, the origin is the corner of the printable area, so the border is taken off
    // again. With a border of 100 and a left margin of 600 the body starts at 600 in preview and
    // at 500 on the printer, the same place on the paper.
    if (&out != &ref) {
        *page = gfx::Rect{offX, offY, width + offX, height + offY};
        *body = gfx::Rect{L, T, width + 2 * offX - R, height + 2 * offY - B};
    } else {
        *page = gfx::Rect{0, 0, width, height};
        *body = gfx::Rect{L - offX, T - offY, width - (R - offX), height - (B - offY)};
    }
}

// A style outside the table counts as no border.
int CPrintUtil::BorderWidth(int style) {
    return style >= 0 && style < 5 ? kBorderWidths[style] : 0;
}

void CPrintUtil::CreateFontPair(gfx::DC& out, gfx::DC& ref, float points, float zoom, bool bold, int,
                                const char* face, gfx::FontSpec& refFont, gfx::FontSpec& outFont, bool italic,
                                bool underline) {
    refFont = makeFont(face, -static_cast<int>(ref.dpiY() * points / 72.0f), bold, italic, underline);
    // Dividing by 144 instead of 72 allows for zoom 2.0 as true size: 12 points at 96 dpi give 96
    // * 12 * 2 / 144 = 16. Unlike coordinates, the height follows the zoom even when the contexts
    // are the same, so the nominal size needs 2.0 there.
    const auto outHeight = [&](float p) { return -static_cast<int>(out.dpiY() * p * zoom / 144.0f); };
    if (same(out, ref)) {
        outFont = makeFont(face, outHeight(points), bold, italic, underline);
        refFont = outFont;
        return;
    }
    const gfx::TextMetrics refTm = metricsOf(ref, refFont);
    const int line = ToOutputY(out, ref, refTm.height + refTm.internalLeading + refTm.externalLeading, zoom);
    float size = points;
    outFont = makeFont(face, outHeight(size), bold, italic, underline);
    // Heights are cut to whole pixels on each context, so the output font can come out too tall
    // for its line. Each step builds and measures a new font, and the size limit ends the loop
    // when none fits.
    while (size > 0.25f && metricsOf(out, outFont).height > line) {
        size -= 0.25f;
        outFont = makeFont(face, outHeight(size), bold, italic, underline);
    }
}

int CPrintUtil::MeasureTextRun(const gfx::DC& ref, const gfx::DC&, const int widths[256], int x, int y, float,
                               std::string_view text, int length, float expandPoints, int height,
                               gfx::Rect* result, int maxWidth) {
    const std::string_view run = runOf(text, length);
    // Measured from 0, so at[count] is itself the width of the characters shown.
    std::vector<int> at = boundaries(widths, 0, run, expansionOf(ref, expandPoints));
    bool ellipsis = false;
    const int dots = 3 * widths[static_cast<unsigned char>('.')];
    const std::size_t count = fittingCount(at, maxWidth, dots, ellipsis);
    const int width = at[count] + (ellipsis ? dots : 0);
    // A right-aligned run gets its left edge here. DrawTextRun takes x as the left edge whatever
    // the sign of the length, so it needs this value.
    const int left = length < 0 ? x - width : x;
    if (result) *result = gfx::Rect{left, y, left + width, y + height};
    return width;
}

void CPrintUtil::DrawTextRun(gfx::DC& out, const gfx::DC& ref, const int widths[256], int x, int y,
                             float zoom, std::string_view text, int length, float expandPoints, int maxWidth,
                             int* advances) {
    const std::string_view run = runOf(text, length);
    // An empty run, like a long one further down, leaves the advances array untouched.
    if (run.empty()) return;
    const std::vector<int> at = boundaries(widths, x, run, expansionOf(ref, expandPoints));
    bool ellipsis = false;
    const int dots = 3 * widths[static_cast<unsigned char>('.')];
    const std::size_t count = fittingCount(at, maxWidth, dots, ellipsis);
    std::string shown(run.substr(0, count));
    const int outX = ToOutputX(out, ref, x, zoom);
    const int outY = ToOutputY(out, ref, y, zoom);
    // The test counts the whole run, not the part left after a cut.
    if (run.size() > kLongRun) {
        if (ellipsis) shown += "...";
        out.textOut(outX, outY, shown);
        return;
    }
    // Each advance is the difference of two converted boundaries, so rounding does not add up.
    // From 0, characters 33 wide at 600 dpi end at 5, 10, 15 and 21 on 96 dpi at zoom 2.0, giving
    // advances 5, 5, 5 and 6; converting 33 by itself would give 5 each time and lose a pixel.
    std::vector<int> steps;
    for (std::size_t i = 0; i < count; ++i)
        steps.push_back(ToOutputX(out, ref, at[i + 1], zoom) - ToOutputX(out, ref, at[i], zoom));
    if (ellipsis) {
        shown += "...";
        const int dot = widths[static_cast<unsigned char>('.')];
        for (int i = 0; i < 3; ++i) {
            // The dots advance by the reference width of a full stop without the expansion, which
            // agrees with the width that MeasureTextRun adds for them.
            const int from = at[count] + i * dot;
            steps.push_back(ToOutputX(out, ref, from + dot, zoom) - ToOutputX(out, ref, from, zoom));
        }
    }
    out.textOut(outX, outY, shown, steps);
    // The array needs room for the characters shown and, after a cut, three more, which together
    // can exceed the length of the run.
    if (advances) std::copy(steps.begin(), steps.end(), advances);
}

void CPrintUtil::FillRectConverted(gfx::DC& out, const gfx::DC& ref, gfx::Rect rc, gfx::Color color,
                                   float zoom) {
    ToOutputRect(out, ref, rc, zoom);
    // A line from 600 to 602 at 600 dpi becomes 96 to 96 on 96 dpi at zoom 2.0 and would vanish;
    // it is filled from 96 to 97.
    if (rc.left == rc.right) ++rc.right;
    if (rc.top == rc.bottom) ++rc.bottom;
    out.fillRect(rc, color);
}

void CPrintUtil::FillHorizontalLine(gfx::DC& out, const gfx::DC& ref, int left, int right, int y,
                                    int thickness, gfx::Color color, float zoom) {
    FillRectConverted(out, ref, gfx::Rect{left, y, right, y + thickness}, color, zoom);
}

void CPrintUtil::FillVerticalLine(gfx::DC& out, const gfx::DC& ref, int x, int top, int bottom, int thickness,
                                  gfx::Color color, float zoom) {
    FillRectConverted(out, ref, gfx::Rect{x, top, x + thickness, bottom}, color, zoom);
}

void CPrintUtil::DrawBorderLines(gfx::DC& out, const gfx::DC& ref, bool draw, gfx::Rect* rc, int width,
                                 int height, float zoom, bool top, bool left, bool bottom, bool right,
                                 bool shrink) {
    // With shrink, each side is drawn in what the earlier ones left: the top line gets both upper
    // corners and the left line starts below it. Without draw the edges still move, which lets a
    // caller lay out or leave a gap.
    gfx::Rect r = *rc;
    constexpr gfx::Color kBlack = 0;
    if (top) {
        if (draw) FillHorizontalLine(out, ref, r.left, r.right, r.top, height, kBlack, zoom);
        if (shrink) r.top += height;
    }
    if (left) {
        if (draw) FillVerticalLine(out, ref, r.left, r.top, r.bottom, width, kBlack, zoom);
        if (shrink) r.left += width;
    }
    if (bottom) {
        if (draw) FillHorizontalLine(out, ref, r.left, r.right, r.bottom - height, height, kBlack, zoom);
        if (shrink) r.bottom -= height;
    }
    if (right) {
        if (draw) FillVerticalLine(out, ref, r.right - width, r.top, r.bottom, width, kBlack, zoom);
        if (shrink) r.right -= width;
    }
    *rc = r;
}

void CPrintUtil::DrawBordersAndDraftMark(gfx::DC& out, gfx::DC& ref, const CBasePS& setup, gfx::Rect* rc,
                                         float zoom, bool draw, bool draft, bool shrink) {
    if (setup.m_nExternalShadow && setup.m_nExternalBorder) {
        const int sx = UnitsToDeviceX(ref, 6);
        const int sy = UnitsToDeviceY(ref, 6);
        constexpr gfx::Color kLightGrey = gfx::rgb(192, 192, 192);
        if (draw) {
            // The right strip starts 3 * sy below the top and the bottom strip 3 * sx from the
            // left, which sets the shadow off towards the lower right corner, where the two
            // overlap.
            FillRectConverted(out, ref, gfx::Rect{rc->right - sx, rc->top + 3 * sy, rc->right, rc->bottom},
                              kLightGrey, zoom);
            FillRectConverted(out, ref, gfx::Rect{rc->left + 3 * sx, rc->bottom - sy, rc->right, rc->bottom},
                              kLightGrey, zoom);
        }
        // The strips are taken off before the border is placed, so that it stands inside the
        // shadow.
        if (shrink) {
            rc->right -= sx;
            rc->bottom -= sy;
        }
    }
    const int units = BorderWidth(setup.m_nExternalBorder);
    if (units > 0) {
        const int wx = UnitsToDeviceX(ref, units);
        const int wy = UnitsToDeviceY(ref, units);
        const bool top = setup.m_nBorderTop, left = setup.m_nBorderLeft;
        const bool bottom = setup.m_nBorderBottom, right = setup.m_nBorderRight;
        // The inner line of a double border lies inside the outer after a gap of its width, so
        // the working rectangle moves in whether or not the caller's does.
        gfx::Rect work = *rc;
        DrawBorderLines(out, ref, draw, &work, wx, wy, zoom, top, left, bottom, right, true);
        if (setup.m_nExternalBorder == 4) {
            // This pass draws nothing and only moves the rectangle by the gap. At 600 dpi a width
            // of 2 units is 8 pixels, so the outer line lies at 0 to 8, the gap at 8 to 16 and the
            // inner line at 16 to 24.
            DrawBorderLines(out, ref, false, &work, wx, wy, zoom, top, left, bottom, right, true);
            DrawBorderLines(out, ref, draw, &work, wx, wy, zoom, top, left, bottom, right, true);
        }
        if (shrink) *rc = work;
    }
    // Comes last because the text is set against the bottom of the rectangle as the shadow and
    // border left it.
    if (draft && draw)
        DrawPageWatermarkText(out, ref, rc, zoom, "DRAFT COPY",
                              gfx::dt::kCenter | gfx::dt::kBottom | gfx::dt::kSingleLine | gfx::dt::kNoClip,
                              gfx::rgb(0xE0, 0xE0, 0xE0));
}

void CPrintUtil::DrawPageWatermarkText(gfx::DC& out, gfx::DC& ref, const gfx::Rect* rc, float zoom,
                                       const std::string& text, unsigned format, gfx::Color color) {
    // Both branches give 48 points at true size; the zoom counts only when the contexts differ.
    const float points = same(out, ref) ? 48.0f : 48.0f * zoom / 2.0f;
    const gfx::FontSpec earlier =
        out.selectFont(makeFont("Times New Roman", -static_cast<int>(out.dpiY() * points / 72.0f), false));
    const gfx::BkMode mode = out.setBkMode(gfx::BkMode::Transparent);
    out.setTextColor(color);
    gfx::Rect target = *rc;
    ToOutputRect(out, ref, target, zoom);
    out.drawText(text, target, format);
    out.setTextColor(gfx::Color{0});
    out.setBkMode(mode);
    out.selectFont(earlier);
}

void CPrintUtil::DrawCustomWatermark(gfx::DC& out, gfx::DC& ref, const std::string& text, const gfx::Rect* rc,
                                     float zoom) {
    std::vector<std::string> lines;
    // Each bar ends a line, so "A||B" gives three lines, the middle one empty but still holding
    // its place down the page. An empty text gives one empty line.
    for (std::size_t at = 0;;) {
        const std::size_t bar = text.find('|', at);
        lines.push_back(text.substr(at, bar == std::string::npos ? std::string::npos : bar - at));
        if (bar == std::string::npos) break;
        at = bar + 1;
    }
    // The size is found on the reference context against its page width, then drawn on the
    // output at the same share of the page.
    const int pageWidth = rc->width();
    const int pageHeight = rc->height();
    // On a page 5000 wide the limit is 4000. A text still wider at 12 points stays at 12.
    int points = 72;
    const auto widest = [&](int size) {
        const gfx::FontSpec earlier =
            ref.selectFont(makeFont("Times New Roman", -static_cast<int>(ref.dpiY() * size / 72.0f), false));
        int w = 0;
        for (const std::string& line : lines) w = std::max(w, ref.textExtent(line).cx);
        ref.selectFont(earlier);
        return w;
    };
    while (points > 12 && widest(points) > 0.8 * pageWidth) points -= 6;

    const gfx::FontSpec refFont =
        makeFont("Times New Roman", -static_cast<int>(ref.dpiY() * points / 72.0f), false);
    const gfx::FontSpec earlierRef = ref.selectFont(refFont);
    const gfx::FontSpec earlier =
        out.selectFont(makeFont("Times New Roman", ToOutputY(out, ref, refFont.height, zoom), false));
    const gfx::BkMode mode = out.setBkMode(gfx::BkMode::Transparent);
    const gfx::Color color = out.textColor();
    out.setTextColor(gfx::Argb{0x8CC0C0C0u});
    const int n = static_cast<int>(lines.size());
    for (int i = 0; i < n; ++i) {
        // Measured with the reference font, so the line is centred in reference units and only the
        // finished position is converted.
        const int width = ref.textExtent(lines[i]).cx;
        const int x = rc->left + (pageWidth - width) / 2;
        // Two lines on a page 6600 high get their tops at 2200 and 4400.
        const int top = rc->top + (i + 1) * pageHeight / (n + 1);
        out.textOut(ToOutputX(out, ref, x, zoom), ToOutputY(out, ref, top, zoom), lines[i]);
        CVXLogger* logger = CVXLogger::GetLogger();
        if (logger && logger->LoggingAtLevel(0))
            VXLogPPDebugF("Text: %s; sz.cx: %d; nPageWidth: %d; nX: %d", lines[i].c_str(), width, pageWidth,
                          x);
    }
    out.setTextColor(color);
    out.setBkMode(mode);
    // The output font goes back before the reference font. When both are one context, earlier
    // holds refFont, and only the last call brings back the font the caller had.
    out.selectFont(earlier);
    ref.selectFont(earlierRef);
}

bool CPrintUtil::PageInList(const std::string& list, int page) {
    return IsPageInRangeText(list, page);
}

// Paints each row as runs of equal colour, one fillRect for each run, and skips transparent
// pixels, so what is already on the output shows through. The destination is taken in output
// pixels and is not converted.
void CPrintUtil::PrintTransparentBitmap(gfx::DC& out, const gfx::Image& bitmap, gfx::Color transparent,
                                        const gfx::Rect& dest, const gfx::Rect& source, bool black) {
    const int w = dest.width();
    const int h = dest.height();
    if (w <= 0 || h <= 0 || source.width() <= 0 || source.height() <= 0) return;
    for (int row = 0; row < h; ++row) {
        const int sy = source.top + row * source.height() / h;
        int runStart = 0;
        gfx::Color runColor = 0;
        bool inRun = false;
        const auto flush = [&](int end) {
            if (inRun)
                out.fillRect(
                    gfx::Rect{dest.left + runStart, dest.top + row, dest.left + end, dest.top + row + 1},
                    black ? gfx::Color{0} : runColor);
            inRun = false;
        };
        for (int col = 0; col < w; ++col) {
            // Picks one source pixel without blending: 10 source columns on 25 give pixel 0 to
            // columns 0 to 2 and pixel 1 to columns 3 and 4.
            const gfx::Color c = bitmap.pixel(source.left + col * source.width() / w, sy);
            if (c == transparent) {
                flush(col);
            } else if (!inRun || c != runColor) {
                // A change of colour closes the run even in black, where both neighbours are
                // filled alike.
                flush(col);
                inRun = true;
                runStart = col;
                runColor = c;
            }
        }
        // Closes a run that reaches the right edge; it would be lost otherwise, since the run
        // state starts anew in each row.
        flush(w);
    }
}

int CPrintUtil::SealRise(int height) {
    return CTxSigPicture::SealRise(height);
}

int CPrintUtil::TopFromBaseline(int baseline, int height) {
    return CTxSigPicture::TopFromBaseline(baseline, height);
}

int CPrintUtil::BottomFromBaseline(int baseline, int height) {
    return CTxSigPicture::BottomFromBaseline(baseline, height);
}

void CPrintUtil::CutToWidth(const gfx::DC& dc, const std::string& text, std::string& out, int width) {
    // Measures the whole prefix again for each added character. A prefix exactly as wide as the
    // limit is refused, and a width of 0 or less gives an empty text.
    std::size_t n = 0;
    while (n < text.size() && dc.textExtent(std::string_view(text).substr(0, n + 1)).cx < width) ++n;
    out = text.substr(0, n);
}

void CPrintUtil::LogRect(const char* text, const gfx::Rect& rc) {
    CVXLogger* logger = CVXLogger::GetLogger();
    if (!logger || !logger->LoggingAtLevel(0)) return;
    VXLogPPDebugF("%s: %d, %d, %d, %d", text, rc.left, rc.top, rc.right, rc.bottom);
}
