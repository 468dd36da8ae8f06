/*
 * Checks the resource file class against real files: one test follows a temporary copy from its
 * creation to the end of its object, the other asks for an id it has not registered.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/ui/Resources.h"
#include "shell/kit/dialogs/ResFile.h"
#include "tools/testsupport/TestEnvironment.h"

namespace fs = std::filesystem;

TEST(ResFile, WritesEveryByteToAPrivateTemporaryFileThatGoesWithTheObject) {
    // The explicit length keeps the embedded null: two letters, the bytes 0 and 3, and the 8
    // letters of "template" make 12.
    const std::string bytes = std::string("PK\0\3template", 12) + std::string(70000, 'x');
    plat::ui::res::addBinary("BINFILE", 8301, bytes);
    std::string path;
    {
        // The inner block ends this object's life before the path is checked again.
        CResFile file(8301);
        path = file.CreateTempFile();
        ASSERT_FALSE(path.empty());
        EXPECT_EQ(fs::path(path).filename().string().substr(0, 3), "ppt");
        EXPECT_EQ((fs::status(fs::path(path).parent_path()).permissions() & fs::perms::all),
                  fs::perms::owner_all);
        EXPECT_EQ(testsupport::readFile(path), bytes);
    }
    EXPECT_FALSE(fs::exists(path)) << "the file goes with the object";
}

TEST(ResFile, AMissingResourceWritesNothingAndLeavesNoFile) {
    const fs::path target = testsupport::testRoot() / "kept.bin";
    testsupport::writeFile(target, "keep me");
    CResFile missing(8399);
    EXPECT_FALSE(missing.Extract(target.string()));
    EXPECT_EQ(testsupport::readFile(target), "keep me");
    EXPECT_TRUE(missing.CreateTempFile().empty());
    EXPECT_TRUE(missing.GetPath().empty());
}
