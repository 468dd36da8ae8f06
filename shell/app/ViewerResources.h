#pragma once
#include <span>
#include <vector>

#include "platform/ui/Menu.h"
#include "platform/ui/Resources.h"

// Who handles a command of the viewer's menu.
enum class ViewerCommandOwner {
    None,        // a pop-up or a separator
    MenuBar,     // the viewer's menu bar (and the tool bar for the bundle properties)
    Frame,       // the viewer frame
    Page,        // the active content page
    PageOrTree,  // the active page or the navigation pane
    ImagePage,   // an image page
    Framework,   // the window layer (Exit closes the main frame)
};

// One line of menu 129: a pop-up opens a level, a separator has no id, an item has its command.
struct SViewerMenuRow {
    enum Kind { kPopup, kItem, kSeparator, kEnd };
    Kind kind;
    int id;
    const char* text;
    ViewerCommandOwner owner;
    bool catchAll;  // in a frame's catch-all list: disabled unless someone earlier claims it
    bool grayed;
    bool checked;
};

// Menu 129 as rows: each pop-up's rows follow it and close with kEnd.
std::span<const SViewerMenuRow> ViewerMenuRows();
// Menu 129 built from the rows.
plat::ui::Menu BuildViewerMenu();
// Accelerator table 129.
std::vector<plat::ui::res::Accelerator> ViewerAccelerators();

// The pictures of the consent dialog and the about box, drawn by the program.
constexpr int IDB_CONSENT_PICTURE = 8177;
constexpr int IDB_CONSENT_MASK = 8181;
constexpr int IDB_ABOUT_PICTURE = 8204;
constexpr int IDB_ABOUT_MASK = 8180;

// Registers menu 129, accelerators 129, tool bar 8158 and the pictures; safe to call again.
void RegisterViewerResources();

namespace plat::gfx {
class Image;
}
// The picture with the pixels its mask leaves white made transparent, ready to draw over a
// background (what a masked transparent blit shows); a null image when either is missing.
plat::gfx::Image MaskedBitmap(int pictureId, int maskId);
