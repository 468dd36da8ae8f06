/*
 * Registers the wizard's strings, page templates and accelerator keys under their ids. The
 * templates are built by two local functions: one makes the input page in both its forms, the
 * other the summary page. The import dialogs' own resources are registered first, then those of
 * the wizard, all within one initialisation that runs a single time.
 */
#include "importlib/wizard/WizardResources.h"

#include <utility>

#include "importlib/wizard/ImportDialogs.h"
#include "importlib/wizard/TXImportWizard.h"
#include "importlib/wizard/TXWizPage.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/Input.h"
#include "platform/ui/Resources.h"

namespace ui = plat::ui;
using ui::ControlKind;

namespace impora {

namespace {

// The input page; the update choices show only in the update form.
ui::DialogTemplate openPageTemplate(bool update) {
    // Both forms contain the same controls with the same ids, so a lookup by id works in either.
    // In the import form the update controls are present but hidden; in the update form the added
    // flag is 0 and changes nothing.
    const std::uint32_t hiddenInImport = update ? 0u : ui::style::kHidden;
    ui::DialogTemplate t;
    t.caption = "Transcript File";
    // The controls below must fit this size. The rightmost column ends at 199 + 114 = 313 of 317,
    // and the lowest row at 134 + 10 = 144 of 160.
    t.width = 317;
    t.height = 160;
    // The order of the entries counts: kGroup on the first radio button of each pair separates it
    // from the pair before, so its partner must follow directly. The browse button's letter is w
    // in the update form, where r belongs to "Replace existing Annotations".
    t.controls = {
        {-1, ControlKind::Static, "&Transcript file:", 7, 7, 120, 8},
        {1000, ControlKind::Edit, "", 7, 18, 240, 14, ui::style::kTabStop},
        {1013, ControlKind::Button, update ? "Bro&wse..." : "B&rowse...", 253, 18, 57, 14,
         ui::style::kTabStop},
        {6898, ControlKind::Static, "", 7, 37, 303, 1},
        {1086, ControlKind::GroupBox, "Options", 7, 42, 303, 30},
        {1011, ControlKind::CheckBox, "Don't find &transcript sections", 14, 54, 150, 10,
         ui::style::kTabStop},
        {1001, ControlKind::Button, "Lo&gging...", 253, 52, 50, 14, ui::style::kTabStop},
        // The update options in three columns, each as wide as its longest text needs.
        {1498, ControlKind::CheckBox, "Replace existing text with &new text", 7, 78, 200, 10,
         ui::style::kTabStop | hiddenInImport},
        {1460, ControlKind::CheckBox, "Import e&xhibits", 7, 92, 82, 10,
         ui::style::kTabStop | hiddenInImport},
        {1502, ControlKind::RadioButton, "Add to existing ex&hibit links", 91, 92, 106, 10,
         ui::style::kGroup | ui::style::kTabStop | hiddenInImport},
        {1503, ControlKind::RadioButton, "Replace existing exhibit lin&ks", 199, 92, 114, 10, hiddenInImport},
        {1499, ControlKind::CheckBox, "Import &Annotations", 7, 106, 82, 10,
         ui::style::kTabStop | hiddenInImport},
        {1500, ControlKind::RadioButton, "Add to &existing Annotations", 91, 106, 106, 10,
         ui::style::kGroup | ui::style::kTabStop | hiddenInImport},
        {1501, ControlKind::RadioButton, "&Replace existing Annotations", 199, 106, 114, 10, hiddenInImport},
        {1504, ControlKind::CheckBox, "Import &Summary", 7, 120, 82, 10,
         ui::style::kTabStop | hiddenInImport},
        {1505, ControlKind::RadioButton, "A&dd to existing Summary", 91, 120, 106, 10,
         ui::style::kGroup | ui::style::kTabStop | hiddenInImport},
        {1506, ControlKind::RadioButton, "Re&place existing Summary", 199, 120, 114, 10, hiddenInImport},
        {1510, ControlKind::CheckBox, "Import Des&ignations", 7, 134, 82, 10,
         ui::style::kTabStop | hiddenInImport},
        {1511, ControlKind::RadioButton, "Add t&o existing Designations", 91, 134, 106, 10,
         ui::style::kGroup | ui::style::kTabStop | hiddenInImport},
        {1512, ControlKind::RadioButton, "Rep&lace existing Designations", 199, 134, 114, 10, hiddenInImport},
    };
    return t;
}

// The summary page: its list view is made in place by the page.
ui::DialogTemplate summaryPageTemplate() {
    ui::DialogTemplate t;
    t.caption = "Import Summary";
    // The same 317 by 160 as the input page; a change to one size needs the same change to the
    // other if the pages are to match.
    t.width = 317;
    t.height = 160;
    return t;
}

}  // namespace

void EnsureImporaResources() {
    // The initialiser of a local static runs once, even when several threads arrive together. If
    // it throws, the next call tries again from the start.
    static const bool done = [] {
        EnsureImportResources();
        const std::pair<int, const char*> strings[] = {
            {108,
             "Couldn't create a temporary file.  Try removing some files from the temporary directory: %1"},
            {109, "The directory %1 does not exist.  Do you want to create it?"},
            {IDS_AGAIN, "<< &Again"},
            {IDS_NEXT, "&Next >"},
            {IDS_CANCEL, "Cancel"},
            {9402, "< &Back"},
            {IDS_CLOSE, "Close"},
            {IDS_FINISH, "&Finish"},
            {40511, "&View ASCII"},
        };
        for (const auto& [id, text] : strings) ui::res::addString(id, text);
        ui::res::addDialog(IDD_OPEN_PAGE, openPageTemplate(false));
        ui::res::addDialog(IDD_OPEN_PAGE_UPDATE, openPageTemplate(true));
        ui::res::addDialog(IDD_SUMMARY_PAGE, summaryPageTemplate());
        using ui::res::kAccelAlt;
        // The letters repeat those marked with '&' in the button texts above, such as V in "&View
        // ASCII" and B in "< &Back", so the two have to be changed together. F, N and P all send
        // command 1. The key code after F1 is F2, which does the same as Alt+V.
        ui::res::addAccelerators(kAccelTable, {{'V', kAccelAlt, kCmdViewAscii},
                                               {ui::vk::kF1 + 1, 0, kCmdViewAscii},
                                               {ui::vk::kF1, 0, 1341},
                                               {'B', kAccelAlt, 3},
                                               {'F', kAccelAlt, 1},
                                               {'N', kAccelAlt, 1},
                                               {'P', kAccelAlt, 1}});
        return true;
    }();
    (void)done;
}

}  // namespace impora
