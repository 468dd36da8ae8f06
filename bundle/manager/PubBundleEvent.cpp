/*
 * Copies bundle events with their own type kept, and fires close requests from a producer that
 * registers on construction and withdraws on destruction.
 */
#include "bundle/manager/PubBundleEvent.h"

CPubBundleEvent::CPubBundleEvent(int category, int code) : CKvoEvent(category, code) {}

std::unique_ptr<CKvoEvent> CPubBundleEvent::Clone() const {
    return std::make_unique<CPubBundleEvent>(*this);
}

CItemCloser::CItemCloser() {
    RegisterProducer(kItemEventCategory, kItemEventClose);
}

CItemCloser::~CItemCloser() {
    UnregisterAll();
}

void CItemCloser::CloseItem(const std::string& id) {
    CPubBundleEvent event(kItemEventCategory, kItemEventClose);
    // The id is taken as a transcript's whatever it names.
    event.m_contentId = CContentId(CContentId::kindTranscript, id);
    Fire(&event);
}
