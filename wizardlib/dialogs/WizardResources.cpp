/*
 * Builds the templates of three dialogs in code and registers them, with the string table, under
 * the ids that the dialog classes look up. EnsureWizardResources has to run before such a lookup,
 * which is why the dialogs call it while fetching their template. The control ids are the only
 * link between a template and the code that fills it. ExchangeOleDate is the date counterpart of
 * the library's own exchange calls and works in both directions.
 */
#include "wizardlib/dialogs/WizardResources.h"

#include "bundle/model/OleDateTime.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/Resources.h"
#include "platform/ui/controls/DateEdit.h"
#include "wizardlib/records/WizardStrings.h"

namespace ui = plat::ui;
using ui::ControlKind;

namespace {

constexpr auto kStop = ui::style::kTabStop;
constexpr auto kHidden = ui::style::kHidden;
// A control marked hidden or disabled waits for dialog code to change that. The Groups button in
// the research template has both marks, and CResearchPropertiesDlg lifts both when groups are
// available.
constexpr auto kOff = ui::style::kDisabled;

ui::DialogTemplate documentProperties() {
    ui::DialogTemplate t;
    t.caption = "Document Properties";
    t.width = 262;
    t.height = 152;
    // Each row gives id, kind, text, x, y, width, height and style. Id -1 marks labels that code
    // does not address. The fields end at 55 + 200 = 255, which leaves the left margin of 7 on the
    // right too. Cancel and the hidden Close share one rectangle, so only one of them should be
    // visible at a time.
    t.controls = {
        {-1, ControlKind::Static, "Title:", 7, 9, 44, 8},
        {4031, ControlKind::Edit, "", 55, 7, 200, 12, kStop},
        {-1, ControlKind::Static, "&Type:", 7, 25, 44, 8},
        {4032, ControlKind::ComboBox, "", 55, 23, 200, 80,
         kStop | ui::style::kComboDropDown | ui::style::kComboSort},
        {-1, ControlKind::Static, "&Author:", 7, 41, 44, 8},
        {4033, ControlKind::ComboBox, "", 55, 39, 200, 14, kStop | ui::style::kComboDropDown},
        {-1, ControlKind::Static, "&Recipient:", 7, 57, 44, 8},
        {4034, ControlKind::ComboBox, "", 55, 55, 200, 14, kStop | ui::style::kComboDropDown},
        {4040, ControlKind::Static, "&Bates range:", 7, 73, 46, 8},
        {4035, ControlKind::Edit, "", 55, 71, 90, 12, kStop},
        {4041, ControlKind::Static, "Thr&ough:", 150, 73, 32, 8},
        {4036, ControlKind::Edit, "", 185, 71, 70, 12, kStop},
        {4037, ControlKind::CheckBox, "Document Date", 7, 90, 68, 10, kStop},
        {4039, ControlKind::DateTime, "", 80, 88, 90, 14, kStop | kOff},
        {4038, ControlKind::CheckBox, "OCR", 7, 104, 60, 10, kStop},
        {4064, ControlKind::Button, "&Groups...", 7, 131, 50, 14, kStop | kHidden | kOff},
        {1, ControlKind::Button, "OK", 147, 131, 50, 14, kStop | ui::style::kDefaultButton},
        {2, ControlKind::Button, "Cancel", 205, 131, 50, 14, kStop},
        {4063, ControlKind::Button, "Close", 205, 131, 50, 14, kStop | kHidden},
    };
    return t;
}

ui::DialogTemplate researchProperties() {
    ui::DialogTemplate t;
    t.caption = "Research Properties";
    t.width = 262;
    t.height = 190;
    // Control 9063 is a hidden line between the comments, which end at 160, and the buttons at
    // 169. AddVantor shows it and places the panel at its lower edge, 164 + 1 = 165, so moving it
    // moves the panel.
    t.controls = {
        {-1, ControlKind::Static, "Title:", 7, 9, 44, 8},
        {4012, ControlKind::Edit, "", 55, 7, 200, 12, kStop},
        {-1, ControlKind::Static, "Type:", 7, 25, 44, 8},
        {4013, ControlKind::ComboBox, "", 55, 23, 200, 80, kStop | ui::style::kComboDropDown},
        {-1, ControlKind::Static, "Author:", 7, 41, 44, 8},
        {4014, ControlKind::ComboBox, "", 55, 39, 200, 80, kStop | ui::style::kComboDropDown},
        {-1, ControlKind::Static, "Category:", 7, 57, 44, 8},
        {4015, ControlKind::ComboBox, "", 55, 55, 200, 80, kStop | ui::style::kComboDropDown},
        {4018, ControlKind::CheckBox, "Research Date:", 7, 74, 68, 10, kStop},
        {4019, ControlKind::DateTime, "", 80, 72, 90, 14, kStop | kOff},
        {4020, ControlKind::CheckBox, "OCR", 7, 90, 60, 10, kStop},
        {-1, ControlKind::Static, "Comments:", 7, 104, 44, 8},
        {4021, ControlKind::Edit, "", 7, 114, 248, 46, kStop | ui::style::kEditMultiLine},
        {4064, ControlKind::Button, "&Groups...", 7, 169, 50, 14, kStop | kHidden | kOff},
        {9063, ControlKind::Static, "", 7, 164, 248, 1, kHidden},
        {1, ControlKind::Button, "OK", 91, 169, 50, 14, kStop | ui::style::kDefaultButton},
        {2, ControlKind::Button, "Cancel", 148, 169, 50, 14, kStop},
        {4065, ControlKind::Button, "&Help", 205, 169, 50, 14, kStop},
    };
    return t;
}

ui::DialogTemplate researchServicePanel() {
    ui::DialogTemplate t;
    // The same width as the research dialog, so the panel fills it when placed at x 0. The height
    // decides how far AddVantor enlarges the dialog.
    t.width = 262;
    t.height = 92;
    t.titleBar = false;
    t.visible = false;
    constexpr auto kReadOnly = ui::style::kEditReadOnly;
    // Labels 4056 and 4057 have ids, unlike the other labels, because the dialog anchors them to
    // the bottom together with their edits.
    t.controls = {
        {-1, ControlKind::Static, "Valdic Flag Status:", 7, 7, 80, 8},
        {4029, ControlKind::Static, "", 90, 5, 16, 16},
        {-1, ControlKind::Static, "Valdic Flags Updated:", 7, 25, 80, 8},
        {4024, ControlKind::Edit, "", 90, 23, 165, 12, kReadOnly},
        {-1, ControlKind::Static, "Vantor Research Event:", 7, 40, 80, 8},
        {4025, ControlKind::Edit, "", 90, 38, 165, 20, kReadOnly | ui::style::kEditMultiLine},
        {4056, ControlKind::Static, "Vantor Database:", 7, 63, 80, 8},
        {4027, ControlKind::Edit, "", 90, 61, 165, 12, kReadOnly},
        {4057, ControlKind::Static, "Date/Time of Request:", 7, 78, 80, 8},
        {4028, ControlKind::Edit, "", 90, 76, 165, 12, kReadOnly},
    };
    return t;
}

}  // namespace

