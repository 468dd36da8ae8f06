/*
 * Runs CTzImageFIImpl against real image files and checks paging, sizes, resolutions, saving,
 * appending and the life of page pictures. A typical test writes its input with the imgtest
 * fixtures, loads it by path and zero-based page, then probes one pixel inside and one outside the
 * black square, so the decoded content is checked and not just the return code. Failures show as 0
 * or false, several of them with a text in the global g_strLastImageError, which the last test
 * also uses to see whether FreeImage messages are routed.
 */
#include <FreeImage.h>

#include "images/engine/ImageManager.h"
#include "images/engine/filters/ArgbBitmap.h"
#include "images/engine/tests/EngineTestSupport.h"
#include "images/engine/tests/support/ImageFixtures.h"
#include "platform/fs/FileSystem.h"

using imgtest::file;

namespace {

class FIImageTest : public imgtest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        start();
    }
};

// The mask drops the alpha byte, so 0xFF000000 and 0x00000000 both count as black.
bool black(const CPagePicture& picture, int x, int y) {
    return (picture.PixelArgb(x, y) & 0xFFFFFF) == 0;
}

}  // namespace

TEST_F(FIImageTest, PageChangesFollowTheRulesAndOnlyTheMinIsBlackFaxPageIsInverted) {
    const std::string tiff = file("three.tif");
    ASSERT_TRUE(imgtest::writeFaxTiff(tiff));
    CTzImageFIImpl image(false);
    std::vector<int> signalled;
    image.m_sigPageChanged.connect([&](int page) { signalled.push_back(page); });
    ASSERT_EQ(image.Load(tiff, 0), 1);
    EXPECT_EQ(image.IsMultiPage(), 1);
    EXPECT_EQ(image.GetPageCount(), 3);

    // (2, 2) lies inside the square on all three pages and (40, 30) outside it, so a page with its
    // colours swapped fails both checks. Page 0 has fax bits under a min-is-black tag and passes
    // only when it is inverted; the other two must stay as decoded.
    for (int page : {0, 1, 2}) {
        SCOPED_TRACE(page);
        image.SetPage(page);
        auto picture = image.GetPagePicture();
        ASSERT_TRUE(picture);
        EXPECT_TRUE(black(*picture, 2, 2));
        EXPECT_FALSE(black(*picture, 40, 30));
    }
    struct Step {
        int page;
        bool result;
        int current;
        bool loaded;
    };
    // Drops whatever the load and the SetPage calls recorded, so the list compared below holds
    // only signals from SetNewPage.
    signalled.clear();
    // The loop above ended on page 2, so asking for 2 again returns false and leaves it loaded.
    // Page 7 is past the end: the call returns false, yet 7 becomes the current page with nothing
    // loaded. Page 1 then loads, and it is the one step that signals.
    for (const Step& s : {Step{2, false, 2, true}, Step{7, false, 7, false}, Step{1, true, 1, true}}) {
        EXPECT_EQ(image.SetNewPage(s.page), s.result) << s.page;
        EXPECT_EQ(image.GetPage(), s.current);
        EXPECT_EQ(image.IsLoaded(), s.loaded);
    }
    EXPECT_EQ(signalled, std::vector<int>{1});

    struct Fax {
        int page;
        bool minIsBlack;
    };
    // Page 3 is past the end of the three-page file and answers false, the same as a page that
    // needs no inversion.
    for (const Fax& f : {Fax{0, true}, Fax{1, false}, Fax{2, false}, Fax{3, false}})
        EXPECT_EQ(TzImage::CImageManager::IsMinIsBlackFaxPageInFile(f.page, tiff.c_str()), f.minIsBlack)
            << f.page;
    EXPECT_FALSE(TzImage::CImageManager::IsMinIsBlackFaxPageInFile(0, file("missing.tif").c_str()));
}

