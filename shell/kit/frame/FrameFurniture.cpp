/*
 * Paints the tab strip, opens the tab context menu and keeps a splitter column's width in the
 * settings. Attach gives the area a new painter, whose constructor registers the pictures and the
 * menu that later calls load by id. A right click travels from the area's handler to OnRightClick,
 * which records the page before the menu can send a command. The splitter writes its width when a
 * drag ends and reads it back in RestoreColumnWidth.
 */
#include "shell/kit/frame/FrameFurniture.h"

#include "platform/ui/Resources.h"
#include "platform/ui/Window.h"
#include "platform/ui/window/PopupMenu.h"
#include "shell/kit/frame/ShellIds.h"

namespace gfx = plat::gfx;
namespace ui = plat::ui;

CTzPaintManager& CTzPaintManager::Instance() {
    static CTzPaintManager instance;
    return instance;
}

// The side gradients come last and cover the ends of the horizontal strips. A width of 0 makes an
// empty rectangle, which is skipped; drawStrip passes 0 and 4 and so gets a gradient at the right
// side alone.
void CTzPaintManager::DrawBand(gfx::DC& dc, const gfx::Rect& rect, int leftWidth, int rightWidth) const {
    const gfx::Rect top{rect.left, rect.top, rect.right, rect.top + 4};
    const gfx::Rect bottom{rect.left, rect.bottom - 4, rect.right, rect.bottom};
    if (!top.isEmpty()) dc.fillRect(top, tzcolors::kBandStart);
    if (!bottom.isEmpty()) dc.fillRect(bottom, tzcolors::kBandEnd);
    const gfx::Rect left{rect.left, rect.top, rect.left + leftWidth, rect.bottom};
    const gfx::Rect right{rect.right - rightWidth, rect.top, rect.right, rect.bottom};
    if (!left.isEmpty())
        dc.gradientFill(left, tzcolors::kBandStart, tzcolors::kBandEnd, gfx::Gradient::Vertical);
    if (!right.isEmpty())
        dc.gradientFill(right, tzcolors::kBandStart, tzcolors::kBandEnd, gfx::Gradient::Vertical);
}

CIE7TabPaintManager::CIE7TabPaintManager() {
    RegisterFrameFurnitureResources();
}

void CIE7TabPaintManager::drawStrip(gfx::DC& dc, const gfx::Rect& strip) {
    CTzPaintManager::Instance().DrawBand(dc, strip, 0, 4);
    // The frame leaves 4 pixels of the band showing at the top, right and bottom, but starts at
    // the left edge, where the band has no gradient.
    dc.frameRect(gfx::Rect{strip.left, strip.top + 4, strip.right - 4, strip.bottom - 4},
                 tzcolors::kTabFrame);
    if (std::optional<gfx::Image> pattern = ui::res::loadBitmap(IDB_TAB_PATTERN)) {
        dc.patternFill(gfx::Rect{strip.left + 1, strip.top + 5, strip.right - 5, strip.top + 35}, *pattern,
                       gfx::Point{0, 5});
    }
    // Drawn after the pattern, which would otherwise cover it: with the strip's top at 0, the
    // pattern fills rows 5 to 34 and this line is row 31.
    dc.fillRect(gfx::Rect{strip.left + 1, strip.top + 31, strip.right - 5, strip.top + 32},
                tzcolors::kTabLine);
}

// A tab at {10, 5, 60, 30} gives {10, 5, 61, 30}, or {9, 3, 61, 31} when selected.
gfx::Rect CIE7TabPaintManager::TabImageRect(const gfx::Rect& tab, bool selected) {
    gfx::Rect rect = tab;
    rect.right += 1;
    if (selected) {
        rect.left -= 1;
        rect.top -= 2;
        rect.bottom += 1;
    }
    return rect;
}

void CIE7TabPaintManager::drawTab(gfx::DC& dc, const gfx::Rect& tab, const std::string& caption,
                                  ui::TabState state) {
    const bool selected = state == ui::TabState::Selected;
    const int id = selected                     ? IDB_EXPLORERTABSELECTED
                   : state == ui::TabState::Hot ? IDB_EXPLORERTABHOT
                                                : IDB_EXPLORERTABNORMAL;
    gfx::Rect rect = TabImageRect(tab, selected);
    if (std::optional<gfx::Image> image = ui::res::loadBitmap(id)) dc.drawImageBordered(rect, *image, 3);
    // Measured from the picture's rectangle, not the tab's, so a selected tab's caption starts one
    // pixel further left. It is drawn even when the picture could not be loaded.
    gfx::Rect text{rect.left + 6, rect.top, rect.right - 6, rect.bottom};
    dc.setBkMode(gfx::BkMode::Transparent);
    dc.setTextColor(gfx::rgb(0, 0, 0));
    dc.drawText(caption, text,
                gfx::dt::kLeft | gfx::dt::kVCenter | gfx::dt::kSingleLine | gfx::dt::kNoPrefix);
}

void CIE7TabPaintManager::drawCloseButton(gfx::DC& dc, const gfx::Rect& button, ui::TabButtonState state) {
    const int id = state == ui::TabButtonState::Pressed ? IDB_EXPLORERTABCLOSEBUTTONPUSHED
                   : state == ui::TabButtonState::Hot   ? IDB_EXPLORERTABCLOSEBUTTONHOT
                                                        : IDB_EXPLORERTABCLOSEBUTTON;
    if (std::optional<gfx::Image> image = ui::res::loadBitmap(id)) dc.drawImage(button, *image);
}

