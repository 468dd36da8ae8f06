// The page-item reader: the decoded bytes of one transcript page.
#include <string>

#include "tools/fuzz/targets/FuzzTargets.h"
#include "transcript/container/TranscriptPage.h"

namespace fuzz {

// Parses the bytes into a page, stopping if none comes back, and classifies its lines before
// measuring and walking them. Both walks, by physical line and along the numbered lines, are held
// to the page's own physical line count.
void fuzzPageItem(const std::uint8_t* data, std::size_t size) {
    bool hasLineFlags = false;
    std::unique_ptr<CTranscriptPage> page = CTranscriptPage::FromItem(data, size, 0, 1, hasLineFlags);
    if (!page) return;
    page->ClassifyLines(0, !hasLineFlags);
    page->GetMaxLineLength();
    page->GetMaxLabelLength();
    page->GetPageFlags();
    std::string line;
    int offset = 0, lineNumber = 0, flags = 0;
    int physical = 0;
    // The loop stops at the first index refused, so physical ends as the number of lines read:
    // three lines leave it at 3.
    for (; page->GetPhysicalLine(physical, line, 64, offset, lineNumber, flags); ++physical)
        FUZZ_CHECK(line.size() < 64 && offset >= 0);
    FUZZ_CHECK(physical == page->GetPhysicalLineCount());
    for (const CNumberedLine* numbered = page->GetFirstLine(); numbered; numbered = numbered->GetNext()) {
        int count = 0, lastLineFeed = 0;
        if (page->CountPhysicalLinesBefore(numbered->GetLineNumber(), 1 << 20, count, &lastLineFeed))
            FUZZ_CHECK(count >= 0 && count <= page->GetPhysicalLineCount());
    }
}

}  // namespace fuzz
