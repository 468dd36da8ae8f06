#include <gtest/gtest.h>

#include <filesystem>

#include "foundation/settings/KvoSettings.h"
#include "images/engine/ImageLibrary.h"
#include "images/engine/OcrText.h"
#include "images/engine/TzImageFIImpl.h"
#include "images/engine/tests/support/ImageFixtures.h"
#include "images/exhibits/ExhibitFiles.h"
#include "images/exhibits/PexAuxData.h"
#include "images/exhibits/PexExhibitFiles.h"
#include "images/exhibits/WriterPEX.h"
#ifdef OCR_IMAGE_TESTS_WITH_UI
#include "images/ui/ImageDoc.h"
#endif
#include "ocr/OCRXmlWriter.h"
#include "ocr/image/OcrImageText.h"
#include "ocr/tests/OcrTestSupport.h"
#include "platform/fs/FileSystem.h"
#include "tools/testsupport/TestEnvironment.h"

using namespace ocrtest;

namespace {

class OcrImageTextTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetKvoSettingsKey(kOrvikZevudezirSettingsKey);
        RegisterPexExhibitFiles();
        RegisterOcrTextForImages();
    }
    void TearDown() override {
        RegisterImageOcrText(nullptr);
        RegisterExhibitFiles(nullptr);
        SetKvoSettingsKey("");
    }

    // A two-page image exhibit whose OCR file, made by our writer, carries words on both pages.
    std::string exhibitWithOcr(const std::filesystem::path& dir, CPexAuxData& record) {
        const std::string ocr = (dir / "ocr.xml").string();
        EXPECT_TRUE(
            WriteOcrXml(ocr, "g",
                        {page(0, {word(10, 10, 60, 40, "first"), word(70, 10, 120, 40, "page")}),
                         page(1, {word(10, 100, 60, 130, "Second"), word(70, 100, 120, 130, "words"),
                                  punc(121, 100, 125, 130, "."), cr(), word(10, 300, 60, 330, "below")})},
                        false));
        const std::string one = (dir / "one.tif").string(), two = (dir / "two.tif").string();
        EXPECT_TRUE(imgtest::writeGreyTiff(one, 1));
        EXPECT_TRUE(imgtest::writeGreyTiff(two, 1));
        CPexAuxData::NewGUID(record.m_strGUID);
        record.m_strName = "Scan";
        const std::vector<std::string> images{one, two};
        const std::string target = (dir / "scan.pex").string();
        EXPECT_EQ(CPEXFileFactory::ConstructImagePEXFile(target, &images, &record, 1, &ocr), 0);
        return target;
    }
};

TEST_F(OcrImageTextTest, RegisteredTextAnswersFromTheExhibitsOcrFile) {
    const auto dir = testsupport::makeTempDir("pex");
    CPexAuxData record;
    const std::string exhibit = exhibitWithOcr(dir, record);
    const auto ocrText = GetImageOcrText();
    ASSERT_NE(ocrText, nullptr);
    const auto extracted = GetExhibitFiles()->ExtractOcrFile(exhibit);
    ASSERT_NE(extracted, nullptr);
    const std::string path = extracted->GetPath();

    EXPECT_EQ(ocrText->GetTextInRect(path, record.m_strGUID, 1, 0, 90, 200, 140), "[Image] Second words.");
    EXPECT_EQ(ocrText->GetTextInRect(path, record.m_strGUID, 1, 65, 90, 200, 140), "[Image] words.");
    EXPECT_EQ(ocrText->GetTextInRect(path, record.m_strGUID, 0, 0, 0, 200, 50), "[Image] first page");
    EXPECT_EQ(ocrText->GetTextInRect(path, record.m_strGUID, 2, 0, 0, 200, 500), "[Image]");
    EXPECT_EQ(ocrText->GetTextInRect((dir / "missing.xml").string(), record.m_strGUID, 1, 0, 90, 200, 140),
              "[Image]");

    const std::string rtf = (dir / "scan.rtf").string();
    ASSERT_TRUE(ocrText->CreateRtfFile(path, record.m_strGUID, rtf));
    EXPECT_EQ(testsupport::readFile(rtf),
              "{\\rtf1\\ansi\\ansicpg1252\\uc1 \\deff0\\deflang1033\\deflangfe1033 "
              "first page\r\nSecond words. below\r\n}");
    EXPECT_FALSE(ocrText->CreateRtfFile((dir / "missing.xml").string(), record.m_strGUID, rtf + "2"));
}

