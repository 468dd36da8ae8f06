/*
 * Tests the package extractor on real files: a test builds a small zip, puts a text header and the
 * byte 0x1A in front of it, extracts the result into a temporary folder and then checks the files,
 * the returned count, the log and the progress calls. The fixture places the output folder inside
 * a fresh `root`, so a file written beside the output folder would show up there. A progress
 * double records texts and ranges and can cancel the run, and an fdopendir defined here counts
 * folder listings.
 */
#include <dirent.h>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "devkit/tests/LoggerTestSupport.h"
#include "foundation/process/Progress.h"
#include "foundation/zip/tests/support/TestZipWriter.h"
#include "importlib/readers/package/ZPFile.h"
#include "tools/testsupport/TestEnvironment.h"

namespace fs = std::filesystem;
using ziptest::TestZipMember;

// Every listing of a folder (the file layer reads folders through fdopendir) is counted, so that
// a test can tell the work of an extraction by the folders it read.
std::atomic<int> g_folderListings{0};

// Being defined in the test program with C linkage, this is found by the dynamic linker ahead of
// the C library's function. The counter covers the whole process, so a test has to compare its
// value before and after the work it measures.
extern "C" DIR* fdopendir(int fd) {
    using Real = DIR* (*)(int);
    // RTLD_NEXT looks past this definition to the C library's; a plain call to fdopendir would
    // recurse into this function.
    static const Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "fdopendir"));
    ++g_folderListings;
    return real(fd);
}

