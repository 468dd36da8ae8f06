#pragma once

// Texts of the import's messages used by the window-free readers (the dialogs carry the same
// texts as resources under the same numbers).
inline constexpr const char* kImportStr3310 = "On the first page:";
inline constexpr const char* kImportStr3311 = "On the page immediately after the page numbered %1:";
inline constexpr const char* kImportStr3312 = "Error occurred during import.";
inline constexpr const char* kImportStr3313 = "Processing transcript file: %1";
inline constexpr const char* kImportStr3314 =
    "Only %1 numbered lines found with the same indenting.  Was expecting at least %2 numbered lines.";
inline constexpr const char* kImportStr3315 = "None of the %1 line(s) on this page are numbered.";
inline constexpr const char* kImportStr3316 =
    "Page has %1 numbered lines.  At least %2 numbered lines were expected.";
inline constexpr const char* kImportStr3317 =
    "Page has %1 numbered lines.  Only %2 numbered lines were expected.";
inline constexpr const char* kImportStr3318 = "No page number found.";
inline constexpr const char* kImportStr3319 = "Line number %1 found when %2 was expected.";
inline constexpr const char* kImportStr3320 = "Page number %1 found when %2 was expected.";
