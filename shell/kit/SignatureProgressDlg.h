#pragma once
#include "transcript/signature/SignatureProgress.h"

namespace plat::ui {
class Dialog;
class Window;
}  // namespace plat::ui

// Shows the wait of a signature verification in the modeless long-process dialog over the
// window that asked. The owner is disabled while the dialog is open and gets back the enabled
// state it had before Begin. The dialog's Cancel sets the validator's cancel flag, which the
// validator sees after its next wait.
class CSignatureProgressDlg : public ISignatureProgress {
public:
    // The owner is not owned and may be null (no window to disable).
    explicit CSignatureProgressDlg(plat::ui::Window* owner);
    // Closes a dialog that is still open.
    ~CSignatureProgressDlg() override;
    CSignatureProgressDlg(const CSignatureProgressDlg&) = delete;
    CSignatureProgressDlg& operator=(const CSignatureProgressDlg&) = delete;

    void Begin(const char* caption, int* cancelFlag) override;
    void PumpMessages() override;
    void Update(int pos, int range) override;
    void End() override;

    // The open dialog, or null outside Begin..End.
    plat::ui::Dialog* GetDialog() const { return m_pDialog; }

private:
    plat::ui::Window* m_pOwner;
    plat::ui::Dialog* m_pDialog = nullptr;
    bool m_bOpen = false;
    bool m_bOwnerWasEnabled = true;
};
