/*
 * Exercises the signature selection map on its own, and the application manager through its global
 * accessors with the current user's registry and a live bundle manager behind it. Creating the
 * manager loads the recent-files list and destroying it writes the list back, so the fixture sets
 * the settings key first and clears it last. Tests plant registry entries before the manager
 * exists, change its public fields, then destroy it and read back what was stored. Frame titles
 * are followed through one bundle as its path and caption change, then through a bundle loaded
 * from a folder.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "bundle/manager/BundleManager.h"
#include "bundle/model/PubBundle.h"
#include "bundle/xml/DtdFolder.h"
#include "controllers/core/AppManager.h"
#include "platform/reg/Registry.h"
#include "tools/testsupport/TestEnvironment.h"

namespace fs = std::filesystem;

namespace {

class AppManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetKvoSettingsKey(kOrvikZevudezirSettingsKey);
        SetDtdFolder(CONTROLLERS_TEST_DTD_DIR);
    }
    void TearDown() override {
        // The manager goes first because its destruction saves the recent files, which needs the
        // settings key still set. NamesAndAccessors has already destroyed the manager by this
        // point, so the call must also work when there is none.
        RqxDestroyAppManager();
        CBundleManager::DestroyInstance();
        SetDtdFolder("");
        SetKvoSettingsKey("");
    }

    static plat::reg::Key recentFiles() {
        plat::reg::Key key;
        // Created rather than opened, so that the first writeEntry works while the key does not
        // exist yet. Later calls reach the same key and find the entries already in it.
        plat::reg::Key::root(plat::reg::Hive::CurrentUser)
            .create(std::string(kOrvikZevudezirSettingsKey) + "\\Recent Files", plat::reg::kAllAccess, key);
        return key;
    }
    static void writeEntry(int n, const std::string& text) {
        // The size counts the terminating null, as registry strings are stored with it: "b.ptx"
        // would go in as 6 bytes.
        recentFiles().setValue("File" + std::to_string(n), plat::reg::kTypeString, text.c_str(),
                               static_cast<std::uint32_t>(text.size() + 1));
    }
    static std::string readEntry(int n) {
        char buffer[300] = {};
        std::uint32_t type = 0, size = sizeof buffer;
        if (recentFiles().queryValue("File" + std::to_string(n), &type, buffer, &size) != plat::reg::kSuccess)
            return "<none>";
        return buffer;
    }
};

// Four records shown at 1 and 3.
void fillAux(CTXAuxData& aux, std::initializer_list<int> flags) {
    // The list sets both the count and the flags by position: {0, 1, 0, 1} gives four records with
    // the flag set at 1 and 3.
    aux.m_nSignatureCount = static_cast<int>(flags.size());
    int i = 0;
    for (int flag : flags) {
        aux.m_signatures[i].m_bFlag = flag;
        aux.m_signatures[i].m_strSignedBy = "signer " + std::to_string(i);
        ++i;
    }
}

}  // namespace

TEST(SignatureSelectionMap, AnswersForStoredAndUnknownIds) {
    CSignatureSelectionMap map;
    auto aux = std::make_unique<CTXAuxData>();
    fillAux(*aux, {0, 1, 0, 1});
    map.Store("tx", *aux);
    // A second store with other flags keeps the first list.
    auto other = std::make_unique<CTXAuxData>();
    fillAux(*other, {1, 1, 1, 1});
    map.Store("tx", *other);

    EXPECT_TRUE(map.Contains("tx"));
    EXPECT_EQ(map.CountSelected("tx"), 2);
    EXPECT_EQ(map.FirstSelected("tx"), 1);
    // `next` is the nearest selected index above the given one, or -1; `ordinal` is the place
    // among the selected ones, or -1 for an index that is not selected. With 1 and 3 selected,
    // index 1 has next 3 and ordinal 0, while index 3 has next -1 and ordinal 1. Asking for the
    // one after -1 gives the first selected, 1.
    struct Case {
        int index;
        bool selected;
        int next;
        int ordinal;
    } cases[] = {
        {0, false, 1, -1},   {1, true, 3, 0},    {2, false, 3, -1},
        {3, true, -1, 1},    {4, false, -1, -1},  // past the list: indexes come from files
        {99, false, -1, -1},                      // far past the list
        {-1, false, 1, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(map.IsSelected("tx", c.index), c.selected) << c.index;
        EXPECT_EQ(map.NextSelected("tx", c.index), c.next) << c.index;
        EXPECT_EQ(map.SelectedOrdinal("tx", c.index), c.ordinal) << c.index;
    }

    // An unknown id.
    EXPECT_FALSE(map.Contains("other"));
    EXPECT_EQ(map.CountSelected("other"), 0);
    EXPECT_EQ(map.FirstSelected("other"), 0);
    // A record of an unknown id counts as selected although the count for that id is 0, so the two
    // answers cannot be derived from each other.
    EXPECT_TRUE(map.IsSelected("other", 2));
    EXPECT_EQ(map.NextSelected("other", 0), -1);
    EXPECT_EQ(map.SelectedOrdinal("other", 0), -1);

    // None shown: the first shown index is 0 as well.
    auto none = std::make_unique<CTXAuxData>();
    fillAux(*none, {0, 0});
    map.Store("none", *none);
    // A first index of 0 therefore has three readings: record 0 is selected, no record is, or the
    // id is unknown. Contains and CountSelected tell them apart.
    EXPECT_EQ(map.FirstSelected("none"), 0);
    EXPECT_EQ(map.CountSelected("none"), 0);

    map.Clear();
    EXPECT_FALSE(map.Contains("tx"));
    // The first list wins only while the id is held. After Clear the same id takes the new flags,
    // all four set, so the count is 4 and not the earlier 2.
    map.Store("tx", *other);
    EXPECT_EQ(map.CountSelected("tx"), 4);
}

// Saving stops at the first empty entry and deletes nothing. Entries 1 and 2 are replaced; the
// cleared third one ends the loop, so File3 and File4 keep their old text and "never written" is
// not stored.
TEST_F(AppManagerTest, RecentFilesSaveUpToTheFirstEmptyEntry) {
    writeEntry(1, "old one");
    writeEntry(2, "old two");
    writeEntry(3, "three stays");
    writeEntry(4, "four stays");
    CPublisherAppManager* manager = RqxGetAppManager();
    ASSERT_NE(manager, nullptr);
    CMRUHelper* mru = RqxGetMRUHelper();
    // Registry names count from 1 and the array from 0, so File4 is loaded into m_strEntries[3].
    EXPECT_EQ(mru->m_strEntries[3], "four stays");
    mru->m_strEntries[0] = "C:\\cases\\a.ptz";
    mru->m_strEntries[1] = "b.ptx";
    mru->m_strEntries[2].clear();
    mru->m_strEntries[3] = "never written";
    RqxDestroyAppManager();
    EXPECT_EQ(readEntry(1), "C:\\cases\\a.ptz");
    EXPECT_EQ(readEntry(2), "b.ptx");
    EXPECT_EQ(readEntry(3), "three stays");
    EXPECT_EQ(readEntry(4), "four stays");

    // An entry longer than its 260-byte buffer reads as empty.
    writeEntry(1, std::string(300, 'x'));
    // The list is read when the manager is created, so the long entry had to be planted while
    // there was none. It needs 301 bytes with its null; File2 still loads, so one entry that does
    // not fit does not end the loading.
    RqxGetAppManager();
    EXPECT_EQ(RqxGetMRUHelper()->m_strEntries[0], "");
    EXPECT_EQ(RqxGetMRUHelper()->m_strEntries[1], "b.ptx");
}

TEST_F(AppManagerTest, NamesAndAccessors) {
    EXPECT_STREQ(RqxGetAppName(), "Orvik Zevudezir");  // no manager yet
    CPublisherAppManager* manager = RqxGetAppManager();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager, RqxGetAppManager());
    EXPECT_STREQ(manager->GetRegistryName(), "BinderAppManager");
    EXPECT_FALSE(manager->m_bViewer);
    EXPECT_STREQ(RqxGetAppName(), "Orvik Zevudezir");
    // The viewer flag is a field of the manager, and the application name follows it at once. It
    // is lost with the manager, which is why the last check gets the first name again.
    manager->m_bViewer = true;
    EXPECT_STREQ(RqxGetAppName(), "Mardane Scrivex Bundle Viewer");
    EXPECT_STREQ(GetRegistrySettingsSection(), "Registry");
    EXPECT_EQ(RqxGetAppDataFolder(), CBundleManager::GetDefaultApplicationDataFolder());
    ASSERT_NE(RqxGetTranscriptManager(), nullptr);
    EXPECT_EQ(RqxGetTranscriptManager(), manager->GetTranscriptManager());
    RqxDestroyAppManager();
    EXPECT_STREQ(RqxGetAppName(), "Orvik Zevudezir");
}

// A title is a document part, " - " and the application name, or the application name alone when
// there is no document part. The caption comes before the file name: "T" from T.ptz gives way to
// "Smith v. Jones" once a caption is set.
TEST_F(AppManagerTest, FrameTitles) {
    CPublisherAppManager* manager = RqxGetAppManager();
    manager->m_bViewer = true;
    CBundleManager* bundles = CBundleManager::GetInstance();
    CPubBundle* bundle = bundles->GetCurrentBundle();

    // Empty bundle, single-file bundle: no case name, no path.
    EXPECT_STREQ(manager->GetFrameTitle(), "Mardane Scrivex Bundle Viewer");

    bundle->SetPackagePath("/home/u/cases/T.ptz");
    EXPECT_STREQ(manager->GetFrameTitle(), "T - Mardane Scrivex Bundle Viewer");

    // The descriptor is a local copy, so the new caption counts only after SetCaseDescriptor.
    CPubBundleCaseDescriptor descriptor = bundle->GetCaseDescriptor();
    descriptor.m_strCaption = "Smith v. Jones";
    bundle->SetCaseDescriptor(descriptor);
    EXPECT_STREQ(manager->GetFrameTitle(), "Smith v. Jones - Mardane Scrivex Bundle Viewer");
    manager->m_bViewer = false;
    EXPECT_STREQ(manager->GetFrameTitle(), "Smith v. Jones - Orvik Zevudezir");
    manager->m_bViewer = true;

    // A folder bundle: the bundle.xml it was opened from names it, not its working copy.
    bundle->SetPackagePath("");
    bundle->SetDirty(false);
    // `bundle` pointed to the bundle closed here, so the lines below ask for the current bundle
    // again.
    bundles->CloseCurrentBundle();
    bundles->SetApplicationDataFolder(testsupport::makeTempDir("appdata").string());
    const std::string working = bundles->GetCurrentBundleFolder();
    ASSERT_TRUE(bundles->SaveCurrentBundle(false));
    const fs::path original = testsupport::testRoot() / "Deposits";
    // The copy is taken after the save, which puts bundle.xml into the working folder; LoadBundle
    // needs that file in the copied one.
    fs::copy(working, original, fs::copy_options::recursive);
    bundles->GetCurrentBundle()->SetDirty(false);
    ASSERT_TRUE(bundles->LoadBundle((original / "bundle.xml").string()));
    EXPECT_EQ(bundles->GetCurrentBundle()->GetSourceXmlPath(), (original / "bundle.xml").string());
    EXPECT_TRUE(bundles->GetCurrentBundle()->GetPackagePath().empty());
    EXPECT_STREQ(manager->GetFrameTitle(), "bundle - Mardane Scrivex Bundle Viewer");
}
