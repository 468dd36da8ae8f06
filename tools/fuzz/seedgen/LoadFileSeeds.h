#pragma once
#include <filesystem>

namespace seedgen {

// Writes the seeds of the load-file target into <corpus>/load_file/ (load files of the built-in
// types written by the tests' load-file writer) and those of the description target into
// <corpus>/load_file_description/ (descriptions written by the tests' description writer).
void loadFileSeeds(const std::filesystem::path& corpus);

}  // namespace seedgen
