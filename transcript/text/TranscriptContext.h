#pragma once
#include "transcript/text/TranscriptPoint.h"

class CTXFile;

// Context around a search hit, for the hit list and the word-index tooltip. The points are in
// index form; on return the start point is widened backward and the end point forward, and
// the line counts tell how many physical lines were added on each side.

// A fixed number of physical lines around the hit: half before, the rest after (one fewer
// with `odd`), stopping at the ends of the transcript. Always true.
bool GetContextByLines(CTXFile& file, CTranscriptPoint& start, CTranscriptPoint& end, int& linesBefore,
                       int& linesAfter, int lineCount, bool odd);

// The preview of a hit by lines: `lineCount` lines in all with the hit's own line, lineCount / 2
// after it and the rest before it, stopping at the ends of the transcript. Always true.
bool GetPreviewRangeByLines(CTXFile& file, CTranscriptPoint& start, CTranscriptPoint& end, int& linesBefore,
                            int& linesAfter, int lineCount);

// Whole question-and-answer exchanges around the hit: the lines grow on both sides until they
// hold `exchanges` complete exchanges, until `lineLimit` lines (with `useLimit`), or until both
// ends of the transcript are reached. The start point ends at position 0 of its line, the end
// point at the end of its line. False when the hit's pages cannot be read.
bool GetContextByExchanges(CTXFile& file, CTranscriptPoint& start, CTranscriptPoint& end, int& linesBefore,
                           int& linesAfter, int exchanges, int lineLimit, bool useLimit);
