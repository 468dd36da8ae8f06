/*
 * Checks how tagged error texts, Windows errors and host errno values are turned into one set of
 * open-failure codes, which message and name a code has, and where the search files of a bundle
 * are kept. The code tests are tables of input and expected result and need no setup. The folder
 * test works on the real file system with two temporary bundles and reads the cache folder from
 * the environment.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bundle/manager/BundleManager.h"
#include "display/tabs/OpenContentErr.h"
#include "display/tabs/SearchFilesRoot.h"
#include "tools/testsupport/TestEnvironment.h"

namespace fs = std::filesystem;
using namespace OpenContentErr;

// The tag must open the text. The name inside is matched without regard to case and with
// surrounding blanks dropped, and what follows the closing tag does not matter. Text before the
// tag, a missing end, an unknown or empty name and an empty text all give eOpenFail.
TEST(OpenContentErr, TagReaderTakesOnlyAWellFormedTagAtTheStart) {
    const struct {
        std::string text;
        int code;
    } cases[] = {
        {"<OpenContentErr>eOpenFailInUse</OpenContentErr>The file is open elsewhere", eOpenFailInUse},
        {"<OpenContentErr>EOPENFAILINUSE</OpenContentErr>", eOpenFailInUse},
        {"<OpenContentErr>  eOpenFailInUse\t</OpenContentErr>", eOpenFailInUse},
        {"<OpenContentErr>eOpenFailContentDamaged</OpenContentErr><OpenContentErr>x",
         eOpenFailContentDamaged},
        {"Plug-in said: <OpenContentErr>eOpenFailInUse</OpenContentErr>", eOpenFail},
        {"<OpenContentErr>eOpenFailInUse", eOpenFail},
        {"<OpenContentErr>eOpenFailSomething</OpenContentErr>", eOpenFail},
        {"<OpenContentErr></OpenContentErr>", eOpenFail},
        {"", eOpenFail},
    };
    for (const auto& c : cases) EXPECT_EQ(FromErrorText(c.text), c.code) << c.text;
    // Round trip: a tag written by TagText for each code in this range must be read back as the
    // same code, with other text after it.
    for (int code = eOpenFailNoFile; code <= eOpenFailContentDamaged; ++code)
        EXPECT_EQ(FromErrorText(TagText(code, " more")), code);
}

// Both tables lead to the same numbers: Windows error 2 and ENOENT give 2, 32 and EBUSY give 4, 4
// and EMFILE give 5. Error 6, EIO and host error 0 end at 1, whose message is the generic one.
TEST(OpenContentErr, WindowsAndHostErrorsMapOntoTheSameCodes) {
    const struct {
        unsigned long error;
        int code;
    } win32[] = {{2, 2},   {53, 2}, {67, 2}, {5, 3}, {65, 3}, {32, 4},
                 {108, 4}, {4, 5},  {36, 5}, {1, 1}, {6, 1}};
    for (const auto& c : win32) EXPECT_EQ(FromWin32Error(c.error), c.code) << c.error;

    const struct {
        int error;
        int code;
    } host[] = {{ENOENT, 2}, {ENOTDIR, 2}, {EACCES, 3}, {EPERM, 3}, {EISDIR, 3}, {EBUSY, 4},
                {EMFILE, 5}, {ENFILE, 5},  {ENOMEM, 5}, {EIO, 1},   {0, 1}};
    for (const auto& c : host) EXPECT_EQ(FromHostError(c.error), c.code) << c.error;
}

TEST(OpenContentErr, EachCodeHasItsMessageAndOthersTheGenericOne) {
    EXPECT_EQ(Message(2), "Could not locate content file on the hard drive or network.");
    EXPECT_EQ(Message(4), "Could not access content file (file is locked by another user).");
    EXPECT_EQ(Message(6), "Could not open content file (file is damaged).");
    EXPECT_EQ(Message(1), "Could not open content file.");
    // A number outside the named codes gets the same text as code 1.
    EXPECT_EQ(Message(7), "Could not open content file.");
    EXPECT_STREQ(Name(1), "");
    EXPECT_STREQ(Name(5), "eOpenFailResource");
}

TEST(SearchFilesRoot, EachBundleGetsItsOwnPrivateFolderOutsideIt) {
    const fs::path bundleA = testsupport::makeTempDir("bundleA");
    const fs::path bundleB = testsupport::makeTempDir("bundleB");
    const std::string rootA = GetSearchFilesRoot(bundleA.string());
    const std::string rootB = GetSearchFilesRoot(bundleB.string());
    ASSERT_FALSE(rootA.empty());
    ASSERT_FALSE(rootB.empty());
    EXPECT_NE(rootA, rootB);
    EXPECT_EQ(GetSearchFilesRoot(bundleA.string()), rootA);
    // XDG_CACHE_HOME must be set when this runs: getenv returns null for a missing variable, and a
    // std::string must not be built from null.
    const std::string cache = std::getenv("XDG_CACHE_HOME");
    for (const std::string& root : {rootA, rootB}) {
        struct stat info {};
        ASSERT_EQ(::stat(root.c_str(), &info), 0);
        EXPECT_TRUE(S_ISDIR(info.st_mode));
        EXPECT_EQ(info.st_mode & 0777, 0700u) << root;
        // Searching backwards from position 0 can only match at the start, so 0 means that the
        // root begins with this prefix, and npos in the next two checks means that it does not lie
        // inside a bundle.
        EXPECT_EQ(root.rfind(cache + "/tessaly/SearchFiles/", 0), 0u) << root;
        EXPECT_EQ(root.rfind(bundleA.string(), 0), std::string::npos);
        EXPECT_EQ(root.rfind(bundleB.string(), 0), std::string::npos);
    }
    struct stat parent {};
    // The folder that holds the roots must be closed to other users as well, not just each root.
    ASSERT_EQ(::stat(fs::path(rootA).parent_path().c_str(), &parent), 0);
    EXPECT_EQ(parent.st_mode & 0777, 0700u);
    // Asking for the root must leave nothing behind in the bundle itself.
    EXPECT_TRUE(fs::is_empty(bundleA));

    // Content windows ask for the root of the bundle that is open.
    EXPECT_EQ(GetCurrentSearchFilesFolder(),
              GetSearchFilesRoot(GetBundleManager()->GetCurrentBundleFolder()));
    EXPECT_FALSE(GetCurrentSearchFilesFolder().empty());
    // The manager is a shared instance; it is destroyed here so that it does not live on into
    // later tests.
    CBundleManager::DestroyInstance();
}
