#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "platform/gfx/Color.h"
#include "platform/gfx/DC.h"
#include "platform/gfx/Font.h"
#include "platform/gfx/Geometry.h"
#include "platform/gfx/Image.h"

class CBasePS;
class CHdrFtr;
struct SStationeryRecord;

// The drawing toolbox of the print handlers and the preview. Layout is computed in the device
// units of a reference context (the printer's information context) and drawn on an output
// context; when the output is the reference (printing) coordinates pass unchanged, otherwise
// (preview) they are scaled by the resolutions and the zoom, 2.0 being true size. Distances of
// the print setups are in 1/144 inch, picture sizes in 1/100 inch, font sizes in points.
class CPrintUtil {
public:
    static int ToOutputX(const plat::gfx::DC& out, const plat::gfx::DC& ref, int v, float zoom);
    static int ToOutputY(const plat::gfx::DC& out, const plat::gfx::DC& ref, int v, float zoom);
    static void ToOutputRect(const plat::gfx::DC& out, const plat::gfx::DC& ref, plat::gfx::Rect& rc,
                             float zoom);
    // 1/144 inch to device units: truncated, at least 1 for a non-zero value.
    static int UnitsToDeviceX(const plat::gfx::DC& ref, int units);
    static int UnitsToDeviceY(const plat::gfx::DC& ref, int units);
    static int HundredthsToDeviceX(const plat::gfx::DC& ref, int v);
    static int HundredthsToDeviceY(const plat::gfx::DC& ref, int v);
    static void ScaleRect(plat::gfx::Rect& rc, float sx, float sy);
    // The printer's whole sheet on the screen at the zoom, and where its printable area starts.
    static void GetPreviewPaperRect(const plat::gfx::DC& screen, const plat::gfx::DC& printer, float zoom,
                                    plat::gfx::Rect* paper, plat::gfx::Point* offset);

    // The page and the body inside a setup's margins (1/1000 inch, at least the printer's
    // unprintable border), in printer pixels: from the printable area's corner when printing
    // (out is ref), from the paper's corner in preview.
    static void ComputeMarginRects(const plat::gfx::DC& out, const plat::gfx::DC& ref, const CBasePS* setup,
                                   plat::gfx::Rect* page, plat::gfx::Rect* body);

    // The width in 1/144 inch of a setup's border style (0 none ... 4 double line).
    static int BorderWidth(int style);

    // A font for the reference context and one for the output: the output font is made 0.25
    // point smaller until its character height fits the reference font's line converted to the
    // output. One font when the contexts are the same (refFont and outFont then alike).
    static void CreateFontPair(plat::gfx::DC& out, plat::gfx::DC& ref, float points, float zoom, bool bold,
                               int pitchAndFamily, const char* face, plat::gfx::FontSpec& refFont,
                               plat::gfx::FontSpec& outFont, bool italic = false, bool underline = false);

    // A text run whose characters advance by the reference widths plus the expansion (points).
    // A negative length measures right-aligned at x. With a maximum width a run that does not
    // fit is cut before the character that would pass it with "..." and ends in "...". Returns
    // the run's width in reference units.
    static int MeasureTextRun(const plat::gfx::DC& ref, const plat::gfx::DC& out, const int widths[256],
                              int x, int y, float zoom, std::string_view text, int length, float expandPoints,
                              int height, plat::gfx::Rect* result, int maxWidth = 0);
    // Draws the run on the output with the selected font, each character at its converted
    // advance (runs over 159 characters at the font's own widths); advances, when given,
    // receives the output advances of the characters drawn.
    static void DrawTextRun(plat::gfx::DC& out, const plat::gfx::DC& ref, const int widths[256], int x, int y,
                            float zoom, std::string_view text, int length, float expandPoints,
                            int maxWidth = 0, int* advances = nullptr);

