#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "foundation/settings/KvoSettings.h"
#include "images/engine/ImageLibrary.h"
#include "images/engine/TzImage.h"
#include "images/engine/tests/support/ImageFixtures.h"
#include "platform/gfx/DC.h"
#include "platform/gfx/PrintContext.h"
#include "platform/ui/Application.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/Window.h"
#include "platform/ui/frame/Desktop.h"
#include "platform/ui/print/PrintTestDriver.h"
#include "platform/ui/print/Printers.h"
#include "printing/PrintSetups.h"
#include "printing/content/ImagePrintHandler.h"
#include "printing/tests/PrintTestSupport.h"
#include "printstyles/HdrFtr.h"
#include "printstyles/TxPS.h"
#include "tools/testsupport/TestEnvironment.h"

namespace gfx = plat::gfx;
namespace ui = plat::ui;
namespace print = plat::ui::print;

namespace {

std::string file(const char* name) {
    return (testsupport::testRoot() / name).string();
}

class ImagePrintHandlerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui::ensureApplication();
        SetKvoSettingsKey(kOrvikZevudezirSettingsKey);
        StartImageLibrary();
        print::PrinterInfo p;
        p.name = "Image 300";
        p.device = printtest::printerSpec(300);
        printers.addImagePrinter(p);
        print::setDefaultPrinter(p.name);
        SetPrintTheme(nullptr);
        for (CTxPS* s : {&full, &condensed}) {
            s->m_nStartFullSized = 0;
            s->m_nEndFullSized = 0;
            s->m_nWhichCondensed = 0;
            s->m_bIsBestFit = false;
            s->m_nZoomScale = 100;
            s->m_nPageNumInMargin = 1;  // no page number inside the cell
        }
        condensed.m_nTranscriptColumns = 2;
        condensed.m_nTranscriptRows = 2;
        condensed.m_nNotesMode = 0;
        CurrentPrintSetups().fullSize = &full;
    }
    void TearDown() override {
        SetPrintTheme(nullptr);
        SetKvoSettingsKey("");
    }

    // Draws one sheet on a 300 dpi image printer; the drawing context is kept for reading.
    void drawSheet(CTzImagePrintHandler& handler, int sheet) {
        log = std::make_shared<gfx::ImageJobLog>();
        dc = gfx::PrintContext::forImages(printtest::printerSpec(300), gfx::JobSettings{}, log);
        handler.Paginate(nullptr, *dc);
        ASSERT_TRUE(dc->startDoc(gfx::DocInfo{"image", ""}));
        dc->startPage();
        ASSERT_TRUE(handler.OnDrawPage(*dc, *dc, sheet, 2.0f, false, 1));
    }

    print::PrintTestDriver printers;
    ui::TestDriver driver;
    CHdrFtr hdrFtr{"", "", ""};
    CDocumentPS full{hdrFtr, "", "", "", false};
    CDocumentPS condensed{hdrFtr, "", "", "", true};
    std::shared_ptr<gfx::ImageJobLog> log;
    std::unique_ptr<gfx::PrintContext> dc;
};

TEST_F(ImagePrintHandlerTest, PagesBecomeSheetsByTheSetupsGrid) {
    const std::string path = file("five.tif");
    ASSERT_TRUE(imgtest::writeGreyTiff(path, 5));
    condensed.m_nStartFullSized = 1;
    CTzImagePrintHandler grid(1, path, &condensed);
    auto ic = gfx::DC::information(printtest::printerSpec(300));
    EXPECT_EQ(grid.GetTranscriptPageCount(), 5);
    EXPECT_EQ(grid.Paginate(nullptr, ic), 2);  // 1 + ceil(4 / 4)
    EXPECT_EQ(grid.GetPrintType(), 15);
    EXPECT_FALSE(grid.CanZoom());

    // Notes in a column leave one column of the two: 1 + ceil(4 / 2).
    condensed.m_nNotesMode = 2;
    EXPECT_EQ(grid.Paginate(nullptr, ic), 3);

    // The view is a child of the main window that never shows.
    ui::Window main;
    ASSERT_TRUE(main.create(ui::WindowKind::TopLevel, gfx::Rect{0, 0, 400, 300}, "Main"));
    main.show();
    ui::setMainWindow(&main);
    CTzImagePrintHandler single(1, path, &full);
    ui::setMainWindow(nullptr);
    EXPECT_EQ(single.parent(), &main);
    EXPECT_FALSE(single.isVisible());
    EXPECT_EQ(single.Paginate(nullptr, ic), 5);
    EXPECT_EQ(single.GetPrintType(), 14);
    EXPECT_TRUE(single.CanZoom());
    // The print job is named by the title given, else by the file's name.
    EXPECT_EQ(single.GetDocumentTitle(), "five.tif");
    single.SetDocumentTitle("Photographs");
    EXPECT_EQ(single.GetDocumentTitle(), "Photographs");
    EXPECT_TRUE(driver.messageBoxes().empty());
}

