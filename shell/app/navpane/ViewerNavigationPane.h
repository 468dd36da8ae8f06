#pragma once
#include <memory>

#include "foundation/events/EventConsumer.h"
#include "shell/app/navpane/NavigationPane.h"

class CViewerTxNavigationPanel;
class CPubDocNavPanel;

// The viewer's pane: the "Transcripts" panel (0) and the "Documents" panel (1). It obeys the
// navigation-pane actions (25100/37) and passes message 3030 to the transcripts panel.
class CViewerNavigationPane : public CNavigationPane, public CEventConsumer {
public:
    static constexpr int kGetCurrentTranscript = 3030;

    explicit CViewerNavigationPane(plat::ui::Window* parent);
    ~CViewerNavigationPane() override;

    const char* GetRegistryName() override { return "CViewerNavigationPane"; }
    bool Create(plat::ui::Window* parent, INavigationPaneClient* client) override;
    void OnEvent(CKvoEvent* event) override;

    CViewerTxNavigationPanel* GetTranscriptsPanel() const { return m_pTxPanel.get(); }
    CPubDocNavPanel* GetDocumentsPanel() const { return m_pDocPanel.get(); }

private:
    std::unique_ptr<CViewerTxNavigationPanel> m_pTxPanel;
    std::unique_ptr<CPubDocNavPanel> m_pDocPanel;
};
