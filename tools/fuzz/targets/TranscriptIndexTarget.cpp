// A transcript's pages through the transcript word indexer, as the word-index build reads them:
// every word it records lies on a line it recorded, and the speeches cover those lines in order.
#include <set>
#include <string>

#include "search/indexers/PtxFileIndexerQXM.h"
#include "tools/fuzz/targets/FuzzTargets.h"
#include "tools/fuzz/targets/FuzzWorkspace.h"

namespace fuzz {

void fuzzTranscriptIndex(const std::uint8_t* data, std::size_t size) {
    Workspace workspace;
    const std::string path = workspace.writeInput("input.ptx", data, size);
    CPtxFileIndexerQXM indexer(nullptr);
    const ESCResult result = indexer.IndexLines(nullptr, path);
    if (result != ESCR_SUCCESS) {
        FUZZ_CHECK(result == ESCR_FILE_OPEN_FAILED || result == ESCR_FILE_CLOSE_FAILED);
        indexer.CloseFile();
        return;
    }
    const std::vector<std::uint32_t>& lines = *indexer.GetLines();
    const std::set<std::uint32_t> linePoints(lines.begin(), lines.end());
    for (const auto& [word, locators] : *indexer.GetWords()) {
        FUZZ_CHECK(!word.text.empty());
        FUZZ_CHECK(!locators.empty());
        for (const CWordLocator& locator : locators) {
            FUZZ_CHECK(linePoints.count(locator.location & ~0xFFu) == 1);
        }
    }
    const std::vector<CSpeechLocator>& speeches = *indexer.GetSpeeches();
    FUZZ_CHECK(speeches.size() <= lines.size());
    for (std::size_t i = 0; i < speeches.size(); ++i) {
        FUZZ_CHECK(speeches[i].start <= speeches[i].end);
        FUZZ_CHECK(linePoints.count(speeches[i].start) == 1);
    }
    indexer.CloseFile();
}

}  // namespace fuzz
