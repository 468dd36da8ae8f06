#pragma once

// Registers the dialog templates of the load-file pages and the mapping confirmation dialog
// with the window layer (once).
void EnsureLoadFilePageResources();

constexpr int IDD_LOADFILE_DELIM_PAGE = 4003;
constexpr int IDD_LOADFILE_MAP_PAGE = 4005;
constexpr int IDD_DATA_VALIDATION = 10807;
