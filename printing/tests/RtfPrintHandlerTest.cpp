/*
 * Checks how CRTFPrintHandler turns rich text into pages, by printing to images or a PDF and
 * reading the pixels or words back. A test adjusts the fixture's cover setup, which
 * CurrentPrintSetups() points to, hands over the text with SetRtfText, calls Paginate for the page
 * count and then OnDrawPage with zero-based page numbers. Information contexts serve where only
 * the count matters. Texts that could keep the layout busy for minutes are first counted in a
 * forked child under a processor-time bound. Print setups, logger and cover factory are shared by
 * the whole process, so they are cleared again after use.
 */
#include <gtest/gtest.h>
#include <poll.h>
#include <poppler-qt6.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QRegularExpression>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "devkit/VXLogger.h"
#include "display/tests/TestTranscript.h"
#include "platform/gfx/DC.h"
#include "platform/gfx/PrintContext.h"
#include "platform/ui/Application.h"
#include "platform/ui/print/PrintTestDriver.h"
#include "platform/ui/print/Printers.h"
#include "printing/PrintSetups.h"
#include "printing/PrintUtil.h"
#include "printing/RtfPrintHandler.h"
#include "printing/TXPrintHandler.h"
#include "printing/tests/PrintTestSupport.h"
#include "printstyles/BasePS.h"
#include "printstyles/HdrFtr.h"
#include "printstyles/Stationery.h"
#include "printstyles/TxPS.h"
#include "rtf/RtfReader.h"
#include "tools/testsupport/TestEnvironment.h"
#include "transcript/auxdata/TXAuxData.h"
#include "transcript/container/TXFile.h"
#include "transcript/container/TXSessionMgr.h"
#include "transcript/text/TxRtfWriter.h"

namespace gfx = plat::gfx;
namespace print = plat::ui::print;

namespace {

using printtest::kWhite;

// The image printer of these tests: its top and bottom offsets differ from its side offsets.
gfx::DeviceSpec printerSpec(int dpi) {
    // Both offsets follow the resolution by integer division: 75 and 60 pixels at 300 dpi, 150 and
    // 120 at 600. As the two differ, mixing up the directions would shift the drawing and show in
    // the pixel checks.
    return printtest::printerSpec(dpi, dpi / 4, dpi / 5);
}

// A paragraph long enough to fill about a third of a page.
std::string longParagraph(int n) {
    std::string text;
    // With a one-digit n this makes 40 sentences of 42 characters, 1680 in all, in a single
    // paragraph, so its line breaks come from wrapping alone. The number tells the paragraphs
    // apart.
    for (int i = 0; i < 40; ++i) text += "Paragraph " + std::to_string(n) + " says something worth reading. ";
    return text + "\\par ";
}

// Counts the pixels that satisfy the predicate. The top byte is masked off first, so a predicate
// can compare directly with a gfx::rgb value.
int countPixels(const gfx::Image& image, bool (*match)(gfx::Color)) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) count += match(image.pixel(x, y) & 0xFFFFFF) ? 1 : 0;
    return count;
}

// Expects a colour with its top byte already masked off, as countPixels passes it. Any shade other
// than pure white counts, so the soft edges of letters are ink too.
bool isInk(gfx::Color c) {
    return c != kWhite;
}

// What `work` answers, run in a child process, or nothing when the child has used `processorBound`
// of processor time first (the system ends it): a bound that is missing fails the test by its
// assertion instead of holding it until the test runner's time limit. Processor time, not the
// clock's, so that a machine busy with other work does not decide; the clock's bound, far beyond,
// only ends a child that waits for nothing.
std::optional<int> inBoundedChild(const std::function<int()>& work, std::chrono::seconds processorBound) {
    // The clock's limit is five times the processor's: 60 seconds of work may take 300 on the
    // clock, 80 may take 400.
    const std::chrono::seconds bound = 5 * processorBound;
    int channel[2];
    if (::pipe(channel) != 0) return std::nullopt;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        // Ended by SIGXCPU at the bound, without writing a core file.
        const rlimit cpu{rlim_t(processorBound.count()), rlim_t(processorBound.count())};
        const rlimit noCore{0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
        ::setrlimit(RLIMIT_CPU, &cpu);
        // The work runs on the child's copy of memory, so only the returned int comes back. A
        // failed test assertion in here would be recorded in the child and would not fail the
        // parent's test, which is why callers return a value and check it outside.
        const int answer = work();
        // An int is far below the size a pipe writes in one piece, so the parent sees all of it or
        // nothing. The child then leaves through _exit, which skips the exit handlers and stream
        // buffers it inherited from the parent.
        const bool written = ::write(channel[1], &answer, sizeof answer) == sizeof answer;
        ::_exit(written ? 0 : 1);
    }
    ::close(channel[1]);
    // The parent has closed its own write end by now. So when the child dies without answering,
    // the pipe reports its end, poll returns 1, read returns 0 and the answer stays empty, without
    // waiting for the deadline.
    std::optional<int> answer;
    const auto deadline = std::chrono::steady_clock::now() + bound;
    // A failed fork gives -1, which skips the loop and the kill below and returns nothing.
    while (child > 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                                std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd ready{channel[0], POLLIN, 0};
        const int got = ::poll(&ready, 1, static_cast<int>(left.count()));
        // A signal may cut the wait short. Going round again works out the time left from the
        // fixed deadline, so interruptions don't lengthen it.
        if (got < 0 && errno == EINTR) continue;
        int value = 0;
        if (got == 1 && ::read(channel[0], &value, sizeof value) == sizeof value) answer = value;
        break;
    }
    // The child is killed even after it has answered, since nothing more is needed from it, and
    // waitpid then collects it so that no zombie process remains.
    if (child > 0) {
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
    }
    ::close(channel[0]);
    return answer;
}

