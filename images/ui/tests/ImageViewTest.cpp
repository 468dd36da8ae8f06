#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "devkit/VXException.h"
#include "images/engine/filters/ImgFilter.h"
#include "images/engine/tests/EngineTestSupport.h"
#include "images/engine/tests/support/ImageFixtures.h"
#include "images/ui/ImageDoc.h"
#include "images/ui/PubImageView.h"
#include "platform/clip/Clipboard.h"
#include "platform/gfx/Color.h"
#include "platform/pdf/tests/support/PdfFixture.h"
#include "platform/ui/Application.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/controls/ControlFactory.h"
#include "platform/ui/dnd/DragSource.h"
#include "platform/ui/frame/ToolBar.h"
#include "platform/ui/window/Idle.h"
#include "platform/ui/window/InputDriver.h"
#include "platform/ui/window/WindowActivation.h"
#include "search/client/SearchVX.h"
#include "shell/kit/dialogs/BasicZoomDialog.h"
#include "shell/kit/dialogs/ContentFindDlg.h"
#include "shell/kit/dialogs/tests/FindDialogAnswer.h"

namespace gfx = plat::gfx;
namespace ui = plat::ui;
using imgtest::file;
using TzImage::RectF;

namespace {

class Listener : public IContentWindowListener {
public:
    void OnSelectionSet() override { events.push_back("set"); }
    void OnSelectionCleared() override { events.push_back("cleared"); }
    void OnPageChanged(int page) override { events.push_back("page " + std::to_string(page)); }
    void OnCopied() override { events.push_back("copied"); }
    std::vector<std::string> events;
};

class RecordingView : public IImageDocView {
public:
    void OnUpdate(IImageDocView*, long hint, const void*) override { hints.push_back(hint); }
    std::vector<long> hints;
};

// A search client that answers every query with its rows (or its result code).
class RowsSearch : public CSearchVX {
public:
    ESCResult Search(const std::string& query, TLookupTable<SResultSetRow>* resultSet, const unsigned long*,
                     unsigned long, IModalProgressBar*, unsigned long) override {
        queries.push_back(query);
        if (result != ESCR_SUCCESS) return result;
        if (!resultSet->OpenAppend(file("rows.tmp"), true)) return static_cast<ESCResult>(30);
        for (const SResultSetRow& row : rows) resultSet->AppendRow(row);
        resultSet->ReopenRead();
        return ESCR_SUCCESS;
    }
    ESCResult GetWordWheel(NDocumentsTbl::EDocType, std::uint32_t,
                           std::shared_ptr<TLookupTable<SWordWheelRowEx>>&,
                           std::shared_ptr<TLookupTable<char>>&, bool) override {
        return static_cast<ESCResult>(5);
    }
    ESCResult GetHitContext(const SResultSetRow&, std::uint32_t&, std::uint32_t&) override {
        return static_cast<ESCResult>(5);
    }
    void SetMaxResultRows(std::uint32_t) override {}
    std::string GetRootFolder(std::string& out) override { return out; }
    void SetDocType(NDocumentsTbl::EDocType) override {}
    void SetFileIndexer(const std::shared_ptr<CFileIndexer>&) override {}
    void ResetFileIndexer() override {}
    std::shared_ptr<CFileIndexer>& GetFileIndexer(std::shared_ptr<CFileIndexer>& out,
                                                  NDocumentsTbl::EDocType) override {
        return out;
    }

    // A row of a hit on a 1-based page: the corners packed as the index stores them.
    static SResultSetRow Row(int page, int left, int top, int right, int bottom) {
        SResultSetRow row{};
        row.page = static_cast<std::uint16_t>(page);
        row.point = static_cast<std::uint32_t>(left) | (static_cast<std::uint32_t>(top) << 16);
        row.secondPoint = static_cast<std::uint32_t>(right) | (static_cast<std::uint32_t>(bottom) << 16);
        return row;
    }

