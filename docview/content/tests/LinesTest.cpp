/*
 * Cuts small XML documents into numbered lines and reads words back from them, checking text,
 * positions and pages. Each test writes a page file, which says where body text lies, and a word
 * file, which holds paragraphs at their offsets; both are loaded into CViewerTechLines and then
 * parsed. The line tests compare the result with tables, including gaps, fill characters and
 * refused input. The indexer tests load the lines held inside the indexer and pull words until it
 * reports the end. Positions are document offsets, and a line's end is inclusive.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "devkit/VXException.h"
#include "docview/content/ViewerTechContentIndexer.h"
#include "docview/content/ViewerTechLines.h"
#include "docview/content/tests/ContentTestSupport.h"
#include "platform/msgbox/MessageBox.h"
#include "platform/reg/Registry.h"

namespace {

using contenttest::BodyRun;
using contenttest::Para;

// The expected or actual form of one line, reduced to what the tables compare. Both start and end
// belong to the line, so "abcde" at the start of a document is 0 to 4. Pages count from 1.
struct Line {
    std::string text;
    unsigned start;
    unsigned end;
    unsigned page;
};

// Loads the two side files into the lines directly (no exhibit) and cuts the whole body.
void loadAndParse(CViewerTechLines& lines, const std::vector<std::vector<BodyRun>>& pages,
                  const std::vector<Para>& paragraphs) {
    // The page file has to be loaded before the parse below, which takes its range from
    // m_firstOffset and m_lastOffset. The true argument has the test file deleted after use.
    lines.m_PageInfo.Load(contenttest::writeTestFile("page.xml", contenttest::pageInfoXml(pages)), true);
    ASSERT_TRUE(lines.m_WordInfo.Open(
        contenttest::writeTestFile("words.xml", contenttest::wordOffsetXml(paragraphs)), true));
    // An ASSERT macro needs a void function, and a failure here leaves only this helper; the
    // calling test runs on.
    ASSERT_TRUE(lines.ParseParagraphs(lines.m_PageInfo.m_firstOffset, lines.m_PageInfo.m_lastOffset));
}

std::vector<Line> linesOf(const CViewerTechLines& lines) {
    std::vector<Line> out;
    for (const auto& l : lines.m_ParagraphLines) out.push_back({l.text, l.start, l.end, l.page});
    return out;
}

void writeDword(const char* name, std::uint32_t value) {
    plat::reg::Key key;
    plat::reg::Key::root(plat::reg::Hive::CurrentUser)
        .create("Software\\Tessaly\\Orvik Tessaly", plat::reg::kAllAccess, key);
    ASSERT_EQ(key.setDword(name, value), plat::reg::kSuccess);
}

// Stands in for the message box display while it lives, so a box raised by the parse is recorded
// and answered with OK instead of waiting for a user. The constructor keeps the sink it replaces
// and the destructor puts it back, so nested instances must end in reverse order.
class RecordingBoxes : public plat::msgbox::Sink {
public:
    RecordingBoxes() { m_previous = plat::msgbox::setSink(this); }
    ~RecordingBoxes() override { plat::msgbox::setSink(m_previous); }
    int show(const std::string& text, const std::string&, unsigned flags) override {
        texts.push_back(text);
        EXPECT_EQ(flags, plat::msgbox::MB_OK);
        return plat::msgbox::IDOK;
    }
    std::vector<std::string> texts;

private:
    plat::msgbox::Sink* m_previous = nullptr;
};

// A line takes up to 80 characters: 200 without a blank give 80, 80 and 40. A blank that comes
// 81st stays on the line, which then covers 0 to 80, and the next starts at 81. A position without
// text becomes a "\n" line of its own, except the document's last offset: with a body of 0 to 10
// and text up to 9, nothing is made for 10.
TEST(DocumentLines, ParagraphsAreCutIntoNumberedLines) {
    const std::string x200(200, 'x');
    const std::string a80(80, 'a');
    std::string words20;
    for (int i = 0; i < 20; ++i) words20 += "word ";
    // Ten words of five characters fill 0 to 49, just the body of page 1 in the case that uses
    // them. The cut there comes from the page end, well before the 80 character limit.
    const std::string words10 = words20.substr(0, 50);
    struct Case {
        const char* name;
        std::vector<std::vector<BodyRun>> pages;
        std::vector<Para> paragraphs;
        std::vector<Line> lines;
        // Maps a page number to the index of its first line. One entry past the last page closes
        // the map with the line count, so the lines of page p run from its entry up to the entry
        // of p + 1.
        std::map<std::uint32_t, std::uint32_t> pageStarts;
    };
    const Case cases[] = {
        {"200 characters without a blank",
         {{{0, 200}}},
         {{0, x200}},
         {{x200.substr(0, 80), 0, 79, 1},
          {x200.substr(0, 80), 80, 159, 1},
          {x200.substr(0, 40), 160, 199, 1}},
         {{1, 0}, {2, 3}}},
        {"the 81st character a blank",
         {{{0, 84}}},
         {{0, a80 + " bbb"}},
         {{a80 + " ", 0, 80, 1}, {"bbb", 81, 83, 1}},
         {{1, 0}, {2, 2}}},
        {"positions between paragraphs become lines",
         {{{0, 10}}},
         {{0, "abcde"}, {8, "fg"}},
         {{"abcde", 0, 4, 1}, {"\n", 5, 5, 1}, {"\n", 6, 6, 1}, {"\n", 7, 7, 1}, {"fg", 8, 9, 1}},
         {{1, 0}, {2, 5}}},
        {"a line is cut at its page's body end",
         {{{0, 49}}, {{50, 100}}},
         {{0, words20}},
         {{words10, 0, 49, 1}, {words10, 50, 99, 2}},
         {{1, 0}, {2, 1}, {3, 2}}},
        {"three pages and the closing entry",
         {{{0, 9}}, {{10, 19}}, {{20, 29}}},
         {{0, "aaaaaaaaaa"}, {10, "bbbbbbbbbb"}, {20, "cccccccccc"}},
         {{"aaaaaaaaaa", 0, 9, 1}, {"bbbbbbbbbb", 10, 19, 2}, {"cccccccccc", 20, 29, 3}},
         {{1, 0}, {2, 1}, {3, 2}, {4, 3}}},
        // The header line at 10 is left out but gives page 2 its start; the line after it is counted.
        {"lines outside the body are left out",
         {{{0, 9}}, {{20, 40}}},
         {{0, "0123456789"}, {10, "HEADER...."}, {20, "body two text here.."}},
         {{"0123456789", 0, 9, 1}, {"body two text here..", 20, 39, 2}},
         {{1, 0}, {2, 1}, {3, 2}}},
        // Fill characters leave the text but not the positions: the line keeps 0..10 and the
        // gap line before the next paragraph stays at 11.
        {"fill characters",
         {{{0, 13}}},
         {{0, "ab<offset value=\"5\"/>cd efg"}, {12, "z"}},
         {{"abcd efg", 0, 10, 1}, {"\n", 11, 11, 1}, {"z", 12, 12, 1}},
         {{1, 0}, {2, 3}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CViewerTechLines lines;
        loadAndParse(lines, c.pages, c.paragraphs);
        const std::vector<Line> got = linesOf(lines);
        // Stops the test on a wrong count, as the loop below indexes both lists with the same i.
        ASSERT_EQ(got.size(), c.lines.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(got[i].text, c.lines[i].text);
            EXPECT_EQ(got[i].start, c.lines[i].start);
            EXPECT_EQ(got[i].end, c.lines[i].end);
            EXPECT_EQ(got[i].page, c.lines[i].page);
            // Each line's text is the document's text at its positions.
            if (got[i].text != "\n") {
                std::string text;
                // GetText takes an exclusive end, hence the + 1 on the line's inclusive one. Gap
                // lines are skipped because their "\n" stands for a position that has no text.
                lines.m_WordInfo.GetText(got[i].start, got[i].end + 1, text, 0, false, false);
                EXPECT_EQ(text, got[i].text);
            }
        }
        EXPECT_EQ(lines.m_PageStarts, c.pageStarts);
    }
}

TEST(DocumentLines, FillCharactersKeepEveryCharacterAtItsPosition) {
    CViewerTechLines lines;
    loadAndParse(lines, {{{0, 30}}}, {{0, "ab<offset value=\"5\"/>cd efg<r hidden=\"on\">zz</r>hi jk"}});
    // The hidden run turns the eleven units before it into fill characters: the line's text is
    // "hi jk" at positions 11..15.
    ASSERT_FALSE(lines.m_ParagraphLines.empty());
    const ParagraphLine& line = lines.m_ParagraphLines[0];
    EXPECT_EQ(line.text, "hi jk");
    EXPECT_EQ(line.start, 0u);
    EXPECT_EQ(line.PositionOf(0), 11u);
    // DocumentLength counts document positions, including those of fill characters, so it can
    // exceed text.size(). Code that needs the next line's start must use it and not the text
    // length.
    EXPECT_EQ(line.end + 1, line.start + line.DocumentLength());
    // Asks for one character at a time, since start + k would be wrong here: k = 3 is the "j",
    // which lies at 14 although the line starts at 0.
    for (std::uint32_t k = 0; k < line.text.size(); ++k) {
        std::string text;
        lines.m_WordInfo.GetText(line.PositionOf(k), line.PositionOf(k) + 1, text, 0, false, false);
        EXPECT_EQ(text, line.text.substr(k, 1)) << k;
    }
    // The lines cover their positions: no gap is reported.
    EXPECT_TRUE(lines.VerifyParseParagraphs(false));
}

TEST(DocumentLines, AGapIsReportedOnceWhenAsked) {
    contenttest::LogCapture log;
    // Both values are set before the lines are parsed. The test never calls VerifyParseParagraphs
    // itself: the parse in loadAndParse runs the check and reports to the log and the box.
    writeDword("VerifyParseParagraphs", 1);
    writeDword("VerifyParseParagraphsAndMessage", 1);
    RecordingBoxes boxes;
    CViewerTechLines lines;
    // The header of page 2 (10..19) is not body text: its positions are missing between two lines,
    // and so are those of the second header at 41..49.
    loadAndParse(lines, {{{0, 9}}, {{20, 40}}, {{50, 60}}},
                 {{0, "0123456789"},
                  {10, "HEADER...."},
                  {20, "body two text here..."},
                  {41, "HEAD2...."},
                  {50, "three"}});
    // Comparing the whole list also proves that there was just one box, though the document has
    // two gaps. No file name was given, which leaves two blanks after "File".
    EXPECT_EQ(boxes.texts, std::vector<std::string>{"File  contains a gap."});
    const std::string text = log.text();
    // The report names the line before the gap, here the one at 0 to 9, and not the first missing
    // position, 10.
    const std::string gap = "File  contains a gap at page 1 at offset 0 where text starts with 0123456789.";
    const auto first = text.find(gap);
    EXPECT_NE(first, std::string::npos);
    EXPECT_EQ(text.find("contains a gap at page", first + gap.size()), std::string::npos);
    // Three text lines remain once the headers are left out, and "three" ends at 54. Positions 55
    // to 59 add five gap lines, and the last offset, 60, adds none.
    EXPECT_NE(text.find("8 lines have been parsed from file ."), std::string::npos);
}

TEST(DocumentLines, LinesAreReadByIndexAndOutlastClose) {
    contenttest::LogCapture log;
    CViewerTechLines lines;
    // Nothing is loaded yet, so the parse must refuse and log why. The refusal does not stop the
    // same object from loading and parsing afterwards.
    EXPECT_FALSE(lines.ParseParagraphs(0, 10));
    loadAndParse(lines, {{{0, 10}}}, {{0, "one two"}});
    EXPECT_EQ(lines.GetLine(0).text, "one two");
    // Close releases the page information and the word file but keeps the lines already cut.
    // Reading by index still works, while a new parse is refused as it was before loading.
    lines.Close();
    EXPECT_EQ(lines.GetLine(0).text, "one two");
    EXPECT_FALSE(lines.m_PageInfo.IsLoaded());
    EXPECT_FALSE(lines.m_WordInfo.m_bOpen);
    EXPECT_FALSE(std::filesystem::exists(testsupport::testRoot() / "words.xml"));
    EXPECT_FALSE(lines.ParseParagraphs(0, 10));
    try {
        // The size is the first index past the end, the smallest one that must throw.
        lines.GetLine(static_cast<std::uint32_t>(lines.m_ParagraphLines.size()));
        ADD_FAILURE() << "no exception";
    } catch (CVXException* e) {
        EXPECT_EQ(e->GetType(), 1);
        EXPECT_EQ(e->GetError(), "Unable to return the requested line line.");
        EXPECT_EQ(e->GetDetails(), "Unable to return the requested line line.");
        // The exception is thrown as a pointer, so whoever catches it has to delete it.
        delete e;
    }
    const std::string text = log.text();
    EXPECT_NE(text.find("The Page.xml or OCR.xml file has not been opened.  Unable to parse paragraphs."),
              std::string::npos);
    EXPECT_NE(text.find("The requested line index is larger than m_ParagraphLines.size()."),
              std::string::npos);
}

// Hostile or damaged word-offset files: a paragraph far beyond the document, or a page-info file
// whose last offset lies far beyond the paragraphs, would make billions of "\n" lines. The cut
// refuses them before making any line (the test would not finish otherwise); real gaps keep
// their lines.
TEST(DocumentLines, ParagraphsMustFitTheDocument) {
    struct Case {
        const char* name;
        std::vector<std::vector<BodyRun>> pages;
        std::vector<Para> paragraphs;
        bool parses;
        std::size_t lines;
        // The part of the log message after the file name, or nullptr where the paragraphs are
        // accepted and no message is looked for.
        const char* logged;
    };
    const Case cases[] = {
        {"a real gap keeps its lines", {{{0, 10}}}, {{0, "abcde"}, {8, "fg"}}, true, 5, nullptr},
        {"a paragraph at the last offset", {{{0, 10}}}, {{0, "abc"}, {10, "x"}}, true, 8, nullptr},
        {"a paragraph one past the last offset",
         {{{0, 10}}},
         {{0, "abc"}, {11, "x"}},
         false,
         0,
         "holds a paragraph at offset 11, beyond the document's last offset 10."},
        {"a paragraph far beyond the document",
         {{{0, 10}}},
         {{0, "abc"}, {40000000u, "x"}, {5, "de"}},
         false,
         0,
         "holds a paragraph at offset 40000000, beyond the document's last offset 10."},
        {"no page information and a huge gap",
         {},
         {{0, "abc"}, {40000000u, "x"}},
         false,
         0,
         "leaves more positions without text than the document can hold, from the paragraph at "
         "offset 0 to offset 40000000."},
        {"a last offset far beyond the paragraphs",
         {{{0, 4000000000u}}},
         {{0, "abc"}, {4, "de"}},
         false,
         0,
         "leaves more positions without text than the document can hold, from the paragraph at "
         "offset 4 to offset 4000000000."},
        // Each span fits the document; together they would walk it a thousand times.
        {"paragraphs going back and forth",
         {{{0, 600000}}},
         [] {
             std::vector<Para> zigzag;
             // The forward jumps alone pass over about 500,000 positions a thousand times, some
             // 500 million in a document of 600,000. A check of each jump by itself would accept
             // them all, so the total has to be limited too.
             for (int k = 0; k < 1000; ++k) {
                 zigzag.push_back({0, "a"});
                 zigzag.push_back({500000, "b"});
             }
             return zigzag;
         }(),
         false,
         0,
         "leaves more positions without text than the document can hold, from the paragraph at "
         "offset 0 to offset 500000."},
    };
    contenttest::LogCapture log;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CViewerTechLines lines;
        // Loads by hand because loadAndParse asserts that the parse succeeds, and most of these
        // cases expect a refusal.
        lines.m_PageInfo.Load(contenttest::writeTestFile("page.xml", contenttest::pageInfoXml(c.pages)),
                              true);
        ASSERT_TRUE(lines.m_WordInfo.Open(
            contenttest::writeTestFile("words.xml", contenttest::wordOffsetXml(c.paragraphs)), true));
        // The check and the parse must give the same answer. After a refusal no lines exist at
        // all, not even for the valid "abc" ahead of the bad paragraph.
        EXPECT_EQ(lines.CheckParagraphs(), c.parses);
        EXPECT_EQ(lines.ParseParagraphs(lines.m_PageInfo.m_firstOffset, lines.m_PageInfo.m_lastOffset),
                  c.parses);
        EXPECT_EQ(lines.m_ParagraphLines.size(), c.lines);
    }
    // Each refusal names the file and the offset.
    const std::string text = log.text();
    for (const auto& c : cases) {
        if (!c.logged) continue;
        SCOPED_TRACE(c.name);
        EXPECT_NE(text.find(std::string("words.xml ") + c.logged), std::string::npos);
    }
}

struct Word {
    std::string text;
    unsigned page;
    unsigned position;
    // Counts from 0 within the page and includes gap lines. The indexer delivers it in 8 bits, so
    // it wraps on pages with more than 256 lines.
    unsigned lineInPage;
    bool operator==(const Word&) const = default;
};

// Reads on from wherever the indexer stands until it returns false. The indexer keeps its place,
// so a later call on the same one finds no more words.
std::vector<Word> allWords(CViewerTechContentIndexer& indexer) {
    std::vector<Word> words;
    std::string text;
    std::uint16_t page = 0;
    std::uint32_t position = 0;
    std::uint8_t line = 0;
    while (indexer.GetNextWord(text, page, position, line)) words.push_back({text, page, position, line});
    return words;
}

TEST(ContentIndexer, WordsWithPagePositionAndLineInPage) {
    contenttest::LogCapture log;
    CViewerTechContentIndexer indexer;
    std::string text;
    std::uint16_t page = 0;
    std::uint32_t position = 0;
    std::uint8_t line = 0;
    // With no lines loaded there is no word to return. This early call must not spoil the indexer,
    // which is filled and read below.
    EXPECT_FALSE(indexer.GetNextWord(text, page, position, line));
    // Page 2 begins with three positions without text ("\n" lines), then "omega"; page 3 holds
    // a word after fill characters.
    loadAndParse(indexer.m_Lines, {{{0, 17}}, {{18, 26}}, {{27, 40}}},
                 {{0, "Smith, J.: see p.4"}, {21, "omega"}, {27, "x<offset value=\"31\"/>tail end"}});
    EXPECT_EQ(indexer.GetNumPages(), 3);
    const std::vector<Word> expected = {
        {"Smith", 1, 0, 0}, {"J", 1, 7, 0},      {"see", 1, 11, 0},   {"p", 1, 15, 0},
        {"4", 1, 17, 0},    {"omega", 2, 21, 3}, {"xtail", 3, 27, 0}, {"end", 3, 36, 0},
    };
    EXPECT_EQ(allWords(indexer), expected);
    // The end, once more.
    EXPECT_FALSE(indexer.GetNextWord(text, page, position, line));
    const std::string logged = log.text();
    // The number matches the two lines of page 3: its text at 27 to 38 and the gap line at 39. The
    // message is expected twice, once from the call that ended allWords and once from the extra
    // call after it.
    const std::string end = "The maximum line has been reached from PEX file  at line number 2.";
    const auto first = logged.find(end);
    ASSERT_NE(first, std::string::npos);
    EXPECT_NE(logged.find(end, first + 1), std::string::npos);
}

TEST(ContentIndexer, ManyLinesInAPageKeepTheLowEightBits) {
    // 300 one-word paragraphs on one page: the line in page wraps at 256.
    std::vector<Para> paragraphs;
    for (unsigned k = 0; k < 300; ++k) paragraphs.push_back({k * 4, "w" + std::to_string(k % 10) + "x"});
    CViewerTechContentIndexer indexer;
    loadAndParse(indexer.m_Lines, {{{0, 1199}}}, paragraphs);
    const std::vector<Word> words = allWords(indexer);
    ASSERT_EQ(words.size(), 300u);
    // Each paragraph is a line and its gap position another.
    EXPECT_EQ(words[1].lineInPage, 2u);
    EXPECT_EQ(words[1].position, 4u);
    EXPECT_EQ(words[129].lineInPage, 2u);  // line 258
    EXPECT_EQ(words[299].position, 1196u);
}

}  // namespace
