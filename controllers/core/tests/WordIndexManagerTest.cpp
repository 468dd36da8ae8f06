#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>

#include "controllers/core/WordIndexManager.h"
#include "devkit/VXException.h"
#include "devkit/VXLogger.h"
#include "images/exhibits/ExhibitFiles.h"
#include "images/exhibits/PexAuxData.h"
#include "images/exhibits/PexExhibitFiles.h"
#include "images/exhibits/WriterPEX.h"
#include "printstyles/ThemeManager.h"
#include "search/client/SearchVX.h"
#include "tools/make-sample/SampleTranscript.h"
#include "tools/testsupport/TestEnvironment.h"

namespace fs = std::filesystem;

namespace {

class WordIndexManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetKvoSettingsKey(kOrvikZevudezirSettingsKey);
        m_log = testsupport::testRoot() / "index.log";
        CVXLogger::Reset();  // a logger of its own, whatever earlier tests did with it
        CVXLogger::InitLoggerWithLogFileName(m_log.c_str(), CVXLogger::k_nMaxFileSize, 1, false);
        CVXLogger::GetLogger()->SetLogLevel(0);
        m_root = testsupport::makeTempDir("base") / "index";
        fs::create_directories(m_root);
        m_transcript = (testsupport::makeTempDir("tx") / "sample.ptx").string();
        ASSERT_TRUE(sample::WriteSampleTranscript(m_transcript, {}, *CThemeManager::GetThemeMgr(0)));
        m_manager = RqxGetWordIndexManager();
        ASSERT_NE(m_manager, nullptr);
        m_manager->LoadNoiseWords();
    }
    void TearDown() override {
        RqxDestroyWordIndexManager();
        RegisterExhibitFiles(nullptr);
        CVXLogger::Destroy();
        SetKvoSettingsKey("");
    }
    std::shared_ptr<CSearchVX> request(const std::string& id,
                                       NDocumentsTbl::EDocType type = NDocumentsTbl::eTranscript) {
        return m_manager->GetSearchClientForItem(m_root.string(), id, type, m_transcript);
    }
    std::string log() {
        CVXLogger::Destroy();
        std::string text = testsupport::readFile(m_log);
        CVXLogger::Reset();  // a logger of its own, whatever earlier tests did with it
        CVXLogger::InitLoggerWithLogFileName(m_log.c_str(), CVXLogger::k_nMaxFileSize, 1, false);
        return text;
    }

    fs::path m_log;
    fs::path m_root;
    std::string m_transcript;
    CSimpleWordIndexManager* m_manager = nullptr;
};

}  // namespace

TEST_F(WordIndexManagerTest, OneBuildServesEveryRequestUntilReleased) {
    // A folder left by an earlier run is replaced by a fresh build.
    testsupport::writeFile(m_root / "tx1" / "stale.txt", "old");
    auto first = request("tx1");
    ASSERT_TRUE(first);
    EXPECT_FALSE(fs::exists(m_root / "tx1" / "stale.txt"));
    EXPECT_TRUE(fs::is_directory(m_root / "tx1" / "wheel.0"));
    const auto built = fs::last_write_time(m_root / "tx1" / "wheel.0");
    EXPECT_EQ(request("tx1"), first);
    EXPECT_EQ(fs::last_write_time(m_root / "tx1" / "wheel.0"), built);
    EXPECT_EQ(m_manager->GetItemCount(), 1u);

    auto second = request("tx2");
    ASSERT_TRUE(second);
    EXPECT_NE(second, first);
    first.reset();
    m_manager->ReleaseSearchClientForItem(m_root.string(), "tx1");
    EXPECT_FALSE(fs::exists(m_root / "tx1"));
    EXPECT_TRUE(fs::exists(m_root / "tx2"));
    m_manager->ReleaseSearchClientForItem(m_root.string(), "unknown");

    // After a release the next request builds again.
    EXPECT_TRUE(request("tx1"));
    EXPECT_TRUE(fs::exists(m_root / "tx1"));
    second.reset();
    RqxDestroyWordIndexManager();
    EXPECT_FALSE(fs::exists(m_root / "tx1"));
    EXPECT_FALSE(fs::exists(m_root / "tx2"));
    EXPECT_TRUE(fs::exists(m_root));
    const std::string text = log();
    EXPECT_NE(text.find("Locale: "), std::string::npos);
    EXPECT_NE(text.find("Opening Word Index at "), std::string::npos);
}