namespace {

// Has to equal the password the extractor offers for encrypted members, or the members made with
// it here would not open.
constexpr char kPassword[] = "quarbish";

// Records what the extraction shows; cancels at a given position when asked.
struct RecordingProgress : uicore::IProgress {
    // The maximum of each Begin call. A run that reaches the unzip stage leaves two: 100 for the
    // copy, then the announced file count or 50.
    std::vector<int> ranges;
    // StepProgress passes its first text to SetDetail, so the per-file texts land here and not in
    // `messages`.
    std::vector<std::string> details;
    std::vector<std::string> messages;
    int cancelAt = -1;
    bool shown = false;
    void Create() override {}
    void Show() override { shown = true; }
    void Hide() override { shown = false; }
    void Begin(const char*, int range) override { ranges.push_back(range); }
    bool Step(int) override { return true; }
    // False means cancel. With `cancelAt` 3, positions 1 and 2 go on and 3 or more stop; a
    // negative `cancelAt` lets every position pass.
    bool SetPos(int position) override { return cancelAt < 0 || position < cancelAt; }
    void SetMessage(const char* text) override { messages.emplace_back(text); }
    void SetDetail(const char* text) override { details.emplace_back(text); }
};

// Not recursive: a subfolder appears under its own name, so a folder made from a member's path
// would be noticed.
std::set<std::string> FilesIn(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

class ZPFileTest : public devkittest::FreshLoggerTest {
protected:
    // The output folder has to be made here, since Extract creates files in it but not the folder
    // itself.
    void SetUp() override {
        FreshLoggerTest::SetUp();
        StartLogger(false, 0);
        root = testsupport::makeTempDir("pkg");
        folder = root / "out";
        fs::create_directories(folder);
    }

    std::string Package(const std::string& zip,
                        const std::string& header = "<Tvx><NumberOfFiles>3</NumberOfFiles>") {
        // One fixed path, so a test that builds several packages has only the latest on disk.
        const fs::path path = root / "case.tvx";
        testsupport::writeFile(path, header + '\x1A' + zip);
        return path.string();
    }

    bool Extract(const std::string& package, int& count, uicore::IProgress* progress = nullptr) {
        // The extractor is destroyed before this returns, so its destructor has also run by the
        // time a test looks at the progress.
        CZPFile file(progress);
        return file.Extract(package, folder.string(), count);
    }

    fs::path root, folder;
};

}  // namespace

TEST_F(ZPFileTest, ExtractsPlainAndEncryptedMembersFlat) {
    const std::string transcript = "<Transcript>" + std::string(5000, 't') + "</Transcript>";
    // Four entries but three files: `Case/exhibits/` ends with a separator and writes nothing.
    // Encrypted and plain members are mixed because the password is chosen member by member.
    const std::string zip = ziptest::MakeTestZip({
        {"Case/transcript.xml", transcript, true, kPassword},
        {"Case/exhibits/", ""},
        {"Case/exhibits/ex1.pdf", "%PDF exhibit", false},
        {"media/clip.mpg", std::string(3000, 'm'), false, kPassword},
    });
    RecordingProgress progress;
    // Starts at a value Extract cannot return, so the later check proves that it was set.
    int count = -1;
    ASSERT_TRUE(Extract(Package(zip), count, &progress));
    EXPECT_EQ(count, 3);
    EXPECT_EQ(FilesIn(folder), (std::set<std::string>{"zpf.zip", "transcript.xml", "ex1.pdf", "clip.mpg"}));
    EXPECT_EQ(testsupport::readFile(folder / "transcript.xml"), transcript);
    EXPECT_EQ(testsupport::readFile(folder / "ex1.pdf"), "%PDF exhibit");
    EXPECT_EQ(testsupport::readFile(folder / "clip.mpg"), std::string(3000, 'm'));
    // The copy holds exactly the bytes after 0x1A, without the header.
    EXPECT_EQ(testsupport::readFile(folder / "zpf.zip"), zip);

    EXPECT_EQ(progress.ranges, (std::vector<int>{100, 3}));
    EXPECT_NE(std::find(progress.details.begin(), progress.details.end(), "Uncompressing 3 files..."),
              progress.details.end());
    EXPECT_NE(
        std::find(progress.details.begin(), progress.details.end(), "  Uncompressing file 'clip.mpg'..."),
        progress.details.end());
    EXPECT_FALSE(progress.shown);
    const auto log = Messages();
    // The password must not appear in any log line, even when encrypted members were opened.
    for (const std::string& line : log) EXPECT_EQ(line.find(kPassword), std::string::npos) << line;
}

// `<Tvx/>` has no count tag, so the announced count is 0: the unzip stage falls back to a range of
// 50 and its text leaves the number out.
TEST_F(ZPFileTest, AHeaderWithoutAFileCountStillExtracts) {
    RecordingProgress progress;
    int count = 0;
    ASSERT_TRUE(Extract(Package(ziptest::MakeTestZip({{"a.txt", "a"}}), "<Tvx/>"), count, &progress));
    EXPECT_EQ(count, 1);
    EXPECT_EQ(progress.ranges, (std::vector<int>{100, 50}));
    EXPECT_NE(std::find(progress.details.begin(), progress.details.end(), "Uncompressing files..."),
              progress.details.end());
}

TEST_F(ZPFileTest, ASecondMemberOfTheSameNameIsNumbered) {
    const std::string zip = ziptest::MakeTestZip({
        {"one/transcript.xml", "first"},
        {"two/transcript.xml", "second"},
        {"three/Transcript.XML", "third"},
        {"notes", "n1"},
        {"more/notes", "n2"},
    });
    // Numbering looks only at names written by the same extraction, so this older file is replaced
    // by "first" and does not push it to "(2)".
    testsupport::writeFile(folder / "transcript.xml", "from an earlier extraction");
    int count = 0;
    ASSERT_TRUE(Extract(Package(zip), count));
    EXPECT_EQ(count, 5);
    EXPECT_EQ(testsupport::readFile(folder / "transcript.xml"), "first");
    EXPECT_EQ(testsupport::readFile(folder / "transcript (2).xml"), "second");
    // The comparison ignores case: `Transcript.XML` clashes with both earlier names, gets number 3
    // and keeps its own spelling.
    EXPECT_EQ(testsupport::readFile(folder / "Transcript (3).XML"), "third");
    // Without an extension the number goes at the very end.
    EXPECT_EQ(testsupport::readFile(folder / "notes (2)"), "n2");
    const auto log = Messages();
    EXPECT_NE(
        std::find(log.begin(), log.end(), "  Member 'two/transcript.xml' written as 'transcript (2).xml'"),
        log.end());
}

TEST_F(ZPFileTest, NamesThatLeaveTheFolderAreRefused) {
    // Targets a hostile name could reach if it were taken as a path.
    fs::create_directories(root / "etc");
    // Covers the separate reasons for refusal: `C:\x` and `d:x` have a colon, `/etc/x` and
    // `\\server\x` start with a separator, `a/../../x` has a `..` in the middle, and `CON.txt` and
    // `lpt1` are device names whatever their extension or case.
    const std::vector<std::string> refused = {"../x",  "/etc/x",        "C:\\x", "a/../../x",
                                              "..\\x", "\\\\server\\x", "./x",   ".",
                                              "..",    "CON.txt",       "lpt1",  "d:x"};
    std::vector<TestZipMember> members;
    for (const std::string& name : refused) members.push_back({name, "hostile " + name});
    // Comes after the refused names to show that a refusal skips one member and does not end the
    // extraction.
    members.push_back({"kept.txt", "kept"});
    // A link planted in the folder is replaced, not written through.
    fs::create_symlink(root / "outside.txt", folder / "kept.txt");
    int count = 0;
    ASSERT_TRUE(Extract(Package(ziptest::MakeTestZip(members)), count));
    EXPECT_EQ(count, 1);
    EXPECT_EQ(FilesIn(folder), (std::set<std::string>{"zpf.zip", "kept.txt"}));
    EXPECT_FALSE(fs::is_symlink(folder / "kept.txt"));
    EXPECT_EQ(testsupport::readFile(folder / "kept.txt"), "kept");
    // Writing through the planted link would have created `outside.txt` here.
    EXPECT_EQ(FilesIn(root), (std::set<std::string>{"case.tvx", "out", "etc"}));
    EXPECT_TRUE(fs::is_empty(root / "etc"));
    const auto log = Messages();
    EXPECT_NE(std::find(log.begin(), log.end(), "  Member '../x' refused: relative folder part"), log.end());
    EXPECT_NE(std::find(log.begin(), log.end(), "  Member 'CON.txt' refused: device name"), log.end());
}

TEST_F(ZPFileTest, ADamagedOrUnreadableMemberFailsTheExtraction) {
    struct Row {
        const char* name;
        TestZipMember bad;
        bool corrupt;
    } const rows[] = {
        {"damaged data", {"bad.txt", std::string(400, 'b'), false}, true},
        {"encrypted under another password", {"bad.txt", "secret", true, "other"}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Rebuilt for each row, so files left by the first cannot satisfy the checks of the
        // second.
        fs::remove_all(folder);
        fs::create_directories(folder);
        // `after.txt` stands behind the bad member to show that the extraction stops at the first
        // failure.
        std::string zip = ziptest::MakeTestZip({{"good.txt", "good"}, row.bad, {"after.txt", "after"}});
        // Finding the run of 400 letters requires the data to lie uncompressed in the zip. One
        // byte in its middle changes and the length stays the same.
        if (row.corrupt) zip[zip.find(std::string(400, 'b')) + 200] = 'X';
        int count = -1;
        EXPECT_FALSE(Extract(Package(zip), count));
        // Extract sets the count to 0 at the start and fills it in only on success, so `good.txt`
        // is not counted although it was written.
        EXPECT_EQ(count, 0);
        // What was written before the failure stays for the caller; the damaged member does not.
        EXPECT_EQ(FilesIn(folder), (std::set<std::string>{"zpf.zip", "good.txt"}));
        const auto log = Messages();
        EXPECT_NE(std::find(log.begin(), log.end(), "  Failed to extract 'bad.txt'"), log.end());
    }
}

TEST_F(ZPFileTest, PackagesThatCannotBeReadFail) {
    int count = 0;
    // No 0x1A: false, and an empty "zpf.zip".
    testsupport::writeFile(root / "nohdr.tvx", "<Tvx><NumberOfFiles>2</NumberOfFiles></Tvx>");
    EXPECT_FALSE(Extract((root / "nohdr.tvx").string(), count));
    ASSERT_TRUE(fs::exists(folder / "zpf.zip"));
    // The copy is created before the header is searched, and nothing is written to it until 0x1A
    // is found.
    EXPECT_EQ(fs::file_size(folder / "zpf.zip"), 0u);
    // A header followed by no archive.
    EXPECT_FALSE(Extract(Package("not a zip archive"), count));
    EXPECT_FALSE(Extract((root / "missing.tvx").string(), count));
    // A folder that does not exist cannot take "zpf.zip".
    CZPFile file(nullptr);
    // Calls the extractor directly because the fixture's helper fixes the output folder.
    EXPECT_FALSE(
        file.Extract(Package(ziptest::MakeTestZip({{"a.txt", "a"}})), (root / "none").string(), count));
    EXPECT_FALSE(fs::exists(root / "none"));
}

TEST_F(ZPFileTest, CancelStopsTheExtraction) {
    std::vector<TestZipMember> members;
    for (int i = 0; i < 6; ++i) members.push_back({"m" + std::to_string(i) + ".txt", "x"});
    RecordingProgress progress;
    // The position is reported before a member is written: 1 and 2 pass, 3 is refused, so `m0` and
    // `m1` exist and `m2` does not. The earlier step to 50 is refused too, but Extract ignores
    // that answer.
    progress.cancelAt = 3;
    int count = 0;
    EXPECT_FALSE(Extract(Package(ziptest::MakeTestZip(members), "<NumberOfFiles>6</NumberOfFiles>"), count,
                         &progress));
    EXPECT_EQ(FilesIn(folder), (std::set<std::string>{"zpf.zip", "m0.txt", "m1.txt"}));
}

// Each member is looked up in the folder without regard to case before it is written: the
// folder is listed once for the extraction, not once per member (which made 10,000 members
// take minutes).
TEST_F(ZPFileTest, ManyMembersListTheFolderOnce) {
    std::vector<TestZipMember> members;
    for (int i = 0; i < 400; ++i) members.push_back({"dir/member" + std::to_string(i) + ".txt", "x", false});
    const std::string package = Package(ziptest::MakeTestZip(members), "<NumberOfFiles>400</NumberOfFiles>");
    int count = 0;
    const int before = g_folderListings;
    ASSERT_TRUE(Extract(package, count));
    // Read before FilesIn runs, so that the test's own folder reading cannot enter the figure.
    const int listings = g_folderListings - before;
    EXPECT_EQ(count, 400);
    // The 400 members and `zpf.zip`.
    EXPECT_EQ(FilesIn(folder).size(), 401u);
    EXPECT_EQ(testsupport::readFile(folder / "member399.txt"), "x");
    // At least one listing proves that the counter is really in the path; with 0 the upper bound
    // would say nothing.
    EXPECT_GE(listings, 1);
    EXPECT_LE(listings, 2);
}