#ifdef OCR_IMAGE_TESTS_WITH_UI
// The image document of the viewer opens a package with the data folder its OCR file was extracted to.
TEST_F(OcrImageTextTest, AnOpenedPackageCopiesTheOcrTextOfItsPages) {
    const auto dir = testsupport::makeTempDir("doc");
    CPexAuxData record;
    const std::string exhibit = exhibitWithOcr(dir, record);
    // The image library's plug-ins read portable exhibits.
    StartImageLibrary();
    std::string ocrPath;
    {
        CPubImageDoc doc;
        ASSERT_TRUE(doc.OnOpenDocument(exhibit));
        const auto image = doc.GetImage();
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->GetOcrTextInRect(0, 0, 200, 50), "[Image] first page");
        ASSERT_TRUE(image->SetNewPage(1));
        EXPECT_EQ(image->GetOcrTextInRect(0, 90, 200, 140), "[Image] Second words.");
        ocrPath = static_cast<CTzImageFIImpl&>(*image).GetOcrFilePath();
        EXPECT_TRUE(plat::fs::exists(ocrPath));
        // Opening another file gives the extracted folder up.
        const std::string tif = (dir / "plain.tif").string();
        ASSERT_TRUE(imgtest::writeGreyTiff(tif, 1));
        ASSERT_TRUE(doc.OnOpenDocument(tif));
        EXPECT_FALSE(plat::fs::exists(ocrPath));
        ASSERT_TRUE(doc.OnOpenDocument(exhibit));
        ocrPath = static_cast<CTzImageFIImpl&>(*doc.GetImage()).GetOcrFilePath();
        EXPECT_TRUE(plat::fs::exists(ocrPath));
    }
    EXPECT_FALSE(plat::fs::exists(ocrPath)) << "removed with the document";
    ReleaseImageLibrary();
}

#endif

// An OCR file of a few kilobytes whose one entity of 100,000 characters stands in 100 words
// gives neither a page text nor an RTF of megabytes: the read ends at the first over-long word,
// which is not kept.
TEST_F(OcrImageTextTest, AnExpandingEntityMakesNoGiantPageTextOrRtf) {
    const auto dir = testsupport::makeTempDir("entity");
    std::string xml = "<?xml version=\"1.0\"?>\n<!DOCTYPE OCRDocument [<!ENTITY big \"" +
                      std::string(100000, 'e') +
                      "\">]>\n<OCRDocument><Page PageNum=\"0\">"
                      "<Word X1=\"10\" Y1=\"10\" X2=\"60\" Y2=\"40\">kept</Word>";
    for (int i = 0; i < 100; ++i) xml += "<Word X1=\"70\" Y1=\"10\" X2=\"120\" Y2=\"40\">&big;</Word>";
    xml += "</Page></OCRDocument>";
    const std::string path = (dir / "ocr.xml").string();
    testsupport::writeFile(path, xml);
    const auto ocrText = GetImageOcrText();
    ASSERT_NE(ocrText, nullptr);
    EXPECT_EQ(ocrText->GetTextInRect(path, "g", 0, 0, 0, 200, 50), "[Image] kept");
    const std::string rtf = (dir / "ocr.rtf").string();
    ocrText->CreateRtfFile(path, "g", rtf);
    std::error_code missing;
    const auto size = std::filesystem::file_size(rtf, missing);
    EXPECT_LT(missing ? 0 : size, 1024u);
}

TEST_F(OcrImageTextTest, RegisteringNullWithdrawsTheText) {
    EXPECT_NE(GetImageOcrText(), nullptr);
    RegisterImageOcrText(nullptr);
    EXPECT_EQ(GetImageOcrText(), nullptr);
}

}  // namespace
