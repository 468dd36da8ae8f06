#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/Geometry.h"
#include "platform/ui/Window.h"

class INavigationPaneClient;
class CNavigationPane;

// The layout of the pane as a function of its client rectangle and its panels.
struct SNavPanePanelState {
    bool bVisible = true;
    bool bActive = false;
};
struct SNavPaneLayout {
    bool bCollapsed = false;
    plat::gfx::Rect outer;   // the client less 4 pixels at top, left and bottom
    plat::gfx::Rect inner;   // the outer one less 1 pixel on every side
    plat::gfx::Rect header;  // the inner one with its bottom at 30
    plat::gfx::Rect minimizeButton;
    int nFreeHeight = 0;
    // Per panel, in order; empty rectangles for panels that are not visible.
    std::vector<plat::gfx::Rect> captions;
    std::vector<plat::gfx::Rect> clients;
    std::vector<plat::gfx::Point> glyphs;
};
SNavPaneLayout ComputeNavPaneLayout(const plat::gfx::Rect& client,
                                    const std::vector<SNavPanePanelState>& panels);

// A clickable glyph of the pane: its type (0 minimise arrow, 1 expand arrow, 2 close cross,
// 3 none), rectangle and hover, pressed and enabled states.
struct SNavPaneButton {
    virtual ~SNavPaneButton() = default;
    int nType = 3;
    plat::gfx::Rect rect;
    bool bHover = false;
    bool bPressed = false;
    class CNavigationPanePanel* pPanel = nullptr;  // null for the pane's own button
    bool bEnabled = false;
};

// One panel of the pane: its caption bar and the window shown under it while it is active.
class CNavigationPanePanel : public SNavPaneButton {
public:
    bool bVisible = true;
    plat::ui::Window* pWindow = nullptr;  // not owned
    plat::gfx::Rect clientRect;
    plat::gfx::Rect captionRect;
    std::uint64_t nStamp = 0;  // from a process-wide counter, at every activation
    int nPanel = 0;            // 0 transcripts, 1 documents
    std::string strCaption;
    bool bActive = false;
    CNavigationPane* pPane = nullptr;
    plat::gfx::Point glyphPoint;
};

// The accordion in the frame's docking pane: a header with the minimise button, one caption
// per visible panel, the active panel's window between its caption and the captions after it.
// Narrower than 31 pixels it is collapsed to a strip with "Navigation Pane" written upwards.
class CNavigationPane : public plat::ui::Window {
public:
    static constexpr int kTooltipId = 69;

    explicit CNavigationPane(plat::ui::Window* parent);
    ~CNavigationPane() override;

    virtual bool Create(plat::ui::Window* parent, INavigationPaneClient* client);
    CNavigationPanePanel* AddPanel(const std::string& caption, plat::ui::Window* window, int panelNumber);
    void ActivatePanel(CNavigationPanePanel* panel);
    void HidePanel(CNavigationPanePanel* panel);
    CNavigationPanePanel* GetActivePanel() const;

    // Lays the pane out for its client rectangle, places the panel windows and repaints.
    void RecalcLayout();
    bool IsCollapsed() const { return m_bCollapsed; }
    const SNavPaneButton& GetMinimizeButton() const { return m_minimize; }
    const std::vector<std::unique_ptr<CNavigationPanePanel>>& GetPanels() const { return m_panels; }
    CNavigationPanePanel* FindPanel(int panelNumber) const;
    INavigationPaneClient* GetClient() const { return m_pClient; }
    int GetHoveredCaption() const { return m_nHoverCaption; }

    bool onCmdMsg(plat::ui::CommandMessage& msg) override;

protected:
    void onPaint(plat::gfx::DC& dc) override;
    void onSize(int width, int height) override;
    void onMouseMove(plat::gfx::Point point, unsigned keys) override;
    void onMouseDown(plat::ui::MouseButton button, plat::gfx::Point point, unsigned keys) override;
    void onMouseUp(plat::ui::MouseButton button, plat::gfx::Point point, unsigned keys) override;
    void onMouseLeave() override;

private:
    void Layout();
    void PositionPanels();
    void DrawButton(plat::gfx::DC& dc, const SNavPaneButton& button) const;
    void DrawCaption(plat::gfx::DC& dc, const CNavigationPanePanel& panel, bool hovered) const;
    int CaptionAt(plat::gfx::Point point) const;
    std::vector<SNavPaneButton*> Buttons();

    std::vector<std::unique_ptr<CNavigationPanePanel>> m_panels;
    bool m_bCollapsed = false;
    plat::gfx::Rect m_outer;
    plat::gfx::Rect m_header;
    plat::gfx::Rect m_inner;
    int m_nHoverCaption = -1;
    int m_nPressedCaption = -1;
    SNavPaneButton m_minimize;
    INavigationPaneClient* m_pClient = nullptr;
};
