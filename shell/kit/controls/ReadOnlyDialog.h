#pragma once
#include <vector>

namespace plat::ui {
class Dialog;
}

// Turns a dialog into a read-only view: labels lose their mnemonics ("&"), every other control
// is disabled (an editable combo box with its edit part), Cancel (2), Help (9) and the ids in
// `keep` are left alone, and " (Read-Only)" is appended to the title.
void MakeDialogReadOnly(plat::ui::Dialog& dialog, const std::vector<int>& keep = {});