TEST_F(ImagePrintHandlerTest, PrintedSizeFollowsTheFitModeAndTheCell) {
    // 192 x 96 pixels at 96 dpi (3780 dots a metre): two inches by one.
    const std::string path = file("wide.png");
    ASSERT_TRUE(imgtest::writeRaster(path, 24, 3780, 192, 96));
    const struct {
        const char* name;
        bool condensedSetup;
        bool bestFit;
        int zoomScale;
        float width, height;  // -1: the cell's width
    } cases[] = {
        {"zoom 50 % full page", false, false, 50, 300, 150},
        {"zoom 100 % on a 2 x 2 cell", true, false, 100, 300, 150},
        {"best fit", false, true, 100, -1, -1},
    };
    for (const auto& c : cases) {
        CDocumentPS& setup = c.condensedSetup ? condensed : full;
        setup.m_bIsBestFit = c.bestFit;
        setup.m_nZoomScale = c.zoomScale;
        CTzImagePrintHandler handler(1, path, &setup);
        drawSheet(handler, 0);
        const gfx::Rect cell = handler.GetPrintRect();
        if (c.width < 0) {
            EXPECT_NEAR(handler.GetPrintedWidth(), cell.width(), 1.0f) << c.name;
            EXPECT_NEAR(handler.GetPrintedHeight(), cell.width() / 2.0f, 1.0f) << c.name;
        } else {
            EXPECT_NEAR(handler.GetPrintedWidth(), c.width, 1.0f) << c.name;
            EXPECT_NEAR(handler.GetPrintedHeight(), c.height, 1.0f) << c.name;
        }
        dc->endPage();
        dc->endDoc();
    }
    // Actual size ignores the zoom: 600 x 300 printer pixels.
    full.m_bIsBestFit = false;
    CTzImagePrintHandler actual(1, path, &full);
    drawSheet(actual, 0);
    actual.GetImage()->SetFit(1);
    actual.UpdatePrintSize(*dc, true);
    EXPECT_NEAR(actual.GetPrintedWidth(), 600.0f, 1.0f);
    EXPECT_NEAR(actual.GetPrintedHeight(), 300.0f, 1.0f);
    // Turned a quarter, the page prints upright: 300 x 600.
    actual.GetImage()->RotateRight();
    actual.UpdatePrintSize(*dc, true);
    EXPECT_NEAR(actual.GetPrintedWidth(), 300.0f, 1.0f);
    EXPECT_NEAR(actual.GetPrintedHeight(), 600.0f, 1.0f);
}

