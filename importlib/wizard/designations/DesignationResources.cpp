/*
 * Describes the wizard's page and options dialogs as templates in code and registers them together
 * with the header strings. One builder serves both file pages, one both review pages and one both
 * options dialogs, with captions or a flag telling annotations from designations. The control ids
 * repeat the constants by which the page and dialog classes find their controls, so an id has to
 * change in both places. The constructors of the sheet and the pages run the registration before a
 * template is needed.
 */
#include "importlib/wizard/designations/DesignationResources.h"

#include <utility>

#include "importlib/wizard/WizardResources.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/Resources.h"

namespace ui = plat::ui;
using ui::ControlKind;

namespace impora {

namespace {

// The file page: the path box, Browse, and the unused logging button.
ui::DialogTemplate filePageTemplate(const char* caption) {
    // Width 317 leaves a margin of 7 on the right, as on the left: Browse starts at 253 and is 57
    // wide, so it ends at 310.
    ui::DialogTemplate t;
    t.caption = caption;
    t.width = 317;
    t.height = 160;
    t.controls = {
        {-1, ControlKind::Static, "&File to import:", 7, 7, 200, 8},
        {6915, ControlKind::Edit, "", 7, 18, 240, 14, ui::style::kTabStop},
        {6914, ControlKind::Button, "B&rowse...", 253, 18, 57, 14, ui::style::kTabStop},
        {1001, ControlKind::Button, "&Logging...", 253, 139, 57, 14,
         ui::style::kTabStop | ui::style::kHidden},
    };
    return t;
}

// The review page: the heading-row box, the list (made in place of its placeholder) and the
// caution below it.
ui::DialogTemplate reviewPageTemplate(const char* caption, const char* caution) {
    // The rectangle of placeholder 6913 becomes that of the list, which is created in its place
    // when the page opens. It ends at 21 + 112 = 133, four units above the caution at 137, so the
    // two have to be moved together.
    ui::DialogTemplate t;
    t.caption = caption;
    t.width = 400;
    t.height = 160;
    t.controls = {
        {6912, ControlKind::CheckBox, "First row contains field names", 7, 7, 200, 10, ui::style::kTabStop},
        {6913, ControlKind::Static, "", 7, 21, 386, 112},
        {6920, ControlKind::Static, caution, 7, 137, 386, 18},
    };
    return t;
}

ui::DialogTemplate optionsTemplate(bool annotations) {
    ui::DialogTemplate t;
    t.caption = annotations ? "Annotation Import Options" : "Designation Import Options";
    t.width = 290;
    // The height follows the bottom buttons: 91 + 14 + 7 = 112 for annotations, and 105 + 14 + 7 =
    // 126 for designations, whose type list needs a taller row.
    t.height = annotations ? 112 : 126;
    // Of the radio buttons, the first alone adds kGroup, and the control after the last one
    // carries it as well, which closes the group.
    const std::uint32_t radio = ui::style::kTabStop;
    if (annotations) {
        // The radio buttons stand in the order of the modes: 0 fills in missing issues, 1 appends,
        // 2 replaces. Their ids do not follow that order (6919, 6917, 6918), so keep the position
        // when editing the rows.
        t.controls = {
            {6916, ControlKind::CheckBox, "Discard incoming annotation notes", 7, 7, 276, 10,
             ui::style::kTabStop},
            {6919, ControlKind::RadioButton,
             "If incoming annotations do not have issues, assign the issues I select.", 7, 24, 276, 10,
             radio | ui::style::kGroup},
            {6917, ControlKind::RadioButton, "Append all incoming issues with the issues I select.", 7, 38,
             276, 10, radio},
            {6918, ControlKind::RadioButton, "Replace all incoming issues with the issues I select.", 7, 52,
             276, 10, radio},
            {1507, ControlKind::Button, "Select Issues...", 7, 70, 80, 14,
             ui::style::kTabStop | ui::style::kGroup},
            {ui::IDOK, ControlKind::Button, "OK", 179, 91, 50, 14,
             ui::style::kTabStop | ui::style::kDefaultButton},
            {ui::IDCANCEL, ControlKind::Button, "Cancel", 233, 91, 50, 14, ui::style::kTabStop},
        };
    } else {
        // Button 1507 has the same id as in the annotation template although its caption differs,
        // so one constant, kIdChoose, covers both dialogs. The type list 6927 exists in this
        // template alone.
        t.controls = {
            {6916, ControlKind::CheckBox, "Discard incoming designation notes", 7, 7, 276, 10,
             ui::style::kTabStop},
            {6919, ControlKind::RadioButton,
             "If incoming designations do not have a designation type, assign the type I select.", 7, 24, 276,
             10, radio | ui::style::kGroup},
            // Keeps mode 1 (append) out of reach: a designation has one type.
            {6930, ControlKind::RadioButton, "", 7, 38, 276, 10, ui::style::kHidden | ui::style::kDisabled},
            {6918, ControlKind::RadioButton, "Replace all incoming designation types with the type I select.",
             7, 52, 276, 10, radio},
            {-1, ControlKind::Static, "Designation &type:", 7, 72, 70, 8, ui::style::kGroup},
            {6927, ControlKind::ComboBox, "", 80, 70, 120, 100,
             ui::style::kTabStop | ui::style::kComboDropDownList},
            {1507, ControlKind::Button, "Manage Types...", 206, 69, 77, 14, ui::style::kTabStop},
            {ui::IDOK, ControlKind::Button, "OK", 179, 105, 50, 14,
             ui::style::kTabStop | ui::style::kDefaultButton},
            {ui::IDCANCEL, ControlKind::Button, "Cancel", 233, 105, 50, 14, ui::style::kTabStop},
        };
    }
    return t;
}

}  // namespace

void EnsureDesignationResources() {
    // The initialiser of a local static runs once, even if several threads arrive together, so
    // each constructor can call this without checking first.
    static const bool done = [] {
        EnsureImporaResources();
        // The numbers are those headerStrings returns for the page templates. String 8 is the
        // subtitle of both file pages; template 403, for example, shows 12 over 8.
        const std::pair<int, const char*> strings[] = {
            {7, "Transcript Designations File"},
            {8, "Select the file to import"},
            {9, "Transcript Designations File Review"},
            {10, "Review the designations you are adding to your case"},
            {11, "Transcript Annotations File Review"},
            {12, "Transcript Annotations File"},
            {13, "Review the annotations you are adding to your case"},
        };
        for (const auto& [id, text] : strings) ui::res::addString(id, text);
        // The captions of the four pages repeat header titles 12, 7, 9 and 11, so renaming a page
        // means changing both texts.
        ui::res::addDialog(IDD_ANNOTATIONS_FILE, filePageTemplate("Transcript Annotations File"));
        ui::res::addDialog(IDD_DESIGNATIONS_FILE, filePageTemplate("Transcript Designations File"));
        ui::res::addDialog(
            IDD_DESIGNATIONS_REVIEW,
            reviewPageTemplate("Transcript Designations File Review",
                               "CAUTION: Changes cannot be undone after clicking Finish. After batch "
                               "import, designations must be modifed one at a time."));
        ui::res::addDialog(
            IDD_ANNOTATIONS_REVIEW,
            reviewPageTemplate("Transcript Annotations File Review",
                               "CAUTION: Changes cannot be undone after clicking Finish. After batch "
                               "import, annotations must be modifed one at a time."));
        // The flag has to agree with the number: the wizard opens 400 when it imports annotations
        // and 1509 when it imports designations.
        ui::res::addDialog(IDD_ANNOTATION_OPTIONS, optionsTemplate(true));
        ui::res::addDialog(IDD_DESIGNATION_OPTIONS, optionsTemplate(false));
        return true;
    }();
    (void)done;
}

}  // namespace impora
