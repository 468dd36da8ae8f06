#include "shell/kit/dialogs/ContentFindDlg.h"

#include "platform/ui/DataExchange.h"

namespace ui = plat::ui;

namespace {

ui::DialogTemplate findDialog() {
    ui::DialogTemplate t;
    t.caption = "Find";
    t.width = 264;
    t.height = 52;
    t.controls = {
        {-1, ui::ControlKind::Static, "Find What:", 7, 9, 42, 8},
        {CContentFindDlg::kFindEdit, ui::ControlKind::Edit, "", 51, 7, 150, 14, ui::style::kTabStop},
        {CContentFindDlg::kFindButton, ui::ControlKind::Button, "Find", 207, 7, 50, 14,
         ui::style::kDefaultButton | ui::style::kTabStop},
        {2, ui::ControlKind::Button, "Cancel", 207, 25, 50, 14, ui::style::kTabStop},
    };
    return t;
}

}  // namespace

CContentFindDlg::CContentFindDlg(ui::Window* parent)
    : ui::Dialog(findDialog(), parent), m_pParentWnd(parent) {
    onCommand(kFindButton, [this] {
        if (updateData(true)) endDialog(kFindButton);
    });
}

bool CContentFindDlg::onInitDialog() {
    const bool result = ui::Dialog::onInitDialog();
    if (m_pParentWnd && m_pParentWnd->isCreated()) {
        // Over the parent's top-left corner, keeping the dialog's own size.
        const plat::gfx::Rect parent = m_pParentWnd->windowRect();
        const plat::gfx::Rect own = windowRect();
        moveWindow(
            plat::gfx::Rect{parent.left, parent.top, parent.left + own.width(), parent.top + own.height()});
    }
    return result;
}

void CContentFindDlg::doDataExchange(ui::DataExchange& dx) {
    ui::ddxText(dx, kFindEdit, m_strFindText);
}
