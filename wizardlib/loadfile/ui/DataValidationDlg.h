#pragma once
#include <string>

#include "platform/ui/Dialog.h"

// Shows one warning about the field mapping and asks whether to finish the import with it or
// to go back and change it. Finish (and Enter) ends the dialog with kResultFinish, Modify (and
// Esc, and the close box) with kResultModify.
class CDataValidationDlg : public plat::ui::Dialog {
public:
    static constexpr int kFinishButton = 1;
    static constexpr int kModifyButton = 2;
    static constexpr int kMessage = 4081;
    // The results: Finish runs the dialog's cancel handling, Modify ends it with OK.
    static constexpr int kResultFinish = plat::ui::IDCANCEL;
    static constexpr int kResultModify = plat::ui::IDOK;

    CDataValidationDlg();

    // The text to show; set before doModal.
    std::string m_strMessage;

protected:
    bool onInitDialog() override;
    void doDataExchange(plat::ui::DataExchange& dx) override;
    void onOK() override;
    void onCancel() override;

private:
    std::string m_strShown;
};
