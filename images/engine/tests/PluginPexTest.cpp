/*
 * Checks the PEX plug-in, which shows a package of image files as one image with pages. Tests
 * write member files, pack them with writePex and load the package through CTzImageFIImpl, or ask
 * FreeImage for the type where validation is the point. A package that starts with a PDF takes
 * another route: it is opened as a PDF through a cached copy whose lifetime follows the loaded
 * image. Size and resolution limits are globals filled from the registry at start() or by
 * ReadPexLimits.
 */
#include <FreeImage.h>

#include "images/engine/Plugins.h"
#include "images/engine/tests/EngineTestSupport.h"
#include "images/engine/tests/support/ImageFixtures.h"
#include "images/exhibits/PexAuxData.h"
#include "images/exhibits/WriterPEX.h"
#include "platform/fs/FileSystem.h"
#include "platform/pdf/tests/support/PdfFixture.h"

using imgtest::file;
using imgtest::Member;
using imgtest::writePex;

namespace {

class PexPluginTest : public imgtest::EngineTest {};

}  // namespace

TEST_F(PexPluginTest, RegistrationAndPageChoice) {
    start();
    ASSERT_NE(g_fifPEX, -1);
    EXPECT_STREQ(FreeImage_GetFormatFromFIF(FREE_IMAGE_FORMAT(g_fifPEX)), "PEX");
    EXPECT_STREQ(FreeImage_GetFIFDescription(FREE_IMAGE_FORMAT(g_fifPEX)), "Portable Exhibit Format");
    EXPECT_STREQ(FreeImage_GetFIFExtensionList(FREE_IMAGE_FORMAT(g_fifPEX)), "pex");
    // The format can only be read through FreeImage; packages are written with CWriterPEX.
    EXPECT_FALSE(FreeImage_FIFSupportsWriting(FREE_IMAGE_FORMAT(g_fifPEX)));

    // One 12-page TIFF member against twelve JPEG members: page 5 is the TIFF's sixth page or
    // the sixth member (page n is 64 + n pixels wide in both).
    ASSERT_TRUE(imgtest::writeGreyTiff(file("twelve.tif"), 12));
    std::vector<Member> jpegs;
    for (int n = 0; n < 12; ++n) {
        const std::string jpeg = file(("page" + std::to_string(n) + ".jpg").c_str());
        // 11811 dots per metre is 300 dpi. The width encodes the page number, so a wrong page
        // shows up as a wrong size.
        ASSERT_TRUE(imgtest::writeRaster(jpeg, 24, 11811, 64 + n, 48));
        jpegs.push_back({jpeg, 1});
    }
    // The page count of 12 is stored with the member, and it is what lets page 5 be mapped to a
    // page inside a file in one package and to the sixth file in the other.
    ASSERT_TRUE(writePex(file("tiff.pex"), {{file("twelve.tif"), 12}}));
    ASSERT_TRUE(writePex(file("jpegs.pex"), jpegs));
    for (const char* name : {"tiff.pex", "jpegs.pex"}) {
        SCOPED_TRACE(name);
        CTzImageFIImpl image(false);
        ASSERT_EQ(image.Load(file(name), 5), 1);
        EXPECT_EQ(image.GetFormat(), g_fifPEX);
        EXPECT_EQ(image.GetPageCount(), 12);
        EXPECT_EQ(image.GetSize().Width, 69);
        image.SetPage(11);
        EXPECT_EQ(image.GetSize().Width, 75);
        // No PDF at the front, so no cached copy is made and the format remains PEX.
        EXPECT_EQ(image.GetCachedPdfPath(), "");
    }
}

TEST_F(PexPluginTest, SinglePageFilesAreHeldToTheDpiLimitUnderFlagBitZero) {
    imgtest::limitsKey().setDword("DPI_LIMIT", 300);
    start();
    // 300 / 0.0254 = 11811.02, rounded up to 11812.
    EXPECT_EQ(g_nPexDpmLimit, 11812);
    EXPECT_EQ(g_nPexPixelLimit, 0u);
    const std::string jpeg = file("scan600.jpg");
    ASSERT_TRUE(imgtest::writeRaster(jpeg, 24, 23622, 510, 660));
    ASSERT_TRUE(writePex(file("scan.pex"), {{jpeg, 1}}));

    CTzImageFIImpl limited(true);
    ASSERT_EQ(limited.Load(file("scan.pex"), 0), 1);
    // The scan is 23622 dots per metre, or 600 dpi. Bringing it down to 300 halves 510 x 660 to
    // 255 x 330, while the original resolution still reports 600 so that positions can be related
    // to the source.
    EXPECT_EQ(limited.GetSize().Width, 255);
    EXPECT_EQ(limited.GetSize().Height, 330);
    EXPECT_EQ(FreeImage_GetDotsPerMeterX(limited.GetFIBITMAP()), 11812u);
    EXPECT_NEAR(limited.GetOriginalRes().Width, 600, 0.01);

    CTzImageFIImpl full(false);
    ASSERT_EQ(full.Load(file("scan.pex"), 0), 1);
    EXPECT_EQ(full.GetSize().Width, 510);
    EXPECT_NEAR(full.GetOriginalRes().Width, 600, 0.01);  // its own resolution
}

