#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/files/XErrHandler.h"
#include "foundation/settings/KvoSettings.h"
#include "importlib/readers/ImportReaderUi.h"
#include "importlib/readers/PageLimit.h"
#include "importlib/readers/TextToScxConverter.h"
#include "importlib/tests/support/TextTranscriptGen.h"
#include "importlib/tests/support/TranscriptReadBack.h"
#include "printstyles/ThemeManager.h"
#include "tools/testsupport/TestEnvironment.h"
#include "transcript/auxdata/RawTXFile.h"
#include "transcript/auxdata/TXAuxData.h"
#include "transcript/container/NumberedLine.h"
#include "transcript/container/TXFile.h"
#include "transcript/container/TXSessionMgr.h"
#include "transcript/container/TranscriptPage.h"

using importtest::TextTranscriptLayout;

namespace {

// The generator's clock time of the n-th numbered line.
std::string Stamp(int second) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", 10 + second / 3600 % 10, second / 60 % 60,
                  second % 60);
    return text;
}

using importtest::ReadPage;

std::vector<ReadPage> ReadBack(const std::string& body) {
    return importtest::FinalizeAndReadBack(body);
}

// Answers the converter's questions from a script and records what it was shown.
struct ScriptedUi : IImportReaderUi {
    std::vector<int> answers;  // 0 cancels the import
    std::vector<std::pair<std::string, int>> asked;
    int progressCalls = 0, lastLineShown = 0;
    bool ownerEnabled = true, destroyed = false;

    bool DisableOwner() override {
        const bool was = ownerEnabled;
        ownerEnabled = false;
        return was;
    }
    void EnableOwner() override { ownerEnabled = true; }
    bool CreateProgress() override { return true; }
    void SetProgressInfo(const std::string&, int, int) override {}
    void SetProgressCaption(const std::string&) override {}
    void ShowProgressDialog() override {}
    bool ShowProgress(int, int line, int, int, CProgressPhases&) override {
        ++progressCalls;
        lastLineShown = line;
        return true;
    }
    void DestroyProgress() override { destroyed = true; }
    bool AskQuery(int, const std::string& message, int style, int& answer) override {
        asked.emplace_back(message, style);
        const int a = answers.empty() ? answer : answers.front();
        if (!answers.empty()) answers.erase(answers.begin());
        if (a == 0) return false;
        answer = a;
        return true;
    }
};

class TextToScxConverterTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetKvoSettingsKey("SOFTWARE\\Tessaly\\ImportConverterTest");
        dir = testsupport::makeTempDir("conv");
    }
    void TearDown() override { SetKvoSettingsKey(""); }

    std::string Input(const std::string& bytes, const std::string& name = "in.txt") {
        const auto path = dir / name;
        testsupport::writeFile(path, bytes);
        return path.string();
    }
    void SetUpConverter(CTextToScxConverter& c, const std::string& input, bool keep = true, int lines = 25) {
        c.SetOptions(keep, lines, 1, 0, false, false, true, 2147483647, true);
        c.SetInputPath(input);
        c.SetOutputPath(Output());
    }
    std::string Output() const { return (dir / "out.body").string(); }
    std::string Slurp(const std::filesystem::path& p) const {
        std::ifstream f(p, std::ios::binary);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }

    std::filesystem::path dir;
};

}  // namespace

