/*
 * Checks, without a window or a fixture, the functions that choose what a painted transcript row
 * shows: whether its page is in a typed page list, what is bold, where the signature and seal go
 * and which columns are selected. The functions take their whole input as arguments and the tests
 * share no state, so they can run in any order. The larger rules are tables of cases run by one
 * loop, with the failing case streamed into the message; a new rule is mostly a new row.
 */
#include <gtest/gtest.h>

#include "display/TxPaintRules.h"
#include "transcript/container/NumberedLine.h"

// An empty list accepts the pages tried, a missing bound leaves that side open, and reversed
// bounds still name the same pages, so "10-5" takes 5 and 10 but not 4. Numbers are compared whole
// and not as text: "8" does not accept 18.
TEST(TxPaintRules, PageListsAcceptTheirPages) {
    struct Case {
        const char* list;
        int page;
        bool in;
    };
    const Case cases[] = {
        {"", 1, true},       {"", 999, true},      {"3-5", 2, false},    {"3-5", 3, true},   {"3-5", 5, true},
        {"3-5", 6, false},   {"10-5", 5, true},    {"10-5", 10, true},   {"10-5", 4, false}, {"7-", 6, false},
        {"7-", 7, true},     {"7-", 500, true},    {"-4", 1, true},      {"-4", 4, true},    {"-4", 5, false},
        {"1,3,10", 3, true}, {"1,3,10", 10, true}, {"1,3,10", 2, false}, {"8", 8, true},     {"8", 18, false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsPageInRangeText(c.list, c.page), c.in) << c.list << " " << c.page;
}

// The second argument is the index at which the text starts. A label needs a colon past index 4
// with a blank after it, so a colon that comes early in a line of ordinary text does not make a
// label.
TEST(TxPaintRules, SpeakerLabelNeedsAColonBlankBeyondIndexFour) {
    EXPECT_TRUE(IsSpeakerLabelText("MR. SMITH: Objection.", 0));
    EXPECT_TRUE(IsSpeakerLabelText("     MR. SMITH: Objection.", 5));
    EXPECT_FALSE(IsSpeakerLabelText("ABCD: yes", 0));        // index 4
    EXPECT_TRUE(IsSpeakerLabelText("ABCDE: yes", 0));        // index 5
    // Once the trailing blanks are gone the colon is the last character, and the blank that must
    // follow it is missing.
    EXPECT_FALSE(IsSpeakerLabelText("THE WITNESS:   ", 0));  // trailing blanks removed first
    // A start beyond the end of the text, here 10 in a text of 5 characters, gives false and is
    // not an error.
    EXPECT_FALSE(IsSpeakerLabelText("short", 10));
}

// Only what follows the colon is compared, so the speaker's own name does not exclude him, and a
// line without a colon is not excluded even when it holds the listed word.
TEST(TxPaintRules, ExclusionListMatchesTheTextAfterTheColon) {
    EXPECT_FALSE(IsSpeakerExcluded("MR. SMITH: Objection.", {}));
    EXPECT_TRUE(IsSpeakerExcluded("MR. SMITH: Objection.", {"Objection"}));
    EXPECT_FALSE(IsSpeakerExcluded("MR. SMITH: Objection.", {"SMITH"}));
    EXPECT_FALSE(IsSpeakerExcluded("no colon here", {"colon"}));
}

// The result is a pair: whether the whole line is bold, and otherwise how many leading characters
// are. In the letter modes the count takes in the blanks before the letter and a period or colon
// after it: "  Q. Where?" gives 2 + 2 = 4, while "   A Home." gives 3 + 1 = 4 because a blank
// follows the letter. A continuation line has no start flag, so its "Q." stays plain.
TEST(TxPaintRules, BoldingByModeFlagsAndText) {
    const int q = TXLINE_SET | TXLINE_QUESTION | TXLINE_QA_START;
    const int a = TXLINE_SET | TXLINE_ANSWER | TXLINE_QA_START;
    const int qMore = TXLINE_SET | TXLINE_QUESTION;  // a question's continuation line
    const int speaker = TXLINE_SET | TXLINE_COLLOQUY | TXLINE_COLLOQUY_START;
    struct Case {
        int mode, flags;
        const char* text;
        STxLineBolding want;
    };
    const Case cases[] = {
        {0, q, "Q. Where?", {true, 0}},
        {0, a, "A. Home.", {false, 0}},
        {1, a, "A. Home.", {true, 0}},
        {2, speaker, "MR. X: no", {true, 0}},
        {3, q, "Q. Where?", {false, 0}},
        {4, a, "A. Home.", {true, 0}},
        {4, speaker, "MR. X: no", {false, 0}},
        {5, q, "  Q. Where?", {false, 4}},
        {5, q, "Q: Where?", {false, 2}},
        {5, q, "A. Where?", {false, 0}},  // the letter is not the expected one
        {5, a, "A. Home.", {false, 0}},
        {6, a, "A. Home.", {false, 2}},
        {6, q, "Q. Where?", {false, 0}},
        {7, a, "   A Home.", {false, 4}},
        {7, qMore, "Q. more", {false, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetLineBolding(c.mode, c.flags, c.text, false, false), c.want) << c.mode << " " << c.text;
    // The first flag makes a speaker's line bold in mode 3, which leaves a question plain; the
    // second flag takes that bold away again.
    EXPECT_EQ(GetLineBolding(3, speaker, "MR. X: no", true, false), (STxLineBolding{true, 0}));
    EXPECT_EQ(GetLineBolding(3, speaker, "MR. X: no", true, true), (STxLineBolding{false, 0}));
}

TEST(TxPaintRules, SignaturePlacementArithmetic) {
    EXPECT_EQ(GetSignatureSpot(false, 0, 0, 25).line, 20);
    EXPECT_EQ(GetSignatureSpot(false, 0, 0, 25).column, 37);
    EXPECT_EQ(GetSignatureSpot(false, 0, 0, 25).sealLine, 6);
    EXPECT_EQ(GetSignatureSpot(true, 3, 12, 25).sealLine, 6);
    EXPECT_EQ(GetSignatureSpot(true, 9, 12, 25).sealLine, 9);

    // H 18, F 15, aveW 8, text at x 40, bottom of the signature's line at y 500.
    struct Case {
        const char* name;
        STxSignatureSpot spot;
        bool placed, multiRow, breakAfter, ruled;
        STxSignatureDraw want;
    };
    const Case cases[] = {
        // B = 500 - 36 - 22 - 3 + 15 = 454; G = 18 (5F/4): image 472; seal 3 lines lower.
        {"one row", {3, 10, 6}, true, false, false, false, {120, 472, 120 + 75, 472 + 45}},
        // B = 500 - 36 - 22 - 22 + 15 = 435; G = 18.
        {"rows, break after the column", {8, 10, 8}, true, true, true, false, {120, 453, 195, 453}},
        // B = 500 - 36 - 22 + 15 = 457; ruled: - 3, G = 7 (F/2).
        {"rows, ruled", {8, 0, 8}, true, true, false, true, {40, 461, 115, 461}},
        // B = 454 - 3 = 451; G = 11 (3F/4); no placement: seal at x.
        {"one row ruled, default spot", {20, 37, 6}, false, false, false, true, {336, 462, 336, 462}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(
            GetSignatureDraw(c.spot, c.placed, 500, 18, 15, 8, 40, c.multiRow, c.breakAfter, c.ruled, 100),
            c.want)
            << c.name;
}

// Row bounds are positions in the line, but the result is counted from the row's own start, with
// the end column excluded. A row covering 6 to 20 of a line selected up to 9 therefore gives 0 to
// 3, and one covering 2 to 10 selected from 4 gives 2 to 8.
TEST(TxPaintRules, SelectedColumnsOfARow) {
    using Columns = std::optional<std::pair<int, int>>;
    const CTranscriptRange lines5To7(CTranscriptPoint(2, 5, 4), CTranscriptPoint(2, 7, 9));
    const CTranscriptRange acrossPages(CTranscriptPoint(2, 24, 10), CTranscriptPoint(3, 2, 255));
    const CTranscriptRange empty(CTranscriptPoint(2, 6, 3), CTranscriptPoint(2, 6, 3));
    struct Case {
        const char* name;
        // The reference is bound by brace initialization, so the temporary range of the "no
        // selection" row lives as long as the array does.
        const CTranscriptRange& range;
        int page, line, rowStart, rowEnd;
        Columns want;
    };
    const Case cases[] = {
        {"first line from its position", lines5To7, 2, 5, 0, 20, Columns({4, 20})},
        {"middle line whole", lines5To7, 2, 6, 0, 30, Columns({0, 30})},
        {"last line up to its position", lines5To7, 2, 7, 0, 30, Columns({0, 9})},
        {"last line shorter than the position", lines5To7, 2, 7, 0, 6, Columns({0, 6})},
        {"second row of the last line", lines5To7, 2, 7, 6, 20, Columns({0, 3})},
        {"row of the last line past the end", lines5To7, 2, 7, 12, 20, std::nullopt},
        {"second row of the first line", lines5To7, 2, 5, 2, 10, Columns({2, 8})},
        {"first line's row before the start", lines5To7, 2, 5, 0, 3, std::nullopt},
        {"line above", lines5To7, 2, 4, 0, 30, std::nullopt},
        {"line below", lines5To7, 2, 8, 0, 30, std::nullopt},
        {"page before", lines5To7, 1, 6, 0, 30, std::nullopt},
        {"page after", lines5To7, 3, 6, 0, 30, std::nullopt},
        {"start page, lines after the start", acrossPages, 2, 25, 0, 14, Columns({0, 14})},
        {"end page, line within", acrossPages, 3, 1, 0, 14, Columns({0, 14})},
        {"end at 255: the whole row", acrossPages, 3, 2, 0, 14, Columns({0, 14})},
        {"end page, line after", acrossPages, 3, 3, 0, 14, std::nullopt},
        {"empty row", lines5To7, 2, 6, 0, 0, std::nullopt},
        {"empty selection", empty, 2, 6, 0, 30, std::nullopt},
        {"no selection", CTranscriptRange(), 0, 1, 0, 30, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SelectedRowColumns(c.range, c.page, c.line, c.rowStart, c.rowEnd), c.want) << c.name;
}
