/*
 * Checks how CVideoLocationDoc loads, changes and writes the XML file that maps GUIDs to media
 * folders. Each test works on a path in a temporary folder and compares the file's exact bytes, so
 * order, escaping and line ends all count. Most documents live in an inner block because their
 * destructor may write the file; the checks after the block see what it left. The fixture logs to
 * a file in that folder, which the last test reads back.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "controllers/core/VideoLocationDoc.h"
#include "devkit/VXException.h"
#include "devkit/VXLogger.h"
#include "tools/testsupport/TestEnvironment.h"

namespace fs = std::filesystem;

namespace {

class VideoLocationDocTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_folder = testsupport::makeTempDir("video");
        m_path = (m_folder / "VideoLocations.xml").string();
        m_log = m_folder / "video.log";
        CVXLogger::Reset();  // a logger of its own, whatever earlier tests did with it
        CVXLogger::InitLoggerWithLogFileName(m_log.c_str(), CVXLogger::k_nMaxFileSize, 1, false);
        CVXLogger::GetLogger()->SetLogLevel(0);
    }
    void TearDown() override { CVXLogger::Destroy(); }
    // Closes the logger before reading its file, so a test should call this once it has nothing
    // more to log.
    std::string log() {
        CVXLogger::Destroy();
        return testsupport::readFile(m_log);
    }

    fs::path m_folder;
    std::string m_path;
    fs::path m_log;
};

TEST_F(VideoLocationDocTest, TheFirstEntryOfAGuidWinsAndAReadOnlyUseWritesNothing) {
    const std::string stored =
        "<?xml version=\"1.0\" standalone=\"no\" ?>\r\n<VideoLocations>\r\n"
        "<VideoLocation GUID=\"b\">/media/first</VideoLocation>\r\n"
        "<VideoLocation GUID=\"b\">/media/second</VideoLocation>\r\n"
        "<VideoLocation GUID=\"a\">/media/a</VideoLocation>\r\n</VideoLocations>";
    testsupport::writeFile(m_path, stored);
    {
        CVideoLocationDoc doc(m_path);
        EXPECT_EQ(doc.GetLocation("b"), "/media/first");
        EXPECT_EQ(doc.GetLocation("a"), "/media/a");
        EXPECT_EQ(doc.GetLocation("missing"), "");
    }
    // A rewrite would show here, since it would sort the entries by GUID and so put "a" before
    // "b".
    EXPECT_EQ(testsupport::readFile(m_path), stored);
}

TEST_F(VideoLocationDocTest, SetLocationKeepsAnExistingFolderYetRewritesInGuidOrder) {
    testsupport::writeFile(m_path, "not xml at all");
    {
        CVideoLocationDoc doc(m_path);
        // Content that does not parse acts as an empty document, and the lookup does not throw.
        EXPECT_EQ(doc.GetLocation("z"), "");
        doc.SetLocation("z", "/v/Tom & Jerry's <clips>");
        doc.SetLocation("a", "/v/a");
    }
    // The block's end wrote the file: "a" comes before "z" although it was set second, and the
    // reserved characters are escaped.
    EXPECT_EQ(testsupport::readFile(m_path),
              "<?xml version=\"1.0\" standalone=\"no\" ?>\r\n<VideoLocations>\r\n"
              "<VideoLocation GUID=\"a\">/v/a</VideoLocation>\r\n"
              "<VideoLocation GUID=\"z\">/v/Tom &amp; Jerry&apos;s &lt;clips&gt;</VideoLocation>\r\n"
              "</VideoLocations>");
    {
        CVideoLocationDoc doc(m_path);
        EXPECT_EQ(doc.GetLocation("z"), "/v/Tom & Jerry's <clips>");
        // An existing GUID keeps its folder, but the file is still written again.
        doc.SetLocation("a", "/elsewhere");
        EXPECT_TRUE(doc.IsChanged());
        EXPECT_EQ(doc.GetLocation("a"), "/v/a");
        // With the file removed while the document is still open, its existence after the block
        // can only come from the destructor's write.
        fs::remove(m_path);
    }
    EXPECT_TRUE(fs::exists(m_path));
}

TEST_F(VideoLocationDocTest, AFailedSaveKeepsTheOldFileAndTheDestructorOnlyLogs) {
    CVideoLocationDoc().SetLocation("x", "y");  // a document without a file is never written
    testsupport::writeFile(m_path, std::string(CVideoLocationDoc::kTemplate));
    // The new file cannot be made: a folder holds its name.
    fs::create_directory(m_path + ".new");
    {
        CVideoLocationDoc doc(m_path);
        doc.SetLocation("g", "/v");
        CVXException* thrown = nullptr;
        try {
            doc.Save();
        } catch (CVXException* error) {
            thrown = error;
        }
        ASSERT_NE(thrown, nullptr);
        EXPECT_EQ(thrown->GetError(), "Error adding video location");
        // The exception arrives as a pointer and the catcher owns it.
        delete thrown;
    }  // the destructor tries again and must not throw
    EXPECT_EQ(testsupport::readFile(m_path), CVideoLocationDoc::kTemplate);
    const std::string logged = log();
    EXPECT_NE(logged.find("Error adding video location"), std::string::npos) << logged;
    // Thrown and logged by the explicit save, thrown again and logged by the destructor.
    std::size_t count = 0;
    // Starting one character past the last match finds the next occurrence without counting the
    // same one twice.
    for (std::size_t at = logged.find("Error adding video location"); at != std::string::npos;
         at = logged.find("Error adding video location", at + 1))
        ++count;
    EXPECT_GE(count, 3u) << logged;
}

}  // namespace
