#pragma once

// Registers the dialog templates of the import wizard's file-selection pages and dialogs
// with the window layer (once).
void EnsureImportWizardResources();

constexpr int IDD_FILE_SELECT_PAGE = 10798;
