#include "display/transcript/TxToolIcons.h"

#include "platform/gfx/DC.h"
#include "platform/gfx/Image.h"
#include "platform/ui/frame/ToolBar.h"

namespace gfx = plat::gfx;
namespace ui = plat::ui;

namespace {

constexpr int kSize = 16;

enum class Glyph { Disk, Sheet, Preview, Printer, Lens, Previous, Next, Play };

struct Icon {
    int command;
    Glyph glyph;
    gfx::Color color;
};

gfx::Image drawIcon(Glyph glyph, gfx::Color color) {
    gfx::Image image(kSize, kSize);
    gfx::DC dc(image);
    const auto box = [&](int l, int t, int r, int b) { dc.fillRect(gfx::Rect{l, t, r, b}, color); };
    const auto frame = [&](int l, int t, int r, int b) { dc.frameRect(gfx::Rect{l, t, r, b}, color); };
    switch (glyph) {
        case Glyph::Disk:  // a floppy: frame, shutter and label
            frame(2, 2, 14, 14);
            box(4, 2, 12, 6);
            box(5, 9, 11, 14);
            break;
        case Glyph::Sheet:  // a page of lines
            frame(3, 1, 13, 15);
            for (int y = 4; y <= 10; y += 3) box(5, y, 11, y + 1);
            break;
        case Glyph::Preview:  // a page under a lens
            frame(1, 1, 10, 14);
            box(3, 4, 8, 5);
            box(3, 7, 6, 8);
            frame(7, 7, 13, 13);
            box(12, 12, 15, 15);
            break;
        case Glyph::Printer:  // paper in, body, paper out
            frame(4, 1, 12, 6);
            box(1, 6, 15, 12);
            frame(4, 10, 12, 15);
            break;
        case Glyph::Lens:
            frame(2, 2, 10, 10);
            box(9, 9, 14, 14);
            break;
        case Glyph::Previous:  // a lens with an arrow to the left
            frame(6, 1, 13, 8);
            box(12, 7, 15, 10);
            box(3, 11, 11, 13);
            box(2, 10, 4, 14);
            box(1, 11, 2, 13);
            break;
        case Glyph::Next:  // a lens with an arrow to the right
            frame(1, 1, 8, 8);
            box(7, 7, 10, 10);
            box(5, 11, 13, 13);
            box(12, 10, 14, 14);
            box(14, 11, 15, 13);
            break;
        case Glyph::Play:  // a triangle pointing right
            for (int x = 4; x < 13; ++x) {
                const int half = (13 - x) * 6 / 9;
                box(x, 8 - half, x + 1, 8 + half);
            }
            break;
    }
    return image;
}

}  // namespace

void RegisterTxToolIcons() {
    const Icon icons[] = {
        {32929, Glyph::Disk, gfx::rgb(40, 80, 160)},   {32845, Glyph::Sheet, gfx::rgb(70, 70, 70)},
        {32938, Glyph::Preview, gfx::rgb(70, 70, 70)}, {33072, Glyph::Printer, gfx::rgb(70, 70, 70)},
        {32946, Glyph::Lens, gfx::rgb(40, 40, 40)},    {32930, Glyph::Previous, gfx::rgb(30, 130, 60)},
        {32931, Glyph::Next, gfx::rgb(30, 130, 60)},   {32921, Glyph::Play, gfx::rgb(200, 40, 40)},
    };
    for (const Icon& icon : icons)
        if (ui::ToolBar::commandIcon(icon.command).isNull())
            ui::ToolBar::setCommandIcon(icon.command, drawIcon(icon.glyph, icon.color));
}
