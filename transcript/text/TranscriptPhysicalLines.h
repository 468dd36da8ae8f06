#pragma once
#include <cstddef>
#include <string>

class CTXFile;
class CTranscriptPage;

// Walking a transcript by physical lines (numbered lines split at their line feeds), as the
// transcript view and the search context do. `page` arguments are pages the caller holds
// from CTXFile::GetPage; a function that moves to another page releases the old one.

// Reads physical line `physicalIndex` of `page`; when the index lies outside that page, steps
// to the previous page (backward, taking its last line) or the next one (taking its first).
// False at the start of the transcript going backward, or when the next page does not exist.
bool GetAdjacentLineText(CTXFile& file, bool backward, CTranscriptPage*& page, unsigned& pageIndex,
                         int& physicalIndex, std::string& dest, std::size_t size, int& offset,
                         int& lineNumber);

// Reads the physical line `lineOffset` lines away from `physicalIndex` on page `pageIndex`,
// reaching at most into the previous or the next page; `pageIndexUsed` tells which page it
// came from. False when that page cannot be read or holds no such line.
bool GetLineTextAtOffset(CTXFile& file, unsigned pageIndex, int physicalIndex, int lineOffset,
                         std::string& dest, std::size_t size, int& offset, unsigned& pageIndexUsed,
                         int& lineFlags);

// Moves to the next physical line, crossing to the first line of the next page. False, with
// nothing changed, at the end of the transcript.
bool AdvancePhysicalLine(CTXFile& file, CTranscriptPage*& page, int& physicalIndex, unsigned& pageIndex);
// Moves to the previous physical line, crossing to the last line of the previous page. False,
// with nothing changed, at the start of the transcript.
bool RetreatPhysicalLine(CTXFile& file, CTranscriptPage*& page, int& physicalIndex, unsigned& pageIndex);
