#include <gtest/gtest.h>
#include <time.h>

#include <QBuffer>
#include <QFont>
#include <QPdfWriter>
#include <QTextDocument>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "bundle/manager/BundleManager.h"
#include "bundle/model/ContentId.h"
#include "bundle/model/PubBundle.h"
#include "bundle/model/PubBundleExhibit.h"
#include "bundle/model/PubBundleExhibitItem.h"
#include "docview/ViewerTech.h"
#include "docview/ViewerTechInfoCreators.h"
#include "foundation/settings/KvoSettings.h"
#include "images/engine/ImageLibrary.h"
#include "images/engine/tests/EngineTestSupport.h"
#include "images/engine/tests/support/ImageFixtures.h"
#include "images/exhibits/PexAuxData.h"
#include "images/exhibits/WriterPEX.h"
#include "platform/convert/Convert.h"
#include "platform/gfx/PrintContext.h"
#include "platform/msgbox/MessageBox.h"
#include "platform/pdf/Pdf.h"
#include "platform/pdf/tests/support/PdfFixture.h"
#include "platform/task/Runner.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/Window.h"
#include "platform/ui/dialogs/FileDialog.h"
#include "platform/ui/frame/Desktop.h"
#include "platform/ui/print/PrintDialog.h"
#include "platform/ui/print/PrintTestDriver.h"
#include "platform/ui/print/Printers.h"
#include "printing/PrintEngine.h"
#include "printing/PrintSetups.h"
#include "printing/content/ImagePrintHandler.h"
#include "printing/content/VTPrintHandler.h"
#include "printing/controller/PrintController.h"
#include "printing/preview/NewPreviewUI.h"
#include "printing/preview/TzPreviewUI.h"
#include "printing/tests/PrintTestSupport.h"
#include "printstyles/ThemeManager.h"
#include "printstyles/ThemeVX.h"
#include "printstyles/TxPS.h"
#include "printstyles/ui/PageSetupSheet.h"
#include "shell/kit/help/HtmlHelp.h"
#include "tools/testsupport/TestEnvironment.h"

namespace gfx = plat::gfx;
namespace ui = plat::ui;
namespace print = plat::ui::print;
namespace fs = std::filesystem;

