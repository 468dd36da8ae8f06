#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "devkit/VXException.h"
#include "platform/gfx/DC.h"
#include "platform/gfx/PrintContext.h"
#include "platform/ui/Application.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/print/PrintTestDriver.h"
#include "platform/ui/print/Printers.h"
#include "printing/BasePrintHandler.h"
#include "printing/PrintSetups.h"
#include "printing/tests/PrintTestSupport.h"
#include "printstyles/HdrFtr.h"
#include "printstyles/Stationery.h"
#include "printstyles/TxPS.h"
#include "transcript/container/NumberedLine.h"

namespace gfx = plat::gfx;
namespace ui = plat::ui;
namespace print = plat::ui::print;

namespace {

using printtest::kWhite;
using printtest::printerSpec;

// A handler over a number of empty pages that records what the layout asks of it.
class RecordingHandler : public CBasePrintHandler {
public:
    RecordingHandler(CTxPS* setup, int pages) : CBasePrintHandler(1, setup), m_pages(pages) {}

    struct Cell {
        int page, row, column;
        bool fullSize;
        gfx::Rect rect;
    };
    struct HeaderCall {
        int page;
        bool numberShown;
        int number;
        std::string range;
        int pageNumPos;
        int leftMargin;
    };
    std::vector<Cell> cells;
    std::vector<HeaderCall> headers;
    int lead = 0, trail = 0;
    bool draft = false;
    bool reenter = false;
    bool reentered = true;

    std::string GetDocumentTitle() override { return "Test"; }
    std::string GetFileDescriptor() override { return "Test"; }
    int Paginate(ui::Window*, gfx::DC&) override {
        m_nPagesPerSheet = ComputePagesPerSheet();
        return GetSheetCount();
    }
    int GetTranscriptPageCount() override { return m_pages; }
    bool GetPageHeaderFooter(int, std::string&, std::string&) override { return false; }
    bool HasStationery() override { return false; }
    bool StationeryCoversPage() override { return false; }
    SStationeryRecord GetStationery() override { return {}; }
    bool IsDraft() override { return draft; }
    bool IsFullSizeSheet() override { return m_bFullSizeSheet; }
    void SetFullSizeSheet(bool fullSize) override { m_bFullSizeSheet = fullSize; }
    int GetFullSizeRange(int* leading, int* trailing) override {
        *leading = lead;
        *trailing = trail;
        return 1;
    }
    int DoDrawPage(const SCellDraw& draw) override {
        cells.push_back({draw.page, m_nRow, m_nColumn, draw.fullSize, draw.cell});
        if (reenter) reentered = OnDrawPage(*m_hdcOut, *m_hdcRef, 0, m_fZoom, false, 1);
        return 1;
    }
    void DrawHeaderFooter(int page, gfx::Rect* rc, bool fullSize, bool numberShown, int number,
                          const std::string& range, bool withHeaderFooter, bool withStationery) override {
        headers.push_back(
            {page, numberShown, number, range, m_pSetup->m_nPageNumPos, m_pSetup->m_nLeftMargin});
        CBasePrintHandler::DrawHeaderFooter(page, rc, fullSize, numberShown, number, range, withHeaderFooter,
                                            withStationery);
    }
    // The cells of the last sheet as "row,column:page" in drawing order.
    std::string layout() const {
        std::string text;
        for (const Cell& c : cells) {
            if (!text.empty()) text += " ";
            text += std::to_string(c.row) + "," + std::to_string(c.column) + ":" + std::to_string(c.page);
        }
        return text;
    }
    bool getBold(const CNumberedLine& line, int textBold, int* bold, int* plain) {
        m_nTextBold = textBold;
        return GetBoldRange(&line, bold, plain);
    }

private:
    int m_pages;
};

class BasePrintHandlerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui::ensureApplication();
        addPrinter(300);
        SetPrintTheme(nullptr);
        // A full-size setup made afresh, with no leading full-size run of its own.
        full.m_nStartFullSized = -1;
        full.m_nEndFullSized = -1;
        condensed.m_nStartFullSized = -1;
        condensed.m_nEndFullSized = -1;
        CurrentPrintSetups().fullSize = &full;
        CurrentPrintSetups().condensed = &condensed;
    }
    void TearDown() override { SetPrintTheme(nullptr); }

    void addPrinter(int dpi) {
        print::PrinterInfo p;
        p.name = "Image " + std::to_string(dpi);
        p.device = printerSpec(dpi);
        printers.addImagePrinter(p);
        print::setDefaultPrinter(p.name);
    }

    // Prints the sheets (negative for a back page) on an image printer and returns the pages.
    std::vector<gfx::Image> printSheets(RecordingHandler& handler, const std::vector<int>& sheets,
                                        int dpi = 300) {
        auto log = std::make_shared<gfx::ImageJobLog>();
        auto dc = gfx::PrintContext::forImages(printerSpec(dpi), gfx::JobSettings{}, log);
        handler.Paginate(nullptr, *dc);
        EXPECT_TRUE(dc->startDoc(gfx::DocInfo{"test", ""}));
        for (int sheet : sheets) {
            dc->startPage();
            handler.cells.clear();
            handler.headers.clear();
            EXPECT_TRUE(handler.OnDrawPage(*dc, *dc, sheet < 0 ? -sheet - 1 : sheet, 2.0f, sheet < 0, 1));
            dc->endPage();
        }
        dc->endDoc();
        return log->jobs.empty() ? std::vector<gfx::Image>{} : log->jobs.back().pages;
    }

    print::PrintTestDriver printers;
    ui::TestDriver driver;
    CHdrFtr hdrFtr{"", "", ""};
    CTxPS full{hdrFtr, "", "", "", false};
    CTxPS condensed{hdrFtr, "", "", "", true};
};

