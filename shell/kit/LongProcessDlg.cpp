#include "shell/kit/LongProcessDlg.h"

#include "shell/kit/ShellResources.h"

namespace {

int templateId() {
    RegisterShellResources();
    return IDD_LONG_PROCESS;
}

}  // namespace

CLongProcessDlg::CLongProcessDlg(ILongProcess* process, plat::ui::Window* parent)
    : plat::ui::Dialog(templateId(), parent), m_pProcess(process) {}

int CLongProcessDlg::DoModal() {
    if (!m_pProcess->Start()) return plat::ui::IDCANCEL;
    return doModal();
}

bool CLongProcessDlg::onInitDialog() {
    plat::ui::Dialog::onInitDialog();
    m_nTimerId = setTimer(kPollTimer, kPollMs);
    setItemText(6997, m_pProcess->GetDescription());
    plat::ui::Animation animation = item<plat::ui::Animation>(6998);
    if (animation.open(IDR_LONG_PROCESS_AVI)) animation.play(0, -1, -1);
    return true;
}

void CLongProcessDlg::onTimer(int) {
    if (m_nTimerId == -1) return;
    killTimer(m_nTimerId);
    m_nTimerId = -1;
    bool succeeded = false;
    if (m_pProcess->Poll(succeeded)) endDialog(succeeded ? 1 : 0);
    // Armed again in every case; the timer goes with the window once the dialog has ended.
    m_nTimerId = setTimer(kPollTimer, kPollMs);
}

// The dialog ends only when the job finishes or the user cancels, never with Enter.
void CLongProcessDlg::onOK() {}

void CLongProcessDlg::onCancel() {
    if (m_nTimerId != -1) killTimer(m_nTimerId);
    m_nTimerId = -1;
    m_pProcess->Stop();
    plat::ui::Dialog::onCancel();
}
