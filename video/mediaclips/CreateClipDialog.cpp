/*
 * Shows the title and description of a clip and hands back the edited description. SetClip stores
 * both before the dialog is shown, because onInitDialog copies the title to the window only once,
 * at the start. doDataExchange links m_description to the edit box, and onOK lets the dialog
 * finish only when the box holds text that can be kept.
 */
#include "video/mediaclips/CreateClipDialog.h"

#include "platform/msgbox/MessageBox.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DataExchange.h"
#include "video/mediaclips/VideoClipForUI.h"

namespace ui = plat::ui;

CCreateClipDialog::CCreateClipDialog(ui::Window* parent) : ui::Dialog(Template(), parent) {}

ui::DialogTemplate CCreateClipDialog::Template() {
    ui::DialogTemplate t;
    t.caption = "Create Video Clip";
    t.width = 226;
    t.height = 60;
    t.fontFace = "MS Sans Serif";
    t.fontPoints = 8;
    t.controls = {
        {IDC_DESCRIPTION, ui::ControlKind::Edit, "", 7, 16, 212, 14, ui::style::kTabStop},
        {ui::IDOK, ui::ControlKind::Button, "OK", 58, 39, 50, 14,
         ui::style::kDefaultButton | ui::style::kTabStop},
        {ui::IDCANCEL, ui::ControlKind::Button, "Cancel", 117, 39, 50, 14, ui::style::kTabStop},
        {-1, ui::ControlKind::Static, "Description", 7, 7, 36, 8, 0},
    };
    return t;
}

// Touches only the members, not the window, so a call made after onInitDialog does not change the
// title on screen.
void CCreateClipDialog::SetClip(const CTranscriptRange& range, const std::string& description,
                                bool createMode) {
    m_title = MakeClipDialogTitle(range, createMode);
    m_description = description;
}

bool CCreateClipDialog::onInitDialog() {
    const bool focus = ui::Dialog::onInitDialog();
    setText(m_title);
    // The range 0 to -1 selects the whole text, so typing replaces the description offered.
    item<ui::Edit>(IDC_DESCRIPTION).setSel(0, -1);
    return focus;
}

// Clip descriptions are kept, listed and put on slides as the program's Windows-1252 text: a
// character outside it would silently become '?'. The user is told which, and the dialog stays.
void CCreateClipDialog::onOK() {
    const std::string lost = item<ui::Edit>(IDC_DESCRIPTION).unkeptCharacters();
    if (!lost.empty()) {
        plat::msgbox::show(
            "The description holds characters that cannot be kept: " + lost + ".\nUse other characters.", "",
            plat::msgbox::MB_OK | plat::msgbox::MB_ICONWARNING);
        item<ui::Edit>(IDC_DESCRIPTION).setFocus();
        return;
    }
    ui::Dialog::onOK();
}

// The one link between the edit box and m_description; without it GetDescription would still
// return what SetClip stored.
void CCreateClipDialog::doDataExchange(ui::DataExchange& dx) {
    ui::ddxText(dx, IDC_DESCRIPTION, m_description);
}
