/*
 * Builds the find prompt from a template made in code and keeps the last search text in one string
 * for the whole process. Opening the dialog fills the box from that string; the find button reads
 * the box into the member, stores it as the new last text and ends the run with the button's own
 * id. Any other way out leaves the stored text as it was.
 */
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

std::string& lastFindText() {
    static std::string text;
    return text;
}

}  // namespace

const std::string& CContentFindDlg::LastFindText() {
    return lastFindText();
}

void CContentFindDlg::SetLastFindText(const std::string& text) {
    lastFindText() = text;
}

CContentFindDlg::CContentFindDlg(ui::Window* parent)
    : ui::Dialog(findDialog(), parent), m_pParentWnd(parent) {
    onCommand(kFindButton, [this] {
        // A failed transfer keeps the dialog open and the last text unchanged.
        if (!updateData(true)) return;
        lastFindText() = m_strFindText;
        endDialog(kFindButton);
    });
}

bool CContentFindDlg::onInitDialog() {
    ui::Dialog::onInitDialog();
    // A window that was set but is not created at this moment counts as none, and the parent is
    // used. The pointer is followed here, so the object must still exist when the dialog opens.
    ui::Window* over = m_pPlaceOver != nullptr && m_pPlaceOver->isCreated() ? m_pPlaceOver : m_pParentWnd;
    if (over != nullptr && over->isCreated()) centerOver(over, true);
    // The keys go to the box; the last text stands selected so that typing replaces it.
    ui::Edit box = item<ui::Edit>(kFindEdit);
    box.setText(lastFindText());
    box.setSel(0, -1);
    box.setFocus();
    return false;
}

void CContentFindDlg::doDataExchange(ui::DataExchange& dx) {
    ui::ddxText(dx, kFindEdit, m_strFindText);
}