void EnsureWizardResources() {
    // The initialiser of a static local runs once, even with several threads calling, and later
    // calls pass straight through. Should it throw, the next call runs it again from the start.
    static const bool done = [] {
        for (const auto& [id, text] : WizardStringTable()) ui::res::addString(id, text);
        ui::res::addDialog(IDD_DOCPROPS, documentProperties());
        ui::res::addDialog(IDD_RESEARCH_PROPERTIES, researchProperties());
        ui::res::addDialog(IDD_VANTOR_PROPERTIES, researchServicePanel());
        return true;
    }();
    (void)done;
}

// The date picker shows the date part; a date without a valid status shows today.
void ExchangeOleDate(ui::DataExchange& dx, int id, OleDateTime& date) {
    ui::DateEdit picker = dx.dialog().item<ui::DateEdit>(id);
    if (dx.saving()) {
        const ui::DateEdit::Date d = picker.date();
        // Saving replaces the day but keeps a valid time: 2 March 14:30:05 with the picker on 5
        // March becomes 5 March 14:30:05. An invalid date gets midnight instead.
        const bool hadTime = date.IsValid();
        date = OleDateTime::FromFields(d.year, d.month, d.day, hadTime ? date.GetHour() : 0,
                                       hadTime ? date.GetMinute() : 0, hadTime ? date.GetSecond() : 0);
    } else {
        // Works on a copy, so showing today for an invalid date does not make that date valid;
        // only saving writes to it.
        const OleDateTime shown = date.IsValid() ? date : OleDateTime::Now();
        picker.setDate({shown.GetYear(), shown.GetMonth(), shown.GetDay()});
    }
}
