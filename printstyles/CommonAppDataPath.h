#pragma once
#include <string>

// The program's common application-data folder, ending with a separator; shared files such as
// the sample errata sheet and witness certificate are found below it.
std::string GetCommonAppDataPath();
