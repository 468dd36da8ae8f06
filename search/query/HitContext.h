#pragma once
#include <cstdint>

#include "search/ESCResult.h"

class IDocPageIndex;
class IDocVTPageIndex;

// The context range of a hit: the stretch of its document shown around it.
namespace HitContext {

// A transcript hit: `contextLines` whole lines around the hit line, the first step going up.
// start and end come in as the hit line's first and last character and keep what was set
// when a step fails. 28 without a page index; Find's and GetRow's failures pass through.
ESCResult TranscriptLines(IDocPageIndex* pages, std::uint32_t point, std::uint32_t contextLines,
                          std::uint32_t& start, std::uint32_t& end);

// A native document's hit: its line and `moreLines` lines more, the first step going down; start
// and end are the character offsets of the first and last line. The hit's line is looked up as
// page << 16 | the low half of the second point.
ESCResult DocumentLines(IDocVTPageIndex* lines, std::uint16_t page, std::uint32_t secondPoint,
                        std::uint32_t moreLines, std::uint32_t& start, std::uint32_t& end);

}  // namespace HitContext