namespace {

// The CPU time this process has taken, in seconds.
double cpuSeconds() {
    timespec now{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

class PrintControllerContentTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui::ensureApplication();
        SetKvoSettingsKey(kOrvikZevudezirSettingsKey);
        StartImageLibrary();
        print::PrinterInfo p;
        p.name = "Image 100";
        p.device = printtest::printerSpec(100);
        jobs = printers.addImagePrinter(p);
        print::setDefaultPrinter(p.name);
        // A three-page image exhibit in the bundle.
        const std::string tiff = imgtest::file("three.tif");
        ASSERT_TRUE(imgtest::writeGreyTiff(tiff, 3));
        exhibitPath = imgtest::file("three.pex");
        std::remove(exhibitPath.c_str());
        ASSERT_TRUE(imgtest::writePex(exhibitPath, {{tiff, 3}}));
        std::string folder;
        ASSERT_TRUE(CBundleManager::GetInstance()->NewBundle(folder));
        CPubBundleExhibit exhibit;
        exhibit.m_strExhibitTitle = "Photographs";
        exhibit.SetIsImage(true);
        CPubBundleExhibitItem item;
        item.m_strPath = exhibitPath;
        item.m_strPathType = "ABSOLUTE";
        item.m_strImageType = "PEX";
        exhibit.AddExhibitItem(item);
        ASSERT_TRUE(CBundleManager::GetInstance()->GetCurrentBundle()->AddExhibit(exhibit, false));
        id = CContentId(CContentId::kindDocument, exhibit.m_strGUID);
        ASSERT_TRUE(controller.Initialize());
        CThemeVX* none = CThemeManager::GetThemeMgr(0)->GetNoTheme();
        setup = dynamic_cast<CTxPS*>(none->GetPS(10));
        ASSERT_NE(setup, nullptr);
    }
    void TearDown() override {
        controller.DeInitialize();
        CBundleManager::DestroyInstance();
        SetPrintTheme(nullptr);
        CThemeManager::DestroyThemeMgr(false);
        SetKvoSettingsKey("");
    }
    // A document exhibit of one file (named `fileName`, holding `contents`) with its page
    // information, as a bundle keeps one, or without it (the package writer takes that too); its
    // path.
    static std::string WriteDocumentPex(const std::string& fileName, const std::string& contents,
                                        bool withPageInfo = true) {
        const std::string stem = fileName.substr(0, fileName.rfind('.'));
        const std::string source = imgtest::file(fileName.c_str());
        testsupport::writeFile(source, contents);
        const std::string pageInfo = imgtest::file((stem + ".pageml.xml").c_str());
        if (withPageInfo) CViewerTechPageInfoCreator(false).CreatePageInfo(source, pageInfo);
        CPexAuxData record;
        record.m_bIsImage = false;
        CAddFilePEX document;
        document.m_strSource = source;
        document.m_strFileName = fileName;
        CAddFilePEX pageML;
        pageML.m_strSource = pageInfo;
        pageML.m_strFileName = "PAGEML.xml";
        const std::string path = imgtest::file((stem + ".pex").c_str());
        std::remove(path.c_str());
        EXPECT_TRUE(CWriterPEX().WritePEX(path.c_str(), &record, &document, nullptr, nullptr,
                                          withPageInfo ? &pageML : nullptr));
        return path;
    }
    std::vector<std::string> boxTexts() const {
        std::vector<std::string> texts;
        for (const auto& box : driver.messageBoxes()) texts.push_back(box.text);
        return texts;
    }

    // Answers the next print: the PDF printer is picked, the file named `pdfPath`, and the
    // question whether to open the PDF is answered No.
    void AnswerPrintToPdfFile(const std::string& pdfPath) {
        driver.onNextDialog([](ui::Dialog& d) {
            auto& dialog = static_cast<print::PrintDialog&>(d);
            EXPECT_TRUE(dialog.pickPrinter(print::pdfPrinterName()));
            dialog.control(ui::IDOK).click();
            return -1;
        });
        driver.onNextDialog([pdfPath](ui::Dialog& d) {
            auto& save = static_cast<ui::FileDialog&>(d);
            save.typeName(pdfPath);
            save.accept();
            return -1;
        });
        driver.answerNextMessageBox(plat::msgbox::IDNO);
    }
    // A document exhibit of one file printed through the controller to the PDF printer, with a
    // main window as the viewer has one; the printed PDF's path.
    // With `cpu`, the CPU seconds of the print's command (the package read, the document laid
    // out and printed) go there.
    std::string PrintDocumentToPdf(const std::string& fileName, const std::string& contents,
                                   bool withPageInfo = true, double* cpu = nullptr) {
        EXPECT_TRUE(ViewerTechInit());
        EXPECT_TRUE(main.create(ui::WindowKind::TopLevel, gfx::Rect{0, 0, 400, 300}, "Main"));
        main.show();
        ui::setMainWindow(&main);
        const std::string path = WriteDocumentPex(fileName, contents, withPageInfo);
        CPrintEngine::RecordPdfPrinterName();
        const std::string pdfPath = (testsupport::makeTempDir("printed") / (fileName + ".pdf")).string();
        AnswerPrintToPdfFile(pdfPath);
        const double began = cpuSeconds();
        EXPECT_TRUE(controller.Print(path.c_str(), 1, false, false, nullptr));
        if (cpu) *cpu = cpuSeconds() - began;
        ui::setMainWindow(nullptr);
        ViewerTechDeInit();
        return pdfPath;
    }

    print::PrintTestDriver printers;
    ui::TestDriver driver;
    std::shared_ptr<plat::gfx::ImageJobLog> jobs;
    std::string exhibitPath;
    CContentId id;
    CTxPS* setup = nullptr;
    ui::Window main;  // outlives the controller's sheets
    cui::CPrintController controller;
};

// Also when the bundle's record does not say that the exhibit is an image (a bundle written so):
// its package holds one, and it prints as one instead of failing as a text document.
TEST_F(PrintControllerContentTest, AnImageExhibitPrintsEveryPage) {
    EXPECT_EQ(cui::CPrintController::GetPrintType(1, false, true), 14);
    for (const bool recordSaysImage : {true, false}) {
        SCOPED_TRACE(recordSaysImage ? "record says image" : "record says nothing");
        CPubBundle* bundle = CBundleManager::GetInstance()->GetCurrentBundle();
        CPubBundleExhibit exhibit;
        ASSERT_TRUE(bundle->GetExhibit(id, exhibit));
        exhibit.SetIsImage(recordSaysImage);
        ASSERT_TRUE(bundle->RemoveExhibit(id));
        ASSERT_TRUE(bundle->AddExhibit(exhibit, false));
        jobs->jobs.clear();
        driver.onNextDialog([](ui::Dialog& d) {
            d.control(ui::IDOK).click();
            return -1;
        });
        ASSERT_TRUE(controller.Print(id, 1, false, false, nullptr));
        ASSERT_EQ(jobs->jobs.size(), 1u);
        EXPECT_EQ(jobs->jobs[0].pages.size(), 3u);
        // The print queue shows the exhibit's title in the case, not its package's file name.
        EXPECT_EQ(jobs->jobs[0].title, "Photographs");
        EXPECT_TRUE(driver.messageBoxes().empty()) << boxTexts()[0];
    }
}

TEST_F(PrintControllerContentTest, AnImageExhibitPrintedToThePdfPrinterHasItsPages) {
    CPrintEngine::RecordPdfPrinterName();
    std::vector<std::string> opened;
    SetDesktopOpener([&](const std::string& p) {
        opened.push_back(p);
        return 0ul;
    });
    const std::string pdfPath = (testsupport::makeTempDir("imagepdf") / "Photographs.pdf").string();
    AnswerPrintToPdfFile(pdfPath);
    controller.Print(id, 1, false, false, nullptr);
    SetDesktopOpener({});
    const std::string bytes = testsupport::readFile(pdfPath);
    auto pdf = plat::pdf::Document::open(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    ASSERT_TRUE(pdf) << "no PDF written";
    EXPECT_EQ(pdf->pageCount(), 3);
    EXPECT_TRUE(opened.empty());
}

// A scanned fax keeps its bilevel pages bilevel on paper: each is one bit a pixel in the PDF
// (its grey page too, whose pixels are all black or white), where colour pages were JPEG.
TEST_F(PrintControllerContentTest, ABilevelScanPrintsAsOneBitImages) {
    const std::string lister = plat::task::findProgram("pdfimages");
    if (lister.empty()) GTEST_SKIP() << "pdfimages (Debian poppler-utils) lists the printed images";
    const std::string tiff = imgtest::file("fax.tif");
    ASSERT_TRUE(imgtest::writeFaxTiff(tiff));  // G4 and G3 bilevel pages, an 8-bit one in black and white
    const std::string fax = imgtest::file("fax.pex");
    std::remove(fax.c_str());
    ASSERT_TRUE(imgtest::writePex(fax, {{tiff, 3}}));
    CPubBundleExhibit exhibit;
    exhibit.m_strExhibitTitle = "Fax";
    exhibit.SetIsImage(true);
    CPubBundleExhibitItem item;
    item.m_strPath = fax;
    item.m_strPathType = "ABSOLUTE";
    item.m_strImageType = "PEX";
    exhibit.AddExhibitItem(item);
    ASSERT_TRUE(CBundleManager::GetInstance()->GetCurrentBundle()->AddExhibit(exhibit, false));

    CPrintEngine::RecordPdfPrinterName();
    SetDesktopOpener([](const std::string&) { return 0ul; });
    const std::string pdfPath = (testsupport::makeTempDir("faxpdf") / "Fax.pdf").string();
    AnswerPrintToPdfFile(pdfPath);
    controller.Print(CContentId(CContentId::kindDocument, exhibit.m_strGUID), 1, false, false, nullptr);
    SetDesktopOpener({});

    std::string listing;
    std::uint32_t code = 1;
    ASSERT_TRUE(plat::task::processRunner().run(lister, {"-list", pdfPath}, listing, code));
    ASSERT_EQ(code, 0u) << listing;
    // "page num type width height color comp bpc enc ...", two heading lines: the page, the
    // colour space, the components and the bits of each image.
    std::vector<std::string> images;
    std::istringstream lines(listing);
    std::string line;
    for (int skip = 0; skip < 2 && std::getline(lines, line);) ++skip;
    while (std::getline(lines, line)) {
        std::istringstream cells(line);
        std::string page, num, type, width, height, color, comp, bpc;
        if (cells >> page >> num >> type >> width >> height >> color >> comp >> bpc)
            images.push_back(page + " " + width + "x" + height + " " + color + " " + comp + " " + bpc);
    }
    EXPECT_EQ(images, (std::vector<std::string>{"1 64x48 gray 1 1", "2 64x48 gray 1 1", "3 64x48 gray 1 1"}))
        << listing;
    // Black where the scan is black and white elsewhere: the page shows its square, not its
    // negative.
    const std::string bytes = testsupport::readFile(pdfPath);
    auto pdf = plat::pdf::Document::open(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    ASSERT_TRUE(pdf);
    ASSERT_EQ(pdf->pageCount(), 3);
    double width = 0, height = 0;
    ASSERT_TRUE(pdf->pageSize(0, width, height));
    const int w = static_cast<int>(width * 50 / 72), h = static_cast<int>(height * 50 / 72);
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(w) * h * 3);
    ASSERT_TRUE(pdf->render(0, 50, w, h, pixels.data(), static_cast<std::size_t>(w) * 3));
    std::size_t dark = 0;
    for (std::size_t i = 0; i < pixels.size(); i += 3) dark += pixels[i] < 64 ? 1 : 0;
    // The square is a twelfth of the scan's area; the scan covers part of the sheet.
    EXPECT_GT(dark, 0u);
    EXPECT_LT(dark, pixels.size() / 3 / 12);
}

TEST_F(PrintControllerContentTest, ThePreviewsZoomCommandsReachTheHandlerAndPageSetupReopensTheImageSheet) {
    setup->m_bIsBestFit = true;
    setup->m_nZoomScale = 100;
    int pageCount = -1;
    driver.onNextDialog([&](ui::Dialog& d) {
        auto* dialog = dynamic_cast<CTzImagePreviewUI*>(&d);
        EXPECT_NE(dialog, nullptr) << "the image preview, with the image toolbar";
        if (!dialog) return -1;
        // The preview is shown by the dialog's deferred start, a posted message.
        EXPECT_TRUE(testsupport::waitUntil([&] { return dialog->GetPreview()->isCreated(); },
                                           [] { ui::processEvents(); }));
        CNewPreviewUI& preview = *dialog->GetPreview();
        pageCount = preview.GetPageCount();
        preview.OnPreviewCommand(5002);  // Best Fit: out of best fit
        EXPECT_FALSE(setup->m_bIsBestFit);
        preview.OnPreviewCommand(5000);  // Zoom In
        const int zoomedIn = setup->m_nZoomScale;
        preview.OnPreviewCommand(5001);  // Zoom Out
        EXPECT_EQ(setup->m_nZoomScale, zoomedIn - 10);
        EXPECT_EQ(controller.GetCurrentPrintKind(), 14);
        preview.OnPreviewCommand(51);  // Page Setup
        EXPECT_NE(controller.GetImageSheet(), nullptr);
        return -1;
    });
    ASSERT_TRUE(controller.PrintPreview(exhibitPath.c_str(), 1, false, true, nullptr));
    EXPECT_EQ(pageCount, 3);
    ASSERT_NE(controller.GetImageSheet(), nullptr);
    EXPECT_EQ(controller.GetImageSheet()->GetDataType(), 14);
    EXPECT_EQ(controller.GetImageSheet()->m_nContentType, 1);
}

TEST_F(PrintControllerContentTest, ABrokenImageIsReportedOnceAndHasNothingToPreview) {
    const std::string broken = imgtest::file("broken.png");
    {
        std::FILE* f = std::fopen(broken.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs("not a picture", f);
        std::fclose(f);
    }
    // The dialog's deferred start finds nothing to preview and says so.
    driver.onNextDialog([&](ui::Dialog&) {
        EXPECT_TRUE(testsupport::waitUntil([&] { return driver.messageBoxes().size() >= 2; },
                                           [] { ui::processEvents(); }));
        return -1;
    });
    controller.PrintPreview(broken.c_str(), 1, false, true, nullptr);
    const std::vector<std::string> texts = boxTexts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].rfind("Error opening " + broken + ".\n", 0), 0u) << texts[0];
    EXPECT_EQ(texts[1], "Nothing to preview.");
}

// A text exhibit of a four-page document with its page information, in the bundle.
TEST_F(PrintControllerContentTest, ADocumentPrintsItsPagesAndItsPreviewReopensTheDocumentSheet) {
    ASSERT_TRUE(ViewerTechInit());
    // The document-view window is a child of the main window.
    ASSERT_TRUE(main.create(ui::WindowKind::TopLevel, gfx::Rect{0, 0, 400, 300}, "Main"));
    main.show();
    ui::setMainWindow(&main);
    const std::string path = WriteDocumentPex("statement.txt", "One\fTwo\fThree\fFour\n");

    EXPECT_EQ(cui::CPrintController::GetPrintType(1, false, false), 16);
    driver.onNextDialog([](ui::Dialog& d) {
        d.control(ui::IDOK).click();
        return -1;
    });
    ASSERT_TRUE(controller.Print(path.c_str(), 1, false, false, nullptr));
    ASSERT_EQ(jobs->jobs.size(), 1u);
    EXPECT_EQ(jobs->jobs[0].pages.size(), 4u);
    EXPECT_EQ(jobs->jobs[0].title, "statement.pex");  // printed by its path: the file's name

    int pageCount = -1;
    driver.onNextDialog([&](ui::Dialog& d) {
        auto* dialog = dynamic_cast<CTzPreviewUI*>(&d);
        EXPECT_NE(dialog, nullptr);
        EXPECT_EQ(dynamic_cast<CTzImagePreviewUI*>(&d), nullptr) << "documents have the plain preview";
        if (!dialog) return -1;
        EXPECT_TRUE(testsupport::waitUntil([&] { return dialog->GetPreview()->isCreated(); },
                                           [] { ui::processEvents(); }));
        pageCount = dialog->GetPreview()->GetPageCount();
        EXPECT_EQ(controller.GetCurrentPrintKind(), 16);
        dialog->GetPreview()->OnPreviewCommand(51);  // Page Setup
        return -1;
    });
    ASSERT_TRUE(controller.PrintPreview(path.c_str(), 1, false, false, nullptr));
    EXPECT_EQ(pageCount, 4);
    ASSERT_NE(controller.GetDocumentSheet(), nullptr);
    EXPECT_EQ(controller.GetDocumentSheet()->GetDataType(), 16);
    EXPECT_EQ(controller.GetDocumentSheet()->m_nContentType, 1);
    ui::setMainWindow(nullptr);
    ViewerTechDeInit();
}

}  // namespace