    std::vector<SResultSetRow> rows;
    ESCResult result = ESCR_SUCCESS;
    std::vector<std::string> queries;
};

// The viewer's image view finding through the client above.
class FindingView : public CViewerImageView {
public:
    explicit FindingView(std::shared_ptr<RowsSearch> search) : m_search(std::move(search)) {}

protected:
    std::shared_ptr<CSearchVX> GetSearchClient() override { return m_search; }

private:
    std::shared_ptr<RowsSearch> m_search;
};

// A bar over the view with the zoom box and the page box, routed to the view.
class Bar : public ui::ToolBar {
public:
    explicit Bar(ui::Window* parent, ui::CommandTarget* view) : ToolBar(parent) {
        createBar();
        setOwner(view);
        zoom = addComboBox(CTzImageView::ID_ZOOM_BOX, 61);
        page = addEdit(CTzImageView::ID_PAGE_BOX, 32);
        moveWindow(gfx::Rect{0, 0, 400, 24});
    }
    ui::ToolControl zoom;
    ui::ToolControl page;
};

// Pages of 600 × 800 grey pixels at 96 dpi (one screen pixel each at zoom 1.0), white with a black
// 16 × 16 square at the top left; the view is 400 × 300 below a 24-pixel bar.
class ImageViewTest : public imgtest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        ui::ensureApplication();
        start();
        window.create(ui::WindowKind::TopLevel, gfx::Rect{0, 0, 400, 324}, "Image");
    }
    void TearDown() override {
        view.reset();
        doc.reset();
        EngineTest::TearDown();
    }
    void open(const std::string& path) {
        doc = std::make_unique<CPubImageDoc>();
        ASSERT_TRUE(doc->OnOpenDocument(path));
        if (search)
            view = std::make_unique<FindingView>(search);
        else
            view = std::make_unique<CViewerImageView>();
        view->setParent(&window);
        ASSERT_TRUE(view->create(ui::WindowKind::Child, gfx::Rect{0, 24, 400, 324}));
        view->SetDocument(doc.get());
        view->OnInitialUpdate();
        view->SetContext(listener);
        window.show();
        image()->SetZoomScale(1.0f);  // fit none at 1.0
        view->SetScaledImageSize();
    }
    void openPages(int pages) {
        const std::string path = file("pages.tif");
        ASSERT_TRUE(imgtest::writeRaster(path, 8, 0, 600, 800));
        if (pages == 1) return open(path);
        // Letter pages of a PDF for paging.
        const std::string many = file("many.pdf");
        testsupport::writeFile(many,
                               pdftest::makePdf(std::vector<std::pair<double, double>>(
                                   static_cast<std::size_t>(pages), std::pair<double, double>{612, 792})));
        open(many);
    }
    std::shared_ptr<CTzImage> image() { return view->GetImage(); }
    gfx::Image paint() {
        view->repaintNow();
        return view->grab();
    }
    // A press and release at one point: the view's mouse loop ends with the release.
    void clickAt(gfx::Point p) { drag(p, p); }
    void drag(gfx::Point from, gfx::Point to) {
        input.duringNextMouseLoop([this, to] {
            input.moveTo(*view, to);
            input.release(*view, to);
        });
        input.press(*view, from);
    }

    ui::Window window;
    std::unique_ptr<CPubImageDoc> doc;
    std::unique_ptr<CViewerImageView> view;
    std::shared_ptr<Listener> listener = std::make_shared<Listener>();
    ui::InputDriver input;
    // Set before opening: the view finds through it.
    std::shared_ptr<RowsSearch> search;
};

bool isBlack(gfx::Color c) {
    return gfx::redOf(c) < 40 && gfx::greenOf(c) < 40 && gfx::blueOf(c) < 40;
}

// Whether the call throws the kit's exception; the exception object is deleted here, as its
// catcher must.
template <class Call>
bool throwsVX(Call&& call) {
    try {
        call();
    } catch (CVXException* e) {
        delete e;
        return true;
    }
    return false;
}

}  // namespace

TEST_F(ImageViewTest, PaintsThePageAndTheGreyBackgroundAroundIt) {
    openPages(1);
    gfx::Image shot = paint();
    EXPECT_TRUE(isBlack(shot.pixel(5, 5)));
    EXPECT_EQ(shot.pixel(30, 30), gfx::rgb(255, 255, 255));
    // Zoomed to 50 %: the page is 300 wide, centred, grey on either side.
    view->Zoom(0.5f);
    EXPECT_FLOAT_EQ(view->GetDisplayWidth(), 300);
    shot = paint();
    const int left = (view->clientRect().width() - 300) / 2;
    EXPECT_EQ(view->PageOrigin(), (gfx::Point{left, 0}));
    EXPECT_TRUE(isBlack(shot.pixel(left + 4, 4)));
    EXPECT_EQ(shot.pixel(left - 4, 100), gfx::rgb(190, 190, 190));
    EXPECT_EQ(shot.pixel(left + 304, 100), gfx::rgb(190, 190, 190));
    // Turned right at 25 %: the square is at the top right of a page 200 wide and 150 high,
    // centred both ways.
    view->Zoom(0.25f);
    ui::sendCommand(*view, CTzImageView::ID_ROTATE_RIGHT);
    EXPECT_FLOAT_EQ(view->GetDisplayWidth(), 200);
    shot = paint();
    EXPECT_EQ(view->PageOrigin(), (gfx::Point{100, 75}));
    EXPECT_TRUE(isBlack(shot.pixel(100 + 198, 75 + 2)));
    EXPECT_EQ(shot.pixel(100 + 2, 75 + 2), gfx::rgb(255, 255, 255));
    EXPECT_EQ(shot.pixel(100 + 198, 75 + 160), gfx::rgb(190, 190, 190));
    EXPECT_EQ(shot.pixel(50, 150), gfx::rgb(190, 190, 190));
}

