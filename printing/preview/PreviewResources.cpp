/*
 * Draws the preview toolbars' pictures in code and registers them, with the command texts and the
 * dialog template, under numeric ids. Each glyph function paints one 16-pixel cell starting at the
 * given x, and strip() sets the cells side by side, so a glyph's place in the list is its image
 * index. The toolbar classes use these indexes in GetButtons(), and their loader leaves white
 * pixels transparent.
 */
#include "printing/preview/PreviewResources.h"

#include <functional>
#include <vector>

#include "platform/gfx/DC.h"
#include "platform/gfx/Image.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/Resources.h"

namespace gfx = plat::gfx;
namespace ui = plat::ui;
namespace res = plat::ui::res;

namespace {

constexpr gfx::Color kInk = gfx::rgb(0, 0, 0);
constexpr gfx::Color kBlue = gfx::rgb(0, 0, 160);
constexpr gfx::Color kGrey = gfx::rgb(128, 128, 128);

using Glyph = std::function<void(gfx::DC&, int x)>;

void printer(gfx::DC& dc, int x) {
    dc.frameRect(gfx::Rect{x + 4, 1, x + 12, 6}, kInk);
    dc.fillRect(gfx::Rect{x + 1, 6, x + 15, 12}, kGrey);
    dc.frameRect(gfx::Rect{x + 1, 6, x + 15, 12}, kInk);
    dc.frameRect(gfx::Rect{x + 4, 10, x + 12, 15}, kInk);
}

void pageSetup(gfx::DC& dc, int x) {
    dc.frameRect(gfx::Rect{x + 3, 1, x + 13, 15}, kInk);
    // Three text lines, at y = 4, 7 and 10.
    for (int y = 4; y < 13; y += 3) {
        dc.setPen(kBlue);
        dc.moveTo(x + 5, y);
        dc.lineTo(x + 11, y);
    }
}

// A triangle pointing left (or right) with an optional bar at its tip.
void arrow(gfx::DC& dc, int x, bool left, bool bar) {
    // Each column is a vertical line from 8 - i to 9 + i, so the triangle widens away from its
    // tip: a left arrow runs from x + 5 (8 to 9) to x + 10 (3 to 14).
    for (int i = 0; i < 6; ++i) {
        const int column = left ? x + 5 + i : x + 10 - i;
        dc.setPen(kInk);
        dc.moveTo(column, 8 - i);
        dc.lineTo(column, 9 + i);
    }
    if (bar) dc.fillRect(left ? gfx::Rect{x + 3, 2, x + 5, 14} : gfx::Rect{x + 11, 2, x + 13, 14}, kInk);
}

void magnifier(gfx::DC& dc, int x, char sign) {
    dc.frameRect(gfx::Rect{x + 1, 1, x + 11, 11}, kInk);
    dc.setPen(kInk, 2);
    dc.moveTo(x + 10, 10);
    dc.lineTo(x + 15, 15);
    dc.setPen(kBlue);
    if (sign == '+' || sign == '-') {
        dc.moveTo(x + 3, 6);
        dc.lineTo(x + 9, 6);
    }
    if (sign == '+') {
        dc.moveTo(x + 6, 3);
        dc.lineTo(x + 6, 9);
    }
    if (sign == 'f') dc.frameRect(gfx::Rect{x + 4, 4, x + 8, 8}, kBlue);
}

// Close carries a caption drawn over it: its picture stays empty.
void blank(gfx::DC&, int) {}

gfx::Image strip(int height, const std::vector<Glyph>& glyphs) {
    gfx::Image image(16 * static_cast<int>(glyphs.size()), height);
    image.fill(gfx::rgb(255, 255, 255));
    gfx::DC dc(image);
    int x = 0;
    // Nothing clips a glyph to its cell: one that paints past x + 15 shows in the next picture.
    for (const Glyph& glyph : glyphs) {
        glyph(dc, x);
        x += 16;
    }
    return image;
}

ui::DialogTemplate previewTemplate() {
    ui::DialogTemplate t;
    t.caption = "Print Preview";
    t.width = 256;
    t.height = 156;
    t.fontFace = "MS Shell Dlg";
    t.fontPoints = 8;
    // The dialog finds this control by its kFrameId and moves it in Layout(), so the place given
    // here is only the first one.
    t.controls.push_back(ui::ControlRow{7005, ui::ControlKind::Static, "", 18, 22, 215, 107});
    return t;
}

}  // namespace

void RegisterPreviewResources() {
    // The initialiser of a local static runs once, and later calls skip it.
    static const bool registered = [] {
        const struct {
            int id;
            const char* text;
        } strings[] = {{50, "Print"},         {51, "Page Setup"}, {52, "Close"},     {53, "First Page"},
                       {54, "Previous Page"}, {55, "Next Page"},  {56, "Last Page"}, {60, "Zoom"},
                       {5000, "Zoom In"},     {5001, "Zoom Out"}, {5002, "Best Fit"}};
        for (const auto& s : strings) res::addString(s.id, s.text);
        const Glyph first = [](gfx::DC& dc, int x) { arrow(dc, x, true, true); };
        const Glyph previous = [](gfx::DC& dc, int x) { arrow(dc, x, true, false); };
        const Glyph next = [](gfx::DC& dc, int x) { arrow(dc, x, false, false); };
        const Glyph last = [](gfx::DC& dc, int x) { arrow(dc, x, false, true); };
        // The order must match the image indexes in CPreviewToolbarVX::GetButtons(): printer 0 to
        // last 6.
        res::addBitmap(686, strip(16, {printer, pageSetup, blank, first, previous, next, last}));
        // Indexes of CImagePreviewToolbar: Close's empty picture moves from 2 to 9, behind the
        // zoom pictures 6 to 8.
        res::addBitmap(763, strip(17, {printer, pageSetup, first, previous, next, last,
                                       [](gfx::DC& dc, int x) { magnifier(dc, x, 'f'); },
                                       [](gfx::DC& dc, int x) { magnifier(dc, x, '+'); },
                                       [](gfx::DC& dc, int x) { magnifier(dc, x, '-'); }, blank}));
        res::addDialog(760, previewTemplate());
        return true;
    }();
    (void)registered;
}