TEST_F(ImagePrintHandlerTest, ThePagesPixelsLandInsideThePrintedCell) {
    // White with a black 16 x 16 square at the top left, 96 dpi: the square prints 50 pixels wide.
    const std::string path = file("square.png");
    ASSERT_TRUE(imgtest::writeRaster(path, 24, 3780, 192, 96));
    CTzImagePrintHandler handler(1, path, &full);
    drawSheet(handler, 0);
    const gfx::Rect cell = handler.GetPrintRect();
    ASSERT_FALSE(cell.isEmpty());
    const gfx::Image pixels = dc->readPixels(gfx::Rect{cell.left, cell.top, cell.left + 120, cell.top + 120});
    EXPECT_EQ(pixels.pixel(5, 5) & 0xFFFFFF, 0u);
    EXPECT_EQ(pixels.pixel(45, 45) & 0xFFFFFF, 0u);
    EXPECT_EQ(pixels.pixel(56, 5) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(pixels.pixel(5, 56) & 0xFFFFFF, 0xFFFFFFu);
    // Nothing is drawn left of or above the cell.
    const gfx::Image outside = dc->readPixels(gfx::Rect{cell.left - 20, cell.top - 20, cell.left, cell.top});
    EXPECT_EQ(outside.pixel(10, 10) & 0xFFFFFF, 0xFFFFFFu);
    dc->endPage();
    dc->endDoc();
}

// A page number inside the cell stands above the page, which does not cover it in a preview: the
// whole height of "Page 1" shows above the page.
TEST_F(ImagePrintHandlerTest, ThePageNumberStandsAboveThePageAndShowsWhole) {
    const std::string path = file("page.tif");
    ASSERT_TRUE(imgtest::writeRaster(path, 1, 3780, 850, 1100));  // a dark scanned page
    full.m_nPageNumInMargin = 0;
    full.m_nPageNumPos = 2;  // top right
    full.m_nPageNumPage = 1;
    full.m_bIsBestFit = true;
    CTzImagePrintHandler handler(1, path, &full);
    auto printer = gfx::DC::information(printtest::printerSpec(300));
    handler.Paginate(nullptr, printer);
    gfx::Image canvas(1000, 1300);
    canvas.fill(gfx::rgb(255, 255, 255));
    {
        gfx::DC preview(canvas);
        ASSERT_TRUE(handler.OnDrawPage(preview, printer, 0, 2.0f, false, 1));
    }
    const gfx::Rect print = handler.GetPrintRect();
    ASSERT_FALSE(print.isEmpty());
    // The number's ink above the page ends before the page starts: the page does not cut it off.
    int inkRows = 0, lowestInk = -1;
    for (int y = std::max(0, print.top - 80); y < print.top; ++y) {
        bool ink = false;
        for (int x = std::max(0, print.right - 150); x < print.right && !ink; ++x)
            ink = (canvas.pixel(x, y) & 0xFF) < 128;
        if (ink) {
            ++inkRows;
            lowestInk = y;
        }
    }
    EXPECT_GE(inkRows, 5) << "no number above the page";
    EXPECT_LT(lowestInk, print.top - 2) << "the page cuts the number off";
}

TEST_F(ImagePrintHandlerTest, ZoomCommandsStoreTheZoomAndLeaveBestFit) {
    const std::string path = file("zoom.png");
    ASSERT_TRUE(imgtest::writeRaster(path, 8, 0));
    full.m_bIsBestFit = true;
    CTzImagePrintHandler handler(1, path, &full);
    CTzImage& image = *handler.GetImage();
    EXPECT_EQ(image.GetFit(), 2);
    EXPECT_FLOAT_EQ(handler.GetZoomStep(), 0.1f);

    // Best Fit twice: out of best fit at the image's zoom, then back into it.
    image.SetZoomScaleAsResultOfFit(0.5f);
    handler.BestFit();
    EXPECT_FALSE(handler.IsBestFit());
    EXPECT_EQ(image.GetFit(), 0);
    EXPECT_EQ(full.m_nZoomScale, 50);
    handler.BestFit();
    EXPECT_TRUE(handler.IsBestFit());
    EXPECT_EQ(image.GetFit(), 2);

    // Zoom Out at the step keeps the zoom but leaves best fit.
    image.SetZoomScale(0.1f);
    image.SetFit(2);
    full.m_bIsBestFit = true;
    handler.ZoomOut();
    EXPECT_FLOAT_EQ(image.GetZoomScale(), 0.1f);
    EXPECT_FALSE(handler.IsBestFit());
    EXPECT_EQ(image.GetFit(), 0);
    EXPECT_EQ(full.m_nZoomScale, 10);

    handler.ZoomIn();
    handler.ZoomIn();
    EXPECT_NEAR(image.GetZoomScale(), 0.3f, 1e-5f);
    EXPECT_EQ(full.m_nZoomScale, 30);
    handler.ZoomOut();
    EXPECT_NEAR(image.GetZoomScale(), 0.2f, 1e-5f);
    handler.ScaleZoom(0.5f);
    EXPECT_NEAR(image.GetZoomScale(), 0.3f, 1e-5f);
    EXPECT_EQ(full.m_nZoomScale, 30);
}

TEST_F(ImagePrintHandlerTest, ABrokenFileIsReportedOnceAndHasNoPages) {
    // A picture that is none, and an exhibit package that is none (the engine raises for it).
    std::size_t boxes = 0;
    for (const char* name : {"broken.png", "broken.pex"}) {
        const std::string path = file(name);
        std::FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs("not a picture", f);
        std::fclose(f);
        CTzImagePrintHandler handler(1, path, &full);
        ASSERT_EQ(driver.messageBoxes().size(), ++boxes) << name;
        const std::string text = driver.messageBoxes().back().text;
        EXPECT_EQ(text.rfind("Error opening " + path + ".\n", 0), 0u) << text;
        EXPECT_GT(text.size(), ("Error opening " + path + ".\n").size()) << "the engine's reason follows";
        EXPECT_EQ(handler.GetTranscriptPageCount(), 0);
        auto ic = gfx::DC::information(printtest::printerSpec(300));
        EXPECT_EQ(handler.Paginate(nullptr, ic), 0);
        EXPECT_EQ(driver.messageBoxes().size(), boxes);
        EXPECT_FALSE(handler.isVisible());
    }

    // An empty path opens nothing and says nothing.
    CTzImagePrintHandler none(1, "", &full);
    EXPECT_EQ(none.GetTranscriptPageCount(), 0);
    EXPECT_EQ(driver.messageBoxes().size(), boxes);
}

}  // namespace
