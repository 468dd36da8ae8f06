#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace testsupport {

// Where the play that reached a picture started: the pictures a window received (their starts,
// in the order received) are walked back from the first one at or after `reached`, as long as each
// is at most `maxStep` before the next. A picture the back end shows once on its way to a place
// (the key frame before the place, or the media's first picture before a pending seek) stands
// further apart and is not part of the play. -1 when no picture reached it.
inline std::int64_t playedRunStart(const std::vector<std::int64_t>& pictures, std::int64_t reached,
                                   std::int64_t maxStep) {
    std::size_t at = 0;
    while (at < pictures.size() && pictures[at] < reached) ++at;
    if (at == pictures.size()) return -1;
    while (at > 0 && pictures[at - 1] < pictures[at] && pictures[at] - pictures[at - 1] <= maxStep) --at;
    return pictures[at];
}

}  // namespace testsupport
