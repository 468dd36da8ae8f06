/*
 * Runs the conversions on small generated files and reads the results back with FreeImage or the
 * paged image. The fixture's three-page exhibit gives each page its own width, so a width alone
 * tells which page landed in which output file. The tests cover exhibit pages, PDF export options,
 * bitmap regions and the save-as filter, including inputs that have to be refused without leaving
 * output.
 */
#include <FreeImage.h>

#include <fstream>

#include "images/engine/ImageManager.h"
#include "images/engine/convert/SaveAsFilter.h"
#include "images/engine/tests/EngineTestSupport.h"
#include "images/engine/tests/support/ImageFixtures.h"
#include "images/exhibits/ExhibitFiles.h"
#include "images/exhibits/PdfExportOptions.h"
#include "platform/fs/FileSystem.h"
#include "platform/pdf/tests/support/PdfFixture.h"

using imgtest::file;
using TzImage::CImageManager;

namespace {

class ConversionsTest : public imgtest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        start();
    }
    // A three-page exhibit of grey TIFF pages 64, 65 and 66 pixels wide.
    std::string threePages() {
        EXPECT_TRUE(imgtest::writeGreyTiff(file("three.tif"), 3));
        // Not part of the exhibit; it serves as a readable image that is no exhibit.
        EXPECT_TRUE(imgtest::writeRaster(file("one.png"), 24, 0));
        EXPECT_TRUE(imgtest::writePex(file("three.pex"), {{file("three.tif"), 3}}));
        return file("three.pex");
    }
    std::string folder(const char* name) {
        const std::string path = file(name);
        plat::fs::makeDirectory(path);
        return path;
    }
};

// Returns -1 for a file that does not load, so a missing output shows up as a failed width
// comparison. The format is taken from the content, not the extension.
int widthOf(const std::string& path) {
    FIBITMAP* dib = FreeImage_Load(FreeImage_GetFileType(path.c_str(), 0), path.c_str(), 0);
    if (!dib) return -1;
    const int width = int(FreeImage_GetWidth(dib));
    FreeImage_Unload(dib);
    return width;
}

// The context must be the address of a std::vector<int>, as passed to SavePEXAs below.
void recordPage(short page, void* context) {
    static_cast<std::vector<int>*>(context)->push_back(page);
}

}  // namespace

TEST_F(ConversionsTest, ExhibitPagesBecomeNumberedFilesOrOneTiff) {
    const std::string source = threePages();
    struct Case {
        const char* extension;
        bool alwaysNumber;
        std::vector<std::string> names;
    };
    // Covers extensions with and without a dot, and numbering with and without the first page.
    const Case cases[] = {
        {"png", false, {"N.png", "N-2.png", "N-3.png"}},
        {".png", true, {"N-1.png", "N-2.png", "N-3.png"}},
        {"bmp", false, {"N.bmp", "N-2.bmp", "N-3.bmp"}},
        {".bmp", false, {"N.bmp", "N-2.bmp", "N-3.bmp"}},
    };
    int run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extension);
        // Each case gets its own folder, because the two PNG cases share the names N-2.png and
        // N-3.png and one could pass on the other's files.
        const std::string out = folder(("out" + std::to_string(run++)).c_str());
        std::vector<int> pages;
        // The folder comes as a system name with a trailing backslash.
        ASSERT_EQ(CImageManager::SavePEXAs(source, out + "\\", "N.", c.extension, recordPage, &pages,
                                           c.alwaysNumber),
                  1);
        EXPECT_EQ(pages, (std::vector<int>{0, 1, 2}));
        // Page i is 64 + i pixels wide, so this checks the order of the pages as well as their
        // names.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(widthOf(out + "/" + c.names[std::size_t(i)]), 64 + i) << c.names[std::size_t(i)];
        // The last three characters of the first name give the extension: "N.png" leads to a check
        // that N-4.png does not exist.
        EXPECT_FALSE(plat::fs::exists(out + "/N-4." + std::string(c.names[0]).substr(c.names[0].size() - 3)));
    }

    const std::string tiffs = folder("tiff");
    // For TIFF the pages share one file, so three pages are expected inside N.tif and no N-2.tif
    // beside it.
    ASSERT_EQ(CImageManager::SavePEXAs(source, tiffs, "N", ".tif", nullptr, nullptr, false), 1);
    FIMULTIBITMAP* multi =
        FreeImage_OpenMultiBitmap(FIF_TIFF, (tiffs + "/N.tif").c_str(), FALSE, TRUE, FALSE, 0);
    ASSERT_TRUE(multi);
    EXPECT_EQ(FreeImage_GetPageCount(multi), 3);
    FreeImage_CloseMultiBitmap(multi, 0);
    EXPECT_FALSE(plat::fs::exists(tiffs + "/N-2.tif"));
}