    // Fills given in reference units; a converted edge pair that collapses is widened by 1.
    static void FillRectConverted(plat::gfx::DC& out, const plat::gfx::DC& ref, plat::gfx::Rect rc,
                                  plat::gfx::Color color, float zoom);
    static void FillHorizontalLine(plat::gfx::DC& out, const plat::gfx::DC& ref, int left, int right, int y,
                                   int thickness, plat::gfx::Color color, float zoom);
    static void FillVerticalLine(plat::gfx::DC& out, const plat::gfx::DC& ref, int x, int top, int bottom,
                                 int thickness, plat::gfx::Color color, float zoom);
    // Black lines on the chosen sides, in the order top, left, bottom, right; with shrink each
    // drawn side moves its edge inwards. width is the vertical lines' thickness, height the
    // horizontal ones'.
    static void DrawBorderLines(plat::gfx::DC& out, const plat::gfx::DC& ref, bool draw, plat::gfx::Rect* rc,
                                int width, int height, float zoom, bool top, bool left, bool bottom,
                                bool right, bool shrink);
    // The shadow, the outer border (doubled for style 4) and, for a draft, "DRAFT COPY".
    static void DrawBordersAndDraftMark(plat::gfx::DC& out, plat::gfx::DC& ref, const CBasePS& setup,
                                        plat::gfx::Rect* rc, float zoom, bool draw, bool draft, bool shrink);
    // Text in "Times New Roman" 48 points (scaled by the zoom on the output), transparent, in
    // the colour; the text colour is black afterwards.
    static void DrawPageWatermarkText(plat::gfx::DC& out, plat::gfx::DC& ref, const plat::gfx::Rect* rc,
                                      float zoom, const std::string& text, unsigned format,
                                      plat::gfx::Color color);
    // The setup's watermark: lines split at "|", light grey at alpha 140, one size for all lines
    // from 72 points down in 6-point steps to 12 while a line is wider than 0.8 of the page;
    // line i of n has its top at (i + 1) x height / (n + 1) of the page rectangle.
    static void DrawCustomWatermark(plat::gfx::DC& out, plat::gfx::DC& ref, const std::string& text,
                                    const plat::gfx::Rect* rc, float zoom);

    // The page number text at a position (0-5, -1 none), moving the rectangle's edge by what it
    // takes unless keepSpace is false.
    static void DrawPageNumberText(plat::gfx::DC& out, plat::gfx::DC& ref, float zoom, const CBasePS& setup,
                                   plat::gfx::Rect* rc, bool draw, int position, const char* face,
                                   float points, bool bold, bool pageWord, int number, const char* suffix,
                                   bool brackets, bool keepSpace);
    // The number and range text of a sheet at the setup's positions.
    static void DrawSheetPageNumbers(plat::gfx::DC& out, plat::gfx::DC& ref, float zoom, const CBasePS& setup,
                                     plat::gfx::Rect* rc, bool draw, bool fullSize, int number,
                                     const std::string& rangeText);
    struct SHeaderFooterBlock {
        bool draw = true;
        bool numberShown = false;
        int number = 0;
        bool fullSize = true;
        std::string rangeText;
        bool pageNumInside = false;
        int padding = 0;  // 1/144 inch
        bool preview = false;
    };
    // The four header and footer lines with the page numbers, shrinking the rectangle from the
    // top and the bottom by what they take.
    static void DrawHeaderFooterBlock(plat::gfx::DC& out, plat::gfx::DC& ref, plat::gfx::Rect* rc, float zoom,
                                      const CBasePS& setup, const CHdrFtr& hdrFtr,
                                      const SHeaderFooterBlock& block);
    // A picture stationery at its position (RTF stationery is drawn by the RTF handler).
    static void DrawStationery(plat::gfx::DC& out, plat::gfx::DC& ref, plat::gfx::Rect* rc, float zoom,
                               bool draw, const SStationeryRecord& stationery,
                               const plat::gfx::Rect& pageRect, int padding);

    static bool PageInList(const std::string& list, int page);
    // Only the pixels that are not the transparent colour reach the output, in their colours or
    // black.
    static void PrintTransparentBitmap(plat::gfx::DC& out, const plat::gfx::Image& bitmap,
                                       plat::gfx::Color transparent, const plat::gfx::Rect& dest,
                                       const plat::gfx::Rect& source, bool black);
    static int SealRise(int height);
    static int TopFromBaseline(int baseline, int height);
    static int BottomFromBaseline(int baseline, int height);
    // The longest prefix narrower than the width.
    static void CutToWidth(const plat::gfx::DC& dc, const std::string& text, std::string& out, int width);
    static void LogRect(const char* text, const plat::gfx::Rect& rc);
};
