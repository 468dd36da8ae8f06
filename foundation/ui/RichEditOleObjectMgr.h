#pragma once
#include <memory>

#include "foundation/ui/RichEditOleCallback.h"

// The rich-edit callback that also holds the control's object interface, for dialogs that
// work with the embedded objects (the cover page).
class CRichEditOleObjectMgr : public CRichEditOleCallback {
public:
    // Builds the callback for the rich-edit control and initialises it at once.
    explicit CRichEditOleObjectMgr(const plat::ui::Control& richEdit);
    ~CRichEditOleObjectMgr() override;

    // 0 on success; 1 when the base fails or the control gives no object interface.
    int Init(const plat::ui::Control& richEdit) override;

    const std::shared_ptr<plat::ui::RichEditOle>& GetRichEditOle() const { return m_pRichEditOle; }

private:
    std::shared_ptr<plat::ui::RichEditOle> m_pRichEditOle;
};
