#include "wizardlib/loadfile/ui/DataValidationDlg.h"

#include "platform/ui/DataExchange.h"
#include "wizardlib/loadfile/ui/LoadFileUiResources.h"

namespace ui = plat::ui;

CDataValidationDlg::CDataValidationDlg()
    : Dialog((EnsureLoadFilePageResources(), IDD_DATA_VALIDATION), nullptr) {}

bool CDataValidationDlg::onInitDialog() {
    Dialog::onInitDialog();
    m_strShown = m_strMessage;
    updateData(false);
    return true;
}

void CDataValidationDlg::doDataExchange(ui::DataExchange& dx) {
    ui::ddxText(dx, kMessage, m_strShown);
}

// The "Finish" button is command 1, which Enter presses: it ends the dialog as a cancel does.
void CDataValidationDlg::onOK() {
    endDialog(kResultFinish);
}

// "Modify" is command 2, also sent by Esc and the close box.
void CDataValidationDlg::onCancel() {
    endDialog(kResultModify);
}
