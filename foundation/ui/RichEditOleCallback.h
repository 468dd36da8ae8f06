#pragma once
#include <memory>

#include "platform/ui/controls/RichEdit.h"

// The callback a rich-edit control needs for embedded objects: it keeps the root storage and
// gives each new object a child storage named "REOBJ<n>", and it builds the control's context
// menu (the selected object's verbs, Cut, Copy, Paste). The object lives by its reference
// count: Release() deletes it at 0. User-interface thread only.
class CRichEditOleCallback : public plat::ui::RichEditCallback {
public:
    enum class Interface { Unknown, RichEditOleCallback, Other };
    static constexpr long kOk = 0;
    static constexpr long kNoInterface = static_cast<long>(0x80004002);
    static constexpr long kFail = static_cast<long>(0x80004005);

    // Starts with a reference count of 1 and runs Init with the control.
    explicit CRichEditOleCallback(const plat::ui::Control& richEdit);
    ~CRichEditOleCallback() override;

    long QueryInterface(Interface which, void** out);
    unsigned long AddRef();
    unsigned long Release();

    // Attaches to the control with a fresh root storage: 0 on success, 1 on failure.
    virtual int Init(const plat::ui::Control& richEdit);

    std::shared_ptr<plat::ui::ObjectStorage> newStorage() override;
    bool contextMenu(const plat::ui::RichEditSelection& selection, plat::ui::Menu& menu) override;

    // 5 after a storage failure, 2 after a request for an interface it lacks.
    unsigned long GetLastError() const { return m_dwLastError; }
    // Whether the control could not be served (no window, no storage, no object interface).
    bool IsFailed() const { return m_bFailed; }
    const std::shared_ptr<plat::ui::ObjectStorage>& GetRootStorage() const { return m_pStorage; }

protected:
    struct NoInit {};
    // For subclasses that run their own Init once constructed.
    CRichEditOleCallback(NoInit) {}
    void MarkFailed() { m_bFailed = true; }
    plat::ui::RichEdit m_richEdit;

private:
    unsigned long m_cRef = 1;
    long m_iNumStorages = 0;
    std::shared_ptr<plat::ui::ObjectStorage> m_pStorage;
    unsigned long m_dwLastError = 0;
    bool m_bFailed = false;
};
