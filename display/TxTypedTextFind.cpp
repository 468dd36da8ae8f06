#include "display/TxTypedTextFind.h"

#include <algorithm>
#include <string>

#include "transcript/container/TXFile.h"

std::vector<CTranscriptRange> FindTypedText(CTXFile& file, const CTypedTextFinder& finder) {
    if (finder.Text().empty()) return {};
    // The numbered lines one after another, each ended by a line feed, with where each starts.
    struct Line {
        std::size_t offset;
        unsigned page;
        unsigned number;
    };
    std::string all;
    std::vector<Line> lines;
    const unsigned pages = file.GetPageCount();
    for (unsigned pageIndex = 0; pageIndex < pages; ++pageIndex) {
        CTranscriptPage* page = file.GetPage(pageIndex);
        if (page == nullptr) continue;
        for (const CNumberedLine* line = page->GetFirstLine(); line != nullptr; line = line->GetNext()) {
            lines.push_back({all.size(), pageIndex, static_cast<unsigned>(line->GetLineNumber())});
            all += line->GetText();
            all += '\n';
        }
        file.ReleasePage(page);
    }
    // The point of an offset of `all`. A hit's end lies one past its last character, on the line
    // of that character; a position the point cannot hold stands at the line's end.
    auto pointAt = [&lines](std::size_t offset, bool end) {
        const std::size_t key = end ? offset - 1 : offset;
        auto it = std::upper_bound(lines.begin(), lines.end(), key,
                                   [](std::size_t k, const Line& l) { return k < l.offset; });
        const Line& line = *(it - 1);
        const std::size_t column = std::min<std::size_t>(offset - line.offset, end ? 255 : 254);
        return CTranscriptPoint(line.page, line.number, static_cast<unsigned>(column));
    };
    std::vector<CTranscriptRange> ranges;
    for (const CTypedTextFinder::Span& hit : finder.FindAll(all))
        ranges.emplace_back(pointAt(hit.start, false), pointAt(hit.end, true));
    return ranges;
}
