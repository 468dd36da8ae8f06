#pragma once
#include <memory>
#include <string>

#include "bundle/model/ContentId.h"
#include "foundation/events/KvoEvent.h"
#include "transcript/text/TranscriptRange.h"

// Events of the main frame and its navigation pane.

// A panel of the navigation pane became the active one (25100/1). The payload is the panel
// itself, so that a panel's tree recognises its own; the event does not own it.
class CNavPanelActivatedEvent : public CKvoEvent {
public:
    static constexpr int kCategory = 25100;
    static constexpr int kCode = 1;
    explicit CNavPanelActivatedEvent(void* panel) : CKvoEvent(kCategory, kCode), m_pPanel(panel) {}
    std::unique_ptr<CKvoEvent> Clone() const override;
    void* m_pPanel;
};

// Tells the navigation pane to select, hide or show a panel (25100/37). Panel 0 is the
// transcripts panel, 1 the documents panel; action 0 selects it, 1 hides its button, 3 shows it.
class CNavPaneActionEvent : public CKvoEvent {
public:
    static constexpr int kCategory = 25100;
    static constexpr int kCode = 37;
    enum { actionSelect = 0, actionHide = 1, actionShow = 3 };
    CNavPaneActionEvent(int panel, int action)
        : CKvoEvent(kCategory, kCode), m_nPanel(panel), m_nAction(action) {}
    std::unique_ptr<CKvoEvent> Clone() const override;
    int m_nPanel;
    int m_nAction;
};

// Opens a transcript page at an optional range (16800/1). The range is copied and owned.
class COpenTxEvent : public CKvoEvent {
public:
    static constexpr int kCategory = 16800;
    static constexpr int kCode = 1;
    COpenTxEvent(const CContentId& id, const CTranscriptRange* range);
    COpenTxEvent(const COpenTxEvent& other);
    COpenTxEvent& operator=(const COpenTxEvent& other);
    ~COpenTxEvent() override;
    std::unique_ptr<CKvoEvent> Clone() const override;

    CContentId m_contentId;
    std::unique_ptr<CTranscriptRange> m_pRange;  // null when no range was given
    bool m_bAction = false;                      // asks for an action the viewer does not offer
    std::string m_strText;                       // empty here; a derived event carries a path in it
};
