#pragma once
#include <filesystem>

namespace seedgen {

// Writes the seeds of the plain-text import target into <corpus>/ascii_import/: transcripts made
// by the import's text generator in its layouts, and a start-points file.
void asciiImportSeeds(const std::filesystem::path& corpus);
// Writes the seeds of the Sanction options target into <corpus>/sanction_options/: database
// rows as text under StartPage and LinesPerPage values from the usual to the extremes.
void sanctionOptionsSeeds(const std::filesystem::path& corpus);

}  // namespace seedgen
