/*
 * Checks file handles and memory-mapped views against real files in temporary directories: what a
 * mapping writes and shows, what opening does to a missing or existing file, how reserve changes
 * the size, and which error codes come back for bad calls. Calls report success as 0, so set-up
 * steps use ASSERT to stop a test before later lines work on an unopened file or an unmapped view.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "platform/fs/File.h"
#include "platform/fs/MappedView.h"
#include "tools/testsupport/TestEnvironment.h"

using namespace plat::fs;
namespace stdfs = std::filesystem;

TEST(MappedView, ChangeThroughReadWriteViewReachesFileAndOtherReaders) {
    const std::string name = (testsupport::makeTempDir("views") / "rows.bin").string();
    testsupport::writeFile(name, "abcdefgh");

    File writer;
    ASSERT_EQ(writer.open(name, Access::ReadWrite, Share::ReadWrite, Disposition::OpenExisting), 0);
    MappedView view;
    ASSERT_EQ(view.map(writer, MappedView::Mode::ReadWrite, 8), 0);
    // The view outlives its file handle.
    ASSERT_EQ(writer.close(), 0);
    // Bytes 2 and 3 ('c' and 'd') are overwritten, so "abcdefgh" becomes "abXYefgh".
    std::memcpy(static_cast<char*>(view.data()) + 2, "XY", 2);
    ASSERT_EQ(view.flush(), 0);

    File reader;
    ASSERT_EQ(reader.open(name, Access::Read, Share::ReadWrite, Disposition::OpenExisting), 0);
    // The second view is made while the first is still mapped, so the change has to be visible
    // before any unmap.
    MappedView second;
    ASSERT_EQ(second.map(reader, MappedView::Mode::ReadOnly, 8), 0);
    EXPECT_EQ(std::string(static_cast<const char*>(second.data()), 8), "abXYefgh");
    ASSERT_EQ(view.unmap(), 0);
    EXPECT_FALSE(view.isMapped());
    EXPECT_EQ(testsupport::readFile(name), "abXYefgh");
}

TEST(MappedView, NothingMapsFromAnEmptyRangeOrAClosedFile) {
    const std::string name = (testsupport::makeTempDir("views") / "empty.bin").string();
    testsupport::writeFile(name, "");
    File file;
    MappedView view;
    // The file has not been opened yet, so the error is about the handle and not the length.
    EXPECT_EQ(view.map(file, MappedView::Mode::ReadOnly, 4), EBADF);
    ASSERT_EQ(file.open(name, Access::Read, Share::Read, Disposition::OpenExisting), 0);
    EXPECT_EQ(view.map(file, MappedView::Mode::ReadOnly, 0), EINVAL);
    EXPECT_FALSE(view.isMapped());
}

TEST(File, OpenAlwaysCreatesAMissingFileAndKeepsAnExistingOne) {
    const stdfs::path dir = testsupport::makeTempDir("always");
    const std::string missing = (dir / "new.bin").string();
    File file;
    ASSERT_EQ(file.open(missing, Access::ReadWrite, Share::None, Disposition::OpenAlways), 0);
    // Starts at -1 so that the 0 checked below must have been written by size().
    std::int64_t size = -1;
    ASSERT_EQ(file.size(size), 0);
    EXPECT_EQ(size, 0);
    file.close();
    EXPECT_TRUE(stdfs::exists(missing));

    const std::string existing = (dir / "old.bin").string();
    testsupport::writeFile(existing, "keep me");
    ASSERT_EQ(file.open(existing, Access::ReadWrite, Share::None, Disposition::OpenAlways), 0);
    ASSERT_EQ(file.size(size), 0);
    EXPECT_EQ(size, 7);
    file.close();
    EXPECT_EQ(testsupport::readFile(existing), "keep me");
}

TEST(File, ReserveGrowsAShortFileAndLeavesALongerOneAlone) {
    const std::string name = (testsupport::makeTempDir("reserve") / "grow.bin").string();
    testsupport::writeFile(name, "abc");
    File file;
    ASSERT_EQ(file.open(name, Access::ReadWrite, Share::None, Disposition::OpenExisting), 0);
    ASSERT_EQ(file.reserve(100000), 0);
    std::int64_t size = 0;
    ASSERT_EQ(file.size(size), 0);
    EXPECT_EQ(size, 100000);
    // Reserving less than the current size succeeds and must not truncate.
    ASSERT_EQ(file.reserve(10), 0);
    ASSERT_EQ(file.size(size), 0);
    EXPECT_EQ(size, 100000);
    file.close();
    const std::string bytes = testsupport::readFile(name);
    EXPECT_EQ(bytes.substr(0, 3), "abc");
    // Searching from index 3 skips "abc"; npos means the 99997 bytes after it are all zero.
    EXPECT_EQ(bytes.find_first_not_of('\0', 3), std::string::npos);

    File closed;
    EXPECT_EQ(closed.reserve(10), EBADF);
    std::int64_t ignored = 0;
    EXPECT_EQ(closed.size(ignored), EBADF);
}
