#pragma once
#include <filesystem>

namespace seedgen {

// Writes the seeds of the transcript XML target into <corpus>/transcript_xml/: transcript and
// binder documents made by the XML reader's test generator.
void transcriptXmlSeeds(const std::filesystem::path& corpus);

}  // namespace seedgen
