/*
 * Checks the bundle index both as an object and as a file: entries are added through one
 * CPubBundleIndex and looked up there, in the file's text or in a second index loaded from the
 * same path. AddIndexItem writes the file itself and stores the number in the item passed to it,
 * so both can be read right after the call. The path has to be set before LoadIndex, which takes
 * no argument.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "bundle/manager/PubBundleIndex.h"
#include "bundle/tests/BundleTestSupport.h"
#include "tools/testsupport/TestEnvironment.h"

namespace fs = std::filesystem;

namespace {

using BundleIndexTest = BundleTest;

// The number is left unset, which makes AddIndexItem assign one.
CPubBundleIndexItem item(const std::string& guid, const std::string& path) {
    CPubBundleIndexItem entry;
    entry.m_strGUID = guid;
    entry.m_strLocatorPath = path;
    entry.m_strLocatorType = "FULL";
    entry.m_strTitle = "Title " + guid;
    return entry;
}

// The file need not exist yet: the index then starts without entries.
std::unique_ptr<CPubBundleIndex> openIndex(const fs::path& path) {
    auto index = std::make_unique<CPubBundleIndex>();
    index->SetIndexPath(path.string());
    index->LoadIndex();
    return index;
}

}  // namespace

TEST_F(BundleIndexTest, NumbersItemsAndReplacesByGuidOrPath) {
    const fs::path path = testsupport::makeTempDir("index") / "BundleIndex.xml";
    auto index = openIndex(path);
    CPubBundleIndexItem first = item("g1", "/b/One.ptz"), second = item("g2", "/b/Two.ptz");
    ASSERT_TRUE(index->AddIndexItem(first));
    ASSERT_TRUE(index->AddIndexItem(second));
    EXPECT_EQ(1, first.m_nNumber);
    EXPECT_EQ(2, second.m_nNumber);
    const std::string text = testsupport::readFile(path);
    EXPECT_NE(text.find("ID=\"BI-1\""), std::string::npos);
    EXPECT_NE(text.find("ID=\"BI-2\""), std::string::npos);
    EXPECT_NE(text.find("<!DOCTYPE BundleIndex ["), std::string::npos);

    // The same GUID again, not numbered: the entry is replaced and numbered anew.
    CPubBundleIndexItem again = item("g1", "/b/One.ptz");
    ASSERT_TRUE(index->AddIndexItem(again));
    // Numbers continue from the highest one given: after 1 and 2 the replaced g1 becomes 3 and
    // does not get 1 back.
    EXPECT_EQ(3, again.m_nNumber);
    // Another bundle saved to Two.ptz (other letter case): replaces that entry.
    CPubBundleIndexItem other = item("g9", "/B/TWO.PTZ");
    ASSERT_TRUE(index->AddIndexItem(other));
    CPubBundleIndexItem found;
    EXPECT_FALSE(index->FindItemByGUID("g2", found));
    // Paths are compared without regard to letter case, both when an entry is replaced and when
    // one is looked up.
    ASSERT_TRUE(index->FindItemByPath("/b/two.ptz", found));
    EXPECT_EQ("g9", found.m_strGUID);
    EXPECT_EQ(4, found.m_nNumber);

    auto reread = openIndex(path);
    // Four adds leave two entries, g1 with number 3 and g9 with number 4.
    EXPECT_EQ(2, reread->GetItemCount());
    ASSERT_TRUE(reread->FindItemByGUID("g1", found));
    EXPECT_EQ(3, found.m_nNumber);
    EXPECT_EQ("Title g1", found.m_strTitle);
    EXPECT_FALSE(index->AddIndexItem(*std::make_unique<CPubBundleIndexItem>())) << "no GUID";
}

// The number is the part of the ID after "BI-": "BI-17" gives 17, and "BI" without a number gives
// 0. The highest one, 17, decides the next, so the added item becomes 18.
TEST_F(BundleIndexTest, ReadsIdsAndMissingCountsAndTakesOverTheOlderFormat) {
    const std::string text = ExternalDoctype("BundleIndex", "bundleindex2001_12_11.dtd") +
                             "<BundleIndex Version=\"1\"><BundleIndexSet>"
                             "<BundleIndexItem ID=\"BI-17\" GUID=\"g17\"><Title>T</Title></BundleIndexItem>"
                             "<BundleIndexItem ID=\"BI\" GUID=\"g0\"/>"
                             "</BundleIndexSet></BundleIndex>";
    const std::string path = WriteFixture("old", "BundleIndex.xml", text);
    auto index = openIndex(path);
    CPubBundleIndexItem found;
    ASSERT_TRUE(index->FindItemByGUID("g17", found));
    EXPECT_EQ(17, found.m_nNumber);
    EXPECT_EQ(0, found.m_nFileCount);
    ASSERT_TRUE(index->FindItemByGUID("g0", found));
    EXPECT_EQ(0, found.m_nNumber);
    EXPECT_EQ(17, index->GetMaxItemID());

    CPubBundleIndexItem added = item("g18", "/x.ptz");
    ASSERT_TRUE(index->AddIndexItem(added));
    EXPECT_EQ(18, added.m_nNumber);
    const std::string saved = testsupport::readFile(path);
    // Adding an item rewrites the whole file in the current format: the old DTD name is gone, and
    // counts that were missing are written as "0".
    EXPECT_EQ(saved.find("2001_12_11"), std::string::npos);
    EXPECT_NE(saved.find("Files=\"0\""), std::string::npos);
    EXPECT_NE(saved.find("Bytes=\"0\""), std::string::npos);
}

TEST_F(BundleIndexTest, FailedWriteIsReported) {
    // Loading from a folder that does not exist still gives a usable index; the failure appears
    // when AddIndexItem tries to write.
    auto index = openIndex(testsupport::testRoot() / "no-such-folder" / "BundleIndex.xml");
    CPubBundleIndexItem entry = item("g1", "/a.ptz");
    EXPECT_FALSE(index->AddIndexItem(entry));
}
