#pragma once
#include <filesystem>

namespace seedgen {

// Writes the seeds of the reader targets added after the first set into <corpus>/<target>/,
// using the scratch folder for the files our writers make on the way.
void readerSeeds(const std::filesystem::path& corpus, const std::filesystem::path& scratch);

}  // namespace seedgen
