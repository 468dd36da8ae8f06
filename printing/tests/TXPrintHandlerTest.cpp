/*
 * Prints small made-up transcripts to in-memory page images and checks the layout that the
 * transcript print handler arrives at. A test changes the setups or the aux data, writes and opens
 * a transcript, builds a handler on it and mostly passes that to printSheets, which paginates,
 * draws the wanted sheets and returns their images. The results are read as inked pixels or from
 * the handler's own figures, some of them through derived probe classes. Settings are made before
 * the handler is built, and pagination comes before drawing. Cover pages come from a fake part,
 * whose factory has to be cleared afterwards.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "devkit/VXException.h"
#include "display/tests/TestTranscript.h"
#include "platform/gfx/DC.h"
#include "platform/gfx/PrintContext.h"
#include "platform/ui/Application.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/print/PrintTestDriver.h"
#include "platform/ui/print/Printers.h"
#include "printing/PrintSetups.h"
#include "printing/TXPrintHandler.h"
#include "printing/tests/PrintTestSupport.h"
#include "printing/tests/TranscriptPrintFixture.h"
#include "printstyles/HdrFtr.h"
#include "printstyles/ThemeManager.h"
#include "printstyles/TxPS.h"
#include "transcript/auxdata/TXAuxData.h"
#include "transcript/container/TXFile.h"
#include "transcript/container/TXSessionMgr.h"

namespace gfx = plat::gfx;
namespace ui = plat::ui;
namespace print = plat::ui::print;

namespace {

using printtest::kWhite;
using printtest::printerSpec;

// Exposes the seal placement and records where signatures were placed.
class ProbeHandler : public CTXPrintHandler {
public:
    using CTXPrintHandler::CTXPrintHandler;
    using CTXPrintHandler::m_hdcRef;
    std::vector<gfx::Point> placed;
    void OnSignaturePlaced(const gfx::Rect&, int x, int baseline) override {
        // Calls with a negative x are left out, so the size of the list counts positions on the
        // page only.
        if (x >= 0) placed.push_back({x, baseline});
    }
};

// Records, for each page drawn, the height the fit search chose, the height it started from and
// whether the page fits its cell at that height and at one unit larger.
class FitProbe : public CTXPrintHandler {
public:
    using CTXPrintHandler::CTXPrintHandler;
    // Heights are font heights in device units and negative in these tests, so of two fonts the
    // larger has the lower number.
    struct Fit {
        int page, height, start;
        bool fits, largerFits;
    };
    std::vector<Fit> fits;
    int DoDrawPage(const SCellDraw& d) override {
        // The base class draws first, because the height read next is the one its fit search left
        // in the cache for this page.
        const int drawn = CTXPrintHandler::DoDrawPage(d);
        const int h = CachedFontHeight(d.page);
        CTranscriptPage* page = m_pTxFile->GetPage(static_cast<unsigned>(d.page));
        if (!page) return drawn;
        // One unit larger means one further from zero: -50 becomes -51, and a positive 50 would
        // become 51.
        const int larger = h < 0 ? h - 1 : h + 1;
        // The start is the full-size pitch in the reference context's units; 13 points at 300 dpi
        // are 13 * 300 / 72, about 54, so the height is about -54.
        fits.push_back({d.page, h, PointsToHeight(m_pSetup->m_nFullSizedPitch, *m_hdcRef),
                        !PageDoesNotFit(*page, d.page, h, d.cell, d.bold, d.fullSize),
                        !PageDoesNotFit(*page, d.page, larger, d.cell, d.bold, d.fullSize)});
        // Pairs with GetPage above; the early return for a null page has nothing to release.
        m_pTxFile->ReleasePage(page);
        return drawn;
    }
};

class TXPrintHandlerTest : public printtest::TranscriptPrintFixture {
protected:
    // Writes the aux data into the transcript as it stands now, so a test changes aux before
    // calling this. The session manager keeps the file, and the fixture's TearDown closes it; a
    // test must not delete it. A failed open shows as null, which the callers assert on.
    CTXFile* open(const std::vector<TestPage>& pages) {
        const std::string path = WriteTestTranscriptPages("t.ptx", pages, aux);
        EXPECT_FALSE(path.empty());
        return sessions.OpenSession(path.c_str(), "");
    }

    // Prints the sheets on an image printer of the resolution.
    std::vector<gfx::Image> printSheets(CTXPrintHandler& handler, const std::vector<int>& sheets,
                                        int dpi = 300) {
        // The log is shared with the print context and collects the finished pages, so the images
        // can still be read once the job has ended.
        auto log = std::make_shared<gfx::ImageJobLog>();
        auto dc = gfx::PrintContext::forImages(printerSpec(dpi), gfx::JobSettings{}, log);
        // Drawing relies on the layout for this context's resolution, so pagination runs here on
        // the same context and before the document starts.
        handler.Paginate(nullptr, *dc);
        EXPECT_TRUE(dc->startDoc(gfx::DocInfo{"test", ""}));
        for (int sheet : sheets) {
            dc->startPage();
            EXPECT_TRUE(handler.OnDrawPage(*dc, *dc, sheet, 2.0f, false, 1));
            dc->endPage();
        }
        dc->endDoc();
        // Gives the pages of the last job in the order of the sheets asked for, not by sheet
        // number: for sheets {0, 2, 3} the image at index 1 is sheet 2.
        return log->jobs.empty() ? std::vector<gfx::Image>{} : log->jobs.back().pages;
    }
};

// The rightmost inked column in the rows, -1 for none.
int rightmostInk(const gfx::Image& page, int top, int bottom) {
    int right = -1;
    // The row range is clipped to the page, so callers may pass rows beyond it. Each row is
    // scanned from the right edge down to the best column so far, which means a later row can only
    // raise the result.
    for (int y = std::max(top, 0); y < std::min(bottom, page.height()); ++y)
        for (int x = page.width() - 1; x > right; --x)
            if ((page.pixel(x, y) & 0xFFFFFF) != kWhite) {
                right = x;
                break;
            }
    return right;
}

TEST_F(TXPrintHandlerTest, TitlesAndDescriptor) {
    CTXFile* file = open(TestPages(2, 25));
    ASSERT_NE(file, nullptr);
    ProbeHandler handler(file, &aux, 1, &full);
    EXPECT_EQ(handler.GetDocumentTitle(), "Smith deposition");
    EXPECT_EQ(handler.GetFileDescriptor(), "Smith deposition - Full-Sized");
    // Without aux data the descriptor falls back to the word Transcript and the document title to
    // the file's name.
    ProbeHandler condensedHandler(file, nullptr, 1, &condensed);
    EXPECT_EQ(condensedHandler.GetFileDescriptor(), "Transcript - Condensed");
    EXPECT_EQ(condensedHandler.GetDocumentTitle(), "t.ptx");
}

TEST_F(TXPrintHandlerTest, CondensedPageGetsTheSameFittedHeightTwice) {
    condensed.m_nPrintPitch = 12;
    // Two rows by two columns put all four pages on sheet 0, so one printed sheet fills the cached
    // height of each page.
    condensed.m_nTranscriptRows = 2;
    condensed.m_nTranscriptColumns = 2;
    CTXFile* file = open(TestPages(4, 25));
    ASSERT_NE(file, nullptr);
    ProbeHandler handler(file, &aux, 1, &condensed);
    printSheets(handler, {0});
    const int first = handler.CachedFontHeight(1);
    // 12 points at 300 dpi is -50; 25 lines do not fit a quarter of the sheet at that size.
    EXPECT_LT(first, 0);
    // Heights are negative, so a value above -50 is a smaller font than the 12 points asked for.
    EXPECT_GT(first, -50);
    // With the cache left in place the second print could simply return the stored height;
    // clearing it makes the search run again.
    handler.ClearLayoutCache();
    printSheets(handler, {0});
    EXPECT_EQ(handler.CachedFontHeight(1), first);
    EXPECT_EQ(handler.CachedFontHeight(3), first) << "the same text on every page";
}

// The fit search gives the transcript's full-size pages one height: the largest, up to the
// pitch, that its widest page fits; a page that would fit at the pitch prints in it too.
TEST_F(TXPrintHandlerTest, FullSizePagesGetTheLargestHeightThatEveryPageFits) {
    full.m_nFullSizedPitch = 13;
    std::vector<TestPage> pages = TestPages(3, 25);
    pages[1].lines[4].text = std::string(70, 'W');  // wider than the page at 13 points
    pages[2].lines[9].text = std::string(90, 'm');  // wider still
    CTXFile* file = open(pages);
    ASSERT_NE(file, nullptr);
    FitProbe handler(file, &aux, 1, &full);
    printSheets(handler, {0, 1, 2});
    ASSERT_EQ(handler.fits.size(), 3u);
    for (const FitProbe::Fit& fit : handler.fits) {
        SCOPED_TRACE("page " + std::to_string(fit.page));
        EXPECT_TRUE(fit.fits);
        // Page 0 alone would fit at a larger height, so equal heights show that the search looks
        // at the whole transcript and not at the page being drawn.
        EXPECT_EQ(fit.height, handler.fits[0].height) << "one height on every page";
        // Nearer to zero is smaller: a start of about -54 might end at -40, which is the greater
        // number.
        EXPECT_GT(fit.height, fit.start) << "smaller than the pitch";
        // Page 2 has the widest line and so sets the limit; one unit more must fail there. Page 1
        // is wide too but not the limit, so nothing is claimed for it at the larger height.
        if (fit.page == 2) {
            EXPECT_FALSE(fit.largerFits) << "height " << fit.height << " is not the largest that fits";
        }
        if (fit.page == 0) {
            EXPECT_TRUE(fit.largerFits) << "a page of short lines would fit larger";
        }
    }
}

TEST_F(TXPrintHandlerTest, ACellNothingFitsRaisesTheFontException) {
    // So many spaces between line number and text leave no room for the text at any height, which
    // makes the fit search run out of sizes.
    full.m_nLineToTextSpaces = 100000;
    CTXFile* file = open(TestPages(1, 25));
    ASSERT_NE(file, nullptr);
    ProbeHandler handler(file, &aux, 1, &full);
    try {
        printSheets(handler, {0});
        FAIL() << "no exception";
    } catch (CVXException* e) {
        // The exception arrives as a pointer, so the catcher reads it first and then has to delete
        // it.
        EXPECT_EQ(e->GetType(), 1);
        EXPECT_EQ(e->GetError(), "The selected printer does not support the following font:  " +
                                     full.m_strFullSizedFont + ".");
        delete e;
    }
}

TEST_F(TXPrintHandlerTest, DoubleSpacingShrinksOnlyTheGapsAndBrokenLinesTakeTwoRows) {
    full.m_nDoubleSpacing = 1;
    full.m_nFullPageHeight = 0;
    std::vector<TestPage> pages = TestPages(2, 25);
    // The line break inside the text makes one transcript line take two rows: 24 plain lines and 2
    // rows give the 26 expected below.
    pages[1].lines[3].text = "first row\nsecond row";
    CTXFile* file = open(pages);
    ASSERT_NE(file, nullptr);
    ProbeHandler handler(file, &aux, 1, &full);
    printSheets(handler, {0});
    // These figures describe the sheet drawn last, so they are kept before the next sheet is
    // printed and compared with it.
    const int p = handler.GetLineSpacing();
    const int g = handler.GetLineGap();
    EXPECT_EQ(handler.GetRowCount(), 25);
    EXPECT_GT(p, 0);
    EXPECT_LT(g, p);
    const int height = handler.GetSheetRect().height();
    // 25 rows and 25 gaps must fit the sheet's height. With gaps as high as the rows they would
    // need 50 * p; the gap gives way and the row pitch does not.
    EXPECT_LE(25 * p + 25 * g, height);
    printSheets(handler, {1});
    EXPECT_EQ(handler.GetRowCount(), 26);
    EXPECT_EQ(handler.GetLineSpacing(), p) << "the pitch is kept";
}

TEST_F(TXPrintHandlerTest, PiecesAreCutAt120Characters) {
    full.m_nFullPageHeight = 1;
    full.m_nExternalBorder = 0;
    // Page numbers and the border are switched off so that the inked rows belong to the three
    // lines alone; other ink would add bands or move their right ends.
    full.m_nPageNumPos = -1;
    full.m_nPageNumInMargin = 1;
    TestPage page;
    page.lines = {
        {1, std::string(120, 'X'), ""}, {2, std::string(150, 'X'), ""}, {3, std::string(100, 'X'), ""}};
    CTXFile* file = open({page});
    ASSERT_NE(file, nullptr);
    ProbeHandler handler(file, &aux, 1, &full);
    const std::vector<gfx::Image> printed = printSheets(handler, {0});
    ASSERT_EQ(printed.size(), 1u);
    // The rightmost ink of each band of inked rows, top to bottom.
    std::vector<int> rights;
    // A blank row ends a band and the next inked row opens a new one. An X has ink through its
    // whole height, so each text line forms a single band.
    bool inBand = false;
    for (int y = 0; y < printed[0].height(); ++y) {
        const int right = rightmostInk(printed[0], y, y + 1);
        if (right < 0) {
            inBand = false;
            continue;
        }
        if (!inBand) rights.push_back(right);
        inBand = true;
        // Widens the current band, so its entry ends as the rightmost ink of all its rows and not
        // just of the first.
        rights.back() = std::max(rights.back(), right);
    }
    // Checked before the entries are indexed, and also shows that the cut-off 30 characters did
    // not wrap to a fourth line.
    ASSERT_EQ(rights.size(), 3u);
    EXPECT_EQ(rights[1], rights[0]) << "150 characters print as 120";
    EXPECT_LT(rights[2], rights[0]);
}

TEST_F(TXPrintHandlerTest, SealPlacementKeepsTheSealInsideTheCell) {
    CTXFile* file = open(TestPages(1, 25));
    ASSERT_NE(file, nullptr);
    ProbeHandler handler(file, &aux, 1, &full);
    auto ic = gfx::DC::information(printerSpec(300));
    // Nothing is paginated or drawn here, so the reference context that placement measures with is
    // set by hand; it has to outlive the calls below.
    handler.m_hdcRef = &ic;
    handler.SetSealSize(375, 375);
    const gfx::Rect cell{100, 1000, 2000, 3000};
    const struct {
        const char* name;
        int x, baseline;
        int expectedX, expectedBaseline;
    } cases[] = {
        // Top 1100 - 225 = 875 lies above 1000: the seal moves down by 125 so its top is 1000.
        {"above the top", 500, 1100, 500, 1225},
        {"inside", 500, 2000, 500, 2000},
        // Bottom 2900 + 150 = 3050 passes 3000 by 50.
        {"below the bottom", 500, 2900, 500, 2850},
        // Right edge 1900 + 375 passes 2000: put left of the signature at x 1800.
        {"past the right edge", 1900, 2000, 1800 - 375, 2000},
        {"left of the cell", 50, 2000, 100, 2000},
    };
    for (const auto& c : cases) {
        // PlaceSeal changes both values in place, so each case works on copies and the table stays
        // as written.
        int x = c.x, baseline = c.baseline;
        handler.PlaceSeal(x, baseline, 1800, cell, nullptr);
        EXPECT_EQ(x, c.expectedX) << c.name;
        EXPECT_EQ(baseline, c.expectedBaseline) << c.name;
        EXPECT_GE(CTxSigPicture::TopFromBaseline(baseline, 375), cell.top) << c.name;
    }
    // Right-aligned and lifted by floor(0.848 h) - floor(0.6 h) = 318 - 225 = 93.
    CNotarySealAdjustment adjustment(0.0f, 0.0f, 0, true, true);
    int x = 1900, baseline = 2000;
    handler.PlaceSeal(x, baseline, 1800, cell, &adjustment);
    EXPECT_EQ(x, 2000 - 375);
    EXPECT_EQ(baseline, 2000 - 93);
    // Offsets in inches through the unit scale: one tenth of an inch is 30 dots at 300 dpi.
    CNotarySealAdjustment tenths(1.0f, 2.0f, 1, false, false);
    x = 500;
    baseline = 2000;
    handler.PlaceSeal(x, baseline, 400, cell, &tenths);
    EXPECT_EQ(x, 530);
    EXPECT_EQ(baseline, 2060);
}

TEST_F(TXPrintHandlerTest, SignatureAtColumnOneStartsAtTheText) {
    full.m_bPrintSigImage = true;
    // The seal is switched off so that the recorded placements come from the signature alone.
    full.m_bPrintSeal = false;
    aux.m_nPictureCount = 1;
    aux.m_pictures[0].m_tiff = GreyTiff(40, 20, [](int x, int y) { return x > 5 && y > 5; });
    aux.m_pictures[0].m_nWidth = 40;
    aux.m_pictures[0].m_nHeight = 20;
    aux.m_pictures[0].m_nPage = 1;
    aux.m_pictures[0].m_nLine = 10;
    aux.m_pictures[0].m_nColumn = 1;
    aux.m_pictures[0].m_nState = 0;
    CTXFile* file = open(TestPages(3, 25));
    ASSERT_NE(file, nullptr);
    ProbeHandler handler(file, &aux, 1, &full);
    printSheets(handler, {0, 1, 2});
    ASSERT_EQ(handler.placed.size(), 1u) << "only on its page";
    // Column 1 adds no offset: the picture's left edge is the x at which the text itself begins.
    EXPECT_EQ(handler.placed[0].x, handler.GetTextX());
}

TEST_F(TXPrintHandlerTest, SheetFooterNeedsAnIdentifier) {
    full.m_nPrintUniqueID = 1;
    full.m_nExternalBorder = 0;
    // One page with a single line keeps the text away from the foot of the sheet, where the footer
    // is looked for.
    CTXFile* file = open(TestPages(1, 1));
    ASSERT_NE(file, nullptr);
    for (bool withId : {false, true}) {
        CTXAuxData record;
        record.m_guidTx = withId ? GUID{0x12345678, 0xABCD, 0xEF01, {1, 2, 3, 4, 5, 6, 7, 8}} : GUID{};
        ProbeHandler handler(file, &record, 1, &full);
        const std::vector<gfx::Image> printed = printSheets(handler, {0});
        ASSERT_EQ(printed.size(), 1u);
        const gfx::Image& page = printed[0];
        // The sheet's bottom-right corner, a quarter inch inside the printable area.
        const int right = rightmostInk(page, page.height() - 150, page.height());
        if (withId)
            EXPECT_GT(right, page.width() - 120);
        else
            EXPECT_EQ(right, -1);
    }
}

// A cover part of a fixed number of pages that paints each of them with a mark.
class FakeCover : public CPreviewHandler {
public:
    explicit FakeCover(int pages) : m_pages(pages) {}
    std::string GetDocumentTitle() override { return "Cover"; }
    std::string GetFileDescriptor() override { return "Cover"; }
    // The short form leaves no record, so an entry in duplexes proves that the handler called the
    // long form with a duplex mode.
    int Paginate(ui::Window*, gfx::DC&) override { return m_pages; }
    int Paginate(ui::Window*, gfx::DC*, gfx::DC&, bool duplex) override {
        duplexes.push_back(duplex);
        return m_pages;
    }
    bool OnDrawPage(gfx::DC&, gfx::DC&, int pageIndex, float, bool, int) override {
        drawn.push_back(pageIndex);
        return true;
    }
    std::vector<int> drawn;
    std::vector<bool> duplexes;  // the duplex mode of each pagination

private:
    int m_pages;
};

TEST_F(TXPrintHandlerTest, CoverPagesComeFirstUnlessTheSetupLeavesThemOut) {
    // Points into the part that the handler owns, so it may be used only while that handler lives;
    // each round's factory call sets it anew.
    FakeCover* cover = nullptr;
    CTXAndCoverPrintHandler::SetCoverPartFactory([&](CTxPS*, const std::string& rtf) {
        EXPECT_EQ(rtf, "{\\rtf1 Cover}");
        auto part = std::make_unique<FakeCover>(2);
        cover = part.get();
        return part;
    });
    aux.m_coverPageRTF.text = "{\\rtf1 Cover}";
    // The capacity counts one more than the text, which leaves room for a closing zero.
    aux.m_coverPageRTF.capacity = aux.m_coverPageRTF.text.size() + 1;
    CTXFile* file = open(TestPages(5, 25));
    ASSERT_NE(file, nullptr);
    auto dc = gfx::DC::information(printerSpec(300));
    for (int leaveOut : {0, 1}) {
        full.m_nNoCoverPagePrint = leaveOut;
        CTXAndCoverPrintHandler handler(file, &aux, 1, &full);
        ASSERT_NE(cover, nullptr);
        const int covers = leaveOut ? 0 : 2;
        EXPECT_EQ(handler.Paginate(nullptr, dc), covers + 5);
        EXPECT_EQ(handler.GetCoverPageCount(), covers);
        // Page numbers are the transcript's, in the print dialog and the preview alike: the
        // cover has none and page 1 is the transcript's first page.
        EXPECT_EQ(handler.PageNumberToIndex(1, true), covers);
        EXPECT_EQ(handler.PageNumberToIndex(4, true), covers + 3);
        EXPECT_EQ(handler.GetFirstPageNumber(), 1);
        EXPECT_EQ(handler.GetLastPageNumber(covers + 5), 5);
        // A cover sheet reports page number 0. With two covers sheets 0 and 1 give 0, and sheets 2
        // to 6 give 1 to 5.
        for (int sheet = 0; sheet < covers + 5; ++sheet)
            EXPECT_EQ(handler.GetSheetPageNumber(sheet), sheet < covers ? 0 : sheet - covers + 1) << sheet;
        // Sheets 0 and 1 are the two cover pages in the first round and transcript pages in the
        // second, when the cover part must draw nothing.
        printSheets(handler, {0, 1});
        EXPECT_EQ(cover->drawn, leaveOut ? std::vector<int>{} : std::vector<int>({0, 1}));
    }
    // The factory captures local variables by reference, so it must not stay installed after the
    // test returns.
    CTXAndCoverPrintHandler::SetCoverPartFactory(nullptr);
}

// The cover learns whether the job prints on both sides, since its blank back page belongs to
// duplex jobs only: a one-sided print or preview has none after the cover. The short form
// paginates as for a duplex job.
TEST_F(TXPrintHandlerTest, TheCoverPartIsPaginatedWithTheJobsDuplexMode) {
    FakeCover* cover = nullptr;
    CTXAndCoverPrintHandler::SetCoverPartFactory([&](CTxPS*, const std::string&) {
        auto part = std::make_unique<FakeCover>(1);
        cover = part.get();
        return part;
    });
    aux.m_coverPageRTF.text = "{\\rtf1 Cover}";
    aux.m_coverPageRTF.capacity = aux.m_coverPageRTF.text.size() + 1;
    CTXFile* file = open(TestPages(3, 25));
    ASSERT_NE(file, nullptr);
    auto dc = gfx::DC::information(printerSpec(300));
    full.m_nNoCoverPagePrint = 0;
    CTXAndCoverPrintHandler handler(file, &aux, 1, &full);
    ASSERT_NE(cover, nullptr);
    EXPECT_EQ(handler.Paginate(nullptr, nullptr, dc, false), 1 + 3);
    EXPECT_EQ(handler.Paginate(nullptr, nullptr, dc, true), 1 + 3);
    EXPECT_EQ(handler.Paginate(nullptr, dc), 1 + 3);
    // The fake has one page in either mode, so the totals above are equal and this list alone
    // shows what was passed; the last entry comes from the short form.
    EXPECT_EQ(cover->duplexes, (std::vector<bool>{false, true, true}));
    CTXAndCoverPrintHandler::SetCoverPartFactory(nullptr);
}

// Counts the pixels that are not white.
long inkCount(const gfx::Image& page) {
    long n = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            if ((page.pixel(x, y) & 0xFFFFFF) != kWhite) ++n;
    return n;
}

TEST_F(TXPrintHandlerTest, FirstHidePageNumberLeavesTheLeadingPagesUnnumbered) {
    full.m_nPageNumInMargin = 0;
    CTXFile* file = open(TestPages(5, 25));
    ASSERT_NE(file, nullptr);
    std::vector<gfx::Image> shown, hidden;
    {
        ProbeHandler handler(file, &aux, 1, &full);
        shown = printSheets(handler, {0, 2, 3});
    }
    // Changed between the two blocks, each with a handler of its own, so no layout from the first
    // print carries over to the second.
    full.m_nFirstHidePageNumber = 3;
    {
        ProbeHandler handler(file, &aux, 1, &full);
        hidden = printSheets(handler, {0, 2, 3});
    }
    ASSERT_EQ(shown.size(), 3u);
    ASSERT_EQ(hidden.size(), 3u);
    // Sheets 0 and 2 (the first and the third page) lose their number, sheet 3 keeps it.
    EXPECT_LT(inkCount(hidden[0]), inkCount(shown[0]));
    EXPECT_LT(inkCount(hidden[1]), inkCount(shown[1]));
    // Exactly equal ink on sheet 3 shows that hiding the numbers of earlier pages leaves the rest
    // of the layout alone.
    EXPECT_EQ(inkCount(hidden[2]), inkCount(shown[2]));
}

TEST_F(TXPrintHandlerTest, TextBoldSevenBoldsOnlyTheQuestionMarkAndTwoTheWholeLine) {
    full.m_nPageNumPos = -1;
    full.m_nExternalBorder = 0;
    TestPage page;
    page.lines = {{1, "     Q.   Did you see the vehicle on the road that morning, sir?", ""}};
    CTXFile* file = open({page});
    ASSERT_NE(file, nullptr);
    // Prints the same line once for each setting with a fresh handler. With page number and border
    // switched off, a difference in the count comes from the weight of the text.
    const auto inkWith = [&](int textBold) {
        full.m_nTextBold = textBold;
        ProbeHandler handler(file, &aux, 1, &full);
        const std::vector<gfx::Image> printed = printSheets(handler, {0});
        EXPECT_EQ(printed.size(), 1u);
        return printed.empty() ? 0L : inkCount(printed[0]);
    };
    // Setting 3 leaves this line in regular weight and serves as the base that the two bold counts
    // are measured against.
    const long plain = inkWith(3);
    const long markBold = inkWith(7);
    const long lineBold = inkWith(2);
    EXPECT_GT(markBold, plain) << "Q. is bold";
    EXPECT_GT(lineBold, markBold);
    // Two bold characters of more than fifty add far less ink than a bold line.
    EXPECT_LT(markBold - plain, (lineBold - plain) / 4);
}

}  // namespace
