/*
 * Extends the rich-edit callback with the control's object interface, fetched only after the base
 * has attached to the control.
 */
#include "foundation/ui/RichEditOleObjectMgr.h"

#include "devkit/VXLogger.h"
#include "foundation/text/LogLocation.h"

// The base skips its own Init, which could not reach the override below; Init then runs once, from
// here.
CRichEditOleObjectMgr::CRichEditOleObjectMgr(const plat::ui::Control& richEdit)
    : CRichEditOleCallback(NoInit{}) {
    Init(richEdit);
}

CRichEditOleObjectMgr::~CRichEditOleObjectMgr() {
    // Any object active in place is deactivated while the interface is still held; the base
    // destructor detaches the callback afterwards.
    if (m_pRichEditOle) m_pRichEditOle->deactivateInPlace();
    m_pRichEditOle.reset();
}

int CRichEditOleObjectMgr::Init(const plat::ui::Control& richEdit) {
    if (CRichEditOleCallback::Init(richEdit) != 0) return 1;
    m_pRichEditOle = m_richEdit.oleInterface();
    if (m_pRichEditOle) return 0;
    MarkFailed();
    VXLogPPError(KVO_LOG_LOCATION("Failed to obtain IRichEditOle interface from rich text ctrl").c_str());
    return 1;
}