// Best Fit shows the whole page in the middle of the view, and the mouse meets the page where it
// is drawn; a view made smaller draws the page anew at its new fit, not a part of the old picture.
TEST_F(ImageViewTest, AFittedPageIsCentredAndAResizedViewRepaintsWhole) {
    openPages(1);
    ui::sendCommand(*view, CTzImageView::ID_FIT_HEIGHT);
    // 600 × 800 into 400 × 300: 225 × 300, 87 pixels of grey on either side.
    EXPECT_FLOAT_EQ(view->GetDisplayWidth(), 225);
    EXPECT_EQ(view->PageOrigin(), (gfx::Point{87, 0}));
    gfx::Image shot = paint();
    EXPECT_TRUE(isBlack(shot.pixel(87 + 3, 3)));
    EXPECT_EQ(shot.pixel(80, 150), gfx::rgb(190, 190, 190));
    EXPECT_EQ(shot.pixel(87 + 225 + 5, 150), gfx::rgb(190, 190, 190));
    const TzImage::PointF corner = view->ClientToImagePoint(gfx::Point{87, 0});
    EXPECT_NEAR(corner.X, 0, 0.01);
    EXPECT_NEAR(corner.Y, 0, 0.01);
    // A drag over the page's square selects the square's pixels of the page.
    drag(gfx::Point{87, 0}, gfx::Point{87 + 30, 30});
    EXPECT_NEAR(view->GetSelectionRect().Width, 80, 1);
    EXPECT_NEAR(view->GetSelectionRect().X, 0, 1);
    view->ClearSelection(false);

    // Smaller: 300 × 200 gives 150 × 200 with 75 pixels on either side.
    view->moveWindow(gfx::Rect{0, 24, 300, 224});
    view->updateWindow();  // what waits for a paint, as the screen asks
    shot = view->grab();
    EXPECT_EQ(view->PageOrigin(), (gfx::Point{75, 0}));
    EXPECT_TRUE(isBlack(shot.pixel(75 + 2, 2)));
    EXPECT_EQ(shot.pixel(72, 100), gfx::rgb(190, 190, 190));
    EXPECT_EQ(shot.pixel(75 + 150 + 3, 100), gfx::rgb(190, 190, 190));
}

// The wheel scrolls the page, and each page keeps where the wheel left it.
TEST_F(ImageViewTest, TheWheelScrollsThePageAndItsPlaceIsKept) {
    openPages(3);
    ui::sendCommand(*view, CTzImageView::ID_FIT_WIDTH);
    ASSERT_GT(view->GetDisplayHeight(), 300);
    input.wheel(*view, gfx::Point{100, 100}, -240);
    const gfx::Point scrolled = view->scrollPosition();
    EXPECT_GT(scrolled.y, 0);
    EXPECT_EQ(view->scrollInfo(ui::ScrollBar::Vertical).pos, scrolled.y);
    view->NextPage();
    EXPECT_EQ(view->scrollPosition().y, 0);
    view->PrevPage();
    EXPECT_EQ(view->scrollPosition(), scrolled);
}

TEST_F(ImageViewTest, DeepZoomsPaintOnlyWhatIsVisible) {
    openPages(1);
    for (float zoom : {10.0f, 65.0f}) {
        view->ZoomKeepingCentre(zoom, true);
        if (image()->GetZoomScale() != zoom) image()->SetZoomScaleAsResultOfFit(zoom);
        view->SetScaledImageSize();
        view->scrollToPosition(gfx::Point{0, 0});
        const gfx::Image shot = paint();
        EXPECT_EQ(view->GetLastDrawStatus(), 0) << zoom;
        EXPECT_TRUE(isBlack(shot.pixel(100, 100))) << zoom;  // inside the magnified square
    }
}

TEST_F(ImageViewTest, FailedDrawPaintsThePlaceholderAndReportsOnceAfterThePaint) {
    openPages(1);
    ui::TestDriver driver;
    // The cache fails and the direct draw works: no report.
    view->SetForcedDrawFailure(3, 1);
    gfx::Image shot = paint();
    EXPECT_EQ(view->GetLastDrawStatus(), 0);
    EXPECT_TRUE(isBlack(shot.pixel(5, 5)));
    // Both fail: grey, and one message after the paint, not two for two paints.
    view->ResetImageBitmap();
    view->SetForcedDrawFailure(3, 4);
    shot = paint();
    EXPECT_EQ(shot.pixel(5, 5), gfx::rgb(190, 190, 190));
    EXPECT_TRUE(driver.messageBoxes().empty());
    view->ResetImageBitmap();
    paint();
    ui::processEvents();
    ASSERT_EQ(driver.messageBoxes().size(), 1u);
    EXPECT_EQ(
        driver.messageBoxes()[0].text,
        "Error encountered drawing image (memory is becoming full, please close some additional tabs and try "
        "again).");
}

