#pragma once
#include "importlib/readers/TxTokenizer.h"

// The structure recogniser as the pre-parser sees it: physical lines of the page being emitted,
// and the end of each page.
class CTxStructureParser {
public:
    virtual ~CTxStructureParser() = default;
    // One physical line: its transcript line number, its tokens, the index of the first text
    // token and its indent. False when the line was not taken.
    virtual bool FeedLine(int lineNumber, const STxToken* tokens, int count, int firstText, int indent) = 0;
    // The page with this index is complete.
    virtual void EndPage(int pageIndex) = 0;
};
