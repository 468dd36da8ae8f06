/*
 * Exercises the counted start and stop of the document view layer. Each successful ViewerTechInit
 * adds one to a shared count and ViewerTechDeInit takes one back; the platform layer stays
 * initialized until the count is 0 again. Because the count outlives a single test, each test
 * releases what it started, or the next would begin from a wrong number.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "docview/ViewerTech.h"
#include "platform/docview/Docview.h"
#include "tools/testsupport/TestEnvironment.h"

TEST(ViewerTech, TheLastReferenceStopsTheLayerOnce) {
    ASSERT_TRUE(ViewerTechInit());
    ASSERT_TRUE(ViewerTechInit());
    EXPECT_EQ(ViewerTechStartCount(), 2);
    ViewerTechDeInit();
    EXPECT_TRUE(plat::docview::isInitialized());
    ViewerTechDeInit();
    EXPECT_FALSE(plat::docview::isInitialized());
    EXPECT_EQ(ViewerTechStartCount(), 0);
    // More releases than starts: nothing to stop, the count stays at 0.
    ViewerTechDeInit();
    EXPECT_EQ(ViewerTechStartCount(), 0);
    ASSERT_TRUE(ViewerTechInit());
    EXPECT_TRUE(plat::docview::isInitialized());
    ViewerTechDeInit();
}

TEST(ViewerTech, AFailedStartGivesItsReferenceBackAndTheNextCallTriesAgain) {
    // A temporary folder below a file: no scratch folder can be made.
    const auto blocker = testsupport::testRoot() / "blocker";
    testsupport::writeFile(blocker, "in the way");
    ::setenv("TMPDIR", (blocker / "tmp").c_str(), 1);
    EXPECT_FALSE(ViewerTechInit());
    EXPECT_EQ(ViewerTechStartCount(), 0);
    EXPECT_FALSE(plat::docview::isInitialized());
    // The same TMPDIR becomes usable once a real folder replaces the file. A count of 1 afterwards
    // shows that the failed start left no reference behind.
    std::filesystem::remove(blocker);
    std::filesystem::create_directories(blocker / "tmp");
    EXPECT_TRUE(ViewerTechInit());
    EXPECT_EQ(ViewerTechStartCount(), 1);
    ViewerTechDeInit();
}
