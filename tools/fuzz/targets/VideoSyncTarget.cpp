// A transcript's video synchronisation file through the video document: whatever it holds, every
// answer of the document stays inside its locations and the walk along them ends.
#include <string>

#include "tools/fuzz/targets/FuzzTargets.h"
#include "tools/fuzz/targets/FuzzWorkspace.h"
#include "video/document/HistoricalVideoDocument.h"

namespace fuzz {

// Writes the input to a workspace file, opens it as a video document and checks the locations that
// result. The structural checks on order, page ranges and the walk run only when the open
// succeeds, while the lookups by page and line run either way, so they also meet a document whose
// open failed.
void fuzzVideoSync(const std::uint8_t* data, std::size_t size) {
    Workspace workspace;
    const std::string path = workspace.writeInput("video.xml", data, size);
    CHistoricalVideoDocument doc;
    const bool read = doc.Open(path);
    const auto& locations = doc.GetVideoLocations();
    const long count = static_cast<long>(locations.size());
    if (read) {
        FUZZ_CHECK(count >= 1);
        FUZZ_CHECK(locations.back().m_bEnd);
        const long sources = static_cast<long>(doc.GetVideoSources().size());
        for (long i = 0; i < count; ++i) {
            FUZZ_CHECK(locations[static_cast<std::size_t>(i)].m_nIndex == i);
            // The last location is the end entry, so its source index is left out of the bound.
            if (i + 1 < count) FUZZ_CHECK(locations[static_cast<std::size_t>(i)].m_nSourceIndex < sources);
        }
        for (const auto& [page, range] : doc.GetPageIndex()) {
            // Both ends of a range are inclusive and the end entry belongs to no page: with 4
            // locations, the highest index allowed is 2.
            FUZZ_CHECK(range.first >= 0 && range.first <= range.second && range.second < count - 1);
            FUZZ_CHECK(locations[static_cast<std::size_t>(range.first)].m_nPage == page);
        }
        // Following the locations reaches the end entry and stays there.
        const CVideoLocation* at = &doc.GetFirstVideoLocation();
        for (long steps = 0; !at->m_bEnd; ++steps) {
            // Turns a cycle into a failure instead of a hang: with 4 locations, a walk still short
            // of the end after 4 moves fails here.
            FUZZ_CHECK(steps < count);
            at = &doc.GetNextVideoLocation(*at);
        }
        FUZZ_CHECK(&doc.GetNextVideoLocation(*at) == at);
        for (auto& source : doc.GetVideoSources()) doc.GetVideoSourceEndLocation(source);
    }
    const long pages[] = {-1, 0, 1, 3, 12, 99, 100000};
    for (long page : pages) {
        for (long line : {-1L, 0L, 5L, 99L}) {
            const long index = doc.FindVideoLocationIndex(page, line);
            // With no locations the answer must be 0, which is then not a valid subscript.
            FUZZ_CHECK(index >= 0 && (count == 0 ? index == 0 : index < count));
            doc.GetVideoSource(doc.GetVideoLocation(page, line, 0));
        }
    }
}

}  // namespace fuzz
