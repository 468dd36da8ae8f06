#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "transcript/text/TranscriptRange.h"

// Rules of transcript painting that printing reuses: page lists, the speaker-label test, the
// speaker exclusion list and the bolding of a line.

// Whether `page` is in the page list: empty accepts every page; "a-b" the pages between a and
// b (swapped when b is smaller), "a-" page a and later, "-b" pages up to b; otherwise numbers
// separated by commas (or one number).
bool IsPageInRangeText(const std::string& list, int page);

// The line's text from `start`, trailing white space removed, holds ": " at an index above 4.
bool IsSpeakerLabelText(const std::string& text, std::size_t start);

// The text after its first ":" with trailing blanks removed contains an entry of the list.
// The viewer passes an empty list.
bool IsSpeakerExcluded(const std::string& text, const std::vector<std::string>& exclusions);

// How a line is bolded: wholly, or its first `prefix` characters (the Q./A. designation).
struct STxLineBolding {
    bool whole = false;
    std::size_t prefix = 0;
    bool operator==(const STxLineBolding&) const = default;
};
// Bold modes: 0 question lines, 1 answer lines, 2 every line, 3 none, 4 question and answer
// lines, 5 the question designation, 6 the answer designation, 7 both designations. A speaker
// line is wholly bold when speaker bolding is on and speaker-only is off. `flags` are the line
// flags (TXLINE_*).
STxLineBolding GetLineBolding(int mode, int flags, const std::string& text, bool speakerBolding,
                              bool speakerOnly);

// Where a signature sits on its page: its line and column and the line the seal follows. A
// placed signature keeps its own (the seal line not above line 6); one without a placement goes
// on the default page at the page's highest line number minus 5, column 37, seal line 6.
struct STxSignatureSpot {
    int line = 0;
    int column = 0;
    int sealLine = 6;
};
STxSignatureSpot GetSignatureSpot(bool placed, int placedLine, int placedColumn, int highestLineNumber);

// The drawing positions of a signature and the seal. `bottom` is the y of the bottom of the
// signature's line, `lineHeight` H, `fontHeight` F (the text height of the painting font),
// `multiRow` whether the line has several rows, `breakAfterColumn` whether its first line
// break lies beyond the column, `ruled` whether its text holds "-------", `left` the text's x.
struct STxSignatureDraw {
    int x = 0;
    int imageY = 0;
    int sealX = 0;
    int sealY = 0;
    bool operator==(const STxSignatureDraw&) const = default;
};
STxSignatureDraw GetSignatureDraw(const STxSignatureSpot& spot, bool placed, int bottom, int lineHeight,
                                  int fontHeight, int charWidth, int left, bool multiRow,
                                  bool breakAfterColumn, bool ruled, int bitmapWidth);

// The columns [first, end) of one display row that a selection covers: the row holds the
// positions rowStart..rowEnd of line `lineNumber` on page index `pageIndex`. None when the row
// has no selected character.
std::optional<std::pair<int, int>> SelectedRowColumns(const CTranscriptRange& range, int pageIndex,
                                                      int lineNumber, int rowStart, int rowEnd);
