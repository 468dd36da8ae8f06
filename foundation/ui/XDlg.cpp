/*
 * Gives a dialog its font and placement on opening and stores the placement on closing, under the
 * dialog's name.
 */
#include "foundation/ui/XDlg.h"

#include "foundation/ui/WindowHelpers.h"

// A null name becomes the empty one, as a std::string cannot be built from null.
XDlg::XDlg(const char* name, int templateId, plat::ui::Window* parent)
    : plat::ui::Dialog(templateId, parent), m_strName(name != nullptr ? name : "") {}

XDlg::~XDlg() = default;

bool XDlg::Create() {
    return createModeless();
}

bool XDlg::onInitDialog() {
    const bool result = plat::ui::Dialog::onInitDialog();
    SetAnsiVarFont(*this);
    RestorePlacement();
    return result;
}

bool XDlg::RestorePlacement() {
    if (!m_bRememberPlacement) return true;
    return RestoreWindowPositionByName(*this, m_strName);
}

bool XDlg::SavePlacement() {
    if (!m_bRememberPlacement) return false;
    return SaveWindowPositionByName(*this, m_strName);
}

void XDlg::onOK() {
    // Saved before the base closes the dialog, because an uncreated window yields no placement.
    SavePlacement();
    plat::ui::Dialog::onOK();
}

void XDlg::onCancel() {
    SavePlacement();
    plat::ui::Dialog::onCancel();
}
