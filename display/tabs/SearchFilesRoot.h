#pragma once
#include <string>

// The folder that holds the word indexes of a bundle's content items (each item's index goes
// into a folder of its own beneath it). It is private to the user and never inside the bundle:
// an index holds the whole vocabulary of its transcript, protected ones included, and a bundle
// may lie on a shared or read-only drive. The folder is
// $XDG_CACHE_HOME/tessaly/SearchFiles/<digest of the bundle folder>, mode 0700, made on demand.
// Empty when it cannot be made.
std::string GetSearchFilesRoot(const std::string& bundleFolder);

// The root for the bundle the bundle manager has open: what every content window's
// GetSearchFilesFolder answers.
std::string GetCurrentSearchFilesFolder();
