#pragma once
#include <string>
#include <vector>

#include "bundle/model/ContentId.h"
#include "foundation/events/KvoEvent.h"

class CPubBundleExhibit;

// The document controller's event about one document of the bundle (category 25300): the
// bundle manager applies codes 9 (removed), 10 (added) and 13 (changed) to the open bundle.
// The record belongs to the firing side and lives for the delivery only.
class CPubBundleDocumentEvent : public CKvoEvent {
public:
    CPubBundleDocumentEvent(int code, const CContentId& id, CPubBundleExhibit* record)
        : CKvoEvent(25300, code), m_contentId(id), m_pRecord(record) {}

    std::unique_ptr<CKvoEvent> Clone() const override {
        return std::make_unique<CPubBundleDocumentEvent>(*this);
    }

    CContentId m_contentId;
    CPubBundleExhibit* m_pRecord = nullptr;
    std::vector<std::string> m_texts;
    bool m_bFlag2 = true;
};
