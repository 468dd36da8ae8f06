#pragma once
#include <filesystem>

namespace seedgen {

// Writes the seeds of the load-file target into <corpus>/load_file/: load files of the
// built-in types written by the tests' load-file writer.
void loadFileSeeds(const std::filesystem::path& corpus);

}  // namespace seedgen