TEST_F(BasePrintHandlerTest, WithoutADefaultPrinterTheHandlerIsNotMade) {
    print::setDefaultPrinter("");
    try {
        RecordingHandler handler(&full, 1);
        FAIL() << "no exception";
    } catch (CVXException* e) {
        EXPECT_EQ(e->GetType(), 0);
        EXPECT_EQ(e->GetError(), "Printing Error");
        EXPECT_EQ(e->GetDetails(),
                  "There is no default printer.\r\nPlease select a default printer and try again.");
        delete e;
    }
}

TEST_F(BasePrintHandlerTest, TheHandlersSetupBecomesTheCoverPageSetup) {
    RecordingHandler handler(&condensed, 1);
    EXPECT_EQ(CurrentPrintSetups().cover, &condensed);
    EXPECT_EQ(handler.GetPrintSetup(), &condensed);
    RecordingHandler defaulted(nullptr, 1);
    EXPECT_EQ(defaulted.GetPrintSetup(), &full);
}

TEST_F(BasePrintHandlerTest, GridPlacesPagesByLayoutOrderAndNotesMode) {
    const struct {
        const char* name;
        int rows, columns, order, notes, pages, sheet;
        int pagesPerSheet, sheets;
        const char* layout;
    } cases[] = {
        {"1 x 1 condensed is full size", 1, 1, 1, 0, 3, 1, 1, 3, "0,0:1"},
        {"2 x 2 across", 2, 2, 1, 0, 8, 0, 4, 2, "0,0:0 1,0:2 0,1:1 1,1:3"},
        {"2 x 2 down", 2, 2, 0, 0, 8, 0, 4, 2, "0,0:0 1,0:1 0,1:2 1,1:3"},
        {"second sheet across", 2, 2, 1, 0, 8, 1, 4, 2, "0,0:4 1,0:6 0,1:5 1,1:7"},
        {"notes column", 2, 2, 1, 2, 6, 1, 2, 3, "0,0:2 1,0:3"},
        {"last cell for notes", 2, 2, 1, 4, 6, 1, 3, 2, "0,0:3 1,0:5 0,1:4"},
        {"cells past the last page stay empty", 2, 2, 1, 0, 10, 2, 4, 3, "0,0:8 0,1:9"},
    };
    for (const auto& c : cases) {
        condensed.m_nTranscriptRows = c.rows;
        condensed.m_nTranscriptColumns = c.columns;
        condensed.m_nPageLayoutOrder = c.order;
        condensed.m_nNotesMode = c.notes;
        RecordingHandler handler(&condensed, c.pages);
        auto dc = gfx::DC::information(printerSpec(300));
        EXPECT_EQ(handler.Paginate(nullptr, dc), c.sheets) << c.name;
        EXPECT_EQ(handler.GetPagesPerSheet(), c.pagesPerSheet) << c.name;
        printSheets(handler, {c.sheet});
        EXPECT_EQ(handler.layout(), c.layout) << c.name;
        const bool oneByOne = c.rows == 1 && c.columns == 1;
        for (const auto& cell : handler.cells) EXPECT_EQ(cell.fullSize, oneByOne) << c.name;
    }
}

