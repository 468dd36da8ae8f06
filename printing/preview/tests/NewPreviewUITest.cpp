/*
 * Runs the preview window with a toolbar, a status bar and a host window, and checks what a user
 * would see or get: zoom, scroll positions, button states, pixels, print jobs and PDF files. The
 * base fixture supplies the settings, the transcripts, the recorded jobs and the driver that
 * answers dialogs. Tests of the shown preview build a handler, open it with show(), act on the
 * window by command ids, direct calls or simulated input, and read the outcome from the bars, the
 * window or the handler's record. Tests of printing alone use a preview without toolbar, status
 * bar or parent.
 */
#include <gtest/gtest.h>
#include <poppler-qt6.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "devkit/VXException.h"
#include "foundation/events/EventConsumer.h"
#include "foundation/events/KvoEvent.h"
#include "pdf/PdfPrinter.h"
#include "platform/gfx/Image.h"
#include "platform/msgbox/MessageBox.h"
#include "platform/ui/Window.h"
#include "platform/ui/controls/ComboBox.h"
#include "platform/ui/dialogs/FileDialog.h"
#include "platform/ui/frame/StatusBar.h"
#include "platform/ui/print/PrintDialog.h"
#include "platform/ui/window/InputDriver.h"
#include "printing/preview/NewPreviewUI.h"
#include "printing/preview/PreviewStatusBar.h"
#include "printing/preview/PreviewToolbar.h"
#include "printing/preview/tests/PreviewFixture.h"
#include "printstyles/ThemeEvent.h"
#include "shell/kit/help/HtmlHelp.h"
#include "tools/testsupport/TestEnvironment.h"

namespace gfx = plat::gfx;
namespace ui = plat::ui;
namespace print = plat::ui::print;
namespace mb = plat::msgbox;
using previewtest::ProbeHandler;

namespace {

// Hears the page-setup requests of both transcript kinds.
class PageSetupListener : public CEventConsumer {
public:
    // Code 21 is the only one subscribed, which is what the cast to CPageSetupEvent in OnEvent()
    // relies on.
    PageSetupListener() {
        Subscribe(14100, 21);
        Subscribe(14200, 21);
    }
    const char* GetRegistryName() override { return "PageSetupListener"; }
    void OnEvent(CKvoEvent* event) override {
        // A key is the category plus the code, so 14221 with code 21 is stored as 14200, the
        // category alone.
        heard.push_back(event->GetKey() - event->GetCode());
        data.push_back(static_cast<CPageSetupEvent*>(event)->m_pData);
    }
    std::vector<int> heard;
    std::vector<void*> data;
};

// An RTF handler that remembers the zoom changes it was asked for.
class ZoomProbe : public CRTFPrintHandler {
public:
    std::vector<float> scaled;
    // Records the factor without calling the base class, so a test sees the bare request.
    void ScaleZoom(float factor) override { scaled.push_back(factor); }
};

// A preview whose PDF printer remembers the page count of the job.
class PdfProbePreview : public CNewPreviewUI {
public:
    using CNewPreviewUI::CNewPreviewUI;
    std::vector<unsigned> pageCounts;

protected:
    // The counts go by reference into the preview's own vector, so a test can read them after the
    // printer is gone. The preview has to outlive the printer.
    class CountingPdfPrinter : public CPdfPrinter {
    public:
        CountingPdfPrinter(const std::string& name, PageFunction pages, std::vector<unsigned>& counts)
            : CPdfPrinter(name, kPdfProfileName, std::move(pages)), m_counts(counts) {}
        void SetPageCount(unsigned pages) override {
            m_counts.push_back(pages);
            CPdfPrinter::SetPageCount(pages);
        }

    private:
        std::vector<unsigned>& m_counts;
    };
    std::unique_ptr<CPdfPrinter> CreatePdfPrinter(
        const std::string& name, std::function<bool(std::unique_ptr<gfx::PrintContext>&)> pages) override {
        auto printer = std::make_unique<CountingPdfPrinter>(name, std::move(pages), pageCounts);
        // An empty function takes the place of the printer's sleep, so tests spend no real time on
        // its waits.
        printer->SetSleep([](unsigned) {});
        return printer;
    }
};

class NewPreviewUITest : public previewtest::PreviewFixture {
protected:
    void SetUp() override {
        PreviewFixture::SetUp();
        // The status bar's Create() fails on a parent without a window, so the host is made before
        // the bars. The toolbar's 26 pixels below match the top of the default area in show().
        ASSERT_TRUE(host.create(ui::WindowKind::TopLevel, {30, 30, 630, 530}, "Print Preview"));
        host.show();
        ASSERT_TRUE(toolbar.CreateBar(&host));
        toolbar.moveWindow({0, 0, 600, 26});
        ASSERT_TRUE(status.Create(&host));
    }

