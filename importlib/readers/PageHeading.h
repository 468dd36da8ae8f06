#pragma once
#include <string_view>

// A line that reads nothing but "Page N" or "Page N of M" (any letter case, blanks around and
// between the words): its number N, from 1, and the width of the blanks before it (a tab one
// column, as the tokenizer counts it). False for any other line.
bool ReadPageHeading(std::string_view line, int& number, int& indent);

// The look of the "Page N" heading that opens each page of a transcript paged by such headings
// rather than by line numbers: its column, and whether a blank line follows it. The first page
// that opens with a heading sets it; a later line is such a heading only when it reads "Page N"
// at that column (give or take two, as a centred number of more digits moves) and, when the first
// heading had a blank line after it, has one too. So a line of testimony that reads "Page 4" at
// the text's margin, or with text right below it, stays a line of testimony.
struct SPageHeadingLook {
    int indent = -1;
    bool blankAfter = false;

    bool Known() const { return indent >= 0; }
    void Set(int headingIndent, bool nextBlank) {
        indent = headingIndent;
        blankAfter = nextBlank;
    }
    // `nextBlank`: the line after it is blank, or there is none.
    bool Matches(int headingIndent, bool nextBlank) const {
        return Known() && headingIndent >= indent - 2 && headingIndent <= indent + 2 &&
               (!blankAfter || nextBlank);
    }
};
