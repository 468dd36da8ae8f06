#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/text/WordBoundary.h"

namespace {

// The boundaries of a text written as a mask: '|' before each position that is a boundary.
std::string Boundaries(const std::string& text) {
    std::string out;
    for (std::size_t p = 0; p <= text.size(); ++p) {
        if (IsWordBoundary(text, p)) out += '|';
        if (p < text.size()) out += text[p];
    }
    return out;
}

}  // namespace

TEST(WordBoundary, FollowsTheIndexersWords) {
    struct Case {
        const char* text;
        const char* expected;
    } cases[] = {
        // Marks inside a word keep it whole; a mark that ends it is no part of it.
        {"3:10 p.m.", "|3:10| |p.m|.|"},
        {"April 10, 2023", "|April| |10|,| |2023|"},
        {"04/10/2023", "|04/10/2023|"},
        {"twenty-six", "|twenty-six|"},
        {"O'Brien's", "|O'Brien's|"},
        {"a@b.com", "|a@b.com|"},
        {"50%", "|50%|"},
        {"3.5%", "|3.5|%|"},
        {"3(a)", "|3(a)|"},
        // Leading punctuation is not part of the word the index keeps.
        {"$39,347.20", "|$|39,347.20|"},
        {"#12", "|#|12|"},
        {"(see)", "|(|see|)|"},
        {"\xA7 12", "|\xA7| |12|"},
        // Punctuation between words of one run.
        {"end,,then", "|end|,|,|then|"},
        {"", "|"},
    };
    for (const Case& c : cases) EXPECT_EQ(Boundaries(c.text), c.expected) << c.text;
}

TEST(WordBoundary, ReadsOnlyTheRunAroundThePosition) {
    // The same run gives the same boundaries wherever it stands, also after a word that a mark
    // ended without a blank.
    const std::string text = "Paid $39,347.20 on 04/10/2023 at 3:10 p.m.";
    EXPECT_TRUE(IsWordBoundary(text, text.find("39,")));
    EXPECT_FALSE(IsWordBoundary(text, text.find("347")));
    EXPECT_FALSE(IsWordBoundary(text, text.find("10/")));
    EXPECT_FALSE(IsWordBoundary(text, text.find(":10") + 1));
    EXPECT_TRUE(IsWordBoundary(text, text.size()));
    EXPECT_TRUE(IsWordBoundary(text, text.size() + 5));
    // A word far longer than the scanner's usual buffer is still one word.
    const std::string longWord(600, 'x');
    EXPECT_FALSE(IsWordBoundary(longWord, 300));
    EXPECT_TRUE(IsWordBoundary(longWord, 600));
}

TEST(WordBoundary, ManyPositionsOfOneTextGiveTheSameAnswers) {
    const std::string text = "Q. Mr. O'Brien's bill: $39,347.20 (3(a)) on 04/10/2023,,at 3:10 p.m.\nA. Yes.";
    CWordBoundaries forward(text);
    for (std::size_t p = 0; p <= text.size(); ++p)
        EXPECT_EQ(forward.IsBoundary(p), IsWordBoundary(text, p)) << p;
    // Asked out of order, back and forth between runs.
    CWordBoundaries jumping(text);
    for (std::size_t p = text.size() + 1; p-- > 0;) {
        EXPECT_EQ(jumping.IsBoundary(p), IsWordBoundary(text, p)) << p;
        EXPECT_EQ(jumping.IsBoundary(text.size() - p), IsWordBoundary(text, text.size() - p)) << p;
    }
}