// A bundle tried in the open one's place may hold content of the same id: under its own root
// that is an item of its own, built apart, and released apart from the open bundle's.
TEST_F(WordIndexManagerTest, TheSameIdUnderTwoRootsIsTwoItems) {
    const fs::path other = testsupport::makeTempDir("tried") / "index";
    fs::create_directories(other);
    auto open = request("tx");
    auto tried = m_manager->GetSearchClientForItem(other.string() + "/", "tx", NDocumentsTbl::eTranscript,
                                                   m_transcript);
    ASSERT_TRUE(open && tried);
    EXPECT_NE(open, tried);
    EXPECT_EQ(m_manager->GetItemCount(), 2u);
    EXPECT_TRUE(fs::is_directory(other / "tx" / "wheel.0"));
    open.reset();
    m_manager->ReleaseSearchClientForItem(m_root.string(), "tx");
    EXPECT_FALSE(fs::exists(m_root / "tx"));
    EXPECT_TRUE(fs::is_directory(other / "tx" / "wheel.0"));
    EXPECT_EQ(
        m_manager->GetSearchClientForItem(other.string(), "tx", NDocumentsTbl::eTranscript, m_transcript),
        tried);
    // A job that has no root of its own takes the one held.
    EXPECT_EQ(m_manager->FindSearchClientForItem("tx"), tried);
    EXPECT_FALSE(m_manager->FindSearchClientForItem("unknown"));
    tried.reset();
    m_manager->ReleaseSearchClientForItem(other.string(), "tx");
    EXPECT_FALSE(fs::exists(other / "tx"));
    EXPECT_EQ(m_manager->GetItemCount(), 0u);
}

// The index base goes with a closed bundle's working folder before the manager lets go of its
// items: their folders are gone already, and that is no error.
TEST_F(WordIndexManagerTest, FoldersGoneWithTheirBaseAreNoError) {
    auto client = request("tx1");
    ASSERT_TRUE(client);
    client.reset();
    fs::remove_all(m_root.parent_path());
    RqxDestroyWordIndexManager();
    const std::string text = log();
    EXPECT_EQ(text.find("does not lie inside"), std::string::npos) << text;
    EXPECT_EQ(text.find("Unable to remove"), std::string::npos) << text;
}

TEST_F(WordIndexManagerTest, AnIdNeverLeavesTheRoot) {
    const fs::path beside = m_root.parent_path() / "x";
    testsupport::writeFile(beside / "sentinel.txt", "keep");
    auto client = request("../x");
    ASSERT_TRUE(client);
    std::string folder;
    client->GetRootFolder(folder);
    EXPECT_EQ(fs::path(folder).parent_path().parent_path(), m_root);
    client.reset();
    m_manager->ReleaseSearchClientForItem(m_root.string(), "../x");
    RqxDestroyWordIndexManager();
    EXPECT_EQ(testsupport::readFile(beside / "sentinel.txt"), "keep");
    EXPECT_TRUE(fs::is_empty(m_root));
}

