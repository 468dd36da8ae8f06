#pragma once
#include <memory>

#include "bundle/model/ContentId.h"
#include "foundation/events/KvoEvent.h"

// Opens the content of a navigation-tree item or a linked exhibit (25100/21): the main frame
// opens or activates the page of that content. Kind 0 is a transcript, 1 a document.
class COpenPaneItemEvent : public CKvoEvent {
public:
    static constexpr int kCategory = 25100;
    static constexpr int kCode = 21;
    enum { kindTranscript = 0, kindDocument = 1 };
    COpenPaneItemEvent(const CContentId& id, int kind)
        : CKvoEvent(kCategory, kCode), m_contentId(id), m_nKind(kind) {}
    std::unique_ptr<CKvoEvent> Clone() const override { return std::make_unique<COpenPaneItemEvent>(*this); }

    CContentId m_contentId;
    int m_nKind;
};
