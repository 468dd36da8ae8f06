#include "shell/kit/controls/ReadOnlyDialog.h"

#include <algorithm>
#include <string>

#include "platform/ui/Dialog.h"

void MakeDialogReadOnly(plat::ui::Dialog& dialog, const std::vector<int>& keep) {
    for (plat::ui::Control& control : dialog.children()) {
        const int id = control.id();
        if (id == 2 || id == 9 || std::find(keep.begin(), keep.end(), id) != keep.end()) continue;
        if (control.kind() == plat::ui::ControlKind::Static) {
            std::string text = control.text();
            text.erase(std::remove(text.begin(), text.end(), '&'), text.end());
            control.setText(text);
            continue;
        }
        // Disabling a combo box disables its edit part with it. A field's value stays readable;
        // a push button looks unavailable.
        control.enable(false);
        if (control.kind() != plat::ui::ControlKind::Button) control.setReadableWhenDisabled();
    }
    dialog.setText(dialog.text() + " (Read-Only)");
}