TEST_F(TextToScxConverterTest, ThirtyPagesRoundTrip) {
    TextTranscriptLayout layout;
    layout.pages = 30;
    layout.header = "   SMITH v. JONES";
    layout.footer = "   Acme Reporting";
    layout.clockTimes = true;
    layout.pageNumbers[11] = 0;     // printed without a number: numbered by sequence
    layout.unnumberedPages = {29};  // no line numbers on the last page
    layout.pageLines[29] = 26;
    for (bool keep : {true, false}) {
        SCOPED_TRACE(keep ? "headers kept" : "headers dropped");
        CTextToScxConverter c;
        SetUpConverter(c, Input(importtest::MakeTextTranscript(layout)), keep);
        ASSERT_TRUE(c.Convert());
        EXPECT_EQ(c.GetPagesWritten(), 30);
        EXPECT_EQ(c.GetUnnumberedPages(), 1);
        EXPECT_EQ(c.GetStartTime(), 10 * 256 + 0);
        const auto pages = ReadBack(Output());
        ASSERT_EQ(pages.size(), 30u);
        for (int p : {0, 1, 9, 11, 28}) {
            SCOPED_TRACE(p);
            EXPECT_EQ(pages[p].number, p + 1);
            ASSERT_EQ(pages[p].lines.size(), 25u);
            EXPECT_EQ(pages[p].lines[1], std::make_pair(2, importtest::LineText(p + 1, 2)));
            EXPECT_EQ(pages[p].lines[24].first, 25);
            EXPECT_EQ(pages[p].labels[9], Stamp(p * 25 + 9));
            EXPECT_EQ(pages[p].header, keep ? "SMITH v. JONES" : "");
            EXPECT_EQ(pages[p].footer, keep ? "Acme Reporting" : "");
            EXPECT_EQ(pages[p].flags, p == 11 ? 1u : 0u);
        }
        EXPECT_EQ(pages[29].number, 30);
        EXPECT_EQ(pages[29].flags & 2u, 2u);
    }
}

// The start-points header is skipped, and the transcript after it read, whichever line end the
// file uses.
TEST_F(TextToScxConverterTest, StartPointsHeaderIsSkipped) {
    for (const std::string end : {"\r\n", "\n", "\r"}) {
        TextTranscriptLayout layout;
        layout.pages = 2;
        layout.eol = end;
        const std::string text = importtest::MakeTextTranscript(layout);
        struct Row {
            const char* name;
            std::string prefix;
        } const rows[] = {
            {"with header", "MPEGSTARTPOINTS:" + end + "a.mpg:1 2^3^4;" + end + "b.mpg:10 20^30^40;" + end +
                                "c.mpg:0 0^0^0;" + end},
            {"without header", ""},
        };
        for (const Row& row : rows) {
            SCOPED_TRACE(row.name + (" " + testing::PrintToString(end)));
            CTextToScxConverter c;
            SetUpConverter(c, Input(row.prefix + text, "in.pts"));
            ASSERT_TRUE(c.Convert());
            const auto pages = ReadBack(Output());
            ASSERT_EQ(pages.size(), 2u);
            ASSERT_EQ(pages[1].lines.size(), 25u);
            EXPECT_EQ(pages[0].lines[0].second, importtest::LineText(1, 1));
            EXPECT_EQ(pages[0].lines[1].second, importtest::LineText(1, 2));
            EXPECT_EQ(pages[1].lines[1].second, importtest::LineText(2, 2));
            EXPECT_EQ(pages[1].lines[24].second, importtest::LineText(2, 25));
            EXPECT_EQ(pages[0].header, "");
        }
    }
}

TEST_F(TextToScxConverterTest, ATooLongWordFailsAndLeavesNoOutput) {
    TextTranscriptLayout layout;
    layout.pages = 5;
    layout.text = [](int page, int line) {
        return page == 3 && line == 7 ? std::string(8193, 'x') : importtest::LineText(page, line);
    };
    XErrClearError();
    CTextToScxConverter c;
    SetUpConverter(c, Input(importtest::MakeTextTranscript(layout)));
    EXPECT_FALSE(c.Convert());
    EXPECT_FALSE(c.WasCancelled());
    EXPECT_EQ(XErrGetHandler().GetErrorMessage(), "Token too long.");
    EXPECT_FALSE(std::filesystem::exists(Output()));
}

TEST_F(TextToScxConverterTest, AFullReportDeviceDoesNotCutTheTranscript) {
    std::error_code ec;
    std::filesystem::create_symlink("/dev/full", dir / "full.log", ec);
    ASSERT_FALSE(ec);
    TextTranscriptLayout layout;
    layout.pages = 6;
    layout.pageLines[2] = 20;  // a question on page 3, answered with its preset
    CTextToScxConverter c;
    SetUpConverter(c, Input(importtest::MakeTextTranscript(layout)));
    c.SetReport(true, (dir / "full.log").string());
    ASSERT_TRUE(c.Convert());
    EXPECT_FALSE(c.IsReportEnabled());
    EXPECT_EQ(c.GetPagesWritten(), 6);
    EXPECT_EQ(ReadBack(Output()).size(), 6u);
}