    // The preview over the area below the toolbar, showing the handler from its first page.
    std::unique_ptr<CNewPreviewUI> show(CPreviewHandler& handler, gfx::Rect area = {0, 26, 600, 470}) {
        // The probe type is made for each caller, which lets the PDF test cast the result back to
        // PdfProbePreview. The preview gets the handler's address, so callers declare the handler
        // first and it is destroyed after the preview.
        auto preview = std::make_unique<PdfProbePreview>(&toolbar, &status, &host);
        EXPECT_EQ(preview->ShowPreview(area, &handler, 0, nullptr), 1);
        return preview;
    }

    bool enabled(int id) { return toolbar.control(id).isEnabled(); }
    std::string counter() { return status.GetWindow()->text(0); }

    // Declared before the bars, so it is destroyed after them; both are created on it.
    ui::Window host;
    CPreviewToolbarVX toolbar;
    CPreviewStatusBar status;
};

// A percentage becomes percent / 50 plus 0.001, so 125 gives 2.501. Zero falls back to 75% and 10
// is raised to 25%, while 400 passes unchanged. Nothing is selected for 400 because it lies above
// the last preset, 200.
TEST_F(NewPreviewUITest, ZoomPercentagesBecomeFactorsWithTheirFloorAndNoCeiling) {
    CTXFile* file = transcript(3);
    ASSERT_NE(file, nullptr);
    ProbeHandler handler(file, &aux, 1, &full);
    auto preview = show(handler);
    const struct {
        int percent;
        float factor;
        const char* selected;  // empty: none selected
    } cases[] = {{0, 1.501f, "75%"}, {10, 0.501f, "25%"}, {400, 8.001f, ""}, {125, 2.501f, "125%"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.percent);
        preview->SetZoomPercent(c.percent);
        EXPECT_FLOAT_EQ(preview->GetZoomFactor(), c.factor);
        const ui::ComboBox zoom = toolbar.GetZoomBox();
        EXPECT_EQ(zoom.curSel() < 0 ? "" : zoom.itemText(zoom.curSel()), c.selected);
        // The cast drops the fraction: 2.501 * 50 is 125.05 and is stored as 125. The extra 0.001
        // keeps a rounding error from pulling the product under the whole percentage.
        EXPECT_EQ(full.m_nZoomPercent, static_cast<int>(c.factor * 50.0f));
    }
}

TEST_F(NewPreviewUITest, LargePageScrollsByLinesAndWheelNotches) {
    CTXFile* file = transcript(3);
    ASSERT_NE(file, nullptr);
    ProbeHandler handler(file, &aux, 1, &full);
    auto preview = show(handler);
    preview->SetZoomPercent(200);
    const gfx::Rect page = preview->GetPageRect();
    const gfx::Rect client = preview->clientRect();
    const ui::ScrollBarMetrics bars = ui::scrollBarMetrics();
    // 8.5 x 11 inches at 96 dpi, twice its size.
    EXPECT_EQ(page.width(), 1632);
    EXPECT_EQ(page.height(), 2112);
    EXPECT_EQ(page.top, 16);
    EXPECT_EQ(page.left, 16);
    // The range is the part of the page that does not fit, plus 16 pixels of margin on both sides
    // (32) and the thickness of the other scroll bar.
    EXPECT_EQ(preview->GetVScrollRange(), bars.horizontalHeight + 2112 - client.height() + 32);
    EXPECT_EQ(preview->GetHScrollRange(), bars.verticalWidth + 1632 - client.width() + 32);

    const int canvasTop = preview->GetCanvas()->windowRect().top;
    ui::InputDriver input;
    // One notch is 120 units and scrolls 32 pixels; the canvas window moves up by the same amount.
    input.wheel(*preview, {100, 100}, -120);
    EXPECT_EQ(preview->GetVScrollPos(), 32);
    EXPECT_EQ(preview->GetCanvas()->windowRect().top, canvasTop - 32) << "the page moved with it";
    // Two notches back from 32 would reach -32, so the second one has to stop at 0.
    input.wheel(*preview, {100, 100}, 120);
    input.wheel(*preview, {100, 100}, 120);
    EXPECT_EQ(preview->GetVScrollPos(), 0) << "clamped at the top";
    input.scroll(*preview, ui::ScrollBar::Horizontal, ui::sb::kLineDown);
    EXPECT_EQ(preview->GetHScrollPos(), 32);
    input.scroll(*preview, ui::ScrollBar::Vertical, ui::sb::kBottom);
    EXPECT_EQ(preview->GetVScrollPos(), 0) << "other codes leave it";
    // A page step is one client height, counted here from position 0.
    input.scroll(*preview, ui::ScrollBar::Vertical, ui::sb::kPageDown);
    EXPECT_EQ(preview->GetVScrollPos(), client.height());
}

TEST_F(NewPreviewUITest, NavigationEnablesByPositionAndCountsPagesByTheirNumbers) {
    CTXFile* file = transcript();
    ASSERT_NE(file, nullptr);
    ProbeHandler handler(file, &aux, 1, &full);
    auto preview = show(handler);
    // The 40 pages are numbered from 10, so index 0 shows as page 10 and index 39 as page 49. The
    // counter gives the page number first and the position in brackets.
    ASSERT_EQ(preview->GetPageCount(), 40);
    EXPECT_EQ(counter(), " Page 10 (1 of 40)");
    // Ids 53 and 54 lead to the first and previous page, 55 and 56 to the next and last, so at
    // either end the pair that leads nowhere is disabled.
    EXPECT_FALSE(enabled(53));
    EXPECT_FALSE(enabled(54));
    EXPECT_TRUE(enabled(55));
    EXPECT_TRUE(enabled(56));

    preview->OnPreviewCommand(55);
    preview->OnPreviewCommand(55);
    EXPECT_EQ(counter(), " Page 12 (3 of 40)");
    for (const int id : {53, 54, 55, 56}) EXPECT_TRUE(enabled(id)) << id;

    preview->OnPreviewCommand(56);
    EXPECT_EQ(preview->GetCurrentPage(), 39);
    EXPECT_EQ(counter(), " Page 49 (40 of 40)");
    EXPECT_FALSE(enabled(55));
    EXPECT_FALSE(enabled(56));
    preview->OnPreviewCommand(54);
    EXPECT_EQ(counter(), " Page 48 (39 of 40)");
    // The current index is 38 here, so reaching 39 shows that the call moved to the last page and
    // did not just ignore a number out of range.
    preview->GoToPage(500, false);
    EXPECT_EQ(preview->GetCurrentPage(), 39) << "clamped";
    preview->OnPreviewCommand(53);
    EXPECT_EQ(preview->GetCurrentPage(), 0);
}

TEST_F(NewPreviewUITest, PageIsFramedOnGreyWithAShadowAndDrawnOnItsCanvas) {
    CTXFile* file = transcript(3);
    ASSERT_NE(file, nullptr);
    ProbeHandler handler(file, &aux, 1, &full);
    auto preview = show(handler);
    preview->SetZoomPercent(30);  // the whole page inside the window
    // The canvas is a window of its own, so both are painted before the picture is taken.
    preview->repaintNow();
    preview->GetCanvas()->repaintNow();
    const gfx::Image shot = preview->grab();
    const gfx::Rect page = preview->GetPageRect();
    const auto at = [&](int x, int y) { return shot.pixel(x, y) & 0xFFFFFF; };
    // Going out from the left edge, the dark blue frame is met at 1 pixel and the grey ground at
    // 5. The black shadow is sampled 3 pixels out, to the right and below.
    EXPECT_EQ(at(page.left - 5, page.top + 20), gfx::rgb(128, 128, 128));
    EXPECT_EQ(at(page.left - 1, page.top + 20), gfx::rgb(0, 0, 127));
    EXPECT_EQ(at(page.left + 20, page.top - 2), gfx::rgb(0, 0, 127));
    EXPECT_EQ(at(page.right + 3, page.top + 20), gfx::rgb(0, 0, 0));
    EXPECT_EQ(at(page.left + 20, page.bottom + 3), gfx::rgb(0, 0, 0));
    EXPECT_EQ(at(page.right + 3, page.top - 1), gfx::rgb(128, 128, 128))
        << "the shadow starts at the page top";
    // At 30% the page is about 245 pixels wide in a 600-pixel window, so centring puts its left
    // edge near 177, far from the 16 used when the page scrolls.
    EXPECT_GT(page.left, 16) << "centred, not at the scrolling offset";
    EXPECT_EQ(at(page.left + 2, page.top + 2), gfx::rgb(255, 255, 255));
    // A pixel with red below 100 counts as ink. The loops stay inside the page rectangle, so the
    // frame and the shadow add nothing.
    int ink = 0;
    for (int y = page.top; y < page.bottom; ++y)
        for (int x = page.left; x < page.right; ++x) ink += gfx::redOf(at(x, y)) < 100 ? 1 : 0;
    EXPECT_GT(ink, 100) << "the transcript's text is on the page";
    EXPECT_FALSE(handler.NeedsPrepass()) << "the first drawing made the pre-pass";
}

TEST_F(NewPreviewUITest, PageSetupFiresTheRequestOfTheHandlersKind) {
    CTXFile* file = transcript(3);
    ASSERT_NE(file, nullptr);
    ProbeHandler handler(file, &aux, 1, &condensed);
    // Type 2 asks for category 14200, and the event carries the handler itself as its data.
    handler.printType = 2;
    PageSetupListener listener;
    auto preview = show(handler);
    preview->SetZoomPercent(150);
    // Cleared so that the 150 checked below must have been written by the page-setup command and
    // not by SetZoomPercent().
    condensed.m_nZoomPercent = 0;
    preview->OnPreviewCommand(51);
    EXPECT_EQ(listener.heard, std::vector<int>{14200});
    EXPECT_EQ(listener.data, std::vector<void*>{&handler});
    EXPECT_EQ(condensed.m_nZoomPercent, 150);

    handler.printType = 9;  // a type without a page setup
    preview->OnPreviewCommand(51);
    EXPECT_EQ(listener.heard.size(), 1u);
}

TEST_F(NewPreviewUITest, EmptyHandlerHasNothingToPreviewAndClosesTheWindow) {
    CRTFPrintHandler empty;
    int closed = 0;
    CNewPreviewUI preview(&toolbar, &status, &host);
    // The callback has to be in place before ShowPreview(), which runs it when there is nothing to
    // show.
    preview.SetOwner(&host, [&] { ++closed; });
    EXPECT_EQ(preview.ShowPreview({0, 26, 600, 470}, &empty, 0, nullptr), 0);
    ASSERT_EQ(driver.messageBoxes().size(), 1u);
    EXPECT_EQ(driver.messageBoxes()[0].text, "Nothing to preview.");
    EXPECT_EQ(driver.messageBoxes()[0].icon(), mb::MB_ICONINFORMATION);
    EXPECT_EQ(closed, 1);
}

TEST_F(NewPreviewUITest, ZoomBoxChangesTheZoomOnlyForAnotherValue) {
    ZoomProbe handler;
    const std::string text = "{\\rtf1 Errata: page 4, line 7.}";
    handler.SetRtfText(text.data(), static_cast<int>(text.size()));
    auto preview = show(handler);
    preview->SetZoomPercent(100);
    ui::ComboBox zoom = toolbar.GetZoomBox();
    // Command 60 acts on the box's selection. 100% is already in force, so the handler gets no
    // request.
    zoom.setCurSel(zoom.findStringExact("100%"));
    preview->OnPreviewCommand(60);
    EXPECT_TRUE(handler.scaled.empty());
    EXPECT_FLOAT_EQ(preview->GetZoomFactor(), 2.001f);

    zoom.setCurSel(zoom.findStringExact("150%"));
    preview->OnPreviewCommand(60);
    ASSERT_EQ(handler.scaled.size(), 1u);
    // ScaleZoom() receives the relative change and not the new factor: from 2.001 to 3.001 it is
    // about 0.4998.
    EXPECT_FLOAT_EQ(handler.scaled[0], (3.001f - 2.001f) / 2.001f);
    EXPECT_FLOAT_EQ(preview->GetZoomFactor(), 3.001f);

    // Enabling and disabling the box is the preview's: the bars' update pass leaves it.
    for (const bool on : {false, true}) {
        // Either value puts the zoom back to factor 2.001. The update pass runs before the checks,
        // so they would notice if it changed the state just set.
        preview->SetZoomEnabled(on);
        toolbar.updateControls();
        EXPECT_EQ(toolbar.control(60).isEnabled(), on);
        EXPECT_EQ(zoom.isEnabled(), on);
        EXPECT_FLOAT_EQ(preview->GetZoomFactor(), 2.001f) << "back to 100%";
    }
}

TEST_F(NewPreviewUITest, DrawingFailuresAreShownWithTheirText) {
    CTXFile* file = transcript(3);
    ASSERT_NE(file, nullptr);
    ProbeHandler handler(file, &aux, 1, &full);
    auto preview = show(handler);
    // The hook is set after show(), and repaintNow() draws at once, so each throw falls within
    // this test and gives one message box.
    handler.onDraw = [] {
        ThrowVXExceptionFn(1, "The selected printer does not support the font.", "", "t", 1, false);
    };
    preview->GetCanvas()->repaintNow();
    // A thrown int carries no text, so the general message is expected in place of the exception's
    // own.
    handler.onDraw = [] { throw 7; };
    preview->GetCanvas()->repaintNow();
    ASSERT_EQ(driver.messageBoxes().size(), 2u);
    EXPECT_EQ(driver.messageBoxes()[0].text, "The selected printer does not support the font.");
    EXPECT_EQ(driver.messageBoxes()[0].icon(), mb::MB_ICONERROR);
    EXPECT_EQ(driver.messageBoxes()[1].text, "Unexpected unknown exception during print preview");
}

TEST_F(NewPreviewUITest, DesignationPagesOnlyWithoutRangesShowsAndPrintsEveryPage) {
    // The option alone filters nothing: with no ranges set, all 3 pages are shown and printed.
    full.m_bPrintDesignationPagesOnly = true;
    CTXFile* file = transcript(3);
    ASSERT_NE(file, nullptr);
    ProbeHandler handler(file, &aux, 1, &full);
    auto preview = show(handler);
    EXPECT_EQ(counter(), " Page 10 (1 of 3)");
    EXPECT_TRUE(enabled(56));
    preview->OnPreviewCommand(56);
    EXPECT_EQ(counter(), " Page 12 (3 of 3)");

    CNewPreviewUI printOnly(nullptr, nullptr, nullptr);
    ProbeHandler other(file, &aux, 1, &full);
    // 0xFFFF in both page arguments stands for every page.
    EXPECT_TRUE(printOnly.Print(&other, 0xFFFF, 0xFFFF, 1, false, nullptr, true, false));
    EXPECT_EQ(other.printed, (std::vector<int>{0, 1, 2}));
}

TEST_F(NewPreviewUITest, DesignationPagesOnlyShowsAndPrintsThePagesOfTheSelectedDesignations) {
    full.m_bPrintDesignationPagesOnly = true;
    full.m_nDesignsLeftMargin = 1;
    full.m_vSelectedTypesLeft = {4};
    // Each range is a first page index, a last page index and a type. Only type 4 is selected, so
    // index 3 with type 9 drops out and 2, 5 and 7 remain.
    const std::vector<CNewPreviewUI::SDesignationRange> ranges = {{2, 2, 4}, {3, 3, 9}, {5, 5, 4}, {7, 7, 4}};
    CTXFile* file = transcript(10);
    ASSERT_NE(file, nullptr);
    ProbeHandler handler(file, &aux, 1, &full);
    // Built here and not with show(), since the ranges must be set before ShowPreview().
    PdfProbePreview preview(&toolbar, &status, &host);
    preview.SetDesignationRanges(ranges);
    ASSERT_EQ(preview.ShowPreview({0, 26, 600, 470}, &handler, 0, nullptr), 1);
    EXPECT_EQ(preview.GetCurrentPage(), 2);
    // The number is now the place among the selected pages: index 2 shows as page 1, where the
    // whole transcript would give 12.
    EXPECT_EQ(counter(), " Page 1 (1 of 3)");
    EXPECT_FALSE(enabled(53));
    EXPECT_TRUE(enabled(56));
    preview.OnPreviewCommand(55);
    EXPECT_EQ(preview.GetCurrentPage(), 5) << "page 3's designation is not selected";
    preview.OnPreviewCommand(56);
    EXPECT_EQ(preview.GetCurrentPage(), 7);
    EXPECT_EQ(counter(), " Page 3 (3 of 3)");
    EXPECT_FALSE(enabled(55));
    EXPECT_FALSE(enabled(56));
    EXPECT_TRUE(enabled(54));

    CNewPreviewUI printOnly(nullptr, nullptr, nullptr);
    printOnly.SetDesignationRanges(ranges);
    ProbeHandler other(file, &aux, 1, &full);
    EXPECT_TRUE(printOnly.Print(&other, 0xFFFF, 0xFFFF, 1, false, nullptr, true, false));
    EXPECT_EQ(other.printed, (std::vector<int>{2, 5, 7}));
}

TEST_F(NewPreviewUITest, PrintSendsTheChosenPagesToThePrinter) {
    CTXFile* file = transcript();
    ASSERT_NE(file, nullptr);
    // The limits are page numbers, while sheets holds indexes from 0: with numbering from 10,
    // pages 12 to 14 are indexes 2, 3 and 4.
    const struct {
        int from, to;
        std::vector<int> sheets;
    } cases[] = {
        {0xFFFF, 0xFFFF, {}},  // every page
        {12, 14, {2, 3, 4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from);
        ProbeHandler handler(file, &aux, 1, &full);
        CNewPreviewUI printOnly(nullptr, nullptr, nullptr);
        // The job list grows from case to case, so its size is taken before each print.
        const std::size_t before = jobs->jobs.size();
        EXPECT_TRUE(printOnly.Print(&handler, c.from, c.to, 1, false, nullptr, true, false));
        // An empty list in the table stands for all 40 pages.
        std::vector<int> expected = c.sheets;
        if (expected.empty())
            for (int k = 0; k < 40; ++k) expected.push_back(k);
        EXPECT_EQ(handler.printed, expected);
        ASSERT_EQ(jobs->jobs.size(), before + 1);
        EXPECT_EQ(jobs->jobs.back().pages.size(), expected.size());
    }
}

TEST_F(NewPreviewUITest, PrintDialogOffersTheLastPageNumberEvenWhenTheHandlerAnswersLess) {
    CTXFile* file = transcript(4);
    ASSERT_NE(file, nullptr);
    class ShortHandler : public ProbeHandler {
    public:
        using ProbeHandler::ProbeHandler;
        // Five is below even the first page number, 10, so the dialog's upper limit cannot come
        // from this answer; it has to be 10 + 4 - 1.
        int GetLastPageNumber(int) override { return 5; }
    } handler(file, &aux, 1, &full);
    CNewPreviewUI printOnly(nullptr, nullptr, nullptr);
    print::PrintRequest request;
    EXPECT_TRUE(printOnly.Print(&handler, 0xFFFF, 0xFFFF, 1, false, &request, true, false));
    EXPECT_EQ(request.minPage, 10);
    EXPECT_EQ(request.maxPage, 13);  // 4 pages numbered from 10
    EXPECT_EQ(handler.printed, (std::vector<int>{0, 1, 2, 3}));
}

TEST_F(NewPreviewUITest, PrintOfAnotherHandlerThanTheShownOneIsRefused) {
    CTXFile* file = transcript(3);
    ASSERT_NE(file, nullptr);
    // Both handlers wrap the same transcript, so the refusal goes by the handler object and not by
    // its content.
    ProbeHandler shown(file, &aux, 1, &full);
    ProbeHandler other(file, &aux, 1, &full);
    auto preview = show(shown);
    const std::size_t before = jobs->jobs.size();
    EXPECT_FALSE(preview->Print(&other, 0xFFFF, 0xFFFF, 1, false, nullptr, true, false));
    EXPECT_EQ(jobs->jobs.size(), before);
    EXPECT_TRUE(other.printed.empty());
}

TEST_F(NewPreviewUITest, ProposedPdfNamesByKindAndCleanedTitle) {
    CRTFPrintHandler errata;
    errata.SetPrintKind(6);
    CRTFPrintHandler certificate;
    certificate.SetPrintKind(25);
    // Each character a file name cannot hold becomes one underscore, control characters included,
    // so the carriage return and line feed give two. Spaces stay as they are.
    aux.m_strTxTitle = "a/b:c <d>|e*f?\"g\"\th\r\n i\\j";
    CTXFile* file = transcript(1);
    ASSERT_NE(file, nullptr);
    ProbeHandler titled(file, &aux, 1, &full);
    EXPECT_EQ(CNewPreviewUI::ProposedPdfName(errata), "Errata Sheet");
    EXPECT_EQ(CNewPreviewUI::ProposedPdfName(certificate), "Witness Certificate");
    EXPECT_EQ(CNewPreviewUI::ProposedPdfName(titled), "a_b_c _d__e_f__g__h__ i_j");
}

class PdfRoadTest : public NewPreviewUITest {
protected:
    void TearDown() override {
        // A test's opener captures that test's locals by reference, so it is removed once the body
        // has ended.
        SetDesktopOpener({});
        NewPreviewUITest::TearDown();
    }
    // The print dialog: the virtual PDF printer, and pages from..to when given.
    void choosePdfPrinter(int from = 0, int to = 0) {
        // The lambda runs later, when the dialog opens, so it takes from and to by value. A from
        // of 0 leaves the dialog's own choice of pages.
        driver.onNextDialog([from, to](ui::Dialog& d) {
            auto& dialog = static_cast<print::PrintDialog&>(d);
            EXPECT_TRUE(dialog.pickPrinter(plat::ui::print::pdfPrinterName()));
            if (from > 0) {
                dialog.item<ui::Button>(print::pdc::kPages).click();
                dialog.setItemText(print::pdc::kFrom, std::to_string(from));
                dialog.setItemText(print::pdc::kTo, std::to_string(to));
            }
            dialog.control(ui::IDOK).click();
            return -1;
        });
    }
};

TEST_F(PdfRoadTest, VirtualPrinterWritesTheHandlersPagesIntoTheNamedFileAndOffersToOpenIt) {
    CTXFile* file = transcript(3);
    ASSERT_NE(file, nullptr);
    ProbeHandler handler(file, &aux, 1, &full);
    auto preview = show(handler);
    const std::string path = (testsupport::makeTempDir("pdfroad") / "Smith.pdf").string();
    std::vector<std::string> opened;
    SetDesktopOpener([&](const std::string& p) {
        opened.push_back(p);
        return 0ul;
    });
    // The answers are queued in the order the dialogs come up, print before save, and must be in
    // place before command 50, which runs the whole job.
    choosePdfPrinter();
    std::string proposed;
    driver.onNextDialog([&](ui::Dialog& d) {
        auto& save = static_cast<ui::FileDialog&>(d);
        proposed = save.typedName();
        save.typeName(path);
        save.accept();
        return -1;
    });
    driver.answerNextMessageBox(mb::IDYES);
    preview->OnPreviewCommand(50);

    EXPECT_EQ(proposed, "Smith deposition");
    EXPECT_EQ(static_cast<PdfProbePreview&>(*preview).pageCounts, std::vector<unsigned>{3});
    auto pdf = Poppler::Document::load(QString::fromStdString(path));
    ASSERT_TRUE(pdf);
    ASSERT_EQ(pdf->numPages(), 3);
    // Poppler counts pages from 0, so page(1) is the second page.
    EXPECT_TRUE(pdf->page(1)->text(QRectF()).contains(QStringLiteral("Page 2 line 25")));
    EXPECT_EQ(opened, std::vector<std::string>{path});
    EXPECT_EQ(preview->GetPageCount(), 3) << "laid out again for the screen";
}

TEST_F(PdfRoadTest, ChosenPagesSetTheJobsPageCountAndCancelWritesNothing) {
    CTXFile* file = transcript(6);
    ASSERT_NE(file, nullptr);
    ProbeHandler handler(file, &aux, 1, &full);
    PdfProbePreview printOnly(nullptr, nullptr, nullptr);
    choosePdfPrinter(12, 14);
    // Nothing queued for "Save As PDF": it is cancelled.
    EXPECT_FALSE(printOnly.Print(&handler, 0xFFFF, 0xFFFF, 1, false, nullptr, false, false));
    // Pages 12 to 14 make three sheets. The printer learns the count before the save dialog is
    // answered, so it is recorded although the cancel ends the job without a page or a message.
    EXPECT_EQ(printOnly.pageCounts, std::vector<unsigned>{3});
    EXPECT_TRUE(handler.printed.empty());
    EXPECT_TRUE(driver.messageBoxes().empty());
}

}  // namespace