TEST_F(FIImageTest, ResolutionsComeFromThePageWithDefaults) {
    ASSERT_TRUE(imgtest::writeRaster(file("300.jpg"), 24, 11811));
    ASSERT_TRUE(imgtest::writeRaster(file("none.bmp"), 24, 0));
    CTzImageFIImpl image(false);
    // With nothing loaded the resolution reads 300 and the size 0.
    EXPECT_EQ(image.GetRes().Width, 300);
    EXPECT_EQ(image.GetSize().Width, 0);
    ASSERT_EQ(image.Load(file("300.jpg"), 0), 1);
    EXPECT_EQ(image.IsMultiPage(), 0);
    // 11811 dots per metre times 0.0254 is 299.9994 dots per inch, hence the tolerance.
    EXPECT_NEAR(image.GetRes().Width, 300, 0.1);
    EXPECT_NEAR(image.GetOriginalRes().Height, 300, 0.1);
    ASSERT_EQ(image.Load(file("none.bmp"), 0), 1);
    // A loaded page that carries no resolution reads 96, not the 300 of an image with nothing
    // loaded.
    EXPECT_EQ(image.GetRes().Width, 96);
    EXPECT_EQ(image.GetRes().Height, 96);
    EXPECT_EQ(image.GetSize().Width, 64);
    EXPECT_EQ(image.GetSize().Height, 48);
}

TEST_F(FIImageTest, UnknownContentFailsWithTheLoadText) {
    const std::string text = file("notes.tif");
    testsupport::writeFile(text, "just some words");
    CTzImageFIImpl image(false);
    // The extension claims TIFF, so the load can only fail on the content; the message must quote
    // the path just as it was passed in.
    EXPECT_EQ(image.Load(text, 0), 0);
    EXPECT_EQ(g_strLastImageError, "Unable to load file \"" + text + "\". It is not in the required format.");
    EXPECT_FALSE(image.IsLoaded());
}

TEST_F(FIImageTest, TwoFrameGifIsPaged) {
    ASSERT_TRUE(imgtest::writeTwoFrameGif(file("two.gif")));
    CTzImageFIImpl image(false);
    // Opens on the second frame directly. That frame has squares at x 0 to 15 and 32 to 47, so x
    // 40 is black and x 20 falls in the gap; on the first frame x 40 would be white.
    ASSERT_EQ(image.Load(file("two.gif"), 1), 1);
    EXPECT_EQ(image.GetPageCount(), 2);
    auto picture = image.GetPagePicture();
    ASSERT_TRUE(picture);
    EXPECT_TRUE(black(*picture, 40, 2));
    EXPECT_FALSE(black(*picture, 20, 2));
}

TEST_F(FIImageTest, SaveConvertsForTheTargetOrFailsWithItsText) {
    ASSERT_TRUE(imgtest::writeFaxTiff(file("fax.tif")));
    ASSERT_TRUE(imgtest::writeRaster(file("black1.tif"), 1, 0));
    ASSERT_TRUE(imgtest::writeRaster(file("grey8.tif"), 8, 0));
    ASSERT_TRUE(imgtest::writeRaster(file("rgba.tif"), 32, 0));
    struct Case {
        const char* source;
        int page;
        const char* target;
        bool jpegFix;
        int savedBpp;  // 0: the save fails
    };
    // Depth follows both source and target: the plain 1-bit page becomes 8-bit grey in a JPEG, the
    // min-is-white fax page (page 1 of fax.tif) becomes 24-bit, 8-bit grey stays 8, and the 32-bit
    // page loses its alpha to become a 24-bit PNG. The last three targets must be refused.
    for (const Case& c :
         {Case{"black1.tif", 0, "black1.jpg", true, 8}, Case{"fax.tif", 1, "white1.jpg", true, 24},
          Case{"grey8.tif", 0, "grey8.jpg", true, 8}, Case{"rgba.tif", 0, "rgba.png", false, 24},
          Case{"rgba.tif", 0, "rgba.xyz", false, 0}, Case{"rgba.tif", 0, "rgba.pex", false, 0},
          Case{"rgba.tif", 0, "rgba.pdf", false, 0}}) {
        SCOPED_TRACE(c.target);
        CTzImageFIImpl image(false);
        ASSERT_EQ(image.Load(file(c.source), c.page), 1);
        const std::string target = file(c.target);
        const int result = image.Save(target, c.jpegFix);
        if (c.savedBpp == 0) {
            EXPECT_EQ(result, 0);
            // For the PDF target only the failing result is checked, not the text.
            if (std::string(c.target) != "rgba.pdf") {
                EXPECT_EQ(g_strLastImageError,
                          "File \"" + target + "\" cannot be saved. It is not in the required format.");
            }
            continue;
        }
        ASSERT_EQ(result, 1);
        // Reading the file back with FreeImage itself checks the depth on disk, independently of
        // the class under test.
        FIBITMAP* saved = FreeImage_Load(FreeImage_GetFIFFromFilename(target.c_str()), target.c_str(), 0);
        ASSERT_TRUE(saved);
        EXPECT_EQ(int(FreeImage_GetBPP(saved)), c.savedBpp);
        FreeImage_Unload(saved);
        // The current page is never changed by a save.
        if (std::string(c.source) == "rgba.tif") {
            EXPECT_EQ(int(FreeImage_GetBPP(image.GetFIBITMAP())), 32);
        }
    }
}

