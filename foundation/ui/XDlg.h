#pragma once
#include <string>

#include "platform/ui/Dialog.h"

// The base of the system's named dialogs: it puts the ANSI variable-pitch font on itself and its
// controls when it opens, and remembers its placement in the settings under its name, restored
// when it opens and saved when it closes with OK or Cancel.
class XDlg : public plat::ui::Dialog {
public:
    XDlg(const char* name, int templateId, plat::ui::Window* parent);
    ~XDlg() override;

    // Creates the dialog modeless from its template.
    virtual bool Create();
    bool RestorePlacement();
    bool SavePlacement();

    // Cleared before the dialog opens by a dialog that is not to remember its placement.
    bool m_bRememberPlacement = true;

protected:
    bool onInitDialog() override;
    void onOK() override;
    void onCancel() override;

private:
    std::string m_strName;
};