TEST_F(WordIndexManagerTest, FailuresKeepNoEntry) {
    // An empty root.
    EXPECT_FALSE(m_manager->GetSearchClientForItem("", "tx", NDocumentsTbl::eTranscript, m_transcript));
    // A build that fails: the file is not there.
    EXPECT_FALSE(m_manager->GetSearchClientForItem(m_root.string(), "gone", NDocumentsTbl::eTranscript,
                                                   (m_root.parent_path() / "missing.ptx").string()));
    EXPECT_EQ(m_manager->GetItemCount(), 0u);
    EXPECT_FALSE(fs::exists(m_root / "gone"));
    EXPECT_NE(log().find("Word Index Build Failed Error: "), std::string::npos);
    // The next request tries again.
    EXPECT_TRUE(request("gone"));
}

TEST_F(WordIndexManagerTest, WorkerBuildsAreTakenAsTheirOwnOrDropped) {
    std::atomic<int> finished{0};
    // The worker marks its build finished and then calls back: the call is the last thing it does.
    const auto wait = [&](const std::string& id, int calls) {
        return testsupport::waitUntil([&] { return finished == calls; }) &&
               m_manager->IsSearchClientBuildFinished(m_root.string(), id);
    };
    // One build per item: a second start is refused while the first runs or is untaken.
    ASSERT_TRUE(m_manager->StartSearchClientBuild(m_root.string(), "tx", NDocumentsTbl::eTranscript,
                                                  m_transcript, [&] { ++finished; }));
    EXPECT_FALSE(m_manager->StartSearchClientBuild(m_root.string(), "tx", NDocumentsTbl::eTranscript,
                                                   m_transcript, nullptr));
    ASSERT_TRUE(wait("tx", 1));
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(m_manager->GetItemCount(), 0u);  // not taken yet
    auto client = request("tx");
    ASSERT_TRUE(client);
    EXPECT_EQ(request("tx"), client);
    EXPECT_EQ(m_manager->GetItemCount(), 1u);
    EXPECT_FALSE(m_manager->StartSearchClientBuild(m_root.string(), "tx", NDocumentsTbl::eTranscript,
                                                   m_transcript, nullptr));

    // A worker build that fails is a failure when taken, and leaves no folder.
    ASSERT_TRUE(m_manager->StartSearchClientBuild(m_root.string(), "gone", NDocumentsTbl::eTranscript,
                                                  (m_root.parent_path() / "missing.ptx").string(),
                                                  [&] { ++finished; }));
    ASSERT_TRUE(wait("gone", 2));
    EXPECT_FALSE(
        m_manager->GetSearchClientForItem(m_root.string(), "gone", NDocumentsTbl::eTranscript, m_transcript));
    EXPECT_FALSE(fs::exists(m_root / "gone"));
    EXPECT_EQ(m_manager->GetItemCount(), 1u);

    // Released while its build may still run: the build ends first and its folder goes.
    ASSERT_TRUE(m_manager->StartSearchClientBuild(m_root.string(), "tx2", NDocumentsTbl::eTranscript,
                                                  m_transcript, nullptr));
    m_manager->ReleaseSearchClientForItem(m_root.string(), "tx2");
    EXPECT_FALSE(fs::exists(m_root / "tx2"));
    EXPECT_FALSE(m_manager->IsSearchClientBuildFinished(m_root.string(), "tx2"));
    // And a manager destroyed with a build started leaves no folder of it either.
    ASSERT_TRUE(m_manager->StartSearchClientBuild(m_root.string(), "tx3", NDocumentsTbl::eTranscript,
                                                  m_transcript, nullptr));
    client.reset();
    RqxDestroyWordIndexManager();
    EXPECT_FALSE(fs::exists(m_root / "tx3"));
    EXPECT_FALSE(fs::exists(m_root / "tx"));
}

namespace {
class ThrowingExhibits : public IExhibitFiles {
public:
    bool ReadMetadata(const std::string&, SExhibitMetadata&) override { return false; }
    bool ExtractNativeFile(const std::string&, const std::string&) override { return false; }
    std::unique_ptr<IExtractedExhibitFile> ExtractOcrFile(const std::string&) override {
        ThrowVXExceptionFn(0, "No image", "The exhibit holds no image", "test", 1, false);
    }
    bool CopyWithMetadata(const std::string&, const std::string&, const SExhibitMetadata&) override {
        return false;
    }
    bool SavePagesAs(const std::string&, const std::string&, const std::string&,
                     const std::string&) override {
        return false;
    }
    std::string BuildSaveAsFilter(const std::vector<std::string>&, std::vector<std::string>&) override {
        return {};
    }
};
}  // namespace

