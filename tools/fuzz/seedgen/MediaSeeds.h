#pragma once
#include <filesystem>

namespace seedgen {

// Writes the seeds of the media seek target into <corpus>/media_seek_place/: short MPEG program
// stream clips made by the media test support's encoder (a key frame every 12 frames, and one
// key frame only), one cut short, and an ASF clip.
void mediaSeeds(const std::filesystem::path& corpus, const std::filesystem::path& scratch);

}  // namespace seedgen