TEST_F(ImageViewTest, PageBoxBeepsOnLettersAndRefusesNumbersOutOfRange) {
    openPages(2);
    Bar bar(&window, view.get());
    bar.updateControls();
    ui::Control box = bar.page.control();
    EXPECT_EQ(box.text(), "1");
    ui::TestDriver driver;
    box.setFocus();
    box.typeText("2x");
    EXPECT_EQ(box.text(), "12");
    EXPECT_EQ(driver.beeps().size(), 1u);
    for (const char* text : {"0", "3"}) {
        box.setText(text);
        ASSERT_TRUE(ui::sendCommand(*view, CTzImageView::ID_PAGE_BOX));
        EXPECT_EQ(driver.messageBoxes().back().text, "Enter a number between 1 and 2.");
        EXPECT_EQ(box.text(), "1");
    }
    box.setText("2");
    ui::sendCommand(*view, CTzImageView::ID_PAGE_BOX);
    EXPECT_EQ(image()->GetPage(), 1);
    EXPECT_EQ(driver.messageBoxes().size(), 2u);
}

TEST_F(ImageViewTest, ZoomBoxListsTheTableAroundTheCurrentPercentage) {
    openPages(1);
    Bar bar(&window, view.get());
    ui::ListControl box(bar.zoom.control());
    bar.updateControls();
    EXPECT_EQ(box.count(), 5);
    EXPECT_EQ(box.itemText(box.curSel()), "100%");
    view->Zoom(1.1f);
    bar.updateControls();
    ASSERT_EQ(box.count(), 6);
    EXPECT_EQ(box.itemText(2), "110%");
    EXPECT_EQ(box.curSel(), 2);
    box.setCurSel(4);
    ui::sendCommand(*view, CTzImageView::ID_ZOOM_BOX);
    EXPECT_FLOAT_EQ(image()->GetZoomScale(), 1.5f);
}

TEST_F(ImageViewTest, PagesKeepTheirScrollPositionsAndTheEdgesRaise) {
    openPages(3);
    view->ScrollToImagePosition(100, 120);
    view->NextPage();
    EXPECT_EQ(view->scrollPosition(), (gfx::Point{0, 0}));
    view->PrevPage();
    EXPECT_EQ(view->scrollPosition(), (gfx::Point{100, 120}));
    EXPECT_TRUE(throwsVX([&] { view->PrevPage(); }));
    try {
        view->GoToPage(0);
        FAIL();
    } catch (CVXException* e) {
        EXPECT_EQ(e->GetError(), "Enter a number between 1 and 3.");
        delete e;
    }
    try {
        view->PrevReportItem();
        FAIL();
    } catch (CVXException* e) {
        EXPECT_EQ(e->GetError(), "This method is not implemented for this content type.");
        EXPECT_EQ(e->GetDetails(), "PrevReportItem()");
        delete e;
    }
}

TEST_F(ImageViewTest, CommandsFollowTheEnableTable) {
    openPages(3);
    struct Case {
        int page;
        int id;
        bool enabled;
    };
    const Case cases[] = {
        {0, CTzImageView::ID_PREV_PAGE, false},
        {0, CTzImageView::ID_FIRST_PAGE, false},
        {0, CTzImageView::ID_NEXT_PAGE, true},
        {0, CTzImageView::ID_LAST_PAGE, true},
        {2, CTzImageView::ID_NEXT_PAGE, false},
        {2, CTzImageView::ID_LAST_PAGE, false},
        {2, CTzImageView::ID_FIRST_PAGE, true},
        {1, CTzImageView::ID_ZOOM_IN, true},
        {1, CTzImageView::ID_EDIT_COPY, false},
        {1, CTzImageView::ID_EDIT_DELETE, false},
        {1, CTzImageView::ID_HELP_CONTENTS, true},
        // Printing's interface is not registered here.
        {1, CTzImageView::ID_PRINT, false},
    };
    for (const Case& c : cases) {
        image()->SetPage(c.page);
        EXPECT_EQ(ui::queryCommandState(*view, c.id).enabled, c.enabled) << c.page << " " << c.id;
    }
    EXPECT_EQ(ui::queryCommandState(*view, CTzImageView::ID_PRINT).text,
              std::string("Printing is not available."));
}

