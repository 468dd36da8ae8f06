/*
 * Runs the file layer on real files in a temporary folder: opening and sharing, reading and
 * writing, copying, temporary names and starting programs. A failing call returns false or a
 * marker value and leaves its reason in the shared error handler, so the tests read the name and
 * message right after the call, before another report replaces them. CopyFileReplacing differs: it
 * throws a pointer to an exception, which the catching code must delete.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <iterator>
#include <regex>
#include <string>

#include "devkit/VXException.h"
#include "foundation/files/TempFolder.h"
#include "foundation/files/XErrHandler.h"
#include "foundation/files/XFile.h"
#include "foundation/files/XFileSys.h"
#include "tools/testsupport/TestEnvironment.h"

namespace stdfs = std::filesystem;

namespace {

class FileTest : public ::testing::Test {
protected:
    // Clears the handler first, so that an error name read later comes from this test's own calls.
    void SetUp() override {
        XErrClearError();
        dir = testsupport::makeTempDir("files");
    }
    std::string path(const std::string& name) const { return (dir / name).string(); }
    stdfs::path dir;
};

}  // namespace

TEST_F(FileTest, OpensCreatesReadsAndWrites) {
    XFile file;
    EXPECT_FALSE(file.Open(path("missing.bin").c_str(), XFILE_SHARE_DENYWRITE));
    EXPECT_STREQ(XErrGetErrorName(), "XERR_FILENOTFOUND");
    EXPECT_NE(XErrGetHandler().GetErrorMessage().find(path("missing.bin")), std::string::npos);
    // The file object keeps the Win32 code beside the reported name, and 2 means that the file was
    // not found.
    EXPECT_EQ(file.GetLastError(), 2u);

    // With this mode the missing file is created, and the handle can both write and read.
    ASSERT_TRUE(file.Open(path("new.bin").c_str(), 0x1012));
    // Writing no bytes counts as success and leaves the length at 0.
    EXPECT_TRUE(file.Write("", 0));
    EXPECT_EQ(file.GetLength(), 0);
    EXPECT_TRUE(file.Write("0123456789", 10));
    EXPECT_EQ(file.GetLength(), 10);
    EXPECT_EQ(file.GetPosition(), 10);
    // The second argument is the origin: 0 counts from the start, 1 from the current position, 2
    // from the end.
    EXPECT_EQ(file.Seek(2, 0), 2);
    char buf[8] = {};
    EXPECT_EQ(file.Read(buf, 3), 3);
    EXPECT_EQ(std::string(buf, 3), "234");
    // One byte before the end of 10 bytes is position 9.
    EXPECT_EQ(file.Seek(-1, 2), 9);
    // From position 9 this would lead to -11, before the start, so the call returns -1 and reports
    // an error.
    EXPECT_EQ(file.Seek(-20, 1), -1);
    EXPECT_STREQ(XErrGetErrorName(), "XERR_FILEBADSEEK");
    // Cuts the file to "0123" while the position still lies beyond the new end.
    EXPECT_TRUE(file.SetLength(4));
    EXPECT_EQ(file.GetLength(), 4);
    EXPECT_TRUE(file.Flush());
    EXPECT_TRUE(file.Close());
    // Closing a file that is already closed succeeds, so callers may close twice.
    EXPECT_TRUE(file.Close());
    EXPECT_EQ(testsupport::readFile(path("new.bin")), "0123");

    // Create truncates an existing file.
    ASSERT_TRUE(file.Open(path("new.bin").c_str(), 0x1012));
    EXPECT_EQ(file.GetLength(), 0);
}

TEST_F(FileTest, ShareModesRefuseSecondHandles) {
    const std::string name = path("shared.bin");
    testsupport::writeFile(name, "x");
    XFile writer, reader, secondReader;
    ASSERT_TRUE(writer.Open(name.c_str(), 0x0012));
    // The open writer shuts out even a reader that would allow other readers.
    EXPECT_FALSE(reader.Open(name.c_str(), XFILE_SHARE_DENYWRITE));
    EXPECT_STREQ(XErrGetErrorName(), "XERR_FILEACCESSDENIED");
    // The reported name says access denied, while the Win32 code 32 still tells that sharing was
    // the cause.
    EXPECT_EQ(reader.GetLastError(), 32u);
    // The refusals depend on open handles, so the writer must be closed before the readers can
    // open the file.
    writer.Close();

    ASSERT_TRUE(reader.Open(name.c_str(), XFILE_SHARE_DENYWRITE));
    // Two readers that both deny writing get along. Together they keep out the writer below.
    EXPECT_TRUE(secondReader.Open(name.c_str(), XFILE_SHARE_DENYWRITE));
    EXPECT_FALSE(writer.Open(name.c_str(), 0x1012));
    EXPECT_EQ(testsupport::readFile(name), "x");  // the refused create truncated nothing
}

TEST_F(FileTest, OpensNamesOfAnotherCaseAndWithBackslashes) {
    testsupport::writeFile(dir / "Sub" / "Data.TXT", "abc");
    XFile file;
    // Folder and file name are both given in the wrong case, so each part of the path has to be
    // matched on its own.
    ASSERT_TRUE(file.Open((dir.string() + "\\sub\\data.txt").c_str(), XFILE_SHARE_DENYWRITE));
    char buf[4] = {};
    // Asking for 4 bytes of a 3-byte file is no error: the result is the number of bytes read.
    EXPECT_EQ(file.Read(buf, 4), 3);
    XFile drive;
    EXPECT_FALSE(drive.Open("C:\\Data\\x.txt", XFILE_SHARE_DENYWRITE));
    EXPECT_STREQ(XErrGetErrorName(), "XERR_FILENOTFOUND");
}

TEST_F(FileTest, FullDiskIsReportedWithItsDrive) {
    // A Linux device on which writes fail with ENOSPC, so a full disk can be had without filling
    // one.
    if (!stdfs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full on this host";
    XFile file;
    ASSERT_TRUE(file.Open("/dev/full", 0x0001));
    EXPECT_FALSE(file.Write("data", 4));
    EXPECT_STREQ(XErrGetErrorName(), "XERR_FILEDISKFULL");
    // Without a drive letter the message names the folder of the file instead.
    EXPECT_EQ(XErrGetHandler().GetErrorMessage().rfind("Drive /dev is full.", 0), 0u);
    EXPECT_EQ(file.GetLastError(), 112u);
}

TEST_F(FileTest, UniqueTempFilesTakeThePrefixRule) {
    std::string name;
    // The prefix is cut to four characters, "Transcript" to "Tran", and four hex digits follow. A
    // null extension gives .tmp.
    ASSERT_TRUE(CreateUniqueTempFile("Transcript", dir.string().c_str(), name, nullptr));
    const std::string title = stdfs::path(name).filename().string();
    EXPECT_TRUE(std::regex_match(title, std::regex("Tran[0-9A-F]{4}\\.tmp"))) << title;
    // The file really exists, empty, so the name is taken from the moment it is returned.
    EXPECT_EQ(stdfs::file_size(name), 0u);

    // A null prefix becomes "~sfx", and an extension given without a dot gets one.
    ASSERT_TRUE(CreateUniqueTempFile(nullptr, dir.string().c_str(), name, "xml"));
    EXPECT_TRUE(std::regex_match(stdfs::path(name).filename().string(), std::regex("~sfx[0-9A-F]{4}\\.xml")));

    // With every name taken, the tries run out and no existing file is touched.
    const stdfs::path full = dir / "full";
    stdfs::create_directories(full);
    // Four hex digits allow 0x10000 names, from 0000 to FFFF, so this loop leaves none free.
    for (int i = 0; i < 0x10000; ++i) {
        char taken[16];
        std::snprintf(taken, sizeof taken, "~abc%04X.tmp", i);
        std::FILE* f = std::fopen((full / taken).c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs("taken", f);
        std::fclose(f);
    }
    std::string none;
    EXPECT_FALSE(CreateUniqueTempFile("~abc", full.string().c_str(), none, nullptr));
    EXPECT_STREQ(XErrGetErrorName(), "XERR_DEVICETEMPLIMIT");
    EXPECT_EQ(testsupport::readFile(full / "~abc12AB.tmp"), "taken");
}

// Temporary files lie in the process's own folder below the system's temporary folder, which
// no other user may enter.
TEST_F(FileTest, TempFileNamesLiveInTheProcesssPrivateTempFolder) {
    const std::string folder = GetTempFolderPath();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), '/');
    // The path ends with a slash, so the first parent_path just strips that: /t/a/b/ becomes
    // /t/a/b.
    const stdfs::path own = stdfs::path(folder).parent_path();
    // The own folder lies two levels below TMPDIR. The variable must be set, as a path cannot be
    // built from a null pointer.
    EXPECT_EQ(own.parent_path().parent_path(), stdfs::path(std::getenv("TMPDIR")));
    EXPECT_EQ(stdfs::status(own).permissions(), stdfs::perms::owner_all);
    // The level above must be closed to others as well, not just the folder itself.
    EXPECT_EQ(stdfs::status(own.parent_path()).permissions(), stdfs::perms::owner_all);
    std::string name;
    ASSERT_TRUE(MakeTempFileName(nullptr, name));
    EXPECT_EQ(name.rfind(folder + "~sf", 0), 0u);
    EXPECT_TRUE(stdfs::exists(name));
}

// When no private temporary folder can be had (here the temporary folder lies below a file, so
// that nothing can be made in it), nothing temporary is made at all: not in the current folder,
// nor anywhere else.
TEST_F(FileTest, WithoutAPrivateTempFolderNoTemporaryFileIsMadeElsewhere) {
    // Kept outside the block, because the last two checks run after the guard object is gone.
    stdfs::path current, blocked;
    {
        const testsupport::NoTemporaryFolder none;
        current = none.Current();
        blocked = none.Temp().parent_path().parent_path();
        // Failure shows as an empty path, and TempFolderProblem holds the reason with the folder's
        // name.
        EXPECT_EQ(GetTempFolderPath(), "");
        EXPECT_NE(TempFolderProblem().find(none.Temp().string()), std::string::npos) << TempFolderProblem();
        EXPECT_EQ(TempFolderForMessage(), TempFolderProblem());
        std::string name;
        EXPECT_FALSE(MakeTempFileName("~tt", name));
        // An empty folder must count as a failure; joined to a file name it would lead to the
        // current folder.
        EXPECT_FALSE(CreateUniqueTempFile("Cache", GetTempFolderPath().c_str(), name, ".pdf"));
        EXPECT_STREQ(XErrGetErrorName(), "XERR_DEVICETEMPLIMIT");
        CTempFolder folder;
        EXPECT_EQ(folder.GetPath(), "");
    }
    EXPECT_TRUE(stdfs::is_empty(current));
    // The one entry is the path element that leads to the temporary folder, so nothing was added
    // beside it.
    EXPECT_EQ(std::distance(stdfs::directory_iterator(blocked), stdfs::directory_iterator()), 1);
}

TEST_F(FileTest, CopyKeepsReadOnlyAndModificationTime) {
    const std::string source = path("source.txt"), target = path("target.txt");
    testsupport::writeFile(source, std::string(40000, 'q'));
    XFileStatus status;
    ASSERT_TRUE(GetFileStatus(source.c_str(), status));
    // A fixed time in the past, so a copy that merely got the current time would fail the check.
    status.m_mtime = 1100000000;
    status.m_attribute |= XFILEATTR_READONLY;
    ASSERT_TRUE(SetFileStatus(source.c_str(), status));

    ASSERT_TRUE(XFileSys().CopyFile(source.c_str(), target.c_str()));
    XFileStatus copied;
    ASSERT_TRUE(GetFileStatus(target.c_str(), copied));
    EXPECT_EQ(copied.m_size, 40000);
    EXPECT_EQ(copied.m_mtime, 1100000000);
    EXPECT_TRUE(copied.m_attribute & XFILEATTR_READONLY);
    EXPECT_EQ(testsupport::readFile(target), std::string(40000, 'q'));

    EXPECT_FALSE(XFileSys().CopyFile(path("nothing").c_str(), path("t2").c_str()));
    // A failed copy must not leave an empty target behind.
    EXPECT_FALSE(stdfs::exists(path("t2")));
}

// A copy that cannot read its source, or whose target is the source itself, must leave
// both files as they were.
TEST_F(FileTest, FailedCopiesKeepTheirFiles) {
    const std::string source = path("keep.txt"), other = path("other.txt");
    testsupport::writeFile(source, "precious");
    testsupport::writeFile(other, "existing");

    // Opening the target for writing would empty the source before it was read, so the same file
    // has to be noticed first.
    EXPECT_FALSE(XFileSys().CopyFile(source.c_str(), source.c_str()));
    EXPECT_STREQ(XErrGetErrorName(), "XERR_FILEACCESSDENIED");
    EXPECT_EQ(testsupport::readFile(source), "precious");

    EXPECT_FALSE(XFileSys().CopyFile(path("missing").c_str(), other.c_str()));
    EXPECT_STREQ(XErrGetErrorName(), "XERR_FILENOTFOUND");
    // The target keeps its text only if the source is opened before the target is truncated.
    EXPECT_EQ(testsupport::readFile(other), "existing");

    try {
        CopyFileReplacing(source.c_str(), source.c_str());
        FAIL() << "no exception";
    } catch (CVXException* e) {
        EXPECT_EQ(e->GetError(), "File Copy Error");
        delete e;
    }
    EXPECT_EQ(testsupport::readFile(source), "precious");
}

TEST_F(FileTest, CopyFileReplacingThrowsOnFailure) {
    const std::string source = path("a.txt"), target = path("b.txt");
    testsupport::writeFile(source, "new");
    testsupport::writeFile(target, "old");
    // Makes the target read-only, which CopyFileReplacing must overcome to write "new".
    stdfs::permissions(target, stdfs::perms::owner_read);
    EXPECT_TRUE(CopyFileReplacing(source.c_str(), target.c_str()));
    EXPECT_EQ(testsupport::readFile(target), "new");
    try {
        CopyFileReplacing(path("missing").c_str(), target.c_str());
        FAIL() << "no exception";
    } catch (CVXException* e) {
        EXPECT_EQ(e->GetType(), 2);
        EXPECT_EQ(e->GetError(), "File Copy Error");
        // Just the start is compared, since the reason that follows the colon varies.
        EXPECT_EQ(e->GetDetails().rfind("Unable to copy " + path("missing") + " to " + target + ": ", 0), 0u);
        delete e;
    }
}

TEST_F(FileTest, FoldersSizesAndRoots) {
    testsupport::writeFile(dir / "f.bin", "12345");
    EXPECT_TRUE(IsFolder(dir.string().c_str()));
    EXPECT_TRUE(IsFolder("/"));
    EXPECT_FALSE(IsFolder(path("f.bin").c_str()));
    EXPECT_FALSE(IsFolder(path("none").c_str()));
    EXPECT_FALSE(IsFolder("C:\\"));
    EXPECT_EQ(GetFileLength(path("f.bin").c_str()), 5);
    // A missing file gives 0 just like an empty one, so callers cannot tell them apart by length.
    EXPECT_EQ(GetFileLength(path("none").c_str()), 0);
    std::FILE* stream = std::fopen(path("f.bin").c_str(), "rb");
    ASSERT_NE(stream, nullptr);
    // Moves the stream to position 1, so the check for 0 below shows that GetStreamLength rewinds
    // and does not restore the old position.
    std::fgetc(stream);
    EXPECT_EQ(GetStreamLength(stream), 5);
    EXPECT_EQ(std::ftell(stream), 0);
    std::fclose(stream);
    EXPECT_TRUE(HasDriveOrUncRoot("C:\\x"));
    EXPECT_TRUE(HasDriveOrUncRoot("\\\\srv\\share"));
    EXPECT_FALSE(HasDriveOrUncRoot("/home/x"));
    EXPECT_FALSE(HasDriveOrUncRoot("C"));
    EXPECT_FALSE(GetModuleFilePath().empty());
}

TEST_F(FileTest, LaunchesProgramsWithoutAShell) {
    // The name holds a semicolon and a second command. A shell could run that command, while a
    // direct start passes the quoted text as one argument.
    const std::string marker = path("launched; touch injected");
    ASSERT_TRUE(LaunchProgram("/usr/bin/touch", ("\"" + marker + "\"").c_str(), 1, false));
    // The program runs on its own after the call returns, so its result has to be waited for.
    EXPECT_TRUE(testsupport::waitUntil([&] { return stdfs::exists(marker); }));
    EXPECT_FALSE(stdfs::exists("injected"));

    EXPECT_FALSE(LaunchProgram(path("no-such-tool").c_str(), "-x", 1, false));
    EXPECT_STREQ(XErrGetErrorName(), "XERR_FILENOTFOUND");
    // The message holds the command as started: the quoted program, then its arguments.
    EXPECT_NE(XErrGetHandler().GetErrorMessage().find("no-such-tool\" -x"), std::string::npos);
}
