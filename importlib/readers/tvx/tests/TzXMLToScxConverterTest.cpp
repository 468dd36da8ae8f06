/*
 * Tests the converter that reads a transcript XML document and writes a transcript body, along
 * with a line map, video points, exhibit links and head data. The fixture generates the XML from a
 * TvxDocument and runs the converter; Pages() then finishes the body into a transcript and reads
 * it back, so it has to follow a successful Convert(). The side results land in fixture members
 * that the reader reaches through pointers and that stay in place when a test converts again.
 * Other tests cover the error record, cancelling, the log and the page limit.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "devkit/tests/LoggerTestSupport.h"
#include "foundation/files/XErrHandler.h"
#include "importlib/api/PtfData.h"
#include "importlib/readers/ImportReaderUi.h"
#include "importlib/readers/tvx/TzXMLToScxConverter.h"
#include "importlib/readers/tvx/tests/support/TvxGen.h"
#include "platform/msgbox/MessageBox.h"
#include "printstyles/ThemeManager.h"
#include "tools/testsupport/TestEnvironment.h"
#include "transcript/auxdata/RawTXFile.h"
#include "transcript/auxdata/TXAuxData.h"
#include "transcript/container/NumberedLine.h"
#include "transcript/container/TXFile.h"
#include "transcript/container/TXSessionMgr.h"
#include "transcript/container/TranscriptPage.h"

using namespace tvxgen;

namespace {

// The defaulted comparison lets whole vectors of lines be compared in one expectation.
struct ReadLine {
    int number = 0;
    std::string text;
    std::string label;
    bool operator==(const ReadLine&) const = default;
};

// Lets GoogleTest print a mismatch readably. It has to stay in the namespace of ReadLine to be
// found by argument-dependent lookup.
std::ostream& operator<<(std::ostream& out, const ReadLine& line) {
    return out << line.number << " \"" << line.text << "\" [" << line.label << "]";
}

struct ReadPage {
    int number = 0;
    std::string header, footer;
    std::vector<ReadLine> lines;
};

// A window side whose progress answers Cancel from the given call on (0: never).
struct CancellingUi : IImportReaderUi {
    int cancelAtCall = 0;
    int calls = 0;
    bool enabled = true;
    // Returns the state from before the call and leaves the owner disabled, so a test can check
    // through enabled that the converter gave the window back.
    bool DisableOwner() override {
        const bool was = enabled;
        enabled = false;
        return was;
    }
    void EnableOwner() override { enabled = true; }
    bool CreateProgress() override { return true; }
    void SetProgressInfo(const std::string&, int, int) override {}
    void SetProgressCaption(const std::string&) override {}
    void ShowProgressDialog() override {}
    bool ShowProgress(int, int, int, int, CProgressPhases&) override {
        ++calls;
        // With cancelAtCall 4, calls 1 to 3 return true and the fourth and later ones false. The
        // counter runs on after a cancel, which shows how often the converter still called.
        return cancelAtCall == 0 || calls < cancelAtCall;
    }
    void DestroyProgress() override {}
    bool AskQuery(int, const std::string&, int, int&) override { return false; }
};

// Message boxes recorded instead of shown.
struct RecordingBoxes : plat::msgbox::Sink {
    std::vector<std::string> texts;
    // Creating the object installs it as the sink and keeps the one before; the destructor puts
    // that back. It is declared after texts so that the list exists before a message can arrive.
    plat::msgbox::Sink* previous = plat::msgbox::setSink(this);
    ~RecordingBoxes() override { plat::msgbox::setSink(previous); }
    int show(const std::string& text, const std::string&, unsigned) override {
        texts.push_back(text);
        return plat::msgbox::IDOK;
    }
};

class TzXmlTest : public ::testing::Test {
protected:
    void SetUp() override { m_dir = testsupport::makeTempDir("tvxxml"); }

    // Writes the same input and output names on each call, so a later conversion replaces the
    // files of an earlier one. A new reader is made each time, and it outlives the call so that
    // tests can ask it for page counts or the cancel state.
    bool Convert(const TvxDocument& document, IImportReaderUi* ui = nullptr, const char* textCopy = nullptr) {
        testsupport::writeFile(m_dir / "transcript.xml", makeTvxTranscriptXml(document));
        m_reader = std::make_unique<CTzXMLToScxConverter>(&m_aux, &m_data);
        m_reader->SetInputFile((m_dir / "transcript.xml").string());
        m_reader->SetOutputFile((m_dir / "out.body").string());
        m_reader->SetProgressOwner(ui, 0);
        m_reader->m_pLineMap = &m_lineMap;
        m_reader->m_pVideoPoints = &m_videos;
        m_reader->m_pExhibits = &m_exhibits;
        if (textCopy) m_reader->SetTextCopy(textCopy);
        return m_reader->Convert();
    }

    // The written body finished into a transcript and read back page by page.
    std::vector<ReadPage> Pages() {
        // Uses an auxiliary data object of its own, so reading back leaves m_aux as the conversion
        // filled it.
        const std::string path = (m_dir / "out.ptx").string();
        CTXAuxData aux;
        CRawTXFile raw(*CThemeManager::GetThemeMgr(0));
        EXPECT_TRUE(raw.FinalizeTranscript((m_dir / "out.body").string().c_str(), path.c_str(), {}, aux));
        CTXSessionMgr sessions;
        CTXFile* tx = sessions.OpenSession(path.c_str(), nullptr);
        std::vector<ReadPage> pages;
        if (!tx) {
            // Returns an empty list after recording the failure, which is why callers assert the
            // page count before they index.
            ADD_FAILURE() << "the transcript does not open";
            return pages;
        }
        for (unsigned i = 0; i < tx->GetPageCount(); ++i) {
            CTranscriptPage* page = tx->GetPage(i);
            // A page that cannot be loaded is left out, so it shows up as a wrong page count in
            // the caller.
            if (!page) continue;
            ReadPage read{static_cast<int>(page->GetPageNumber()), page->GetHeader(), page->GetFooter(), {}};
            // Text and labels are copied into strings here because the page is released right
            // after the loop. A null label is read as an empty one.
            for (const CNumberedLine* line = page->GetFirstLine(); line; line = line->GetNext())
                read.lines.push_back(
                    {line->GetLineNumber(), line->GetText(), line->GetLabel() ? line->GetLabel() : ""});
            tx->ReleasePage(page);
            pages.push_back(read);
        }
        sessions.CloseSession(tx);
        return pages;
    }

    // A document with an empty front matter and these proceedings.
    static TvxDocument Proceedings(std::vector<TvxItem> items) {
        TvxDocument d;
        d.proceedings = std::move(items);
        return d;
    }

    std::filesystem::path m_dir;
    CTXAuxData m_aux;
    CPtfData m_data;
    TvxLineMap m_lineMap;
    TvxVideoPointList m_videos;
    TvxExhibitMap m_exhibits;
    // Declared last so that it is destroyed first: the reader holds pointers to the members above.
    std::unique_ptr<CTzXMLToScxConverter> m_reader;
};

// The arguments of line() are the printed number, the absolute line, the text and an optional time
// stamp. A missing number marks a continuation, joined to the line before with a line feed, or
// directly when its empty flag is set.
TEST_F(TzXmlTest, ProceedingsLinesContinuationsAndLabels) {
    TvxItem joined = line(std::nullopt, 4, ", alone.");
    joined.empty = true;  // joined without a line feed
    TvxDocument d = Proceedings({
        paraStart(),
        line(3, 1, "Q. Where were you", std::string("10:00:01")),
        line(std::nullopt, 2, "that night?"),
        line(4, 3, "A. At home", std::string("1000")),  // no colon: no label
        joined,
        line(5, 5, ""),  // pending as a blank, emitted empty when the next line comes
        line(6, 6, "Q. Thank you.", std::string("10:00:09")),
        line(7, 7, ""),  // at the top-level break it keeps its blank
        paraEnd(),
        pageBreak(1, std::string("Head 1"), std::string("Foot 1")),
        line(1, 8, "Q. Next page."),
        pageBreak(2),
    });
    ASSERT_TRUE(Convert(d));
    const auto pages = Pages();
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0].number, 1);
    EXPECT_EQ(pages[0].footer, "Foot 1");  // taken before the page is written
    EXPECT_EQ(pages[0].header, "");        // taken after it: the next page's
    EXPECT_EQ(pages[0].lines, (std::vector<ReadLine>{{3, "Q. Where were you\nthat night?", "10:00:01"},
                                                     {4, "A. At home, alone.", ""},
                                                     {5, "", ""},
                                                     {6, "Q. Thank you.", "10:00:09"},
                                                     {7, " ", ""}}));
    EXPECT_EQ(pages[1].header, "Head 1");
    EXPECT_EQ(pages[1].lines, (std::vector<ReadLine>{{1, "Q. Next page.", ""}}));
    // Continuation pieces map to the numbered line they continue.
    EXPECT_EQ(m_lineMap,
              (TvxLineMap{{1, 3}, {2, 3}, {3, 4}, {4, 4}, {5, 5}, {6, 6}, {7, 7}, {8, (1 << 8) | 1}}));
    EXPECT_EQ(m_reader->GetPagesWritten(), 2);
    EXPECT_EQ(m_reader->GetFirstPageNumber(), 1);
    // The page length is 25 although the highest line number here is 7, so it does not follow from
    // the lines read.
    EXPECT_EQ(m_reader->GetPageLength(), 25);
}

TEST_F(TzXmlTest, LinesAfterTheLastPageBreakMakeOneMorePage) {
    TvxDocument d =
        Proceedings({line(1, 1, "Q. One."), pageBreak(7), line(1, 2, "A. Last."), line(2, 3, "Q. End.")});
    ASSERT_TRUE(Convert(d));
    const auto pages = Pages();
    ASSERT_EQ(pages.size(), 2u);
    // The last page has no break to number it, so it takes the last number plus one: 7 + 1 = 8.
    EXPECT_EQ(pages[1].number, 8);
    EXPECT_EQ(pages[1].lines, (std::vector<ReadLine>{{1, "A. Last.", ""}, {2, "Q. End.", ""}}));
    // Without any page break: one page numbered 1.
    ASSERT_TRUE(Convert(Proceedings({line(1, 1, "Q. Only.")})));
    const auto single = Pages();
    ASSERT_EQ(single.size(), 1u);
    EXPECT_EQ(single[0].number, 1);
}

TEST_F(TzXmlTest, PageBreakNumberedZeroEndsNoPage) {
    // Lines before and after the zero break stay together on page 3. The header of that break also
    // lands on this page, since no page was written in between; a break that ends a page passes
    // its header on to the next one.
    TvxDocument d = Proceedings(
        {line(1, 1, "a"), pageBreak(0, std::string("H"), std::string("F")), line(2, 2, "b"), pageBreak(3)});
    ASSERT_TRUE(Convert(d));
    const auto pages = Pages();
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].number, 3);
    EXPECT_EQ(pages[0].header, "H");
    EXPECT_EQ(pages[0].footer, "F");
    EXPECT_EQ(pages[0].lines.size(), 2u);
}

TEST_F(TzXmlTest, FrontMatterPages) {
    struct Case {
        int unnumbered;
        int expectedLines;
        int pairs;
    } const cases[] = {{30, 25, 5}, {20, 20, 0}, {25, 25, 0}};
    for (const Case& c : cases) {
        TvxDocument d;
        for (int i = 1; i <= c.unnumbered; ++i) d.frontMatter.push_back(line(0, i, "F" + std::to_string(i)));
        d.frontMatter.push_back(pageBreak(1));
        // The map is a fixture member, so entries from the case before would otherwise still be
        // there.
        m_lineMap.clear();
        ASSERT_TRUE(Convert(d));
        const auto pages = Pages();
        ASSERT_EQ(pages.size(), 1u);
        const auto& lines = pages[0].lines;
        ASSERT_EQ(static_cast<int>(lines.size()), c.expectedLines) << c.unnumbered;
        for (int i = 0; i < c.expectedLines; ++i) EXPECT_EQ(lines[i].number, i + 1);
        if (c.pairs) {
            EXPECT_EQ(lines[0].text, "F1\nF2");
            EXPECT_EQ(lines[4].text, "F9\nF10");
            EXPECT_EQ(lines[5].text, "F11");
            EXPECT_EQ(m_lineMap[2], 1);
            EXPECT_EQ(m_lineMap[11], 6);
        }
        EXPECT_EQ(lines.back().text, "F" + std::to_string(c.unnumbered));
    }
}

TEST_F(TzXmlTest, NumberedFrontMatterJoinsUnnumberedPieces) {
    TvxDocument d;
    d.frontMatter = {paraStart(), line(1, 1, "CAPTION"), line(0, 2, "continued"),  line(3, 3, ""),
                     paraEnd(),   pageBreak(1),          line(1, 4, "Second page")};
    d.frontMatter.push_back(pageBreak(2));
    ASSERT_TRUE(Convert(d));
    const auto pages = Pages();
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0].lines, (std::vector<ReadLine>{{1, "CAPTION\ncontinued", ""}, {3, "", ""}}));
    EXPECT_EQ(pages[1].lines, (std::vector<ReadLine>{{1, "Second page", ""}}));
    // The continuation piece adds no entry of its own; the next page has page index 1.
    EXPECT_EQ(m_lineMap, (TvxLineMap{{1, 1}, {3, 3}, {4, (1 << 8) | 1}}));
}

TEST_F(TzXmlTest, HeadVideosAndExhibits) {
    TvxDocument d = Proceedings({line(1, 1, "x"), pageBreak(1)});
    d.date = "2014/3/5 10:00";
    d.name = "Deposition of Ana";
    d.caseName = "Vesey v. Dale";
    // The type is matched without regard to case, so the first two entries become video points in
    // document order and the audio entry is dropped.
    d.videos = {{"VIDEO", "Clip1.mpg", 1, 40, 0, 90000},
                {"Video", "Clip2.mpg", 41, 50, 90000, 120000},
                {"Audio", "skip.wav", 0, 0, 0, 0}};
    d.exhibits = {{"EXHIBIT_7.PDF", "Ex. 7", {"Seven", "SEVEN-A"}},
                  {"unknown.pdf", "Ex. 9", {}},
                  {"Exhibits\\Ex.8.TIF", "", {"Eight"}}};
    // Exhibits are keyed by the lower-case file name without folder and last extension:
    // \"Exhibits\\Ex.8.TIF\" is looked up as \"ex.8\". An exhibit without an entry is passed over.
    m_exhibits["exhibit_7"] = {"Exhibit_7.pdf", "/tmp/Exhibit_7.pdf", "", {}};
    m_exhibits["ex.8"] = {"Ex.8.tif", "/tmp/Ex.8.tif", "", {}};
    ASSERT_TRUE(Convert(d));
    // The date is packed with the year above bit 16, the month in bits 8 to 15 and the day in the
    // low byte.
    EXPECT_EQ(m_aux.m_dwTxDate, (2014u << 16) | (3u << 8) | 5u);
    EXPECT_EQ(m_aux.m_strTxTitle, "Deposition of Ana");
    EXPECT_EQ(m_aux.m_strCaseName, "Vesey v. Dale");
    ASSERT_EQ(m_videos.size(), 2u);
    EXPECT_EQ(m_videos[0].m_sFileName, "Clip1.mpg");
    EXPECT_EQ((std::vector<int>{m_videos[1].m_nStartLine, m_videos[1].m_nEndLine, m_videos[1].m_nStartMs,
                                m_videos[1].m_nEndMs}),
              (std::vector<int>{41, 50, 90000, 120000}));
    // Link names are stored in lower case, with the exhibit's own title before its further names.
    // The empty title of the second exhibit adds none.
    EXPECT_EQ(m_exhibits["exhibit_7"].m_LinkNames, (std::vector<std::string>{"ex. 7", "seven", "seven-a"}));
    EXPECT_EQ(m_exhibits["ex.8"].m_LinkNames, (std::vector<std::string>{"eight"}));
    EXPECT_EQ(m_exhibits.size(), 2u);

    // An empty date is today's; a date without three numbers stores 0.
    d.date = "";
    ASSERT_TRUE(Convert(d));
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // Comparing just the year keeps a run across midnight from failing, except at the turn of the
    // year.
    EXPECT_EQ(m_aux.m_dwTxDate >> 16, static_cast<std::uint32_t>(local.tm_year + 1900));
    d.date = "March 5";
    ASSERT_TRUE(Convert(d));
    EXPECT_EQ(m_aux.m_dwTxDate, 0u);
}

// Uses the logger fixture, not TzXmlTest, so the test builds its reader and files by hand.
class TzXmlLogTest : public devkittest::FreshLoggerTest {};

TEST_F(TzXmlLogTest, ExhibitLinksAreLogged) {
    // The logger has to run before the conversion for the messages to be captured.
    StartLogger(false, 0);
    const auto dir = testsupport::makeTempDir("tvxlog");
    TvxDocument d;
    d.proceedings = {line(1, 1, "x")};
    d.exhibits = {{"EXHIBIT_7.PDF", "Ex. 7", {"Seven"}}, {"Unknown.pdf", "Ex. 9", {}}};
    testsupport::writeFile(dir / "transcript.xml", makeTvxTranscriptXml(d));
    CTXAuxData aux;
    CPtfData data;
    TvxExhibitMap exhibits;
    exhibits["exhibit_7"] = {"Exhibit_7.pdf", "", "", {}};
    {
        CTzXMLToScxConverter reader(&aux, &data);
        reader.SetInputFile((dir / "transcript.xml").string());
        reader.SetOutputFile((dir / "out.body").string());
        // The line map and the video points are not set here, and the conversion is still expected
        // to succeed.
        reader.m_pExhibits = &exhibits;
        EXPECT_TRUE(reader.Convert());
    }
    const auto messages = Messages();
    // Messages name the exhibit as the map spells it, \"Exhibit_7.pdf\", not as the document does.
    // For an unmapped exhibit both the lower-case title and the lookup key are reported.
    for (const char* expected : {"Parse TVX transcript.xml; link ex. 7 for exhibit Exhibit_7.pdf",
                                 "Parse TVX transcript.xml; link seven for exhibit Exhibit_7.pdf",
                                 "CTzXMLToScxConverter - no exhibit mapped to ex. 9 or unknown"})
        EXPECT_NE(std::find(messages.begin(), messages.end(), expected), messages.end()) << expected;
}

// Failures show no message box; each records its reason in the foundation's error record (and
// the log), so that a host without a window learns why.
TEST_F(TzXmlTest, FailuresShowNoMessage) {
    RecordingBoxes boxes;
    CancellingUi ui;
    // Checks the error name on each use and returns the text, so each failure is tested for its
    // kind as well as its wording.
    const auto refusal = [] {
        EXPECT_STREQ(XErrGetErrorName(), "XERR_XMLPARSE");
        return XErrGetHandler().GetErrorMessage();
    };
    // Another document element: every step fails.
    TvxDocument other = Proceedings({line(1, 1, "x")});
    other.root = "Deposition";
    // The record is cleared before each attempt; otherwise the reason of an earlier failure could
    // satisfy the checks.
    XErrClearError();
    EXPECT_FALSE(Convert(other, &ui));
    EXPECT_NE(refusal().find("its document element is not a Transcript"), std::string::npos) << refusal();
    // No front matter: the body fails, the head is still read.
    TvxDocument noFront = Proceedings({line(1, 1, "x")});
    noFront.hasFrontMatter = false;
    noFront.name = "Kept title";
    XErrClearError();
    EXPECT_FALSE(Convert(noFront, &ui));
    EXPECT_EQ(m_aux.m_strTxTitle, "Kept title");
    EXPECT_NE(refusal().find("its TranscriptBody lacks the FrontMatter"), std::string::npos) << refusal();
    // Not XML at all.
    testsupport::writeFile(m_dir / "transcript.xml", "<Transcript>");
    CTzXMLToScxConverter reader(&m_aux, &m_data);
    reader.SetInputFile((m_dir / "transcript.xml").string());
    reader.SetOutputFile((m_dir / "bad.body").string());
    XErrClearError();
    EXPECT_FALSE(reader.Convert());
    EXPECT_NE(refusal().find("transcript.xml: it does not parse ("), std::string::npos) << refusal();
    EXPECT_TRUE(boxes.texts.empty());
    // The owner window must be enabled again after the failed conversions too, or the host would
    // stay blocked.
    EXPECT_TRUE(ui.enabled);
    // A conversion that succeeds records nothing.
    XErrClearError();
    EXPECT_TRUE(Convert(Proceedings({line(1, 1, "x")}), &ui));
    EXPECT_STREQ(XErrGetErrorName(), "");
}

TEST_F(TzXmlTest, CancelStopsTheReading) {
    CancellingUi ui;
    ui.cancelAtCall = 4;  // the dialog's first update, two lines, then Cancel on the third
    // The sample has 3 pages of 10 lines, so a reader that ignored the answer would make far more
    // than the 5 calls expected below.
    EXPECT_FALSE(Convert(makeTvxSample(3, 10, 0), &ui));
    EXPECT_TRUE(m_reader->WasCancelled());
    EXPECT_TRUE(ui.enabled);
    // Nothing read after the Cancel; the closing update of the dialog follows.
    EXPECT_EQ(ui.calls, 5);
}

TEST_F(TzXmlTest, TextCopyHoldsEveryEmittedLine) {
    const std::string copy = (m_dir / "copy.txt").string();
    TvxDocument d = Proceedings({line(1, 1, "Q. One"), line(std::nullopt, 2, "more"), line(2, 3, "A. Two"),
                                 pageBreak(1), line(1, 4, "Q. Three")});
    ASSERT_TRUE(Convert(d, nullptr, copy.c_str()));
    m_reader.reset();  // closes the copy
    // Continuations stand on a line of their own, and page breaks leave no trace in the copy.
    EXPECT_EQ(testsupport::readFile(copy), "Q. One\nmore\nA. Two\nQ. Three\n");
    CTzXMLToScxConverter reader(&m_aux, &m_data);
    EXPECT_FALSE(reader.SetTextCopy(nullptr));
    EXPECT_TRUE(reader.SetTextCopy((m_dir / "missing" / "copy.txt").string().c_str()));
}

TEST_F(TzXmlTest, SampleDocumentRoundTrip) {
    const TvxDocument d = makeTvxSample(4, 25, 30);
    ASSERT_TRUE(Convert(d));
    const auto pages = Pages();
    // The 30 front lines are squeezed into one page of 25, and the 4 pages of proceedings follow
    // as numbers 2 to 5.
    ASSERT_EQ(pages.size(), 5u);
    EXPECT_EQ(pages[0].lines.size(), 25u);
    EXPECT_EQ(pages[0].footer, "Footer");
    for (int p = 1; p <= 4; ++p) {
        EXPECT_EQ(pages[p].number, p + 1);
        ASSERT_EQ(pages[p].lines.size(), 25u);
        EXPECT_EQ(pages[p].lines[2].text, "Q. Question 3\ncontinued");
        EXPECT_FALSE(pages[p].lines[0].label.empty());
    }
    EXPECT_EQ(m_reader->GetPagesWritten(), 5);
    // Every absolute line is mapped: 30 front lines, 100 lines and 32 continuation pieces.
    EXPECT_EQ(m_lineMap.size(), 30u + 100u + 32u);
}

}  // namespace

// A transcript holds 65,535 pages: a transcript.xml of that many pages converts, one of a page
// more is refused with the message every reader gives.
TEST_F(TzXmlTest, MorePagesThanATranscriptHoldsAreRefused) {
    // Both sides of the limit are tried. There is one break fewer than pages, since the lines
    // after the last break form a page themselves: 65535 lines with 65534 breaks just fit.
    for (const int pages : {65535, 65536}) {
        SCOPED_TRACE(pages);
        std::vector<TvxItem> items;
        for (int page = 1; page <= pages; ++page) {
            items.push_back(line(1, page, "x"));
            if (page < pages) items.push_back(pageBreak(page + 1));
        }
        XErrClearError();
        const bool converted = Convert(Proceedings(std::move(items)));
        if (pages == 65535) {
            EXPECT_TRUE(converted);
            EXPECT_EQ(m_reader->GetPagesWritten(), 65535);
            // The accepted size ends here; the checks below are for the refused one.
            continue;
        }
        EXPECT_FALSE(converted);
        EXPECT_STREQ(XErrGetErrorName(), "XERR_TOOMANYPAGES");
        EXPECT_EQ(XErrGetHandler().GetErrorMessage(),
                  "The file " + (m_dir / "transcript.xml").string() +
                      " cannot be imported: it has more than 65535 pages, more than a transcript can hold.");
    }
}
