/*
 * Computes an accordion's rectangles from the client area and two flags per panel, and lets
 * painting, hover and clicks work from the stored copies. A change to a panel's visible or active
 * flag therefore moves nothing until RecalcLayout runs Layout and then PositionPanels. A click
 * either activates a panel or asks the client to collapse or restore the pane; the pane reads its
 * collapsed state back from its width at the next layout. Activation stamps decide which panel
 * takes over when the active one is hidden.
 */
#include "shell/app/navpane/NavigationPane.h"

#include <algorithm>

#include "platform/gfx/DC.h"
#include "shell/app/NavigationPaneClient.h"
#include "shell/app/navpane/NavPaneResources.h"
#include "shell/kit/frame/FrameFurniture.h"

namespace gfx = plat::gfx;
namespace ui = plat::ui;

namespace {

std::uint64_t g_nextStamp = 0;  // grows by one at every activation, process-wide

constexpr int kCaptionHeight = 22;
constexpr gfx::Color kFrame = gfx::rgb(101, 147, 207);
constexpr gfx::Color kPale = gfx::rgb(227, 239, 255);
constexpr gfx::Color kWhite = gfx::rgb(255, 255, 255);
constexpr gfx::Color kGreenKey = gfx::rgb(0, 255, 0);

const gfx::FontSpec kCaptionFont{"Arial", -11, 700, false, false, false};
const gfx::FontSpec kVerticalFont{"Arial", -15, 700, false, false, false, 900};

// The right and bottom edges are outside, so with captions at 31 to 53 and 53 to 75, y = 53 hits
// only the second.
bool contains(const gfx::Rect& r, gfx::Point p) {
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

}  // namespace

// One running y goes down the pane, adding a caption height per visible panel and the free height
// after the active one. Example: client 0,0,200,400 with two visible panels, the first active,
// gives inner 5,5,199,395, start 31 and free height 395 - 44 - 31 = 320. The captions lie at 31 to
// 53 and 373 to 395, the first client between them, so the last caption ends at the inner bottom.
SNavPaneLayout ComputeNavPaneLayout(const gfx::Rect& client, const std::vector<SNavPanePanelState>& panels) {
    SNavPaneLayout l;
    l.outer = gfx::Rect{client.left + 4, client.top + 4, client.right, client.bottom - 4};
    // A width of 30 is collapsed and 31 is not; the 30 passed to CollapsePane falls just under
    // this limit.
    l.bCollapsed = client.right - client.left < 31;
    l.inner = gfx::Rect{l.outer.left + 1, l.outer.top + 1, l.outer.right - 1, l.outer.bottom - 1};
    l.header = gfx::Rect{l.inner.left, l.inner.top, l.inner.right, 30};
    l.minimizeButton =
        gfx::Rect{l.header.right - 21, l.header.top + 4, l.header.right - 3, l.header.top + 22};
    // With the client's top at 0, the header's dividing line takes row 30, so the captions start
    // at 5 + 26 = 31.
    const int start = l.inner.top + 26;
    const int visible = static_cast<int>(
        std::count_if(panels.begin(), panels.end(), [](const SNavPanePanelState& p) { return p.bVisible; }));
    l.nFreeHeight = l.inner.bottom - kCaptionHeight * visible - start;
    int y = start;
    for (const SNavPanePanelState& panel : panels) {
        if (!panel.bVisible) {
            // Hidden panels still get entries, because Layout reads the three vectors by the
            // panel's index in m_panels.
            l.captions.push_back(gfx::Rect{});
            l.clients.push_back(gfx::Rect{});
            l.glyphs.push_back(gfx::Point{});
            continue;
        }
        const gfx::Rect caption{l.inner.left, y, l.inner.right, std::min(y + kCaptionHeight, l.inner.bottom)};
        l.captions.push_back(caption);
        l.glyphs.push_back(gfx::Point{caption.right - 14, caption.top + 8});
        y += kCaptionHeight;
        if (panel.bActive && !l.bCollapsed) {
            l.clients.push_back(
                gfx::Rect{l.inner.left, caption.bottom, l.inner.right, caption.bottom + l.nFreeHeight});
            y += l.nFreeHeight;
        } else {
            l.clients.push_back(gfx::Rect{});
        }
    }
    return l;
}

CNavigationPane::CNavigationPane(ui::Window* parent) : Window(parent) {}

CNavigationPane::~CNavigationPane() = default;

// The client is not owned and may be null. It is stored before the window exists, so calls during
// creation already find it.
bool CNavigationPane::Create(ui::Window* parent, INavigationPaneClient* client) {
    RegisterNavPaneResources();
    m_minimize.bEnabled = true;
    m_minimize.nType = 0;
    m_pClient = client;
    if (parent != nullptr && !isCreated()) setParent(parent);
    return create(ui::WindowKind::Child, gfx::Rect{}, "CNavigationBar");
}

// The returned pointer stays good while the pane lives: the vector holds panels by unique_ptr, so
// growth does not move them, and HidePanel removes nothing. The first panel becomes active without
// a call to the client. RecalcLayout has to follow to place the window.
CNavigationPanePanel* CNavigationPane::AddPanel(const std::string& caption, ui::Window* window,
                                                int panelNumber) {
    auto panel = std::make_unique<CNavigationPanePanel>();
    panel->strCaption = caption;
    panel->pWindow = window;
    panel->nPanel = panelNumber;
    panel->pPane = this;
    // Points at itself, so that code holding only a SNavPaneButton can read the panel's
    // visibility.
    panel->pPanel = panel.get();
    panel->bEnabled = false;  // the glyph part of a panel stays disabled
    panel->nType = 3;
    const bool first = m_panels.empty();
    CNavigationPanePanel* added = panel.get();
    m_panels.push_back(std::move(panel));
    if (first) {
        added->nStamp = ++g_nextStamp;
        added->bActive = true;
    }
    return added;
}

// Leaves at most one panel active; null leaves none and skips the client. Windows are not moved
// here, which is why onMouseUp runs RecalcLayout afterwards.
void CNavigationPane::ActivatePanel(CNavigationPanePanel* panel) {
    for (auto& p : m_panels) p->bActive = false;
    if (panel == nullptr) return;
    panel->bActive = true;
    panel->nStamp = ++g_nextStamp;
    if (m_pClient != nullptr) m_pClient->OnPanelActivated(panel);
}

// The pointer is compared with the owned panels before it is used, so an unknown or null one is
// ignored.
void CNavigationPane::HidePanel(CNavigationPanePanel* panel) {
    const auto found =
        std::find_if(m_panels.begin(), m_panels.end(), [panel](const auto& p) { return p.get() == panel; });
    if (found == m_panels.end()) return;
    const bool wasActive = panel->bActive;
    panel->bVisible = false;
    panel->bActive = false;
    if (wasActive) {
        // The visible panel with the highest stamp takes over. With the counter at 5, hiding the
        // active panel stamped 5 beside others stamped 1 and 3 activates the one with 3 and
        // restamps it 6. A panel never activated has stamp 0, and among equal stamps the earlier
        // panel wins.
        CNavigationPanePanel* latest = nullptr;
        for (auto& p : m_panels)
            if (p->bVisible && (latest == nullptr || p->nStamp > latest->nStamp)) latest = p.get();
        if (latest != nullptr) {
            latest->bActive = true;
            latest->nStamp = ++g_nextStamp;
        }
    }
    const bool anyVisible =
        std::any_of(m_panels.begin(), m_panels.end(), [](const auto& p) { return p->bVisible; });
    if (!anyVisible && !m_bCollapsed && m_pClient != nullptr) m_pClient->CollapsePane(30);
    RecalcLayout();
}

CNavigationPanePanel* CNavigationPane::GetActivePanel() const {
    for (const auto& p : m_panels)
        if (p->bActive) return p.get();
    return nullptr;
}

CNavigationPanePanel* CNavigationPane::FindPanel(int panelNumber) const {
    for (const auto& p : m_panels)
        if (p->nPanel == panelNumber) return p.get();
    return nullptr;
}

// The active panel's window is asked first, even while the pane is collapsed and that window
// hidden; the base class gets what it declines.
bool CNavigationPane::onCmdMsg(ui::CommandMessage& msg) {
    for (const auto& p : m_panels)
        if (p->bActive && p->pWindow != nullptr && p->pWindow->onCmdMsg(msg)) return true;
    return Window::onCmdMsg(msg);
}

void CNavigationPane::Layout() {
    if (!isCreated()) return;
    std::vector<SNavPanePanelState> states;
    for (const auto& p : m_panels) states.push_back(SNavPanePanelState{p->bVisible, p->bActive});
    const SNavPaneLayout l = ComputeNavPaneLayout(clientRect(), states);
    m_outer = l.outer;
    m_inner = l.inner;
    m_header = l.header;
    m_bCollapsed = l.bCollapsed;
    m_minimize.rect = l.minimizeButton;
    m_minimize.nType = m_bCollapsed ? 1 : 0;
    removeToolTips();
    addToolTip(kTooltipId, m_minimize.rect,
               m_bCollapsed ? "Expand Navigation Pane" : "Minimize Navigation Pane");
    for (std::size_t i = 0; i < m_panels.size(); ++i) {
        CNavigationPanePanel& p = *m_panels[i];
        p.captionRect = l.captions[i];
        p.rect = l.captions[i];
        p.clientRect = l.clients[i];
        p.glyphPoint = l.glyphs[i];
    }
}

// Relies on Layout having run: an empty client rectangle marks a panel that is hidden, inactive or
// in a collapsed pane. Moving comes before showing, so a window does not appear at its old place
// first.
void CNavigationPane::PositionPanels() {
    for (const auto& p : m_panels) {
        if (p->pWindow == nullptr || !p->pWindow->isCreated()) continue;
        if (p->bVisible && !p->clientRect.isEmpty()) {
            p->pWindow->moveWindow(p->clientRect);
            p->pWindow->show();
        } else {
            p->pWindow->hide();
        }
    }
}

void CNavigationPane::RecalcLayout() {
    Layout();
    PositionPanels();
    if (isCreated()) invalidate();
}

void CNavigationPane::onSize(int, int) {
    RecalcLayout();
}

std::vector<SNavPaneButton*> CNavigationPane::Buttons() {
    std::vector<SNavPaneButton*> buttons{&m_minimize};
    for (auto& p : m_panels) buttons.push_back(p.get());
    return buttons;
}

// Painting --------------------------------------------------------------------------------------

void CNavigationPane::DrawButton(gfx::DC& dc, const SNavPaneButton& button) const {
    // This also stops the panels' own buttons, which AddPanel leaves disabled. For the background
    // below, pressed wins over hover.
    if (!button.bEnabled) return;
    if (button.pPanel != nullptr && !button.pPanel->bVisible) return;
    if ((button.bPressed || button.bHover) && button.nType != 3) {
        if (button.bPressed)
            dc.gradientFill(button.rect, gfx::rgb(232, 127, 8), gfx::rgb(247, 216, 121),
                            gfx::Gradient::Vertical);
        else
            dc.gradientFill(button.rect, gfx::rgb(255, 255, 220), gfx::rgb(247, 193, 94),
                            gfx::Gradient::Vertical);
    }
    const gfx::Rect& r = button.rect;
    switch (button.nType) {
        case 0:
        case 1: {
            const gfx::Image glyph = NavPaneArrow(button.nType == 0 ? 8136 : 8133);
            dc.drawImageKeyed(r.left + (r.width() - glyph.width()) / 2,
                              r.top + (r.height() - glyph.height()) / 2, glyph, kGreenKey);
            break;
        }
        case 2: {
            const gfx::Color ink = gfx::rgb(86, 125, 177);
            // Each row draws two short runs, one moving right and the other left. At a width of
            // 18, i goes from 4 to 13: the runs start at offsets 4 and 12, coincide at 8, and end
            // at 13 and 3.
            for (int i = 4; i < r.width() - 4; ++i) {
                dc.fillRect(gfx::Rect{r.left + i, r.top + i, r.left + i + 2, r.top + i + 1}, ink);
                dc.fillRect(gfx::Rect{r.right - i - 2, r.top + i, r.right - i, r.top + i + 1}, ink);
            }
            break;
        }
        default:
            break;
    }
}

void CNavigationPane::DrawCaption(gfx::DC& dc, const CNavigationPanePanel& panel, bool hovered) const {
    const gfx::Rect& c = panel.captionRect;
    if (c.isEmpty()) return;
    // The halves use the same two colours in opposite directions, so the shading mirrors around
    // the middle.
    const int middle = c.left + c.width() / 2;
    const gfx::Color from = hovered ? kPale : gfx::rgb(214, 232, 255);
    const gfx::Color to = hovered ? kWhite : gfx::rgb(226, 238, 255);
    dc.gradientFill(gfx::Rect{c.left, c.top, middle, c.bottom}, from, to, gfx::Gradient::Horizontal);
    dc.gradientFill(gfx::Rect{middle, c.top, c.right, c.bottom}, to, from, gfx::Gradient::Horizontal);
    dc.fillRect(gfx::Rect{c.left, c.top, c.right, c.top + 1}, kWhite);
    dc.fillRect(gfx::Rect{c.left, c.top, c.left + 1, c.bottom}, kWhite);
    dc.fillRect(gfx::Rect{c.left, c.bottom - 2, c.right, c.bottom - 1}, gfx::rgb(173, 209, 255));
    dc.fillRect(gfx::Rect{c.left, c.bottom - 1, c.right, c.bottom}, kFrame);
    dc.selectFont(kCaptionFont);
    dc.setBkMode(gfx::BkMode::Transparent);
    dc.setTextColor(gfx::rgb(0, 0, 0));
    gfx::Rect text{c.left + 8, c.top, c.right, c.bottom};
    dc.drawText(panel.strCaption, text, gfx::dt::kSingleLine | gfx::dt::kVCenter | gfx::dt::kNoPrefix);
    const gfx::Image glyph = NavPaneArrow(panel.bActive ? 8134 : 8135);
    dc.drawImageKeyed(panel.glyphPoint.x, panel.glyphPoint.y, glyph, kGreenKey);
}

void CNavigationPane::onPaint(gfx::DC& dc) {
    const gfx::Rect client = clientRect();
    CTzPaintManager::Instance().DrawBand(dc, client, 4, 0);
    dc.frameRect(m_outer, kFrame);

    dc.gradientFill(m_header, kPale, gfx::rgb(175, 210, 255), gfx::Gradient::Vertical);
    dc.fillRect(gfx::Rect{m_header.left, m_header.top, m_header.right, m_header.top + 1}, kWhite);
    dc.fillRect(gfx::Rect{m_header.left, m_header.top, m_header.left + 1, m_header.bottom}, kWhite);
    dc.fillRect(gfx::Rect{m_header.left, m_header.bottom, m_header.right, m_header.bottom + 1}, kFrame);

    // Starts one row lower because the dividing line occupies row m_header.bottom.
    const gfx::Rect below{m_inner.left, m_header.bottom + 1, m_inner.right, m_inner.bottom};
    if (m_bCollapsed) {
        dc.fillRect(below, kPale);
        dc.selectFont(kVerticalFont);
        dc.setBkMode(gfx::BkMode::Transparent);
        dc.setTextColor(gfx::rgb(0, 0, 0));
        dc.textOut(7, 160, "Navigation Pane");
        DrawButton(dc, m_minimize);
        return;
    }
    if (m_panels.empty()) dc.fillRect(below, kPale);
    for (std::size_t i = 0; i < m_panels.size(); ++i) {
        const CNavigationPanePanel& p = *m_panels[i];
        if (p.bVisible) DrawCaption(dc, p, static_cast<int>(i) == m_nHoverCaption);
    }
    for (SNavPaneButton* button : Buttons()) DrawButton(dc, *button);
}

// Mouse -----------------------------------------------------------------------------------------

int CNavigationPane::CaptionAt(gfx::Point point) const {
    // The result indexes m_panels, hidden panels included. The collapsed test is needed because
    // Layout fills caption rectangles in that state too.
    if (m_bCollapsed) return -1;
    for (std::size_t i = 0; i < m_panels.size(); ++i)
        if (m_panels[i]->bVisible && contains(m_panels[i]->captionRect, point)) return static_cast<int>(i);
    return -1;
}

void CNavigationPane::onMouseMove(gfx::Point point, unsigned) {
    for (SNavPaneButton* button : Buttons()) {
        if (!button->bEnabled || (button->pPanel != nullptr && !button->pPanel->bVisible)) continue;
        const bool over = contains(button->rect, point);
        if (over != button->bHover) {
            button->bHover = over;
            invalidateRect(button->rect);
        }
    }
    const int caption = CaptionAt(point);
    if (caption != m_nHoverCaption) {
        if (m_nHoverCaption >= 0 && m_nHoverCaption < static_cast<int>(m_panels.size()))
            invalidateRect(m_panels[static_cast<std::size_t>(m_nHoverCaption)]->captionRect);
        if (caption >= 0) invalidateRect(m_panels[static_cast<std::size_t>(caption)]->captionRect);
        m_nHoverCaption = caption;
    }
}

// A press only records where it began; the action waits for onMouseUp. Enabled buttons are tried
// before captions.
void CNavigationPane::onMouseDown(ui::MouseButton button, gfx::Point point, unsigned) {
    if (button != ui::MouseButton::Left) return;
    for (SNavPaneButton* b : Buttons()) {
        if (b->bEnabled && contains(b->rect, point)) {
            b->bPressed = true;
            invalidateRect(b->rect);
            return;
        }
    }
    m_nPressedCaption = CaptionAt(point);
}

void CNavigationPane::onMouseUp(ui::MouseButton button, gfx::Point point, unsigned) {
    if (button != ui::MouseButton::Left) return;
    for (SNavPaneButton* b : Buttons()) {
        if (!b->bPressed || !contains(b->rect, point) || b->nType == 3) continue;
        b->bPressed = false;
        invalidateRect(b->rect);
        if (b == &m_minimize && m_pClient != nullptr) {
            if (m_bCollapsed)
                m_pClient->RestorePane();
            else
                m_pClient->CollapsePane(30);
        }
        return;
    }
    const int pressed = m_nPressedCaption;
    // Cleared before the activation, so one press is used once even if the client's handler leads
    // back into the pane.
    m_nPressedCaption = -1;
    if (pressed >= 0 && pressed == CaptionAt(point)) {
        CNavigationPanePanel* panel = m_panels[static_cast<std::size_t>(pressed)].get();
        // The layout has to run before setFocus, because the panel's window may be hidden until
        // then. Clicking the caption of the active panel does not close it; it is restamped and
        // the client is told again.
        ActivatePanel(panel);
        RecalcLayout();
        if (panel->pWindow != nullptr) panel->pWindow->setFocus();
    }
}

void CNavigationPane::onMouseLeave() {
    if (m_nHoverCaption >= 0 && m_nHoverCaption < static_cast<int>(m_panels.size()))
        invalidateRect(m_panels[static_cast<std::size_t>(m_nHoverCaption)]->captionRect);
    m_nHoverCaption = -1;
    // Clearing the pressed flags cancels a button press, so coming back and releasing over the
    // button does nothing.
    for (SNavPaneButton* b : Buttons()) {
        b->bHover = false;
        b->bPressed = false;
        if (b->bEnabled) invalidateRect(b->rect);
    }
}