TEST_F(ConversionsTest, ExhibitPagesAreNotSavedFromTheWrongSourceOrToAnUnwritableFormat) {
    const std::string source = threePages();
    const std::string out = folder("out");
    // FreeImage has no format for "xyz", so the call fails before any page is loaded.
    EXPECT_EQ(CImageManager::SavePEXAs(source, out, "N", "xyz", nullptr, nullptr, false), 0);
    // A package under another name opens, but is refused.
    ASSERT_EQ(plat::fs::copyFile(source, file("three.dat"), false), 0);
    EXPECT_EQ(CImageManager::SavePEXAs(file("three.dat"), out, "N", "png", nullptr, nullptr, false), 0);
    // A PNG fails the test read as an exhibit, which comes before the check of the file name.
    EXPECT_EQ(CImageManager::SavePEXAs(file("one.png"), out, "N", "png", nullptr, nullptr, false), 0);
    EXPECT_FALSE(plat::fs::exists(out + "/N.png"));

    // The exhibit-file service answers through the conversions now.
    IExhibitFiles* service = GetExhibitFiles();
    ASSERT_NE(service, nullptr);
    EXPECT_TRUE(service->SavePagesAs(source, out, "S", ".png"));
    // The third page is 66 pixels wide, so the service numbers its files just as the direct call
    // does.
    EXPECT_EQ(widthOf(out + "/S-3.png"), 66);
    std::vector<std::string> firsts;
    // Only the first 31 characters are compared, which end inside the TIFF entry; what follows
    // depends on FreeImage's extension lists.
    EXPECT_EQ(service->BuildSaveAsFilter({"x.tif", "x.jpg", "x.pex", "x.png"}, firsts).substr(0, 31),
              "TIFF File (*.tif;*.tiff)|*.tif;");
    EXPECT_EQ(firsts, (std::vector<std::string>{"tif", "jpg", "pex", "png"}));
}

TEST_F(ConversionsTest, PdfPagesFollowTheExportOptions) {
    {
        // The inner scope closes the stream, so the PDF is completely written before a conversion
        // opens it.
        std::ofstream pdf(file("three.pdf"), std::ios::binary);
        pdf << pdftest::makePdf({{200, 200}, {200, 200}, {200, 200}});
    }
    auto save = [&](int imageType, int colorFormat, int imageFormat, int quality, int page,
                    std::string& outPath) {
        pub4compat::CPdfExportOptions options(nullptr, false);
        options.m_nImageType = imageType;
        options.m_nColorFormat = colorFormat;
        options.m_nImageFormat = imageFormat;
        options.m_nJpegQuality = quality;
        return CImageManager::SavePdfPageBackwardsCompatability(file("three.pdf"), file(""), outPath, page,
                                                                options);
    };

    // JPEG quality: a higher quality flag never makes a smaller file, and superb beats average.
    std::uintmax_t previous = 0, average = 0;
    // 75 has no case of its own in the conversion and takes the default quality, between the
    // levels for 50 and 100.
    for (int quality : {25, 50, 75, 100}) {
        std::string outPath;
        ASSERT_EQ(save(0, 0, 0, quality, 1, outPath), 1) << quality;
        EXPECT_EQ(outPath, file("") + "p1.jpg");
        const std::uintmax_t size = std::filesystem::file_size(outPath);
        EXPECT_GE(size, previous) << quality;
        if (quality == 25) average = size;
        previous = size;
    }
    // The comparisons in the loop would also hold if quality were ignored and the sizes were
    // equal; this one would not.
    EXPECT_GT(previous, average);

    // Monochrome TIFF: a CCITT G4 page is stored inverted as a min-is-black fax page, which the
    // image shows the right way up; an LZW page is stored as it is. Both show the black square.
    for (int imageFormat : {0, 1}) {
        SCOPED_TRACE(imageFormat);
        std::string outPath;
        // Image type 1 with colour format 2 asks for a monochrome TIFF; the quality of 75 has no
        // effect on it.
        ASSERT_EQ(save(1, 2, imageFormat, 75, 2, outPath), 1);
        EXPECT_EQ(outPath, file("") + "p2.tif");
        EXPECT_EQ(CImageManager::IsMinIsBlackFaxPageInFile(0, outPath.c_str()), imageFormat == 0);
        CTzImageFIImpl image(false);
        ASSERT_EQ(image.Load(outPath, 0), 1);
        auto picture = image.GetPagePicture();
        EXPECT_EQ(picture->BitsPerPixel(), 1);
        // The point (5, 5) lies in the black square and the opposite corner on white paper, so a
        // page shown inverted fails both checks.
        EXPECT_EQ(picture->PixelArgb(5, 5), 0xFF000000u);
        EXPECT_EQ(picture->PixelArgb(picture->Width() - 5, picture->Height() - 5), 0xFFFFFFFFu);
        EXPECT_NEAR(picture->DpiX(), 150, 0.1);  // 150 x 3937 / 100 dots per metre
    }

    std::string kept = "unchanged";
    // Page 5 of a three-page PDF fails the range check before the output path is set, so the
    // string keeps its value.
    EXPECT_EQ(save(0, 0, 0, 75, 5, kept), 0);
    EXPECT_EQ(kept, "unchanged");
    // Refused because the name does not end in .pdf, before the file is opened; nothing in this
    // test creates it.
    EXPECT_EQ(CImageManager::SavePdfPageBackwardsCompatability(
                  file("one.png"), file(""), kept, 0,
                  *std::make_unique<pub4compat::CPdfExportOptions>(nullptr, false)),
              0);
}

