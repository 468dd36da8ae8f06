/*
 * Runs CTxRepaginator on small transcripts built in a temporary folder and checks the pages that
 * come out. Source writes a body with the transcript writer, Run repaginates it into a second
 * body, and ReadBack finalises that body, opens it through the session manager and copies its
 * pages into plain structs. The options go in by reference and some come back changed, so several
 * tests look at them after the run too. The rewrap and indent tests call steps of the engine
 * directly, and there ResetIndents comes before the first text or file is handed in.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "foundation/files/XErrHandler.h"
#include "foundation/settings/KvoSettings.h"
#include "importlib/readers/TxRepaginator.h"
#include "importlib/readers/WizardUtility.h"
#include "printstyles/ThemeManager.h"
#include "tools/testsupport/TestEnvironment.h"
#include "transcript/auxdata/RawTXFile.h"
#include "transcript/auxdata/TXAuxData.h"
#include "transcript/auxdata/TXWriteFile.h"
#include "transcript/container/NumberedLine.h"
#include "transcript/container/TXFile.h"
#include "transcript/container/TXSessionMgr.h"
#include "transcript/container/TranscriptPage.h"

namespace {

// What a test asks Source to write. The lines carry no numbers of their own: Source counts them
// from 1 on every page and makes the header from the page number.
struct SourcePage {
    int number = 0;
    std::vector<std::string> lines;
    std::uint32_t flags = 0;
};

// A page copied out of the finished transcript. It holds values, not pointers, so it can be
// compared after ReadBack has released the page and closed the session.
struct OutPage {
    int number = 0;
    std::uint32_t flags = 0;
    std::string header;
    // Runs parallel to lines: entry i is the line number stored with lines[i].
    std::vector<int> numbers;
    std::vector<std::string> lines;
};

class TxRepaginatorTest : public ::testing::Test {
protected:
    // Points the settings at a separate key for the length of a test. TearDown puts the empty name
    // back, so tests that follow in the same program do not run on this key.
    void SetUp() override {
        SetKvoSettingsKey("SOFTWARE\\Tessaly\\ImportRepaginatorTest");
        dir = testsupport::makeTempDir("repaginate");
    }
    // The sessions belong to an object reached through a static getter, not to the fixture, so one
    // left open by a test that ended early would outlive it.
    void TearDown() override {
        CWizardUtility::GetWizardUtility()->CloseAllSessions();
        SetKvoSettingsKey("");
    }

    // A transcript body written by the transcript writer, which classifies the lines (question
    // and answer starts carry their flags).
    std::string Source(const std::vector<SourcePage>& pages, const std::string& name) {
        // All sources of a test land in the same folder, so a test that writes two must give them
        // different names.
        const std::string path = (dir / (name + ".src")).string();
        CTXWriteFile writer;
        EXPECT_TRUE(writer.Create(path.c_str()));
        for (const SourcePage& source : pages) {
            std::vector<std::unique_ptr<CNumberedLine>> lines;
            int number = 1;
            for (const std::string& text : source.lines)
                lines.push_back(std::make_unique<CNumberedLine>(number++, text, std::nullopt));
            // The page takes the lines over by move. Its header comes from the source number, page
            // 8 giving H8, which lets a test see where an output page got its header.
            CTranscriptPage page(static_cast<std::uint32_t>(source.number), source.flags, std::move(lines),
                                 "H" + std::to_string(source.number));
            EXPECT_TRUE(writer.WriteLump(page));
        }
        EXPECT_TRUE(writer.Close());
        return path;
    }

    // Repaginates the source into a file beside it and returns the pages read back. The engine's
    // own count goes to pages, to be held against the size of the result. With expectOk false the
    // call must fail, and the result is empty without the target being opened.
    std::vector<OutPage> Run(const std::string& source, SRepaginationOptions& options, int& pages,
                             bool expectOk = true) {
        const std::string target = source + ".out";
        CTxRepaginator engine;
        // EXPECT rather than ASSERT, here and in the other helpers that return a value: the ASSERT
        // macros leave with a plain return, which compiles only in a void function.
        EXPECT_EQ(expectOk, engine.RepaginateFile(source.c_str(), target.c_str(), options, &pages));
        return expectOk ? ReadBack(target) : std::vector<OutPage>{};
    }

    // Turns a body into a finished transcript next to it and returns the new path. OpenSession is
    // given such a file, not the bare body that the writer or the engine leaves.
    static std::string Finished(const std::string& body) {
        const std::string path = body + ".ptx";
        CRawTXFile raw(*CThemeManager::GetThemeMgr(0));
        CTXAuxData aux;
        EXPECT_TRUE(raw.FinalizeTranscript(body.c_str(), path.c_str(), {}, aux));
        return path;
    }

    // The order matters: each page is copied, then released to the file it came from, and the
    // session is closed after the last one. A file that does not open gives an empty result, and a
    // page that cannot be read ends the list there, both with a failed expectation.
    static std::vector<OutPage> ReadBack(const std::string& body) {
        auto sessions = CWizardUtility::GetWizardUtility();
        const std::string path = Finished(body);
        CTXFile* file = sessions->OpenSession(path.c_str(), "");
        EXPECT_NE(file, nullptr);
        std::vector<OutPage> out;
        if (file == nullptr) return out;
        for (unsigned i = 0; i < file->GetPageCount(); ++i) {
            CTranscriptPage* page = file->GetPage(i);
            EXPECT_NE(page, nullptr);
            if (page == nullptr) break;
            OutPage o{
                static_cast<int>(page->GetPageNumber()), page->GetPageFlags(), page->GetHeader(), {}, {}};
            // The lines form a chain linked by GetNext. A page without lines leaves both vectors
            // empty.
            for (CNumberedLine* line = page->GetFirstLine(); line != nullptr; line = line->GetNext()) {
                o.numbers.push_back(line->GetLineNumber());
                o.lines.push_back(line->GetText());
            }
            file->ReleasePage(page);
            out.push_back(std::move(o));
        }
        sessions->CloseSession(file);
        return out;
    }

    static SourcePage Numbered(int number, int count, bool heading = true) {
        SourcePage page{number, {}, 0};
        for (int line = 1; line <= count; ++line)
            page.lines.push_back(heading && line == 1
                                     ? "HEADING " + std::to_string(number)
                                     : "p" + std::to_string(number) + " l" + std::to_string(line));
        return page;
    }

    std::filesystem::path dir;
};

// New page 7 takes p7 l2 to l25, page 8 takes p7 l26 to l30 and then p8 l2 to l20, and page 9
// takes the last ten lines. A new page repeats the heading of the source page its first text line
// comes from, so the middle page still shows HEADING 7.
TEST_F(TxRepaginatorTest, RepaginatingRepeatsEachSourceHeadingAtTheTopOfEveryNewPage) {
    const std::string source = Source({Numbered(7, 30), Numbered(8, 30)}, "two");
    SRepaginationOptions options;
    options.repaginate = 1;
    options.linesPerPage = 25;
    // Zero leaves the first number to the engine. The source starts at 7, so the new pages are 7,
    // 8 and 9.
    options.firstPageNumber = 0;
    int pages = 0;
    const std::vector<OutPage> out = Run(source, options, pages);
    // 58 text lines, 24 of them under each heading.
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(pages, 3);
    EXPECT_EQ(options.firstPageNumber, 7);  // taken from the source and written back
    EXPECT_EQ(out[0].number, 7);
    EXPECT_EQ(out[2].number, 9);
    ASSERT_EQ(out[0].lines.size(), 25u);
    ASSERT_EQ(out[1].lines.size(), 25u);
    // 58 text lines less 24 on each of the first two pages leave 10, and the repeated heading
    // makes 11.
    ASSERT_EQ(out[2].lines.size(), 11u);
    EXPECT_EQ(out[0].lines[0], "HEADING 7");
    EXPECT_EQ(out[0].lines[1], "p7 l2");
    EXPECT_EQ(out[1].lines[0], "HEADING 7");
    EXPECT_EQ(out[1].lines[1], "p7 l26");
    EXPECT_EQ(out[1].lines[6], "p8 l2");  // the second source heading is not repeated mid-page
    EXPECT_EQ(out[2].lines[0], "HEADING 8");
    EXPECT_EQ(out[2].lines[10], "p8 l30");
    EXPECT_EQ(out[1].numbers.front(), 1);
    EXPECT_EQ(out[1].numbers.back(), 25);
    // The header follows the text in the same way: this page begins with p8 l21.
    EXPECT_EQ(out[2].header, "H8");
}

// A repaginated transcript holds 65,535 pages like every other: laid out two lines a page, a
// source of 131,070 lines gives exactly that many, one of two lines more is refused with the
// reason, never written with a page number that wraps.
TEST_F(TxRepaginatorTest, ARepaginationPastTheLastPageATranscriptHoldsIsRefused) {
    for (const int lines : {131070, 131072}) {
        SCOPED_TRACE(lines);
        std::vector<SourcePage> pages;
        // The source pages hold 32 lines, so the source has 4096 pages in both runs and just the
        // output comes near the limit. For 131070 the last source page gets the 30 lines left
        // over.
        for (int left = lines, number = 1; left > 0; left -= 32, ++number)
            pages.push_back(Numbered(number, std::min(left, 32), false));
        const std::string source = Source(pages, "long" + std::to_string(lines));
        SRepaginationOptions options;
        options.repaginate = 1;
        options.linesPerPage = 2;
        // Every line is text: no source heading is repeated at the top of the pages.
        options.firstLineIsText = 1;
        int written = 0;
        // The error is kept outside the engine, so it is cleared first. The name and message
        // checked below then belong to this run.
        XErrClearError();
        // Called directly instead of through Run: the result, the count and the error are what is
        // checked, and the 65535 pages are not read back.
        CTxRepaginator engine;
        const bool ok = engine.RepaginateFile(source.c_str(), (source + ".out").c_str(), options, &written);
        if (lines == 131070) {
            EXPECT_TRUE(ok) << XErrGetHandler().GetErrorMessage();
            EXPECT_EQ(written, 65535);
            continue;
        }
        EXPECT_FALSE(ok);
        EXPECT_STREQ(XErrGetErrorName(), "XERR_TOOMANYPAGES");
        EXPECT_EQ(XErrGetHandler().GetErrorMessage(),
                  "The repaginated transcript cannot be written: it has more than 65535 pages, more than a "
                  "transcript can hold.");
    }
}

// The first and last pages must come through with text and flags untouched while the three between
// them are laid out anew. In mode 1 the test says how many pages to leave alone at each end. In
// mode 2 the counts go in as 0 and the engine has to arrive at 1 and 1 itself.
TEST_F(TxRepaginatorTest, PagesOutsideTheRangeAreWrittenUnchanged) {
    SourcePage front = Numbered(1, 5, false);
    SourcePage back = Numbered(5, 5, false);
    front.flags = back.flags = TXPAGE_NO_PAGE_NUMBER;
    const std::string source =
        Source({front, Numbered(2, 12), Numbered(3, 12), Numbered(4, 12), back}, "range");
    struct Case {
        int mode;
        std::uint16_t start, end;
    };
    for (const Case c : {Case{1, 1, 1}, Case{2, 0, 0}}) {
        SCOPED_TRACE(c.mode);
        SRepaginationOptions options;
        options.repaginate = 1;
        options.linesPerPage = 10;
        options.rangeMode = c.mode;
        options.startIgnore = c.start;
        options.endIgnore = c.end;
        // Takes the heading off the three middle pages, 36 lines less 3. The outer pages are not
        // subject to it: out[0] still begins with p1 l1.
        options.discardLineOne = 1;
        int pages = 0;
        const std::vector<OutPage> out = Run(source, options, pages);
        EXPECT_EQ(options.startIgnore, 1);
        EXPECT_EQ(options.endIgnore, 1);
        // 33 middle lines without their first lines give 4 pages of at most 10.
        ASSERT_EQ(out.size(), 6u);
        EXPECT_EQ(out[0].lines, front.lines);
        EXPECT_EQ(out[0].flags, TXPAGE_NO_PAGE_NUMBER);
        EXPECT_EQ(out[5].lines, back.lines);
        EXPECT_EQ(out[1].lines.front(), "p2 l2");
        // 33 lines fill three pages of 10 and leave p4 l10 to p4 l12 for the fourth.
        EXPECT_EQ(out[4].lines.size(), 3u);
        EXPECT_EQ(out[4].lines.back(), "p4 l12");
        // The count covers the pages passed through as well: 1 + 4 + 1.
        EXPECT_EQ(pages, 6);
    }
}

// The page breaks stay as they are and the first line of each page is what changes. Discard alone
// drops the heading, text alone keeps it as the first line, and both together keep it too, but
// below an empty line.
TEST_F(TxRepaginatorTest, FirstLineHandlingWithoutRepagination) {
    const std::string source = Source({Numbered(3, 4), Numbered(4, 4)}, "lineone");
    struct Case {
        int discard, text;
        std::vector<std::string> page2;
    };
    const Case cases[] = {
        {1, 0, {"p4 l2", "p4 l3", "p4 l4"}},
        {1, 1, {"", "HEADING 4", "p4 l2", "p4 l3", "p4 l4"}},
        {0, 1, {"HEADING 4", "p4 l2", "p4 l3", "p4 l4"}},
    };
    for (const Case& c : cases) {
        // Shows as 10, 11 or 1, the two switches side by side.
        SCOPED_TRACE(c.discard * 10 + c.text);
        SRepaginationOptions options;
        options.discardLineOne = c.discard;
        options.firstLineIsText = c.text;
        int pages = 0;
        const std::vector<OutPage> out = Run(source, options, pages);
        ASSERT_EQ(out.size(), 2u);
        EXPECT_EQ(out[1].lines, c.page2);
        EXPECT_EQ(out[1].number, 4);  // neither renumbering nor repaginating keeps the numbers
        EXPECT_EQ(out[1].numbers.front(), 1);
    }
}

// HEAD is discarded, then a, b and the empty line fill the first page of three. The line of two
// blanks would open the second page and is dropped, so that page starts with c. A blank line at
// the foot of a page stays.
TEST_F(TxRepaginatorTest, BlankLinesAtTheTopOfANewPageAreDropped) {
    SourcePage page{1, {"HEAD", "a", "b", "", "  ", "c", "d"}, 0};
    const std::string source = Source({page}, "blank");
    SRepaginationOptions options;
    options.repaginate = 1;
    options.linesPerPage = 3;
    options.discardLineOne = 1;
    int pages = 0;
    const std::vector<OutPage> out = Run(source, options, pages);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].lines, (std::vector<std::string>{"a", "b", ""}));
    EXPECT_EQ(out[1].lines, (std::vector<std::string>{"c", "d"}));
}

// Feeds text straight to the engine, without a file. Rewrap returns the lines that are complete
// and keeps the unfinished rest to join with the next input. FlushCarry hands out what is left at
// the end.
TEST_F(TxRepaginatorTest, RewrapJoinsParagraphsAndCutsAtTheWidth) {
    struct Case {
        const char* name;
        int width;
        std::vector<std::pair<std::string, int>> input;  // text, kinds
        std::vector<std::string> expected;
    };
    // A kind of 0 marks a line that starts neither a question nor an answer, so it may be joined
    // to the text before it.
    const int Q = CTxRepaginator::kQuestionStart;
    const int A = CTxRepaginator::kAnswerStart;
    const std::string longWord(100, 'x');
    // At width 12, "one two three" would be 13 characters, so the cut falls after "two"; "three
    // four" is 10 and has no room for "five". At width 10, "a well-known" would be 12, so the word
    // is split after its hyphen, and "known fact" fits with exactly 10.
    const Case cases[] = {
        {"two short lines join",
         60,
         {{"The witness said that", 0}, {"he was there.", 0}},
         {"The witness said that he was there."}},
        {"a question starts a new line",
         60,
         {{"Q. Where were you?", Q}, {"A. At home.", A}},
         {"Q. Where were you?", "A. At home."}},
        {"cut at the width", 12, {{"one two three four five", 0}}, {"one two", "three four", "five"}},
        {"inner hyphen splits", 10, {{"a well-known fact", 0}}, {"a well-", "known fact"}},
        {"hyphen at a line end joins", 60, {{"it was co-", 0}, {"operative", 0}}, {"it was co-operative"}},
        {"lone hyphen keeps spaces", 60, {{"yes - no", 0}}, {"yes - no"}},
        {"long word stands alone", 60, {{"before " + longWord + " after", 0}}, {"before", longWord, "after"}},
        {"deeper indent starts a paragraph", 60, {{"first", 0}, {"   second", 0}}, {"first", "   second"}},
        {"a blank line stays", 60, {{"one", 0}, {"", 0}, {"two", 0}}, {"one", "", "two"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new engine for each case, so no carried text or indent reaches the next one.
        CTxRepaginator engine;
        engine.ResetIndents();
        std::vector<std::string> out;
        for (const auto& [text, kinds] : c.input)
            for (std::string& line : engine.Rewrap(c.width, text, kinds)) out.push_back(line);
        // Without this the end of the text would be missing, as Rewrap cannot know that no more
        // input follows. The result tests false when nothing is carried.
        if (auto last = engine.FlushCarry()) out.push_back(*last);
        EXPECT_EQ(out, c.expected);
        for (const std::string& line : out) {
            // The 100-character word is the one text here with an x in it. It has no place to be
            // cut, so it may run past the width of 60; the other lines may not.
            if (line.find('x') == std::string::npos) {
                EXPECT_LE(line.size(), static_cast<std::size_t>(c.width));
            }
        }
    }
}

// Six questions and six answers, each on two source lines, become 12 lines: question i stands at
// index 2 * i and its answer right after it. The second line of each is indented by 2, less than
// the 5 of the first, so it joins on instead of starting a paragraph.
TEST_F(TxRepaginatorTest, RewrappedTranscriptLearnsIndentsAndRepaginates) {
    SourcePage one{1, {}, 0};
    SourcePage two{2, {}, 0};
    for (int i = 0; i < 6; ++i) {
        SourcePage& page = i < 3 ? one : two;
        page.lines.push_back("     Q.  Question number " + std::to_string(i) + " goes on");
        page.lines.push_back("  and on.");
        page.lines.push_back("     A.  Answer " + std::to_string(i));
        page.lines.push_back("  also long.");
    }
    const std::string source = Source({one, two}, "rewrap");
    SRepaginationOptions options;
    options.rewrap = 1;
    options.rewrapWidth = 60;
    // Both source pages open with a question, which is not to be handled as a page heading.
    options.firstLineIsText = 1;
    options.repaginate = 1;
    options.linesPerPage = 5;
    int pages = 0;
    const std::vector<OutPage> out = Run(source, options, pages);
    std::vector<std::string> all;
    for (const OutPage& page : out) {
        EXPECT_LE(page.lines.size(), 5u);
        all.insert(all.end(), page.lines.begin(), page.lines.end());
    }
    ASSERT_EQ(all.size(), 12u);
    // Words are joined with one blank each, the first at the learned indent of its kind.
    EXPECT_EQ(all[0], "     Q. Question number 0 goes on and on.");
    EXPECT_EQ(all[1], "     A. Answer 0 also long.");
    EXPECT_EQ(all[10], "     Q. Question number 5 goes on and on.");
    // 12 lines at no more than 5 a page need three pages.
    EXPECT_EQ(out.size(), 3u);
    EXPECT_EQ(pages, 3);
}

// An indent is the number of blanks before the text: 2 before Q., 4 before A., and 6 and 8 on the
// lines that follow them. The second page holds unindented lines that begin neither a question nor
// an answer, and they must not sway the four results.
TEST_F(TxRepaginatorTest, LearnsContinuationIndents) {
    SourcePage page{1, {}, 0};
    for (int i = 0; i < 4; ++i) {
        page.lines.push_back("  Q.  question " + std::to_string(i));
        page.lines.push_back("      more");
        page.lines.push_back("    A.  answer");
        page.lines.push_back("        more");
    }
    // LearnIndents reads an open transcript, so the body has to be finalised first.
    const std::string source = Finished(Source({page, Numbered(2, 3, false)}, "learn"));
    auto sessions = CWizardUtility::GetWizardUtility();
    CTXFile* file = sessions->OpenSession(source.c_str(), "");
    ASSERT_NE(file, nullptr);
    CTxRepaginator engine;
    engine.ResetIndents();
    engine.LearnIndents(*file, 0, 1);
    // The learned values live in the engine, so the file can be closed before they are checked.
    sessions->CloseSession(file);
    EXPECT_EQ(engine.QuestionIndent(), 2);
    EXPECT_EQ(engine.AnswerIndent(), 4);
    EXPECT_EQ(engine.QuestionContinuationIndent(), 6);
    EXPECT_EQ(engine.AnswerContinuationIndent(), 8);
}

// The first call names a source that was not written. The failure shows in the return value.
TEST_F(TxRepaginatorTest, MissingSourceOrTargetFails) {
    SRepaginationOptions options;
    int pages = 0;
    CTxRepaginator engine;
    EXPECT_FALSE(engine.RepaginateFile((dir / "none.src").string().c_str(), (dir / "x").string().c_str(),
                                       options, &pages));
    // A good source this time, so the target, in a folder that does not exist, is what makes the
    // call fail.
    const std::string source = Source({Numbered(1, 3)}, "ok");
    EXPECT_FALSE(
        engine.RepaginateFile(source.c_str(), (dir / "no" / "such" / "x").string().c_str(), options, &pages));
}

}  // namespace