// A limit of 10 dpi would be 394 dots per metre but is raised to 1260, and 1000 pixels are raised
// to 53856. Values above the floors pass through: 72 dpi becomes 2835. Zero stays zero and is not
// raised.
TEST_F(PexPluginTest, LimitsAreRaisedToTheirFloorsAndReadAsDwordsOnly) {
    start();
    struct Case {
        std::uint32_t pixels, dpi;
        unsigned pixelLimit;
        int dpmLimit;
    };
    for (const Case& c : {Case{1000, 10, 53856, 1260}, Case{200000, 72, 200000, 2835}, Case{0, 0, 0, 0}}) {
        imgtest::limitsKey().setDword("PIXEL_LIMIT", c.pixels);
        imgtest::limitsKey().setDword("DPI_LIMIT", c.dpi);
        // Rereads the registry into the globals, so several settings can be tried after a single
        // start().
        ReadPexLimits();
        EXPECT_EQ(g_nPexPixelLimit, c.pixelLimit) << c.pixels;
        EXPECT_EQ(g_nPexDpmLimit, c.dpmLimit) << c.dpi;
    }
    // Replaces the DWORD with text. Taken as a number it would give 11812, so the 0 shows that the
    // type is checked.
    imgtest::limitsKey().setString("DPI_LIMIT", "300");
    ReadPexLimits();
    EXPECT_EQ(g_nPexDpmLimit, 0);
}

TEST_F(PexPluginTest, PdfPageFilesFollowTheFlagAndFaxPagesAreInverted) {
    start();
    ASSERT_TRUE(imgtest::writeRaster(file("cover.png"), 24, 0));
    testsupport::writeFile(file("letter.pdf"), pdftest::makePdf({{612, 792}}));
    // The PNG is placed first on purpose: with the PDF in front, the package would be opened
    // through a cached copy and not page by page by this plug-in.
    ASSERT_TRUE(writePex(file("mixed.pex"), {{file("cover.png"), 1}, {file("letter.pdf"), 1}}));
    struct Case {
        bool flag;
        float width;
    };
    // The PDF page comes out at the sizes of the PDF plug-in's own tests, 2549 wide for print and
    // 816 for display, so the flag is passed on to the member's load.
    for (const Case& c : {Case{true, 2549}, Case{false, 816}}) {
        CTzImageFIImpl image(c.flag);
        ASSERT_EQ(image.Load(file("mixed.pex"), 1), 1);
        EXPECT_EQ(image.GetSize().Width, c.width);
        EXPECT_EQ(image.GetOriginalRes().Width, 300);
    }

    ASSERT_TRUE(imgtest::writeFaxTiff(file("fax.tif")));
    ASSERT_TRUE(writePex(file("fax.pex"), {{file("fax.tif"), 3}}));
    CTzImageFIImpl image(false);
    ASSERT_EQ(image.Load(file("fax.pex"), 0), 1);
    for (int page : {0, 1}) {
        image.SetPage(page);
        auto picture = image.GetPagePicture();
        // The mask drops the alpha byte, since only black against white matters here.
        EXPECT_EQ(picture->PixelArgb(2, 2) & 0xFFFFFF, 0u) << page;
        EXPECT_EQ(picture->PixelArgb(40, 30) & 0xFFFFFF, 0xFFFFFFu) << page;
    }
}