namespace {

// The words of a page of a printed PDF as a queue prints them: PostScript from poppler's cairo
// writer (as a job to a queue goes) made a PDF again by Ghostscript (a PDF queue's). `missing`
// when either is not installed.
constexpr const char* kPostScriptTools =
    "the printed PDF was checked; its PostScript road needs pdftocairo (Debian poppler-utils) and gs "
    "(Debian ghostscript)";
std::vector<plat::pdf::Word> WordsThroughPostScript(const std::string& pdfPath, int page, bool& missing) {
    const std::string cairo = plat::task::findProgram("pdftocairo"),
                      ghostscript = plat::task::findProgram("gs");
    missing = cairo.empty() || ghostscript.empty();
    if (missing) return {};
    const std::string postscript = pdfPath + ".ps", again = pdfPath + ".again.pdf";
    std::string output;
    std::uint32_t code = 1;
    EXPECT_TRUE(plat::task::processRunner().run(cairo, {"-ps", pdfPath, postscript}, output, code));
    EXPECT_EQ(code, 0u) << output;
    EXPECT_TRUE(plat::task::processRunner().run(
        ghostscript,
        {"-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=pdfwrite", "-sOutputFile=" + again, postscript},
        output, code));
    EXPECT_EQ(code, 0u) << output;
    const std::string printed = testsupport::readFile(again);
    auto queued =
        plat::pdf::Document::open(reinterpret_cast<const std::uint8_t*>(printed.data()), printed.size());
    EXPECT_TRUE(queued) << "the queue's PDF cannot be read";
    return queued ? queued->words(page) : std::vector<plat::pdf::Word>();
}

// A document printed to the PDF printer: its page lies inside the frame and below the page
// number, so neither the frame's lines nor the number's lower half are painted over, and its
// text stays text.
TEST_F(PrintControllerContentTest, ADocumentPrintedToThePdfPrinterLeavesItsFrameAndPageNumberWhole) {
    const std::string pdfPath = PrintDocumentToPdf(
        "letter.txt", "Dear Sir,\nThe ramp was wet, with a film of diesel.\fYours faithfully\n");

    const std::string bytes = testsupport::readFile(pdfPath);
    auto pdf = plat::pdf::Document::open(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    ASSERT_TRUE(pdf) << "no PDF written";
    ASSERT_EQ(pdf->pageCount(), 2);
    double width = 0, height = 0;
    ASSERT_TRUE(pdf->pageSize(0, width, height));
    const int w = static_cast<int>(width), h = static_cast<int>(height);
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(w) * h * 3);
    ASSERT_TRUE(pdf->render(0, 72, w, h, pixels.data(), static_cast<std::size_t>(w) * 3));
    const auto dark = [&](int x, int y) {
        const std::uint8_t* p = &pixels[(static_cast<std::size_t>(y) * w + x) * 3];
        return p[0] + p[1] + p[2] < 3 * 128;
    };

    // "Page 1": ink in the lower half of its word box too.
    const std::vector<plat::pdf::Word> words = pdf->words(0);
    const plat::pdf::Word* number = nullptr;
    for (std::size_t i = 0; i + 1 < words.size(); ++i)
        if (words[i].text == u"Page" && words[i + 1].text == u"1") number = &words[i];
    ASSERT_NE(number, nullptr);
    int lowerInk = 0;
    for (int y = static_cast<int>((number->top + number->bottom) / 2); y < static_cast<int>(number->bottom);
         ++y)
        for (int x = static_cast<int>(number->left); x < static_cast<int>(number->right); ++x)
            lowerInk += dark(x, y);
    EXPECT_GT(lowerInk, 0) << "the number's lower half is painted over";

    // The frame's right side: one unbroken dark column over most of the page's height.
    int longest = 0;
    for (int x = w / 2; x < w; ++x) {
        int run = 0;
        for (int y = 0; y < h; ++y) {
            run = dark(x, y) ? run + 1 : 0;
            longest = std::max(longest, run);
        }
    }
    EXPECT_GT(longest, h * 3 / 4) << "the frame's right line is painted over";

    // The document's words are text on their pages, drawn where they stand, and no page is a
    // picture; a word the document's layout set with a ligature ("fi") is found by its letters.
    const struct {
        int page;
        std::u16string word;
    } texts[] = {{0, u"ramp"}, {0, u"film"}, {1, u"faithfully"}};
    for (const auto& t : texts) {
        const std::vector<plat::pdf::Word> onPage = pdf->words(t.page);
        const auto found = std::find_if(onPage.begin(), onPage.end(),
                                        [&](const plat::pdf::Word& word) { return word.text == t.word; });
        EXPECT_NE(found, onPage.end()) << "page " << t.page + 1 << " has no text layer";
    }
    int ramp = 0;
    for (const plat::pdf::Word& word : words)
        if (word.text == u"ramp")
            for (int y = static_cast<int>(word.top); y < static_cast<int>(word.bottom); ++y)
                for (int x = static_cast<int>(word.left); x < static_cast<int>(word.right); ++x)
                    ramp += dark(x, y);
    EXPECT_GT(ramp, 0) << "the word's ink where its text is";
    EXPECT_EQ(bytes.find("/Subtype /Image"), std::string::npos) << "a page printed as a picture";

    // Through a printer's PostScript the words stay text.
    bool missing = false;
    const std::vector<plat::pdf::Word> queuedWords = WordsThroughPostScript(pdfPath, 0, missing);
    if (missing) GTEST_SKIP() << kPostScriptTools;
    for (const std::u16string word : {u"ramp", u"film"}) {
        EXPECT_TRUE(std::any_of(queuedWords.begin(), queuedWords.end(), [&](const plat::pdf::Word& w) {
            return w.text == word;
        })) << "a word is lost on the way to a queue";
    }
}

// An HTML exhibit whose background pictures cannot be loaded (the page's, a cell's and a
// paragraph's, as mail saved as HTML has them) prints to the PDF printer as the text it shows:
// one page of text, no picture and no pattern, in about the time showing it takes. The layout
// used to fill each element with a pattern of a one-pixel stand-in, which the print drew tile by
// tile for minutes into gigabytes.
TEST_F(PrintControllerContentTest, AnHtmlExhibitWithMissingBackgroundsPrintsAsItsText) {
    const std::string pdfPath =
        PrintDocumentToPdf("mail.html",
                           "<html><body background=\"missing.png\"><p>Dear counsel,</p>"
                           "<table><tr><td background=\"file:///no/such/folder/cell.gif\">Cell with a lost "
                           "picture</td></tr></table>"
                           "<p style=\"background-image: url(http://example.invalid/paper.jpg)\">Regards</p>"
                           "</body></html>");

    const std::string bytes = testsupport::readFile(pdfPath);
    EXPECT_LT(bytes.size(), 1u << 20) << "the printed page is not one page of text";
    EXPECT_EQ(bytes.find("/Subtype /Image"), std::string::npos) << "a background stand-in was printed";
    EXPECT_EQ(bytes.find("/PatternType"), std::string::npos) << "a background stand-in was printed";
    auto pdf = plat::pdf::Document::open(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    ASSERT_TRUE(pdf) << "no PDF written";
    ASSERT_EQ(pdf->pageCount(), 1);
    std::u16string text;
    for (const plat::pdf::Word& word : pdf->words(0)) text += word.text + u" ";
    for (const std::u16string expected : {u"counsel,", u"lost", u"Regards"})
        EXPECT_NE(text.find(expected), std::u16string::npos) << "a word of the page is missing";
}

// The pages of `pdf` hold every letter of `word`, in order, each page's after its heading ("Page N").
void ExpectLettersAfterPageHeadings(const plat::pdf::Document& pdf, const std::string& word) {
    std::u16string printed;
    for (int page = 0; page < pdf.pageCount(); ++page) {
        std::u16string text;
        for (const plat::pdf::Word& w : pdf.words(page)) text += w.text;
        const std::string heading = "Page" + std::to_string(page + 1);
        if (text.compare(0, heading.size(), std::u16string(heading.begin(), heading.end())) != 0) {
            ADD_FAILURE() << "page " << page + 1 << " does not start with its heading";
            return;
        }
        printed += text.substr(heading.size());
    }
    EXPECT_TRUE(printed == std::u16string(word.begin(), word.end())) << printed.size() << " letters printed";
}

// A plain-text exhibit of one word of a mebibyte prints to the PDF printer as its pages of text,
// about as fast as showing it: every glyph used to be drawn as an outline, minutes and hundreds
// of megabytes for such a file.
TEST_F(PrintControllerContentTest, APlainTextExhibitOfOneLongWordPrintsAsItsText) {
    std::string word;
    while (word.size() < (1u << 20)) word += "abcdefghijklmnopqrstuvwxyz";
    word.resize(1u << 20);
    const std::string pdfPath = PrintDocumentToPdf("word.txt", word);

    const std::string bytes = testsupport::readFile(pdfPath);
    EXPECT_LT(bytes.size(), 8u << 20) << "the letters were not printed as text";
    auto pdf = plat::pdf::Document::open(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    ASSERT_TRUE(pdf) << "no PDF written";
    ASSERT_GT(pdf->pageCount(), 200);
    // Every letter of the word, in order, after each page's heading ("Page N").
    ExpectLettersAfterPageHeadings(*pdf, word);
}

// A PDF file's text as pdftotext gives it (UTF-8), for a reader other than ours.
std::string PdfToText(const std::string& pdfPath) {
    const std::string program = plat::task::findProgram("pdftotext");
    EXPECT_FALSE(program.empty()) << "pdftotext (Debian poppler-utils) reads the printed PDF";
    if (program.empty()) return {};
    const std::string textPath = pdfPath + ".txt";
    std::string output;
    std::uint32_t code = 1;
    EXPECT_TRUE(plat::task::processRunner().run(program, {"-enc", "UTF-8", pdfPath, textPath}, output, code));
    EXPECT_EQ(code, 0u) << output;
    return testsupport::readFile(textPath);
}

// Paragraphs of prose from a small vocabulary, rich in letters a font may join ("ffi", "fl"),
// each word counted in `typed`.
std::vector<std::string> Prose(int paragraphs, int wordsEach, std::map<std::string, int>& typed) {
    const std::vector<std::string> vocabulary = {"the",     "witness", "answered", "office",  "affair",
                                                 "fifty",   "flat",    "baffle",   "counsel", "record",
                                                 "exhibit", "effect",  "fluent",   "question"};
    std::vector<std::string> out;
    std::uint32_t seed = 7;
    for (int paragraph = 0; paragraph < paragraphs; ++paragraph) {
        std::string text;
        for (int w = 0; w < wordsEach; ++w) {
            seed = seed * 1103515245u + 12345u;
            const std::string& word = vocabulary[(seed >> 16) % vocabulary.size()];
            ++typed[word];
            text += (w ? " " : "") + word;
        }
        out.push_back(text);
    }
    return out;
}

// Qt's own print of a document (HTML, else plain text) to a PDF, with its CPU seconds; run once
// before to load its fonts. With a font, the document is set in it.
struct QtPrinted {
    QByteArray pdf;
    double cpu = 0;
    int pages = 0;
};
QtPrinted QtPrint(const std::string& text, bool html, const QFont* font = nullptr) {
    const auto print = [&] {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        QTextDocument document;
        if (font) document.setDefaultFont(*font);
        if (html)
            document.setHtml(QString::fromStdString(text));
        else
            document.setPlainText(QString::fromStdString(text));
        document.print(&writer);
        return buffer.data();
    };
    print();
    QtPrinted printed;
    const double began = cpuSeconds();
    printed.pdf = print();
    printed.cpu = cpuSeconds() - began;
    auto pdf = plat::pdf::Document::open(reinterpret_cast<const std::uint8_t*>(printed.pdf.data()),
                                         std::size_t(printed.pdf.size()));
    printed.pages = pdf ? pdf->pageCount() : 0;
    return printed;
}

// A print of the same letters in the same font as Qt's print `qt`, written to `pdfPath` in `cpu`
// seconds: its figures are printed beside Qt's and the whole prints compared, within a few times
// Qt's CPU and bytes. The printed document and its bytes, or no document when none was written.
std::unique_ptr<plat::pdf::Document> ComparedWithQtsPrint(const std::string& pdfPath, double cpu,
                                                          const QtPrinted& qt, std::string& bytes) {
    bytes = testsupport::readFile(pdfPath);
    auto pdf = plat::pdf::Document::open(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    if (!pdf) return pdf;
    std::printf("printed %d pages: %.0f ms and %.0f KB; Qt's print %d pages: %.0f ms and %.0f KB\n",
                pdf->pageCount(), cpu * 1000, bytes.size() / 1024.0, qt.pages, qt.cpu * 1000,
                qt.pdf.size() / 1024.0);
    EXPECT_LT(cpu, 8 * qt.cpu) << "the print took far more CPU than Qt's own";
    EXPECT_LT(double(bytes.size()), 4.0 * qt.pdf.size()) << "the print is far larger than Qt's own";
    return pdf;
}

// The printed file's words as another reader (pdftotext) gives them are the words typed, none
// holding a ligature character (U+FB00-U+FB4F).
void ExpectTypedWords(const std::string& pdfPath, const std::map<std::string, int>& typed) {
    const std::string text = PdfToText(pdfPath);
    EXPECT_EQ(text.find("\xEF\xAC"), std::string::npos) << "a ligature character was printed";
    EXPECT_EQ(text.find("\xEF\xAD"), std::string::npos) << "a ligature character was printed";
    std::map<std::string, int> found;
    std::istringstream words(text);
    for (std::string word; words >> word;)
        if (typed.count(word)) ++found[word];
    EXPECT_EQ(found, typed) << "the words read back are not the words typed";
}

// An HTML exhibit of prose prints to the PDF printer as text in its fonts, within a few times the
// CPU and the bytes a page that Qt's own print of the same document takes (measured beside it):
// its pages used to be played from the laid-out PDF, every glyph an outline, tens of times the
// CPU and a hundred times the bytes. Another reader gets every word back from the file as typed:
// "office" and "fifty" as their letters, never a ligature character.
TEST_F(PrintControllerContentTest, AnHtmlExhibitPrintsAsTextAtAboutTheCostOfQtsOwnPrint) {
    std::map<std::string, int> typed;
    std::string html = "<html><body><h1>Statement</h1>";
    ++typed["Statement"];
    for (const std::string& paragraph : Prose(150, 100, typed)) html += "<p>" + paragraph + " </p>\n";
    html += "</body></html>";

    const QtPrinted qt = QtPrint(html, true);
    ASSERT_GT(qt.pages, 10);

    double cpu = 0;
    const std::string pdfPath = PrintDocumentToPdf("prose.html", html, true, &cpu);
    const std::string bytes = testsupport::readFile(pdfPath);
    auto pdf = plat::pdf::Document::open(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    ASSERT_TRUE(pdf) << "no PDF written";
    const int pages = pdf->pageCount();
    ASSERT_GT(pages, 10);
    const double cpuPage = cpu / pages, qtCpuPage = qt.cpu / qt.pages;
    const double bytesPage = double(bytes.size()) / pages, qtBytesPage = double(qt.pdf.size()) / qt.pages;
    std::printf(
        "printed %d pages: %.1f ms and %.1f KB a page; Qt's print %d pages: %.1f ms and %.1f KB a page\n",
        pages, cpuPage * 1000, bytesPage / 1024, qt.pages, qtCpuPage * 1000, qtBytesPage / 1024);
    EXPECT_LT(cpuPage, 8 * qtCpuPage) << "the print took far more CPU a page than Qt's own";
    EXPECT_LT(bytesPage, 4 * qtBytesPage) << "the print is far larger a page than Qt's own";
    ExpectTypedWords(pdfPath, typed);
}

// A file LibreOffice made in `format` from a document it reads (an RTF by default, its letters
// in the RTF's font); its bytes.
std::string OfficeFile(const std::string& document, const std::string& format,
                       const std::string& documentName = "document.rtf") {
    const fs::path folder = testsupport::makeTempDir("office");
    const std::string input = (folder / documentName).string();
    testsupport::writeFile(input, document);
    plat::convert::Options options;
    options.profile = (folder / "profile").string();
    options.seconds = testsupport::kNoTimeLimitSeconds;
    std::string produced, details;
    EXPECT_EQ(plat::convert::convert(options, input, folder.string(), format, produced, details,
                                     [](const std::string&) {}),
              plat::convert::Result::Ok)
        << details;
    return testsupport::readFile(produced);
}

// The letters of the document's text in an RTF of Liberation Serif at `halfPoints`: each
// paragraph its own.
std::string RtfOf(const std::vector<std::string>& paragraphs, int halfPoints) {
    std::string rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0\\froman Liberation Serif;}}\\f0\\fs" +
                      std::to_string(halfPoints) + " ";
    for (const std::string& paragraph : paragraphs) rtf += paragraph + "\\par\n";
    return rtf + "}";
}

// An office exhibit (a .docx LibreOffice made of prose) prints to the PDF printer as the letters
// of its text in its font, within a few times the CPU and bytes of Qt's own print of the same
// paragraphs in the same font: its pages used to be played from the converted PDF, every glyph
// an outline, tens of times the CPU and a hundred times the bytes. Another reader gets every
// word back from the file as typed.
TEST_F(PrintControllerContentTest, AnOfficeExhibitPrintsAsTextAtAboutTheCostOfQtsOwnPrint) {
    std::map<std::string, int> typed;
    const std::vector<std::string> paragraphs = Prose(100, 100, typed);
    const std::string docx = OfficeFile(RtfOf(paragraphs, 24), "docx");
    ASSERT_FALSE(docx.empty());

    std::string html = "<html><body>";
    for (const std::string& paragraph : paragraphs) html += "<p>" + paragraph + "</p>\n";
    const QFont serif(QStringLiteral("Liberation Serif"), 12);
    const QtPrinted qt = QtPrint(html + "</body></html>", true, &serif);
    ASSERT_GT(qt.pages, 10);

    double cpu = 0;
    const std::string pdfPath = PrintDocumentToPdf("prose.docx", docx, true, &cpu);
    std::string bytes;
    const auto pdf = ComparedWithQtsPrint(pdfPath, cpu, qt, bytes);
    ASSERT_TRUE(pdf) << "no PDF written";
    ASSERT_GT(pdf->pageCount(), 10);
    EXPECT_EQ(bytes.find("/Subtype /Image"), std::string::npos) << "a page printed as a picture";
    ExpectTypedWords(pdfPath, typed);

    // Through a printer's PostScript the first page keeps its words as text.
    bool missing = false;
    const std::vector<plat::pdf::Word> queued = WordsThroughPostScript(pdfPath, 0, missing);
    if (missing) GTEST_SKIP() << kPostScriptTools;
    std::u16string printedText, queuedText;
    for (const plat::pdf::Word& word : pdf->words(0)) printedText += word.text + u" ";
    for (const plat::pdf::Word& word : queued) queuedText += word.text + u" ";
    EXPECT_GT(printedText.size(), 2000u);
    EXPECT_TRUE(queuedText == printedText) << "a word is lost on the way to a queue";
}

// An RTF exhibit of dense text, one word of a quarter mebibyte (LibreOffice lays it out), prints
// its letters as text in their font, every one in order after its page's number, within a few
// times the CPU and bytes of Qt's own print of the same letters in the same font: it used to
// take about a second and two megabytes a page.
TEST_F(PrintControllerContentTest, AnRtfExhibitOfDenseTextPrintsItsLettersAsText) {
    std::string word;
    while (word.size() < (256u << 10)) word += "abcdefghijklmnopqrstuvwxyz";
    word.resize(256u << 10);
    std::string lines;
    for (std::size_t at = 0; at < word.size(); at += 100) lines += word.substr(at, 100) + "\n";
    const QFont serif(QStringLiteral("Liberation Serif"), 10);
    const QtPrinted qt = QtPrint(lines, false, &serif);
    ASSERT_GT(qt.pages, 10);

    double cpu = 0;
    const std::string pdfPath = PrintDocumentToPdf("dense.rtf", RtfOf({word}, 20), true, &cpu);
    std::string bytes;
    const auto pdf = ComparedWithQtsPrint(pdfPath, cpu, qt, bytes);
    ASSERT_TRUE(pdf) << "no PDF written";
    ASSERT_GT(pdf->pageCount(), 20);
    ExpectLettersAfterPageHeadings(*pdf, word);
}

// An exhibit packed without its page information (the package writer takes it, and its view
// shows its pages) prints the pages its view shows; a document that cannot be laid out at all
// is reported as nothing to print, and no empty file is written or offered as made. The print
// used to find no pages and offer a 0-byte PDF.
TEST_F(PrintControllerContentTest, AnExhibitWithoutPageInformationPrintsThePagesItsViewShows) {
    const std::string pdfPath = PrintDocumentToPdf("statement.txt", "One\fTwo\fThree\n", false);
    EXPECT_EQ(boxTexts(), std::vector<std::string>{"Would you like to view the created PDF file now?"});
    const std::string bytes = testsupport::readFile(pdfPath);
    auto pdf = plat::pdf::Document::open(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    ASSERT_TRUE(pdf) << "no PDF written";
    ASSERT_EQ(pdf->pageCount(), 3);
    for (const auto& [page, word] :
         std::vector<std::pair<int, std::u16string>>{{0, u"One"}, {1, u"Two"}, {2, u"Three"}}) {
        const std::vector<plat::pdf::Word> words = pdf->words(page);
        const std::u16string& wanted = word;  // a lambda of clang's C++17 takes no structured binding
        EXPECT_TRUE(
            std::any_of(words.begin(), words.end(), [&](const plat::pdf::Word& w) { return w.text == wanted; }))
            << "page " << page + 1;
    }

    // A document the view cannot read is reported as such before any dialog; a picture that
    // cannot be read has no pages, which the print says once the printer is picked. Neither asks
    // for a file or writes one.
    ASSERT_TRUE(ViewerTechInit());
    ui::setMainWindow(&main);
    const std::string unreadable = WriteDocumentPex("broken.docx", "not a word-processor file", false);
    const std::string broken = imgtest::file("broken.png");
    testsupport::writeFile(broken, "not a picture");
    const std::string emptyPdf = (testsupport::makeTempDir("nothing") / "Nothing.pdf").string();
    EXPECT_FALSE(controller.Print(unreadable.c_str(), 1, false, false, nullptr));
    driver.onNextDialog([](ui::Dialog& d) {
        auto& dialog = static_cast<print::PrintDialog&>(d);
        EXPECT_TRUE(dialog.pickPrinter(print::pdfPrinterName()));
        dialog.control(ui::IDOK).click();
        return -1;
    });
    EXPECT_FALSE(controller.Print(broken.c_str(), 1, false, true, nullptr));
    // The first print's dialog and file name only: no file was asked for after.
    EXPECT_EQ(driver.dialogCaptions(), (std::vector<std::string>{"Print", "Save As PDF", "Print"}));
    ui::setMainWindow(nullptr);
    ViewerTechDeInit();
    const std::vector<std::string> texts = boxTexts();
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(texts[1], "Error: Invalid File.\n\nThe file is corrupt");
    EXPECT_EQ(texts[2].rfind("Error opening " + broken + ".\n", 0), 0u) << texts[2];
    EXPECT_EQ(texts[3], "Nothing to print: no page of \"broken.png\" could be laid out for printing.");
    EXPECT_FALSE(std::filesystem::exists(emptyPdf));
}

// The first page of a printed PDF rendered at `dpi`, and the ink in rectangles of its points.
struct PrintedPage {
    static constexpr double kDpi = 144;
    std::unique_ptr<plat::pdf::Document> pdf;
    int width = 0, height = 0;
    std::vector<std::uint8_t> pixels;

    explicit PrintedPage(const std::string& bytes)
        : pdf(plat::pdf::Document::open(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size())) {
        double w = 0, h = 0;
        if (!pdf || !pdf->pageSize(0, w, h)) return;
        width = int(w * kDpi / 72);
        height = int(h * kDpi / 72);
        pixels.resize(std::size_t(width) * std::size_t(height) * 3);
        if (!pdf->render(0, kDpi, width, height, pixels.data(), std::size_t(width) * 3)) pixels.clear();
    }
    // The pixels that are not near white in the rectangle.
    int InkIn(double left, double top, double right, double bottom) const {
        const double scale = kDpi / 72;
        int ink = 0;
        for (int y = std::max(0, int(top * scale)); y < std::min(height, int(bottom * scale)); ++y)
            for (int x = std::max(0, int(left * scale)); x < std::min(width, int(right * scale)); ++x) {
                const std::uint8_t* p = &pixels[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 3];
                ink += p[0] + p[1] + p[2] < 600;
            }
        return ink;
    }
    // The word's box in the printed text; null when the print lost the word from its text.
    std::optional<plat::pdf::Word> Find(const std::u16string& text) const {
        for (const plat::pdf::Word& word : pdf->words(0))
            if (word.text == text) return word;
        return std::nullopt;
    }
};

// A document of LibreOffice Writer whose middle words have its "Outline" font effect, saved as PDF
// by LibreOffice; its bytes.
std::string OutlinedPdf() {
    return OfficeFile(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<office:document xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
        "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
        "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
        "xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\" office:version=\"1.2\" "
        "office:mimetype=\"application/vnd.oasis.opendocument.text\">"
        "<office:automatic-styles><style:style style:name=\"P1\" style:family=\"paragraph\">"
        "<style:text-properties fo:font-family=\"Liberation Sans\" fo:font-size=\"28pt\"/></style:style>"
        "<style:style style:name=\"T1\" style:family=\"text\"><style:text-properties "
        "style:text-outline=\"true\"/></style:style></office:automatic-styles>"
        "<office:body><office:text><text:p text:style-name=\"P1\">Plain words "
        "<text:span text:style-name=\"T1\">Outlined exhibit heading</text:span> plain again</text:p>"
        "</office:text></office:body></office:document>\n",
        "pdf", "outlined.fodt");
}

// A PDF exhibit prints every text render mode as its view shows it: the hand-made lines in each
// mode have ink in their boxes of the printed PDF, which holds them as text; the bands filled
// through clipping text print as its letters, no solid bar beside them; invisible text and a
// clip with nothing drawn through it print nothing. Poppler's Qt painter, which printed PDF
// exhibits, filled stroked letters with their fill colour (outlined words vanished, white on
// white) and ignored text clips.
TEST_F(PrintControllerContentTest, APdfExhibitPrintsEveryTextRenderModeAsItsViewShowsIt) {
    const PrintedPage page(
        testsupport::readFile(PrintDocumentToPdf("modes.pdf", pdftest::makeTextModesPdf())));
    ASSERT_TRUE(page.pdf && !page.pixels.empty()) << "no PDF written";
    for (const pdftest::TextModeLine& line : pdftest::textModeLines()) {
        SCOPED_TRACE(line.word);
        const std::string word = line.word;
        const std::optional<plat::pdf::Word> box = page.Find(std::u16string(word.begin(), word.end()));
        ASSERT_TRUE(box) << "the word is not in the printed text";
        const int ink = page.InkIn(box->left, box->top, box->right, box->bottom);
        if (line.inked)
            EXPECT_GT(ink, 40) << "the word printed no ink";
        else
            EXPECT_EQ(ink, 0) << "the word printed ink its view does not show";
        // Beside the word, in its band: nothing, as in the view.
        const double h = box->bottom - box->top;
        EXPECT_EQ(page.InkIn(box->right + h, box->top, box->right + 4 * h, box->bottom), 0)
            << "a bar printed beside the word";
    }
}

// A PDF exhibit LibreOffice Writer saved with words in its "Outline" font effect (white letters
// stroked black) prints those words: ink in their boxes of the printed PDF, which holds them as
// text. They used to print white on white.
TEST_F(PrintControllerContentTest, OutlinedWordsOfAPdfExhibitPrint) {
    const std::string office = plat::convert::findOfficeProgram("");
    if (office.empty() || !plat::convert::hasModule(office, "libswlo.so"))
        GTEST_SKIP() << "LibreOffice with its writer is not installed (libreoffice-writer-nogui)";
    const std::string outlined = OutlinedPdf();
    ASSERT_FALSE(outlined.empty());
    const PrintedPage page(testsupport::readFile(PrintDocumentToPdf("outlined.pdf", outlined)));
    ASSERT_TRUE(page.pdf && !page.pixels.empty()) << "no PDF written";
    for (const std::u16string word : {u"Plain", u"Outlined", u"exhibit", u"heading", u"again"}) {
        SCOPED_TRACE(std::string(word.begin(), word.end()));
        const std::optional<plat::pdf::Word> box = page.Find(word);
        ASSERT_TRUE(box) << "the word is not in the printed text";
        EXPECT_GT(page.InkIn(box->left, box->top, box->right, box->bottom), 40) << "the word printed no ink";
    }
}

}  // namespace