TEST_F(BasePrintHandlerTest, LeadingAndTrailingFullSizePagesPrintAloneWithoutNumber) {
    condensed.m_nPageNumPos = 4;
    RecordingHandler handler(&condensed, 10);
    handler.lead = 1;
    handler.trail = 1;
    auto dc = gfx::DC::information(printerSpec(300));
    // 1 + 1 + ceil(8 / 4) sheets.
    EXPECT_EQ(handler.Paginate(nullptr, dc), 4);
    printSheets(handler, {0});
    EXPECT_EQ(handler.layout(), "0,0:0");
    // No number, but the number's place, so that the sheet is laid out as a numbered one.
    ASSERT_FALSE(handler.headers.empty());
    EXPECT_EQ(handler.headers[0].number, 0);
    EXPECT_EQ(handler.headers[0].pageNumPos, 4);
    printSheets(handler, {3});
    EXPECT_EQ(handler.layout(), "0,0:9");
    EXPECT_EQ(handler.headers[0].number, 0);
    printSheets(handler, {2});
    EXPECT_EQ(handler.layout(), "0,0:5 1,0:7 0,1:6 1,1:8");
    EXPECT_EQ(condensed.m_nPageNumPos, 4) << "restored after the sheet";
}

TEST_F(BasePrintHandlerTest, RangeTextsOfCondensedSheets) {
    const struct {
        int pageNum, range, pages, sheet;
        bool shown;
        int number;
        const char* text;
    } cases[] = {
        {0, 1, 10, 1, true, 0, "Pages 5 to 8"},
        {1, 1, 10, 1, true, 2, " (Pages 5 to 8)"},
        {1, 1, 9, 2, true, 3, " (Page 9)"},
        {1, 0, 10, 1, true, 2, ""},
        {0, 0, 10, 1, false, 5, ""},
    };
    for (const auto& c : cases) {
        condensed.m_nCondensedPageNum = c.pageNum;
        condensed.m_nCondensedPageRange = c.range;
        RecordingHandler handler(&condensed, c.pages);
        printSheets(handler, {c.sheet});
        ASSERT_FALSE(handler.headers.empty());
        EXPECT_EQ(handler.headers[0].numberShown, c.shown) << c.text;
        EXPECT_EQ(handler.headers[0].number, c.number) << c.text;
        EXPECT_EQ(handler.headers[0].range, c.text);
    }
}

TEST_F(BasePrintHandlerTest, BackPageMirrorsMarginsAndPageNumberAndRestoresThem) {
    full.m_nPageNumSwapDuplex = 1;
    full.m_nPageNumPos = 3;
    full.m_nLeftMargin = 1500;
    full.m_nRightMargin = 1000;
    RecordingHandler handler(&full, 3);
    printSheets(handler, {1});
    const gfx::Rect front = handler.cells.at(0).rect;
    EXPECT_EQ(handler.headers.at(0).pageNumPos, 3);
    printSheets(handler, {-2});
    EXPECT_EQ(handler.headers.at(0).pageNumPos, 5);
    EXPECT_EQ(handler.headers.at(0).leftMargin, 1000);
    // The text block moves left by the difference of the margins: 0.5 inch at 300 dpi.
    EXPECT_EQ(handler.cells.at(0).rect.left, front.left - 150);
    EXPECT_EQ(handler.cells.at(0).rect.width(), front.width());
    EXPECT_EQ(full.m_nLeftMargin, 1500);
    EXPECT_EQ(full.m_nRightMargin, 1000);
    EXPECT_EQ(full.m_nPageNumPos, 3);
}

TEST_F(BasePrintHandlerTest, ADrawingUnderWayRefusesASecond) {
    RecordingHandler handler(&full, 2);
    handler.reenter = true;
    printSheets(handler, {0});
    EXPECT_FALSE(handler.reentered);
    handler.reenter = false;
    printSheets(handler, {1});
    EXPECT_EQ(handler.layout(), "0,0:1") << "the guard is cleared afterwards";
}

// Rows of the page holding pixels of the colour.
int rowsWithColor(const gfx::Image& page, gfx::Color color, int top, int bottom) {
    int rows = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = 0; x < page.width(); ++x)
            if ((page.pixel(x, y) & 0xFFFFFF) == color) {
                ++rows;
                break;
            }
    return rows;
}

