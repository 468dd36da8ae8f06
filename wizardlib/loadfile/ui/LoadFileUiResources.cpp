/*
 * Builds the layouts of two wizard pages and a confirmation dialog in code and registers them
 * under their resource ids. Each builder returns a finished template whose control ids come from
 * the class that drives the window, so a control and its handler share one constant.
 * EnsureLoadFilePageResources is the entry point and has to run before a window is created from
 * one of these ids.
 */
#include "wizardlib/loadfile/ui/LoadFileUiResources.h"

#include "platform/ui/DialogTemplate.h"
#include "platform/ui/Resources.h"
#include "wizardlib/loadfile/ui/DataValidationDlg.h"
#include "wizardlib/loadfile/ui/LoadFileDelimFieldsPg.h"
#include "wizardlib/loadfile/ui/LoadFileMapFieldsPg.h"

namespace ui = plat::ui;
using ui::ControlKind;

namespace {

constexpr auto kStop = ui::style::kTabStop;
constexpr auto kHidden = ui::style::kHidden;

ui::DialogTemplate delimiterPage() {
    using P = CLoadFileDelimFieldsPg;
    ui::DialogTemplate t;
    t.caption = "Data Import Wizard";
    t.width = 427;
    t.height = 222;
    // These boxes accept typed text as well as a listed entry, so a delimiter need not be in the
    // list. The file type box below is a pure drop-down list.
    const auto editable = kStop | ui::style::kComboDropDown | ui::style::kComboSort;
    // Captions that need no access from code share the id -1, while the row delimiter's caption
    // has its own id and can be addressed. The asterisks start hidden, each 2 units right of its
    // box: 60 + 60 + 2 = 122.
    t.controls = {
        {-1, ControlKind::Static, "File Type:", 7, 9, 40, 8},
        {P::kFileType, ControlKind::ComboBox, "", 50, 7, 110, 120,
         kStop | ui::style::kComboDropDownList | ui::style::kComboSort},
        {-1, ControlKind::Static, "Field delimiter:", 7, 27, 52, 8},
        {P::kFieldDelim, ControlKind::ComboBox, "", 60, 25, 60, 100, editable},
        {P::kFieldAsterisk, ControlKind::Static, "*", 122, 25, 6, 8, kHidden},
        {-1, ControlKind::Static, "Text Qualifier:", 137, 27, 50, 8},
        {P::kTextQual, ControlKind::ComboBox, "", 190, 25, 60, 100, editable},
        {P::kQualAsterisk, ControlKind::Static, "*", 252, 25, 6, 8, kHidden},
        {P::kRowDelimLabel, ControlKind::Static, "Row delimiter:", 267, 27, 50, 8},
        {P::kRowDelim, ControlKind::ComboBox, "", 320, 25, 60, 100, editable},
        {P::kRowAsterisk, ControlKind::Static, "*", 382, 25, 6, 8, kHidden},
        {P::kPreview, ControlKind::ListView, "", 7, 45, 413, 150, kStop},
        {P::kSaveType, ControlKind::Button, "Save This File Type", 7, 201, 90, 14, kStop},
    };
    return t;
}

ui::DialogTemplate mappingPage() {
    using P = CLoadFileMapFieldsPg;
    ui::DialogTemplate t;
    t.caption = "Data Import Wizard";
    t.width = 427;
    t.height = 232;
    // Without the sort style the entries keep the order in which they are added.
    const auto pick = kStop | ui::style::kComboDropDownList;
    // On the first line the name box ends at 195 + 100 = 295 and the check box runs from 302 to
    // 416, short of the group box's right edge at 7 + 413 = 420. Widening either one means
    // checking these sums.
    t.controls = {
        {P::kGroup, ControlKind::GroupBox, "Field Mappings", 7, 3, 413, 64},
        {-1, ControlKind::Static, "Field:", 15, 17, 22, 8},
        {P::kField, ControlKind::ComboBox, "", 40, 15, 120, 150, pick},
        {-1, ControlKind::Static, "Name:", 170, 17, 22, 8},
        // The name box leaves the check box the width of its text, inside the group box.
        {P::kName, ControlKind::ComboBox, "", 195, 15, 100, 150, pick},
        {P::kSkip, ControlKind::CheckBox, "Do not import field (&Skip)", 302, 16, 114, 10, kStop},
        {P::kNewDoc, ControlKind::CheckBox, "Field indicates start of new document when:", 15, 34, 165, 10,
         kStop},
        {P::kWhen, ControlKind::ComboBox, "", 185, 32, 80, 60, pick},
        {P::kFirstRow, ControlKind::CheckBox, "First row contains field names", 15, 50, 260, 10, kStop},
        {P::kList, ControlKind::ListView, "", 7, 72, 413, 140, kStop},
        {P::kNote, ControlKind::Static, "", 7, 217, 413, 9},
    };
    return t;
}

ui::DialogTemplate validationDialog() {
    ui::DialogTemplate t;
    t.caption = "Vantor Quillan";
    t.width = 305;
    t.height = 104;
    // Finish is the default button, so Enter presses it. The buttons touch at 198 + 50 = 248, and
    // the message starts empty, to be set at run time.
    t.controls = {
        {CDataValidationDlg::kFinishButton, ControlKind::Button, "Finish", 198, 83, 50, 14,
         kStop | ui::style::kDefaultButton},
        {CDataValidationDlg::kModifyButton, ControlKind::Button, "Modify", 248, 83, 50, 14, kStop},
        {CDataValidationDlg::kMessage, ControlKind::Static, "", 26, 26, 257, 51},
    };
    return t;
}

}  // namespace

// Each id is looked up before its template is added, so repeated calls change nothing and a
// template already registered under an id stays in place.
void EnsureLoadFilePageResources() {
    if (!ui::res::findDialog(IDD_LOADFILE_DELIM_PAGE))
        ui::res::addDialog(IDD_LOADFILE_DELIM_PAGE, delimiterPage());
    if (!ui::res::findDialog(IDD_LOADFILE_MAP_PAGE)) ui::res::addDialog(IDD_LOADFILE_MAP_PAGE, mappingPage());
    if (!ui::res::findDialog(IDD_DATA_VALIDATION))
        ui::res::addDialog(IDD_DATA_VALIDATION, validationDialog());
}
