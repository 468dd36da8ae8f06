/*
 * Checks that a private folder is open to its owner alone, whether it is newly made or was there
 * before with wider permissions. Links, plain files and paths with a missing parent must be
 * refused.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "foundation/files/PrivateFolder.h"
#include "tools/testsupport/TestEnvironment.h"

namespace {

// Uses lstat so that a link would show its own mode and not its target's. The mask drops the file
// type and keeps the permission and special bits.
unsigned modeOf(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

}  // namespace

TEST(PrivateFolder, MadeWithMode0700AndAnOpenOneIsClosed) {
    const std::filesystem::path root = testsupport::testRoot() / "private";
    std::filesystem::create_directories(root);
    const std::string fresh = (root / "fresh").string();
    ASSERT_TRUE(MakePrivateFolder(fresh));
    EXPECT_EQ(modeOf(fresh), 0700u);

    const std::string open = (root / "open").string();
    ::mkdir(open.c_str(), 0777);
    ::chmod(open.c_str(), 0777);
    // The trailing slash must not matter, and a folder that already exists is tightened from 0777
    // to 0700.
    ASSERT_TRUE(MakePrivateFolder(open + "/"));
    EXPECT_EQ(modeOf(open), 0700u);
}

TEST(PrivateFolder, ALinkOrAFileInItsPlaceIsRefused) {
    const std::filesystem::path root = testsupport::testRoot() / "private-refused";
    std::filesystem::create_directories(root / "elsewhere");
    std::filesystem::create_directory_symlink(root / "elsewhere", root / "link");
    // Refused although the link leads to a real folder.
    EXPECT_FALSE(MakePrivateFolder((root / "link").string()));
    testsupport::writeFile(root / "file", "x");
    EXPECT_FALSE(MakePrivateFolder((root / "file").string()));
    // Just the last level is made, so a missing parent means failure.
    EXPECT_FALSE(MakePrivateFolder((root / "missing" / "child").string()));
}

TEST(PrivateFolder, TheTemporaryOneIsPrivateAndStable) {
    const std::string first = GetPrivateTempFolder();
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first.back(), '/');
    // The slash is cut off because lstat would follow a link whose path ends in one.
    EXPECT_EQ(modeOf(first.substr(0, first.size() - 1)), 0700u);
    EXPECT_EQ(GetPrivateTempFolder(), first);
}
