/*
 * Draws a strip of 16 by 16 cells, one coloured square per command, and registers it before
 * loading the icons by the same resource number.
 */
#include "display/documents/ToolBarGlyphs.h"

#include "platform/gfx/Image.h"
#include "platform/ui/Resources.h"
#include "platform/ui/frame/ToolBar.h"

void RegisterToolBarGlyphs(int resource, const ToolBarGlyph* glyphs, std::size_t count) {
    plat::ui::res::ToolBarResource bar;
    bar.strip = plat::gfx::Image(16 * static_cast<int>(count), 16);
    bar.strip.fill(plat::gfx::rgb(255, 255, 255));
    for (std::size_t i = 0; i < count; ++i) {
        bar.items.push_back(glyphs[i].id);
        const int left = 16 * static_cast<int>(i);
        // For i = 2 the square covers x 35 to 44 and y 3 to 12.
        for (int y = 3; y < 13; ++y)
            for (int x = 3; x < 13; ++x) bar.strip.setPixel(left + x, y, glyphs[i].color);
    }
    plat::ui::res::addToolBar(resource, bar);
    plat::ui::ToolBar::loadCommandIcons(resource);
}
