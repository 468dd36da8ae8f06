/*
 * Fills the viewer's navigation pane and turns action events into changes of it. Create makes the
 * two panels, hands the base pane a raw pointer to each window and keeps the windows alive itself.
 * OnEvent then looks panels up by number, so an action for a panel that could not be made finds
 * null and has to cope with it.
 */
#include "shell/app/navpane/ViewerNavigationPane.h"

#include <cstdint>

#include "foundation/events/KvoEvent.h"
#include "shell/app/NavigationPaneClient.h"
#include "shell/app/navpane/DocNavPanel.h"
#include "shell/app/navpane/NavigationPaneFactory.h"
#include "shell/app/navpane/TxNavigationPanel.h"
#include "shell/kit/frame/ShellEvents.h"

namespace ui = plat::ui;

CViewerNavigationPane::CViewerNavigationPane(ui::Window* parent) : CNavigationPane(parent) {
    onMessage(kGetCurrentTranscript, [this](std::uintptr_t wParam, std::intptr_t lParam) -> std::intptr_t {
        return m_pTxPanel ? m_pTxPanel->sendMessage(kGetCurrentTranscript, wParam, lParam) : 0;
    });
}

// Unsubscribing comes first, so that no event reaches OnEvent while the panels go. The panel
// windows are then destroyed while their parent, this pane, still exists.
CViewerNavigationPane::~CViewerNavigationPane() {
    UnsubscribeAll();
    m_pTxPanel.reset();
    m_pDocPanel.reset();
}

bool CViewerNavigationPane::Create(ui::Window* parent, INavigationPaneClient* client) {
    Subscribe(CNavPaneActionEvent::kCategory, CNavPaneActionEvent::kCode);
    if (!CNavigationPane::Create(parent, client)) return false;
    // A panel whose window cannot be made is left out; the pane goes on with the others.
    auto tx = std::make_unique<CViewerTxNavigationPanel>(this);
    if (tx->Create(this)) {
        CNavigationPanePanel* panel = AddPanel("Transcripts", tx.get(), 0);
        tx->GetTree()->SetPanel(panel);
        // The base pane was given the raw address above; moving the owner leaves that address
        // unchanged.
        m_pTxPanel = std::move(tx);
    }
    auto docs = std::make_unique<CPubDocNavPanel>(this);
    if (docs->Create(this)) {
        CNavigationPanePanel* panel = AddPanel("Documents", docs.get(), 1);
        docs->GetTree()->SetPanel(panel);
        m_pDocPanel = std::move(docs);
    }
    if (CNavigationPanePanel* transcripts = FindPanel(0)) ActivatePanel(transcripts);
    return true;
}

void CViewerNavigationPane::OnEvent(CKvoEvent* event) {
    auto* action = dynamic_cast<CNavPaneActionEvent*>(event);
    if (action == nullptr) return;
    // The number is checked before the action, so even a collapse, which uses no panel, needs 0 or
    // 1 here.
    if (action->m_nPanel != 0 && action->m_nPanel != 1) return;
    CNavigationPanePanel* panel = FindPanel(action->m_nPanel);
    switch (action->m_nAction) {
        case 0:
            if (panel == nullptr) return;
            panel->bVisible = true;
            ActivatePanel(panel);
            RecalcLayout();
            break;
        case 1:
            if (panel != nullptr && panel->bVisible) HidePanel(panel);
            break;
        case 2:
            if (!IsCollapsed() && GetClient() != nullptr) GetClient()->CollapsePane(30);
            break;
        case 3:
            // Unlike action 0, this makes a hidden panel visible without activating it.
            if (panel != nullptr && !panel->bVisible) {
                panel->bVisible = true;
                RecalcLayout();
            }
            break;
        default:
            break;
    }
}

std::unique_ptr<ui::Window> CreateViewerNavigationPane(ui::Window* frame, INavigationPaneClient* client) {
    auto pane = std::make_unique<CViewerNavigationPane>(frame);
    if (!pane->Create(frame, client)) return nullptr;
    return pane;
}
