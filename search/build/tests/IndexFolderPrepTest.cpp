/*
 * Checks how item index folders are named, prepared and removed, above all that nothing outside
 * the index base is touched. Most tests put the base one level below a temporary folder and a
 * sentinel file next to it, then see whether that file survives. Others check the layout a
 * preparation leaves, the stop at the first file that cannot be created, and the refusal to touch
 * a folder that a client holds, in this process or another.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "devkit/VXLogger.h"
#include "search/build/IndexFolderPrep.h"
#include "search/client/SearchClient.h"
#include "search/indexfiles/IndexFolder.h"
#include "tools/testsupport/TestEnvironment.h"

namespace stdfs = std::filesystem;

namespace {

// The form of a folder name made up for an id that cannot be used as it is: '#' and 40 lowercase
// hexadecimal digits, 41 characters in all. The search starts at 1 to pass over the '#'.
bool isHexName(const std::string& name) {
    if (name.size() != 41 || name[0] != '#') return false;
    return name.find_first_not_of("0123456789abcdef", 1) == std::string::npos;
}

// A file outside the base that no preparation or removal may touch.
stdfs::path sentinelBeside(const stdfs::path& base) {
    // Needs a base that lies inside the test's own folder, because the sentinel goes into the
    // parent of the base.
    const stdfs::path sentinel = base.parent_path() / "outside" / "keep.txt";
    testsupport::writeFile(sentinel, "keep");
    return sentinel;
}

}  // namespace

// An id that is usable as a single folder name is kept. Ids that are empty, mean the current or
// parent folder, hold a separator of either style or a drive, or are too long get a made-up name
// instead. Either way the folder is a direct child of the base, and goes through a whole cycle of
// preparing and removing.
TEST(IndexFolderPrep, ItemFoldersStayInsideTheBase) {
    const stdfs::path base = testsupport::makeTempDir("confine") / "base";
    const stdfs::path sentinel = sentinelBeside(base);
    struct Case {
        std::string id;
        bool keepsId;
    };
    const Case cases[] = {
        {"", false},
        {".", false},
        {"..", false},
        {"../x", false},
        {"a/b", false},
        {"a\\b", false},
        {"C:\\x", false},
        {std::string(300, 'a'), false},
        {std::string(100, 'a'), true},
        {"Exhibit 12A", true},
        {"{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}", true},
        {"0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("id \"" + c.id.substr(0, 20) + "\"");
        std::string folder;
        ASSERT_TRUE(MakeItemIndexFolder(base.string(), c.id, folder));
        // The folder ends with a separator, so the first parent_path() only takes that off;
        // filename() then gives the item's own name.
        const std::string name = stdfs::path(folder).parent_path().filename().string();
        if (c.keepsId)
            EXPECT_EQ(name, c.id);
        else
            EXPECT_TRUE(isHexName(name)) << name;
        EXPECT_EQ(stdfs::path(folder).parent_path().parent_path(), base);
        ASSERT_TRUE(PrepareIndexFolder(base.string(), folder));
        EXPECT_TRUE(stdfs::exists(folder + "0/login.mtx"));
        EXPECT_TRUE(RemoveIndexFolder(base.string(), folder));
        EXPECT_FALSE(stdfs::exists(folder));
        EXPECT_TRUE(stdfs::exists(sentinel));
    }
    // Two unsafe ids do not share a folder.
    std::string a, b;
    // The made-up name must depend on the id: with a fixed one, two items would overwrite each
    // other's index.
    MakeItemIndexFolder(base.string(), "../x", a);
    MakeItemIndexFolder(base.string(), "../y", b);
    EXPECT_NE(a, b);
}

// Without a base there is nothing to be inside of, so an empty base refuses too. The base itself
// also counts as outside, in the plain form and as "/.", since preparing or removing it would take
// the other items with it.
TEST(IndexFolderPrep, FoldersNotStrictlyInsideTheBaseAreRefused) {
    const stdfs::path base = testsupport::makeTempDir("refuse") / "base";
    stdfs::create_directories(base);
    const stdfs::path sentinel = sentinelBeside(base);
    const std::string outside = sentinel.parent_path().string();
    std::string folder;
    EXPECT_FALSE(MakeItemIndexFolder("", "item", folder));
    EXPECT_TRUE(folder.empty());
    struct Case {
        std::string base;
        std::string folder;
    } cases[] = {
        {"", outside + "/"},
        {base.string(), outside + "/"},
        {base.string(), base.string() + "/../outside/"},
        {base.string(), base.string() + "/"},
        {base.string(), base.string() + "/."},
        {base.string(), "/"},
        {base.string(), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.base + " | " + c.folder);
        EXPECT_FALSE(IsInsideIndexBase(c.base, c.folder));
        EXPECT_FALSE(PrepareIndexFolder(c.base, c.folder));
        EXPECT_FALSE(RemoveIndexFolder(c.base, c.folder));
        // The refusal has to come before anything is deleted; a false result after the removal
        // would leave the sentinel or the base missing.
        EXPECT_TRUE(stdfs::exists(sentinel));
        EXPECT_TRUE(stdfs::exists(base));
    }
}

// Three places for a link: the item folder itself, something within it, and a folder on the way to
// it. The first two are removed without following them, the third makes the path lead outside and
// is refused.
TEST(IndexFolderPrep, SymbolicLinksAreRemovedAsLinks) {
    const stdfs::path base = testsupport::makeTempDir("links") / "base";
    const stdfs::path sentinel = sentinelBeside(base);
    // The item folder itself a link to a folder outside.
    stdfs::create_directories(base);
    stdfs::create_directory_symlink(sentinel.parent_path(), base / "linked");
    // The path ends with a separator, with which the system resolves the link to its target. The
    // preparation must still replace the link with a real folder and leave the target's content
    // alone.
    EXPECT_TRUE(PrepareIndexFolder(base.string(), (base / "linked").string() + "/"));
    EXPECT_FALSE(stdfs::is_symlink(base / "linked"));
    EXPECT_TRUE(stdfs::exists(base / "linked" / "0" / "login.mtx"));
    // A link inside the item folder.
    stdfs::create_directory_symlink(sentinel.parent_path(), base / "linked" / "wheel.0" / "out");
    EXPECT_TRUE(RemoveIndexFolder(base.string(), (base / "linked").string()));
    EXPECT_FALSE(stdfs::exists(base / "linked"));
    // A folder reached through a link that leads outside the base.
    stdfs::create_directory_symlink(sentinel.parent_path(), base / "away");
    // By its text this path is inside the base; only resolving "away" shows that the item would be
    // created outside.
    EXPECT_FALSE(PrepareIndexFolder(base.string(), (base / "away" / "item").string() + "/"));
    EXPECT_TRUE(stdfs::exists(sentinel));
    EXPECT_EQ(testsupport::readFile(sentinel), "keep");
}

// The leftovers are of both sorts: "text.idx" belongs to a fresh folder and must come back empty,
// while "1.wix" and "stray" do not and must vanish. The final comparison allows exactly the two
// subfolders and the listed files.
TEST(IndexFolderPrep, PreparingEmptiesTheFolderAndMakesTheFreshLayout) {
    const stdfs::path base = testsupport::makeTempDir("fresh") / "base";
    const std::string folder = (base / "item").string() + "/";
    ASSERT_TRUE(PrepareIndexFolder(base.string(), folder));
    testsupport::writeFile(folder + "0/1.wix", "old");
    testsupport::writeFile(folder + "0/text.idx", "old");
    testsupport::writeFile(folder + "stray/file", "old");
    ASSERT_TRUE(PrepareIndexFolder(base.string(), folder));
    std::vector<std::string> names;
    for (const auto& entry : stdfs::recursive_directory_iterator(folder)) {
        names.push_back(stdfs::relative(entry.path(), folder).generic_string());
        if (!entry.is_directory()) {
            EXPECT_EQ(entry.file_size(), 0u) << entry.path();
        }
    }
    std::sort(names.begin(), names.end());
    std::vector<std::string> expected = {"0", "wheel.0"};
    for (const char* name : WordIndexFolder::kNewBuildFolderFiles)
        expected.push_back(std::string("0/") + name);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected);
}

// A directory named "para.idx" blocks that one file. The creation runs in a fixed order and stops
// there, so "text.idx", which comes before it, exists and "page.idx", which comes after, does not.
TEST(IndexFolderPrep, AFileThatCannotBeCreatedStopsTheFolderCreation) {
    const stdfs::path folder = testsupport::makeTempDir("files") / "0";
    stdfs::create_directories(folder / "para.idx");
    const std::filesystem::path logPath = testsupport::testRoot() / "create.log";
    CVXLogger::Reset();  // a logger of its own, whatever earlier tests did with it
    CVXLogger::InitLoggerWithLogFileName(logPath.c_str(), CVXLogger::k_nMaxFileSize, 1, false);
    CVXLogger::GetLogger()->SetLogLevel(1);
    EXPECT_FALSE(CCreateSearchFiles::CreateIndexFiles(folder.string() + "/"));
    CVXLogger::Destroy();
    // The expected text stops at "because ", as what follows is the reason for the failure, whose
    // wording the test does not fix.
    EXPECT_NE(
        testsupport::readFile(logPath).find("failed to create " + folder.string() + "/para.idx, because "),
        std::string::npos);
    EXPECT_TRUE(stdfs::exists(folder / "text.idx"));
    EXPECT_FALSE(stdfs::exists(folder / "page.idx"));
}

// A second process holds the client first, then this one does. Testing both matters, because some
// kinds of file lock keep out other processes only and would let the holder's own process through.
TEST(IndexFolderPrep, AFolderThatAClientHoldsIsNeitherPreparedNorRemoved) {
    const stdfs::path base = testsupport::makeTempDir("held") / "base";
    const std::string folder = (base / "item").string() + "/";
    ASSERT_TRUE(PrepareIndexFolder(base.string(), folder));
    testsupport::writeFile(folder + "0/1.wix", "data");

    // Two pipes keep the processes in step: through ready the child tells that its client is open,
    // through done the parent lets it go. Neither side has to wait for a guessed time.
    int ready[2], done[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(done), 0);
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        // The child holds an open client until the parent has tried.
        std::shared_ptr<CSearchVX> client;
        const char opened = CreateSearchClient(folder, client, 0, nullptr) == ESCR_SUCCESS ? 'y' : 'n';
        (void)!write(ready[1], &opened, 1);
        char c;
        (void)!read(done[0], &c, 1);
        // Leaves without running the exit handlers and static destructors that the child copied
        // from the test program. The client goes with the process.
        _exit(0);
    }
    char opened = 0;
    // Blocks until the child has tried to open its client, so the attempts below are made while
    // the folder is held.
    ASSERT_EQ(read(ready[0], &opened, 1), 1);
    EXPECT_EQ(opened, 'y');
    EXPECT_FALSE(PrepareIndexFolder(base.string(), folder));
    EXPECT_FALSE(RemoveIndexFolder(base.string(), folder));
    EXPECT_EQ(testsupport::readFile(folder + "0/1.wix"), "data");
    for (const char* name : WordIndexFolder::kNewBuildFolderFiles)
        EXPECT_TRUE(stdfs::exists(folder + "0/" + name));
    const char go = 'x';
    ASSERT_EQ(write(done[1], &go, 1), 1);
    int status = 0;
    // Waits for the child's end, so that its hold is gone before the same folder is tried from
    // this process.
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status));

    // In this process too, and only while the client lives.
    {
        std::shared_ptr<CSearchVX> client;
        ASSERT_EQ(CreateSearchClient(folder, client, 0, nullptr), ESCR_SUCCESS);
        EXPECT_FALSE(PrepareIndexFolder(base.string(), folder));
    }
    // The client went out of scope with the block, so the same call now succeeds and empties the
    // folder.
    EXPECT_TRUE(PrepareIndexFolder(base.string(), folder));
    EXPECT_FALSE(stdfs::exists(folder + "0/1.wix"));
    for (int fd : {ready[0], ready[1], done[0], done[1]}) close(fd);
}
