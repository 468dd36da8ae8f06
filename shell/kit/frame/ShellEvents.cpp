/*
 * Gives the shell's events their copies: Clone returns a new heap object made by the event's own
 * copy constructor, so the copy can outlive the event it came from. The two pane events copy by
 * default, while COpenTxEvent spells its copying out because it owns its range through a
 * unique_ptr, which cannot be copied.
 */
#include "shell/kit/frame/ShellEvents.h"

std::unique_ptr<CKvoEvent> CNavPanelActivatedEvent::Clone() const {
    return std::make_unique<CNavPanelActivatedEvent>(*this);
}

std::unique_ptr<CKvoEvent> CNavPaneActionEvent::Clone() const {
    return std::make_unique<CNavPaneActionEvent>(*this);
}

COpenTxEvent::COpenTxEvent(const CContentId& id, const CTranscriptRange* range)
    : CKvoEvent(kCategory, kCode), m_contentId(id) {
    if (range) m_pRange = std::make_unique<CTranscriptRange>(*range);
}

COpenTxEvent::COpenTxEvent(const COpenTxEvent& other)
    : CKvoEvent(other),
      m_contentId(other.m_contentId),
      m_bAction(other.m_bAction),
      m_strText(other.m_strText) {
    if (other.m_pRange) m_pRange = std::make_unique<CTranscriptRange>(*other.m_pRange);
}

COpenTxEvent& COpenTxEvent::operator=(const COpenTxEvent& other) {
    if (this == &other) return *this;
    CKvoEvent::operator=(other);
    m_contentId = other.m_contentId;
    // Assigning from an event without a range also drops the range held here.
    m_pRange = other.m_pRange ? std::make_unique<CTranscriptRange>(*other.m_pRange) : nullptr;
    m_bAction = other.m_bAction;
    m_strText = other.m_strText;
    return *this;
}

COpenTxEvent::~COpenTxEvent() = default;

std::unique_ptr<CKvoEvent> COpenTxEvent::Clone() const {
    return std::make_unique<COpenTxEvent>(*this);
}
