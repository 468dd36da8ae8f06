/*
 * Runs the registered IExhibitFiles service against real packages in a temporary folder and checks
 * what it reads, extracts and copies. The fixture registers the service before a test body runs
 * and sets the registration back to null afterwards. The source exhibits are built with the
 * package writers, not through the interface under test: one has two images, an OCR file and a
 * date, the other a single native document. The copy test opens its result with IPEXFile, so an
 * error shared by the service's own reading and writing would still show.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "devkit/VXException.h"
#include "images/exhibits/PEXFile.h"
#include "images/exhibits/PexExhibitFiles.h"
#include "images/exhibits/WriterPEX.h"
#include "images/exhibits/tests/PexTestSupport.h"

namespace fs = std::filesystem;
using testsupport::readFile;
using testsupport::writeFile;

namespace {

class PexExhibitFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = testsupport::makeTempDir("files");
        // Registration has to come first: GetExhibitFiles hands back what was registered, and the
        // tests use the pointer without further null checks.
        RegisterPexExhibitFiles();
        m_files = GetExhibitFiles();
        ASSERT_NE(m_files, nullptr);
    }
    // Runs after a failed test as well, so a later test cannot pick up this one's registration.
    void TearDown() override { RegisterExhibitFiles(nullptr); }

    std::string file(const std::string& name, const std::string& bytes) {
        writeFile(m_dir / name, bytes);
        return (m_dir / name).string();
    }

    // An image exhibit of two pages with an OCR file, dated 2021-04-05 17:30.
    std::string imageExhibit() {
        CPexAuxData record;
        CPexAuxData::NewGUID(record.m_strGUID);
        record.m_strName = "Contract";
        record.m_strType = "Agreement";
        record.m_strAuthor = "Ann";
        record.m_strRecipient = "Bo";
        record.m_strBatesStart = "B1";
        record.m_strBatesEnd = "B2";
        // The time of 17:30 is deliberate. It lets the metadata test tell a date cut to the day
        // from one passed through whole.
        const OleDateTime date = OleDateTime::FromFields(2021, 4, 5, 17, 30, 0);
        record.SetDate(&date);
        const std::vector<std::string> images{file("one.tif", "page one"), file("two.tif", "page two")};
        const std::string ocr = file("ocr.xml", "<OCR/>");
        const std::string target = (m_dir / "image.pex").string();
        // EXPECT, not ASSERT, because gtest's fatal assertions need a function returning void. A
        // failed build is reported here and the path is still returned.
        EXPECT_EQ(CPEXFileFactory::ConstructImagePEXFile(target, &images, &record, 1, &ocr), 0);
        return target;
    }

    std::string textExhibit() {
        CPexAuxData record;
        record.m_strName = "Memo";
        // This flag makes the package a text exhibit; the page itself is given to the writer as a
        // CAddFilePEX.
        record.m_bIsImage = false;
        CAddFilePEX doc;
        doc.m_strFileName = "memo.doc";
        doc.m_strSource = file("memo.doc", "native bytes");
        const std::string target = (m_dir / "text.pex").string();
        CWriterPEX writer;
        EXPECT_TRUE(writer.WritePEX(target.c_str(), &record, &doc, nullptr, nullptr, nullptr));
        return target;
    }

    fs::path m_dir;
    // Borrowed from the registration and not deleted by the fixture.
    IExhibitFiles* m_files = nullptr;
};

}  // namespace

TEST_F(PexExhibitFilesTest, ReadsTheMetadataTheDocumentControllerTakes) {
    SExhibitMetadata metadata;
    ASSERT_TRUE(m_files->ReadMetadata(imageExhibit(), metadata));
    EXPECT_EQ(metadata.m_strGUID.size(), 36u);
    EXPECT_EQ(metadata.m_strName, "Contract");
    EXPECT_EQ(metadata.m_strType, "Agreement");
    EXPECT_EQ(metadata.m_strAuthor, "Ann");
    EXPECT_EQ(metadata.m_strRecipient, "Bo");
    EXPECT_EQ(metadata.m_strFirstBates, "B1");
    EXPECT_EQ(metadata.m_strLastBates, "B2");
    EXPECT_TRUE(metadata.m_bHasDate);
    EXPECT_EQ(metadata.m_dtDate, OleDateTime::FromFields(2021, 4, 5, 0, 0, 0).GetValue());  // to the day
    EXPECT_TRUE(metadata.m_bHasOcr);
    EXPECT_TRUE(metadata.m_bIsImage);
    EXPECT_EQ(metadata.m_strPage0FileName, "one.tif");

    SExhibitMetadata text;
    ASSERT_TRUE(m_files->ReadMetadata(textExhibit(), text));
    EXPECT_FALSE(text.m_bIsImage);
    EXPECT_FALSE(text.m_bHasDate);
    EXPECT_FALSE(text.m_bHasOcr);

    // A file that is no package and a path with no file both answer false instead of throwing,
    // unlike ExtractOcrFile below.
    EXPECT_FALSE(m_files->ReadMetadata(file("junk.pex", "junk"), text));
    EXPECT_FALSE(m_files->ReadMetadata((m_dir / "absent.pex").string(), text));
}

TEST_F(PexExhibitFilesTest, ExtractsTheNativeFileAndTheOcrFile) {
    const std::string target = (m_dir / "out" / "memo.doc").string();
    // The target's folder is made by the caller before the extraction.
    fs::create_directories(m_dir / "out");
    ASSERT_TRUE(m_files->ExtractNativeFile(textExhibit(), target));
    EXPECT_EQ(readFile(target), "native bytes");

    // Declared outside the block so that the path outlives the object that owns the extracted
    // file.
    std::string path;
    {
        std::unique_ptr<IExtractedExhibitFile> ocr = m_files->ExtractOcrFile(imageExhibit());
        ASSERT_NE(ocr, nullptr);
        path = ocr->GetPath();
        EXPECT_EQ(readFile(path), "<OCR/>");
    }
    EXPECT_FALSE(fs::exists(path));  // gone with the object

    // The exception is thrown as a pointer, which the catcher must release with Delete, so the
    // test catches it by hand to look at its type first.
    try {
        m_files->ExtractOcrFile(textExhibit());
        ADD_FAILURE() << "a text exhibit gave an OCR file";
    } catch (CVXException* e) {
        EXPECT_EQ(e->GetType(), 1);
        e->Delete();
    }
}

TEST_F(PexExhibitFilesTest, CopyKeepsThePagesAndTakesTheNewMetadata) {
    const std::string source = imageExhibit();
    SExhibitMetadata metadata;
    ASSERT_TRUE(m_files->ReadMetadata(source, metadata));
    // The name and author change and the date is dropped. The rest stays as read from the source,
    // including the GUID.
    metadata.m_strName = "Saved as";
    metadata.m_strAuthor = "Cy";
    metadata.m_bHasDate = false;
    const std::string target = (m_dir / "saved.pex").string();
    ASSERT_TRUE(m_files->CopyWithMetadata(source, target, metadata));

    std::unique_ptr<IPEXFile> copy = CPEXFileFactory::OpenImagePEXFile(target);
    CPexAuxData read;
    ASSERT_TRUE(copy->ReadAuxData(&read, PEX_AUX_ALL));
    EXPECT_EQ(read.m_strName, "Saved as");
    EXPECT_EQ(read.m_strAuthor, "Cy");
    EXPECT_FALSE(read.m_bHasDate);
    EXPECT_EQ(read.m_nDataType, CPexAuxData::kDocument);
    // SExhibitMetadata was given no page list here, so both pages must have come from the source
    // package. Index 1 is the second page, "two.tif".
    EXPECT_EQ(read.GetPageEntryCount(), 2u);
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(copy->GetFile(1, bytes));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "page two");
}

TEST_F(PexExhibitFilesTest, ImageOperationsAnswerAsAbsent) {
    pextest::LogCapture log(1);
    EXPECT_FALSE(m_files->SavePagesAs(imageExhibit(), m_dir.string(), "t", ".png"));
    // Starts with an entry so that the check below proves the list is emptied, not merely left
    // alone.
    std::vector<std::string> extensions{"stale"};
    EXPECT_EQ(m_files->BuildSaveAsFilter({"a.tif"}, extensions), "");
    EXPECT_TRUE(extensions.empty());
    EXPECT_NE(log.text().find("Saving exhibit pages as images is not available in this version."),
              std::string::npos);
}
