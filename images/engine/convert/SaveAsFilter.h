#pragma once
#include <string>
#include <vector>

// A save-as filter in the file dialog's form ("<format> File (<patterns>)|<patterns>|"), one
// entry per distinct FreeImage format of the names, in their order; names FreeImage does not
// know are skipped. `firstExtensions` receives each entry's first extension.
std::string BuildSaveAsFilter(const std::vector<std::string>& names,
                              std::vector<std::string>& firstExtensions);

// An image file that is not JBIG2 (by its name).
bool IsNonJbig2ImageFile(const std::string& path);
