// The OCR indexer: an OCR XML file read through the image word loop.
#include <cstdint>
#include <string>

#include "platform/text/CharClass.h"
#include "search/indexers/OcrFileIndexer.h"
#include "tools/fuzz/targets/FuzzTargets.h"
#include "tools/fuzz/targets/FuzzWorkspace.h"

namespace fuzz {

void fuzzOcrWords(const std::uint8_t* data, std::size_t size) {
    Workspace workspace;
    const std::string path = workspace.writeInput("ocr.xml", data, size);
    COcrFileIndexer indexer;
    const ESCResult result = indexer.IndexWords(nullptr, path);
    FUZZ_CHECK(result == ESCR_SUCCESS || result == ESCR_FILE_OPEN_FAILED);
    if (result != ESCR_SUCCESS) {
        FUZZ_CHECK(indexer.GetWords()->empty());
        return;
    }

    // Index words: lower-case letters and digits, at most 256 of them, each with a location.
    for (const auto& [word, locators] : *indexer.GetWords()) {
        FUZZ_CHECK(!word.text.empty() && word.text.size() <= CFileIndexer::kMaxPieceLength);
        for (char c : word.text) FUZZ_CHECK(plat::text::isWideAlphaNumeric(c) && plat::text::toLower(c) == c);
        FUZZ_CHECK(!locators.empty());
        for (const CWordLocator& locator : locators) FUZZ_CHECK(locator.page >= 1);
    }

    // One speech of kind 8 and one line point per page with words, in page order.
    const auto& speeches = *indexer.GetSpeeches();
    const auto& lines = *indexer.GetLines();
    FUZZ_CHECK(speeches.size() == lines.size());
    for (std::size_t i = 0; i < speeches.size(); ++i) {
        FUZZ_CHECK(speeches[i].kind == 8);
        FUZZ_CHECK(speeches[i].start == (lines[i] & 0xFFFF0000u));
        FUZZ_CHECK((lines[i] & 0xFFFFu) == 0x100u);
        FUZZ_CHECK(speeches[i].end > speeches[i].start);
        if (i > 0) FUZZ_CHECK(lines[i] > lines[i - 1]);
    }
    FUZZ_CHECK(indexer.GetPageLines()->empty());
}

}  // namespace fuzz
