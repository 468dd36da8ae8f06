#pragma once
#include <string>

#include "bundle/model/ContentId.h"
#include "bundle/model/OleDateTime.h"
#include "foundation/events/EventProducer.h"
#include "foundation/events/KvoEvent.h"

// Categories and codes of the bundle's events.
enum : int {
    kBundleEventCategory = 25000,      // the open bundle and its manager
    kLinkEventCategory = 25200,        // transcript-to-exhibit links
    kDocumentEventCategory = 25300,    // the document controller
    kTranscriptEventCategory = 25400,  // the transcript controller
    kItemEventCategory = 25500,        // pages showing an item
};
enum : int {
    kBundleEventRemoved = 9,
    kBundleEventAdded = 11,
    kBundleEventChanged = 16,
    kBundleEventSaved = 18,
    kBundleEventOpened = 21,
    kBundleEventClosing = 22,
    kItemEventClose = 28,
};

// The event the open bundle fires when a transcript is added, changed or removed, and the
// request to close the pages of an item. Fields an event does not use keep their defaults.
class CPubBundleEvent : public CKvoEvent {
public:
    CPubBundleEvent(int category, int code);

    std::unique_ptr<CKvoEvent> Clone() const override;

    int m_nNumber = 0;       // the transcript's PID (removal: the kind of the given id)
    CContentId m_contentId;  // kind -1 until set
    std::string m_strText1;
    std::string m_strName;  // the content's name
    std::string m_strText2;
    int m_nValue1 = 0;
    int m_nValue2 = 0;
    OleDateTime m_date{0.0, OleDateTime::valid};
};

// Asks every open page that shows the transcript to close (25500/28), once.
class CItemCloser : public CEventProducer {
public:
    CItemCloser();
    ~CItemCloser() override;
    const char* GetRegistryName() override { return "CItemCloser"; }

    void CloseItem(const std::string& id);
};