TEST_F(TextToScxConverterTest, ReportEntriesForEachAnswer) {
    TextTranscriptLayout layout;
    layout.pages = 4;
    layout.pageNumbers = {{2, 40}};
    struct Row {
        const char* name;
        int answer;
        bool result;
        std::string entry;
        int pages;
    } const rows[] = {
        {"override", 4, true,
         "10: Previous page was number 2. Page number 40 found when 3 was expected.\r\n\r\nChoose Ignore to "
         "number as page 40\r\nor Override to number as page 3Overrode page number\r\n\r\n",
         4},
        {"cancel", 0, false,
         "10: Previous page was number 2. Page number 40 found when 3 was expected.\r\n\r\nChoose Ignore to "
         "number as page 40\r\nor Override to number as page 3Aborted\r\n",
         2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto log = dir / (std::string(row.name) + ".log");
        ScriptedUi ui;
        ui.answers = {row.answer};
        CTextToScxConverter c;
        SetUpConverter(c, Input(importtest::MakeTextTranscript(layout)));
        c.SetWindow(&ui, true);
        c.SetReport(true, log.string());
        EXPECT_EQ(c.Convert(), row.result);
        EXPECT_EQ(c.WasCancelled(), !row.result);
        ASSERT_EQ(ui.asked.size(), 1u);
        EXPECT_EQ(ui.asked[0].second, 0x24);
        const std::string report = Slurp(log);
        EXPECT_NE(report.find(row.entry), std::string::npos) << report;
        EXPECT_EQ(
            report.rfind("Processing transcript file: " + (dir / "in.txt").string() + "\r\n10: Previous", 0),
            0u)
            << report;
        EXPECT_TRUE(ui.ownerEnabled);
        EXPECT_TRUE(ui.destroyed);
        EXPECT_EQ(c.GetPagesWritten(), row.pages);
    }

    // A discarded short page.
    TextTranscriptLayout shortPage;
    shortPage.pages = 3;
    shortPage.pageLines[1] = 20;
    ScriptedUi ui;
    ui.answers = {2};
    CTextToScxConverter c;
    SetUpConverter(c, Input(importtest::MakeTextTranscript(shortPage)));
    c.SetWindow(&ui, true);
    const auto log = dir / "discard.log";
    c.SetReport(true, log.string());
    ASSERT_TRUE(c.Convert());
    EXPECT_NE(
        Slurp(log).find("3: Previous page was number 1. Page has 20 numbered lines.  At least 25 numbered "
                        "lines were expected.Discarded page\r\n\r\n"),
        std::string::npos);
    EXPECT_EQ(ReadBack(Output()).size(), 2u);
}

TEST_F(TextToScxConverterTest, WithoutWindowPresetsAnswerAndLinesPerPageFollow) {
    // A jump early in the document keeps the number found; one line short changes the length
    // shown at the end.
    TextTranscriptLayout layout;
    layout.pages = 3;
    layout.pageNumbers = {{2, 40}};
    layout.linesPerPage = 24;
    CTextToScxConverter c;
    SetUpConverter(c, Input(importtest::MakeTextTranscript(layout)));
    ASSERT_TRUE(c.Convert());
    EXPECT_EQ(c.GetLinesPerPage(), 24);
    const auto pages = ReadBack(Output());
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_EQ(pages[2].number, 40);

    ScriptedUi ui;
    CTextToScxConverter shown;
    SetUpConverter(shown, Input(importtest::MakeTextTranscript(layout)));
    shown.SetWindow(&ui, false);
    ASSERT_TRUE(shown.Convert());
    EXPECT_TRUE(ui.asked.empty());
    EXPECT_EQ(ui.lastLineShown, 24);
}

// A deposition paged by "Page N" headings keeps its printed pages whatever the width of their
// numbers: a heading set at the right moves a column left with each digit (page 999, 1000, 10000;
// "Page k of 1100"), a centred one half a column; a typist's slip sets every second heading at the
// right a column short of the margin, its end the only place it shares with the first heading
// past page 999. Each page holds three lines under its heading and a blank; the fast page count
// agrees.
TEST_F(TextToScxConverterTest, PageHeadingsKeepTheirPagesWhateverTheWidthOfTheirNumbers) {
    enum class Place { Right, Centred };
    const auto lineText = [](int page, int line) {
        return "Q. Page " + std::to_string(page) + ", line " + std::to_string(line) + ".";
    };
    const struct {
        const char* name;
        int pages;
        Place place;
        int of;
        int slip = 0;  // columns left of its place of every even page's heading
    } cases[] = {
        {"at the right past page 999", 1001, Place::Right, 0},
        {"at the right past page 9,999", 10001, Place::Right, 0},
        {"Page k of 1100 at the right", 1100, Place::Right, 1100},
        {"centred past page 9,999", 10001, Place::Centred, 0},
        {"at the right, every second a column left, past page 9,999", 10001, Place::Right, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text;
        for (int page = 1; page <= c.pages; ++page) {
            const std::string heading =
                "Page " + std::to_string(page) + (c.of > 0 ? " of " + std::to_string(c.of) : "");
            const int width = static_cast<int>(heading.size());
            const int indent =
                (c.place == Place::Right ? 72 - width : 36 - width / 2) - (page % 2 == 0 ? c.slip : 0);
            text += std::string(indent, ' ') + heading + "\n\n";
            for (int line = 1; line <= 3; ++line) text += "     " + lineText(page, line) + "\n";
        }
        const std::string input = Input(text);
        EXPECT_EQ(CountTextPages(input), static_cast<std::size_t>(c.pages));
        CTextToScxConverter converter;
        SetUpConverter(converter, input);
        ASSERT_TRUE(converter.Convert());
        const std::vector<ReadPage> pages = ReadBack(Output());
        EXPECT_EQ(pages.size(), static_cast<std::size_t>(c.pages));
        int wrong = 0;
        for (std::size_t i = 0; i < pages.size() && wrong < 3; ++i) {
            const int page = static_cast<int>(i) + 1;
            const std::vector<std::pair<int, std::string>> lines = {
                {1, lineText(page, 1)}, {2, lineText(page, 2)}, {3, lineText(page, 3)}};
            if (pages[i].number == page && pages[i].lines == lines) continue;
            ++wrong;
            ADD_FAILURE() << "page index " << i << " reads page " << pages[i].number << " of "
                          << pages[i].lines.size() << " lines, the first \""
                          << (pages[i].lines.empty() ? "" : pages[i].lines.front().second) << "\"";
        }
        std::filesystem::remove(Output());
        std::filesystem::remove(Output() + ".ptx");
    }
}

// The fast page count: each part between form feeds that holds more than blanks and line ends
// is a page, and so is each page a "Page N" heading of the pages' look opens after text of the
// page before (a line of testimony that reads "Page 4" is none, in the headings' own column too
// when no blank line follows it); the count stops just past its bound. It reads UTF-16 through
// its conversion, and a text behind the UTF-8 mark as one without it.
TEST_F(TextToScxConverterTest, TheFastPageCountCountsFormFeedsAndPageHeadings) {
    const std::string headed =
        "     Page 1\n\nQ. one\nA. two\n     Page 2\r\n\r\nQ. three\r     PAGE 3 of 3\r\rA. x\n";
    std::string utf16 = "\xFF\xFE";
    for (const char c : headed) utf16 += std::string{c, '\0'};
    const struct {
        const char* name;
        std::string text;
        std::size_t stopAbove;
        std::size_t pages;
    } cases[] = {
        {"empty", "", 10, 0},
        {"no form feed", " 1 a\r\n 2 b\r\n", 10, 1},
        {"form feed at the end", " 1 a\f 1 b\f", 10, 2},
        {"form feed between", " 1 a\f 1 b", 10, 2},
        {"blank parts", "\f\f 1 a\f \r\n\t\f\x1A\f 1 b\n\f\n", 10, 2},
        {"stops past its bound", " 1 a\f 1 b\f 1 c\f 1 d\f", 2, 3},
        {"headings with LF, CR LF and CR", headed, 10, 3},
        {"headings in UTF-16", utf16, 10, 3},
        {"headings stop past the bound", headed, 1, 2},
        {"headings and form feeds", "Page 1\n\na\nPage 2\n\nb\fPage 3\n\nc\nPage 4\n\nd", 10, 4},
        {"testimony that reads Page 4", "     Page 3\n\nQ. Which?\nPage 4\nA. That one.\n", 10, 1},
        {"testimony that reads Page 4 in the headings' column, text right below it",
         "Page 3\n\nQ. Which?\nPage 4\nA. That one.\nPage 4\n\nQ. Go on.\n", 10, 2},
        {"headings behind the UTF-8 mark", "\xEF\xBB\xBF" + headed, 10, 3},
        {"a heading in another column", "     Page 3\n\nQ. Which?\n                    Page 4\n\nA. x\n", 10,
         1},
        {"no text between headings", "Page 1\n\nPage 2\n\nx\n", 10, 1},
        {"text before any heading", "Caption\nPage 2\n\nx\n", 10, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CountTextPages(Input(c.text), c.stopAbove), c.pages);
    }
    EXPECT_EQ(CountTextPages((dir / "absent.txt").string()), 0u);
}

// A transcript holds 65,535 pages: a text of that many pages converts, one of a page more is
// refused with the message every reader gives, and no transcript is left behind.
TEST_F(TextToScxConverterTest, MorePagesThanATranscriptHoldsAreRefused) {
    for (const int pages : {65535, 65536}) {
        SCOPED_TRACE(pages);
        std::string text;
        for (int page = 0; page < pages; ++page) text += " 1 x\f";
        CTextToScxConverter c;
        SetUpConverter(c, Input(text), false, kMinTextLinesPerPage);
        // The fast count the wizard makes before any analysis agrees with the reader at the bound.
        EXPECT_EQ(CountTextPages((dir / "in.txt").string()), static_cast<std::size_t>(pages));
        XErrClearError();
        if (pages == 65535) {
            EXPECT_TRUE(c.Convert());
            EXPECT_EQ(c.GetPagesWritten(), 65535);
            continue;
        }
        EXPECT_FALSE(c.Convert());
        EXPECT_STREQ(XErrGetErrorName(), "XERR_TOOMANYPAGES");
        EXPECT_EQ(XErrGetHandler().GetErrorMessage(),
                  "The file " + (dir / "in.txt").string() +
                      " cannot be imported: it has more than 65535 pages, more than a transcript can hold.");
        EXPECT_FALSE(std::filesystem::exists(Output()));
    }
}

// A page length from outside beyond those the wizard offers is refused, naming it, before the
// text is read (the pre-parser's line ring would be run outside its bounds): nothing is written.
// The ends of the offered range read.
TEST_F(TextToScxConverterTest, LinesPerPageBeyondTheWizardsRangeAreRefused) {
    const std::string input = Input(" \f:");
    for (const int lines :
         {-1, -14, -2147483647 - 1, 0, kMinTextLinesPerPage - 1, kMaxTextLinesPerPage + 1, 2147483647}) {
        SCOPED_TRACE(lines);
        CTextToScxConverter c;
        SetUpConverter(c, input, false, lines);
        XErrClearError();
        EXPECT_FALSE(c.Convert());
        EXPECT_STREQ(XErrGetErrorName(), "XERR_LINESPERPAGE");
        EXPECT_EQ(XErrGetHandler().GetErrorMessage(),
                  "The file " + input + " cannot be imported: it gives " + std::to_string(lines) +
                      " lines per page; a transcript page holds 21 to 60 lines.");
        EXPECT_FALSE(std::filesystem::exists(Output()));
    }
    for (const int lines : {kMinTextLinesPerPage, kMaxTextLinesPerPage}) {
        SCOPED_TRACE(lines);
        CTextToScxConverter c;
        SetUpConverter(c, input, false, lines);
        EXPECT_TRUE(c.Convert());
        std::filesystem::remove(Output());
    }
}
