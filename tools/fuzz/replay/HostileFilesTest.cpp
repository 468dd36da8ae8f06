// Hand-made hostile files (checked in among the corpora as "hostile-*"): each is refused with a
// clear result, and nothing is written outside the test's temporary folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "bundle/manager/BundleManager.h"
#include "bundle/model/ContentId.h"
#include "bundle/xml/DtdFolder.h"
#include "devkit/VXLogger.h"
#include "foundation/xml/XMLDoc.h"
#include "foundation/zip/ZipTempDir.h"
#include "foundation/zip/ZlibEngine.h"
#include "importlib/readers/package/ZPFile.h"
#include "platform/sys/TempFolders.h"
#include "printstyles/ThemeManager.h"
#include "tools/fuzz/targets/ExtractionLimits.h"
#include "tools/testsupport/TestEnvironment.h"
#include "transcript/auxdata/AuxDataStream.h"
#include "transcript/auxdata/TXAuxData.h"
#include "transcript/container/IndexLumpFile.h"
#include "transcript/container/TXFile.h"
#include "transcript/container/TranscriptFileChecks.h"
#include "transcript/tests/support/ContainerBuilder.h"

namespace {
namespace fs = std::filesystem;

fs::path corpusFile(const std::string& target, const std::string& name) {
    return fs::path(TESSALY_FUZZ_CORPUS_DIR) / target / name;
}

std::string bytesOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every path below a folder, to see what a step added.
std::set<std::string> listTree(const fs::path& folder) {
    std::set<std::string> paths;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) paths.insert(entry.path().string());
    return paths;
}

// Each hostile file is copied into a folder of its own below the test root; the parsers'
// temporary files go to TMPDIR, also below it. A name that climbs out of an extraction folder
// would land in TMPDIR itself, where the tests look for it.
class HostileFiles : public ::testing::Test {
protected:
    void SetUp() override { CVXLogger::GetLogger()->SetLogLevel(4); }

    std::string copyIn(const std::string& target, const std::string& name) {
        const fs::path path = testsupport::makeTempDir("input") / name;
        testsupport::writeFile(path, bytesOf(corpusFile(target, name)));
        return path.string();
    }

    fs::path tempFolder() const { return testsupport::testRoot() / "tmp"; }
};

TEST_F(HostileFiles, ZipEntriesThatWouldLeaveTheFolderAreRefused) {
    struct Case {
        const char* file;
        std::vector<std::string> refused;
    };
    const Case cases[] = {
        {"hostile-dotdot.zip", {"../x"}},
        {"hostile-backslash-dotdot.zip", {"..\\x"}},
        {"hostile-absolute.zip", {"/etc/x"}},
        {"hostile-drive.zip", {"C:\\x"}},
        // Two names for one file on a file system that ignores case: neither is taken.
        {"hostile-case.zip", {"Readme.txt", "README.TXT"}},
    };
    const bool etcHadX = fs::exists("/etc/x");
    // The unpacked copies go to the process's private temporary folder: made first, anything
    // left inside it or beside it shows as new.
    plat::sys::processTempFolder();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string archivePath = copyIn("zip", c.file);
        const std::set<std::string> tempBefore = listTree(tempFolder());
        ZlibEngineEx engine;
        ZipArchive* archive = engine.OpenArchive(archivePath.c_str(), "r");
        ASSERT_NE(archive, nullptr);
        {
            CZipTempDir temp(&engine, archive);
            for (int i = 0; i < engine.GetEntryCount(archive); ++i) {
                const std::string name = engine.GetEntryName(archive, i);
                std::string extracted;
                const bool ok = temp.GetZipFileTemp(i, extracted);
                const bool hostile = std::find(c.refused.begin(), c.refused.end(), name) != c.refused.end();
                EXPECT_EQ(ok, !hostile) << name;
                if (ok) {
                    EXPECT_EQ(extracted, temp.GetTempDir() + name);
                }
            }
            // Only the good entry, inside the extraction folder.
            std::set<std::string> added;
            for (const std::string& path : listTree(tempFolder())) {
                if (!tempBefore.count(path)) added.insert(fs::path(path).filename().string());
            }
            EXPECT_EQ(added.count("good.txt"), 1u);
            EXPECT_EQ(added.count("x"), 0u);
            EXPECT_EQ(added.count("C:\\x"), 0u);
        }
        EXPECT_EQ(engine.CloseArchive(archive), 0);
        EXPECT_EQ(listTree(tempFolder()), tempBefore);

        // Rewriting such an archive is refused too, and leaves it as it was.
        const std::string before = bytesOf(archivePath);
        const std::string addedFile = (testsupport::makeTempDir("added") / "new.txt").string();
        testsupport::writeFile(addedFile, "new");
        const char* names[] = {"new.txt"};
        const char* files[] = {addedFile.c_str()};
        EXPECT_FALSE(UpdateZipArchive(archivePath.c_str(), 1, names, files, 0, nullptr));
        EXPECT_EQ(bytesOf(archivePath), before);
    }
    EXPECT_EQ(fs::exists("/etc/x"), etcHadX);
}