// Gives each test a fresh cover setup and a session manager. The cover is published through a
// global pointer, so TearDown has to clear it before the member it points to is destroyed. hdrFtr
// is declared before cover because cover is built from it.
class RtfPrintHandlerTest : public ::testing::Test {
protected:
    void SetUp() override {
        plat::ui::ensureApplication();
        rtf::RegisterWithWindowLayer();
        // Margins are in thousandths of an inch, so 1000 is one inch, or 300 pixels at 300 dpi.
        // Tests that need other margins, a border or a blank back change these fields before they
        // paginate.
        cover.m_nTopMargin = cover.m_nBottomMargin = cover.m_nLeftMargin = cover.m_nRightMargin = 1000;
        cover.m_nBorderCover = 0;
        cover.m_nBlankDuplexAfterCover = 0;
        CurrentPrintSetups().cover = &cover;
    }
    void TearDown() override {
        CurrentPrintSetups().cover = nullptr;
        sessions.CloseAllSessions();
    }

    // The pages printed on an image printer.
    std::vector<gfx::Image> print(CRTFPrintHandler& handler, int dpi = 300) {
        // The context records its finished pages in this shared log, from which they are read
        // after endDoc.
        auto log = std::make_shared<gfx::ImageJobLog>();
        auto dc = gfx::PrintContext::forImages(printerSpec(dpi), gfx::JobSettings{}, log);
        // The count is taken before the job starts, on the same context that is drawn on later.
        // When it is 0 the loop draws nothing.
        const int pages = handler.Paginate(nullptr, *dc);
        EXPECT_TRUE(dc->startDoc(gfx::DocInfo{"test", ""}));
        for (int page = 0; page < pages; ++page) {
            dc->startPage();
            // EXPECT is needed here rather than ASSERT, because ASSERT returns without a value and
            // this helper returns the pages.
            EXPECT_TRUE(handler.OnDrawPage(*dc, *dc, page, 2.0f, false, 1));
            dc->endPage();
        }
        dc->endDoc();
        return log->jobs.empty() ? std::vector<gfx::Image>{} : log->jobs.back().pages;
    }

    CHdrFtr hdrFtr{"", "", ""};
    CCoverPagePS cover{hdrFtr, "", "", ""};
    CTXSessionMgr sessions;
};

}  // namespace

