#pragma once
#include <cstdint>
#include <map>

class CPtfData;

// Where the annotations read beside an imported text land on the transcript's pages.

// A .trn annotation file gives page numbers while the transcript counts pages from 0: every
// start and end page becomes its distance from `firstPage`, the first page's number. A value
// that would leave the 32-bit range stops at its end.
void ShiftTrnAnnotationPages(CPtfData& data, int firstPage);

// A Tvx package's annotations name absolute lines of its text; `lineMap` gives each converted
// line's page index << 8 | line number. An annotation end whose line the map lacks stays as it
// was.
void PlaceTvxAnnotationLines(CPtfData& data, const std::map<std::int32_t, std::int32_t>& lineMap);