TEST_F(HostileFiles, XmlExternalEntityIsNeverRead) {
    // The checked-in file names /etc/passwd; this copy names a secret inside the test root.
    const fs::path secret = testsupport::makeTempDir("secret") / "secret.txt";
    testsupport::writeFile(secret, "TOP-SECRET-VALUE");
    std::string text = bytesOf(corpusFile("xml", "hostile-external-entity.xml"));
    const std::string passwd = "file:///etc/passwd";
    const std::string own = text.replace(text.find(passwd), passwd.size(), "file://" + secret.string());
    for (const std::string& xml : {bytesOf(corpusFile("xml", "hostile-external-entity.xml")), own}) {
        XMLDoc fromText;
        if (fromText.loadXML(xml)) {
            const std::string all =
                fromText.GetDocument()->xml() + XMLDoc::GetChildText(fromText.GetDocumentElement());
            EXPECT_EQ(all.find("TOP-SECRET-VALUE"), std::string::npos);
            EXPECT_EQ(all.find("root:"), std::string::npos);
        }
        const fs::path file = testsupport::makeTempDir("xml") / "entity.xml";
        testsupport::writeFile(file, xml);
        XMLDoc fromFile;
        fromFile.SetDtdSearchFolder(TESSALY_FUZZ_DTD_DIR);
        if (fromFile.Load(file.string())) {
            const XmlNodePtr root = fromFile.GetDocumentElement();
            EXPECT_EQ(root.text().find("TOP-SECRET-VALUE"), std::string::npos);
            EXPECT_EQ(root.text().find("root:"), std::string::npos);
        }
    }
}

TEST_F(HostileFiles, XmlNestedEntityExpansionIsRefused) {
    const std::string xml = bytesOf(corpusFile("xml", "hostile-nested-entities.xml"));
    XMLDoc fromText;
    EXPECT_FALSE(fromText.loadXML(xml));
    EXPECT_FALSE(fromText.GetLastError().empty());
    XMLDoc fromFile;
    EXPECT_FALSE(fromFile.Load(copyIn("xml", "hostile-nested-entities.xml")));
    EXPECT_FALSE(fromFile.GetLastError().empty());
}

TEST_F(HostileFiles, ContainerWithHugeDirectoryCountIsRefused) {
    const std::string path = copyIn("container", "hostile-dircount-ffffffff.ptx");
    // The trailer is intact: only the directory gives it away.
    EXPECT_TRUE(IsTranscriptFileIntact(path.c_str()));
    CIndexLumpFile container;
    std::uint32_t count = 0;
    EXPECT_FALSE(container.Open(path.c_str(), count, nullptr));
    CTXFile transcript(4);
    EXPECT_FALSE(transcript.Open(path.c_str(), nullptr));
    EXPECT_EQ(transcript.GetPageCount(), 0);
}

