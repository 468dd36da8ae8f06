// A video file as the media player's seek reads it to find the key frame at or before a place:
// whatever the file holds, the answer comes within its bounds and is never after the place.
#include <cstdint>

#include "clipcutter/cut/ClipCut.h"
#include "tools/fuzz/targets/FuzzTargets.h"
#include "tools/fuzz/targets/FuzzWorkspace.h"

namespace fuzz {

void fuzzMediaSeekPlace(const std::uint8_t* data, std::size_t size) {
    Workspace workspace;
    const std::string path = workspace.writeInput("deposition.mpg", data, size);
    for (const std::int64_t ms : {0LL, 700LL, 2000LL, 12000LL, 3600000LL})
        FUZZ_CHECK(plat::media::seekPlace(path, ms) <= ms);
}

}  // namespace fuzz