TEST_F(RtfPrintHandlerTest, OurWritersTranscriptPrintsEachTranscriptPageOnAPageOfItsOwn) {
    // The transcript has three pages of 25 lines each. It goes through our own RTF writer first,
    // so the test covers writer and print handler together.
    const std::string path = WriteTestTranscript("three.ptx", 3, 25);
    CTXFile* file = sessions.OpenSession(path.c_str(), "");
    ASSERT_NE(file, nullptr);
    const std::string rtfPath = (testsupport::testRoot() / "three.rtf").string();
    ASSERT_TRUE(CTxRtfWriter().ExportToRtf(*file, rtfPath));
    const std::string text = testsupport::readFile(rtfPath);

    CRTFPrintHandler handler;
    handler.SetPrintKind(7);
    handler.SetRtfText(text.data(), static_cast<int>(text.size()));
    const std::string pdfPath = (testsupport::testRoot() / "three.pdf").string();
    auto dc = gfx::PrintContext::forPdf(printerSpec(600), gfx::JobSettings{});
    ASSERT_EQ(handler.Paginate(nullptr, *dc), 3);  // all three, not the first two only
    ASSERT_TRUE(dc->startDoc(gfx::DocInfo{"three", pdfPath}));
    for (int page = 0; page < 3; ++page) {
        dc->startPage();
        EXPECT_TRUE(handler.OnDrawPage(*dc, *dc, page, 2.0f, false, 1));
        dc->endPage();
    }
    ASSERT_TRUE(dc->endDoc());

    std::unique_ptr<Poppler::Document> pdf = Poppler::Document::load(QString::fromStdString(pdfPath));
    ASSERT_TRUE(pdf);
    ASSERT_EQ(pdf->numPages(), 3);
    for (int page = 0; page < 3; ++page) {
        SCOPED_TRACE(page);
        // A null rectangle asks Poppler for the text of the whole page.
        const QString words = pdf->page(page)->text(QRectF());
        const QString own = QStringLiteral("Page %1 line").arg(page + 1);
        EXPECT_TRUE(words.contains(QRegularExpression(own + " 1\\b"))) << words.left(200).toStdString();
        EXPECT_TRUE(words.contains(QRegularExpression(own + " 25\\b"))) << words.right(200).toStdString();
        for (int other = 1; other <= 3; ++other) {
            if (other != page + 1) {
                EXPECT_FALSE(words.contains(QStringLiteral("Page %1 line").arg(other)));
            }
        }
    }
}

TEST_F(RtfPrintHandlerTest, InlineFormattingPicturesTablesAndBreaksReachThePage) {
    QImage blue(60, 60, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    blue.save(&buffer, "PNG");
    // The group is left open here, and each case appends its body and the closing brace. \cf1
    // picks red, the first colour after the empty default entry, and \fs48 is 24 points, as RTF
    // gives font sizes in half points.
    const std::string head =
        "{\\rtf1\\ansi{\\fonttbl{\\f0 Liberation Serif;}}{\\colortbl;\\red255\\green0\\blue0;}\\f0\\fs48 ";
    // Each case gives the page count and the least number of pixels of one colour on a page. The
    // picture's goal size of 1440 twips is one inch, so at 300 dpi the 60 x 60 image grows to
    // about 300 x 300 pixels. Asking for 280 x 280 leaves some room at its edges.
    struct Case {
        std::string body;
        int pages;
        bool (*colour)(gfx::Color);
        int atLeast;
    } cases[] = {
        {"{\\b\\cf1 Bold red words}", 1, [](gfx::Color c) { return c == gfx::rgb(255, 0, 0); }, 200},
        {"caf\\'e9 \\u8212? done", 1, isInk, 200},
        {"{\\pict\\pngblip\\picwgoal1440\\pichgoal1440 " + png.toHex().toStdString() + "}", 1,
         [](gfx::Color c) { return c == gfx::rgb(0, 0, 255); }, 280 * 280},
        {"\\trowd\\cellx2000\\cellx4000\\pard\\intbl Left\\cell Right\\cell\\row\\pard after", 1, isInk, 200},
        {"first\\par\\page second\\page third", 3, isInk, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body.substr(0, 40));
        const std::string text = head + c.body + "}";
        CRTFPrintHandler handler;
        handler.SetRtfText(text.data(), static_cast<int>(text.size()));
        const std::vector<gfx::Image> pages = print(handler);
        ASSERT_EQ(static_cast<int>(pages.size()), c.pages);
        // The minimum holds for every page of the case, so a blank second or third page after
        // \page fails as well.
        for (const gfx::Image& page : pages) EXPECT_GE(countPixels(page, c.colour), c.atLeast);
    }
}

TEST_F(RtfPrintHandlerTest, PageCountsForEmptyRefusedAndDuplexTexts) {
    auto dc = gfx::DC::information(printerSpec(300));
    const std::string one = "{\\rtf1 Errata: page 4, line 7 reads \\'93yes\\'94.}";
    // Ten thousand nested groups around one letter. The braces balance, so the depth alone sets
    // this text apart from a plain one.
    const std::string deep = "{\\rtf1 " + std::string(10000, '{') + "x" + std::string(10000, '}') + "}";
    // Empty, truncated and too deeply nested texts give 0 pages, and no blank page is added to
    // them even with duplex and the blank flag set. One page becomes two only when both are set.
    // The two-page text stays at two, as its last sheet already has a back.
    struct Case {
        std::string text;
        bool duplex;
        int blankAfter;
        int pages;
    } cases[] = {
        {"", true, 1, 0},
        {"{\\rtf1 }", true, 1, 0},
        {"{\\rtf1 truncated {\\b text", true, 1, 0},
        {deep, true, 1, 0},
        {one, false, 1, 1},
        {one, true, 0, 1},
        {one, true, 1, 2},
        {"{\\rtf1 a\\page b}", true, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 30) + (c.duplex ? " duplex" : "") + (c.blankAfter ? " blank" : ""));
        cover.m_nBlankDuplexAfterCover = c.blankAfter;
        CRTFPrintHandler handler;
        // The empty case passes a null pointer with length 0, which must count as no text.
        handler.SetRtfText(c.text.empty() ? nullptr : c.text.data(), static_cast<int>(c.text.size()));
        // The second argument is the screen context, null here because only the printer's
        // measurements are wanted. The last one is the duplex flag.
        EXPECT_EQ(handler.Paginate(nullptr, nullptr, dc, c.duplex), c.pages);
        EXPECT_EQ(handler.GetLastPageNumber(0), c.pages);
    }
    // The blank duplex page prints as an empty page.
    cover.m_nBlankDuplexAfterCover = 1;
    CRTFPrintHandler handler;
    handler.SetRtfText(one.data(), static_cast<int>(one.size()));
    // Here print() calls the shorter Paginate, which takes no duplex flag, and the one-page text
    // must still come out as two pages. The first page carries ink and the second has not one
    // pixel of it.
    const std::vector<gfx::Image> pages = print(handler);
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_GT(countPixels(pages[0], isInk), 100);
    EXPECT_EQ(countPixels(pages[1], isInk), 0);
}

