#pragma once
#include <filesystem>

namespace seedgen {

// Writes the seeds of the index target into <corpus>/zpx_zpn/: ZPX indexes and ZPN lists made by
// the import tests' index writer for a short text of three pages.
void zpxZpnSeeds(const std::filesystem::path& corpus);

}  // namespace seedgen