TEST_F(ImageViewTest, RubberBandsSelectAboveTwentyFivePixels) {
    openPages(1);
    drag({50, 50}, {70, 80});  // 20 × 30
    ASSERT_TRUE(view->HasSelection());
    EXPECT_EQ(view->GetSelectionRect(), (RectF{50, 50, 20, 30}));
    EXPECT_EQ(listener->events.back(), "set");
    clickAt({300, 250});  // outside: cleared
    EXPECT_FALSE(view->HasSelection());
    drag({50, 50}, {75, 75});  // 25 × 25
    EXPECT_FALSE(view->HasSelection());
    // Up and to the left beyond the origin: normalised, clipped at 0.
    drag({40, 30}, {-20, -10});
    ASSERT_TRUE(view->HasSelection());
    EXPECT_EQ(view->GetSelectionRect(), (RectF{0, 0, 40, 30}));
}

// The commands of the frame go to the window with the keys: a click on the page must take them
// from wherever they were (the documents tree), else Print and Save As work on the tree's item.
TEST_F(ImageViewTest, AClickOfEitherButtonTakesTheKeyboardFocus) {
    openPages(1);
    ui::ControlRow row;
    row.id = 100;
    row.kind = ui::ControlKind::Edit;
    ui::Control other = ui::createControl(window, row, gfx::Rect{0, 0, 50, 20});
    ui::activateWindow(window);
    for (const ui::MouseButton button : {ui::MouseButton::Left, ui::MouseButton::Right}) {
        other.setFocus();
        ui::processEvents();
        ASSERT_TRUE(other.hasFocus());
        if (button == ui::MouseButton::Left) {
            clickAt({120, 100});
        } else {
            input.press(*view, {120, 100}, button);
            input.release(*view, {120, 100}, button);
        }
        EXPECT_TRUE(view->hasFocus()) << static_cast<int>(button);
        EXPECT_FALSE(other.hasFocus());
    }
}

TEST_F(ImageViewTest, ClickInsideASelectionDragsOnlyAfterAMove) {
    openPages(1);
    input.moveTo(*view, {50, 50});
    view->SetSelectionRect(RectF{10, 10, 100, 100});
    ui::DragDriver drags;
    // Without a move the tracker moves the selection.
    drag({50, 50}, {60, 70});
    EXPECT_TRUE(drags.drags().empty());
    EXPECT_EQ(view->GetSelectionRect(), (RectF{20, 30, 100, 100}));
    // After a move a press inside offers the picture and clears the selection.
    input.moveTo(*view, {61, 61});
    input.moveTo(*view, {60, 60});
    clickAt({60, 60});
    ASSERT_EQ(drags.drags().size(), 1u);
    EXPECT_FALSE(view->HasSelection());
}

TEST_F(ImageViewTest, HilitesAreSelectedMovedAndSearchHitsOnlyCentred) {
    openPages(1);
    RecordingView other;
    doc->AddView(&other);
    auto note =
        std::make_shared<CAnnotationHilite>(RectF{100, 100, 50, 40}, TzImage::MakeColor(255, 0, 0), 0, 9);
    doc->AddHilite(note);
    clickAt({120, 120});
    ASSERT_TRUE(view->IsHiliteSelected());
    EXPECT_EQ(view->GetSelectedHilite(), note);
    // Moving the selected hilite's tracker changes the hilite: hint 3 to every view.
    other.hints.clear();
    drag({120, 120}, {130, 125});
    EXPECT_EQ(note->m_rect, (RectF{110, 105, 50, 40}));
    EXPECT_EQ(other.hints, (std::vector<long>{3}));
    doc->RemoveView(&other);

    // A search hit far down the page is centred but never selected.
    image()->SetZoomScale(4.0f);
    view->SetScaledImageSize();
    auto hit = std::make_shared<CSearchHitHilite>(RectF{300, 600, 20, 10}, 0);
    hit->m_bInteractive = false;
    doc->AddHilite(hit);
    view->ScrollToHilite(*hit);
    EXPECT_FALSE(view->HasSelection());
    const gfx::Rect client = view->clientRect();
    EXPECT_EQ(view->scrollPosition(), (gfx::Point{1240 - client.width() / 2, 2420 - client.height() / 2}));
}

TEST_F(ImageViewTest, CopyPutsThePictureTextAndCitationOnTheClipboard) {
    openPages(1);
    EXPECT_TRUE(throwsVX([&] { view->CopySelectionToClipboard(); }));
    view->SetSelectionRect(RectF{0, 0, 40, 30});
    EXPECT_TRUE(ui::queryCommandState(*view, CTzImageView::ID_EDIT_COPY).enabled);
    view->CopySelectionToClipboardWithCitation();
    plat::clip::Provider& board = plat::clip::provider();
    board.open();
    const auto text = board.data(plat::clip::kText);
    const auto dib = board.data(plat::clip::kDib);
    const auto rtf = board.data(plat::clip::registerFormat("Rich Text Format"));
    board.close();
    ASSERT_TRUE(text && dib && rtf);
    EXPECT_EQ(*text, "\n\n([Untitled] at 1.)\n");
    const gfx::Image picture = gfx::Image::fromPackedDib(*dib);
    EXPECT_EQ(picture.width(), 40);
    EXPECT_TRUE(isBlack(picture.pixel(3, 3)));
    EXPECT_EQ(rtf->rfind("{\\rtf1 {\\pict\\pngblip ", 0), 0u);
    EXPECT_EQ(listener->events.back(), "copied");
    // In zoom-selection mode Copy is off.
    image()->SetSelectMode(1);
    EXPECT_FALSE(ui::queryCommandState(*view, CTzImageView::ID_EDIT_COPY).enabled);
}

