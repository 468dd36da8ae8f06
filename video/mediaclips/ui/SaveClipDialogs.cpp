/*
 * Asks the user where to save a clip and what to do about a presentation that already exists. The
 * save dialog reacts when the file type changes, while the message box shows the file's name and
 * exchanges the radio choice that IsOverwrite() reports.
 */
#include "video/mediaclips/ui/SaveClipDialogs.h"

#include "platform/ui/Controls.h"
#include "platform/ui/DataExchange.h"
#include "video/mediaclips/VideoClipForUI.h"

namespace ui = plat::ui;

CSaveClipFileDialog::CSaveClipFileDialog(const std::string& defaultExt, const std::string& fileName,
                                         const std::string& filter, ui::Window* parent)
    : ui::FileDialog(false, defaultExt, fileName, kFlags & 0xFFFF, filter, parent), m_filter(filter) {}

void CSaveClipFileDialog::onTypeChange(int index) {
    const std::string extension = ClipFilterExtension(m_filter, index);
    // A type without an extension of its own leaves the default extension and the typed name
    // alone.
    if (extension.empty()) return;
    setDefaultExt(extension);
    const std::string typed = typedName();
    if (!typed.empty()) setTypedName(ClipFileNameForType(typed, extension));
}

CPresentationExistsDlg::CPresentationExistsDlg(const std::string& path, ui::Window* parent)
    : ui::Dialog(Template(), parent), m_path(path) {}

// Static because the constructor calls it for the base class, before m_path exists; the file text
// therefore starts empty and onInitDialog fills it.
ui::DialogTemplate CPresentationExistsDlg::Template() {
    ui::DialogTemplate t;
    t.caption = "Existing Power Point File";
    t.width = 239;
    t.height = 84;
    t.fontFace = "MS Shell Dlg";
    t.fontPoints = 8;
    t.controls = {
        {IDC_FILE_TEXT, ui::ControlKind::Static, "", 7, 7, 225, 16, 0},
        {-1, ui::ControlKind::Static, "Do you want to:", 7, 25, 225, 8, 0},
        {IDC_APPEND, ui::ControlKind::RadioButton, "&Append slides to existing presentation.", 15, 37, 217,
         10, ui::style::kGroup | ui::style::kTabStop},
        {IDC_OVERWRITE, ui::ControlKind::RadioButton, "&Overwrite existing file.", 15, 49, 217, 10, 0},
        {ui::IDOK, ui::ControlKind::Button, "OK", 128, 63, 50, 14,
         ui::style::kDefaultButton | ui::style::kTabStop},
        {ui::IDCANCEL, ui::ControlKind::Button, "Cancel", 182, 63, 50, 14, ui::style::kTabStop},
    };
    return t;
}

bool CPresentationExistsDlg::onInitDialog() {
    const bool focus = ui::Dialog::onInitDialog();
    // Accepts both separators: "C:\cases\trial.pptx" gives "trial.pptx", and a path without any is
    // shown whole.
    const std::size_t slash = m_path.find_last_of("/\\");
    const std::string name = slash == std::string::npos ? m_path : m_path.substr(slash + 1);
    setItemText(IDC_FILE_TEXT, "The file " + name + " already exists.");
    return focus;
}

void CPresentationExistsDlg::doDataExchange(ui::DataExchange& dx) {
    // The value is the button's position in the group: 0 append, preselected by m_choice's initial
    // value, 1 overwrite.
    ui::ddxRadio(dx, IDC_APPEND, m_choice);
}
