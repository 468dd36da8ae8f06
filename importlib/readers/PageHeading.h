#pragma once
#include <string>
#include <string_view>

// Where a "Page N" heading stands on its line, in columns (a tab one column, as the tokenizer
// counts it): the blanks before it and its text, from "Page" to its last character.
struct SPageHeadingSpan {
    int indent = 0;
    int width = 0;

    int End() const { return indent + width; }
};

// A line that reads nothing but "Page N" or "Page N of M" (any letter case, blanks around and
// between the words): its number N, from 1, and where it stands. False for any other line.
bool ReadPageHeading(std::string_view line, int& number, SPageHeadingSpan& span);

// The look of the "Page N" heading that opens each page of a transcript paged by such headings
// rather than by line numbers: where it stands, and whether a blank line follows it. The first page
// that opens with a heading sets it; a later line is such a heading only when it reads "Page N"
// in that place and, when the first heading had a blank line after it, has one too. So a line of
// testimony that reads "Page 4" at the text's margin, or with text right below it, stays a line of
// testimony.
struct SPageHeadingLook {
    SPageHeadingSpan span;
    bool known = false;
    bool blankAfter = false;

    bool Known() const { return known; }
    void Set(const SPageHeadingSpan& heading, bool nextBlank) {
        span = heading;
        known = true;
        blankAfter = nextBlank;
    }
    // `nextBlank`: the line after it is blank, or there is none.
    bool Matches(const SPageHeadingSpan& heading, bool nextBlank) const;
};

// What the layout analysis says of headings whose numbers do not follow: "Page `printed`" comes
// after "Page `after`".
std::string PageHeadingsOutOfSequence(int printed, int after);
