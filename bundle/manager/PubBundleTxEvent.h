#pragma once
#include "bundle/model/ContentId.h"
#include "foundation/events/KvoEvent.h"

class CPubBundleTranscript;

// The transcript controller's event about one transcript of the bundle (category 25400): the
// bundle manager applies codes 9 (removed), 11 (added) and 13 (changed) to the open bundle.
// The record may be null (removal); it belongs to the firing side.
class CPubBundleTxEvent : public CKvoEvent {
public:
    CPubBundleTxEvent(int code, const CContentId& id, CPubBundleTranscript* record)
        : CKvoEvent(25400, code), m_contentId(id), m_pRecord(record) {}

    std::unique_ptr<CKvoEvent> Clone() const override { return std::make_unique<CPubBundleTxEvent>(*this); }

    CContentId m_contentId;
    CPubBundleTranscript* m_pRecord = nullptr;
};
