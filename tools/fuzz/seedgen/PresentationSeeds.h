#pragma once
#include <filesystem>

namespace seedgen {

// Writes the seeds of the presentation target into <corpus>/presentation/: decks made by the
// presentation writer, empty, with two clip slides, and opened and appended to.
void presentationSeeds(const std::filesystem::path& corpus);

}  // namespace seedgen
