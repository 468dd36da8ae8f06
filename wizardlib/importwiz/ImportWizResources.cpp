/*
 * Builds the dialog templates for the file-selection page and the save-file-type dialog in code
 * and hands them to the window layer under their ids. The registration function looks each id up
 * first, so calling it again adds nothing, and a template already present under an id is left as
 * it is.
 */
#include "wizardlib/importwiz/ImportWizResources.h"

#include "platform/ui/DialogTemplate.h"
#include "platform/ui/Resources.h"
#include "wizardlib/importwiz/FileSelectDialogs.h"

namespace ui = plat::ui;
using ui::ControlKind;

namespace {

constexpr auto kStop = ui::style::kTabStop;
constexpr auto kHidden = ui::style::kHidden;
constexpr auto kOff = ui::style::kDisabled;

ui::DialogTemplate fileSelectPage() {
    ui::DialogTemplate t;
    t.caption = "Data Import Wizard";
    t.width = 317;
    t.height = 143;
    // The numeric ids must match ControlId in CDataImportFileSelectWizPage: 4084 is kDestination,
    // 4061 is kBatch. Groups and Up share the spot at 253, 92, so Groups starts hidden and
    // disabled and Up is the one that shows.
    t.controls = {
        {4085, ControlKind::Static, "Destination:", 7, 9, 45, 8},
        {4084, ControlKind::ComboBox, "", 55, 7, 190, 80, kStop | ui::style::kComboDropDownList},
        {4000, ControlKind::ListView, "", 7, 24, 238, 98, kStop},
        {4001, ControlKind::Button, "Add...", 253, 24, 57, 14, kStop},
        {4002, ControlKind::Button, "Load File...", 253, 41, 57, 14, kStop},
        {4003, ControlKind::Button, "View...", 253, 58, 57, 14, kStop},
        {4004, ControlKind::Button, "Remove", 253, 75, 57, 14, kStop},
        {4064, ControlKind::Button, "&Groups...", 253, 92, 57, 14, kStop | kHidden | kOff},
        {4005, ControlKind::Button, "Up", 253, 92, 57, 14, kStop},
        {4006, ControlKind::Button, "Down", 253, 109, 57, 14, kStop},
        {4061, ControlKind::CheckBox, "Batch Import, each file is separate document", 130, 127, 180, 10,
         kStop | kHidden},
        {4071, ControlKind::CheckBox, "OCR (if applicable)", 7, 127, 110, 10, kStop},
    };
    return t;
}

ui::DialogTemplate saveMappingDialog() {
    ui::DialogTemplate t;
    t.caption = "Save File Type";
    t.width = 200;
    t.height = 62;
    // The label takes -1 because no code addresses it, while the edit takes its id from the dialog
    // class so that the two cannot drift apart.
    t.controls = {
        {-1, ControlKind::Static, "File Type Name:", 7, 9, 60, 8},
        {CLoadFileSaveMappingDlg::kNameEditId, ControlKind::Edit, "", 70, 7, 123, 12, kStop},
        {ui::IDOK, ControlKind::Button, "Save File Type", 70, 41, 65, 14, kStop | ui::style::kDefaultButton},
        {ui::IDCANCEL, ControlKind::Button, "Cancel", 143, 41, 50, 14, kStop},
    };
    return t;
}

}  // namespace

void EnsureImportWizardResources() {
    if (!ui::res::findDialog(IDD_FILE_SELECT_PAGE))
        ui::res::addDialog(IDD_FILE_SELECT_PAGE, fileSelectPage());
    if (!ui::res::findDialog(CLoadFileSaveMappingDlg::kTemplateId))
        ui::res::addDialog(CLoadFileSaveMappingDlg::kTemplateId, saveMappingDialog());
}
