#include "search/query/HitContext.h"

#include "search/locations/DocLocationIndex.h"

namespace HitContext {

namespace {

// Grows the run [first, last] around its start by turns, up and down alternately, until it
// has `wanted` counted lines or neither end can move.
void growRun(std::uint32_t& first, std::uint32_t& last, std::uint32_t lastIndex, std::uint32_t count,
             std::uint32_t wanted, bool up) {
    while (count < wanted) {
        if (up) {
            if (first > 0) {
                --first;
                ++count;
            } else if (last >= lastIndex) {
                break;
            }
        } else {
            if (last < lastIndex) {
                ++last;
                ++count;
            } else if (first == 0) {
                break;
            }
        }
        up = !up;
    }
}

}  // namespace

ESCResult TranscriptLines(IDocPageIndex* pages, std::uint32_t point, std::uint32_t contextLines,
                          std::uint32_t& start, std::uint32_t& end) {
    if (!pages) return ESCR_NO_LOCATION_INDEX;
    std::uint32_t ordinal = 0;
    if (const ESCResult found = pages->Find(point, ordinal); found != ESCR_SUCCESS) return found;
    std::uint32_t first = ordinal;
    std::uint32_t last = ordinal;
    growRun(first, last, pages->GetLastIndex(), 1, contextLines, true);
    if (const ESCResult r = pages->GetRow(first, start); r != ESCR_SUCCESS) return r;
    if (const ESCResult r = pages->GetRow(last, end); r != ESCR_SUCCESS) return r;
    return ESCR_SUCCESS;
}

ESCResult DocumentLines(IDocVTPageIndex* lines, std::uint16_t page, std::uint32_t secondPoint,
                        std::uint32_t moreLines, std::uint32_t& start, std::uint32_t& end) {
    if (!lines) return ESCR_NO_LOCATION_INDEX;
    std::uint32_t ordinal = 0;
    const std::uint32_t location = (std::uint32_t{page} << 16) | (secondPoint & 0xFFFF);
    if (const ESCResult found = lines->Find(location, ordinal); found != ESCR_SUCCESS) return found;
    std::uint32_t first = ordinal;
    std::uint32_t last = ordinal;
    growRun(first, last, lines->GetLastIndex(), 0, moreLines, false);
    SVTPageIndexRow row{};
    if (const ESCResult r = lines->GetRow(first, row); r != ESCR_SUCCESS) return r;
    start = row.textOffset;
    if (const ESCResult r = lines->GetRow(last, row); r != ESCR_SUCCESS) return r;
    end = row.textOffset;
    return ESCR_SUCCESS;
}

}  // namespace HitContext
