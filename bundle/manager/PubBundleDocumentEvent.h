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

// The four kinds the document controller fires; consumers tell them apart by type and code.
template <int Code>
class CPubBundleDocumentEventOf : public CPubBundleDocumentEvent {
public:
    static constexpr int kCode = Code;
    CPubBundleDocumentEventOf(const CContentId& id, CPubBundleExhibit* record)
        : CPubBundleDocumentEvent(Code, id, record) {}
    std::unique_ptr<CKvoEvent> Clone() const override {
        return std::make_unique<CPubBundleDocumentEventOf>(*this);
    }
};

// A document joined the bundle (25300/11).
using CPubBundleAddDocEvent = CPubBundleDocumentEventOf<11>;
// A document's properties changed (25300/13).
using CPubBundleChangeDocEvent = CPubBundleDocumentEventOf<13>;
// A document's file was deleted: the bundle manager removes the document (25300/9).
using CPubBundleDeleteDocEvent = CPubBundleDocumentEventOf<9>;
// A document is about to be deleted: its pages close (25300/28).
using CPubBundleCloseDocEvent = CPubBundleDocumentEventOf<28>;
