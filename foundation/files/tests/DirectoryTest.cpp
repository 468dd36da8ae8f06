/*
 * Exercises folder and temporary-file handling on real trees on disk: opening, searching and
 * removing folders, copying, moving and deleting whole trees, collecting files by pattern, and
 * objects that delete their file or folder at scope end. The fixture's cases build their input
 * below a fresh test folder, act through the library and then mostly check the result with
 * std::filesystem, so that the library does not vouch for itself. Failure reasons are read from
 * the process-wide error record, which the fixture clears before each case. Steps within a case
 * depend on their order, since later checks use the tree and the record left by earlier ones.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "foundation/files/StdFolderCopy.h"
#include "foundation/files/StdFolderFileList.h"
#include "foundation/files/StdFolders.h"
#include "foundation/files/TempFile.h"
#include "foundation/files/TempFolder.h"
#include "foundation/files/XDirectory.h"
#include "foundation/files/XErrHandler.h"
#include "foundation/files/XFileSys.h"
#include "tools/testsupport/TestEnvironment.h"

namespace stdfs = std::filesystem;

namespace {

class DirectoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The record outlives a single case, so a name left by an earlier one could otherwise
        // satisfy a check here.
        XErrClearError();
        dir = testsupport::makeTempDir("dirs");
    }
    stdfs::path dir;
};

// Every file below a folder as "relative/path=content".
std::set<std::string> treeOf(const stdfs::path& root) {
    // A set makes two trees comparable whatever order the iterator visits them in, and a changed
    // byte shows up as a different entry. Folders are not listed, so an empty folder missing from
    // a copy would go unnoticed.
    std::set<std::string> files;
    for (const auto& entry : stdfs::recursive_directory_iterator(root))
        if (entry.is_regular_file())
            files.insert(stdfs::relative(entry.path(), root).string() + "=" +
                         testsupport::readFile(entry.path()));
    return files;
}

// Without further options permissions() replaces the whole set, so the write bits go for everyone
// and only owner and group can still read.
void makeReadOnly(const stdfs::path& file) {
    stdfs::permissions(file, stdfs::perms::owner_read | stdfs::perms::group_read);
}

}  // namespace

TEST_F(DirectoryTest, OpenCreatesMissingParentsOnlyWhenAsked) {
    const std::string deep = (dir / "a" / "b" / "c").string() + "/";
    XDirectory folder;
    EXPECT_FALSE(folder.Open(deep.c_str(), 0));
    EXPECT_STREQ(XErrGetErrorName(), "XERR_FILEBADPATH");
    // Creating makes only the last level: a/b is missing, so c cannot be made until
    // XDIR_WITHPARENTS is added.
    EXPECT_FALSE(folder.Open(deep.c_str(), XDIR_CREATE));
    EXPECT_TRUE(folder.Open(deep.c_str(), XDIR_CREATE | XDIR_WITHPARENTS));
    EXPECT_TRUE(stdfs::is_directory(dir / "a" / "b" / "c"));
    // The folder was opened with a trailing slash, but its path comes back without one.
    EXPECT_EQ(folder.GetPath(), (dir / "a" / "b" / "c").string());

    testsupport::writeFile(dir / "file.txt", "x");
    // The failed opens above have already recorded XERR_FILEBADPATH; without clearing, the next
    // name check could pass on that old entry.
    XErrClearError();
    EXPECT_FALSE(folder.Open((dir / "file.txt").string().c_str(), 0));
    EXPECT_STREQ(XErrGetErrorName(), "XERR_FILEBADPATH");
    // A file that occupies the name gives a different error when creation is asked for: the name
    // is taken, rather than the path being bad.
    EXPECT_FALSE(folder.Open((dir / "file.txt").string().c_str(), XDIR_CREATE));
    EXPECT_STREQ(XErrGetErrorName(), "XERR_FILEDIRORFILEEXIST");

    // Backslashes and another letter case reach the same folder.
    EXPECT_TRUE(folder.Open((dir.string() + "\\A\\B").c_str(), 0));
}

TEST_F(DirectoryTest, SearchesWithPatterns) {
    testsupport::writeFile(dir / "one.xml", "1");
    testsupport::writeFile(dir / "Two.XML", "2");
    testsupport::writeFile(dir / "three.txt", "3");
    XDirectory folder;
    ASSERT_TRUE(folder.Open(dir.string().c_str(), 0));
    bool found = false;
    XFileStatus status;
    std::string name;
    // A search has to be started with FindFirst; until then FindNext fails instead of reporting
    // that nothing was found.
    EXPECT_FALSE(folder.FindNext(found, status, name));
    EXPECT_STREQ(XErrGetErrorName(), "XERR_FILEMUSTGETFIRST");

    std::vector<std::string> names;
    ASSERT_TRUE(folder.FindFirst("*.xml", found, status, name));
    // The return value tells whether the search worked and `found` whether there was a match.
    // Running out of matches is therefore a successful call with `found` false, and only a further
    // call after that fails.
    while (found) {
        names.push_back(name);
        ASSERT_TRUE(folder.FindNext(found, status, name));
    }
    // Folder order is not defined, so the names are sorted first. Comparison is by byte value,
    // which puts "Two.XML" before "one.xml".
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Two.XML", "one.xml"}));
    EXPECT_FALSE(folder.FindNext(found, status, name));  // the search has ended

    ASSERT_TRUE(folder.FindFirst(nullptr, found, status, name));
    EXPECT_TRUE(found);
    // Each of the three files holds one byte, so this holds whichever of them a null pattern
    // returns first.
    EXPECT_EQ(status.m_size, 1);
    EXPECT_FALSE(folder.IsEmpty());
}

TEST_F(DirectoryTest, RemoveRefusesFolderWithContentsUnlessAsked) {
    const stdfs::path target = dir / "full";
    testsupport::writeFile(target / "keep.txt", "x");
    testsupport::writeFile(target / "sub" / "ro.txt", "ro");
    makeReadOnly(target / "sub" / "ro.txt");
    XDirectory folder;
    ASSERT_TRUE(folder.Open(target.string().c_str(), 0));
    // The refusal has to come before anything is deleted, which is why keep.txt is looked for
    // afterwards.
    EXPECT_FALSE(folder.Remove(false));
    EXPECT_STREQ(XErrGetErrorName(), "XERR_FILEDIRNOTEMPTY");
    EXPECT_TRUE(stdfs::exists(target / "keep.txt"));
    EXPECT_TRUE(folder.Remove(true));
    EXPECT_FALSE(stdfs::exists(target));
    // The object still holds its path after the removal, so a second call fails on the missing
    // folder rather than succeeding silently.
    EXPECT_FALSE(folder.Remove(true));
    EXPECT_STREQ(XErrGetErrorName(), "XERR_FILEBADPATH");
}

TEST_F(DirectoryTest, RemoveTakesLinksButNeverWhatTheyPointTo) {
    const stdfs::path outside = dir / "outside";
    testsupport::writeFile(outside / "precious.txt", "keep");
    const stdfs::path target = dir / "work";
    testsupport::writeFile(target / "own.txt", "x");
    stdfs::create_directory_symlink(outside, target / "folder-link");
    stdfs::create_symlink(outside / "precious.txt", target / "file-link");
    // exists() follows links and calls a dangling one absent. A removal that relied on it would
    // leave this link behind, and the folder could then not be removed.
    stdfs::create_symlink(dir / "gone", target / "dangling-link");

    XDirectory folder;
    ASSERT_TRUE(folder.Open(target.string().c_str(), 0));
    EXPECT_TRUE(folder.Remove(true));
    // symlink_status looks at the entry itself, so a link left under this name would be noticed
    // too.
    EXPECT_FALSE(stdfs::exists(stdfs::symlink_status(target)));
    EXPECT_EQ(testsupport::readFile(outside / "precious.txt"), "keep");
}

TEST_F(DirectoryTest, CurrentDirectoryIsNotRemoved) {
    const stdfs::path current = dir / "cwd";
    stdfs::create_directories(current);
    const stdfs::path before = stdfs::current_path();
    stdfs::current_path(current);
    XDirectory folder;
    ASSERT_TRUE(folder.Open(current.string().c_str(), 0));
    bool isCurrent = false;
    EXPECT_TRUE(folder.IsCurrentDirectory(isCurrent));
    EXPECT_TRUE(isCurrent);
    EXPECT_FALSE(folder.Remove(false));
    EXPECT_STREQ(XErrGetErrorName(), "XERR_FILEREMOVECURRENT");
    // The working folder belongs to the whole process, so it is put back for later cases. The same
    // Remove(false) then succeeds, which shows that the refusal came from the folder being current
    // and not from its contents.
    stdfs::current_path(before);
    EXPECT_TRUE(folder.Remove(false));
}

TEST_F(DirectoryTest, MoveFileNeverReplacesAndKeepsSourceOnFailure) {
    testsupport::writeFile(dir / "a.txt", "a");
    testsupport::writeFile(dir / "b.txt", "b");
    XDirectory folder;
    const std::string a = (dir / "a.txt").string(), b = (dir / "b.txt").string();
    EXPECT_FALSE(folder.MoveFile(a.c_str(), b.c_str()));
    EXPECT_EQ(testsupport::readFile(b), "b");
    EXPECT_EQ(testsupport::readFile(a), "a");
    const std::string c = (dir / "c.txt").string();
    EXPECT_TRUE(folder.MoveFile(a.c_str(), c.c_str()));
    EXPECT_FALSE(stdfs::exists(a));
    EXPECT_EQ(testsupport::readFile(c), "a");
    // Neither path exists here, and the error must name the missing source.
    EXPECT_FALSE(folder.MoveFile((dir / "none").string().c_str(), (dir / "d").string().c_str()));
    EXPECT_STREQ(XErrGetErrorName(), "XERR_FILENOTFOUND");
}

TEST_F(DirectoryTest, DeleteFilesInFolderReportsWhatStays) {
    testsupport::writeFile(dir / "x" / "1.txt", "1");
    testsupport::writeFile(dir / "x" / "2.txt", "2");
    stdfs::create_directories(dir / "x" / "sub");
    DeleteFilesInFolder((dir / "x").string().c_str());
    EXPECT_FALSE(stdfs::exists(dir / "x" / "1.txt"));
    EXPECT_FALSE(stdfs::exists(dir / "x" / "2.txt"));
    EXPECT_TRUE(stdfs::exists(dir / "x" / "sub"));
    // Both files go but the subfolder stays, and the error record is where a caller learns that
    // something was left.
    EXPECT_STREQ(XErrGetErrorName(), "XERR_FILEACCESSDENIED");
}

TEST_F(DirectoryTest, TempFileIsDeletedWithItsObject) {
    std::string path;
    {
        CTempFile temp;
        ASSERT_FALSE(temp.IsFailed());
        path = temp.GetPath();
        // rfind with position 0 can match only at the start, so a result of 0 means that the name
        // begins with "~tt".
        EXPECT_EQ(stdfs::path(path).filename().string().rfind("~tt", 0), 0u);
        EXPECT_EQ(path.rfind(GetTempFolderPath(), 0), 0u) << path;
        EXPECT_TRUE(stdfs::exists(path));
    }
    EXPECT_FALSE(stdfs::exists(path));

    testsupport::writeFile(dir / "source.txt", "payload");
    {
        // Given a source and true, the object owns a temporary copy; source.txt itself must
        // outlive it.
        CTempFile copy((dir / "source.txt").string().c_str(), true);
        ASSERT_FALSE(copy.IsFailed());
        EXPECT_EQ(testsupport::readFile(copy.GetPath()), "payload");
        const std::string renamed = (dir / "renamed.txt").string();
        // The object follows its file: after the rename it owns renamed.txt, and that is what its
        // destructor deletes.
        EXPECT_TRUE(copy.Rename(renamed.c_str()));
        EXPECT_EQ(copy.GetPath(), renamed);
        // The refused rename must leave ownership unchanged. If the object took over the new name
        // anyway, its end would delete source.txt and leave renamed.txt behind.
        EXPECT_FALSE(copy.Rename((dir / "source.txt").string().c_str()));  // never replaces
    }
    EXPECT_FALSE(stdfs::exists(dir / "renamed.txt"));
    EXPECT_TRUE(stdfs::exists(dir / "source.txt"));
    {
        CTempFile failed((dir / "missing.txt").string().c_str(), true);
        EXPECT_TRUE(failed.IsFailed());
    }
    {
        CTempFile nothing(false);
        EXPECT_TRUE(nothing.GetPath().empty());
    }
    EXPECT_TRUE(stdfs::exists(dir / "source.txt"));
}

TEST_F(DirectoryTest, TempFolderIsRemovedWithItsContents) {
    std::string path;
    {
        CTempFolder folder;
        path = folder.GetPath();
        ASSERT_TRUE(stdfs::is_directory(path));
        const std::string name = stdfs::path(path).filename().string();
        EXPECT_EQ(name.rfind("vxtmp", 0), 0u);
        // The search starts at 5, just after "vxtmp", and npos means that nothing but lowercase
        // hex digits follows. "vxtmp3fa" would give npos, while "vxtmpG" would give 5.
        EXPECT_EQ(name.find_first_not_of("0123456789abcdef", 5), std::string::npos);
        testsupport::writeFile(stdfs::path(path) / "sub" / "ro.txt", "x");
        // A read-only file in a subfolder must not keep the destructor from removing the tree.
        makeReadOnly(stdfs::path(path) / "sub" / "ro.txt");
    }
    EXPECT_FALSE(stdfs::exists(path));
}

TEST_F(DirectoryTest, CopyFolderCopiesEmptyAndReadOnlyFiles) {
    const stdfs::path source = dir / "src", target = dir / "dst";
    testsupport::writeFile(source / "a.txt", "alpha");
    testsupport::writeFile(source / "empty.flag", "");
    testsupport::writeFile(source / "sub" / "ro.txt", "read only");
    testsupport::writeFile(source / "sub" / "deeper" / "z.bin", "zz");
    makeReadOnly(source / "sub" / "ro.txt");
    const auto before = treeOf(source);

    std::vector<std::string> progress;
    // The lambda captures nothing, so that it can serve as a plain function pointer; the vector
    // reaches it through the owner argument.
    auto callback = [](const char* path, int percent, void* owner) {
        static_cast<std::vector<std::string>*>(owner)->push_back(stdfs::path(path).filename().string() + ":" +
                                                                 std::to_string(percent));
    };
    // The second flag is the one set by the only-newer case, the third the one set by the move
    // cases.
    CStdFolderCopy copy(false, false, false, callback, &progress);
    std::string sourceRoot = source.string() + "/", relative, targetRoot = target.string() + "/";
    EXPECT_TRUE(copy.CopyFolder(sourceRoot, relative, targetRoot));
    EXPECT_EQ(treeOf(target), before);
    EXPECT_EQ(treeOf(source), before);
    // Four files give eight reports in all, and the empty one must reach 100 as well although it
    // has no bytes to count.
    EXPECT_EQ(progress.size(), 8u);
    EXPECT_NE(std::find(progress.begin(), progress.end(), "empty.flag:100"), progress.end());

    // A second copy leaves existing targets alone.
    testsupport::writeFile(target / "a.txt", "edited");
    // Skipping an existing target counts as success.
    EXPECT_TRUE(copy.CopyFolder(sourceRoot, relative, targetRoot));
    EXPECT_EQ(testsupport::readFile(target / "a.txt"), "edited");
}

TEST_F(DirectoryTest, MoveDeletesOnlySourcesThatWereCopied) {
    const stdfs::path source = dir / "src", target = dir / "dst";
    testsupport::writeFile(source / "a.txt", "alpha");
    testsupport::writeFile(source / "empty.flag", "");
    testsupport::writeFile(source / "sub" / "ro.txt", "read only");
    makeReadOnly(source / "sub" / "ro.txt");
    // A target that differs and is not to be replaced: its source must stay.
    testsupport::writeFile(target / "sub" / "ro.txt", "other");
    const auto before = treeOf(source);

    CStdFolderCopy move(false, false, true);
    std::string sourceRoot = source.string() + "/", relative, targetRoot = target.string() + "/";
    // A target left alone is no failure, so the result is true although sub/ro.txt stays in the
    // source. True therefore does not mean that the source has been emptied.
    EXPECT_TRUE(move.CopyFolder(sourceRoot, relative, targetRoot));
    EXPECT_EQ(testsupport::readFile(target / "a.txt"), "alpha");
    EXPECT_TRUE(stdfs::exists(target / "empty.flag"));
    EXPECT_FALSE(stdfs::exists(source / "a.txt"));
    EXPECT_FALSE(stdfs::exists(source / "empty.flag"));
    EXPECT_EQ(testsupport::readFile(source / "sub" / "ro.txt"), "read only");
    EXPECT_EQ(testsupport::readFile(target / "sub" / "ro.txt"), "other");
}

TEST_F(DirectoryTest, FailedCopyKeepsTheSourceAndReportsFailure) {
    // A copy hook that fails for one file stands in for a full disk or a refused target.
    class FailingCopy : public CStdFolderCopy {
    public:
        FailingCopy() : CStdFolderCopy(false, false, true) {}
        // CopyFolder copies through this virtual method, and a false result has to count as a
        // failed file whose source must not be deleted.
        bool CopyOneFile(const char* source, const char* target) override {
            if (std::string(source).find("bad") != std::string::npos) return false;
            return CStdFolderCopy::CopyOneFile(source, target);
        }
    };
    const stdfs::path source = dir / "src", target = dir / "dst";
    testsupport::writeFile(source / "good.txt", "good");
    testsupport::writeFile(source / "bad.txt", "bad");
    FailingCopy move;
    std::string sourceRoot = source.string() + "/", relative, targetRoot = target.string() + "/";
    // One failed file makes the whole call false but does not undo the others: good.txt has been
    // moved, while bad.txt keeps its source.
    EXPECT_FALSE(move.CopyFolder(sourceRoot, relative, targetRoot));
    EXPECT_EQ(testsupport::readFile(source / "bad.txt"), "bad");
    EXPECT_FALSE(stdfs::exists(source / "good.txt"));
    EXPECT_EQ(testsupport::readFile(target / "good.txt"), "good");
}

TEST_F(DirectoryTest, OnlyNewerKeepsTargetsEditedAfterTheirCopy) {
    const stdfs::path source = dir / "src", target = dir / "dst";
    testsupport::writeFile(source / "a.txt", "v1");
    CStdFolderCopy first(false, false, false);
    std::string sourceRoot = source.string() + "/", relative, targetRoot = target.string() + "/";
    first.CopyFolder(sourceRoot, relative, targetRoot);
    XFileStatus status;
    ASSERT_TRUE(GetFileStatus((target / "a.txt").string().c_str(), status));
    // Telling an edited copy from an untouched one needs the target's creation time, and 0 means
    // that the host cannot supply it.
    if (status.m_ctime == 0) GTEST_SKIP() << "this file system keeps no creation times";

    // The source changes later: the untouched copy is refreshed.
    const auto now = stdfs::file_time_type::clock::now();
    testsupport::writeFile(source / "a.txt", "v2");
    // Dates are set hours apart because writes this close together could otherwise carry nearly
    // the same time. The source is now at +1 hour, clearly newer than the first copy.
    stdfs::last_write_time(source / "a.txt", now + std::chrono::hours(1));
    CStdFolderCopy newer(false, true, false);
    newer.CopyFolder(sourceRoot, relative, targetRoot);
    EXPECT_EQ(testsupport::readFile(target / "a.txt"), "v2");

    // The copy was edited after it was made: it stays.
    testsupport::writeFile(target / "a.txt", "edited");
    stdfs::last_write_time(target / "a.txt", now + std::chrono::hours(2));
    testsupport::writeFile(source / "a.txt", "v3");
    // The source at +3 hours is newer than the target at +2, so comparing modification times alone
    // would overwrite the target. The edit must win all the same.
    stdfs::last_write_time(source / "a.txt", now + std::chrono::hours(3));
    newer.CopyFolder(sourceRoot, relative, targetRoot);
    EXPECT_EQ(testsupport::readFile(target / "a.txt"), "edited");
}

TEST_F(DirectoryTest, DeleteFolderRemovesTheTree) {
    testsupport::writeFile(dir / "tree" / "a.txt", "a");
    testsupport::writeFile(dir / "tree" / "sub" / "b.txt", "b");
    makeReadOnly(dir / "tree" / "sub" / "b.txt");
    CStdFolderCopy copy(false, false, false);
    std::string folder = (dir / "tree").string() + "/";
    copy.DeleteFolder(folder);
    EXPECT_FALSE(stdfs::exists(dir / "tree"));

    // Links inside go as links: the folder and the read-only file they point to stay as they were.
    testsupport::writeFile(dir / "outside" / "ro.txt", "keep");
    makeReadOnly(dir / "outside" / "ro.txt");
    testsupport::writeFile(dir / "tree" / "own.txt", "x");
    stdfs::create_directory_symlink(dir / "outside", dir / "tree" / "folder-link");
    stdfs::create_symlink(dir / "outside" / "ro.txt", dir / "tree" / "file-link");
    copy.DeleteFolder(folder);
    EXPECT_FALSE(stdfs::exists(stdfs::symlink_status(dir / "tree")));
    EXPECT_EQ(testsupport::readFile(dir / "outside" / "ro.txt"), "keep");
    // Changing permissions follows links. A deletion that first made each entry writable would
    // thus alter the outside file even if its content survived; the owner's write bit still being
    // clear rules that out.
    EXPECT_EQ(stdfs::status(dir / "outside" / "ro.txt").permissions() & stdfs::perms::owner_write,
              stdfs::perms::none);
}

TEST_F(DirectoryTest, FileListCollectsMatchingNonEmptyFiles) {
    testsupport::writeFile(dir / "top.xml", "<a/>");
    testsupport::writeFile(dir / "empty.xml", "");
    testsupport::writeFile(dir / "note.txt", "x");
    testsupport::writeFile(dir / "plain" / "inner.xml", "<b/>");
    testsupport::writeFile(dir / "data.xml" / "inner.xml", "<c/>");
    CStdFolderFileList list;
    std::string root = dir.string() + "/", relative, pattern = "*.xml";
    list.CollectFiles(root, relative, pattern);
    std::vector<std::string> files = list.GetFiles();
    std::sort(files.begin(), files.end());
    // The pattern applies to folders too: data.xml matches and is entered, while plain does not,
    // so its inner.xml is missing here. empty.xml matches but has no content, and note.txt does
    // not match.
    EXPECT_EQ(files, (std::vector<std::string>{root + "data.xml/inner.xml", root + "top.xml"}));

    CStdFolderFileList none;
    std::string missing = (dir / "missing").string() + "/";
    // A missing root gives an empty list.
    none.CollectFiles(missing, relative, pattern);
    EXPECT_TRUE(none.GetFiles().empty());
}

TEST(StdFolders, FollowTheXdgFolders) {
    // HOME and XDG_DATA_HOME must be set before this runs, since building a std::string from a
    // null getenv result is undefined.
    const std::string home = std::getenv("HOME");
    EXPECT_EQ(GetMyDocumentsFolder(), home + "/Documents/");
    EXPECT_EQ(GetLocalAppDataFolder(), std::string(std::getenv("XDG_DATA_HOME")) + "/");
    EXPECT_EQ(GetCommonAppDataFolder(), std::string(std::getenv("XDG_DATA_HOME")) + "/common/");
    // Asking for the folder is enough to have it exist.
    EXPECT_TRUE(stdfs::is_directory(GetCommonAppDataFolder()));
    EXPECT_EQ(GetCommonDocumentsFolder(), GetCommonAppDataFolder());
}
