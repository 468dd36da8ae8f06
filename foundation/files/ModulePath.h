#pragma once
#include <string>

// The file of the module (program or shared library) that holds this code.
std::string GetModuleFilePath();
