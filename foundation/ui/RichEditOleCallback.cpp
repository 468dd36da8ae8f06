/*
 * Serves a rich-edit control with storages for embedded objects and with its context menu. Init
 * creates the root storage and registers this object with the control; from then on the control
 * calls newStorage and contextMenu. Failures are logged and remembered in the object, since
 * construction itself reports nothing.
 */
#include "foundation/ui/RichEditOleCallback.h"

#include <cstdio>

#include "devkit/VXLogger.h"
#include "foundation/text/LogLocation.h"

CRichEditOleCallback::CRichEditOleCallback(const plat::ui::Control& richEdit) {
    // During construction this virtual call reaches this class's own Init, never a subclass's
    // override.
    Init(richEdit);
}

CRichEditOleCallback::~CRichEditOleCallback() {
    // The control must let go of the callback before the object it points to disappears.
    m_richEdit.setCallback(nullptr);
    m_pStorage.reset();
}

long CRichEditOleCallback::QueryInterface(Interface which, void** out) {
    if (which == Interface::Unknown || which == Interface::RichEditOleCallback) {
        *out = this;
        // Each interface handed out counts as a reference that the caller has to release.
        AddRef();
        return kOk;
    }
    *out = nullptr;
    m_dwLastError = 2;
    return kNoInterface;
}

unsigned long CRichEditOleCallback::AddRef() {
    return ++m_cRef;
}

unsigned long CRichEditOleCallback::Release() {
    // The count is copied because the member is gone once the object deletes itself.
    const unsigned long count = --m_cRef;
    if (count == 0) delete this;
    return count;
}

int CRichEditOleCallback::Init(const plat::ui::Control& richEdit) {
    if (!richEdit.isValid()) {
        VXLogPPError(KVO_LOG_LOCATION("Attempting to initialize with no rich edit window").c_str());
        m_bFailed = true;
        return 1;
    }
    m_richEdit = plat::ui::RichEdit(richEdit);
    m_pStorage.reset();
    // Numbering restarts with each new root, so its first child is "REOBJ1".
    m_iNumStorages = 0;
    // The root storage lives in memory beside the control, so making it cannot fail.
    m_pStorage = std::make_shared<plat::ui::ObjectStorage>("");
    m_richEdit.setCallback(this);
    return 0;
}

std::shared_ptr<plat::ui::ObjectStorage> CRichEditOleCallback::newStorage() {
    // Counted up before the attempt, so a name is not tried again after a failure.
    ++m_iNumStorages;
    char name[32];
    std::snprintf(name, sizeof name, "REOBJ%ld", m_iNumStorages);
    std::shared_ptr<plat::ui::ObjectStorage> child = m_pStorage ? m_pStorage->createChild(name) : nullptr;
    if (!child) {
        m_dwLastError = 5;
        VXLogPPError(KVO_LOG_LOCATION("Failed to create OLE child storage").c_str());
    }
    return child;
}

bool CRichEditOleCallback::contextMenu(const plat::ui::RichEditSelection& selection, plat::ui::Menu& menu) {
    // Embedded pictures carry no verbs of their own, so a selected object adds nothing above
    // the separator.
    menu.appendSeparator();
    menu.append(plat::ui::kRichEditCut, "Cut", selection.empty);
    menu.append(plat::ui::kRichEditCopy, "Copy", selection.empty);
    menu.append(plat::ui::kRichEditPaste, "Paste", !selection.canPaste);
    return true;
}