// Rich text beyond the bounds the document view refuses is refused here for the view's reason,
// before the reader or the layout sees it; text at the bounds prints.
TEST_F(RtfPrintHandlerTest, RichTextBeyondTheViewsBoundsIsRefusedForTheViewsReason) {
    const auto logFile = testsupport::testRoot() / "rtf-bounds.log";
    CVXLogger::Reset();
    CVXLogger::InitLoggerWithLogFileName(logFile.c_str(), CVXLogger::k_nMaxFileSize, 1, false);
    CVXLogger::GetLogger()->SetLogLevel(0);
    auto dc = gfx::DC::information(printerSpec(300));
    // Each call uses a new handler, so no state passes from one case to the next, nor between the
    // two counts of one case.
    auto pageCount = [&](const std::string& text) {
        CRTFPrintHandler handler;
        handler.SetRtfText(text.data(), static_cast<int>(text.size()));
        return handler.Paginate(nullptr, nullptr, dc, false);
    };
    std::string pages;
    // Ten thousand page breaks. The case below adds another break with text on both sides, which
    // takes the document over the limit of 10000 pages.
    for (int n = 0; n < 10000; ++n) pages += "p\\page ";
    const std::string word10M = "{\\rtf1\\ansi \\" + std::string(10 << 20, 'a') + " x}";
    // The cases come in pairs around a limit: 33 letters are refused and 32 accepted, 11 digits
    // are refused and 10 accepted. The accepted ones show that the limit itself is still allowed.
    struct Case {
        const char* name;
        std::string text;
        const char* reason;  // null: within the bounds, one page or more
    } cases[] = {
        {"a control word of 10 MiB", word10M, "a control word of more than 32 letters"},
        {"33 letters", "{\\rtf1 \\" + std::string(33, 'a') + " x}", "a control word of more than 32 letters"},
        {"32 letters", "{\\rtf1 \\" + std::string(32, 'a') + " x}", nullptr},
        {"11 digits", "{\\rtf1 \\xyz12345678901 x}", "a control word's number of more than 10 digits"},
        {"10 digits", "{\\rtf1 \\xyz1234567890 x}", nullptr},
        {"10001 pages", "{\\rtf1 " + pages + "p\\page p}", "more than 10000 pages"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only a hang reaches the bound: the 10 MiB word was laid out for minutes.
        const std::optional<int> inTime = inBoundedChild([&] { return pageCount(c.text); }, std::chrono::seconds(60));
        // The test has to stop here when the child ran out of time, because the next count lays
        // out the same text in this process, where no bound applies.
        ASSERT_TRUE(inTime) << "not paginated within 60 seconds of processor time";
        // Taken after the child has ended, so that anything it logged lies before the mark and
        // only the messages of the next count are searched. This relies on messages being in the
        // file by the time pageCount returns.
        const std::size_t mark = std::filesystem::file_size(logFile);
        const int count = pageCount(c.text);
        EXPECT_EQ(count, *inTime);
        const std::string log = testsupport::readFile(logFile).substr(mark);
        // A refusal shows in three ways: a count of 0, the exact reason in the log and the
        // streaming error -1. An accepted text needs at least one page and no message about its
        // size.
        if (c.reason) {
            EXPECT_EQ(count, 0);
            EXPECT_NE(log.find("The document is too large to show: " + std::string(c.reason) + "."),
                      std::string::npos)
                << log;
            EXPECT_NE(log.find("RichEdit Streaming Error: -1"), std::string::npos) << log;
        } else {
            EXPECT_GE(count, 1);
            EXPECT_EQ(log.find("too large"), std::string::npos) << log;
        }
    }
    CVXLogger::Destroy();
}

// One unbroken word of two megabytes in a narrow body, tens of thousands of lines, is laid out in
// linear time, in seconds: breaking it at each line's edge used to look for the word's end again
// for every line, which grows with the square of the word (43 seconds for half a megabyte, so
// about ten minutes for this one, eight times the bound of processor time; the layout takes three
// seconds of it, and under AddressSanitizer on a loaded machine ten at most). Every letter
// reaches a page, and a page of it is drawn edge to edge.
TEST_F(RtfPrintHandlerTest, AnUnbrokenWordOfMegabytesIsLaidOutInTime) {
    // Three inches on each side leave a narrow body and so many more lines. This has to be set
    // before the fork, as the child works on a copy of the cover setup.
    cover.m_nLeftMargin = cover.m_nRightMargin = 3000;
    auto dc = gfx::DC::information(printerSpec(300));
    const std::string word(2 << 20, 'w');
    const std::string text = "{\\rtf1\\ansi " + word + "}";
    const auto pages = [&] {
        CRTFPrintHandler handler;
        handler.SetRtfText(text.data(), static_cast<int>(text.size()));
        return handler.Paginate(nullptr, nullptr, dc, false);
    };
    const std::optional<int> count = inBoundedChild(pages, std::chrono::seconds(80));
    ASSERT_TRUE(count) << "not paginated within 80 seconds of processor time";
    // 2,097,152 letters on more than 400 pages means fewer than 5,243 letters a page on average. A
    // layout that dropped most of the word would give too few pages.
    EXPECT_GT(*count, 400);

    // A word of 5,000 letters with a bold piece printed to a PDF: every letter is on the pages, in
    // order, and the lines are full.
    cover.m_nLeftMargin = cover.m_nRightMargin = 1000;
    // The bold middle uses another letter, so the text read back shows both lost letters and
    // pieces out of order. No space stands between the pieces, since the one after \b only ends
    // the control word, so all 5,000 letters form one word across the change of font.
    const std::string letters = std::string(2000, 'w') + std::string(1000, 'b') + std::string(2000, 'w');
    const std::string shorter = "{\\rtf1\\ansi " + letters.substr(0, 2000) + "{\\b " + letters.substr(2000, 1000) +
                                "}" + letters.substr(3000) + "}";
    CRTFPrintHandler handler;
    handler.SetRtfText(shorter.data(), static_cast<int>(shorter.size()));
    const std::string pdfPath = (testsupport::testRoot() / "long-word.pdf").string();
    auto pdfDc = gfx::PrintContext::forPdf(printerSpec(300), gfx::JobSettings{});
    const int pageCount = handler.Paginate(nullptr, *pdfDc);
    ASSERT_GE(pageCount, 1);
    ASSERT_TRUE(pdfDc->startDoc(gfx::DocInfo{"long word", pdfPath}));
    for (int page = 0; page < pageCount; ++page) {
        pdfDc->startPage();
        EXPECT_TRUE(handler.OnDrawPage(*pdfDc, *pdfDc, page, 2.0f, false, 1));
        pdfDc->endPage();
    }
    ASSERT_TRUE(pdfDc->endDoc());
    std::unique_ptr<Poppler::Document> pdf = Poppler::Document::load(QString::fromStdString(pdfPath));
    ASSERT_TRUE(pdf);
    QString printed;
    std::vector<double> lineEnds;  // the word's last line left out: it may be short
    for (int page = 0; page < pdf->numPages(); ++page) {
        // The text within the body, an inch in from the top and the bottom: the layout also draws
        // the line above a page's first one, which the page's clip hides but its text holds.
        const QSizeF size = pdf->page(page)->pageSizeF();
        // PDF sizes are in points, 72 to the inch. The rectangle starts 72 down and is 144 shorter
        // than the page, which cuts off an inch at each end, the same as the margins.
        printed += pdf->page(page)->text(QRectF(0, 72, size.width(), size.height() - 144));
        // A box without a next word is the last one on its line, so its right edge is where the
        // line ends.
        for (const std::unique_ptr<Poppler::TextBox>& box : pdf->page(page)->textList())
            if (box->nextWord() == nullptr) lineEnds.push_back(box->boundingBox().right());
    }
    // Drops the line breaks and whatever else the extraction puts between the lines, leaving only
    // the word's own letters.
    printed.remove(QRegularExpression(QStringLiteral("[^wb]")));
    // Compared inside EXPECT_TRUE, so a failure prints the two letter counts instead of two
    // strings of 5,000 letters.
    EXPECT_TRUE(printed.toStdString() == letters)
        << printed.count(QLatin1Char('w')) << " w and " << printed.count(QLatin1Char('b')) << " b printed on "
        << pageCount << " pages";
    // More than two ends are needed, so that at least two full lines remain to compare once the
    // last is removed.
    ASSERT_GT(lineEnds.size(), 2u);
    lineEnds.pop_back();
    const auto [narrowest, widest] = std::minmax_element(lineEnds.begin(), lineEnds.end());
    EXPECT_GT(*narrowest, *widest - 72) << "a line ends more than an inch short of the others";
}

TEST_F(RtfPrintHandlerTest, PreviewAtZoomTwoDrawsThePrintedPixelsAtEqualResolution) {
    std::string text = "{\\rtf1{\\colortbl;\\red0\\green128\\blue0;}";
    // Seven paragraphs of about a third of a page fill two pages and run on to a third, so page
    // index 2 exists and ends with the bold green words.
    for (int i = 0; i < 7; ++i) text += longParagraph(i);
    text += "{\\cf1\\b last words}}";
    const gfx::DeviceSpec spec = printerSpec(300);
    for (int page : {0, 2}) {
        SCOPED_TRACE(page);
        CRTFPrintHandler printing;
        printing.SetRtfText(text.data(), static_cast<int>(text.size()));
        const std::vector<gfx::Image> printed = print(printing);
        ASSERT_GE(printed.size(), 3u);

        CRTFPrintHandler preview;
        preview.SetRtfText(text.data(), static_cast<int>(text.size()));
        auto printerIC = gfx::DC::information(spec);
        gfx::Image paper(spec.paper.cx, spec.paper.cy);
        // The same resolution as the printer's, so that one printed pixel matches one preview
        // pixel and the two can be compared without scaling.
        paper.setResolution(300, 300);
        paper.fill(kWhite);
        gfx::DC screen(paper);
        ASSERT_EQ(preview.Paginate(nullptr, &screen, printerIC, false), static_cast<int>(printed.size()));
        ASSERT_TRUE(preview.OnDrawPage(screen, printerIC, page, 2.0f, false, 1));
        // Drawing may change the mapping while it scales, but the caller must get its context back
        // in text mode.
        EXPECT_EQ(screen.mapMode(), gfx::MapMode::Text);

        // The preview shows the paper; the printer's page is its printable part.
        const gfx::Image& sheet = printed[static_cast<std::size_t>(page)];
        int differ = 0, ink = 0;
        for (int y = 0; y < sheet.height(); ++y) {
            for (int x = 0; x < sheet.width(); ++x) {
                const gfx::Color p = sheet.pixel(x, y) & 0xFFFFFF;
                ink += p != kWhite ? 1 : 0;
                // A pixel of the printed sheet lies further right and down on the paper by the
                // printer's offset: (0, 0) on the sheet is (offset.x, offset.y) on the paper.
                differ += p != (paper.pixel(x + spec.offset.x, y + spec.offset.y) & 0xFFFFFF) ? 1 : 0;
            }
        }
        // Guards the comparison, since two blank pages would also show no difference.
        EXPECT_GT(ink, 1000);
        EXPECT_EQ(differ, 0);
    }
}

TEST_F(RtfPrintHandlerTest, BorderedCoverDrawsTheBorderAndKeepsTheTextInsideIt) {
    const std::string text = "{\\rtf1\\fs96 Cover}";
    cover.m_nBorderCover = 1;
    cover.m_nExternalBorder = 3;  // 6/144 inch
    cover.m_nBorderLeft = cover.m_nBorderRight = cover.m_nBorderTop = cover.m_nBorderBottom = 1;
    cover.m_nInternalBorder = 2;
    CRTFPrintHandler handler;
    handler.SetRtfText(text.data(), static_cast<int>(text.size()));
    const std::vector<gfx::Image> pages = print(handler);
    ASSERT_EQ(pages.size(), 1u);
    // Set to 2 above: printing a cover with a border resets the inner border in the shared setup
    // itself, so the caller sees the change.
    EXPECT_EQ(cover.m_nInternalBorder, 0);
    // The body starts an inch from the paper's edge, less the printer's offset: the border's
    // top line runs across there, and the text begins 18/144 inch below the line.
    const gfx::DeviceSpec spec = printerSpec(300);
    const int borderTop = 300 - spec.offset.y;
    const gfx::Image& page = pages[0];
    int lineInk = 0;
    // 6/144 inch is 12.5 pixels at 300 dpi, so two rows down is still inside the line. The columns
    // start right of the body's left edge, and all 1600 of them must be inked, which means the
    // line has no gaps.
    for (int x = 400; x < 2000; ++x) lineInk += (page.pixel(x, borderTop + 2) & 0xFFFFFF) != kWhite ? 1 : 0;
    EXPECT_EQ(lineInk, 1600);
    int firstTextRow = -1;
    // Starts 30 rows down, past the border line, so the first ink found belongs to the text. The
    // inner break leaves only the column loop; the condition on firstTextRow ends the row loop.
    for (int y = borderTop + 30; y < page.height() && firstTextRow < 0; ++y)
        for (int x = 400; x < 2000; ++x)
            if ((page.pixel(x, y) & 0xFFFFFF) != kWhite) {
                firstTextRow = y;
                break;
            }
    // 37 is 18/144 inch at 300 dpi, 37.5 rounded down. When no text is found the row stays -1 and
    // the check fails too.
    EXPECT_GE(firstTextRow, borderTop + 25 + 37);
}

TEST_F(RtfPrintHandlerTest, RtfStationeryIsDrawnOnEveryPageAndTakesNoSpace) {
    const std::string text = "{\\rtf1{\\colortbl;\\red0\\green0\\blue255;}\\cf1\\fs72 LETTERHEAD}";
    SStationeryRecord stationery;
    stationery.type = CStationery::kRawData;
    stationery.data.assign(text.begin(), text.end());
    stationery.position = 2;
    auto log = std::make_shared<gfx::ImageJobLog>();
    auto dc = gfx::PrintContext::forImages(printerSpec(300), gfx::JobSettings{}, log);
    ASSERT_TRUE(dc->startDoc(gfx::DocInfo{"letters", ""}));
    for (int page = 0; page < 2; ++page) {
        dc->startPage();
        gfx::Rect rc{300, 300, 2000, 3000};
        CPrintUtil::DrawStationery(*dc, *dc, &rc, 2.0f, true, stationery, gfx::Rect{0, 0, 2400, 3200}, 6);
        // The rectangle is passed by pointer, so stationery could shrink the body. Rich text
        // stationery must leave it as it was.
        EXPECT_EQ(rc, (gfx::Rect{300, 300, 2000, 3000}));
        dc->endPage();
    }
    dc->endDoc();
    ASSERT_EQ(log->jobs.back().pages.size(), 2u);
    for (const gfx::Image& page : log->jobs.back().pages)
        EXPECT_GT(countPixels(page, [](gfx::Color c) { return c == gfx::rgb(0, 0, 255); }), 500);
    // The rich text handler takes only its own kind of stationery and answers false for a picture.
    SStationeryRecord picture;
    picture.type = CStationery::kDib;
    EXPECT_FALSE(CRTFPrintHandler::DrawStationery(*dc, *dc, 2.0f, picture));
}

TEST_F(RtfPrintHandlerTest, ATranscriptsThreePageCoverPagePrintsThreePagesFirst) {
    print::PrintTestDriver printers;
    print::PrinterInfo info;
    info.name = "Image 300";
    info.device = printerSpec(300);
    printers.addImagePrinter(info);
    print::setDefaultPrinter(info.name);
    // Installs the rich text handler as the part that prints covers. The factory is static, so it
    // is taken out again at the end of the test.
    CRTFPrintHandler::RegisterAsCoverPart();
    CTXAuxData aux;
    aux.m_coverPageRTF.text = "{\\rtf1 Cover one\\page Cover two\\page Cover three}";
    aux.m_coverPageRTF.capacity = aux.m_coverPageRTF.text.size() + 1;
    const std::string path = WriteTestTranscriptPages("covered.ptx", TestPages(2, 25), aux);
    CTXFile* file = sessions.OpenSession(path.c_str(), "");
    ASSERT_NE(file, nullptr);
    CHdrFtr none{"", "", ""};
    CTxPS full{none, "", "", "", false};
    full.m_nStartFullSized = full.m_nEndFullSized = -1;
    full.m_nNoCoverPagePrint = 0;
    CurrentPrintSetups().fullSize = &full;
    for (int blankAfter : {0, 1}) {
        SCOPED_TRACE(blankAfter);
        // In this test the blank back is ruled by the full-size setup, not by the fixture's cover.
        // Three cover pages and two transcript pages make 5 without it; with it the odd cover
        // grows to 4 and the total to 6.
        full.m_nBlankDuplexAfterCover = blankAfter;  // an odd cover gets a blank back
        CTXAndCoverPrintHandler handler(file, &aux, 1, &full);
        auto dc = gfx::DC::information(printerSpec(300));
        EXPECT_EQ(handler.Paginate(nullptr, dc), 3 + blankAfter + 2);
        EXPECT_EQ(handler.GetCoverPageCount(), 3 + blankAfter);
    }
    CTXAndCoverPrintHandler::SetCoverPartFactory(nullptr);
    // The global pointer must not outlive full, which is a local of this test.
    CurrentPrintSetups().fullSize = nullptr;
}

TEST_F(RtfPrintHandlerTest, ABackPageMirrorsTheMargins) {
    const std::string text = "{\\rtf1\\fs48 Mirrored margins on the back}";
    cover.m_nLeftMargin = 2000;
    cover.m_nRightMargin = 500;
    const gfx::DeviceSpec spec = printerSpec(300);
    // Goes column by column from the left, so the first hit has the smallest x. A blank page gives
    // -1, which fails the lower bound below.
    auto leftmostInk = [](const gfx::Image& page) {
        for (int x = 0; x < page.width(); ++x)
            for (int y = 0; y < page.height(); ++y)
                if ((page.pixel(x, y) & 0xFFFFFF) != kWhite) return x;
        return -1;
    };
    for (bool back : {false, true}) {
        SCOPED_TRACE(back);
        CRTFPrintHandler handler;
        handler.SetRtfText(text.data(), static_cast<int>(text.size()));
        auto log = std::make_shared<gfx::ImageJobLog>();
        auto dc = gfx::PrintContext::forImages(spec, gfx::JobSettings{}, log);
        ASSERT_EQ(handler.Paginate(nullptr, *dc), 1);
        ASSERT_TRUE(dc->startDoc(gfx::DocInfo{"back", ""}));
        dc->startPage();
        EXPECT_TRUE(handler.OnDrawPage(*dc, *dc, 0, 2.0f, back, 1));
        dc->endPage();
        dc->endDoc();
        const int inch = 300;
        // The front uses the left margin of 2 inches, 600 pixels. The back uses the right margin
        // of half an inch, 150 pixels. The printer's side offset is taken off because the image
        // starts at the printable part, not at the paper's edge.
        const int expected = (back ? inch / 2 : 2 * inch) - spec.offset.x;
        const int left = leftmostInk(log->jobs.back().pages[0]);
        EXPECT_GE(left, expected);
        // The 20 pixels leave room for the blank space a font puts before its first letter.
        EXPECT_LT(left, expected + 20);
    }
}

TEST_F(RtfPrintHandlerTest, DrawingAgainWhileAPageIsDrawnIsRefused) {
    // Calls OnDrawPage again from within the drawing that an outer OnDrawPage started. The inner
    // call has to be refused before it gets to DrawMultiPageRtf, or the two would call each other
    // without end.
    struct Reentrant : CRTFPrintHandler {
        int DrawMultiPageRtf(gfx::DC& out, gfx::DC& printerIC, int page, float zoom, const gfx::Rect& rc,
                             bool measureOnly) override {
            // Measuring passes are skipped, so that only real drawing is recorded.
            if (!measureOnly) inner.push_back(OnDrawPage(out, printerIC, page, zoom, false, 1));
            return CRTFPrintHandler::DrawMultiPageRtf(out, printerIC, page, zoom, rc, measureOnly);
        }
        std::vector<bool> inner;
    } handler;
    const std::string text = "{\\rtf1 Errata}";
    handler.SetRtfText(text.data(), static_cast<int>(text.size()));
    const std::vector<gfx::Image> pages = print(handler);
    ASSERT_EQ(pages.size(), 1u);
    // Exactly one entry: the single page was drawn once, and the call nested in it answered false.
    EXPECT_EQ(handler.inner, std::vector<bool>{false});
    auto dc = gfx::DC::information(printerSpec(300));
    EXPECT_TRUE(handler.OnDrawPage(dc, dc, 5, 2.0f, false, 1));  // free again; past the pages: nothing
}