// A portable exhibit without an OCR file has no text to copy: the copy carries the picture and
// no "[Image]" text from a file that is not there.
TEST_F(ImageViewTest, AnExhibitWithoutOcrCopiesNoText) {
    const std::string tif = file("scan.tif");
    ASSERT_TRUE(imgtest::writeRaster(tif, 8, 0, 600, 800));
    const std::string pex = file("scan.pex");
    ASSERT_TRUE(imgtest::writePex(pex, {{tif, 1}}, true, "{5A1E0C2B-0000-4000-8000-000000000003}"));
    open(pex);
    EXPECT_FALSE(view->CanCopyText());
    view->SetSelectionRect(RectF{0, 0, 40, 30});
    view->CopySelectionToClipboard();
    plat::clip::Provider& board = plat::clip::provider();
    board.open();
    const auto text = board.data(plat::clip::kText);
    board.close();
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(*text, "\n");
}

TEST_F(ImageViewTest, ZoomSelectionModeZoomsIntoTheDraggedRectangle) {
    openPages(1);
    image()->SetSelectMode(1);
    drag({0, 0}, {100, 75});
    EXPECT_FALSE(view->HasSelection());
    const gfx::Rect client = view->clientRect();
    EXPECT_FLOAT_EQ(image()->GetZoomScale(), std::min(client.width() / 100.0f, client.height() / 75.0f));
}

TEST_F(ImageViewTest, ZoomCustomHundredIsExactlyOne) {
    openPages(1);
    view->Zoom(2.0f);
    ui::TestDriver driver;
    driver.onNextDialog([](ui::Dialog& d) {
        d.setItemText(CBasicZoomDialog::kZoomCombo, "100");
        d.control(ui::IDOK).click();
        return -1;
    });
    ui::sendCommand(*view, CPubImageView::ID_ZOOM_CUSTOM);
    EXPECT_EQ(image()->GetZoomScale(), 1.0f);
    EXPECT_FALSE(view->IsBusy());
}

TEST_F(ImageViewTest, HilitesAreDrawnThroughTheLayeredChain) {
    openPages(1);
    EXPECT_EQ(view->BuildPageFilter(true), nullptr);  // no hilites, no chain
    auto hit = std::make_shared<CSearchHitHilite>(RectF{100, 100, 50, 20}, 0);
    hit->m_bInteractive = false;
    hit->m_crColor = TzImage::MakeColor(192, 192, 192);
    doc->AddHilite(hit);
    doc->AddHilite(std::make_shared<CLinkHilite>(RectF{0, 0, 16, 16}, TzImage::MakeColor(0, 0, 255), 0));
    doc->AddHilite(
        std::make_shared<CAnnotationHilite>(RectF{200, 200, 60, 40}, TzImage::MakeColor(255, 0, 0), 0, 1));
    doc->AddHilite(
        std::make_shared<CSmartTagHilite>(RectF{300, 150, 80, 20}, TzImage::MakeColor(0, 160, 0), 0));
    auto chain = std::dynamic_pointer_cast<ICompositeImgFilter>(view->BuildPageFilter(true));
    ASSERT_NE(chain, nullptr);
    for (const char* name : {"OverlayLayer", "TextLayer", "BackgroundLayer", "SelectionFilter"})
        EXPECT_NE(chain->FindFilter(name), nullptr) << name;

    const gfx::Image shot = paint();
    const gfx::Color fill = shot.pixel(120, 110);  // the search hit's grey fill
    EXPECT_LT(gfx::redOf(fill), 250);
    EXPECT_EQ(gfx::redOf(fill), gfx::blueOf(fill));
    const gfx::Color link = shot.pixel(5, 5);  // black text turned blue
    EXPECT_GT(gfx::blueOf(link), 200);
    EXPECT_LT(gfx::redOf(link), 60);
    const gfx::Color border = shot.pixel(200, 220);  // the annotation's frame
    EXPECT_GT(gfx::redOf(border), 150);
    EXPECT_LT(gfx::greenOf(border), 120);
    const gfx::Color inside = shot.pixel(230, 220);  // its tinted background
    EXPECT_GT(gfx::redOf(inside), gfx::greenOf(inside));
    // The smart tag's dashed underline: green and white along its bottom row.
    int green = 0;
    int white = 0;
    for (int x = 300; x < 380; ++x) {
        const gfx::Color c = shot.pixel(x, 169);
        green += gfx::greenOf(c) > 100 && gfx::redOf(c) < 100 ? 1 : 0;
        white += c == gfx::rgb(255, 255, 255) ? 1 : 0;
    }
    EXPECT_GT(green, 10);
    EXPECT_GT(white, 10);
    // Only what is there is added: a page with a search hit alone has no colourise filter.
    doc->RemoveHilitesOfKind(CLinkHilite());
    auto lean = std::dynamic_pointer_cast<ICompositeImgFilter>(view->BuildPageFilter(true));
    auto textLayer = std::dynamic_pointer_cast<ICompositeImgFilter>(lean->FindFilter("TextLayer"));
    ASSERT_NE(textLayer, nullptr);
    EXPECT_EQ(textLayer->AddFilter(std::make_shared<CCopyImgFilter>()), 2);  // the knockout alone before
}

