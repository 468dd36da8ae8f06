#pragma once
#include <memory>
#include <string>

#include "foundation/settings/KvoSettings.h"
#include "platform/gfx/Color.h"
#include "platform/gfx/DC.h"
#include "platform/ui/frame/MdiArea.h"
#include "platform/ui/frame/Splitter.h"

namespace plat::ui {
class CommandTarget;
class Window;
}  // namespace plat::ui

// The look and the little memory of the main frame's furniture: the band painter shared by the
// tab strip and the navigation pane, the tab client with its context menu, the tab look, and
// the splitter of the content pages that remembers its second column's width.

namespace tzcolors {
constexpr plat::gfx::Color kBandStart = plat::gfx::rgb(180, 210, 248);
constexpr plat::gfx::Color kBandEnd = plat::gfx::rgb(102, 145, 204);
constexpr plat::gfx::Color kTabFrame = plat::gfx::rgb(101, 147, 207);
constexpr plat::gfx::Color kTabLine = plat::gfx::rgb(139, 145, 159);
constexpr plat::gfx::Color kSelectedTab = plat::gfx::rgb(164, 195, 235);
}  // namespace tzcolors

// Draws the blue band: 4-pixel strips at the top (start colour) and bottom (end colour), and
// vertical gradients from the start to the end colour over the given widths at the left and
// right. One instance serves the whole program.
class CTzPaintManager {
public:
    static CTzPaintManager& Instance();
    void DrawBand(plat::gfx::DC& dc, const plat::gfx::Rect& rect, int leftWidth, int rightWidth) const;
};

// The browser-style tab look, drawn from the kit's tab pictures.
class CIE7TabPaintManager : public plat::ui::TabPainter {
public:
    CIE7TabPaintManager();
    int stripHeight() const override { return 36; }
    // The band, the frame, the patterned background and the line under it.
    void drawStrip(plat::gfx::DC& dc, const plat::gfx::Rect& strip) override;
    // The tab picture of the state stretched over the tab (the selected one a little larger),
    // then the caption.
    void drawTab(plat::gfx::DC& dc, const plat::gfx::Rect& tab, const std::string& caption,
                 plat::ui::TabState state) override;
    void drawCloseButton(plat::gfx::DC& dc, const plat::gfx::Rect& button,
                         plat::ui::TabButtonState state) override;
    // Where a tab's picture goes for the tab's rectangle.
    static plat::gfx::Rect TabImageRect(const plat::gfx::Rect& tab, bool selected);
};

// The MDI tab client of the main frame: every page is a tab drawn by CIE7TabPaintManager; a
// right click on a tab records it as the context tab and offers the tab context menu (Close
// All, Close All But This) along the frame's route; a right click on the empty strip clears
// the context tab and shows nothing.
class CTzTabWnd {
public:
    CTzTabWnd() = default;
    // Attaches to the frame's MDI area; the menu's commands go along route.
    void Attach(plat::ui::MdiArea& area, plat::ui::CommandTarget& route, plat::ui::Window* owner);
    void SetFlags(unsigned flags) { m_nFlags = flags; }
    unsigned GetFlags() const { return m_nFlags; }
    plat::ui::MdiArea* GetArea() const { return m_pArea; }
    // The page whose tab was right-clicked last; null when the last right click hit no tab.
    plat::ui::MdiChild* GetContextChild() const { return m_pContextChild; }
    // The right click at a tab (-1 for none) and a screen point.
    void OnRightClick(int tab, plat::gfx::Point screen);

    bool m_bNoContextMenu = false;

private:
    plat::ui::MdiArea* m_pArea = nullptr;
    plat::ui::CommandTarget* m_pRoute = nullptr;
    plat::ui::Window* m_pOwner = nullptr;
    plat::ui::MdiChild* m_pContextChild = nullptr;
    unsigned m_nFlags = 0;
};

// A static splitter whose name is its settings section. A bar released after a mouse drag
// stores the width of column 1 as "Col1Width" (default 140); showing the column again and
// RestoreColumnWidth give column 1 that width back.
class CTzSplitterWnd : public plat::ui::Splitter, public CKvoSettings {
public:
    CTzSplitterWnd(plat::ui::Window* parent, std::string name);
    const char* GetSectionKey() override { return m_strName.c_str(); }
    void RestoreColumnWidth();
    // Shows the column hidden last and gives column 1 its stored width.
    void ShowColumn();

protected:
    void onTrackEnd() override;

private:
    std::string m_strName;
};

// Registers the tab pictures, the pattern and the tab context menu; safe to call again.
void RegisterFrameFurnitureResources();
constexpr int IDB_TAB_PATTERN = 8131;
constexpr int IDB_EXPLORERTABNORMAL = 8132;
constexpr int IDB_EXPLORERTABHOT = 8133;
constexpr int IDB_EXPLORERTABSELECTED = 8134;
constexpr int IDB_EXPLORERTABCLOSEBUTTON = 8135;
constexpr int IDB_EXPLORERTABCLOSEBUTTONHOT = 8136;
constexpr int IDB_EXPLORERTABCLOSEBUTTONPUSHED = 8137;
