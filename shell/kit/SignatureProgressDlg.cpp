#include "shell/kit/SignatureProgressDlg.h"

#include "platform/ui/Dialog.h"
#include "shell/kit/LongProcessProgress.h"

CSignatureProgressDlg::CSignatureProgressDlg(plat::ui::Window* owner) : m_pOwner(owner) {}

CSignatureProgressDlg::~CSignatureProgressDlg() {
    End();
}

void CSignatureProgressDlg::Begin(const char* caption, int* cancelFlag) {
    End();
    m_bOwnerWasEnabled = m_pOwner == nullptr || m_pOwner->isEnabled();
    m_pDialog = BeginLongProcessDlg(m_pOwner, caption, cancelFlag);
    // The owner stays disabled for the whole wait, even if the dialog could not be made.
    if (m_pOwner != nullptr) m_pOwner->enable(false);
    m_bOpen = true;
}

void CSignatureProgressDlg::PumpMessages() {
    if (m_bOpen) PumpMessagesThrottled();
}

void CSignatureProgressDlg::Update(int pos, int range) {
    if (m_pDialog != nullptr) UpdateLongProcessDlg(m_pDialog, pos, range);
}

void CSignatureProgressDlg::End() {
    if (!m_bOpen) return;
    m_bOpen = false;
    if (m_pDialog != nullptr) EndLongProcessDlg(m_pDialog, m_pOwner);
    m_pDialog = nullptr;
    // Closing the dialog enables the owner; one that was disabled before stays disabled.
    if (m_pOwner != nullptr) m_pOwner->enable(m_bOwnerWasEnabled);
}
