#pragma once
#include <string>
#include <utility>
#include <vector>

// The wizard library's string table. The window part registers it with the window layer's
// resources when the library starts; code without windows reads it here.
std::string WizardString(int id);
const std::vector<std::pair<int, const char*>>& WizardStringTable();
