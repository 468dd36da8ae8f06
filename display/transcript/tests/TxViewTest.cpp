/*
 * Runs the transcript view inside a real host window and checks its layout, painting, hit testing,
 * selection, signature clicks and keyboard scrolling. Open writes a small transcript to disk,
 * opens it as a session and creates a view on it; a test then changes the scroll position, zoom,
 * options or hit list and reads back either the view's state or the pixels it painted. The view,
 * the hit list and the global display options are shared through the fixture, so a test opens a
 * transcript before it calls anything that reads the view. Page indexes count from 0 while line
 * numbers count from 1, and the page numbers a user sees start at the number the transcript was
 * written with.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "controllers/core/AppManager.h"
#include "controllers/core/OptionsController.h"
#include "controllers/core/SignedTxDlg.h"
#include "display/TXOptions.h"
#include "display/tests/TestTranscript.h"
#include "display/transcript/TxView.h"
#include "foundation/events/EventConsumer.h"
#include "foundation/settings/KvoSettings.h"
#include "platform/gfx/DC.h"
#include "platform/gfx/tests/PixelCount.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Input.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/controls/ControlFactory.h"
#include "platform/ui/window/InputDriver.h"
#include "platform/ui/window/WindowActivation.h"
#include "printstyles/ThemeManager.h"
#include "transcript/auxdata/TXAuxData.h"
#include "transcript/container/TXSessionMgr.h"

namespace gfx = plat::gfx;
namespace ui = plat::ui;

namespace {

// Serves the hits a test has listed. The lookup compares only the page and line stored beside the
// range, never the range itself, so a hit that spans two lines must be listed once for each line.
class Hits : public ITranscriptSearchHitProvider {
public:
    std::vector<CTranscriptRange> GetHitsOnLine(const CContentId&, int pageIndex, int line) override {
        std::vector<CTranscriptRange> out;
        for (const auto& [p, l, range] : hits)
            if (p == pageIndex && l == line) out.push_back(range);
        return out;
    }
    struct Hit {
        int page;
        int line;
        CTranscriptRange range;
    };
    // The view is given a pointer to this provider, so a test can fill the list after Open and the
    // next paint picks it up.
    std::vector<Hit> hits;
};

// The view with the signature dialog replaced by a record of the index it was asked for.
class ProbeView : public CViewerTxUI {
public:
    using CViewerTxUI::CViewerTxUI;
    // The index is recorded before the real dialog can run. With real left false no dialog opens,
    // and a simulated click returns without needing an answer.
    void ShowSignature(int index) override {
        asked.push_back(index);
        if (real) CViewerTxUI::ShowSignature(index);
    }
    bool real = false;
    std::vector<int> asked;
};

// Keeps a copy of each selection event, in order of arrival. It subscribes on construction, so it
// has to exist before the selection change a test wants to see.
class Selections : public CEventConsumer {
public:
    Selections() {
        Subscribe(CViewerSelectionEvent::kCategory, CViewerSelectionEvent::kSelected);
        Subscribe(CViewerSelectionEvent::kCategory, CViewerSelectionEvent::kCleared);
    }
    const char* GetRegistryName() override { return "Selections"; }
    void OnEvent(CKvoEvent* event) override {
        // The cast gives null for an event of another type, which is then skipped.
        if (auto* e = dynamic_cast<CViewerSelectionEvent*>(event)) seen.push_back(*e);
    }
    std::vector<CViewerSelectionEvent> seen;
};

// Builds the host window and default display options for each test, and takes the global managers
// down again so that one test's options and sessions do not reach the next.
class TxViewTest : public ::testing::Test {
protected:
    // The settings key is set before Display() first reaches for the options controller. A failed
    // ASSERT here makes GoogleTest skip the test body, so the tests can rely on the host existing.
    void SetUp() override {
        SetKvoSettingsKey(kOrvikZevudezirSettingsKey);
        ui::ensureApplication();
        ASSERT_TRUE(host.create(ui::WindowKind::TopLevel, gfx::Rect{0, 0, 640, 480}, "Host"));
        host.show();
        Display()->SetDefaults();
    }
    // The view goes first because it was created on a document that belongs to a session; closing
    // the sessions before it would leave it holding that document. The managers follow once
    // nothing here uses them.
    void TearDown() override {
        view.reset();
        if (CTXSessionMgr* sessions = RqxGetTranscriptManager()) sessions->CloseAllSessions();
        CThemeManager::DestroyThemeMgr(false);
        RqxDestroyOptionsController();
        RqxDestroyAppManager();
        SetKvoSettingsKey("");
    }
    static CTranscriptDisplayOptions* Display() {
        return RqxGetOptionsController()->GetTranscriptDisplayOptions();
    }
    // Returns void because the ASSERT macros need that. The static counter runs on across tests in
    // the process, giving view1.ptx, view2.ptx and so on, so no file is written over one that is
    // still open. A second call in the same test replaces the view, while the earlier session
    // stays open until TearDown.
    void Open(const std::vector<TestPage>& pages, CTXAuxData& aux, std::uint32_t firstNumber = 1) {
        static int serial = 0;
        const std::string path =
            WriteTestTranscriptPages("view" + std::to_string(++serial) + ".ptx", pages, aux, firstNumber);
        ASSERT_FALSE(path.empty());
        CTXFile* document = RqxGetTranscriptManager()->OpenSession(path.c_str(), "");
        ASSERT_NE(document, nullptr);
        view = std::make_unique<ProbeView>(options, CContentId(CContentId::kindTranscript, "tx1"), &hits,
                                           document, "", nullptr, nullptr);
        view->Create(&host, document, "", gfx::Rect{}, 0, 0, 0x50300000);
    }
    void Open(int pages, int lines = 25, std::uint32_t firstNumber = 1) {
        CTXAuxData aux;
        Open(TestPages(pages, lines), aux, firstNumber);
    }
    // Calls OnDraw directly on an image, so the result does not depend on the window's pending
    // repaints. Image coordinates are the view's own: row n from 0 starts at y = n * H().
    gfx::Image Paint() {
        gfx::Image image(640, 480);
        gfx::DC dc(image);
        view->OnDraw(dc, gfx::Rect{0, 0, 640, 480});
        return image;
    }
    // Both sizes are asked of the current view each time, so they follow a zoom change or a second
    // Open.
    int W() const { return view->GetCharWidth(); }
    int H() const { return view->GetLineHeight(); }

    // Members are destroyed in reverse order, so host and hits, which the view points to, outlive
    // it even if TearDown did not reset it.
    ui::Window host;
    Hits hits;
    std::shared_ptr<CTXOptions> options = std::make_shared<CTXOptions>();
    std::unique_ptr<ProbeView> view;
};

TEST_F(TxViewTest, MarginHoldsPageDigitsLabelsAndThreeMore) {
    Open(2);
    EXPECT_EQ(view->Layout().TextLeft(), 8 * W());  // 5 + 0 + 3 without timestamps

    Display()->m_bShowTimeStamps = true;
    std::vector<TestPage> pages = TestPages(300, 2);
    // One labelled line in 300 pages is enough to widen the margin for all of them. The label's
    // eight characters count as nine columns, and the page number 300 takes three.
    pages[4].lines[1].label = "10:00:00";
    CTXAuxData aux;
    Open(pages, aux);
    EXPECT_EQ(view->Layout().TextLeft(), 15 * W());  // 3 + 9 + 3
    // The margin is tinted and closed by a black line.
    const gfx::Image image = Paint();
    EXPECT_EQ(image.pixel(2, 2 * H() + 2), CBaseTxUI::kMarginColor);
    EXPECT_EQ(image.pixel(15 * W(), 2 * H() + 2), gfx::rgb(0, 0, 0));
}

TEST_F(TxViewTest, FontsAreTwelvePointsOnTheScreenAtTheZoom) {
    Open(2);
    const int dpi = view->windowDC().dpiY();
    // Adding 36, half of 72, rounds to the nearest pixel: at 96 dpi (1152 + 36) / 72 gives 16. The
    // zoom then truncates, so 50 percent gives a height of -8 and 10 percent gives 160 / 100, that
    // is -1.
    const int twelvePoints = (12 * dpi + 36) / 72;
    for (const int zoom : {100, 50, 200, 10}) {
        view->SetZoom(zoom);
        EXPECT_EQ(view->GetNormalFont().height, -(zoom * twelvePoints / 100)) << zoom;
        EXPECT_EQ(view->GetBoldFont().height, view->GetNormalFont().height) << zoom;
    }
    view->SetZoom(100);
    EXPECT_GT(H(), 12);  // larger than the plain renderer's 12 pixels at 96 dpi
    // The content-window zoom keeps within 10..1000 percent too.
    const struct {
        float factor;
        int percent;
    } factors[] = {{1.5f, 150}, {0.05f, 10}, {-1.0f, 10}, {20.0f, 1000}};
    // The factor becomes a percentage and is then clamped: 0.05 would be 5 and is raised to 10, a
    // negative factor also ends at 10, and 20 would be 2000 and is cut to 1000. The height must
    // stay below zero even at the smallest zoom.
    for (const auto& f : factors) {
        view->Zoom(f.factor);
        EXPECT_EQ(view->GetZoom(), f.percent) << f.factor;
        EXPECT_LT(view->GetNormalFont().height, 0) << f.factor;
    }
}

TEST_F(TxViewTest, FirstLineOfAPageShowsPageColonLine) {
    Open(13, 25);
    // Page index 11 is page 12, whose first row is labelled "12:1".
    view->SetScrollPosition(11, 0);
    const gfx::Image image = Paint();
    const int right = view->Layout().TextLeft() - view->GetCharWidth() / 2;
    // "12:1" fills four columns left of the text on the page's first row; line 2 only one.
    const gfx::Rect wide{right - 4 * W(), 0, right - W(), H()};
    EXPECT_GT(gfxtest::darkPixels(image, wide), 0);
    const gfx::Rect second{right - 4 * W(), H(), right - W(), 2 * H()};
    EXPECT_EQ(gfxtest::darkPixels(image, second), 0);
}

TEST_F(TxViewTest, BoldModeMapsToTheRendererAndUnknownIsStoredAsNone) {
    Open(1);
    const struct {
        int stored;
        int mode;
        int after;
    } cases[] = {{1, 1, 1}, {2, 2, 2}, {4, 4, 4}, {3, 0, 3}, {0, 3, 0}, {5, 3, 0}};
    for (const auto& c : cases) {
        Display()->m_nBoldMode = c.stored;
        EXPECT_EQ(view->GetBoldMode(), c.mode) << c.stored;
        EXPECT_EQ(Display()->m_nBoldMode, c.after) << c.stored;
    }
}

TEST_F(TxViewTest, MarginClickDoesNothingAndRightClickOutsideClearsTheSelection) {
    Open(2);
    ui::InputDriver input;
    // Three pixels from the left edge is inside the margin, left of TextLeft(), so the click must
    // start neither a selection nor a drag.
    input.click(*view, gfx::Point{3, 3 * H()});
    EXPECT_FALSE(view->HasSelection());
    EXPECT_FALSE(view->IsDragging());

    view->SetSelection(CTranscriptPoint(0, 2, 0), CTranscriptPoint(0, 4, 5));
    ui::TestDriver driver;
    // The answer is queued before the click because the right click opens the menu and needs its
    // answer while the click is being handled.
    driver.answerNextMenu(0);
    const int x = view->Layout().TextLeft() + 20 * W();
    input.click(*view, gfx::Point{x, 2 * H() + 2}, ui::MouseButton::Right);  // inside: kept
    EXPECT_TRUE(view->HasSelection());
    EXPECT_NE(view->GetContextRange().GetStart(), view->GetContextRange().GetEnd());
    driver.answerNextMenu(0);
    input.click(*view, gfx::Point{x, 12 * H() + 2}, ui::MouseButton::Right);  // outside: cleared
    EXPECT_FALSE(view->HasSelection());
    ASSERT_EQ(driver.menus().size(), 2u);
    const ui::Menu& menu = driver.menus()[1].menu;
    ASSERT_EQ(menu.items.size(), 2u);
    EXPECT_EQ(menu.items[0].id, CViewerTxUI::IDM_CONTEXT_COPY);
    EXPECT_EQ(menu.items[1].text, "&Play Video");
}

TEST_F(TxViewTest, HitBlockRunsAcrossPageBoundaries) {
    Open(3, 25);
    const struct {
        int page, line, context;
        CTranscriptRange block;
    } cases[] = {
        {1, 10, 2, {CTranscriptPoint(1, 8, 0), CTranscriptPoint(1, 12, 255)}},
        {1, 1, 2, {CTranscriptPoint(0, 24, 0), CTranscriptPoint(1, 3, 255)}},
        {0, 2, 3, {CTranscriptPoint(0, 1, 0), CTranscriptPoint(0, 5, 255)}},
        {1, 24, 3, {CTranscriptPoint(1, 21, 0), CTranscriptPoint(2, 2, 255)}},
        {2, 24, 3, {CTranscriptPoint(2, 21, 0), CTranscriptPoint(2, 25, 255)}},
    };
    for (const auto& c : cases) {
        view->ShowHitLines(c.page, c.line, c.context);
        EXPECT_TRUE(view->IsHitBlockShown());
        EXPECT_EQ(view->GetHitBlock().GetStart(), c.block.GetStart()) << c.page << ":" << c.line;
        EXPECT_EQ(view->GetHitBlock().GetEnd(), c.block.GetEnd()) << c.page << ":" << c.line;
    }
    // Boxed lines keep their text and take the pale fill.
    view->ShowHitLines(0, 3, 1);
    view->SetScrollPosition(0, 0);
    const gfx::Image image = Paint();
    EXPECT_EQ(image.pixel(600, 2 * H() + H() / 2), CBaseTxUI::kHitBlockFill);
    EXPECT_EQ(image.pixel(600, 2 * H()), CBaseTxUI::kHitBlockEdge);
    EXPECT_EQ(image.pixel(600, 5 * H() + H() / 2), gfx::rgb(255, 255, 255));
    view->ShowHitLines(0, 0, 0);
    EXPECT_FALSE(view->IsHitBlockShown());
}

TEST_F(TxViewTest, SearchHitsShadeTheirColumns) {
    Open(2);
    // "Page 1 line 3": a point hit on "line" (column 7) and a range over "Page".
    hits.hits = {{0, 3, CTranscriptRange(CTranscriptPoint(), CTranscriptPoint(0, 3, 7))},
                 {0, 5, CTranscriptRange(CTranscriptPoint(0, 5, 0), CTranscriptPoint(0, 5, 4))}};
    // A hit that runs from "line 7" over the line's end into "Page" of the next line.
    const CTranscriptRange twoLines(CTranscriptPoint(0, 7, 7), CTranscriptPoint(0, 8, 4));
    hits.hits.push_back({0, 7, twoLines});
    hits.hits.push_back({0, 8, twoLines});
    const gfx::Image image = Paint();
    // The text starts ten pixels to the right of the margin's edge, so column c begins at left + c
    // * W().
    const int left = view->Layout().TextLeft() + 10;
    // Samples the row's bottom pixel line near the column's left side, since a pixel covered by a
    // letter would not match the shade colour exactly.
    auto shaded = [&](int row, int column) {
        return image.pixel(left + column * W() + 1, row * H() + H() - 1) == CBaseTxUI::kHitShade;
    };
    const struct {
        int row, column;
        bool shaded;
    } cells[] = {
        {2, 6, false}, {2, 7, true}, {2, 10, true}, {2, 11, false}, {4, 0, true}, {4, 4, false},
        {6, 6, false}, {6, 7, true}, {6, 12, true}, {7, 0, true},   {7, 3, true}, {7, 4, false},
    };
    for (const auto& c : cells) EXPECT_EQ(shaded(c.row, c.column), c.shaded) << c.row << ":" << c.column;
}

TEST_F(TxViewTest, SelectionEventsCarryPageNumbers) {
    // Pages are numbered from 5, so page index 1 is page 6 and index 2 is page 7. The event's
    // start and end carry those numbers, while its range keeps the indexes.
    Open(3, 25, 5);
    Selections seen;
    view->SetSelection(CTranscriptPoint(1, 2, 3), CTranscriptPoint(2, 4, 6));
    view->OnSelectionChanged(true);
    view->ClearSelection();
    view->OnSelectionChanged(true);
    // Two events for two OnSelectionChanged calls: SetSelection and ClearSelection do not announce
    // anything themselves.
    ASSERT_EQ(seen.seen.size(), 2u);
    EXPECT_EQ(seen.seen[0].GetCode(), CViewerSelectionEvent::kSelected);
    EXPECT_EQ(seen.seen[0].m_start, CTranscriptPoint(6, 2, 3));
    EXPECT_EQ(seen.seen[0].m_end, CTranscriptPoint(7, 4, 6));
    EXPECT_EQ(seen.seen[0].m_range.GetStart(), CTranscriptPoint(1, 2, 3));
    EXPECT_EQ(seen.seen[1].GetCode(), CViewerSelectionEvent::kCleared);
    EXPECT_EQ(seen.seen[1].m_start.GetValue(), 0u);
}

TEST_F(TxViewTest, ClickOnTheSecondSignatureAsksForIndexOne) {
    CTXAuxData aux;
    aux.m_nSignatureCount = 2;
    aux.m_nPictureCount = 2;
    aux.SetElectronicSignatures(true);
    for (int i = 0; i < 2; ++i) {
        SSigPicture& picture = aux.m_pictures[i];
        picture.m_tiff = GreyTiff(40, 20, [](int, int) { return true; });
        picture.m_nWidth = 40;
        picture.m_nHeight = 20;
        picture.m_nState = 0;
        // One picture on each page at the same line and column, so only the page that is scrolled
        // into view tells the two clicks apart.
        picture.m_nPage = static_cast<std::uint16_t>(i);
        picture.m_nLine = 10;
        picture.m_nColumn = 20;
    }
    Open(TestPages(2, 25), aux);
    ui::InputDriver input;
    const int x = view->Layout().TextLeft() + 30 * W();
    // The second page is clicked first, so the expected order 1, 0 cannot come from merely
    // counting clicks.
    view->SetScrollPosition(1, 0);
    input.click(*view, gfx::Point{x, 5});
    view->SetScrollPosition(0, 0);
    input.click(*view, gfx::Point{x, 5});
    EXPECT_EQ(view->asked, (std::vector<int>{1, 0}));

    // The signature dialog opens at the clicked record, with both records shown.
    CPublisherAppManager* manager = RqxGetAppManager();
    ASSERT_NE(manager, nullptr);
    // The records are stored under the view's content id before the click, so that the real dialog
    // has both signatures to show.
    manager->m_signatureSelections.Store(view->GetContentId().m_strId, *view->GetAuxData());
    view->real = true;
    ui::TestDriver driver;
    int record = -1;
    // The handler is installed before the click because the dialog runs during it. If a dialog of
    // another type opened, record would stay -1 and the check would fail. Returning IDCANCEL ends
    // the dialog without accepting anything.
    driver.onNextDialog([&record](ui::Dialog& d) {
        if (auto* signature = dynamic_cast<CSignedTxDlgBase*>(&d)) record = signature->GetRecordIndex();
        return ui::IDCANCEL;
    });
    view->SetScrollPosition(1, 0);
    input.click(*view, gfx::Point{x, 5});
    EXPECT_EQ(record, 1);
    manager->m_signatureSelections.Clear();
}

// After every kind of jump, at several window heights: the window shows exactly what a whole
// repaint shows (no pixels moved by a different distance than the rows moved), every painted
// row holds the text of the line it is numbered as, and the top, middle and bottom pixel of
// every row wholly on screen hit that row's line.
TEST_F(TxViewTest, EveryJumpPaintsEachLineBesideItsNumberAndClicksHitTheRowUnderThePointer) {
    struct Jump {
        const char* name;
        std::function<void(ProbeView&)> go;
    };
    // The jumps run in this order on one view, each starting where the last one ended, so "next
    // page again" and "line up" depend on their predecessors. GoToPage takes a page number from 1
    // while ScrollTo takes an index from 0, so hit 6:17 is ScrollTo(5, 17).
    const std::vector<Jump> jumps = {
        {"go to page 3", [](ProbeView& v) { v.GoToPage(3); }},
        {"next page", [](ProbeView& v) { v.NextPage(); }},
        {"next page again", [](ProbeView& v) { v.NextPage(); }},
        {"previous page", [](ProbeView& v) { v.PrevPage(); }},
        {"find hit 6:17", [](ProbeView& v) { v.ScrollTo(5, 17, true, false); }},
        {"word-index reference 2:9", [](ProbeView& v) { v.ScrollTo(1, 9, true, false); }},
        {"link to 7:3",
         [](ProbeView& v) {
             // The selection changes before the scroll and nothing is painted in between, so a
             // single update has to bring both changes to the screen.
             v.SetSelection(CTranscriptRange(CTranscriptPoint(6, 3, 0), CTranscriptPoint(6, 3, 255)));
             v.ScrollTo(6, 3, true, false);
         }},
        {"line down", [](ProbeView& v) { v.OnVScroll(ui::sb::kLineDown, 0); }},
        {"page down", [](ProbeView& v) { v.OnVScroll(ui::sb::kPageDown, 0); }},
        {"line up", [](ProbeView& v) { v.OnVScroll(ui::sb::kLineUp, 0); }},
        {"go to page 2", [](ProbeView& v) { v.GoToPage(2); }},
    };
    // A long transcript gives each page few scroll units, so positions round to whole pixels
    // of several rows' worth and the view is set again from them.
    for (const auto& [pageCount, height] :
         {std::pair{8, 300}, std::pair{8, 480}, std::pair{8, 900}, std::pair{2000, 480}}) {
        // Built with the same arguments that Open(pageCount) uses, so these lines are the expected
        // text for every painted row.
        const std::vector<TestPage> pages = TestPages(pageCount, 25);
        host.moveWindow(gfx::Rect{0, 0, 640, height});
        Open(pageCount);
        view->MoveWindow(0, 0, 640, height);
        const gfx::Rect client = view->clientRect();
        for (const Jump& jump : jumps) {
            SCOPED_TRACE(std::string(jump.name) + " at height " + std::to_string(height) + " in " +
                         std::to_string(pageCount) + " pages");
            jump.go(*view);
            // updateWindow paints only what the jump marked as out of date, and the first grab
            // keeps that result. repaintNow then draws everything afresh; any pixel that differs
            // was moved wrongly or never marked for repainting.
            view->updateWindow();
            const gfx::Image shown = view->grab();
            view->repaintNow();
            const gfx::Image whole = view->grab();
            int differing = 0;
            for (int y = 0; y < client.bottom; ++y)
                for (int x = 0; x < client.right; ++x) differing += shown.pixel(x, y) != whole.pixel(x, y);
            EXPECT_EQ(differing, 0);

            ASSERT_FALSE(view->GetPaintedRows().empty());
            int rowsChecked = 0;
            // These rows come from the full repaint just above. The text is compared for rows cut
            // off at the top or bottom as well; only the hit test is limited to rows wholly inside
            // the client area.
            for (const CTranscriptUI::PaintedRow& row : view->GetPaintedRows()) {
                const TestLine& line = pages.at(static_cast<std::size_t>(row.pageIndex))
                                           .lines.at(static_cast<std::size_t>(row.lineNumber - 1));
                EXPECT_EQ(line.number, row.lineNumber);
                EXPECT_EQ(row.text, line.text) << "row at y " << row.top;
                if (row.top < 0 || row.top + H() > client.bottom) continue;
                // The next row starts at top + H(), so top + H() - 1 is the last pixel that may
                // still belong to this line. An error of one pixel shows up at the first or the
                // last sample.
                for (const int y : {row.top, row.top + H() / 2, row.top + H() - 1}) {
                    CTranscriptPoint point;
                    ASSERT_TRUE(view->PointFromPosition(view->Layout().TextLeft() + 30, y, point));
                    EXPECT_EQ(point.GetPage(), static_cast<unsigned>(row.pageIndex)) << "y " << y;
                    EXPECT_EQ(point.GetLine(), static_cast<unsigned>(row.lineNumber)) << "y " << y;
                }
                ++rowsChecked;
            }
            // Without this the test would pass if no row were wholly visible.
            EXPECT_GT(rowsChecked, 0);
        }
    }
}

// The same hit test at other zooms and scroll positions, through real clicks: the selection
// starts on the line whose row holds the pointer, at its top, middle and bottom pixel.
TEST_F(TxViewTest, ClicksSelectTheLineUnderThePointerAtEveryZoomAndScrollPosition) {
    Open(6);
    ui::InputDriver input;
    for (const int zoom : {50, 100, 150, 200}) {
        view->SetZoom(zoom);
        // The offsets are pixels below the top of the page: 0 lines the first row up with the
        // window's top, 5 cuts through it, and 211 starts well down the page.
        for (const auto& [page, offset] : {std::pair{0, 0}, std::pair{2, 5}, std::pair{3, 211}}) {
            view->SetScrollPosition(page, offset);
            // The pending paint has to run first, as the painted rows would otherwise still
            // describe the previous zoom or scroll position.
            view->updateWindow();
            for (const CTranscriptUI::PaintedRow& row : view->GetPaintedRows()) {
                if (row.top < 0 || row.top + H() > view->clientRect().bottom) continue;
                for (const int y : {row.top, row.top + H() / 2, row.top + H() - 1}) {
                    SCOPED_TRACE("zoom " + std::to_string(zoom) + ", view " + std::to_string(page) + "/" +
                                 std::to_string(offset) + ", y " + std::to_string(y));
                    input.click(*view, gfx::Point{view->Layout().TextLeft() + 40, y});
                    // The anchor is where the selection began, so it names the line the button
                    // went down on.
                    EXPECT_EQ(view->GetSelectionAnchor().GetPage(), static_cast<unsigned>(row.pageIndex));
                    EXPECT_EQ(view->GetSelectionAnchor().GetLine(), static_cast<unsigned>(row.lineNumber));
                }
            }
        }
    }
}

// A click takes the keyboard focus from wherever it was, and the keys then scroll the view.
TEST_F(TxViewTest, ClickTakesTheFocusAndTheKeysScrollTheView) {
    Open(4);
    ui::ControlRow row;
    row.id = 100;
    row.kind = ui::ControlKind::Edit;
    ui::Control other = ui::createControl(host, row, gfx::Rect{0, 0, 50, 20});
    // The window is activated and its events handled before the edit field asks for the focus; the
    // two ASSERTs then make sure the focus really starts outside the view.
    ui::activateWindow(host);
    ui::processEvents();
    other.setFocus();
    ASSERT_TRUE(other.hasFocus());
    ASSERT_FALSE(view->HasFocus());
    ui::InputDriver input;
    input.click(*view, gfx::Point{view->Layout().TextLeft() + 40, 3 * H()});
    EXPECT_TRUE(view->HasFocus());
    EXPECT_FALSE(other.hasFocus());

    // Page Down from the top has to move within or beyond the first page. Ctrl+End then reaches
    // page index 3, the last of four, Home returns to the very top, and Down moves by exactly one
    // row height.
    input.keyDown(*view, ui::vk::kNext);
    EXPECT_GT(view->Layout().TopOffset(), 0);
    input.keyDown(*view, ui::vk::kEnd, ui::mk::kControl);
    EXPECT_EQ(view->Layout().TopPage(), 3);
    input.keyDown(*view, ui::vk::kHome);
    EXPECT_EQ(view->Layout().TopPage(), 0);
    EXPECT_EQ(view->Layout().TopOffset(), 0);
    input.keyDown(*view, ui::vk::kDown);
    EXPECT_EQ(view->Layout().TopOffset(), H());
}

TEST_F(TxViewTest, GoToANumberPastTheTranscriptScrollsToTheLastPage) {
    Open(4, 25, 5);
    ui::TestDriver driver;
    driver.onNextDialog([](ui::Dialog& d) {
        // The four pages are numbered 5 to 8, so entering 7 means page index 7 - 5 = 2.
        d.setItemText(9000, "7");
        d.control(ui::IDOK).click();
        return -1;
    });
    view->GoToPageCommand();
    // Starting from -1, which is no valid page index, shows that GetScrollPosition really filled
    // the value in.
    int page = -1;
    int offset = -1;
    view->GetScrollPosition(page, offset);
    EXPECT_EQ(page, 2);
}

}  // namespace