// Plain pointers are kept and the handler captures this, so the area, the route, the owner and
// this object must all stay alive while right clicks can arrive.
void CTzTabWnd::Attach(ui::MdiArea& area, ui::CommandTarget& route, ui::Window* owner) {
    m_pArea = &area;
    m_pRoute = &route;
    m_pOwner = owner;
    area.setTabPainter(std::make_unique<CIE7TabPaintManager>());
    area.setRightClickHandler([this](int tab, gfx::Point screen) { OnRightClick(tab, screen); });
}

void CTzTabWnd::OnRightClick(int tab, gfx::Point screen) {
    if (m_bNoContextMenu || !m_pArea) return;
    // Set before the menu opens, so that a command chosen from it can ask GetContextChild for the
    // page. When the menu is switched off, the return above leaves the previous page in place.
    m_pContextChild = tab >= 0 ? m_pArea->tabChild(tab) : nullptr;
    if (!m_pContextChild) return;
    RegisterFrameFurnitureResources();
    if (const ui::Menu* menu = ui::contextMenuResource(IDR_TAB_CONTEXT_MENU)) {
        ui::trackPopupMenu(*menu, screen, m_pRoute, m_pOwner);
    }
}

CTzSplitterWnd::CTzSplitterWnd(ui::Window* parent, std::string name)
    : ui::Splitter(parent), m_strName(std::move(name)) {
    setBarColor(tzcolors::kBandStart);
}

void CTzSplitterWnd::onTrackEnd() {
    // Restoring a width does not write the setting; the end of a drag does.
    WriteInt("Col1Width", columnInfo(1).current);
}

// Keeps the sum of both columns and gives column 0 what the saved width leaves over. With current
// widths of 500 and 200 and 140 saved, column 0 becomes 560. If the sum is smaller than the saved
// width, the layout stays as it is.
void CTzSplitterWnd::RestoreColumnWidth() {
    long saved = 140;
    ReadLong("Col1Width", saved, 140);
    const ui::SplitterColumn first = columnInfo(0);
    const ui::SplitterColumn second = columnInfo(1);
    if (second.current == saved) return;
    const long width = static_cast<long>(first.current) + second.current - saved;
    if (width < 0) return;
    setColumnInfo(0, static_cast<int>(width), first.minimum);
    recalcLayout();
}

void CTzSplitterWnd::ShowColumn() {
    showColumn();
    // Comes second because it calculates from the current widths, which showing a column changes.
    RestoreColumnWidth();
}

namespace {

// A tab picture: a rounded-looking frame with a body that brightens towards the top.
gfx::Image tabPicture(gfx::Color top, gfx::Color bottom, gfx::Color border) {
    gfx::Image image(24, 24);
    gfx::DC dc(image);
    dc.gradientFill(gfx::Rect{0, 0, 24, 24}, top, bottom, gfx::Gradient::Vertical);
    dc.frameRect(gfx::Rect{0, 0, 24, 24}, border);
    return image;
}

gfx::Image closePicture(gfx::Color back, gfx::Color cross) {
    gfx::Image image(16, 16);
    gfx::DC dc(image);
    dc.fillRect(gfx::Rect{0, 0, 16, 16}, back);
    // Each diagonal gets two neighbouring pixels a row, which makes the strokes two wide: row 4
    // has x 4 and 5 for one, 11 and 10 for the other.
    for (int i = 4; i < 12; ++i) {
        image.setPixel(i, i, cross);
        image.setPixel(15 - i, i, cross);
        image.setPixel(i + 1, i, cross);
        image.setPixel(14 - i, i, cross);
    }
    return image;
}

}  // namespace

void RegisterFrameFurnitureResources() {
    // Lets the painter's constructor and OnRightClick both call this, while the resources are
    // added once.
    static bool done = false;
    if (done) return;
    done = true;
    // The strip's background: a soft vertical ramp that repeats across the strip.
    gfx::Image pattern(8, 30);
    {
        // The inner block ends the DC's life before the image is registered.
        gfx::DC dc(pattern);
        dc.gradientFill(gfx::Rect{0, 0, 8, 30}, gfx::rgb(222, 234, 250), gfx::rgb(196, 216, 242),
                        gfx::Gradient::Vertical);
    }
    ui::res::addBitmap(IDB_TAB_PATTERN, pattern);
    ui::res::addBitmap(IDB_EXPLORERTABNORMAL,
                       tabPicture(gfx::rgb(236, 242, 250), gfx::rgb(206, 222, 242), tzcolors::kTabLine));
    ui::res::addBitmap(IDB_EXPLORERTABHOT,
                       tabPicture(gfx::rgb(248, 251, 255), gfx::rgb(220, 234, 252), tzcolors::kTabFrame));
    ui::res::addBitmap(IDB_EXPLORERTABSELECTED,
                       tabPicture(gfx::rgb(255, 255, 255), tzcolors::kSelectedTab, tzcolors::kTabFrame));
    ui::res::addBitmap(IDB_EXPLORERTABCLOSEBUTTON,
                       closePicture(gfx::rgb(236, 242, 250), gfx::rgb(90, 90, 90)));
    ui::res::addBitmap(IDB_EXPLORERTABCLOSEBUTTONHOT,
                       closePicture(gfx::rgb(232, 120, 100), gfx::rgb(255, 255, 255)));
    ui::res::addBitmap(IDB_EXPLORERTABCLOSEBUTTONPUSHED,
                       closePicture(gfx::rgb(180, 60, 50), gfx::rgb(255, 255, 255)));
    ui::Menu bar;
    // A reference into bar, so the entries appended below belong to the menu that is registered
    // last.
    ui::Menu& popup = bar.appendPopup("Tab Context Menu");
    popup.append(ID_WINDOW_CLOSE_ALL, "Close &All");
    popup.append(ID_WINDOW_CLOSE_ALL_BUT_THIS, "Close All &But This");
    ui::res::addMenu(IDR_TAB_CONTEXT_MENU, bar);
}
