#pragma once
#include <string>

// The length of the speaker label ("MR. McDONALD:") at the start of a line's text, counted from
// `textStart` up to and including the colon; 0 when there is none or `textStart` is 0 (the line
// layout's mark for a line without text).
int GetSpeakerLabelLength(const std::string& lineText, int textStart);

// True for null, empty, or only blanks and line feeds.
bool IsBlankText(const char* text);
