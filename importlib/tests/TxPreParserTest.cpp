/*
 * Feeds texts to CTXPreParser and checks the lines, page numbers, questions and layout proposals
 * it gives back. Most inputs come from MakeTextTranscript, which prints a transcript from a
 * layout, so each test changes a few layout settings and knows what must come out. PreRun joins
 * the input file, the parser and a QueryLog that records and answers the parser's questions; its
 * Pull() collects lines until the end of input, after which the tests read the lines or the log.
 * The lines per page and any scripted answers must therefore be set before Pull(). Analyse is
 * tested on its own, on a parser that has given no lines yet.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "foundation/files/XErrHandler.h"
#include "foundation/files/XFile.h"
#include "importlib/readers/TxPreParser.h"
#include "importlib/readers/TxStructureParser.h"
#include "importlib/tests/support/TextTranscriptGen.h"
#include "tools/testsupport/TestEnvironment.h"

using importtest::PageNumberStyle;
using importtest::TextTranscriptLayout;

namespace {

struct OutLine {
    std::string text, time;
    int page = 0, line = 0, flags = 0;
};

// In the cases below v1 is the value found and v2 the one expected: 24 and 25 for a page of 24
// lines. The defaulted comparison lets a test check a whole question at once.
struct QueryRecord {
    int kind, style, v1, v2, preset;
    bool operator==(const QueryRecord&) const = default;
};

// Records every query with its preset answer and answers from a script by kind.
struct QueryLog {
    std::vector<QueryRecord> queries;
    std::vector<std::pair<int, int>> answers;  // kind -> answer given (first match used once)
    // No query kind is expected to be -1, so by default nothing is stopped.
    int stopAtKind = -1;

    // Static, because the parser takes a plain function and hands the log back through the user
    // pointer. On entry the answer holds the parser's preset, which stands unless a scripted
    // answer replaces it. Returning 0 tells the parser to stop, 1 to go on.
    static int Callback(int kind, int style, int v1, int v2, void* user, int* answer) {
        auto* self = static_cast<QueryLog*>(user);
        // Recorded before anything is changed, so the log holds the preset and not the scripted
        // answer, and also includes the question at which the run stops.
        self->queries.push_back({kind, style, v1, v2, *answer});
        if (kind == self->stopAtKind) return 0;
        for (auto it = self->answers.begin(); it != self->answers.end(); ++it)
            if (it->first == kind) {
                *answer = it->second;
                // Each scripted answer serves one question, and a later one of the same kind gets
                // its preset again unless the script has another. Erasing invalidates the
                // iterator, so the loop has to end here.
                self->answers.erase(it);
                break;
            }
        return 1;
    }
    std::vector<QueryRecord> OfKind(int kind) const {
        std::vector<QueryRecord> out;
        for (const auto& q : queries)
            if (q.kind == kind) out.push_back(q);
        return out;
    }
};

// The counter gives each input its own file name, so one run never overwrites the file another
// still has open.
std::string WriteInput(const std::string& bytes) {
    static int n = 0;
    const auto path = testsupport::makeTempDir("prep") / ("in" + std::to_string(n++) + ".txt");
    testsupport::writeFile(path, bytes);
    return path.string();
}

// Has to stay where it was built, because the parser holds the address of this object's log. The
// file is declared before the parser and so is destroyed after it.
struct PreRun {
    XFile file;
    CTXPreParser parser{false};
    QueryLog log;
    std::vector<OutLine> lines;
    bool ok = true;

    explicit PreRun(const std::string& bytes) {
        // These are EXPECT checks because the fatal ASSERT forms return from the function, which a
        // constructor doesn't allow.
        EXPECT_TRUE(file.Open(WriteInput(bytes).c_str(), 0));
        EXPECT_TRUE(parser.AttachInput(file));
        parser.SetQueryCallback(&QueryLog::Callback, &log);
    }
    // Pulls every line up to the end of input; false when GetLine failed.
    bool Pull() {
        // The bound turns a parser that never reports the end of input into a failed test instead
        // of an endless loop.
        for (int guard = 0; guard < 100000; ++guard) {
            OutLine l;
            if (!parser.GetLine(&l.text, &l.time, &l.page, &l.line, &l.flags)) return ok = false;
            // Tested before the line is stored, so the call that reports the end adds nothing to
            // the collected lines.
            if (l.flags & kTxLineEndOfInput) return true;
            lines.push_back(l);
        }
        ADD_FAILURE() << "no end of input";
        return false;
    }
    std::vector<OutLine> TextLines() const {
        std::vector<OutLine> out;
        for (const auto& l : lines)
            if (l.flags & kTxLineText) out.push_back(l);
        return out;
    }
    // Takes the page number from each line that ends a page, so a dropped page leaves no entry and
    // the list shows the pages in the order they came out.
    std::vector<int> Pages() const {
        std::vector<int> out;
        for (const auto& l : lines)
            if (l.flags & kTxLinePageEnd) out.push_back(l.page);
        return out;
    }
    // Writes one entry per line in the form the expected tables use, such as "1/0 0x14 []
    // 'Footer'". Text that was joined or wrapped contains a line break, so its entry runs over two
    // rows.
    std::string Dump() const {
        std::string s;
        for (const auto& l : lines)
            s += std::to_string(l.page) + "/" + std::to_string(l.line) + " 0x" +
                 [&] {
                     // Large enough for the eight hex digits of a 32-bit value and the final NUL.
                     char b[16];
                     std::snprintf(b, sizeof b, "%x", l.flags);
                     return std::string(b);
                 }() +
                 " [" + l.time + "] '" + l.text + "'\n";
        return s;
    }
};

}  // namespace

namespace {

// Six lines to a page keep the expected tables short. Each text names its own page and line, so a
// misplaced line is easy to spot. The parser has to be told the same page length.
TextTranscriptLayout Small(int pages, PageNumberStyle style = PageNumberStyle::Plain) {
    TextTranscriptLayout l;
    l.pages = pages;
    l.linesPerPage = 6;
    l.pageNumberStyle = style;
    l.pageNumberIndent = 20;
    l.text = [](int page, int line) {
        return "P" + std::to_string(page) + "L" + std::to_string(line) + " text";
    };
    return l;
}

std::string Gen(const TextTranscriptLayout& l) {
    return importtest::MakeTextTranscript(l);
}

}  // namespace

// Each row: a generated text and every line GetLine gives for it (page/line flags [stamp] 'text').
TEST(TxPreParser, EdgeCasesGiveTheExpectedLines) {
    // In the expected flags 0x10 marks the entry that ends a page, and 0x20 is on every entry of
    // the input's last page. Where that last page is dropped, as in the final row, no entry has
    // 0x20.
    struct Row {
        const char* name;
        std::string input;
        const char* expected;
    } const rows[] = {
        {"No form feeds: pages split between the last numbered line and the next page's first",
         [] {
             auto l = Small(2);
             l.formFeeds = false;
             l.footer = "  Footer";
             l.header = "  Head";
             return Gen(l);
         }(),
         R"(1/0 0x2 [] 'Head'
1/1 0x1 [] 'P1L1 text'
1/2 0x1 [] 'P1L2 text'
1/3 0x1 [] 'P1L3 text'
1/4 0x1 [] 'P1L4 text'
1/5 0x1 [] 'P1L5 text'
1/6 0x1 [] 'P1L6 text'
1/0 0x14 [] 'Footer'
2/0 0x22 [] 'Head'
2/1 0x21 [] 'P2L1 text'
2/2 0x21 [] 'P2L2 text'
2/3 0x21 [] 'P2L3 text'
2/4 0x21 [] 'P2L4 text'
2/5 0x21 [] 'P2L5 text'
2/6 0x21 [] 'P2L6 text'
2/0 0x34 [] 'Footer'
)"},
        {"A form feed at the start makes no empty page", "\f" + Gen(Small(2)),
         R"(1/1 0x1 [] 'P1L1 text'
1/2 0x1 [] 'P1L2 text'
1/3 0x1 [] 'P1L3 text'
1/4 0x1 [] 'P1L4 text'
1/5 0x1 [] 'P1L5 text'
1/6 0x1 [] 'P1L6 text'
1/0 0x14 [] ''
2/1 0x21 [] 'P2L1 text'
2/2 0x21 [] 'P2L2 text'
2/3 0x21 [] 'P2L3 text'
2/4 0x21 [] 'P2L4 text'
2/5 0x21 [] 'P2L5 text'
2/6 0x21 [] 'P2L6 text'
2/0 0x34 [] ''
)"},
        {"A tab counts as one column",
         [] {
             auto l = Small(1);
             l.text = [](int, int line) { return line == 3 ? std::string("\tindented") : "line"; };
             return Gen(l);
         }(),
         R"(1/1 0x21 [] 'line'
1/2 0x21 [] 'line'
1/3 0x21 [] ' indented'
1/4 0x21 [] 'line'
1/5 0x21 [] 'line'
1/6 0x21 [] 'line'
1/0 0x34 [] ''
)"},
        {"007 is no line number, 07 is",
         "01  one\r\n02  two\r\n007 three\r\n03  four\r\n04  five\r\n05  six\r\n06  seven\r\n",
         R"(1/1 0x121 [] 'one'
1/2 0x121 [] 'two
007 three'
1/3 0x121 [] 'four'
1/4 0x121 [] 'five'
1/5 0x121 [] 'six'
1/6 0x131 [] 'seven'
)"},
        {"A 1 after a 1 demotes the earlier one",
         " 1  one\r\n 1  two\r\n 2  three\r\n 3  four\r\n 4  five\r\n 5  six\r\n 6  seven\r\n",
         R"(1/0 0x22 [] 'one'
1/1 0x21 [] 'two'
1/2 0x21 [] 'three'
1/3 0x21 [] 'four'
1/4 0x21 [] 'five'
1/5 0x21 [] 'six'
1/6 0x31 [] 'seven'
)"},
        {"-12- is page 12 and is cut",
         [] {
             auto l = Small(2, PageNumberStyle::Dashed);
             // With two pages the second prints 12. That number must appear in the page field and
             // nowhere in the text, while the footer stays.
             l.firstPage = 11;
             l.footer = "  Foot";
             return Gen(l);
         }(),
         R"(11/1 0x1 [] 'P11L1 text'
11/2 0x1 [] 'P11L2 text'
11/3 0x1 [] 'P11L3 text'
11/4 0x1 [] 'P11L4 text'
11/5 0x1 [] 'P11L5 text'
11/6 0x1 [] 'P11L6 text'
11/0 0x14 [] 'Foot'
12/1 0x21 [] 'P12L1 text'
12/2 0x21 [] 'P12L2 text'
12/3 0x21 [] 'P12L3 text'
12/4 0x21 [] 'P12L4 text'
12/5 0x21 [] 'P12L5 text'
12/6 0x21 [] 'P12L6 text'
12/0 0x34 [] 'Foot'
)"},
        {"Page 12 is cut",
         [] {
             auto l = Small(2, PageNumberStyle::PageWord);
             l.firstPage = 11;
             l.footer = "  Foot";
             return Gen(l);
         }(),
         R"(11/1 0x1 [] 'P11L1 text'
11/2 0x1 [] 'P11L2 text'
11/3 0x1 [] 'P11L3 text'
11/4 0x1 [] 'P11L4 text'
11/5 0x1 [] 'P11L5 text'
11/6 0x1 [] 'P11L6 text'
11/0 0x14 [] 'Foot'
12/1 0x21 [] 'P12L1 text'
12/2 0x21 [] 'P12L2 text'
12/3 0x21 [] 'P12L3 text'
12/4 0x21 [] 'P12L4 text'
12/5 0x21 [] 'P12L5 text'
12/6 0x21 [] 'P12L6 text'
12/0 0x34 [] 'Foot'
)"},
        {"IV Page 12 is cut",
         [] {
             auto l = Small(2, PageNumberStyle::VolumePage);
             l.firstPage = 11;
             l.footer = "  Foot";
             return Gen(l);
         }(),
         R"(11/1 0x1 [] 'P11L1 text'
11/2 0x1 [] 'P11L2 text'
11/3 0x1 [] 'P11L3 text'
11/4 0x1 [] 'P11L4 text'
11/5 0x1 [] 'P11L5 text'
11/6 0x1 [] 'P11L6 text'
11/0 0x14 [] 'Foot'
12/1 0x21 [] 'P12L1 text'
12/2 0x21 [] 'P12L2 text'
12/3 0x21 [] 'P12L3 text'
12/4 0x21 [] 'P12L4 text'
12/5 0x21 [] 'P12L5 text'
12/6 0x21 [] 'P12L6 text'
12/0 0x34 [] 'Foot'
)"},
        {"A leading clock time becomes the stamp; the text keeps its column",
         [] {
             auto l = Small(1);
             l.clockTimes = true;
             l.gap = 5;
             // The stamp and the gap after it are removed, but the two extra blanks remain,
             // because the indent is measured against the other lines.
             l.text = [](int, int line) { return line == 2 ? std::string("  deeper") : "text"; };
             return Gen(l);
         }(),
         R"(1/1 0x21 [10:00:00] 'text'
1/2 0x21 [10:00:01] '  deeper'
1/3 0x21 [10:00:02] 'text'
1/4 0x21 [10:00:03] 'text'
1/5 0x21 [10:00:04] 'text'
1/6 0x21 [10:00:05] 'text'
1/0 0x34 [] ''
)"},
        {"A line past 87 columns wraps before the word that does not fit",
         [] {
             auto l = Small(1);
             l.text = [](int, int line) {
                 return line != 2 ? std::string("short") : std::string(74, 'a') + " wrapped words";
             };
             return Gen(l);
         }(),
         R"(1/1 0x21 [] 'short'
1/2 0x21 [] 'aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa wrapped
words'
1/3 0x21 [] 'short'
1/4 0x21 [] 'short'
1/5 0x21 [] 'short'
1/6 0x21 [] 'short'
1/0 0x34 [] ''
)"},
        {"The first footer line joins the last numbered line",
         [] {
             auto l = Small(1);
             l.blankAfter = 0;
             l.footer = "  Continued text";
             return Gen(l);
         }(),
         R"(1/1 0x21 [] 'P1L1 text'
1/2 0x21 [] 'P1L2 text'
1/3 0x21 [] 'P1L3 text'
1/4 0x21 [] 'P1L4 text'
1/5 0x21 [] 'P1L5 text'
1/6 0x21 [] 'P1L6 text
Continued text'
1/0 0x34 [] ''
)"},
        {"A short unnumbered last page is dropped without a question",
         [] {
             auto l = Small(3);
             // Pages are counted from 0 here, so this is the third page, cut to three lines
             // without numbers. Only pages 1 and 2 come out.
             l.unnumberedPages = {2};
             l.pageLines[2] = 3;
             return Gen(l);
         }(),
         R"(1/1 0x1 [] 'P1L1 text'
1/2 0x1 [] 'P1L2 text'
1/3 0x1 [] 'P1L3 text'
1/4 0x1 [] 'P1L4 text'
1/5 0x1 [] 'P1L5 text'
1/6 0x1 [] 'P1L6 text'
1/0 0x14 [] ''
2/1 0x1 [] 'P2L1 text'
2/2 0x1 [] 'P2L2 text'
2/3 0x1 [] 'P2L3 text'
2/4 0x1 [] 'P2L4 text'
2/5 0x1 [] 'P2L5 text'
2/6 0x1 [] 'P2L6 text'
2/0 0x14 [] ''
)"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PreRun run(row.input);
        // Must match the six lines the texts print. When nothing is set the parser expects 25, as
        // the length questions in the next test show.
        run.parser.SetLinesPerPage(6);
        ASSERT_TRUE(run.Pull());
        // Comparing the whole dump also catches an extra, missing or reordered line, not just a
        // wrong one.
        EXPECT_EQ(run.Dump(), row.expected);
        EXPECT_TRUE(run.log.OfKind(kTxQueryUnnumberedPage).empty());
    }
}

// The questions raised for page numbers out of sequence and pages of the wrong length.
TEST(TxPreParser, RaisesQueriesWithTheirStylesAndPresets) {
    struct Row {
        const char* name;
        TextTranscriptLayout layout;
        QueryRecord expected;
    };
    // The map goes from a page's index, counted from 0, to the number it prints: {12, 40} makes
    // the thirteenth page print 40.
    const auto numbers = [](int pages, std::map<int, int> numbers) {
        TextTranscriptLayout l;
        l.pages = pages;
        l.pageNumbers = std::move(numbers);
        return l;
    };
    const auto lengths = [](int lines) {
        TextTranscriptLayout l;
        l.pages = 3;
        // Only the middle page of three changes, so it has a page of normal length on either side.
        l.pageLines[1] = lines;
        return l;
    };
    // The preset depends on more than the number found. A jump to 40 is preset to Override after
    // twelve pages in sequence but to Ignore after two, while 1998 is preset to Override even on
    // the third page. For lengths, one line off and three lines off raise different kinds of
    // question with different styles.
    const Row rows[] = {
        {"12 then 40", numbers(13, {{12, 40}}), {kTxQueryPageNumberJump, 0x44, 40, 13, kTxAnswerOverride}},
        {"2 then 40 on the third page",
         numbers(3, {{2, 40}}),
         {kTxQueryPageNumberJump, 0x24, 40, 3, kTxAnswerIgnore}},
        {"1998 on the third page",
         numbers(3, {{2, 1998}}),
         {kTxQueryPageNumberJump, 0x44, 1998, 3, kTxAnswerOverride}},
        {"24 lines", lengths(24), {kTxQueryOneLineShort, 0x21, 24, 25, kTxAnswerIgnore}},
        {"26 lines", lengths(26), {kTxQueryOneLineOver, 0x21, 26, 25, kTxAnswerIgnore}},
        {"22 lines", lengths(22), {kTxQueryTooFewLines, 0x22, 22, 25, kTxAnswerIgnore}},
        {"28 lines", lengths(28), {kTxQueryTooManyLines, 0x22, 28, 25, kTxAnswerIgnore}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PreRun run(importtest::MakeTextTranscript(row.layout));
        ASSERT_TRUE(run.Pull());
        const auto found = run.log.OfKind(row.expected.kind);
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0], row.expected);
        // A page one line short or over changes the length, so the next page raises the other.
        for (int kind : {3, 4, 5, 6, 9, 10}) {
            // Kinds 4 and 5 are the one-line questions. After a page of 24 lines the next one,
            // with 25, counts as one line over, so the partner question is allowed here.
            const bool lengthPair =
                (row.expected.kind == 4 && kind == 5) || (row.expected.kind == 5 && kind == 4);
            if (kind != row.expected.kind && !lengthPair) {
                EXPECT_TRUE(run.log.OfKind(kind).empty()) << "query " << kind;
            }
        }
        // No answers are scripted, so the presets apply, and neither Override nor Ignore may lose
        // a page.
        EXPECT_EQ(static_cast<int>(run.Pages().size()), row.layout.pages);
    }
}

TEST(TxPreParser, AnswersChangeThePages) {
    // Override numbers the page by sequence; Discard drops it; Ignore keeps the printed number.
    struct Row {
        int kind, answer;
        TextTranscriptLayout layout;
        std::vector<int> pages;
    };
    TextTranscriptLayout jump;
    jump.pages = 4;
    // The third page prints 40 and the fourth 41, so only the step from 2 to 40 breaks the
    // sequence.
    jump.pageNumbers = {{2, 40}, {3, 41}};
    TextTranscriptLayout shortPage;
    shortPage.pages = 3;
    // Five lines short of 25, so it is the question for too few lines that comes up and not the
    // one for a single line.
    shortPage.pageLines[1] = 20;
    const Row rows[] = {
        {kTxQueryPageNumberJump, kTxAnswerOverride, jump, {1, 2, 3, 41}},
        {kTxQueryPageNumberJump, kTxAnswerIgnore, jump, {1, 2, 40, 41}},
        {kTxQueryTooFewLines, kTxAnswerDiscard, shortPage, {1, 3}},
        {kTxQueryTooFewLines, kTxAnswerIgnore, shortPage, {1, 2, 3}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.kind) + " answered " + std::to_string(row.answer));
        PreRun run(importtest::MakeTextTranscript(row.layout));
        // The script has one answer, which is used up on the third page. With Override that page
        // becomes 3, and the fourth keeps its printed 41. A discarded page 2 likewise leaves page
        // 3 with its own number.
        run.log.answers = {{row.kind, row.answer}};
        ASSERT_TRUE(run.Pull());
        EXPECT_EQ(run.Pages(), row.pages);
    }
}

TEST(TxPreParser, StopsWhenTheCallbackStops) {
    TextTranscriptLayout l;
    l.pages = 3;
    l.pageLines[1] = 20;
    PreRun run(importtest::MakeTextTranscript(l));
    // The question concerns the short second page. Page 1 has already come out by then, and the
    // refusal makes GetLine fail before page 2 ends.
    run.log.stopAtKind = kTxQueryTooFewLines;
    EXPECT_FALSE(run.Pull());
    EXPECT_EQ(run.Pages(), std::vector<int>{1});
}

TEST(TxPreParser, AFailingInputIsAFailureNotTheEnd) {
    // A word over the tokenizer's limit on the third page: the first two pages come out, then
    // GetLine fails with the tokenizer's error instead of ending the text there.
    TextTranscriptLayout l;
    l.pages = 4;
    l.text = [](int page, int line) {
        return page == 3 && line == 5 ? std::string(8193, 'w') : importtest::LineText(page, line);
    };
    // Cleared first, so that the error checked below can only come from this run.
    XErrClearError();
    PreRun run(importtest::MakeTextTranscript(l));
    EXPECT_FALSE(run.Pull());
    // The page with the long word must not appear at all, not even as a page cut short.
    EXPECT_EQ(run.Pages(), (std::vector<int>{1, 2}));
    EXPECT_STREQ(XErrGetErrorName(), "PI_ERRTOKENTOOLONG");
    EXPECT_EQ(XErrGetHandler().GetErrorMessage(), "Token too long.");
}

TEST(TxPreParser, VideoReferencesAndTimesFillTheVideoMap) {
    TextTranscriptLayout l;
    l.pages = 2;
    l.clip = "clip.mpg";
    l.clockTimes = true;
    PreRun run(importtest::MakeTextTranscript(l));
    ASSERT_TRUE(run.Pull());
    const auto& map = run.parser.GetVideoMap();
    ASSERT_EQ(map.size(), 1u);
    const SVideoSyncEntry& e = map.at("clip.mpg");
    EXPECT_EQ(e.m_sBaseName, "clip");
    // The start time is the first stamp in the text, and the hour is also kept as a number.
    EXPECT_EQ(e.m_sStartTime, "10:00:00");
    EXPECT_EQ(e.m_nHours, 10);
    EXPECT_TRUE(run.parser.HasVideoTimes());
    // The reference line is no text; every line keeps its own stamp.
    const auto text = run.TextLines();
    // Two pages of 25 lines; the line naming the clip would make it 51 if it were counted as text.
    ASSERT_EQ(text.size(), 50u);
    EXPECT_EQ(text[0].text, importtest::LineText(1, 1));
    // Stamps advance by one second a line from 10:00:00, so index 25, the first line of page 2,
    // has 10:00:25.
    EXPECT_EQ(text[25].time, "10:00:25");
    EXPECT_EQ(text[25].page, 2);
}

// Pages without line numbers, each opened by "Page N" and a blank, without form feeds: each
// "Page N" ends the page before it, and the page holds its 25 lines of text from line 1. So it
// is with the page number centred or at the left margin, with each line end, and with fewer
// lines per page set than the pages print (no two printed lines are joined into one).
TEST(TxPreParser, PagesOpenedByPageNWithoutFormFeedsEndBeforeTheNext) {
    const struct {
        std::string eol;
        // The last variant sets 22 lines while 25 are printed, so a parser that cut or joined
        // lines at the set length would fail it.
        int indent, linesPerPage;
    } variants[] = {{"\n", 30, 25}, {"\r\n", 30, 25}, {"\r", 30, 25}, {"\r\n", 0, 25}, {"\n", 30, 22}};
    for (const auto& [eol, indent, linesPerPage] : variants) {
        SCOPED_TRACE(testing::PrintToString(eol) + " indent " + std::to_string(indent) + ", " +
                     std::to_string(linesPerPage) + " lines a page");
        TextTranscriptLayout layout;
        layout.pages = 4;
        // All four pages are without line numbers, which leaves the page headings as the only sign
        // of where a page begins.
        layout.unnumberedPages = {0, 1, 2, 3};
        layout.pageNumberStyle = importtest::PageNumberStyle::PageWord;
        layout.pageNumberOnTop = true;
        layout.blankAfter = 0;
        layout.formFeeds = false;
        layout.pageNumberIndent = indent;
        layout.eol = eol;
        PreRun run(importtest::MakeTextTranscript(layout));
        run.parser.SetLinesPerPage(linesPerPage);
        ASSERT_TRUE(run.Pull());
        EXPECT_EQ(run.Pages(), (std::vector<int>{1, 2, 3, 4}));
        const std::vector<OutLine> text = run.TextLines();
        ASSERT_EQ(text.size(), 100u) << run.Dump();
        for (std::size_t i = 0; i < text.size(); ++i) {
            const int page = static_cast<int>(i / 25) + 1, line = static_cast<int>(i % 25) + 1;
            EXPECT_EQ(text[i].page, page);
            EXPECT_EQ(text[i].line, line);
            // The text keeps its indent from the left-most line, here the page number's margin.
            const std::string& got = text[i].text;
            // For a text of blanks only the search finds nothing and returns npos, which substr
            // would answer with an exception. The limit turns that into an empty string.
            EXPECT_EQ(got.substr(std::min(got.find_first_not_of(' '), got.size())),
                      importtest::LineText(page, line))
                << page << "/" << line;
        }
    }
}

TEST(TxPreParser, AnalyseProposesTheLayout) {
    struct Row {
        const char* name;
        TextTranscriptLayout layout;
        // The values Analyse is expected to propose. The leading count is 2 for a text with two
        // title pages, 0 when the first page already has line numbers, and -1 when no page has
        // them.
        int first, second, lines, leading, fromFirstNumbered, pageNumbers;
    };
    TextTranscriptLayout numbered;
    numbered.pages = 10;
    numbered.firstPage = 7;
    numbered.linesPerPage = 24;
    TextTranscriptLayout noNumbers;
    noNumbers.pages = 4;
    noNumbers.unnumberedPages = {0, 1, 2, 3};
    TextTranscriptLayout leading;
    leading.pages = 5;
    leading.unnumberedPages = {0, 1};
    // A 0 means that the page prints no number. The third page is the first to print one, so the
    // numbering proposed is 1 and then 2, as if the title pages were not there.
    leading.pageNumbers = {{0, 0}, {1, 0}, {2, 1}, {3, 2}, {4, 3}};
    // A caption's case number is no page number, neither on a title page nor in a page's
    // header, nor on a page that shows none.
    const auto caseNumber = [](int page, int line) {
        // Holds two numbers, 24 and 1187, that could be mistaken for a page number if the line
        // were not recognised.
        return line == 3 ? std::string("No. 24-CV-1187") : importtest::LineText(page, line);
    };
    // Starts as a copy of the layout without the case number, and the expected row is the same as
    // for that layout: the added line must change nothing. The header variant below works the same
    // way.
    TextTranscriptLayout captionTitle = leading;
    captionTitle.text = caseNumber;
    TextTranscriptLayout captionHeader = numbered;
    captionHeader.header = "Case No. 24-CV-1187";
    TextTranscriptLayout captionUnnumbered = noNumbers;
    captionUnnumbered.text = caseNumber;
    captionUnnumbered.pageNumbers = {{0, 0}};
    TextTranscriptLayout captionFirst = numbered;
    captionFirst.firstPage = 1;
    captionFirst.text = caseNumber;
    // The first page shows no number of its own, yet 1 and 2 are still expected, not a number
    // taken from the caption.
    captionFirst.pageNumbers = {{0, 0}};
    // "Page N" and a blank above 25 lines of text: the page length is the text's.
    TextTranscriptLayout pageOnTop = noNumbers;
    // Here 25 lines are expected, against 28 for the same text without the heading on top. With no
    // line numbers to mark where the text stops, other lines of the page can count towards its
    // length.
    pageOnTop.pageNumberStyle = importtest::PageNumberStyle::PageWord;
    pageOnTop.pageNumberOnTop = true;
    pageOnTop.blankAfter = 0;
    // The same without form feeds: each "Page N" ends the page before it.
    TextTranscriptLayout pageOnTopRunOn = pageOnTop;
    pageOnTopRunOn.formFeeds = false;
    pageOnTopRunOn.eol = "\n";
    // Pages of unequal length: the longest is proposed, the others stay as printed.
    TextTranscriptLayout unequal = pageOnTopRunOn;
    // The second and fourth pages are shortened, so the 25 lines of the other two are the longest.
    unequal.pageLines = {{1, 18}, {3, 22}};
    // A heading prints its page's number, however high.
    TextTranscriptLayout high = pageOnTopRunOn;
    high.firstPage = 20000;
    const Row rows[] = {
        {"numbered from 7", numbered, 7, 8, 24, 0, 0, 1},
        {"headings over pages of unequal length", unequal, 1, 2, 25, -1, 0, 1},
        {"headings from 20,000", high, 20000, 20001, 25, -1, 0, 1},
        {"a page number and a blank above the text", pageOnTop, 1, 2, 25, -1, 0, 1},
        {"the same without form feeds", pageOnTopRunOn, 1, 2, 25, -1, 0, 1},
        {"no line numbers", noNumbers, 1, 2, 28, -1, 0, 1},
        {"two title pages", leading, 1, 2, 25, 2, 1, 1},
        {"a case number on a title page", captionTitle, 1, 2, 25, 2, 1, 1},
        {"a case number in every header", captionHeader, 7, 8, 24, 0, 0, 1},
        {"a case number on unnumbered pages", captionUnnumbered, 1, 2, 28, -1, 1, 0},
        {"a case number on a first page without its number", captionFirst, 1, 2, 24, 0, 0, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PreRun run(importtest::MakeTextTranscript(row.layout));
        // No row expects 0 for the first page, the second page or the line count, so any of these
        // left unwritten fails the test.
        int first = 0, second = 0, lines = 0, lead = 0, fromFirst = 0, pageNumbers = 0;
        ASSERT_TRUE(run.parser.Analyse(&first, &second, &lines, &lead, &fromFirst, &pageNumbers));
        EXPECT_EQ(first, row.first);
        EXPECT_EQ(second, row.second);
        EXPECT_EQ(lines, row.lines);
        EXPECT_EQ(lead, row.leading);
        EXPECT_EQ(fromFirst, row.fromFirstNumbered);
        EXPECT_EQ(pageNumbers, row.pageNumbers);
    }
}