TEST_F(WordIndexManagerTest, ImageItemsNeedTheExhibitService) {
    // Absent service: the open failure and the extract failure are logged.
    EXPECT_FALSE(request("img", NDocumentsTbl::eOcrImage));
    std::string text = log();
    EXPECT_NE(text.find("Cannot index this file. Error: Not available in this version: exhibits"),
              std::string::npos);
    EXPECT_NE(text.find("Word Index Extract Image OCR File failed: "), std::string::npos);

    // An exhibit without an image.
    RegisterExhibitFiles(std::make_shared<ThrowingExhibits>());
    EXPECT_FALSE(request("img", NDocumentsTbl::eOcrImage));
    text = log();
    EXPECT_NE(text.find("Unable to open PEX File"), std::string::npos);
    EXPECT_EQ(m_manager->GetItemCount(), 0u);
    EXPECT_FALSE(fs::exists(m_root / "img"));
}

// With the portable-exhibit services registered, an image exhibit is indexed from the OCR
// file its package holds; a text exhibit is refused as not an image.
TEST_F(WordIndexManagerTest, ImageItemsAreIndexedFromTheirPortableExhibit) {
    RegisterPexExhibitFiles();
    const fs::path dir = testsupport::makeTempDir("pex");
    testsupport::writeFile(dir / "page.tif", "page");
    testsupport::writeFile(
        dir / "ocr.xml",
        "<Document><Page><Line><Word X1=\"10\" Y1=\"20\" X2=\"50\" Y2=\"30\">Hello</Word>"
        "<Word X1=\"60\" Y1=\"20\" X2=\"100\" Y2=\"30\">World</Word></Line></Page></Document>");
    const std::vector<std::string> images{(dir / "page.tif").string()};
    const std::string ocr = (dir / "ocr.xml").string();
    const std::string image = (dir / "image.pex").string();
    CPexAuxData record;
    ASSERT_EQ(CPEXFileFactory::ConstructImagePEXFile(image, &images, &record, 1, &ocr), 0);
    // The request names the package: its OCR file is extracted for the build.
    const std::shared_ptr<CSearchVX> client =
        m_manager->GetSearchClientForItem(m_root.string(), "pex", NDocumentsTbl::eOcrImage, image);
    ASSERT_TRUE(client);
    EXPECT_EQ(m_manager->GetItemCount(), 1u);

    CPexAuxData text;
    text.m_bIsImage = false;
    CAddFilePEX doc;
    doc.m_strFileName = "memo.doc";
    doc.m_strSource = (dir / "page.tif").string();
    const std::string textPackage = (dir / "text.pex").string();
    CWriterPEX writer;
    ASSERT_TRUE(writer.WritePEX(textPackage.c_str(), &text, &doc, nullptr, nullptr, nullptr));
    EXPECT_FALSE(
        m_manager->GetSearchClientForItem(m_root.string(), "text", NDocumentsTbl::eOcrImage, textPackage));
    const std::string logged = log();
    EXPECT_EQ(logged.find("Unable to open PEX File '" + image), std::string::npos);
    EXPECT_NE(logged.find("Unable to open PEX File '" + textPackage), std::string::npos);
}

TEST_F(WordIndexManagerTest, DeclaresItsEvents) {
    for (int code : {10, 11, 8, 9, 12, 13}) EXPECT_TRUE(m_manager->IsProduced(9200, code)) << code;
    EXPECT_STREQ(m_manager->GetRegistryName(), "WordIndexManager");
}