TEST_F(FIImageTest, AppendPageAddsA24BitCopy) {
    ASSERT_TRUE(imgtest::writeRaster(file("rgba.tif"), 32, 0));
    CTzImageFIImpl image(false);
    const std::string target = file("appended.tif");
    FIMULTIBITMAP* multi = FreeImage_OpenMultiBitmap(FIF_TIFF, target.c_str(), TRUE, FALSE, TRUE, 0);
    ASSERT_TRUE(multi);
    // With no page loaded the append fails with its own text, and the open multi-page file stays
    // usable for the appends below.
    EXPECT_EQ(image.AppendPage(multi), 0);
    EXPECT_EQ(g_strLastImageError,
              "A new page cannot be appended to the image. Unable to convert to the required save format.");
    ASSERT_EQ(image.Load(file("rgba.tif"), 0), 1);
    EXPECT_EQ(image.AppendPage(multi), 1);
    EXPECT_EQ(image.AppendPage(multi), 1);
    // FreeImage writes the pages out when the multi-page file is closed, so this has to come
    // before the file is loaded again.
    ASSERT_TRUE(FreeImage_CloseMultiBitmap(multi, 0));
    CTzImageFIImpl check(false);
    ASSERT_EQ(check.Load(target, 1), 1);
    EXPECT_EQ(check.GetPageCount(), 2);
    EXPECT_EQ(check.GetPagePicture()->BitsPerPixel(), 24);
}

TEST_F(FIImageTest, APagePictureOutlivesPageChangesAndTheImage) {
    ASSERT_TRUE(imgtest::writeGreyTiff(file("grey.tif"), 4));
    ASSERT_TRUE(imgtest::writeRaster(file("single.png"), 24, 0));
    std::shared_ptr<const CPagePicture> first, single;
    {
        CTzImageFIImpl image(false);
        ASSERT_EQ(image.Load(file("grey.tif"), 0), 1);
        first = image.GetPagePicture();
        // Asking twice on an unchanged page returns the same object, not a second copy.
        EXPECT_EQ(image.GetPagePicture(), first);
        for (int page : {1, 2, 3}) image.SetPage(page);
        // Later pages have a second square, the first page has not.
        EXPECT_TRUE(black(*image.GetPagePicture(), 40, 2));
        CTzImageFIImpl other(false);
        ASSERT_EQ(other.Load(file("single.png"), 0), 1);
        single = other.GetPagePicture();
        // Page 1 does not exist in a one-page file, so these calls leave the page, return to it
        // and then reset the image, while the picture taken before must keep its pixels.
        other.SetNewPage(1);
        other.SetNewPage(0);
        other.Init(1);
    }
    // Both images are destroyed by now. Page n of the grey file is 64 + n wide and its later pages
    // are black at (40, 2), so width 64 and a white pixel there prove that the picture still shows
    // page 0.
    ASSERT_EQ(first->Width(), 64);
    EXPECT_TRUE(black(*first, 2, 2));
    EXPECT_FALSE(black(*first, 40, 2));
    EXPECT_TRUE(black(*single, 2, 2));
    EXPECT_FALSE(black(*single, 63, 47));
}

TEST_F(FIImageTest, APagePictureConvertsToArgbRowsFromTheTop) {
    // 1-bit and 24-bit pages, 3780 dots per metre (96 dpi); the square is at the top left.
    for (int bpp : {1, 24}) {
        SCOPED_TRACE(bpp);
        ASSERT_TRUE(imgtest::writeRaster(file("page.png"), bpp, 3780));
        CTzImageFIImpl image(false);
        ASSERT_EQ(image.Load(file("page.png"), 0), 1);
        auto argb = image.GetPagePicture()->ToArgb();
        ASSERT_TRUE(argb);
        EXPECT_EQ(argb->Width(), 64);
        EXPECT_EQ(argb->Height(), 48);
        EXPECT_EQ(argb->Pixel(2, 2), 0xFF000000u);
        // If the rows came out bottom first, y 40 would read source row 7, inside the square, and
        // this pixel would be black.
        EXPECT_EQ(argb->Pixel(2, 40), 0xFFFFFFFFu);
        EXPECT_EQ(argb->Pixel(40, 2), 0xFFFFFFFFu);
        EXPECT_NEAR(argb->DpiX(), 96.0, 0.1);
    }
}

