#pragma once
#include <vector>

#include "foundation/text/TypedTextFind.h"
#include "transcript/text/TranscriptRange.h"

class CTXFile;

// Every hit of the typed text in the transcript's numbered lines, in reading order, as ranges
// of page indexes: the start point at the hit's first character, the end point one past its
// last (a hit may run on over a line's or a page's end). Positions past the point's reach
// (254) stand at the end of the line.
std::vector<CTranscriptRange> FindTypedText(CTXFile& file, const CTypedTextFinder& finder);