TEST_F(ConversionsTest, BitmapRegionsNeedTwentyFourBits) {
    DibCanvas canvas(100, 80, 0x00FFFFFF);
    for (int y = 10; y < 20; ++y)
        for (int x = 30; x < 40; ++x) canvas.pixel(x, y) = 0;
    // The region covers x 30 to 69 and y 10 to 39, so its top left corner is the corner of the
    // black square.
    ASSERT_EQ(CImageManager::SaveBitmapRegion(canvas, {30, 10, 40, 30}, file("region.png"), false), 1);
    EXPECT_EQ(widthOf(file("region.png")), 40);
    FIBITMAP* region = FreeImage_Load(FIF_PNG, file("region.png").c_str(), 0);
    ASSERT_TRUE(region);
    EXPECT_EQ(FreeImage_GetBPP(region), 24u);
    RGBQUAD c{};
    // FreeImage counts rows from the bottom, so height - 1 is the top row, where the black square
    // begins.
    FreeImage_GetPixelColor(region, 0, FreeImage_GetHeight(region) - 1, &c);
    EXPECT_EQ(c.rgbRed, 0);
    FreeImage_Unload(region);

    // A region past the page: nothing, or the whole page when asked.
    EXPECT_EQ(CImageManager::SaveBitmapRegion(canvas, {50, 0, 100, 100}, file("past.png"), false), 0);
    ASSERT_EQ(CImageManager::SaveBitmapRegion(canvas, {50, 0, 100, 100}, file("whole.png"), true), 1);
    EXPECT_EQ(widthOf(file("whole.png")), 100);

    ASSERT_TRUE(imgtest::writeRaster(file("grey.bmp"), 8, 0));
    const std::string bytes = testsupport::readFile(file("grey.bmp"));
    // A BMP file starts with a 14-byte file header; the device-independent bitmap begins right
    // after it.
    HDIB dib = std::make_unique<DibBlock>(bytes.begin() + 14, bytes.end());
    // Refused although the whole page is allowed as a fallback, because the 8-bit depth is
    // rejected before any crop is tried.
    EXPECT_EQ(CImageManager::SaveBitmapRegion(dib, {0, 0, 10, 10}, file("grey-region.png"), true), 0);
}

TEST_F(ConversionsTest, SaveAsFilterHasOneEntryPerFormat) {
    // The old entry shows that the list is cleared and not appended to.
    std::vector<std::string> firsts{"stale"};
    EXPECT_EQ(BuildSaveAsFilter({".tif", ".tiff", ".xyz", ".pex"}, firsts),
              "TIFF File (*.tif;*.tiff)|*.tif;*.tiff|PEX File (*.pex)|*.pex|");
    EXPECT_EQ(firsts, (std::vector<std::string>{"tif", "pex"}));
    // The upper-case extension has to match too. The .jb2 file is turned down as JBIG2, and
    // memo.doc because it is no image.
    EXPECT_TRUE(IsNonJbig2ImageFile("scan.TIF"));
    EXPECT_FALSE(IsNonJbig2ImageFile("scan.jb2"));
    EXPECT_FALSE(IsNonJbig2ImageFile("memo.doc"));
}