TEST_F(ImageViewTest, TurnedPageIsFilteredBeforeItTurns) {
    openPages(1);
    auto hit = std::make_shared<CSearchHitHilite>(RectF{100, 100, 50, 20}, 0);
    hit->m_bInteractive = false;
    hit->m_crColor = TzImage::MakeColor(0, 0, 200);
    doc->AddHilite(hit);
    view->Zoom(0.5f);
    ui::sendCommand(*view, CTzImageView::ID_ROTATE_RIGHT);
    const gfx::Image shot = paint();
    // Shown at (340, 50) × (10, 25) on the turned page.
    EXPECT_GT(gfx::blueOf(shot.pixel(345, 62)), gfx::redOf(shot.pixel(345, 62)));
    EXPECT_EQ(shot.pixel(345, 90), gfx::rgb(255, 255, 255));
}

TEST_F(ImageViewTest, FindNextSkipsVisibleHitsAndStopsAtTheNextPage) {
    openPages(3);
    using Hit = CViewerImageView::SHit;
    view->SetSearchResults({Hit{1, 100, 100, 150, 120}, Hit{1, 200, 100, 250, 120},
                            Hit{1, 2000, 3000, 2050, 3020}, Hit{2, 100, 100, 150, 120}},
                           "word");
    EXPECT_EQ(view->GetCurrentHit(), 0);
    EXPECT_EQ(image()->GetPage(), 0);
    EXPECT_FALSE(view->HasSelection());  // centred, never selected
    const auto& first = image()->GetPageHilites(0).GetHilites();
    ASSERT_EQ(first.size(), 3u);
    EXPECT_FALSE(first[1]->m_bInteractive);
    EXPECT_EQ(first[1]->m_rect, (RectF{200, 100, 50, 20}));
    EXPECT_EQ(image()->GetPageHilites(1).GetHilites().size(), 1u);

    EXPECT_EQ(view->FindPrevHit(), -1);
    EXPECT_EQ(view->FindNextHit(), 2);                    // the second hit is on screen already
    view->SetSearchResults(*view->GetResults(), "word");  // showing again replaces, never doubles
    EXPECT_EQ(image()->GetPageHilites(0).GetHilites().size(), 3u);
    ui::sendCommand(*view, CViewerImageView::ID_FIND_NEXT);
    EXPECT_EQ(view->GetCurrentHit(), 2);
    EXPECT_EQ(image()->GetPage(), 0);
    EXPECT_GT(view->scrollPosition().y, 0);
    EXPECT_EQ(view->FindNextHit(), 3);  // the first hit of the next page
    ui::sendCommand(*view, CViewerImageView::ID_FIND_NEXT);
    EXPECT_EQ(image()->GetPage(), 1);
    EXPECT_EQ(view->FindNextHit(), -1);  // off at the last
    EXPECT_EQ(view->FindPrevHit(), 2);
    // Without the exhibit's recognised text the commands stay off.
    EXPECT_FALSE(ui::queryCommandState(*view, CViewerImageView::ID_FIND_PREV).enabled);
}

TEST_F(ImageViewTest, FindWithoutASearchClientSaysSo) {
    openPages(1);
    ui::TestDriver driver;
    driver.onNextDialog([](ui::Dialog& d) {
        d.setItemText(CContentFindDlg::kFindEdit, "word");
        return 1023;
    });
    view->OnEditFind();
    ASSERT_EQ(driver.messageBoxes().size(), 1u);
    EXPECT_EQ(driver.messageBoxes()[0].text, "Error performing find in document");
    EXPECT_EQ(view->GetResults(), nullptr);
}

