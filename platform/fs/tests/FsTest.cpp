/*
 * Exercises plat::fs on real files and folders, a fresh temporary folder per test in nearly every
 * case, and compares what the layer reports with what std::filesystem, POSIX calls or the
 * testsupport helpers see on disk. Those second views bypass the layer, so a mistake made the same
 * way in writing and reading still shows. The tests go from name mapping and the listing cache
 * through open files and their share modes to copying, renaming and whole-file replacement. Order
 * matters inside several of them: a listing must be read before it can go stale, and a second
 * process must hold its file before the first one tries it.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <functional>
#include <thread>

#include "platform/fs/File.h"
#include "platform/fs/FileSystem.h"
#include "platform/fs/FolderListingCache.h"
#include "platform/fs/WholeFile.h"
#include "platform/text/Cp1252.h"
#include "tools/testsupport/TestEnvironment.h"

using namespace plat::fs;
namespace stdfs = std::filesystem;

namespace {

// The name in upper or in lower case.
std::string inCase(const std::string& name, bool upper) {
    std::string out = name;
    for (char& c : out) c = static_cast<char>(upper ? std::toupper(c) : std::tolower(c));
    return out;
}

}  // namespace

TEST(HostPath, MapsBackslashesAndFindsNamesOfAnotherCase) {
    const stdfs::path dir = testsupport::makeTempDir("names");
    testsupport::writeFile(dir / "Case Files" / "Exhibit.PDF", "x");
    const std::string base = dir.string();

    EXPECT_EQ(hostPath(base + "\\Case Files\\Exhibit.PDF"), base + "/Case Files/Exhibit.PDF");
    EXPECT_EQ(hostPath(base + "\\case files\\exhibit.pdf"), base + "/Case Files/Exhibit.PDF");
    // A missing last part keeps its spelling below the matched folder.
    EXPECT_EQ(hostPath(base + "/CASE FILES/New.txt"), base + "/Case Files/New.txt");
    // In a folder named exactly, the last part is still matched without regard to case.
    EXPECT_EQ(hostPath(base + "/Case Files/EXHIBIT.pdf"), base + "/Case Files/Exhibit.PDF");
    // Both folder and spelling are exact here and the file is missing: a name still maps, since a
    // file about to be created needs a path too.
    EXPECT_EQ(hostPath(base + "/Case Files/New.txt"), base + "/Case Files/New.txt");
    // EXPECT_FALSE looks at whether the optional holds a value, so these three check for nullopt
    // and not for an empty path.
    EXPECT_FALSE(hostPath("C:\\Data\\file.ptx"));
    EXPECT_FALSE(hostPath("\\\\server\\share\\a.txt"));
    EXPECT_FALSE(hostPath(""));
    EXPECT_TRUE(exists(base + "\\CASE FILES\\EXHIBIT.pdf"));
    // A name that cannot be mapped surfaces to callers as a missing file, not as an error of its
    // own.
    EXPECT_EQ(removeFile("C:\\x.txt"), ENOENT);
}

TEST(HostName, IsTheMappedPathOrTheRefusedNameInUtf8) {
    const stdfs::path dir = testsupport::makeTempDir("hostname");
    testsupport::writeFile(dir / "D\xc3\xa9p\xc3\xb4t" / "T\xc3\xa9moin.txt", "x");
    // The temporary folder's path comes from the host in UTF-8, while the layer takes
    // Windows-1252, so it is converted before names are appended to it.
    const std::string base = plat::text::utf8ToCp1252(dir.string());

    // A name hostPath maps: the Windows-1252 name, in another case and with '\', is the file on disk.
    EXPECT_EQ(hostName(base + "\\D\xc9P\xd4T\\t\xe9moin.TXT"),
              dir.string() + "/D\xc3\xa9p\xc3\xb4t/T\xc3\xa9moin.txt");
    // Names it refuses are passed on in UTF-8 as given, never as Windows-1252 bytes.
    const struct {
        // The quoted names below are split after \x93 and \x9c because a hex escape takes in every
        // hex digit that follows, and the 'c' of "cit" is one. Byte 0x93, an opening quotation
        // mark in Windows-1252, becomes the three bytes e2 80 9c in UTF-8.
        std::string name, host;
    } refused[] = {
        {"C:\\D\xe9p\xf4t\\t\xe9moin.txt", "C:\\D\xc3\xa9p\xc3\xb4t\\t\xc3\xa9moin.txt"},
        {"\\\\serveur\\\x93"
         "cit\xe9\x94.txt",
         "\\\\serveur\\\xe2\x80\x9c"
         "cit\xc3\xa9\xe2\x80\x9d.txt"},
        {"", ""},
    };
    for (const auto& c : refused) {
        EXPECT_FALSE(hostPath(c.name)) << c.name;
        EXPECT_EQ(hostName(c.name), c.host) << c.name;
    }
}

TEST(HostPath, ResolvesEveryLevelOfADeepNameAndRefusesOverlongOnes) {
    const stdfs::path dir = testsupport::makeTempDir("deep");
    stdfs::path exact = dir;
    std::string asked = dir.string();
    // Builds two spellings of one path side by side: `exact` as it will stand on disk, and `asked`
    // with LEVEL2, LEVEL10 and LEVEL40 in it. The lookup has to return to exact names after a
    // mismatch and cope with one again further down.
    for (int level = 1; level <= 40; ++level) {
        const std::string name = "Level" + std::to_string(level);
        exact /= name;
        // The second, the tenth and the last level are asked for in another letter case.
        asked += "/" + (level == 2 || level == 10 || level == 40 ? inCase(name, true) : name);
    }
    stdfs::create_directories(exact);
    testsupport::writeFile(exact / "Deep.txt", "x");
    EXPECT_EQ(hostPath(asked + "/DEEP.TXT"), (exact / "Deep.txt").string());
    // A missing part ends the matching: the rest stays as asked.
    EXPECT_EQ(hostPath(dir.string() + "/LEVEL1/none/LEVEL3"), dir.string() + "/Level1/none/LEVEL3");
    // A file where a folder is asked for matches nothing below it.
    EXPECT_FALSE(exists(exact.string() + "/deep.txt/x"));

    // A part longer than any file name, and a name longer than any path, reach nothing.
    EXPECT_FALSE(exists(dir.string() + "/" + std::string(300, 'a')));
    std::string nested = dir.string();
    // Adds 32767 times two characters, 65534 in all, far beyond Linux's path limit of 4096 bytes.
    // The backslashes make the name go through the mapping as well.
    for (int level = 0; level < 32767; ++level) nested += "\\a";
    EXPECT_FALSE(exists(nested));
    // Which errno comes back is left open; what counts is that an overlong name is not reported as
    // a folder made.
    EXPECT_NE(makeDirectory(nested), 0);
}

TEST(FolderListingCache, ListsEachFolderOnceWhileHeldAndFollowsTheThreadsOwnChanges) {
    const stdfs::path dir = testsupport::makeTempDir("listing");
    const std::string base = dir.string();
    testsupport::writeFile(dir / "Sub" / "First.txt", "1");
    {
        FolderListingCache cache;
        // The differing case forces the listing of Sub to be read now, while it holds First.txt
        // alone. Without this step the names made below would be found by a first, fresh listing,
        // and the checks would say nothing about keeping one current.
        EXPECT_TRUE(exists(base + "/sub/FIRST.TXT"));
        // Made through the layer: seen. Made behind its back: not seen while the cache lives.
        File made;
        ASSERT_EQ(made.open(base + "/Sub/Second.txt", Access::ReadWrite, Share::None, Disposition::CreateNew),
                  0);
        made.close();
        testsupport::writeFile(dir / "Sub" / "Outside.txt", "x");
        ASSERT_EQ(makeDirectory(base + "/Sub/Inner"), 0);
        EXPECT_EQ(hostPath(base + "/SUB/second.TXT"), base + "/Sub/Second.txt");
        EXPECT_EQ(hostPath(base + "/SUB/INNER"), base + "/Sub/Inner");
        // The name must differ in case: an exact name is tried on disk first and would be found
        // whatever the cached listing says.
        EXPECT_FALSE(exists(base + "/sub/OUTSIDE.TXT"));
        // Another thread has no cache: it lists the folder as it is.
        bool seenByOther = false;
        // The cache pointer is thread_local, so the new thread starts with none. Joining at once
        // makes the write to seenByOther complete before it is read.
        std::thread([&] { seenByOther = exists(base + "/sub/OUTSIDE.TXT"); }).join();
        EXPECT_TRUE(seenByOther);
        // Removed or renamed through the layer: gone from the listing.
        ASSERT_EQ(removeFile(base + "/Sub/First.txt"), 0);
        EXPECT_FALSE(exists(base + "/sub/first.txt"));
        // A rename has to change the listing twice: the old name leaves it and the new one enters,
        // or the lookup of THIRD.txt below would miss.
        ASSERT_EQ(renameFile(base + "/Sub/Second.txt", base + "/Sub/Third.txt"), 0);
        EXPECT_FALSE(exists(base + "/sub/second.txt"));
        EXPECT_TRUE(exists(base + "/sub/THIRD.txt"));
        // A nested object leaves the outer one serving.
        { FolderListingCache inner; }
        // The inner object found a cache already set, so it owns none and its destructor leaves
        // the thread's pointer alone. Had it cleared the pointer, this lookup would list the
        // folder afresh and find Outside.txt.
        EXPECT_FALSE(exists(base + "/sub/OUTSIDE.TXT"));
    }
    // Once the cache is gone every lookup sees the folder as it is.
    EXPECT_TRUE(exists(base + "/sub/OUTSIDE.TXT"));
}

TEST(FileSystem, FreeSpaceOfAFolder) {
    std::uint64_t bytes = 0;
    ASSERT_EQ(freeSpace(testsupport::testRoot().string(), bytes), 0);
    EXPECT_GT(bytes, 0u);
    EXPECT_EQ(freeSpace((testsupport::testRoot() / "none").string(), bytes), ENOENT);
}

TEST(HostPath, ConvertsWindows1252NamesToUtf8) {
    const stdfs::path dir = testsupport::makeTempDir("enc");
    // Byte E9 is é in Windows-1252; on disk it must become the UTF-8 pair C3 A9, and listDirectory
    // must turn it back into E9.
    const std::string name = dir.string() + "/caf\xE9.txt";
    File file;
    ASSERT_EQ(file.open(name, Access::ReadWrite, Share::None, Disposition::CreateNew), 0);
    file.close();
    EXPECT_TRUE(stdfs::exists(dir / "caf\xC3\xA9.txt"));
    std::vector<DirEntry> entries;
    ASSERT_EQ(listDirectory(dir.string(), "*.*", entries), 0);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].name, "caf\xE9.txt");
    // C9 is É, so folding case has to cover accented letters and not just A to Z.
    EXPECT_TRUE(exists(dir.string() + "/CAF\xC9.TXT"));
}

TEST(File, ShareModesRefuseLikeWindowsBetweenHandles) {
    const stdfs::path dir = testsupport::makeTempDir("share");
    const std::string name = (dir / "f.bin").string();
    testsupport::writeFile(name, "data");
    struct Case {
        // A second open succeeds when each handle's share mode admits the other's access, so both
        // directions are tested. In the sixth row the first handle shares everything, but the
        // second shares reading alone while the first can write: EBUSY.
        Access firstAccess;
        Share firstShare;
        Access secondAccess;
        Share secondShare;
        bool allowed;
    } cases[] = {
        {Access::Read, Share::Read, Access::Read, Share::Read, true},        // two deny-write readers
        {Access::Read, Share::Read, Access::ReadWrite, Share::None, false},  // writer after reader
        {Access::ReadWrite, Share::None, Access::Read, Share::Read, false},  // reader after writer
        {Access::ReadWrite, Share::None, Access::Read, Share::ReadWrite, false},
        {Access::Read, Share::ReadWrite, Access::ReadWrite, Share::ReadWrite, true},
        {Access::ReadWrite, Share::ReadWrite, Access::Read, Share::Read, false},  // reader denies the writer
        {Access::Read, Share::Write, Access::Read, Share::ReadWrite, false},      // deny read
    };
    for (const Case& c : cases) {
        // The pointer difference is the row's index, which a failure message then shows.
        SCOPED_TRACE(&c - cases);
        // Both handles end with the round. The next row opens the same file under ASSERT_EQ, so a
        // claim left behind would stop the test there.
        File first, second;
        ASSERT_EQ(first.open(name, c.firstAccess, c.firstShare, Disposition::OpenExisting), 0);
        EXPECT_EQ(second.open(name, c.secondAccess, c.secondShare, Disposition::OpenExisting),
                  c.allowed ? 0 : EBUSY);
    }
    File again;
    EXPECT_EQ(again.open(name, Access::ReadWrite, Share::None, Disposition::OpenExisting), 0);
}

TEST(File, RefusedCreateDoesNotTruncate) {
    const stdfs::path dir = testsupport::makeTempDir("trunc");
    const std::string name = (dir / "f.bin").string();
    testsupport::writeFile(name, "keep me");
    File reader, writer;
    ASSERT_EQ(reader.open(name, Access::Read, Share::Read, Disposition::OpenExisting), 0);
    // CreateAlways empties an existing file, so the share check has to come before the truncation;
    // opening with O_TRUNC straight away would destroy the content and then report EBUSY.
    EXPECT_EQ(writer.open(name, Access::ReadWrite, Share::None, Disposition::CreateAlways), EBUSY);
    EXPECT_EQ(testsupport::readFile(name), "keep me");
}

TEST(File, ExclusiveHandleRefusesAnotherProcess) {
    const stdfs::path dir = testsupport::makeTempDir("proc");
    const std::string name = (dir / "f.bin").string();
    testsupport::writeFile(name, "x");
    // `ready` carries the child's result to the parent, and `done` tells the child to finish.
    int ready[2], done[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(done), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        File holder;
        const char ok = holder.open(name, Access::ReadWrite, Share::None, Disposition::OpenExisting) == 0;
        (void)!::write(ready[1], &ok, 1);
        // The child blocks on this read with the file still open, until the parent has made its
        // attempt. It then leaves by _exit, which runs neither destructors nor the test
        // framework's shutdown in the copied process.
        char c;
        (void)!::read(done[0], &c, 1);
        ::_exit(0);
    }
    char ok = 0;
    // Waits until the child has tried its open; without this the parent could get to the file
    // first.
    ASSERT_EQ(::read(ready[0], &ok, 1), 1);
    ASSERT_TRUE(ok);
    File file;
    EXPECT_EQ(file.open(name, Access::Read, Share::Read, Disposition::OpenExisting), EBUSY);
    (void)!::write(done[1], "x", 1);
    // The child must have ended before the file is tried again, as its hold lasts until its
    // process is gone.
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_EQ(file.open(name, Access::Read, Share::Read, Disposition::OpenExisting), 0);
}

TEST(File, ReadsWritesSeeksAndTruncates) {
    const stdfs::path dir = testsupport::makeTempDir("rw");
    const std::string name = (dir / "f.bin").string();
    File file;
    ASSERT_EQ(file.open(name, Access::ReadWrite, Share::None, Disposition::CreateAlways), 0);
    std::size_t done = 0;
    ASSERT_EQ(file.write("hello world", 11, done), 0);
    EXPECT_EQ(done, 11u);
    std::int64_t pos = -1;
    // Origin 2 counts from the end: 11 - 5 = 6, the 'w' of "world".
    ASSERT_EQ(file.seek(-5, 2, pos), 0);
    EXPECT_EQ(pos, 6);
    char buf[16] = {};
    // Asks for 16 bytes with 5 left: a short read is a success, and `done` gives the count. It
    // also moves the position to 11, which the readAt calls must not change.
    ASSERT_EQ(file.read(buf, sizeof buf, done), 0);
    EXPECT_EQ(std::string(buf, done), "world");
    // A read at an offset leaves the position where it was; past the end it reads what is there.
    ASSERT_EQ(file.readAt(2, buf, 3, done), 0);
    EXPECT_EQ(std::string(buf, done), "llo");
    ASSERT_EQ(file.readAt(9, buf, sizeof buf, done), 0);
    EXPECT_EQ(std::string(buf, done), "ld");
    EXPECT_EQ(file.position(), 11);
    EXPECT_EQ(file.readAt(-1, buf, 1, done), EINVAL);
    EXPECT_EQ(file.truncate(5), 0);
    EXPECT_EQ(file.flush(), 0);
    file.close();
    EXPECT_EQ(testsupport::readFile(name), "hello");
    EXPECT_EQ(file.open(dir.string(), Access::Read, Share::Read, Disposition::OpenExisting), EACCES);
}

TEST(FileSystem, MatchesPatternsWithoutRegardToCase) {
    struct Case {
        // The pattern has to cover the whole name, so "*.xml" refuses "a.xmls". A '?' takes
        // exactly one character, a '*' may take none ("ab" fits "a*b*"), and "*.*" accepts
        // "readme" although it has no dot.
        const char* name;
        const char* pattern;
        bool match;
    } cases[] = {{"a.xml", "*.xml", true}, {"A.XML", "*.xml", true},   {"a.xmls", "*.xml", false},
                 {"readme", "*.*", true},  {"x1.tmp", "x?.tmp", true}, {"x12.tmp", "x?.tmp", false},
                 {"abc", "*", true},       {"ab", "a*b*", true}};
    for (const Case& c : cases)
        EXPECT_EQ(matchesPattern(c.name, c.pattern), c.match) << c.name << " " << c.pattern;
}

TEST(FileSystem, CopyKeepsTimeAndModeAndNeverReplacesWhenAsked) {
    const stdfs::path dir = testsupport::makeTempDir("copy");
    const std::string from = (dir / "a.txt").string(), to = (dir / "b.txt").string();
    testsupport::writeFile(from, "content");
    // A fixed time other than the present, so that a copy stamped with the moment of copying would
    // be noticed.
    ASSERT_EQ(setModificationTime(from, 1000000000), 0);
    ASSERT_EQ(setReadOnly(from, true), 0);
    ASSERT_EQ(copyFile(from, to, true), 0);
    Status st;
    ASSERT_EQ(status(to, st), 0);
    EXPECT_EQ(st.modificationTime, 1000000000);
    EXPECT_TRUE(st.readOnly);
    EXPECT_EQ(st.size, 7);
    EXPECT_EQ(copyFile(from, to, true), EEXIST);
    EXPECT_EQ(copyFile(from, from, false), EBUSY);  // a file never overwrites itself
    EXPECT_EQ(testsupport::readFile(from), "content");
}

TEST(FileSystem, RenameKeepsAnExistingTargetReplaceTakesItsPlaceAndFoldersInUseStay) {
    const stdfs::path dir = testsupport::makeTempDir("ren");
    testsupport::writeFile(dir / "a", "a");
    testsupport::writeFile(dir / "b", "b");
    // POSIX rename would silently replace b; the layer's renameFile must refuse instead and leave
    // both files as they were.
    EXPECT_EQ(renameFile((dir / "a").string(), (dir / "b").string()), EEXIST);
    EXPECT_EQ(testsupport::readFile(dir / "b"), "b");
    EXPECT_EQ(renameFile((dir / "a").string(), (dir / "c").string()), 0);
    // Replacing takes the place of the existing file, but never of a folder.
    EXPECT_EQ(replaceFile((dir / "c").string(), (dir / "b").string()), 0);
    EXPECT_EQ(testsupport::readFile(dir / "b"), "a");
    EXPECT_FALSE(exists((dir / "c").string()));
    EXPECT_EQ(replaceFile((dir / "b").string(), (dir / "new").string()), 0);
    EXPECT_EQ(testsupport::readFile(dir / "new"), "a");
    ASSERT_EQ(makeDirectory((dir / "folder").string()), 0);
    EXPECT_EQ(replaceFile((dir / "new").string(), (dir / "folder").string()), EISDIR);
    // A refused replacement must not cost the source file.
    EXPECT_TRUE(exists((dir / "new").string()));

    const stdfs::path sub = dir / "sub";
    ASSERT_EQ(makeDirectory(sub.string()), 0);
    // The current directory belongs to the whole process, so it is remembered here and put back
    // before the final removal, which would otherwise give EBUSY again.
    const stdfs::path before = stdfs::current_path();
    stdfs::current_path(sub);
    EXPECT_EQ(currentDirectory(), sub.string());
    EXPECT_EQ(removeDirectory(sub.string()), EBUSY);
    stdfs::current_path(before);
    EXPECT_EQ(removeDirectory(sub.string()), 0);
}

TEST(FileSystem, TempNamesAreUniqueAndCreated) {
    const stdfs::path dir = testsupport::makeTempDir("tmpnames");
    std::string first, second;
    // The prefix has four characters on purpose: three are used, so the name begins with "~sf".
    ASSERT_EQ(makeTempFileName(dir.string(), "~sfx", first), 0);
    ASSERT_EQ(makeTempFileName(dir.string(), "~sfx", second), 0);
    EXPECT_NE(first, second);
    EXPECT_EQ(stdfs::path(first).filename().string().substr(0, 3), "~sf");
    EXPECT_TRUE(stdfs::exists(first));
    EXPECT_EQ(stdfs::file_size(first), 0u);
}

// Whatever stands at the name is replaced by a file of its own: a link's target and a hard link's
// other name keep their bytes, and no temporary file stays behind, on success or failure.
TEST(WholeFile, ReplacesWhatStandsAtTheNameWithoutWritingThroughIt) {
    const stdfs::path outside = testsupport::makeTempDir("outside");
    testsupport::writeFile(outside / "secret", "secret\n");
    stdfs::permissions(outside / "secret", stdfs::perms(0600));
    struct Case {
        const char* name;
        // Puts something, or nothing, at the path that is about to be written.
        std::function<void(const stdfs::path&)> place;
    };
    const Case cases[] = {
        {"nothing", [](const stdfs::path&) {}},
        {"a file",
         [](const stdfs::path& at) { testsupport::writeFile(at, "old text, longer than the new\n"); }},
        {"a symbolic link", [&](const stdfs::path& at) { stdfs::create_symlink(outside / "secret", at); }},
        {"a dangling link", [&](const stdfs::path& at) { stdfs::create_symlink(outside / "missing", at); }},
        {"a hard link", [&](const stdfs::path& at) { stdfs::create_hard_link(outside / "secret", at); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const stdfs::path folder = testsupport::makeTempDir("written");
        const stdfs::path file = folder / "mimeapps.list";
        c.place(file);
        ASSERT_EQ(writeFileReplacing(file.string(), "new\n", 0644), 0);
        EXPECT_FALSE(stdfs::is_symlink(file));
        // One link means the name now has an inode of its own; writing through the hard link would
        // have left two.
        EXPECT_EQ(stdfs::hard_link_count(file), 1u);
        // mkostemp creates its file with 0600, so 0644 here comes from the later fchmod, which the
        // umask does not affect.
        EXPECT_EQ(stdfs::status(file).permissions(), stdfs::perms(0644));
        EXPECT_EQ(testsupport::readFile(file), "new\n");
        // The iterator also returns hidden names, so a count of one shows that the fresh
        // ".mimeapps.list.XXXXXX" is gone.
        EXPECT_EQ(std::distance(stdfs::directory_iterator(folder), stdfs::directory_iterator()), 1);
        EXPECT_EQ(testsupport::readFile(outside / "secret"), "secret\n");
        // Writing through the dangling link would have created this file.
        EXPECT_FALSE(stdfs::exists(outside / "missing"));
    }
    EXPECT_EQ(stdfs::hard_link_count(outside / "secret"), 1u);

    // A folder in the way, or no folder at all: the error, and nothing made.
    const stdfs::path folder = testsupport::makeTempDir("refused");
    stdfs::create_directories(folder / "taken" / "inside");
    // Without a trailing slash the path passes the first check, so the fresh file is made and
    // written before rename fails on the folder. The unlink afterwards is what keeps the count
    // below at one.
    EXPECT_EQ(writeFileReplacing((folder / "taken").string(), "new\n", 0644), EISDIR);
    // This one fails at the start, since mkostemp finds no folder to create its file in.
    EXPECT_EQ(writeFileReplacing((folder / "missing" / "file").string(), "new\n", 0644), ENOENT);
    EXPECT_EQ(std::distance(stdfs::directory_iterator(folder), stdfs::directory_iterator()), 1);
    EXPECT_TRUE(stdfs::is_directory(folder / "taken" / "inside"));
}

TEST(WholeFile, GivesTheFileItsModeAndOwner) {
    const stdfs::path file = testsupport::makeTempDir("owned") / "unit.timer";
    ASSERT_EQ(writeFileReplacing(file.string(), "x", 0600), 0);
    EXPECT_EQ(stdfs::status(file).permissions(), stdfs::perms(0600));
    // GTEST_SKIP returns from the test at once, so the mode check above still runs for an ordinary
    // user.
    if (::geteuid() != 0) GTEST_SKIP() << "giving a file to another user needs root";
    // User and group differ so that swapping them would show; fchown takes bare numbers, so no
    // such accounts need to exist.
    const FileOwner owner{4242, 4343};
    ASSERT_EQ(writeFileReplacing(file.string(), "y", 0644, &owner), 0);
    struct stat info {};
    // lstat describes the name itself, so a link standing there would not pass for the file.
    ASSERT_EQ(::lstat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, 4242u);
    EXPECT_EQ(info.st_gid, 4343u);
    EXPECT_EQ(info.st_mode & 07777, 0644u);
}