TEST_F(HostileFiles, AuxStreamWithTwoHundredSignaturesIsRefused) {
    txtest::ContainerSpec spec;
    txtest::PageRecord page;
    page.lines = {{1, "Q. Good morning.", ""}};
    spec.items.push_back({1, txtest::serializePage(page)});
    const std::string stream = bytesOf(corpusFile("aux_stream", "hostile-200-signatures.aux"));
    spec.auxData = std::vector<std::uint8_t>(stream.begin(), stream.end());
    const fs::path path = testsupport::makeTempDir("aux") / "signatures.ptx";
    testsupport::writeFile(path, txtest::buildContainer(spec));

    CTXFile file(4);
    ASSERT_TRUE(file.Open(path.c_str(), nullptr));
    CTXAuxData aux;
    std::uint16_t mark = 0;
    EXPECT_EQ(CAuxDataReader(file, *CThemeManager::GetThemeMgr(0)).ReadAuxData(aux, mark, SAuxReadOptions{}),
              0);
    EXPECT_LE(aux.m_nSignatureCount, CTXAuxData::kMaxSignatures);
    CThemeManager::DestroyThemeMgr(false);
}

TEST_F(HostileFiles, PackageLocatorsOutsideTheBundleAreRefused) {
    const std::string package = copyIn("package", "hostile-locator-outside.ptz");
    SetDtdFolder(TESSALY_FUZZ_DTD_DIR);
    CBundleManager* manager = CBundleManager::GetInstance();
    ASSERT_NE(manager, nullptr);
    manager->SetApplicationDataFolder(testsupport::makeTempDir("appdata").string());
    ASSERT_TRUE(manager->LoadBundle(package));
    EXPECT_EQ(manager->GetTranscriptPath(CContentId(CContentId::kindTranscript, "t-full")), "");
    EXPECT_EQ(manager->GetTranscriptPath(CContentId(CContentId::kindTranscript, "t-climb")), "");
    const std::string inside = manager->GetTranscriptPath(CContentId(CContentId::kindTranscript, "t-ok"));
    EXPECT_EQ(inside, manager->GetCurrentBundleFolder() + "Transcripts/ok.ptx");
    EXPECT_TRUE(fs::exists(inside));
    CBundleManager::DestroyInstance();
    SetDtdFolder("");
}

// Packages whose members state gigabytes, or a hundred megabytes from a few bytes, are refused
// by the extraction guard before anything large is written, under the default limits and under
// the fuzzers' lower ones (8 MB in all, the ratio of 100 above 1 MB), which also refuse a member
// truly inflating 2 MB of zeros a thousandfold and nine members of a megabyte each.
TEST_F(HostileFiles, TvxMembersStatingLargeSizesAreRefused) {
    const struct {
        const char* file;
        bool lowLimits;
    } cases[] = {{"hostile-states-4gib.tvx", false}, {"hostile-states-ratio.tvx", false},
                 {"hostile-states-4gib.tvx", true},  {"hostile-states-ratio.tvx", true},
                 {"seed-inflates-2mb.tvx", true},    {"seed-nine-megabytes.tvx", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + (c.lowLimits ? " (fuzz limits)" : ""));
        const std::string package = copyIn("tvx_package", c.file);
        const fs::path folder = testsupport::makeTempDir("tvx");
        int count = -1;
        {
            std::optional<fuzz::ExtractionLimitsScope> limits;
            if (c.lowLimits) limits.emplace();
            CZPFile file(nullptr);
            EXPECT_FALSE(file.Extract(package, folder.string(), count));
        }
        EXPECT_EQ(count, 0);
        std::uintmax_t written = 0;
        for (const auto& entry : fs::recursive_directory_iterator(folder))
            if (entry.is_regular_file() && entry.path().filename() != "zpf.zip") written += entry.file_size();
        // Members of at most 8 MB in all, none of them the large one.
        EXPECT_LE(written, 8u << 20);
        EXPECT_FALSE(fs::exists(folder / "big.bin"));
        EXPECT_FALSE(fs::exists(folder / "zeros8.bin"));
    }
}

}  // namespace
