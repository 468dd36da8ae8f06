#pragma once
#include "platform/ui/Input.h"

// Shows the wait cursor while it lives; the cursor shown before comes back when it ends.
class CKvoWaitCursor {
public:
    CKvoWaitCursor() = default;
    CKvoWaitCursor(const CKvoWaitCursor&) = delete;
    CKvoWaitCursor& operator=(const CKvoWaitCursor&) = delete;

private:
    plat::ui::WaitCursor m_cursor;
};
