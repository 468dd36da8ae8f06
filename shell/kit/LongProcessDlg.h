#pragma once
#include "foundation/process/LongProcess.h"
#include "platform/ui/Dialog.h"

// The modal job dialog: shows the job's text over a looping animation, asks the job every half
// second whether it has finished, and stops it when the user cancels. The caller owns the job.
class CLongProcessDlg : public plat::ui::Dialog {
public:
    CLongProcessDlg(ILongProcess* process, plat::ui::Window* parent);

    // 2 (cancel) without showing anything when the job cannot start; otherwise 1 when the job
    // succeeded, 0 when it finished without success, 2 when the user cancelled.
    int DoModal();

    static constexpr int kPollMs = 500;
    static constexpr int kPollTimer = 1;

protected:
    bool onInitDialog() override;
    void onTimer(int id) override;
    void onOK() override;
    void onCancel() override;

private:
    ILongProcess* m_pProcess;
    int m_nTimerId = -1;
};
