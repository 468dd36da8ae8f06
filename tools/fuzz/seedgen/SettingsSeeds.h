#pragma once
#include <filesystem>

namespace seedgen {

// Seeds of the desktop's and the user's settings files: application lists with the desktop
// entry they name (after the installer's seeds, whose mimeapps.list one of them takes), INI
// profiles written by the profile writer, and log-level files.
void settingsSeeds(const std::filesystem::path& corpus, const std::filesystem::path& scratch);

}  // namespace seedgen
