#pragma once
#include <filesystem>

namespace seedgen {

// Writes the seeds of the Jet file target into <corpus>/jet_file/: databases made by our Jet
// writer, and damaged copies of them, using the scratch folder for the files on the way.
void jetSeeds(const std::filesystem::path& corpus, const std::filesystem::path& scratch);

}  // namespace seedgen
