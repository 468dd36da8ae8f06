/*
 * Draws the navigation pane's pictures in code and puts the state pictures, the context menus and
 * one message text into the program's resource table. Registration runs once and stores the state
 * pictures as a single strip; NavStateImages reads that strip back by its number and cuts it into
 * separate pictures. The arrows take no part in this: each request draws a new image and hands it
 * over with the key colour still in it.
 */
#include "shell/app/navpane/NavPaneResources.h"

#include "platform/gfx/DC.h"
#include "platform/ui/Menu.h"
#include "platform/ui/Resources.h"
#include "shell/app/navpane/NavTreeCtrl.h"

namespace gfx = plat::gfx;
namespace ui = plat::ui;

namespace {

// Pixels of exactly this colour are left out when the strip is cut, so a picture that used it as
// ink would get holes there.
constexpr gfx::Color kKey = gfx::rgb(0, 255, 0);
constexpr int kPictures = 25;

// One picture of the strip at x: a page, a folder, a camera, a pen, or a plain mark.
void drawPicture(gfx::DC& dc, int index, int x) {
    const auto box = [&](int l, int t, int r, int b, gfx::Color c) {
        dc.fillRect(gfx::Rect{x + l, t, x + r, b}, c);
    };
    const auto frame = [&](int l, int t, int r, int b, gfx::Color c) {
        dc.frameRect(gfx::Rect{x + l, t, x + r, b}, c);
    };
    switch (index) {
        case 0:
            break;
        case 1:  // a transcript: a page with ruled lines
            box(3, 1, 13, 15, gfx::rgb(255, 255, 255));
            frame(3, 1, 13, 15, gfx::rgb(40, 70, 140));
            for (int y = 4; y < 13; y += 2) box(5, y, 11, y + 1, gfx::rgb(40, 70, 140));
            break;
        case 2:  // a document: a page with a folded corner
            box(3, 1, 13, 15, gfx::rgb(255, 250, 230));
            frame(3, 1, 13, 15, gfx::rgb(150, 90, 20));
            box(10, 1, 13, 4, gfx::rgb(150, 90, 20));
            break;
        case 4:  // a folder
            box(1, 3, 7, 5, gfx::rgb(200, 150, 30));
            box(1, 5, 15, 14, gfx::rgb(240, 200, 80));
            frame(1, 5, 15, 14, gfx::rgb(160, 110, 20));
            break;
        case 8:  // video: a camera
            box(1, 5, 11, 12, gfx::rgb(60, 60, 60));
            box(11, 6, 15, 11, gfx::rgb(90, 90, 90));
            box(3, 7, 6, 10, gfx::rgb(200, 40, 40));
            break;
        case 11:  // signed: a pen stroke under a tick
            box(2, 12, 14, 14, gfx::rgb(20, 20, 120));
            box(3, 7, 5, 10, gfx::rgb(0, 140, 0));
            box(5, 9, 7, 11, gfx::rgb(0, 140, 0));
            box(7, 4, 9, 9, gfx::rgb(0, 140, 0));
            box(9, 2, 11, 5, gfx::rgb(0, 140, 0));
            break;
        default:  // a small square in a colour of its own
            // Each part is a remainder below 200, so the result can't be the key colour, whose
            // green is 255. Picture 3 gets (159, 91, 93).
            box(4, 4, 12, 12, gfx::rgb((index * 53) % 200, (index * 97) % 200, (index * 31) % 200));
            break;
    }
}

gfx::Image makeStrip() {
    gfx::Image strip(16 * kPictures, 16);
    strip.fill(kKey);
    gfx::DC dc(strip);
    for (int i = 0; i < kPictures; ++i) drawPicture(dc, i, i * 16);
    return strip;
}

gfx::Image makeArrow(int id) {
    const bool wide = id == 8133 || id == 8136;
    gfx::Image arrow(wide ? 8 : 7, wide ? 7 : 8);
    arrow.fill(kKey);
    gfx::DC dc(arrow);
    const gfx::Color ink = gfx::rgb(86, 125, 177);
    // Each step draws one slice of two arrowheads that lie 4 pixels apart, and the slices shrink
    // from 7 pixels to 5, 3 and 1. For 8136, step 0 fills columns 3 and 7 from top to bottom and
    // step 3 sets one pixel in columns 0 and 4.
    for (int i = 0; i < 4; ++i) {
        switch (id) {
            case 8133:  // expand: pointing right
                dc.fillRect(gfx::Rect{1 + i, i, 2 + i, 7 - i}, ink);
                dc.fillRect(gfx::Rect{5 + i, i, 6 + i, 7 - i}, ink);
                break;
            case 8136:  // minimise: pointing left
                dc.fillRect(gfx::Rect{3 - i, i, 4 - i, 7 - i}, ink);
                dc.fillRect(gfx::Rect{7 - i, i, 8 - i, 7 - i}, ink);
                break;
            case 8134:  // the active panel: pointing down
                dc.fillRect(gfx::Rect{i, 1 + i, 7 - i, 2 + i}, ink);
                dc.fillRect(gfx::Rect{i, 5 + i, 7 - i, 6 + i}, ink);
                break;
            default:  // 8135, another panel: pointing up
                dc.fillRect(gfx::Rect{i, 3 - i, 7 - i, 4 - i}, ink);
                dc.fillRect(gfx::Rect{i, 7 - i, 7 - i, 8 - i}, ink);
                break;
        }
    }
    return arrow;
}

ui::Menu contextMenu(const char* name, std::initializer_list<std::pair<int, const char*>> items) {
    ui::Menu menu;
    // The items go into one named popup inside the returned menu, not on the menu itself. The
    // reference matters: appending to a copy would leave the returned menu's popup empty.
    ui::Menu& popup = menu.appendPopup(name);
    for (const auto& item : items) popup.append(item.first, item.second);
    return menu;
}

}  // namespace

