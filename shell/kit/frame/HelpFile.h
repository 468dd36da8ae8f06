#pragma once
#include <string>

// The program's help file: start-up sets it, the help commands open it.
inline constexpr const char* kHelpFileName = "DEZU_ZID_ODIZUZA.DER";
void SetHelpFilePath(const std::string& path);
// Empty until start-up has set it.
const std::string& GetHelpFilePath();
