/*
 * Tests the memory-mapped row tables against real files in temporary folders: what a table writes
 * is read back through another view, through stat or through the file's bytes. LogCapture collects
 * the log lines, so several tests check both a return value and the message that goes with it.
 * Sharing conflicts come from a forked child that holds the file, and the waiter set on a table
 * records the seconds it is handed. Failures of the device itself come from /dev/full and from a
 * named pipe. Most tests open a table, use its rows and close it before looking at the file.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include "devkit/VXLogger.h"
#include "platform/fs/File.h"
#include "search/indexfiles/IndexRows.h"
#include "search/mapfile/DeferredTable.h"
#include "search/mapfile/LookupTable.h"
#include "search/tests/support/IndexFileWriter.h"
#include "search/tests/support/TestLog.h"
#include "tools/testsupport/TestEnvironment.h"

namespace stdfs = std::filesystem;

namespace {

// Members of packed rows are read by value: a reference to one may be misaligned.
template <typename T>
T byValue(T value) {
    // Taking the argument by value copies the member out first; EXPECT_EQ binds its arguments by
    // reference, so passing the packed member straight in would form the misaligned reference.
    return value;
}

using searchtest::LogCapture;

// Gives back a path only. The file is left to the caller, so a test can choose between Create, a
// helper that writes bytes, or mkfifo.
std::string tempFile(const std::string& name) {
    return (testsupport::makeTempDir("tables") / name).string();
}

// A child process that holds a file open with the given share mode until told to let go.
class FileHolder {
public:
    // Two pipes keep parent and child in step: one byte on `ready` tells the parent how the open
    // went, and closing `release` tells the child to end. The constructor returns only after that
    // byte arrived, so the file is held by the time a test goes on.
    FileHolder(const std::string& name, plat::fs::Access access, plat::fs::Share share) {
        int ready[2];
        int release[2];
        EXPECT_EQ(::pipe(ready), 0);
        EXPECT_EQ(::pipe(release), 0);
        m_child = ::fork();
        // The child closes the ends it does not use. If it kept its own copy of release[1], its
        // read on that pipe would never see the end of file and letGo() would wait forever.
        if (m_child == 0) {
            ::close(ready[0]);
            ::close(release[1]);
            // Opened after the fork, so that the hold belongs to another process and the table
            // under test meets it from outside.
            plat::fs::File file;
            const char opened =
                file.open(name, access, share, plat::fs::Disposition::OpenExisting) == 0 ? 1 : 0;
            (void)!::write(ready[1], &opened, 1);
            // No byte is ever sent here: the read returns 0 once the parent closes its end. _exit
            // then ends the child without running destructors or the exit handlers copied from the
            // test process, and the kernel closes the held file.
            char ignored;
            (void)!::read(release[0], &ignored, 1);
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(release[0]);
        // The only write end left open; closing it in letGo() is what ends the child.
        m_release = release[1];
        char opened = 0;
        // Blocks until the child has tried its open. A child that died early closes the pipe, the
        // read gives 0 and the expectation fails instead of hanging.
        EXPECT_EQ(::read(ready[0], &opened, 1), 1);
        EXPECT_EQ(opened, 1);
        ::close(ready[0]);
    }
    // Ends a child that the test has not released itself, so none outlives its test.
    ~FileHolder() { letGo(); }

    // May be called more than once: a test can let go early and the destructor then finds nothing
    // to do.
    void letGo() {
        if (m_child <= 0) return;
        ::close(m_release);
        // Waiting for the exit matters, since the file is certain to be closed only when the child
        // is gone. After this returns, another open can be tried at once.
        int status = 0;
        ::waitpid(m_child, &status, 0);
        // Marks the child as gone, so a second call neither closes the descriptor again nor waits
        // on a process id that may be in use elsewhere.
        m_child = 0;
    }

private:
    // Process id of the holder; zero or less means there is no child to release.
    pid_t m_child = 0;
    // Write end of the release pipe, owned by this object until letGo() closes it.
    int m_release = -1;
};

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

}  // namespace

// Takes one file through create, read, write in place and append, then checks the log. The later
// opens reuse the same table object, so they also show that a new open replaces the view held
// before.
TEST(MemoryMapFile, CreatedRowsReadBackAndTheOperationsAreLogged) {
    LogCapture log;
    const std::string name = tempFile("rows.idx");
    {
        // The inner scope destroys the writing table, so the rows must have reached the file by
        // then and the reader below meets no open handle.
        TLookupTable<SPageIndexRow> table;
        // 12 bytes are three rows of 4 bytes, which gives the count of 3 below.
        ASSERT_TRUE(table.Create(name, 12, true, false));
        EXPECT_EQ(table.GetName(), name);
        ASSERT_EQ(table.GetCount(), 3u);
        EXPECT_EQ(byValue(table.Goto(1)->point), 0u);
        // Rows 1 and 2 are set while row 0 is left alone; it gets its value later, through the
        // read-write view.
        EXPECT_TRUE(table.SetRow(1, {0x00020300}));
        EXPECT_TRUE(table.SetRow(2, {0x00030400}));
    }
    TLookupTable<SPageIndexRow> reader;
    ASSERT_TRUE(reader.OpenRead(name, false));
    EXPECT_EQ(reader.GetSize(), 12u);
    EXPECT_EQ(byValue(reader.Goto(2)->point), 0x00030400u);
    EXPECT_EQ(byValue(reader.Goto(1)->point), 0x00020300u);
    reader.Close();
    EXPECT_EQ(reader.GetData(), nullptr);
    ASSERT_TRUE(reader.OpenReadWrite(name));
    EXPECT_TRUE(reader.SetRow(0, {7}));
    // Called without a Close: the table has to give up its read-write view, with the 7 in row 0
    // stored, before the append starts.
    ASSERT_TRUE(reader.OpenAppend(name, false));
    EXPECT_TRUE(reader.AppendRow({0x00040500}));
    // Takes no name, so the table reopens the file it already has. The appended row must be
    // written out first, or the new view would still show three rows.
    ASSERT_TRUE(reader.ReopenRead());
    // 12 bytes plus one appended row are 16 bytes, so four rows, with the new one at index 3.
    ASSERT_EQ(reader.GetCount(), 4u);
    EXPECT_EQ(byValue(reader.Goto(0)->point), 7u);
    EXPECT_EQ(byValue(reader.Goto(3)->point), 0x00040500u);
    reader.Close();

    // Fetched after the last Close, when all the opens have left their lines.
    const std::string text = log.text();
    EXPECT_TRUE(contains(text, "CMemoryMapFile::Create() - name[" + name + "] size[12]")) << text;
    EXPECT_TRUE(contains(text, "CMemoryMapFile::OpenRead() - name[" + name + "]")) << text;
    EXPECT_TRUE(contains(text, "CMemoryMapFile::OpenReadWrite() - name[" + name + "]")) << text;
    EXPECT_TRUE(contains(text, "CMemoryMapFile::OpenAppend() - name[" + name + "] deleteOnClose[false]"))
        << text;
}

TEST(MemoryMapFile, GrowingForAWritableViewReservesTheSpace) {
    const std::string name = tempFile("grown.idx");
    TLookupTable<SWordIndexRow> table;
    ASSERT_TRUE(table.Create(name, 1 << 20, false, false));
    // On Linux st_blocks counts units of 512 bytes, so st_blocks * 512 is the space really
    // allocated, while st_size is just the length. A hole would show the full st_size with few
    // blocks.
    struct stat st;
    ASSERT_EQ(::stat(name.c_str(), &st), 0);
    EXPECT_EQ(st.st_size, 1 << 20);
    // Allocated, not a hole that a full disk could refuse at the first write into the view.
    EXPECT_GE(st.st_blocks * 512, 1 << 20);

    // The view is given up before the helper replaces the same file with four bytes.
    table.Close();
    ASSERT_TRUE(searchtest::writeIndexFile(name, "abcd", 4));
    // Growing from 4 bytes to 2 MiB has to keep the old content and allocate the rest, the same
    // promise as for Create.
    ASSERT_TRUE(table.OpenResized(name, 2 << 20));
    ASSERT_EQ(::stat(name.c_str(), &st), 0);
    EXPECT_EQ(st.st_size, 2 << 20);
    EXPECT_GE(st.st_blocks * 512, 2 << 20);
    // The explicit length 5 takes in the byte after "abcd", which must read as zero; without it
    // the string would stop before that byte.
    EXPECT_EQ(std::string(static_cast<const char*>(table.GetData()), 5), std::string("abcd\0", 5));
    // The same call also shrinks: cut to 2 bytes, the file keeps just its first two, as the read
    // after Close shows.
    ASSERT_TRUE(table.OpenResized(name, 2));
    table.Close();
    EXPECT_EQ(testsupport::readFile(name), "ab");
}

// One list of small independent cases, run in order by the loop at the end. They share a folder
// and one log capture, and the log is checked once after all of them.
TEST(MemoryMapFile, EdgeCasesOfTheRowTables) {
    LogCapture log;
    // Set inside a case but declared out here, because the log check after the loop needs the name
    // of the empty file.
    std::string zeroLength;
    const stdfs::path dir = testsupport::makeTempDir("edges");
    // Numbers the files f1, f2 and so on, so each call gets its own file and no case sees bytes
    // left by another.
    int n = 0;
    auto file = [&](const std::string& bytes) {
        const std::string name = (dir / ("f" + std::to_string(++n))).string();
        searchtest::writeIndexFile(name, bytes.data(), bytes.size());
        return name;
    };
    // Three 4-byte rows with the values 1, 2 and 3, low byte first. The length is given because
    // the text holds zero bytes and would otherwise end after the first byte.
    const std::string threeRows("\1\0\0\0\2\0\0\0\3\0\0\0", 12);

    struct Case {
        const char* what;
        std::function<void()> check;
    };
    const std::vector<Case> cases = {
        {"a partial last row is never returned",
         [&] {
             TLookupTable<SPageIndexRow> table;
             // 10 bytes are two whole rows and 2 bytes left over: the count is 10 / 4 = 2, and
             // index 2, whose row is cut short, gives null.
             ASSERT_TRUE(table.OpenRead(file(threeRows.substr(0, 10)), false));
             EXPECT_EQ(table.GetCount(), 2u);
             EXPECT_EQ(table.Goto(2), nullptr);
             EXPECT_EQ(byValue(table.Goto(1)->point), 2u);
         }},
        {"First on an empty table",
         [&] {
             // Never opened, so there is no view at all; each cursor call has to answer null
             // rather than compute an address from nothing.
             TLookupTable<SPageIndexRow> table;
             EXPECT_EQ(table.First(), nullptr);
             EXPECT_EQ(table.GetCursorOffset(), 0u);
             EXPECT_EQ(table.Next(), nullptr);
             EXPECT_EQ(table.Prev(), nullptr);
             EXPECT_EQ(table.Current(), nullptr);
         }},
        {"the cursor at both ends",
         [&] {
             TLookupTable<SPageIndexRow> table;
             ASSERT_TRUE(table.OpenRead(file(threeRows), false));
             EXPECT_EQ(byValue(table.First()->point), 1u);
             // A step past the first row gives null but leaves the cursor where it was, so Current
             // still answers row 0 and the next Next goes to row 1.
             EXPECT_EQ(table.Prev(), nullptr);
             EXPECT_EQ(byValue(table.Current()->point), 1u);
             EXPECT_EQ(byValue(table.Next()->point), 2u);
             EXPECT_EQ(byValue(table.Next()->point), 3u);
             // The same at the far end: the failed step leaves the cursor on the last row.
             EXPECT_EQ(table.Next(), nullptr);
             EXPECT_EQ(byValue(table.Current()->point), 3u);
             // The cursor offset is in bytes, not rows: index 2 times 4 bytes is 8.
             EXPECT_EQ(table.GetCursorOffset(), 8u);
             // A refused Goto does not move the cursor either, so the offset stays 8 and Prev goes
             // from row 2 to row 1.
             EXPECT_EQ(table.Goto(3), nullptr);
             EXPECT_EQ(table.GetCursorOffset(), 8u);
             EXPECT_EQ(byValue(table.Prev()->point), 2u);
             const SPageIndexRow* row = table.Goto(0);
             // IndexOf turns a row pointer given by Goto back into its index.
             EXPECT_EQ(table.IndexOf(row), 0u);
             EXPECT_EQ(table.IndexOf(table.Goto(2)), 2u);
         }},
        {"SetRow at the row count and on a read-only view",
         [&] {
             const std::string name = file(threeRows);
             TLookupTable<SPageIndexRow> table;
             ASSERT_TRUE(table.OpenReadWrite(name));
             // Index 3 equals the row count, the first one out of range. Writing it would touch
             // bytes past the end of the 12-byte view.
             EXPECT_FALSE(table.SetRow(3, {9}));
             EXPECT_TRUE(table.SetRow(2, {9}));
             ASSERT_TRUE(table.OpenRead(name, false));
             // The rows are mapped for reading, so the table must refuse by itself; a store into
             // such a page would end the process with a signal.
             EXPECT_FALSE(table.SetRow(0, {9}));
             table.Close();
             // Just the accepted write shows in the file: row 2 went from 3 to 9, and the refused
             // ones left no trace.
             EXPECT_EQ(testsupport::readFile(name), std::string("\1\0\0\0\2\0\0\0\x9\0\0\0", 12));
             // A heap copy is the object's own memory.
             ASSERT_TRUE(table.OpenRead(name, true));
             EXPECT_TRUE(table.SetRow(0, {5}));
             // The 5 went to the copy in memory and the file's first byte is still 1.
             EXPECT_EQ(testsupport::readFile(name).substr(0, 1), "\1");
         }},
        {"a zero-length file read",
         [&] {
             // An empty file cannot be mapped, since mmap refuses a length of 0. The open fails
             // and leaves the table empty, and the log line is checked after the loop.
             const std::string name = zeroLength = file("");
             TLookupTable<SPageIndexRow> table;
             EXPECT_FALSE(table.OpenRead(name, false));
             EXPECT_EQ(table.GetErrorClass(), 0);
             EXPECT_EQ(table.GetCount(), 0u);
             EXPECT_EQ(table.First(), nullptr);
             // A recorded error stays what it was.
             ASSERT_TRUE(table.OpenAppend("/dev/full", false));
             // /dev/full refuses every write for lack of space, yet this append succeeds because
             // the row is still held back. The failure comes out when ReopenRead has to write it,
             // and the error class becomes 3.
             EXPECT_TRUE(table.AppendRow({1}));
             EXPECT_FALSE(table.ReopenRead());
             EXPECT_EQ(table.GetErrorClass(), 3);
             // The same empty file left the class at 0 above; here it must leave the 3 alone, so a
             // later harmless failure does not hide that rows were lost.
             EXPECT_FALSE(table.OpenReadWrite(name));
             EXPECT_EQ(table.GetErrorClass(), 3);
         }},
        {"Create of size 0",
         [&] {
             TLookupTable<SPageIndexRow> table;
             EXPECT_FALSE(table.Create((dir / "zero").string(), 0, false, false));
             EXPECT_EQ(table.GetErrorClass(), 0);
             // Asked again with the other third argument: the refusal of size 0 must not depend on
             // it.
             EXPECT_FALSE(table.Create((dir / "zero").string(), 0, true, false));
             EXPECT_EQ(table.GetErrorClass(), 0);
         }},
        {"a missing file fails silently",
         [&] {
             TLookupTable<SPageIndexRow> table;
             EXPECT_FALSE(table.OpenRead((dir / "missing").string(), false));
             EXPECT_FALSE(table.OpenReadWrite((dir / "missing").string()));
             // A missing file is an ordinary answer, with no error class set; that it leaves no
             // error line is checked after the loop.
             EXPECT_EQ(table.GetErrorClass(), 0);
         }},
        {"delete-on-close against ReopenRead and ReopenReadWrite",
         [&] {
             const std::string name = (dir / "results").string();
             TLookupTable<SResultSetRow> table;
             // The second argument asks for the file to be deleted on close. The two rows appended
             // next have to be on disk before each reopen reads them.
             ASSERT_TRUE(table.OpenAppend(name, true));
             EXPECT_TRUE(table.AppendRow({1, 1, 1, 0, 0x100, 0, 0, 0, 0}));
             EXPECT_TRUE(table.AppendRow({2, 1, 1, 0, 0x200, 0, 0, 0, 0}));
             // A reopen gives up the old handle but must not count as the close that deletes, or
             // the rows would be gone before they can be read.
             ASSERT_TRUE(table.ReopenReadWrite());
             EXPECT_TRUE(stdfs::exists(name));
             ASSERT_EQ(table.GetCount(), 2u);
             EXPECT_EQ(byValue(table.Goto(1)->point), 0x200u);
             ASSERT_TRUE(table.ReopenRead());
             EXPECT_TRUE(stdfs::exists(name));
             EXPECT_EQ(table.GetCount(), 2u);
             // The request to delete has outlived both reopens, and this real Close carries it
             // out.
             table.Close();
             EXPECT_FALSE(stdfs::exists(name));
         }},
        {"a failed Create deletes its own file, not the one named before",
         [&] {
             const std::string before = file(threeRows);
             const std::string created = (dir / "created").string();
             TLookupTable<SPageIndexRow> table;
             ASSERT_TRUE(table.OpenRead(before, false));
             // Size 0 makes Create fail while its last argument asks for deletion. The table must
             // have moved from `before` to `created` by then; a stale name joined with the new
             // request would make Close delete the wrong file.
             EXPECT_FALSE(table.Create(created, 0, false, true));
             table.Close();
             EXPECT_TRUE(stdfs::exists(before));
             EXPECT_FALSE(stdfs::exists(created));
         }},
        {"a heap copy read after its file was deleted",
         [&] {
             const std::string name = file(threeRows);
             TLookupTable<SPageIndexRow> table;
             ASSERT_TRUE(table.OpenRead(name, true));
             // No handle is kept: a writer gets the file at once.
             TLookupTable<SPageIndexRow> writer;
             // The waiter runs when a table has to wait for a file another holder keeps, so a call
             // here means the copy never closed its handle.
             writer.SetRetryWaiter([](unsigned) { ADD_FAILURE() << "the heap copy still holds its file"; });
             ASSERT_TRUE(writer.OpenReadWrite(name));
             writer.Close();
             stdfs::remove(name);
             // Rows and name both come from the table itself, so they stay readable though the
             // file no longer exists.
             EXPECT_EQ(table.GetCount(), 3u);
             EXPECT_EQ(byValue(table.Goto(2)->point), 3u);
             EXPECT_EQ(table.GetName(), name);
         }},
        {"an attached table reads the other's rows and closes without touching it",
         [&] {
             // Declared before `shared` and so destroyed after it: the attached table points at
             // this one's rows and must not outlive them.
             TLookupTable<SPageIndexRow> owner;
             ASSERT_TRUE(owner.OpenRead(file(threeRows), false));
             TLookupTable<SPageIndexRow> shared;
             shared.Attach(owner);
             EXPECT_EQ(shared.GetData(), owner.GetData());
             EXPECT_EQ(byValue(shared.Goto(1)->point), 2u);
             // The rows come from a view opened for reading, and attaching gives no right to write
             // them.
             EXPECT_FALSE(shared.SetRow(0, {4}));
             // Closing drops just the borrowed pointer. The owner's view has to stay mapped, which
             // the read of its row 2 shows.
             shared.Close();
             EXPECT_EQ(shared.GetCount(), 0u);
             EXPECT_EQ(byValue(owner.Goto(2)->point), 3u);
         }},
        {"a file of 4 GiB is refused",
         [&] {
             const std::string name = (dir / "huge").string();
             {
                 // The braces close this exclusive handle before the table opens the file; held
                 // any longer, the test would meet a sharing conflict instead of the size limit.
                 plat::fs::File huge;
                 ASSERT_EQ(huge.open(name, plat::fs::Access::ReadWrite, plat::fs::Share::None,
                                     plat::fs::Disposition::CreateNew),
                           0);
                 // 2^32 is the first length that no longer fits in 32 bits and would be cut to 0.
                 // The shift is done in 64 bits because an int cannot hold the result.
                 ASSERT_EQ(huge.truncate(std::int64_t{1} << 32), 0);
             }
             TLookupTable<char> table;
             EXPECT_FALSE(table.OpenRead(name, false));
             EXPECT_EQ(table.GetSize(), 0u);
             // The refused file is not held: a writer gets it at once.
             TLookupTable<char> writer;
             writer.SetRetryWaiter([](unsigned) { ADD_FAILURE() << "the refused file is still held"; });
             // Shrinking the file to 8 bytes also proves that it can be opened for writing right
             // after the refusal.
             EXPECT_TRUE(writer.OpenResized(name, 8));
         }},
        {"neither table kind groups rows or carries texts",
         [&] {
             TLookupTable<SResultSetRow> results;
             TLookupTable<char> names;
             EXPECT_FALSE(results.WantsConflation());
             EXPECT_FALSE(results.HasRowTexts());
             EXPECT_FALSE(names.HasRowTexts());
         }},
    };
    // An ASSERT that fails inside a case returns from that case's lambda alone, so the cases after
    // it still run; the trace adds the name of the case to the failure text.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.check();
    }
    // Covers all the cases together, so the line for the empty file may stand anywhere, while no
    // case at all may have written the line about a failed open.
    const std::string text = log.text();
    EXPECT_TRUE(contains(text, "Attempted to open 0 length memory mapped file. szFile=" + zeroLength))
        << text;
    // Missing files are not worth an error line.
    EXPECT_FALSE(contains(text, "Failed to create memory mapped file.")) << text;
}

TEST(MemoryMapFile, AReaderWaitsOnAWriterInAnotherProcessThenFailsWithTheErrorLine) {
    LogCapture log;
    const std::string name = tempFile("held.idx");
    searchtest::writeIndexFile(name, "12345678", 8);
    // The child allows no sharing, so every open by the table is refused while it lives.
    FileHolder writer(name, plat::fs::Access::ReadWrite, plat::fs::Share::None);

    std::vector<unsigned> waits;
    TLookupTable<SLookTextRow> table;
    // Replaces the real waiting: the seconds are recorded and the test runs at once instead of
    // taking 36 seconds.
    table.SetRetryWaiter([&](unsigned seconds) { waits.push_back(seconds); });
    EXPECT_FALSE(table.OpenRead(name, false));
    // The whole retry plan: waits of 1, 5 and 30 seconds, then the open gives up. A file in use
    // leaves the error class at 0.
    EXPECT_EQ(waits, (std::vector<unsigned>{1, 5, 30}));
    EXPECT_EQ(table.GetErrorClass(), 0);

    const std::string text = log.text();
    // The line is checked in two pieces, because the text between them is not fixed by this test.
    const std::string expected =
        "Failed to create memory mapped file. szFile=" + name + " GetLastError() = 32; ";
    EXPECT_TRUE(contains(text, expected)) << text;
    EXPECT_TRUE(
        contains(text,
                 " dwDesiredAccess=2147483648 dwShareMode=1 dwCreationDisposition=3 dwFlagsAndAttributes=128"
                 "\tMemoryMapFile 334 bool __thiscall CMemoryMapFile::CreateFileA(void *&,const char "
                 "*,unsigned long,unsigned long,unsigned long,unsigned long)"))
        << text;
}

TEST(MemoryMapFile, ARetryAfterTheWriterLetGoSucceeds) {
    const std::string name = tempFile("released.idx");
    searchtest::writeIndexFile(name, "12345678", 8);
    FileHolder writer(name, plat::fs::Access::ReadWrite, plat::fs::Share::None);
    std::vector<unsigned> waits;
    TLookupTable<SLookTextRow> table;
    // Lets the writer go during the first wait. letGo() returns after the child has ended, so the
    // attempt that follows finds the file free.
    table.SetRetryWaiter([&](unsigned seconds) {
        waits.push_back(seconds);
        writer.letGo();
    });
    ASSERT_TRUE(table.OpenRead(name, false));
    // One wait is enough; the retries stop at the first success.
    EXPECT_EQ(waits, std::vector<unsigned>{1});
    EXPECT_EQ(table.GetCount(), 1u);
}

TEST(MemoryMapFile, ReadersMapAFileTogetherAndKeepWritersOut) {
    const std::string name = tempFile("shared.idx");
    searchtest::writeIndexFile(name, "12345678", 8);
    // This holder reads and lets others read, so further readers get in while a writer does not.
    FileHolder otherReader(name, plat::fs::Access::Read, plat::fs::Share::Read);

    std::vector<unsigned> waits;
    // One recorder for all three tables: it must still be empty after both readers have opened,
    // and what it holds at the end comes from the writer alone.
    auto record = [&](unsigned seconds) { waits.push_back(seconds); };
    TLookupTable<SLookTextRow> first;
    TLookupTable<SLookTextRow> second;
    first.SetRetryWaiter(record);
    second.SetRetryWaiter(record);
    ASSERT_TRUE(first.OpenRead(name, false));
    ASSERT_TRUE(second.OpenRead(name, false));
    EXPECT_TRUE(waits.empty());
    EXPECT_EQ(std::string(static_cast<const char*>(second.GetData()), 8), "12345678");

    TLookupTable<SLookTextRow> writer;
    writer.SetRetryWaiter(record);
    // The child and the two mapped tables all hold the file for reading. The writer goes through
    // its three waits and fails.
    EXPECT_FALSE(writer.OpenReadWrite(name));
    EXPECT_EQ(waits.size(), 3u);
}

TEST(MemoryMapFile, AppendingWhereNoPositionCanBeSetIsLoggedWithItsLocation) {
    LogCapture log;
    const std::string name = tempFile("pipe");
    // A named pipe can be opened but has no file position, so the seek to the end is the step that
    // fails.
    ASSERT_EQ(::mkfifo(name.c_str(), 0600), 0);
    TLookupTable<SWordIndexRawRow> table;
    // Asks for deletion on close although the open fails; the pipe must still be there after
    // Close, since the table never came to own it.
    EXPECT_FALSE(table.OpenAppend(name, true));
    table.Close();
    EXPECT_TRUE(stdfs::exists(name));
    const std::string text = log.text();
    // Stops before the error number, so the check does not depend on the code the platform
    // reports.
    EXPECT_TRUE(
        contains(text, "CMemoryMapFile::OpenAppend SetFilePointer call failed - GetLastError returned "))
        << text;
    EXPECT_TRUE(
        contains(text, "\tMemoryMapFile 521 bool __thiscall CMemoryMapFile::OpenAppend(const char *,bool)"))
        << text;
}

TEST(MemoryMapFile, AFailedWriteOfAppendedRowsIsReportedAndLogged) {
    LogCapture log;
    TLookupTable<SWordIndexRawRow> table;
    ASSERT_TRUE(table.OpenAppend("/dev/full", false));
    // Ten rows are few enough to be held back, so every append succeeds although the device takes
    // nothing. The loss shows when Close writes them, and is read from the error class.
    for (int i = 0; i < 10; ++i) EXPECT_TRUE(table.AppendRow({}));
    table.Close();
    EXPECT_EQ(table.GetErrorClass(), 3);
    // Rows beyond what is kept back reach the file at once and fail there.
    ASSERT_TRUE(table.OpenAppend("/dev/full", false));
    bool failed = false;
    // More rows than the table keeps back, so that some append has to write and fail. The loop
    // ends at the first failure, and its limit turns a missing one into a failed test instead of
    // an endless run.
    for (int i = 0; i < 10000 && !failed; ++i) failed = !table.AppendRow({});
    EXPECT_TRUE(failed);
    const std::string text = log.text();
    // The device's lack of space appears in the log as 112.
    EXPECT_TRUE(contains(text, "CMemoryMapFile::Write - writing to /dev/full failed. GetLastError() = 112;"))
        << text;
}

TEST(MemoryMapFile, TemporaryNamesComeFromTheTemporaryFolder) {
    CMemoryMapFile file;
    std::string name;
    // The name is written into the argument and the same object is returned, so the call can be
    // used inside an expression.
    EXPECT_EQ(&file.MakeTempFileName(name), &name);
    ASSERT_FALSE(name.empty());
    const stdfs::path path(name);
    EXPECT_EQ(path.filename().string().substr(0, 3), "~MF");
    // The file already exists and is empty: making the name also reserves it, so a second call
    // cannot hand out the same one.
    EXPECT_EQ(stdfs::file_size(path), 0u);
    // The process's own folder in the temporary folder (TMPDIR/tessaly-<user>/run-<process>-…).
    EXPECT_EQ(path.parent_path().parent_path().parent_path(), stdfs::path(std::getenv("TMPDIR")));

    std::string other;
    // With no name set, GetFileName makes a temporary one for the caller but does not keep it, so
    // GetName stays empty.
    file.GetFileName(other);
    EXPECT_NE(other, name);
    EXPECT_TRUE(file.GetName().empty());
    file.SetName("/stored/name.idx");
    // Once a name is set, it is returned as it is and no temporary file is made.
    EXPECT_EQ(file.GetFileName(other), "/stored/name.idx");

    ::setenv("TMPDIR", (testsupport::testRoot() / "no such folder").c_str(), 1);
    // An empty string reports that no file could be made in the folder. This step comes last
    // because the changed TMPDIR would spoil the folder check above.
    EXPECT_EQ(file.MakeTempFileName(other), "");
}

// A deferred table reads nothing until its rows are asked for; then a file below the heap limit
// is copied to the heap (writable, its file closed) and a larger one viewed read-only. Single
// reads before that come from the file, after it from the table.
TEST(MemoryMapFile, ADeferredTableReadsItsFileOnFirstUse) {
    const stdfs::path folder = testsupport::makeTempDir("deferred");
    const std::string small = (folder / "small.idx").string();
    const std::string large = (folder / "large.idx").string();
    ASSERT_TRUE(searchtest::writeRows<SPageIndexRow>(small, {{1}, {2}, {3}}));
    // As many rows as the heap limit has room for. The file is thus no longer below the limit, and
    // must be viewed rather than copied.
    std::vector<SPageIndexRow> many(TDeferredTable<SPageIndexRow>::kHeapReadLimit / sizeof(SPageIndexRow));
    // Each row holds its own index, so reading row 1000 must give 1000.
    for (std::size_t k = 0; k < many.size(); ++k) many[k].point = static_cast<std::uint32_t>(k);
    ASSERT_TRUE(searchtest::writeRows<SPageIndexRow>(large, many));
    int missing = 0;
    TDeferredTable<SPageIndexRow> smallTable(small, [&] { ++missing; });
    TDeferredTable<SPageIndexRow> largeTable(large, [&] { ++missing; });
    // The callback counts reports of a missing file. Building the table reports nothing yet, since
    // no file is looked at before its first use.
    TDeferredTable<SPageIndexRow> absent((folder / "absent.idx").string(), [&] { ++missing; });
    EXPECT_FALSE(smallTable.IsLoaded());
    EXPECT_EQ(smallTable.FileSize(), std::optional<std::uint64_t>(12));
    SPageIndexRow row{};
    // ReadAt takes a byte offset: 4 is the start of row 1, whose value is 2. The row comes from
    // the file and the table stays unloaded.
    EXPECT_EQ(smallTable.ReadAt(4, &row, sizeof row), sizeof row);
    EXPECT_EQ(byValue(row.point), 2u);
    EXPECT_FALSE(smallTable.IsLoaded());
    // Asking for the count needs the whole table, so this is the call that loads it.
    EXPECT_EQ(smallTable.GetCount(), 3u);
    EXPECT_TRUE(smallTable.IsLoaded());
    // The same kind of read after loading, at byte 8 and so row 2, must give the same answer from
    // memory.
    EXPECT_EQ(smallTable.ReadAt(8, &row, sizeof row), sizeof row);
    EXPECT_EQ(byValue(row.point), 3u);
    EXPECT_TRUE(smallTable.SetRow(0, {7}));  // a heap copy
    EXPECT_EQ(byValue(largeTable.Goto(1000)->point), 1000u);
    EXPECT_FALSE(largeTable.SetRow(0, {7}));  // a read-only view
    EXPECT_EQ(missing, 0);
    // A missing file has no size, which is kept apart from a size of 0.
    EXPECT_EQ(absent.FileSize(), std::nullopt);
    EXPECT_EQ(absent.GetCount(), 0u);
    // Asked a second time on purpose: the failed load is remembered, and the callback has run once
    // in total.
    EXPECT_EQ(absent.GetCount(), 0u);
    EXPECT_EQ(missing, 1);
}
