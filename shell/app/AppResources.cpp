/*
 * Draws the command icons into one strip at run time and hands them to the window layer as a
 * tool-bar resource. A single table pairs each command id with its glyph, and one loop fills both
 * the id list and the picture strip from it.
 */
#include "shell/app/AppResources.h"

#include <utility>
#include <vector>

#include "platform/gfx/DC.h"
#include "platform/ui/Resources.h"
#include "shell/kit/controls/ToolIcons.h"
#include "shell/kit/frame/ShellIds.h"

namespace gfx = plat::gfx;

void RegisterAppResources() {
    // Set before the work starts, so a later call returns at once and the strip is registered once
    // per process.
    static bool done = false;
    if (done) return;
    done = true;
    // One 16 x 16 picture per command: the program's tool-bar glyphs, the same that the
    // content pages' bars show for the commands they share.
    const std::vector<std::pair<int, ToolGlyph>> icons = {
        {ID_FILE_OPEN_BUNDLE, ToolGlyph::Open},
        {ID_SAVE_BUNDLE_BUTTON, ToolGlyph::Save},
        {ID_BUNDLE_PROPERTIES, ToolGlyph::Properties},
        {ID_EDIT_COPY, ToolGlyph::Copy},
        {ID_EDIT_FIND, ToolGlyph::Find},
        {ID_EDIT_FIND_NEXT, ToolGlyph::FindNext},
        {ID_EDIT_FIND_PREVIOUS, ToolGlyph::FindPrevious},
        {ID_PRINT_TX_FULL, ToolGlyph::Print},
        {ID_ZOOM_IN, ToolGlyph::ZoomIn},
        {ID_ZOOM_OUT, ToolGlyph::ZoomOut},
        {ID_HELP_CONTENTS, ToolGlyph::Help},
    };
    plat::ui::res::ToolBarResource bar;
    bar.strip = gfx::Image(16 * static_cast<int>(icons.size()), 16);
    gfx::DC dc(bar.strip);
    for (std::size_t i = 0; i < icons.size(); ++i) {
        // Item i owns the 16 pixels from x = 16 * i, so ids and pictures must be added in the same
        // order: ID_EDIT_COPY, at index 3, is drawn at 48.
        bar.items.push_back(icons[i].first);
        dc.drawImage(16 * static_cast<int>(i), 0, DrawToolGlyph(icons[i].second));
    }
    plat::ui::res::addToolBar(IDR_COMMAND_ICONS, std::move(bar));
}