TEST_F(BasePrintHandlerTest, BordersShadowAndDraftMarkOnThePage) {
    full.m_nExternalBorder = 4;
    full.m_nExternalShadow = 0;
    full.m_nBorderBody = 1;
    full.m_nBorderTop = full.m_nBorderLeft = full.m_nBorderBottom = full.m_nBorderRight = 1;
    RecordingHandler handler(&full, 10);
    handler.draft = true;
    const std::vector<gfx::Image> pages = printSheets(handler, {1, 9});
    ASSERT_EQ(pages.size(), 2u);
    for (const gfx::Image& page : pages) {
        // Across the middle row from the left: black, a gap as wide as the line, black again.
        const int y = page.height() / 2;
        int x = 0;
        while (x < page.width() && (page.pixel(x, y) & 0xFFFFFF) == kWhite) ++x;
        const int first = x;
        while (x < page.width() && (page.pixel(x, y) & 0xFFFFFF) != kWhite) ++x;
        const int line = x - first;
        const int gapStart = x;
        while (x < page.width() && (page.pixel(x, y) & 0xFFFFFF) == kWhite) ++x;
        EXPECT_GT(line, 0);
        EXPECT_EQ(x - gapStart, line);
        // "DRAFT COPY" in light grey in the lower half only.
        EXPECT_GT(rowsWithColor(page, gfx::rgb(0xE0, 0xE0, 0xE0), page.height() / 2, page.height()), 10);
        EXPECT_EQ(rowsWithColor(page, gfx::rgb(0xE0, 0xE0, 0xE0), 0, page.height() / 2), 0);
    }

    full.m_nExternalBorder = 0;
    full.m_nExternalShadow = 1;
    handler.draft = false;
    for (const gfx::Image& page : printSheets(handler, {0})) {
        for (int y = 0; y < page.height(); y += 3)
            for (int x = 0; x < page.width(); x += 3) ASSERT_EQ(page.pixel(x, y) & 0xFFFFFF, kWhite);
    }
}

TEST_F(BasePrintHandlerTest, MarginQuestionYesRaisesTheMarginsNoKeepsThem) {
    for (int answer : {plat::msgbox::IDYES, plat::msgbox::IDNO}) {
        full.m_nTopMargin = 100;
        full.m_nBottomMargin = 100;
        full.m_nMarginLineNums = 0;
        RecordingHandler handler(&full, 3);
        driver.answerNextMessageBox(answer);
        const std::size_t before = driver.messageBoxes().size();
        printSheets(handler, {0, 1});
        ASSERT_EQ(driver.messageBoxes().size(), before + 1) << "asked once per handler";
        EXPECT_EQ(driver.messageBoxes().back().text, CBasePrintHandler::kMarginQuestion);
        // The unprintable border is 0.25 inch at 300 dpi: 75 dots, 250 thousandths.
        const int expected = answer == plat::msgbox::IDYES ? 250 : 100;
        EXPECT_EQ(full.m_nTopMargin, expected);
        EXPECT_EQ(full.m_nBottomMargin, expected);
        EXPECT_EQ(handler.GetContentRect().top, answer == plat::msgbox::IDYES ? 0 : 30 - 75);
    }
}

TEST_F(BasePrintHandlerTest, BoldRanges) {
    full.m_bSpeakerBolding = true;
    full.m_bSpeakerOnly = true;
    RecordingHandler handler(&full, 1);
    const struct {
        const char* text;
        int flags, textBold;
        bool speakerOnly;
        bool any;
        int bold, plain;
    } cases[] = {
        {"     MR. JONES:  Yes, sir.", TXLINE_COLLOQUY, 0, true, true, 15, 11},
        {"MR: Yes.", TXLINE_COLLOQUY, 0, true, false, 0, 0},
        {"     MR. JONES:  Yes.", TXLINE_COLLOQUY, 0, false, true, 21, 0},
        {"  Q. Where?", TXLINE_QUESTION | TXLINE_QA_START, 7, true, true, 4, 7},
        {"  Q. Where?", TXLINE_QUESTION, 7, true, false, 0, 0},
        {"  Qu. Where?", TXLINE_QUESTION | TXLINE_QA_START, 5, true, false, 0, 0},
        {"  Q. Where?", TXLINE_QUESTION, 0, true, true, 11, 0},
        {"  A: Here.", TXLINE_ANSWER | TXLINE_QA_START, 6, true, true, 4, 6},
        {"  A. Here.", TXLINE_ANSWER, 1, true, true, 10, 0},
        {"  A. Here.", TXLINE_ANSWER, 0, true, false, 0, 0},
        {"plain text", 0, 2, true, true, 10, 0},
        {"plain text", 0, 4, true, false, 0, 0},
    };
    for (const auto& c : cases) {
        full.m_bSpeakerOnly = c.speakerOnly;
        CNumberedLine line(1, c.text, std::nullopt);
        line.SetFlags(c.flags);
        int bold = -1, plain = -1;
        EXPECT_EQ(handler.getBold(line, c.textBold, &bold, &plain), c.any) << c.text << " " << c.textBold;
        if (c.any) {
            EXPECT_EQ(bold, c.bold) << c.text;
            EXPECT_EQ(plain, c.plain) << c.text;
        }
    }
}

}  // namespace
