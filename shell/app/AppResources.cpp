#include "shell/app/AppResources.h"

#include <vector>

#include "platform/gfx/DC.h"
#include "platform/ui/Resources.h"
#include "shell/kit/frame/ShellIds.h"

namespace gfx = plat::gfx;

namespace {

// One 16 x 16 picture per command, drawn as a simple glyph in the command's colour.
enum class Glyph { Folder, Disk, Sheet, Copy, Lens, ArrowRight, ArrowLeft, Printer, Plus, Minus, Question };

void drawGlyph(gfx::DC& dc, int x, Glyph glyph, gfx::Color color) {
    const auto box = [&](int l, int t, int r, int b) { dc.fillRect(gfx::Rect{x + l, t, x + r, b}, color); };
    const auto frame = [&](int l, int t, int r, int b) {
        dc.frameRect(gfx::Rect{x + l, t, x + r, b}, color);
    };
    switch (glyph) {
        case Glyph::Folder:
            box(1, 4, 7, 6);
            box(1, 6, 15, 14);
            break;
        case Glyph::Disk:
            frame(2, 2, 14, 14);
            box(4, 2, 12, 6);
            box(5, 9, 11, 14);
            break;
        case Glyph::Sheet:
            frame(3, 1, 13, 15);
            box(5, 4, 11, 5);
            box(5, 7, 11, 8);
            box(5, 10, 11, 11);
            break;
        case Glyph::Copy:
            frame(1, 1, 10, 11);
            frame(5, 5, 15, 15);
            break;
        case Glyph::Lens:
            frame(2, 2, 10, 10);
            box(9, 9, 14, 14);
            break;
        case Glyph::ArrowRight:
            box(2, 7, 11, 9);
            box(10, 4, 12, 12);
            box(12, 6, 14, 10);
            break;
        case Glyph::ArrowLeft:
            box(5, 7, 14, 9);
            box(4, 4, 6, 12);
            box(2, 6, 4, 10);
            break;
        case Glyph::Printer:
            frame(4, 1, 12, 6);
            box(1, 6, 15, 12);
            frame(4, 10, 12, 15);
            break;
        case Glyph::Plus:
            box(3, 7, 13, 9);
            box(7, 3, 9, 13);
            break;
        case Glyph::Minus:
            box(3, 7, 13, 9);
            break;
        case Glyph::Question:
            box(5, 2, 11, 4);
            box(10, 4, 12, 8);
            box(7, 7, 10, 9);
            box(7, 11, 9, 13);
            break;
    }
}

}  // namespace

void RegisterAppResources() {
    static bool done = false;
    if (done) return;
    done = true;
    struct Icon {
        int command;
        Glyph glyph;
        gfx::Color color;
    };
    const std::vector<Icon> icons = {
        {ID_FILE_OPEN_BUNDLE, Glyph::Folder, gfx::rgb(214, 160, 40)},
        {ID_SAVE_BUNDLE_BUTTON, Glyph::Disk, gfx::rgb(40, 80, 160)},
        {ID_BUNDLE_PROPERTIES, Glyph::Sheet, gfx::rgb(70, 70, 70)},
        {ID_EDIT_COPY, Glyph::Copy, gfx::rgb(40, 80, 160)},
        {ID_EDIT_FIND, Glyph::Lens, gfx::rgb(40, 40, 40)},
        {ID_EDIT_FIND_NEXT, Glyph::ArrowRight, gfx::rgb(30, 130, 60)},
        {ID_EDIT_FIND_PREVIOUS, Glyph::ArrowLeft, gfx::rgb(30, 130, 60)},
        {ID_PRINT_TX_FULL, Glyph::Printer, gfx::rgb(70, 70, 70)},
        {ID_ZOOM_IN, Glyph::Plus, gfx::rgb(40, 80, 160)},
        {ID_ZOOM_OUT, Glyph::Minus, gfx::rgb(40, 80, 160)},
        {ID_HELP_CONTENTS, Glyph::Question, gfx::rgb(40, 80, 160)},
    };
    plat::ui::res::ToolBarResource bar;
    bar.strip = gfx::Image(16 * static_cast<int>(icons.size()), 16);
    gfx::DC dc(bar.strip);
    for (std::size_t i = 0; i < icons.size(); ++i) {
        bar.items.push_back(icons[i].command);
        drawGlyph(dc, 16 * static_cast<int>(i), icons[i].glyph, icons[i].color);
    }
    plat::ui::res::addToolBar(IDR_COMMAND_ICONS, std::move(bar));
}
