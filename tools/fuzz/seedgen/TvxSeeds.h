#pragma once
#include <filesystem>

namespace seedgen {

// Writes the seeds of the Tvx transcript XML target into <corpus>/tvx_xml/ and of the .trn
// target into <corpus>/trn/, made by the Tvx readers' test generator.
void tvxSeeds(const std::filesystem::path& corpus);

}  // namespace seedgen
