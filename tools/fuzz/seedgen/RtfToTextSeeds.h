#pragma once
#include <filesystem>

namespace seedgen {

// Writes the seeds of the RTF-to-text target into <corpus>/rtf_to_text/: a transcript saved by
// the transcript RTF writer (made in `scratch`) and small documents of the layout's cases.
void rtfToTextSeeds(const std::filesystem::path& corpus, const std::filesystem::path& scratch);

}  // namespace seedgen
