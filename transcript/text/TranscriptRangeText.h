#pragma once
#include <optional>
#include <string>
#include <vector>

#include "transcript/text/TranscriptRange.h"

class CTXFile;

// The text of transcript ranges. Points and page arguments are in index form (the page part
// is a page index) unless a function says otherwise.

// A point carrying the page number of `pageIndex`, for display and storage.
void PointFromPageIndex(const CTXFile& file, CTranscriptPoint& point, unsigned pageIndex, unsigned line,
                        unsigned position);
// The same point with its page index replaced by that page's number.
void PagePointFromIndexPoint(const CTXFile& file, CTranscriptPoint& point, CTranscriptPoint indexPoint);

// One string per numbered line of the range, appended to `lines`. A non-empty `prefixFormat`
// is a printf format given the page number (unsigned) and the line number (int), and its
// result is put before each line's text. A page that cannot be read is logged and ends the
// list where it is.
void GetText(CTXFile& file, const CTranscriptRange& range, std::vector<std::string>& lines,
             const char* prefixFormat);
// GetText over whole lines, from the start of the first to the end of the last.
void GetLineRangeText(CTXFile& file, unsigned startPage, unsigned startLine, unsigned endPage,
                      unsigned endLine, std::vector<std::string>& lines, const char* prefixFormat);

// The range as one string. Lines are joined with CR LF when `keepBreaks` is set, otherwise
// with a blank (nothing after a hyphen or blank, so that a hyphenated word is joined). The end
// position is included. With `wholeWords` both ends widen to whole words and blanks are
// trimmed. Empty when the start page or line does not exist.
void RangeToString(CTXFile& file, std::string& out, unsigned startPage, unsigned startLine,
                   unsigned startPosition, unsigned endPage, unsigned endLine, unsigned endPosition,
                   bool wholeWords, bool keepBreaks);

// The range as clipboard text, lines ended by `endOfLine`; with `numbers` each page starts with
// its page number at column 78 and each line with its two-column line number. Nullopt when
// the end lies on a page before the start, or when memory runs out.
std::optional<std::string> BuildRangeText(CTXFile& file, CTranscriptPoint start, CTranscriptPoint end,
                                          bool numbers, const std::string& endOfLine);
