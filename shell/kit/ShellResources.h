#pragma once

// Dialog and animation resources of the shell's shared dialogs.
constexpr int IDD_LONG_PROCESS = 752;
constexpr int IDR_LONG_PROCESS_AVI = 754;
constexpr int IDD_CONFIRM_FILE_REPLACE = 755;
constexpr int IDD_PROGRESS_CANCEL = 676;
constexpr int IDD_PROGRESS = 1563;

// Registers the resources above with the window layer; safe to call more than once.
void RegisterShellResources();