TEST_F(FIImageTest, CreateFromADibBlockTakesItsSizeAndDepth) {
    ASSERT_TRUE(imgtest::writeRaster(file("source.bmp"), 24, 3780, 20, 18));
    const std::string bytes = testsupport::readFile(file("source.bmp"));
    ASSERT_GT(bytes.size(), 14u);
    // A BMP file is a 14-byte file header followed by the DIB block, so skipping 14 bytes leaves
    // the info header and the pixels.
    HDIB dib = std::make_unique<DibBlock>(bytes.begin() + 14, bytes.end());
    CTzImageFIImpl image(false);
    ASSERT_TRUE(image.CreateFromHBITMAP(dib));
    EXPECT_EQ(image.GetSize().Width, 20);
    EXPECT_EQ(image.GetSize().Height, 18);
    EXPECT_NEAR(image.GetRes().Width, 96, 0.1);
    // The 20 x 18 page is just larger than the 16 x 16 square, so its first pixel is black and its
    // last one white.
    EXPECT_TRUE(black(*image.GetPagePicture(), 0, 0));
    EXPECT_FALSE(black(*image.GetPagePicture(), 19, 17));
    // 60 bytes hold the 40-byte info header and only 20 bytes of pixels, where 18 rows of 60 bytes
    // are needed, so the block must be refused.
    HDIB shortBlock = std::make_unique<DibBlock>(dib->begin(), dib->begin() + 60);
    CTzImageFIImpl other(false);
    EXPECT_FALSE(other.CreateFromHBITMAP(shortBlock));

    DibCanvas canvas(5, 3, 0x00FFFFFF);
    // Red at the top right and blue at the bottom left expose swapped channels as well as flipped
    // rows or columns.
    canvas.pixel(4, 0) = 0x00FF0000;
    canvas.pixel(0, 2) = 0x000000FF;
    CTzImageFIImpl fromCanvas(false);
    ASSERT_TRUE(fromCanvas.CreateFromHBITMAP(canvas));
    auto picture = fromCanvas.GetPagePicture();
    EXPECT_EQ(picture->BitsPerPixel(), 32);
    EXPECT_EQ(picture->PixelArgb(4, 0) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(picture->PixelArgb(0, 2) & 0xFFFFFF, 0x0000FFu);
    EXPECT_FALSE(fromCanvas.CreateFromHBITMAP(DibCanvas()));
}

TEST_F(FIImageTest, MultiPageFormatsAreTheContainersAndThePlugins) {
    struct Case {
        int format;
        bool multi;
    };
    // The plugin formats are compared through variables because FreeImage hands out their numbers
    // when they are registered; -1 is FIF_UNKNOWN and must not count as multi-page.
    for (const Case& c : {Case{FIF_ICO, true}, Case{FIF_TIFF, true}, Case{FIF_GIF, true},
                          Case{g_fifPDF, true}, Case{g_fifPEX, true}, Case{g_fifJBIG2, true},
                          Case{FIF_JPEG, false}, Case{FIF_PNG, false}, Case{-1, false}})
        EXPECT_EQ(CTzImageFIImpl::IsMultiPage(c.format), c.multi) << c.format;
    EXPECT_STREQ(FreeImage_GetFormatFromFIF(FREE_IMAGE_FORMAT(g_fifJBIG2)), "JBIG2");
}

TEST_F(FIImageTest, AReleaseRemovesTheCallbackAndAnUnmatchedReleaseLeavesFreeImageWorking) {
    ReleaseImageLibrary();
    ReleaseImageLibrary();
    ASSERT_TRUE(imgtest::writeRaster(file("after.png"), 24, 0));
    // A known text shows whether the message sent after the releases reaches the global: it must
    // still read the same.
    g_strLastImageError = "kept";
    FreeImage_OutputMessageProc(FIF_PNG, "%s", "not routed");
    EXPECT_EQ(g_strLastImageError, "kept");
    CTzImageFIImpl image(false);
    EXPECT_EQ(image.Load(file("after.png"), 0), 1);
    StartImageLibrary();
    // The percent sign in the argument must arrive unchanged, which would not be certain if the
    // finished message were used as a format string again.
    FreeImage_OutputMessageProc(FIF_PNG, "%s", "routed 100%");
    EXPECT_EQ(g_strLastImageError, "routed 100%");
}
