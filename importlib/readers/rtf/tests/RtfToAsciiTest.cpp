/*
 * Converts RTF documents to transcript text with CRtfToAscii and compares what is written, byte
 * for byte or line by line. Most tests go through one helper that writes the document to a
 * temporary file, converts it and reads the output back; others then cut the text into lines, line
 * labels or pages. The converter has two forms of output: a numbered grid, where a page is a
 * page-number line, labelled lines and a form feed, and the document's own lines, reported by
 * WroteOwnLines. The rules that choose between them, and the page statistics behind the line
 * numbers, are also tested directly on hand-made counts. Further tests take a transcript through
 * RTF and back, and hold hostile documents to bounds on work and output size.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "foundation/files/XFile.h"
#include "importlib/readers/TxPreParser.h"
#include "importlib/readers/rtf/RtfToAscii.h"
#include "importlib/readers/rtf/RtfToAsciiPageStat.h"
#include "tools/testsupport/TestEnvironment.h"
#include "transcript/container/TXFile.h"
#include "transcript/tests/support/ContainerBuilder.h"
#include "transcript/text/TxRtfWriter.h"

namespace {

// A conversion that leaves no output file gives an empty text, so callers check ok before they
// compare the text.
struct Converted {
    bool ok = false;
    std::string text;
    std::string path;
    bool ownLines = false;  // written as the document's own lines, not on the numbered grid
};

Converted ConvertRtf(const std::string& rtf) {
    static int n = 0;
    const auto dir = testsupport::makeTempDir("rtftext");
    const auto in = dir / ("in" + std::to_string(n) + ".rtf");
    // The counter moves on only here, after the input's name was built, so both files of one call
    // carry the same number.
    const auto out = dir / ("out" + std::to_string(n++) + ".txt");
    testsupport::writeFile(in, rtf);
    // The columns the tests count on, such as a cut after 64 letters whichever letter it is, rest
    // on this choice of metrics.
    CFixedAdvanceMetrics metrics;
    CRtfToAscii converter(metrics);
    Converted result;
    result.ok = converter.ConvertToText(in.string(), out.string());
    result.ownLines = converter.WroteOwnLines();
    result.path = out.string();
    // A failed conversion may leave no file, and that must come back as a result, not as an error
    // in this helper.
    if (std::filesystem::exists(out)) result.text = testsupport::readFile(out);
    return result;
}

// Cuts the text at CR LF. "A\r\nB" and "A\r\nB\r\n" both give A and B: a last piece without a line
// end is kept, but no empty line is added after a final one. A form feed on a line of its own
// therefore comes out as the line "\f".
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(text.substr(start, end - start));
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

std::string Paragraphs(int from, int to) {
    std::string rtf;
    // The line feed is not text to the reader. It ends the control word, so that the next "P" is
    // not taken as another letter of "par".
    for (int i = from; i <= to; ++i) rtf += "P" + std::to_string(i) + "\\par\n";
    return rtf;
}

std::string Label(int number, const std::string& text) {
    char label[16];
    // A label is six characters wide: a blank, the number in two digits, and three blanks, so 1
    // gives " 01   ". The page-number line is one character shorter, which is how the helpers
    // below tell the two apart.
    std::snprintf(label, sizeof label, " %2.2d   ", number);
    return label + text;
}

// The labels of one page's lines: the number, or 0 for a line without one.
std::vector<int> PageLabels(const std::vector<std::string>& lines, int page) {
    // The page index counts from 0. Lines that start with six blanks count as unnumbered, and
    // header lines start that way too, so this suits only documents without headers and footers.
    std::vector<int> labels;
    int seen = 0;
    for (const std::string& line : lines) {
        if (line == "\f") {
            // A form feed closes the page being counted: if that was the wanted one the work is
            // done, otherwise the next page begins. For page 1 the first form feed only raises the
            // count to 1, and the second stops the loop.
            if (seen++ == page) break;
            continue;
        }
        // Page-number lines and empty lines are too short to hold a label.
        if (seen != page || line.size() < 6 || line.size() == 5) continue;
        if (line.compare(0, 6, "      ") == 0)
            labels.push_back(0);
        else if (line[0] == ' ' && std::isdigit(static_cast<unsigned char>(line[1])))
            labels.push_back(std::stoi(line.substr(1, 2)));
    }
    return labels;
}

}  // namespace

TEST(RtfToAscii, OnePageOfTenParagraphs) {
    const Converted c = ConvertRtf("{\\rtf1 " + Paragraphs(1, 10) + "}");
    ASSERT_TRUE(c.ok);
    std::string expected = "00001\r\n";
    for (int i = 1; i <= 10; ++i) expected += Label(i, "P" + std::to_string(i)) + "\r\n";
    // The last page is closed like the others, with an empty line and then a form feed on its own
    // line.
    expected += "\r\n\f\r\n";
    EXPECT_EQ(c.text, expected);
}

// Lines of a paragraph as they are laid out on the grid: the label, then the text.
TEST(RtfToAscii, LaysParagraphsOutOnTheGrid) {
    struct Row {
        const char* name;
        std::string body;
        std::vector<std::string> lines;  // the page's lines after the page number
    };
    const std::string word70(70, 'a');
    // The expected columns follow from 720 twips being 6 columns, or 120 each: deftab1440 and
    // li1440 give 12, and trleft720 gives 6. A line holds 64 columns, so 40 + 1 + 30 letters break
    // at the blank. With the hanging indent the first line starts at 720 - 720 = 0 and the next at
    // 6. "ABCD" is 4 wide and centred on 32, so it starts at 30. In the table row each cell ends
    // at the next multiple of 6, so A starts at 6, B at 12, and the line ends at 18.
    const Row rows[] = {
        {"a tab at the start moves to column 6", "\\tab X\\par", {Label(1, "      X")}},
        {"a wider default tab", "\\deftab1440 \\tab X\\par", {Label(1, "            X")}},
        {"a word longer than the line is cut at 64 columns",
         word70 + "\\par",
         {Label(1, std::string(64, 'a')), Label(2, "aaaaaa")}},
        {"a line breaks at its last space, which is dropped",
         std::string(40, 'b') + " " + std::string(30, 'c') + "\\par",
         {Label(1, std::string(40, 'b')), Label(2, std::string(30, 'c'))}},
        {"a left indent on every line",
         "\\li1440 " + std::string(40, 'd') + " " + std::string(30, 'e') + "\\par",
         {Label(1, std::string(12, ' ') + std::string(40, 'd')),
          Label(2, std::string(12, ' ') + std::string(30, 'e'))}},
        {"a hanging indent",
         "\\li720\\fi-720 " + std::string(63, 'h') + " ii\\par",
         {Label(1, std::string(63, 'h')), Label(2, "      ii")}},
        {"centred at column 32", "\\qc ABCD\\par", {Label(1, std::string(30, ' ') + "ABCD")}},
        {"right and full justification change nothing",
         "\\qr AB\\par\\qj CD\\par",
         {Label(1, "AB"), Label(2, "CD")}},
        {"23 is an asterisk; the marks and letters of Windows-1252 stay",
         "\\'17\\'85\\'93\\'94\\'91\\'92\\'9a\\'e9\\ldblquote\\rquote\\par",
         {Label(1, "*\x85\x93\x94\x91\x92\x9a\xe9\x93\x92")}},
        {"a table row starts at its left edge; cells end with a tab",
         "\\trowd\\trleft720 A\\cell B\\cell\\row",
         {Label(1, "      A     B     ")}},
        {"a table row holds 80 columns",
         "\\trowd " + std::string(75, 'r') + "\\row " + std::string(75, 's') + "\\par",
         {Label(1, std::string(75, 'r')), Label(2, std::string(64, 's')), Label(3, std::string(11, 's'))}},
        {"text before a page break stays on its page", "A\\page B\\par", {Label(1, "A")}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Converted c = ConvertRtf("{\\rtf1 " + row.body + "}");
        ASSERT_TRUE(c.ok);
        const std::vector<std::string> lines = Lines(c.text);
        // The page number comes first, so the output needs one line more than the expected ones;
        // the loop below reads at index i + 1.
        ASSERT_GT(lines.size(), row.lines.size());
        EXPECT_EQ(lines[0], "00001");
        // Only the first lines are compared. What follows them, such as the second page of the
        // last row, is left open here.
        for (std::size_t i = 0; i < row.lines.size(); ++i) EXPECT_EQ(lines[i + 1], row.lines[i]) << i;
    }
}

TEST(RtfToAscii, PageNumbersHeadersAndFooters) {
    const std::string header =
        "{\\header Page {\\field{\\*\\fldinst {\\cs16 PAGE }}{\\fldrslt {\\cs16 1}}}\\par L2\\par L3\\par "
        "L4\\par "
        "L5\\par L6\\par}";
    // The header asks for the page number with a field whose stored result is 1, the footer with a
    // literal %p. Both must show the number of the page they stand on, counted from pgnstart5.
    const Converted c = ConvertRtf("{\\rtf1 \\pgnstart5 " + header + "{\\footer End %p\\par}" +
                                   Paragraphs(1, 3) + "\\page " + Paragraphs(4, 5) + "}");
    ASSERT_TRUE(c.ok);
    const std::vector<std::string> lines = Lines(c.text);
    // Of the six header lines five are kept, so L6 must appear nowhere in the text. Header lines
    // carry six blanks in place of a label, and an empty line parts them from the body, whose
    // numbering starts at 1.
    const std::vector<std::string> firstPage = {"00005",        "      Page 5", "      L2", "      L3",
                                                "      L4",     "      L5",     "",         Label(1, "P1"),
                                                Label(2, "P2"), Label(3, "P3")};
    ASSERT_GE(lines.size(), firstPage.size());
    for (std::size_t i = 0; i < firstPage.size(); ++i) EXPECT_EQ(lines[i], firstPage[i]) << i;
    const auto secondPage = std::find(lines.begin(), lines.end(), "00006");
    // Without this assertion a missing second page would make the next line read past the end.
    ASSERT_NE(secondPage, lines.end());
    EXPECT_EQ(*(secondPage + 1), "      Page 6");
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "      End 5"), 1);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "      End 6"), 1);
    EXPECT_EQ(c.text.find("L6"), std::string::npos);
    EXPECT_EQ(lines.back(), "\f");
}

TEST(RtfToAscii, HeaderChoiceFollowsTitlePageAndFacingPages) {
    const std::string headers =
        "{\\header Plain\\par}{\\headerf First\\par}{\\headerl Left\\par}{\\headerr Right\\par}";
    struct Row {
        const char* name;
        std::string settings;
        std::vector<std::string> perPage;
    };
    // All four headers are present in each row, so the settings alone choose. With facing pages
    // the first page takes the left header and the next the right one, in turn. A title page
    // replaces only the first page's choice, hence First, Right, Left with both.
    const Row rows[] = {
        {"plain", "", {"Plain", "Plain", "Plain"}},
        {"title page", "\\titlepg", {"First", "Plain", "Plain"}},
        {"facing pages", "\\facingp", {"Left", "Right", "Left"}},
        {"both", "\\titlepg\\facingp", {"First", "Right", "Left"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Converted c = ConvertRtf("{\\rtf1 " + row.settings + headers + "A\\page B\\page C\\par}");
        ASSERT_TRUE(c.ok);
        const std::vector<std::string> lines = Lines(c.text);
        std::vector<std::string> shown;
        // A page-number line is found by its five characters, from "00001" to "00009"; comparing
        // as strings works because the lengths are equal. The header's first line comes right
        // after it, behind six blanks. The loop stops one line early so that the following line
        // exists.
        for (std::size_t i = 0; i + 1 < lines.size(); ++i)
            if (lines[i].size() == 5 && lines[i] >= "00001" && lines[i] <= "00009")
                shown.push_back(lines[i + 1].substr(6));
        EXPECT_EQ(shown, row.perPage);
    }
}

// Pages of 25 lines ended by overflow set the document's lines per page; a longer page ended by
// the end of the text numbers its lines against it.
TEST(RtfToAscii, LongerPagesAreNumberedAsDoubleSpaced) {
    struct Row {
        const char* name;
        int lastPageLines;
        std::vector<int> labels;
    };
    std::vector<int> fifty;
    // Fifty lines are twice 25, so every second line goes without a number: 1, none, 2, none, up
    // to 25.
    for (int i = 0; i < 50; ++i) fifty.push_back(i % 2 == 0 ? i / 2 + 1 : 0);
    // Thirty lines are five more than 25. The five without a number fall between the first six
    // numbers, which makes 11 lines, and 7 to 25 add the remaining 19.
    std::vector<int> thirty = {1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6};
    for (int n = 7; n <= 25; ++n) thirty.push_back(n);
    const Row rows[] = {{"fifty lines", 50, fifty}, {"thirty lines", 30, thirty}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The first 75 paragraphs fill three pages of 25 at a spacing of 480. The last run is set
        // at 200, so that even fifty lines stay on one page, which the end of the text closes and
        // not an overflow.
        const Converted c = ConvertRtf("{\\rtf1 \\margt1920\\margb1920\\sl480\\slmult1 " + Paragraphs(1, 75) +
                                       "\\sl200\\slmult1 " + Paragraphs(76, 75 + row.lastPageLines) + "}");
        ASSERT_TRUE(c.ok);
        const std::vector<std::string> lines = Lines(c.text);
        std::vector<int> first;
        for (int i = 1; i <= 25; ++i) first.push_back(i);
        EXPECT_EQ(PageLabels(lines, 0), first);
        // Page 3, counted from 0, is the one after the three full pages.
        EXPECT_EQ(PageLabels(lines, 3), row.labels);
    }
}

namespace {

// The marker is -1 for a page ended by overflow. For other pages it is one more than the lines the
// page is expected to hold: 51 stands for 50.
struct Page {
    int lines, marker;
};

// Pages ended by overflow: each (lines, how many pages) in turn.
std::vector<Page> Overflow(const std::vector<std::pair<int, int>>& runs) {
    std::vector<Page> pages;
    for (const auto& [lines, count] : runs)
        pages.insert(pages.end(), static_cast<std::size_t>(count), {lines, -1});
    return pages;
}
// Shares its name with the helper that splits text; the argument type picks the right one. {{24,
// 6}, {26, 7}} gives six times 24 and then seven times 26, in the order Overflow builds its pages.
std::vector<int> Lines(const std::vector<std::pair<int, int>>& runs) {
    std::vector<int> lines;
    for (const auto& [count, times] : runs) lines.insert(lines.end(), static_cast<std::size_t>(times), count);
    return lines;
}

}  // namespace

TEST(RtfToAsciiPageStat, FindsTheLinesPerPageAndEachPagesExpectedLines) {
    struct Row {
        const char* name;
        std::vector<Page> pages;
        int linesPerPage;
        std::vector<int> expected;
        int counted;  // markers in the histogram
    };
    // Where pages overflowed, their most frequent length decides, unless the smallest length was
    // met at least 6 times and the largest is no more than twice as long: 26 is twice 13, so 13
    // wins, but 25 exceeds twice 12. Without overflow pages the most frequent marker less one
    // counts, so 11 gives 10. Markers 1 and 2 would leave no lines or a single one, and 25 is used
    // instead. Markers 301 and 150 are too large for the histogram but still give their own pages
    // 300 and 149 lines.
    const Row rows[] = {
        {"overflow pages decide", {{25, -1}, {25, -1}, {24, -1}, {51, 51}}, 25, {25, 25, 24, 50}, 1},
        {"a tie takes the larger", {{20, -1}, {22, -1}, {20, -1}, {22, -1}}, 22, {20, 22, 20, 22}, 0},
        {"a smallest value met 6 times wins", Overflow({{24, 6}, {26, 7}}), 24, Lines({{24, 6}, {26, 7}}), 0},
        {"a smallest value met 5 times does not", Overflow({{24, 5}, {26, 7}}), 26, Lines({{24, 5}, {26, 7}}),
         0},
        {"nor one the largest exceeds twice", Overflow({{12, 6}, {25, 7}}), 25, Lines({{12, 6}, {25, 7}}), 0},
        {"the largest at twice the smallest", Overflow({{13, 6}, {26, 7}}), 13, Lines({{13, 6}, {26, 7}}), 0},
        {"markers only: the most frequent marker", {{20, 11}, {20, 11}, {20, 31}}, 10, {10, 10, 30}, 3},
        {"markers of one line give 25", {{3, 1}, {3, 2}}, 25, {25, 25}, 2},
        {"markers past the histogram are not counted", {{301, 301}, {150, 150}}, 25, {300, 149}, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CRtfToAsciiPageStat stat;
        for (std::size_t i = 0; i < row.pages.size(); ++i)
            stat.AddPage(static_cast<int>(i), row.pages[i].lines, row.pages[i].marker);
        // The statistics need all pages added before this call; the results below are read after
        // it.
        stat.Analyse();
        EXPECT_EQ(stat.GetLinesPerPage(), row.linesPerPage);
        for (std::size_t i = 0; i < row.expected.size(); ++i)
            EXPECT_EQ(stat.ExpectedLines(static_cast<int>(i)), row.expected[i]) << i;
        // The sum over the histogram is the number of markers it took in. Overflow pages add
        // nothing, since -1 is no marker.
        int counted = 0;
        for (const int count : stat.GetHistogram()) counted += count;
        EXPECT_EQ(counted, row.counted);
    }
}

// One page holding hundreds of lines: markers past the histogram are left out of it.
TEST(RtfToAscii, TightSpacingOnOnePageRunsClean) {
    std::string body = "\\sl1\\slmult1 ";
    // pard resets the line spacing, so each paragraph has to set the tight spacing again to stay
    // on the one page.
    for (int i = 1; i <= 300; ++i) body += "\\pard\\sl1\\slmult1 x\\par\n";
    const Converted c = ConvertRtf("{\\rtf1 " + body + "}");
    ASSERT_TRUE(c.ok);
    const std::vector<std::string> lines = Lines(c.text);
    // One form feed means that all 300 paragraphs were laid out on a single page.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "\f"), 1);
    EXPECT_GE(
        std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.ends_with("x"); }),
        300);
}

TEST(RtfToAscii, ABrokenRtfIsAFailure) {
    // The two documents break the brace balance in opposite ways: one group is left open, the
    // other is closed once too often.
    EXPECT_FALSE(ConvertRtf("{\\rtf1 open").ok);
    EXPECT_FALSE(ConvertRtf("{\\rtf1 a}}").ok);
    CFixedAdvanceMetrics metrics;
    CRtfToAscii converter(metrics);
    const auto dir = testsupport::makeTempDir("rtfabsent");
    EXPECT_FALSE(converter.ConvertToText((dir / "absent.rtf").string(), (dir / "out.txt").string()));
    // When the input cannot be opened, no empty output may be left behind for a caller to take for
    // a converted text.
    EXPECT_FALSE(std::filesystem::exists(dir / "out.txt"));
}

// A transcript saved as RTF, laid out as text and read by the text pre-parser, keeps its page
// and line numbers and its text.
TEST(RtfToAscii, ATranscriptSavedAsRtfKeepsItsPagesAndLines) {
    // Three pages of 25 lines, each line naming its own page and number. The container numbers its
    // pages from 7, and the text says p + 7 to match, so a shift in either shows up in the
    // comparison.
    std::vector<txtest::PageRecord> pages(3);
    for (int p = 0; p < 3; ++p)
        for (int i = 1; i <= 25; ++i)
            pages[p].lines.push_back(
                txtest::LineRecord{i, "Q. Page " + std::to_string(p + 7) + " line " + std::to_string(i), ""});
    const auto dir = testsupport::makeTempDir("rtfround");
    testsupport::writeFile(dir / "t.ptx", txtest::buildTranscript(pages, 7));
    CTXFile transcript(256);
    ASSERT_TRUE(transcript.Open((dir / "t.ptx").string().c_str(), ""));
    ASSERT_TRUE(CTxRtfWriter().ExportToRtf(transcript, (dir / "t.rtf").string()));

    CFixedAdvanceMetrics metrics;
    CRtfToAscii converter(metrics);
    ASSERT_TRUE(converter.ConvertToText((dir / "t.rtf").string(), (dir / "t.txt").string()));

    XFile file;
    ASSERT_TRUE(file.Open((dir / "t.txt").string().c_str(), 0));
    CTXPreParser parser(false);
    ASSERT_TRUE(parser.AttachInput(file));
    std::vector<std::string> seen;
    // The guard keeps a parser that never reports the end of its input from hanging the test.
    // There are 75 lines of testimony, so 1000 leaves ample room for blank lines and page ends.
    for (int guard = 0; guard < 1000; ++guard) {
        std::string text, time;
        int page = 0, line = 0, flags = 0;
        ASSERT_TRUE(parser.GetLine(&text, &time, &page, &line, &flags));
        // The end is checked before the text, so whatever comes with the end flag is not recorded
        // as a line.
        if (flags & kTxLineEndOfInput) break;
        // Only lines with testimony are kept, and the text is cut to start at "Q.". Leading blanks
        // that the layout adds therefore do not matter; the page, the line number and the words
        // do.
        if (!(flags & kTxLineText) || text.find("Q.") == std::string::npos) continue;
        seen.push_back(std::to_string(page) + "/" + std::to_string(line) + " " +
                       text.substr(text.find("Q.")));
    }
    std::vector<std::string> expected;
    for (int p = 7; p <= 9; ++p)
        for (int i = 1; i <= 25; ++i)
            expected.push_back(std::to_string(p) + "/" + std::to_string(i) + " Q. Page " + std::to_string(p) +
                               " line " + std::to_string(i));
    EXPECT_EQ(seen, expected);
}

namespace {

const std::string kBlankLabel = "      ";

// The texts of each page's lines, numbered or not, page by page.
std::vector<std::vector<std::string>> PageTexts(const std::string& text) {
    // The list starts with one page because no form feed comes before the first. Each form feed
    // opens the next, so an empty page in the middle stays in the list and fails the comparison.
    std::vector<std::vector<std::string>> pages(1);
    for (const std::string& line : Lines(text)) {
        if (line == "\f") {
            pages.emplace_back();
            continue;
        }
        // The length is tested first, which makes line[1] valid and leaves out page-number lines
        // and labels without text.
        if (line.size() > 6 &&
            (std::isdigit(static_cast<unsigned char>(line[1])) || line.rfind(kBlankLabel, 0) == 0))
            pages.back().push_back(line.substr(6));
    }
    // The form feed that closes the last page has opened one more, which holds nothing.
    if (pages.back().empty()) pages.pop_back();
    return pages;
}

}  // namespace

// Every form of page break word processors write ends the page before the paragraph that asks
// for it; a request for a new page on a page that holds nothing yet makes no empty page.
TEST(RtfToAscii, EveryFormOfPageBreakEndsThePageBeforeItsParagraph) {
    using Pages = std::vector<std::vector<std::string>>;
    struct Row {
        const char* name;
        std::string body;
        Pages pages;
    };
    // pagebb belongs to the paragraph's properties and stays until pard, so in the row without
    // pard C asks for a page of its own as well. For sections the kind that counts is the one in
    // force when the next text arrives: sbknone after sect cancels the break, and sbkpage after
    // sect brings it back. The break can therefore not be made when sect itself is read.
    const Row rows[] = {
        {"page", "A\\par\\page B\\par", {{"A"}, {"B"}}},
        {"page inside a paragraph", "A\\page B\\par", {{"A"}, {"B"}}},
        {"paragraph with a page break before",
         "A\\par\\pard\\pagebb B\\par\\pard C\\par",
         {{"A"}, {"B", "C"}}},
        {"the second and tenth paragraph of a run each ask",
         "A\\par\\pard\\pagebb B\\par\\pard C\\par\\pard\\pagebb D\\par",
         {{"A"}, {"B", "C"}, {"D"}}},
        {"a property that stays until pard", "A\\par\\pagebb B\\par C\\par", {{"A"}, {"B"}, {"C"}}},
        {"section break, a page by default", "A\\par\\sect B\\par", {{"A"}, {"B"}}},
        {"section break named in a group", "A\\par{\\sect}B\\par", {{"A"}, {"B"}}},
        {"section break to a section of kind sbkpage",
         "\\sbknone A\\par\\sect\\sectd\\sbkpage B\\par",
         {{"A"}, {"B"}}},
        {"section break to an odd page", "A\\par\\sect\\sbkodd B\\par", {{"A"}, {"B"}}},
        {"continuous section", "A\\par\\sect\\sbknone B\\par", {{"A", "B"}}},
        {"a first paragraph that asks makes no empty page", "\\pagebb A\\par\\pard B\\par", {{"A", "B"}}},
        {"a page break and a paragraph that asks make one break",
         "A\\par\\page\\pard\\pagebb B\\par",
         {{"A"}, {"B"}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Converted c = ConvertRtf("{\\rtf1 " + row.body + "}");
        ASSERT_TRUE(c.ok);
        // The whole text is printed on failure, since nested lists alone do not show where a break
        // went wrong.
        EXPECT_EQ(PageTexts(c.text), row.pages) << c.text;
    }
}

// A transcript typed with its own line numbers and page-number lines comes out as its own lines:
// each paragraph a line as typed, each page break a form feed, no second numbering.
TEST(RtfToAscii, ATranscriptTypedWithItsNumbersKeepsItsOwnLines) {
    std::string rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Courier New;}}\\f0\\fs20 ";
    std::string expected;
    for (int page = 1; page <= 2; ++page) {
        if (page > 1) {
            rtf += "\\page ";
            // In the document's own lines a page break is a bare form feed directly before the
            // next page's first line, unlike on the grid, where it has a line of its own.
            expected += "\f";
        }
        const std::string number = std::string(30, ' ') + std::to_string(page);
        rtf += number + "\\par ";
        expected += number + "\r\n";
        for (int line = 1; line <= 25; ++line) {
            char text[64];
            std::snprintf(text, sizeof text, "%2d   Q. Page %d line %d", line, page, line);
            rtf += text;
            rtf += line == 3 ? "\\tab caf\\u233\\'e9 \\ldblquote x\\rdblquote\\par " : "\\par ";
            expected += text;
            expected += line == 3 ? "\tcaf\xe9 \x93x\x94\r\n" : "\r\n";
        }
    }
    const Converted converter = ConvertRtf(rtf + "}");
    ASSERT_TRUE(converter.ok);
    EXPECT_TRUE(converter.ownLines);
    EXPECT_EQ(converter.text, expected);

    // Its header and footer are written at each page's start and end, with the page's number.
    const std::string framed = "{\\header Page %p of the record\\par}{\\footer End of %p\\par}";
    // The search includes the font size because "\f0" alone would already be found inside the font
    // table. The header and footer then go between the table and the first body text.
    const std::size_t body = rtf.find("\\f0\\fs20 ");
    const Converted withFrame = ConvertRtf(rtf.substr(0, body) + framed + rtf.substr(body) + "}");
    ASSERT_TRUE(withFrame.ok);
    EXPECT_TRUE(withFrame.ownLines);
    const std::vector<std::string> framedLines = Lines(withFrame.text);
    // Each line is looked for anywhere within an output line, so its indent is left open, but it
    // must occur exactly once.
    for (const char* line : {"Page 1 of the record", "Page 2 of the record", "End of 1", "End of 2"})
        EXPECT_EQ(std::count_if(framedLines.begin(), framedLines.end(),
                                [&](const std::string& l) { return l.find(line) != std::string::npos; }),
                  1)
            << line;

    // A document with a few numbered paragraphs among prose is laid out on the grid.
    std::string prose = "{\\rtf1 ";
    // Twelve of 24 paragraphs start with a number. That is half, below the three in four needed,
    // so the grid puts its own label in front of "1 item".
    for (int i = 1; i <= 12; ++i) prose += std::to_string(i) + " item\\par Some prose about it.\\par ";
    const Converted grid = ConvertRtf(prose + "}");
    ASSERT_TRUE(grid.ok);
    EXPECT_FALSE(grid.ownLines);
    EXPECT_EQ(Lines(grid.text)[1], Label(1, "1 item"));
    // Numbered paragraphs of a pleading are no typed lines either.
    std::string pleading = "{\\rtf1 ";
    // Here each paragraph is numbered and in sequence, but 120 letters do not fit on one line, and
    // that alone keeps the document on the grid.
    for (int i = 1; i <= 12; ++i) pleading += std::to_string(i) + " " + std::string(120, 'p') + "\\par ";
    const Converted paragraphs = ConvertRtf(pleading + "}");
    ASSERT_TRUE(paragraphs.ok);
    EXPECT_FALSE(paragraphs.ownLines);
}

TEST(RtfToAscii, OwnNumberingIsToldByItsShare) {
    struct Row {
        const char* name;
        SRtfOwnNumbering counts;
        bool own;
    };
    // As the rows show, the first four counts are the paragraphs, the numbered ones, those in
    // sequence, and those that fit a line. The numbered ones are measured against all paragraphs:
    // 30 of 40 pass, 30 of 41 do not. The other two are measured against the numbered ones: 29 in
    // sequence pass among 30 but fail among 40. A page of 25 numbers has only 24 in sequence
    // because the first follows none.
    const Row rows[] = {
        {"a typed page of 25 lines and its page number", {26, 25, 24, 25, -1}, true},
        {"nine numbered lines are too few", {9, 9, 8, 9, -1}, false},
        {"three in four numbered", {40, 30, 29, 30, -1}, true},
        {"fewer than three in four numbered", {41, 30, 29, 30, -1}, false},
        {"numbers out of sequence", {40, 40, 29, 40, -1}, false},
        {"three in four in sequence", {40, 40, 30, 40, -1}, true},
        {"three in four fit a line", {40, 40, 39, 30, -1}, true},
        {"numbered paragraphs of prose", {40, 40, 39, 29, -1}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(CRtfToAscii::CarriesOwnNumbers(row.counts), row.own);
    }
}

// A transcript typed without line numbers in pages its page breaks set comes out as its own
// lines, as its plain text reads: an empty paragraph just before a break (the empty start of a
// line a form feed begins) is no line; other empty paragraphs are blank lines.
TEST(RtfToAscii, ATranscriptTypedWithoutNumbersInItsOwnPagesKeepsItsOwnLines) {
    std::string rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Courier New;}}\\f0\\fs20 ";
    std::string expected;
    for (int page = 1; page <= 3; ++page) {
        if (page > 1) {
            // Empty paragraphs before the break: one after page 1, two after page 2.
            for (int i = 1; i < page; ++i) rtf += "\\par ";
            rtf += "\\pard\\pagebb ";
            // Page 3 has two empty paragraphs before its break: the first stays as a blank line
            // and the second, just before the break, is dropped. Page 2 has only the one that is
            // dropped.
            expected += page == 3 ? "\r\n\f" : "\f";
        }
        const std::string number = std::string(30, ' ') + "Page " + std::to_string(page);
        // The pard after the heading clears pagebb; without it the empty paragraph and each line
        // after it would ask for a new page too.
        rtf += number + "\\par\\pard\\par ";
        expected += number + "\r\n\r\n";
        for (int line = 1; line <= 25; ++line) {
            const std::string text = "     Q. Page " + std::to_string(page) + " line " + std::to_string(line);
            rtf += text + (line == 3 ? "\\tab caf\\u233\\'e9 \\ldblquote x\\rdblquote" : "");
            expected += text + (line == 3 ? "\tcaf\xe9 \x93x\x94" : "") + "\r\n";
            rtf += "\\par ";
        }
    }
    // An empty paragraph at the end of the document stays a blank line.
    rtf += "\\par ";
    // No break follows this empty paragraph, so it is kept, unlike the ones before a page break.
    expected += "\r\n";
    const Converted converter = ConvertRtf(rtf + "}");
    ASSERT_TRUE(converter.ok);
    EXPECT_TRUE(converter.ownLines);
    EXPECT_EQ(converter.text, expected);

    // The same pages as paragraphs of prose are laid out on the grid.
    std::string prose = "{\\rtf1 ";
    for (int page = 1; page <= 2; ++page) {
        if (page > 1) prose += "\\page ";
        // There is a page break here as well, but paragraphs of 120 letters do not fit on a line,
        // so the share of short ones is too low.
        for (int i = 1; i <= 12; ++i) prose += std::string(120, 'p') + "\\par ";
    }
    const Converted grid = ConvertRtf(prose + "}");
    ASSERT_TRUE(grid.ok);
    EXPECT_FALSE(grid.ownLines);
    EXPECT_EQ(Lines(grid.text)[0], "00001");
    // So are short paragraphs whose first page holds more than it can: 54 lines where 53 fit.
    const Converted overflow =
        ConvertRtf("{\\rtf1 " + Paragraphs(1, 54) + "\\page " + Paragraphs(61, 70) + "}");
    ASSERT_TRUE(overflow.ok);
    EXPECT_FALSE(overflow.ownLines);
    // ... and not when they fit: 53 lines.
    const Converted full = ConvertRtf("{\\rtf1 " + Paragraphs(1, 53) + "\\page " + Paragraphs(61, 70) + "}");
    ASSERT_TRUE(full.ok);
    EXPECT_TRUE(full.ownLines);
}

// Pages headed "Page N" or "Page N of M" in sequence, without page breaks, are the document's own
// pages as its breaks would set them: each paragraph comes out as one line, the heading too, for
// the text reader to find.
TEST(RtfToAscii, PagesHeadedPageNOfMWithoutBreaksKeepTheirOwnLines) {
    for (const std::string of : {"", " of 3"}) {
        SCOPED_TRACE("Page N" + std::string(of.empty() ? "" : " of M"));
        std::string rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Courier New;}}\\f0\\fs20 ";
        std::string expected;
        for (int page = 1; page <= 3; ++page) {
            const std::string heading = std::string(30, ' ') + "Page " + std::to_string(page) + of;
            rtf += heading + "\\par\\par ";
            // No form feed is expected between the pages: the document holds no break, and own
            // lines are written as they stand.
            expected += heading + "\r\n\r\n";
            for (int line = 1; line <= 25; ++line) {
                const std::string text =
                    "     Q. Page " + std::to_string(page) + " line " + std::to_string(line);
                rtf += text + "\\par ";
                expected += text + "\r\n";
            }
        }
        const Converted converter = ConvertRtf(rtf + "}");
        ASSERT_TRUE(converter.ok);
        EXPECT_TRUE(converter.ownLines);
        EXPECT_EQ(converter.text, expected);
    }
}

TEST(RtfToAscii, OwnPagesAreToldByTheirBreaksLengthsAndLines) {
    // paragraphs, lines (blank ones too), short paragraphs, breaks, overflows
    const auto counts = [](long long paragraphs, long long lines, long long shortOnes, long long breaks,
                           long long overflows) {
        // Fields not given here keep their defaults, so a row is decided by these five counts.
        SRtfOwnNumbering c;
        c.paragraphs = paragraphs;
        c.lines = lines;
        c.shortParagraphs = shortOnes;
        c.breaks = breaks;
        c.overflows = overflows;
        return c;
    };
    struct Row {
        const char* name;
        SRtfOwnNumbering counts;
        bool own;
    };
    // The number of pages is the breaks plus one: 30 lines with 2 breaks are ten a page, and 29
    // fall short. Of 40 paragraphs 36 are nine in ten, 35 are not. A single overflow is enough to
    // refuse.
    const Row rows[] = {
        {"four pages of a page number, a blank and 25 lines", counts(104, 108, 104, 3, 0), true},
        {"no page break", counts(104, 108, 104, 0, 0), false},
        {"a page the text filled", counts(104, 108, 104, 3, 1), false},
        {"ten paragraphs with text", counts(10, 20, 10, 1, 0), true},
        {"nine are too few", counts(9, 20, 9, 1, 0), false},
        {"ten lines a page", counts(20, 30, 20, 2, 0), true},
        {"fewer than ten lines a page", counts(20, 29, 20, 2, 0), false},
        {"nine in ten fit a line", counts(40, 50, 36, 1, 0), true},
        {"fewer than nine in ten", counts(40, 50, 35, 1, 0), false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(CRtfToAscii::SetsOwnPages(row.counts), row.own);
    }
    // Pages headed "Page N" in sequence, without page breaks: their text fills the layout's pages.
    const auto headed = [&](long long headings, long long lines) {
        SRtfOwnNumbering c = counts(104, lines, 104, 0, 2);
        c.headings = headings;
        return CRtfToAscii::SetsOwnPages(c);
    };
    EXPECT_TRUE(headed(4, 108));
    EXPECT_TRUE(headed(2, 20));
    EXPECT_FALSE(headed(1, 108));
    EXPECT_FALSE(headed(2, 19));
}

// Hostile documents cost work in proportion to their size, and the text they make stays within
// its bound of the input's size: a conversion that would outgrow it stops as a failure.
TEST(RtfToAscii, HostileDocumentsCostWorkInProportionToTheirSize) {
    const auto repeated = [](const std::string& piece, int times) {
        std::string text;
        text.reserve(piece.size() * static_cast<std::size_t>(times));
        for (int i = 0; i < times; ++i) text += piece;
        return text;
    };
    struct Row {
        const char* name;
        std::string rtf;
        bool converts;
    };
    // The first four rows put much text into a single paragraph, which must still convert. The
    // last three ask for a new page with a few characters each. A page brings at least its number
    // line and form feed, so the text grows faster than the input until the conversion has to
    // stop.
    const Row rows[] = {
        {"one paragraph of words without a paragraph mark", "{\\rtf1 " + repeated("word ", 80000) + "}",
         true},
        {"one word without a blank", "{\\rtf1 " + std::string(400000, 'w') + "}", true},
        {"a paragraph of tabs and words", "{\\rtf1 " + repeated("ab\\tab ", 40000) + "}", true},
        {"one header paragraph", "{\\rtf1 {\\header " + repeated("word ", 80000) + "\\par}x\\par}", true},
        {"100,000 page breaks", "{\\rtf1 x" + repeated("\\page", 100000) + "}", false},
        {"pages of one line at tight spacing", "{\\rtf1 \\sl1\\slmult1 " + repeated("x\\page ", 20000) + "}",
         false},
        {"100,000 sections", "{\\rtf1 " + repeated("x\\sect ", 100000) + "}", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto dir = testsupport::makeTempDir("rtfhostile");
        testsupport::writeFile(dir / "in.rtf", row.rtf);
        CFixedAdvanceMetrics metrics;
        CRtfToAscii converter(metrics);
        const bool converted = converter.ConvertToText((dir / "in.rtf").string(), (dir / "out.txt").string());
        EXPECT_EQ(converted, row.converts);
        const long long size = static_cast<long long>(row.rtf.size());
        // The bound is linear in the input and holds for stopped conversions too. For the word of
        // 400,000 letters it allows about 12.8 million steps plus the fixed allowance, whereas
        // measuring the rest of the text again at each letter would take billions.
        EXPECT_LE(converter.GetWork(), 32 * size + 4 * CRtfToAscii::kTextSlack);
        if (converted) {
            EXPECT_LE(static_cast<long long>(std::filesystem::file_size(dir / "out.txt")),
                      CRtfToAscii::kTextBytesPerInputByte * size + CRtfToAscii::kTextSlack);
        } else {
            // The stop must be reported as text that is too large, not as some other error, and no
            // partly written output may remain.
            EXPECT_EQ(converter.GetLastError(), kRtfTextTooLarge);
            EXPECT_FALSE(std::filesystem::exists(dir / "out.txt"));
        }
    }
}