TEST_F(ImageViewTest, FindShowsTheClientsRowsAsGreyHitsAndTellsItsFailures) {
    search = std::make_shared<RowsSearch>();
    search->rows = {RowsSearch::Row(1, 100, 100, 150, 120), RowsSearch::Row(2, 20, 700, 90, 730),
                    RowsSearch::Row(2, 300, 40, 340, 60)};
    openPages(3);
    ui::TestDriver driver;
    const auto find = [&](const char* text) {
        answerFindWith(driver, text);
        view->OnEditFind();
    };
    find("invoice");
    EXPECT_EQ(search->queries.back(), "invoice");
    EXPECT_TRUE(driver.messageBoxes().empty());
    ASSERT_NE(view->GetResults(), nullptr);
    ASSERT_EQ(view->GetResults()->size(), 3u);
    const CViewerImageView::SHit& third = (*view->GetResults())[2];
    EXPECT_EQ((std::vector<int>{third.page, third.left, third.top, third.right, third.bottom}),
              (std::vector<int>{2, 300, 40, 340, 60}));
    EXPECT_EQ(image()->GetPage(), 0);
    ASSERT_EQ(image()->GetPageHilites(1).GetHilites().size(), 2u);
    const TzImage::CPageHilite& second = *image()->GetPageHilites(1).GetHilites()[1];
    EXPECT_EQ(second.m_rect, (RectF{300, 40, 40, 20}));
    EXPECT_EQ(second.m_crColor, TzImage::MakeColor(192, 192, 192));
    EXPECT_FALSE(second.m_bInteractive);
    // A second find replaces the hits: the old ones do not stay beside the new.
    search->rows = {RowsSearch::Row(2, 10, 10, 50, 30)};
    find("paid");
    EXPECT_TRUE(image()->GetPageHilites(0).GetHilites().empty());
    EXPECT_EQ(image()->GetPageHilites(1).GetHilites().size(), 1u);
    EXPECT_EQ(image()->GetPage(), 1);

    struct Case {
        const char* text;
        ESCResult result;
        bool rows;
        const char* message;
    };
    const Case cases[] = {
        {"the", static_cast<ESCResult>(24), true,
         "All of the search terms were common words so the search could not be performed"},
        {"", static_cast<ESCResult>(24), true, "Error performing find in document"},
        {"zebra", ESCR_SUCCESS, false, "Finished searching the document. The search term was not found."},
    };
    for (const Case& c : cases) {
        search->result = c.result;
        if (!c.rows) search->rows.clear();
        find(c.text);
        ASSERT_FALSE(driver.messageBoxes().empty()) << c.text;
        EXPECT_EQ(driver.messageBoxes().back().text, c.message) << c.text;
        EXPECT_EQ(view->GetResults(), nullptr) << c.text;
    }
}

TEST_F(ImageViewTest, CopiesOfTheThirdPageCiteItOnlyWhenAsked) {
    openPages(3);
    view->GoToPage(3);
    view->SetSelectionRect(RectF{10, 10, 60, 40});
    const auto clipboardText = [] {
        plat::clip::Provider& board = plat::clip::provider();
        board.open();
        const auto text = board.data(plat::clip::kText);
        board.close();
        return text.value_or("(none)");
    };
    view->CopySelectionToClipboard();
    EXPECT_EQ(clipboardText(), "\n");
    view->CopySelectionToClipboardWithCitation();
    EXPECT_EQ(clipboardText(), "\n\n([Untitled] at 3.)\n");
}

TEST_F(ImageViewTest, BilevelPagesAreMagnifiedSharpAndShrunkToGreys) {
    // A 1-bit bitmap with a palette (a min-is-black G4 TIFF would be read as a fax, black and white
    // swapped).
    const std::string path = file("bilevel.bmp");
    ASSERT_TRUE(imgtest::writeRaster(path, 1, 0, 600, 800));
    open(path);
    // Doubled: the 16-pixel square ends at 32.
    view->Zoom(2.0f);
    view->ScrollToImagePosition(0, 0);
    gfx::Image shot = paint();
    EXPECT_TRUE(isBlack(shot.pixel(31, 31)));
    EXPECT_EQ(shot.pixel(33, 31), gfx::rgb(255, 255, 255));
    EXPECT_EQ(shot.pixel(31, 33), gfx::rgb(255, 255, 255));
    // A third: display column 5 shows source columns 15 to 17, one of them black (the page,
    // narrower than the view, stands centred).
    view->Zoom(1.0f / 3.0f);
    ASSERT_FLOAT_EQ(view->GetDisplayWidth(), 200);
    shot = paint();
    const gfx::Point o = view->PageOrigin();
    EXPECT_TRUE(isBlack(shot.pixel(o.x + 2, o.y + 2)));
    const gfx::Color edge = shot.pixel(o.x + 5, o.y + 2);
    EXPECT_GT(gfx::redOf(edge), 120);
    EXPECT_LT(gfx::redOf(edge), 220);
    EXPECT_EQ(shot.pixel(o.x + 8, o.y + 2), gfx::rgb(255, 255, 255));
}