TEST_F(PexPluginTest, DocumentExhibitsAndForeignBytesFailValidation) {
    start();
    testsupport::writeFile(file("letter.pdf"), pdftest::makePdf({{612, 792}}));
    // The false argument clears the record's image mark. The package is well formed, yet
    // validation turns it down for that alone.
    ASSERT_TRUE(writePex(file("text.pex"), {{file("letter.pdf"), 1}}, false));
    EXPECT_EQ(FreeImage_GetFileType(file("text.pex").c_str(), 0), FIF_UNKNOWN);
    EXPECT_EQ(g_strLastImageError, "Could not open PEX file with input handle. It did not contain an image.");

    // Bytes that are no package at all fail earlier, on opening, so a different message is left
    // behind.
    testsupport::writeFile(file("junk.pex"), std::string(300, 'x'));
    EXPECT_EQ(FreeImage_GetFileType(file("junk.pex").c_str(), 0), FIF_UNKNOWN);
    EXPECT_NE(g_strLastImageError.find("*OPENED*WITH*HANDLE*"), std::string::npos) << g_strLastImageError;
}

TEST_F(PexPluginTest, PdfFirstExhibitOpensThroughItsCachedCopy) {
    start();
    testsupport::writeFile(file("letter.pdf"), pdftest::makePdf({{612, 792}, {612, 792}, {612, 792}}));
    const std::string guid = "0A1B2C3D-0000-4000-8000-00000000ABCD";
    ASSERT_TRUE(writePex(file("brief.pex"), {{file("letter.pdf"), 3}}, true, guid));
    ASSERT_TRUE(imgtest::writeRaster(file("other.png"), 24, 0));

    CTzImageFIImpl image(false);
    EXPECT_TRUE(image.IsPdfBased(file("brief.pex")));
    // This overload takes a case folder before the page number; the folder is used below to build
    // the OCR path.
    ASSERT_EQ(image.Load(file("brief.pex"), "D:\\Case", 2, nullptr, nullptr), 1);
    // Held as a string of its own because the next load changes what the image reports, and the
    // old file must still be looked up afterwards.
    const std::string copy = image.GetCachedPdfPath();
    EXPECT_EQ(std::filesystem::path(copy).filename().string().rfind("Cach", 0), 0u) << copy;
    EXPECT_EQ(std::filesystem::path(copy).extension(), ".PDF");
    EXPECT_TRUE(plat::fs::exists(copy));
    // The image reports PDF and not PEX, as the cached copy is what was actually loaded.
    EXPECT_EQ(image.GetFormat(), g_fifPDF);
    EXPECT_EQ(image.GetPageCount(), 3);
    // Folder, then OCR, then the record's GUID with .xml. With an empty folder, as below, the path
    // simply begins with the backslash.
    EXPECT_EQ(image.GetOcrFilePath(), "D:\\Case\\OCR\\" + guid + ".xml");

    ASSERT_EQ(image.Load(file("brief.pex"), "", 0, nullptr, nullptr), 1);
    // Loading again deletes the previous copy, even when it is the same package. Loading a plain
    // PNG does so too and leaves the path empty.
    EXPECT_FALSE(plat::fs::exists(copy));
    EXPECT_EQ(image.GetOcrFilePath(), "\\OCR\\" + guid + ".xml");
    const std::string second = image.GetCachedPdfPath();
    ASSERT_EQ(image.Load(file("other.png"), 0), 1);
    EXPECT_FALSE(plat::fs::exists(second));
    EXPECT_EQ(image.GetCachedPdfPath(), "");
}

TEST_F(PexPluginTest, Jbig2MembersLoadThroughTheJbig2PlugIn) {
    start();
    // A 1-bit page of the fixtures (black square at the top left) saved as JBIG2.
    ASSERT_TRUE(imgtest::writeRaster(file("scan.png"), 1, 11811));
    FIBITMAP* page = FreeImage_Load(FIF_PNG, file("scan.png").c_str(), 0);
    ASSERT_TRUE(page);
    // Saving through the registered plug-in yields the member file and also shows that its encoder
    // works.
    ASSERT_TRUE(FreeImage_Save(FREE_IMAGE_FORMAT(g_fifJBIG2), page, file("scan.jb2").c_str(), 0));
    // FreeImage_Load hands the bitmap to the caller, so the test has to release it.
    FreeImage_Unload(page);
    ASSERT_TRUE(writePex(file("scan.pex"), {{file("scan.jb2"), 1}}));
    CTzImageFIImpl image(false);
    ASSERT_EQ(image.Load(file("scan.pex"), 0), 1);
    auto picture = image.GetPagePicture();
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->Width(), 64);
    // Black inside the square and white outside: a codec that swapped the two values of a 1-bit
    // page would fail on both samples.
    EXPECT_EQ(picture->PixelArgb(2, 2), 0xFF000000u);
    EXPECT_EQ(picture->PixelArgb(40, 30), 0xFFFFFFFFu);
}