void RegisterNavPaneResources() {
    static bool done = false;
    if (done) return;
    done = true;
    ui::res::addBitmap(CNavTreeCtrl::kStateImagesBitmap, makeStrip());
    // 32845 here and 32912 in the document menu are handled by CNavTreeCtrl for its trees. The
    // Open ids 32955, 32988 and 32973 are not among its base commands and need a handler of their
    // own, for example through AddItemCommand.
    ui::res::addMenu(IDR_TRANSCRIPT_CONTEXT_MENU,
                     contextMenu("Transcript Context Menu", {{32955, "&Open"}, {32845, "P&roperties..."}}));
    ui::res::addMenu(IDR_LINK_DOC_CONTEXT, contextMenu("Link Doc Context", {{32988, "&Open"}}));
    ui::res::addMenu(IDR_EXHIBIT_LINK_CONTEXT, contextMenu("Navtree Exhibit Link", {{32973, "&Open"}}));
    ui::res::addMenu(IDR_DOCUMENT_CONTEXT_MENU,
                     contextMenu("Document Context Menu", {{32912, "&Open"}, {32845, "P&roperties..."}}));
    ui::res::addString(
        IDS_VIDEO_SYNC_INVALID,
        "Unable to play video, video synchronization information for this transcript is invalid");
}

gfx::ImageList NavStateImages() {
    RegisterNavPaneResources();
    gfx::ImageList list;
    const std::optional<gfx::Image> strip = ui::res::loadBitmap(CNavTreeCtrl::kStateImagesBitmap);
    // An empty list tells the caller of the failure; CNavTreeCtrl::Create then gives up before it
    // makes a window.
    if (!strip) return list;
    // The count follows the strip's width, 400 / 16 = 25, so a longer strip needs no change here.
    const int count = strip->width() / 16;
    for (int i = 0; i < count; ++i) {
        gfx::Image picture(16, 16);  // transparent
        gfx::DC dc(picture);
        dc.drawImageKeyed(0, 0, strip->copy(i * 16, 0, 16, 16), kKey);
        list.add(picture);
    }
    return list;
}

gfx::Image NavPaneArrow(int id) {
    return makeArrow(id);
}
