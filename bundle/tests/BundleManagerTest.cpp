/*
 * Drives the process-wide CBundleManager through the life of a bundle: made in a temporary folder,
 * filled, saved into a package or copied from a folder, opened again and closed. MakeWorkingBundle
 * puts records and files in place, SavePackage turns them into a package, and an EventRecorder
 * notes which events fire and in what order. Many failure tests note the current bundle, the
 * events or the temporary folder, make one step fail and check that nothing changed. The manager
 * is a singleton, so the fixture destroys it after each test to keep an open bundle from reaching
 * the next.
 */
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <stdexcept>
#include <string>

#include "bundle/manager/BundleManager.h"
#include "bundle/manager/PubBundleDocumentEvent.h"
#include "bundle/manager/PubBundleIndex.h"
#include "bundle/manager/PubBundleTxEvent.h"
#include "bundle/model/PubBundle.h"
#include "bundle/model/TranscriptLinks.h"
#include "bundle/tests/BundleTestSupport.h"
#include "bundle/xml/DtdFolder.h"
#include "devkit/VXLogger.h"
#include "foundation/events/EventProducer.h"
#include "foundation/files/StdFolders.h"
#include "foundation/files/XFileSys.h"
#include "platform/sys/StateFolder.h"
#include "tools/testsupport/TestEnvironment.h"

namespace fs = std::filesystem;

namespace {

// This GUID also names the transcript's .ptx file and its link file in Links, which is how record,
// transcript and links belong together.
const std::string kTranscript = "a1111111-0000-4000-8000-000000000001";

// Gives each test a new manager whose application-data folder holds nothing but a blank logo.
// There is thus no installed bundle index unless a test writes one.
class BundleManagerTest : public BundleTest {
protected:
    void SetUp() override {
        BundleTest::SetUp();
        m_appData = testsupport::makeTempDir("appdata");
        // A new working bundle copies this file into its folder and names it as the publisher's
        // logo.
        testsupport::writeFile(m_appData / "BlankLogo.gif", "GIF89a-blank");
        m_manager = CBundleManager::GetInstance();
        ASSERT_NE(nullptr, m_manager);
        m_manager->SetApplicationDataFolder(m_appData.string());
    }
    void TearDown() override {
        CBundleManager::DestroyInstance();
        // The standard folders are found once per process, so the user's index can outlive
        // this test's home folder when the tests run in one process: no test leaves one behind.
        std::error_code ignored;
        // The overload with an error code is used so that a problem with the index file does not
        // throw out of TearDown.
        fs::remove(GetMyDocumentsFolder() + "Zevudezir/Projects/BundleIndex.xml", ignored);
        BundleTest::TearDown();
    }

    // A working bundle with one transcript (and its link file) and the given exhibits, each
    // linked from the transcript when asked.
    std::string MakeWorkingBundle(const std::vector<std::pair<std::string, bool>>& exhibits = {}) {
        // Asking for the folder makes the working bundle and its subfolders when none is open yet,
        // so it comes before the files are written.
        const std::string folder = m_manager->GetCurrentBundleFolder();
        CPubBundle* bundle = m_manager->GetCurrentBundle();
        testsupport::writeFile(fs::path(folder) / "Transcripts" / (kTranscript + ".ptx"), "transcript bytes");
        CPubBundleTranscript transcript;
        transcript.m_strGUID = kTranscript;
        transcript.m_nPID = 0;
        transcript.SetTitle("Deposition of A. Witness");
        // Locators are stored with backslashes, relative to the bundle folder, while the files are
        // written through fs::path. The manager translates between the two when it resolves a
        // locator.
        transcript.m_strLocatorPath = ".\\Transcripts\\" + kTranscript + ".ptx";
        transcript.m_strLocatorType = "Relative";
        // EXPECT is needed here because a failing ASSERT returns without a value, which a function
        // returning a string cannot do.
        EXPECT_TRUE(bundle->AddTranscript(transcript));
        std::string links;
        for (const auto& [title, linked] : exhibits) {
            // A new exhibit already has a GUID of its own, which names its .pex file and is used
            // in the links below.
            CPubBundleExhibit exhibit;
            exhibit.m_strExhibitTitle = title;
            // The title is assigned directly, so the sort key derived from it has to be refreshed
            // by hand. The order of linked exhibits depends on that key.
            exhibit.UpdateSortKey();
            CPubBundleExhibitItem item;
            item.m_strPath = ".\\Exhibits\\" + exhibit.m_strGUID + ".pex";
            item.m_strPathType = "Relative";
            exhibit.AddExhibitItem(item);
            // Passing false adds the exhibit without firing an event.
            EXPECT_TRUE(bundle->AddExhibit(exhibit, false));
            testsupport::writeFile(fs::path(folder) / "Exhibits" / (exhibit.m_strGUID + ".pex"),
                                   "exhibit " + title);
            if (linked) {
                // Each linked exhibit gets two links, with the one on page 3 written before the
                // one on page 1. A reader that sorts them can thus be told from one that keeps the
                // file order.
                links += "<TranscriptLink ExhibitID=\"" + exhibit.m_strGUID +
                         "\"><StartPoint Page=\"3\" Line=\"1\" Pos=\"0\"/><EndPoint Page=\"3\" Line=\"2\" "
                         "Pos=\"0\"/></TranscriptLink>"
                         "<TranscriptLink ExhibitID=\"" +
                         exhibit.m_strGUID +
                         "\"><StartPoint Page=\"1\" Line=\"1\" Pos=\"0\"/><EndPoint Page=\"1\" Line=\"2\" "
                         "Pos=\"0\"/></TranscriptLink>";
            }
        }
        // The file is written even when no exhibit is linked; the transcript's element is then
        // empty.
        testsupport::writeFile(fs::path(folder) / "Links" / (kTranscript + ".xml"),
                               ExternalDoctype("TranscriptLinkList", "transcriptlinkdata2003_07_25.dtd") +
                                   "<TranscriptLinkData><Transcript GUID=\"" + kTranscript + "\">" + links +
                                   "</Transcript></TranscriptLinkData>");
        return folder;
    }

    // Saves the current bundle as a package under the test root and returns its path. With false
    // the save leaves the user's bundle index out, so a problem with the index cannot affect tests
    // that just need a package.
    std::string SavePackage(const std::string& name) {
        const std::string package = (testsupport::testRoot() / name).string();
        m_manager->GetCurrentBundle()->SetPackagePath(package);
        EXPECT_TRUE(m_manager->SaveCurrentBundle(false));
        return package;
    }

    fs::path m_appData;
    CBundleManager* m_manager = nullptr;
};

// The events that most tests here listen for; the recorder stores them as text such as "25000/22",
// in the order fired. In these tests replacing the open bundle gives 25000/22, LoadBundle gives
// 25000/22 and then 25000/21, and a save gives 25000/18.
std::vector<std::pair<int, int>> bundleEvents() {
    return {{25000, 21}, {25000, 22}, {25000, 18}};
}

}  // namespace

TEST_F(BundleManagerTest, NewWorkingBundleGetsItsFolder) {
    const std::string folder = m_manager->GetCurrentBundleFolder();
    ASSERT_FALSE(folder.empty());
    // The folder path ends in a separator, so names can be appended to it directly.
    for (const char* sub : {"Transcripts", "Exhibits", "Links", "Video"})
        EXPECT_TRUE(fs::is_directory(folder + sub));
    EXPECT_TRUE(fs::exists(folder + "bundle2003_07_25.dtd"));
    EXPECT_TRUE(fs::exists(folder + "Links/transcriptlinkdata2003_07_25.dtd"));
    EXPECT_EQ("GIF89a-blank", testsupport::readFile(folder + "BlankLogo.gif"));
    EXPECT_EQ("BlankLogo.gif", m_manager->GetCurrentBundle()->GetPublisher().m_strLogo);
    // Asking again returns the same folder and does not make another.
    EXPECT_EQ(folder, m_manager->GetCurrentBundleFolder());
    // A working bundle starts at version 5, while a CPubBundle made directly without a path has
    // version 1.
    EXPECT_EQ(5, m_manager->GetCurrentBundle()->GetVersion());
    m_manager->CloseCurrentBundle();
    EXPECT_FALSE(fs::exists(folder)) << "a working folder goes with its bundle";
}

// NewBundle closes the open bundle along with its folder and returns the folder of the new one
// through its argument. The old folder's path is noted first because the old bundle must not be
// used once it has been replaced.
TEST_F(BundleManagerTest, NewBundleReplacesTheOpenOneWithASingleFileBundle) {
    MakeWorkingBundle();
    CPubBundle* old = m_manager->GetCurrentBundle();
    old->SetPackagePath((testsupport::testRoot() / "Open.ptz").string());
    const std::string oldFolder = old->GetBundleFolder();
    EXPECT_TRUE(m_manager->HasBundlePath());
    EventRecorder recorder(bundleEvents());

    std::string folder;
    ASSERT_TRUE(m_manager->NewBundle(folder));
    // The end of the old bundle is announced, but no 25000/21 follows for the new one.
    EXPECT_EQ(std::vector<std::string>{"25000/22"}, recorder.m_events);
    EXPECT_FALSE(fs::exists(oldFolder));
    CPubBundle* fresh = m_manager->GetCurrentBundle();
    EXPECT_TRUE(fresh->IsSingleFile());
    EXPECT_EQ(fresh->GetBundleFolder(), folder);
    EXPECT_TRUE(fs::is_directory(folder + "Transcripts"));
    EXPECT_TRUE(m_manager->IsCurrentBundleEmpty());
    EXPECT_FALSE(m_manager->HasBundlePath()) << "a single-file bundle has no bundle path";

    // It takes a transcript at once, which a bundle without file refuses.
    CPubBundleTranscript transcript;
    transcript.m_strGUID = kTranscript;
    transcript.SetTitle("Alone");
    transcript.m_strLocatorPath = (testsupport::testRoot() / "alone.ptx").string();
    transcript.m_strLocatorType = "FULL";
    EXPECT_TRUE(fresh->AddTranscript(transcript));
    EXPECT_EQ(1, fresh->GetTranscriptCount());
}

// A new single-file bundle tried in place of the open one: while the attempt runs it is current and
// fills unannounced; an attempt that fails or throws leaves the open bundle, its folder and its
// files as they were, with nothing fired; one that succeeds lets go of the open one while it is
// still current, closes it and keeps the new one, whose records are announced when asked.
TEST_F(BundleManagerTest, ATriedBundleReplacesTheOpenOneOnlyWhenItsAttemptSucceeds) {
    MakeWorkingBundle();
    CPubBundle* open = m_manager->GetCurrentBundle();
    const std::string openFolder = open->GetBundleFolder();
    // In these calls kind 0 goes with transcripts and kind 1 with exhibits.
    const std::string transcriptPath = m_manager->GetTranscriptPath(CContentId(0, kTranscript));
    // The recorder also listens for 25000/11 and 25300/11, the events that NotifyAdded fires at
    // the end for a transcript and an exhibit. An announcement made too early, while the tried
    // bundle is being filled, would show up in the list.
    EventRecorder recorder({{25000, 21}, {25000, 22}, {25000, 11}, {25300, 11}});
    // Adds one transcript and one exhibit to whichever bundle is current, passing false so that no
    // event fires. The exhibit keeps the GUID it was made with and is found again later through
    // the exhibit map.
    const auto fill = [this](const std::string& guid) {
        CPubBundleTranscript transcript;
        transcript.m_strGUID = guid;
        transcript.SetTitle("Alone");
        transcript.m_strLocatorPath = (testsupport::testRoot() / "alone.ptx").string();
        transcript.m_strLocatorType = "FULL";
        EXPECT_TRUE(m_manager->GetCurrentBundle()->AddTranscript(transcript, false));
        CPubBundleExhibit exhibit;
        exhibit.m_strExhibitName = "Ex 9";
        EXPECT_TRUE(m_manager->GetCurrentBundle()->AddExhibit(exhibit, false));
    };
    const std::string tried = "b2222222-0000-4000-8000-000000000002";
    std::string triedFolder;
    // Builds an attempt that ends with the given result. The flag is captured by value because the
    // parameter no longer exists when the inner lambda runs; the names captured by reference
    // belong to the test and outlive the call.
    const auto attempt = [&](bool succeeds) {
        return [&, succeeds] {
            CPubBundle* current = m_manager->GetCurrentBundle();
            EXPECT_NE(current, open);
            EXPECT_TRUE(current->IsSingleFile());
            triedFolder = current->GetBundleFolder();
            EXPECT_TRUE(fs::is_directory(triedFolder + "Transcripts"));
            fill(tried);
            return succeeds;
        };
    };
    // The state expected after a failed attempt: the same bundle object is current, its transcript
    // resolves to the same path with the same bytes, and no event has fired. An empty triedFolder
    // fails the check too, since it would mean that the attempt did not run.
    const auto unchanged = [&] {
        EXPECT_EQ(m_manager->GetCurrentBundle(), open);
        EXPECT_EQ(m_manager->GetTranscriptPath(CContentId(0, kTranscript)), transcriptPath);
        EXPECT_EQ(testsupport::readFile(transcriptPath), "transcript bytes");
        EXPECT_FALSE(triedFolder.empty() || fs::exists(triedFolder)) << "the tried bundle's folder stayed";
        EXPECT_TRUE(recorder.m_events.empty());
    };
    bool letGo = false;
    EXPECT_FALSE(m_manager->TryNewBundle(attempt(false), [&] { letGo = true; }));
    EXPECT_FALSE(letGo);
    unchanged();
    // Cleared so that the next check proves that the second attempt ran and set it again.
    triedFolder.clear();
    EXPECT_THROW(m_manager->TryNewBundle(
                     [&] {
                         // The whole attempt runs before the exception, so the bundle that has to
                         // be thrown away already has a folder and records. The exception must
                         // still reach the caller.
                         attempt(true)();
                         throw std::runtime_error("attempt");
                         // Not reached, but it gives the lambda its bool result; without a return
                         // statement the result would be void.
                         return true;
                     },
                     {}),
                 std::runtime_error);
    unchanged();

    // The order on success is attempt, callback, event: the event list is still empty inside the
    // callback and holds 25000/22 once the call has returned.
    ASSERT_TRUE(m_manager->TryNewBundle(attempt(true), [&] {
        letGo = true;
        EXPECT_EQ(m_manager->GetCurrentBundle(), open) << "still open while its pages close";
        EXPECT_TRUE(recorder.m_events.empty());
    }));
    EXPECT_TRUE(letGo);
    EXPECT_EQ(recorder.m_events, std::vector<std::string>{"25000/22"});
    EXPECT_FALSE(fs::exists(openFolder));
    CPubBundle* current = m_manager->GetCurrentBundle();
    // The folder made for the attempt stays in use as the folder of the kept bundle.
    EXPECT_EQ(current->GetBundleFolder(), triedFolder);
    ASSERT_EQ(current->GetExhibitMap().size(), 1u);
    EXPECT_TRUE(current->NotifyAdded(CContentId(CContentId::kindTranscript, tried)));
    EXPECT_TRUE(
        current->NotifyAdded(CContentId(CContentId::kindDocument, current->GetExhibitMap().begin()->first)));
    // This GUID belongs to the transcript, so as a document id it matches no exhibit. NotifyAdded
    // returns false and fires nothing, which leaves three events in the list.
    EXPECT_FALSE(current->NotifyAdded(CContentId(CContentId::kindDocument, tried)));
    EXPECT_EQ((std::vector<std::string>{"25000/22", "25000/11", "25300/11"}), recorder.m_events);
}

// A new bundle whose working folder fails half made (a DTD that cannot be copied into it) is not
// tried: the open bundle stays current with nothing fired, and no folder of the new one is left
// behind.
TEST_F(BundleManagerTest, ATriedBundleWhoseFolderFailsHalfMadeLeavesTheOpenOneAndNoFolder) {
    MakeWorkingBundle();
    CPubBundle* open = m_manager->GetCurrentBundle();
    const std::string transcriptPath = m_manager->GetTranscriptPath(CContentId(0, kTranscript));
    const fs::path temp = GetTempFolderPath();
    // Names are compared and not just counted, so one folder taking the place of another would be
    // noticed as well.
    const auto listing = [&temp] {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(temp)) names.insert(entry.path().filename().string());
        return names;
    };
    const std::set<std::string> before = listing();
    // A DTD folder whose link DTD is a folder: the working folder is made, the copy into it fails.
    const fs::path dtds = testsupport::makeTempDir("dtds");
    // The bundle DTD is a proper file, which leaves the link DTD as the one that cannot be copied.
    fs::copy_file(fs::path(BUNDLE_TEST_DTD_DIR) / "bundle2003_07_25.dtd", dtds / "bundle2003_07_25.dtd");
    fs::create_directories(dtds / "transcriptlinkdata2003_07_25.dtd");
    EventRecorder recorder({{25000, 21}, {25000, 22}});
    bool attempted = false;
    // The DTD folder is switched for this one call and put back before the first check, so no
    // check can end the test with the wrong folder in place. The open bundle was made earlier,
    // from the real DTDs.
    SetDtdFolder(dtds.string());
    const bool kept = m_manager->TryNewBundle(
        [&] {
            attempted = true;
            return true;
        },
        {});
    SetDtdFolder(BUNDLE_TEST_DTD_DIR);
    EXPECT_FALSE(kept);
    // The attempt must not run at all: without a complete folder there is no bundle to fill.
    EXPECT_FALSE(attempted);
    EXPECT_EQ(m_manager->GetCurrentBundle(), open);
    EXPECT_EQ(testsupport::readFile(transcriptPath), "transcript bytes");
    EXPECT_TRUE(recorder.m_events.empty());
    EXPECT_EQ(listing(), before) << "a folder of the new bundle was left behind";
}

TEST_F(BundleManagerTest, BundlePathFollowsWhereTheBundleCameFrom) {
    EXPECT_FALSE(m_manager->HasBundlePath()) << "no bundle yet";
    m_manager->GetCurrentBundle();
    EXPECT_FALSE(m_manager->HasBundlePath()) << "an empty bundle";
    // A source XML path alone makes this a folder bundle, which has a bundle path but no package
    // path.
    m_manager->GetCurrentBundle()->SetSourceXmlPath("/cases/a/bundle.xml");
    EXPECT_TRUE(m_manager->HasBundlePath()) << "a folder bundle";
    EXPECT_FALSE(m_manager->HasPackagePath());
}

TEST_F(BundleManagerTest, NewBundleFailsWhenItsFolderCannotBeMade) {
    // A temporary folder below a plain file cannot be made, not even by root.
    const fs::path blocker = testsupport::testRoot() / "blocker";
    testsupport::writeFile(blocker, "x");
    // TMPDIR has to be set at this point, since a std::string cannot be built from a null pointer.
    const std::string saved = std::getenv("TMPDIR");
    setenv("TMPDIR", (blocker / "tmp").c_str(), 1);
    // Starts with a value so that the check below proves that a failed NewBundle empties it.
    std::string folder = "stale";
    const bool made = m_manager->NewBundle(folder);
    // Put back before the checks, because the environment is shared with later tests in the same
    // process.
    setenv("TMPDIR", saved.c_str(), 1);
    EXPECT_FALSE(made);
    EXPECT_TRUE(folder.empty());
    // The current bundle is a single-file one even though its folder could not be made.
    EXPECT_TRUE(m_manager->GetCurrentBundle()->IsSingleFile());
}

// Without a private temporary folder a package is not unpacked anywhere else (the root, the
// current folder): the open is refused with the folder and the reason.
TEST_F(BundleManagerTest, NoPrivateTemporaryFolderRefusesTheOpenNamingIt) {
    MakeWorkingBundle({{"Letter", true}});
    // The package is saved while the temporary folder still works, so the refusal below concerns
    // the opening alone.
    const std::string package = SavePackage("Good.ptz");
    fs::path temp, current;
    {
        // The missing temporary folder lasts as long as this object, so just the one open runs
        // without it. The paths are copied out because the object is gone when they are checked.
        const testsupport::NoTemporaryFolder none;
        temp = none.Temp();
        current = none.Current();
        EXPECT_FALSE(m_manager->LoadBundle(package));
    }
    const std::string failure = m_manager->GetLoadFailure();
    EXPECT_NE(failure.find(temp.string()), std::string::npos) << failure;
    // This is the system's own text for a path that leads through something other than a folder.
    EXPECT_NE(failure.find("Not a directory"), std::string::npos) << failure;
    EXPECT_TRUE(fs::is_empty(current));
    EXPECT_FALSE(fs::exists("/bundle.xml"));
    EXPECT_FALSE(fs::exists("/sign.xml"));
}

TEST_F(BundleManagerTest, SavesIntoAPackageAndOpensItAgain) {
    MakeWorkingBundle({{"Letter", true}});
    const std::string package = (testsupport::testRoot() / "Smith.ptz").string();
    m_manager->GetCurrentBundle()->SetPackagePath(package);
    EventRecorder recorder(bundleEvents());
    // With true the save also enters the bundle in the user's index, which is then read back
    // through a separate CPubBundleIndex.
    ASSERT_TRUE(m_manager->SaveCurrentBundle(true));
    EXPECT_FALSE(m_manager->GetCurrentBundle()->IsDirty());
    EXPECT_EQ(std::vector<std::string>{"25000/18"}, recorder.m_events);

    CPubBundleIndex index;
    index.SetIndexPath(m_manager->GetAppBundleIndexPath());
    index.LoadIndex();
    CPubBundleIndexItem entry;
    ASSERT_TRUE(index.FindItemByPath(package, entry));
    EXPECT_EQ(1, entry.m_nNumber);
    EXPECT_EQ(m_manager->GetCurrentBundle()->GetGUID(), entry.m_strGUID);
    // The index title of this package is its file name, not the title of its transcript.
    EXPECT_EQ("Smith.ptz", entry.m_strTitle);

    recorder.m_events.clear();
    ASSERT_TRUE(m_manager->LoadBundle(package));
    // The old bundle is announced as gone before the new one is announced as open.
    EXPECT_EQ((std::vector<std::string>{"25000/22", "25000/21"}), recorder.m_events);
    CPubBundle* opened = m_manager->GetCurrentBundle();
    EXPECT_EQ(package, opened->GetPackagePath());
    EXPECT_EQ(1, opened->GetTranscriptCount());
    EXPECT_EQ(1, opened->GetPortableExhibitCount());
    // The path is asked for again after the open, because the package has been unpacked into a
    // folder of its own. The last check confirms that the transcript lies inside that folder.
    const std::string path = m_manager->GetTranscriptPath(CContentId(0, kTranscript));
    EXPECT_EQ("transcript bytes", testsupport::readFile(path));
    EXPECT_TRUE(opened->IsInsideBundleFolder(path));
}

// A package that fails its signature is refused before anything of the open bundle goes: the
// open bundle, its folder and its files stay, no event fires, and nothing is called on to let go.
TEST_F(BundleManagerTest, PackageWithBadSignatureLeavesTheOpenBundle) {
    MakeWorkingBundle({{"Letter", true}});
    const std::string good = SavePackage("Good.ptz");
    // Opened from a package first, so that the open bundle has a package path to compare after the
    // refusal.
    ASSERT_TRUE(m_manager->LoadBundle(good));
    CPubBundle* open = m_manager->GetCurrentBundle();
    const std::string transcript = m_manager->GetTranscriptPath(CContentId(0, kTranscript));

    const std::string package = (testsupport::testRoot() / "bad.ptz").string();
    // The last list gives bundle.xml other bytes than the first one, so contents and signature
    // disagree.
    WritePackage(package, {{"bundle.xml", "<Bundle/>"}}, {{"bundle.xml", "tampered"}});
    EventRecorder recorder(bundleEvents());
    bool letGo = false;
    EXPECT_FALSE(m_manager->LoadBundle(package, [&] { letGo = true; }));
    EXPECT_FALSE(letGo);
    EXPECT_TRUE(recorder.m_events.empty());
    EXPECT_EQ(m_manager->GetCurrentBundle(), open);
    EXPECT_EQ(m_manager->GetCurrentBundle()->GetPackagePath(), good);
    EXPECT_EQ(testsupport::readFile(transcript), "transcript bytes");
    EXPECT_EQ(m_manager->GetLoadFailure(), "its signature is missing or does not match its contents");

    // A good package then opens: the open bundle is let go of first, then closed.
    std::vector<std::string> order;
    recorder.m_events.clear();
    // The old bundle's pointer is compared inside the callback, while that bundle is still
    // current, and is not used after the load.
    ASSERT_TRUE(m_manager->LoadBundle(good, [&] {
        order.push_back("let go");
        EXPECT_EQ(m_manager->GetCurrentBundle(), open) << "still open while its pages close";
    }));
    // A single entry shows that the callback runs once for one open.
    EXPECT_EQ(order, std::vector<std::string>{"let go"});
    EXPECT_EQ((std::vector<std::string>{"25000/22", "25000/21"}), recorder.m_events);
}

// The refusal fires nothing and leaves the bundle marked as changed, so the unsaved work is still
// there to be saved.
TEST_F(BundleManagerTest, RefusesToOpenOverUnsavedChanges) {
    m_manager->GetCurrentBundle()->SetDirty(true);
    EventRecorder recorder(bundleEvents());
    EXPECT_FALSE(m_manager->LoadBundle((testsupport::testRoot() / "any.ptz").string()));
    EXPECT_TRUE(recorder.m_events.empty());
    EXPECT_TRUE(m_manager->GetCurrentBundle()->IsDirty());
}

TEST_F(BundleManagerTest, OpensAFolderBundleFromACopy) {
    const std::string source = MakeWorkingBundle();
    const std::string original = (testsupport::testRoot() / "case").string();
    fs::copy(source, original, fs::copy_options::recursive);
    // With the name in capitals, the open has to use the file name as given; the copy keeps the
    // same spelling.
    fs::rename(original + "/bundle.xml", original + "/BUNDLE.XML");
    // LoadBundle refuses to open over unsaved changes, so the mark is cleared by hand instead of
    // saving.
    m_manager->GetCurrentBundle()->SetDirty(false);

    ASSERT_TRUE(m_manager->LoadBundle(original + "/BUNDLE.XML"));
    const std::string copy = m_manager->GetCurrentBundle()->GetBundleFolder();
    // The opened bundle lives in a copy below TMPDIR, not in the folder it was opened from.
    EXPECT_NE(std::string::npos, copy.find(std::getenv("TMPDIR")));
    EXPECT_TRUE(fs::exists(copy + "BUNDLE.XML"));
    EXPECT_EQ(1, m_manager->GetCurrentBundle()->GetTranscriptCount());
    EXPECT_EQ("transcript bytes",
              testsupport::readFile(m_manager->GetTranscriptPath(CContentId(0, kTranscript))));

    ASSERT_TRUE(m_manager->LoadBundle(original + "/BUNDLE.XML"));
    EXPECT_FALSE(fs::exists(copy)) << "the copy goes when another bundle opens";
    EXPECT_TRUE(fs::exists(original + "/BUNDLE.XML"));
}

TEST_F(BundleManagerTest, FailedFolderCopyRefusesTheOpen) {
    const fs::path folder = testsupport::makeTempDir("broken");
    testsupport::writeFile(folder / "bundle.xml", "<Bundle/>");
    // A socket cannot be opened for reading, not even by root: its copy fails.
    const int socketHandle = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = (folder / "busy.ptx").string();
    // sun_path is a short array of fixed size. The comparison is strictly less than because strcpy
    // also writes the closing zero.
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    std::strcpy(address.sun_path, socketPath.c_str());
    // Binding is what creates the socket file inside the bundle folder, so it has to succeed
    // before the folder is opened.
    ASSERT_EQ(0, ::bind(socketHandle, reinterpret_cast<sockaddr*>(&address), sizeof address));
    const fs::path temp = GetTempFolderPath();
    // Counted after the fixture's own folder exists, so a half-made copy left behind would be the
    // difference.
    const int before = CountEntries(temp);
    EventRecorder recorder(bundleEvents());
    EXPECT_FALSE(m_manager->LoadBundle((folder / "bundle.xml").string()));
    EXPECT_TRUE(recorder.m_events.empty());
    EXPECT_EQ(before, CountEntries(temp));
    ::close(socketHandle);
}

TEST_F(BundleManagerTest, AMissingOrRefusedDescriptionFailsTheOpen) {
    const std::string body = "<Bundle GUID=\"g\" Version=\"5\"><Case><BundleSet/></Case></Bundle>";
    const std::string old = ExternalDoctype("Bundle", "bundle2001_12_12.dtd") + body;
    // The parser refuses to expand entities past its limits.
    std::string bomb = "<?xml version=\"1.0\"?>\n<!DOCTYPE Bundle [\n<!ENTITY a \"aaaaaaaaaa\">\n";
    // Builds entities b to j, each naming the previous one ten times. a has 10 characters, b
    // stands for 100, c for 1000, and so on up to j with ten to the power of ten, from a file of
    // well under a few kilobytes.
    for (char level = 'b'; level <= 'j'; ++level) {
        const std::string previous = std::string("&") + static_cast<char>(level - 1) + ";";
        bomb += std::string("<!ENTITY ") + level + " \"";
        for (int i = 0; i < 10; ++i) bomb += previous;
        bomb += "\">\n";
    }
    bomb += "]>\n<Bundle GUID=\"g\">&j;</Bundle>";
    const fs::path temp = GetTempFolderPath();
    // A case builds its input when make is called and returns the path to open. The lambdas refer
    // to the locals above, which live until the loop is done.
    struct Case {
        const char* name;
        std::function<std::string()> make;
    };
    const std::vector<Case> cases = {
        {"package without bundle.xml",
         [&] {
             const std::string package = (testsupport::testRoot() / "empty.ptz").string();
             // Without a third list WritePackage gives a package whose signature matches, as in
             // the locator test below, so the refusal comes from the missing bundle.xml.
             WritePackage(package, {{"Transcripts/a.ptx", "a"}});
             return package;
         }},
        {"package whose bundle.xml names the 2001 DTD",
         [&] {
             const std::string package = (testsupport::testRoot() / "old.ptz").string();
             WritePackage(package, {{"bundle.xml", old}});
             return package;
         }},
        {"folder whose bundle.xml names the 2001 DTD",
         [&] {
             testsupport::writeFile(testsupport::testRoot() / "oldfolder" / "bundle.xml", old);
             return (testsupport::testRoot() / "oldfolder" / "bundle.xml").string();
         }},
        {"folder whose bundle.xml expands too many entities",
         [&] {
             testsupport::writeFile(testsupport::testRoot() / "bomb" / "bundle.xml", bomb);
             return (testsupport::testRoot() / "bomb" / "bundle.xml").string();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The input is made before the entries are counted, so the count does not include anything
        // the setup adds later.
        const std::string path = c.make();
        const int before = CountEntries(temp);
        EventRecorder recorder(bundleEvents());
        EXPECT_FALSE(m_manager->LoadBundle(path));
        EXPECT_TRUE(recorder.m_events.empty());
        // The open bundle has no file path, so an empty path here means that the failed open did
        // not take its place.
        EXPECT_TRUE(m_manager->GetCurrentBundle()->GetFilePath().empty()) << "the open (empty) bundle stays";
        EXPECT_FALSE(m_manager->HasPackagePath());
        EXPECT_EQ(before, CountEntries(temp)) << "the copy or extraction folder goes with the failed open";
    }
}

// A first save where no bundle index was installed: the user's index begins empty and the save
// adds the bundle to it, with no error logged about copying or loading an index that is not there.
TEST_F(BundleManagerTest, AFirstSaveWithoutAnInstalledIndexLogsNoError) {
    // The log of this process: the file its program named, else the default one in the state
    // folder of the test that first logged (a later test cannot read that one any more).
    CVXLogger* logger = CVXLogger::GetLogger();
    // Without a log at this level nothing could be found in it, so the test is skipped and does
    // not pass unproven.
    if (logger == nullptr || !logger->LoggingAtLevel(3)) GTEST_SKIP() << "this process has no log";
    fs::path log = logger->GetLogFileName();
    if (log.empty()) log = fs::path(plat::sys::stateFolder()) / "TZlog.txt";
    // Writes a known line and then looks for it: finding it proves that this process logs to this
    // file and that the file can be read.
    VXLogPPError("BundleManagerTest: the log of this test");
    if (testsupport::readFile(log).find("BundleManagerTest: the log of this test") == std::string::npos)
        GTEST_SKIP() << "the log of this process is not readable here";
    std::error_code ignored;
    // The size before the save marks where its log lines begin. Just the text from there on is
    // searched, so errors logged earlier in the process do not count.
    const std::uintmax_t before = fs::exists(log) ? fs::file_size(log, ignored) : 0;
    MakeWorkingBundle();
    const std::string package = (testsupport::testRoot() / "First.ptz").string();
    m_manager->GetCurrentBundle()->SetPackagePath(package);
    ASSERT_TRUE(m_manager->SaveCurrentBundle(true));
    CPubBundleIndex index;
    index.SetIndexPath(m_manager->GetAppBundleIndexPath());
    index.LoadIndex();
    CPubBundleIndexItem entry;
    EXPECT_TRUE(index.FindItemByPath(package, entry));
    const std::string text = testsupport::readFile(log).substr(before);
    for (const char* line : {"Failed to copy bundle index file", "LoadDocumentSync failed"})
        EXPECT_EQ(text.find(line), std::string::npos) << line << "\n" << text;
}

TEST_F(BundleManagerTest, AFailedIndexWriteFailsTheSave) {
    MakeWorkingBundle();
    // An index file that leads into a folder that does not exist cannot be written, not even
    // by root.
    const fs::path index = m_manager->GetAppBundleIndexPath();
    // The path is asked for first, because that request may itself put an index file there. The
    // file is then replaced by a link whose target folder does not exist.
    fs::remove(index);
    fs::create_symlink(testsupport::testRoot() / "no-such-folder" / "BundleIndex.xml", index);
    const std::string package = (testsupport::testRoot() / "Indexed.ptz").string();
    m_manager->GetCurrentBundle()->SetPackagePath(package);
    m_manager->GetCurrentBundle()->SetDirty(true);
    EventRecorder recorder(bundleEvents());
    // The index is part of the save: when it cannot be written the call returns false, the bundle
    // stays marked as changed and 25000/18 is not fired.
    EXPECT_FALSE(m_manager->SaveCurrentBundle(true));
    EXPECT_TRUE(m_manager->GetCurrentBundle()->IsDirty());
    EXPECT_TRUE(recorder.m_events.empty());

    // Without the index the same save succeeds.
    EXPECT_TRUE(m_manager->SaveCurrentBundle(false));
    EXPECT_FALSE(m_manager->GetCurrentBundle()->IsDirty());
}

// A folder bundle is copied without following links out of it: a transcript that is a link to
// a file elsewhere, a link to a parent folder (which recursed until the path was too long) and
// a dangling link are left out; a link to a file inside is copied as that file.
TEST_F(BundleManagerTest, FolderCopyLeavesOutLinksThatLeadOutOfTheBundle) {
    const std::string source = MakeWorkingBundle();
    const fs::path original = testsupport::testRoot() / "linked";
    // The links are added after this copy and to the copied folder, so the working bundle they
    // came from stays free of them.
    fs::copy(source, original, fs::copy_options::recursive);
    m_manager->GetCurrentBundle()->SetDirty(false);
    const fs::path secret = testsupport::makeTempDir("elsewhere") / "secret.txt";
    testsupport::writeFile(secret, "not for the bundle");
    fs::create_symlink(secret, original / "Transcripts" / "outside.ptx");
    // This link leads back to the folder that contains it, so a copy that followed it would come
    // round to the same place again and again.
    fs::create_directory_symlink(original, original / "Transcripts" / "parent");
    fs::create_symlink(original / "Transcripts" / "gone.ptx", original / "Transcripts" / "dangling.ptx");
    fs::create_symlink(original / "Transcripts" / (kTranscript + ".ptx"),
                       original / "Transcripts" / "inside.ptx");

    // Links that are left out do not fail the open.
    ASSERT_TRUE(m_manager->LoadBundle((original / "bundle.xml").string()));
    const fs::path copy = m_manager->GetCurrentBundle()->GetBundleFolder();
    // symlink_status looks at the link itself. A plain exists() follows links, and would report a
    // dangling link as absent even if it had been copied.
    EXPECT_FALSE(fs::exists(fs::symlink_status(copy / "Transcripts" / "outside.ptx")));
    EXPECT_FALSE(fs::exists(fs::symlink_status(copy / "Transcripts" / "parent")));
    EXPECT_FALSE(fs::exists(fs::symlink_status(copy / "Transcripts" / "dangling.ptx")));
    // The link to a file inside the bundle arrives as a regular file with the transcript's bytes.
    EXPECT_FALSE(fs::is_symlink(copy / "Transcripts" / "inside.ptx"));
    EXPECT_EQ("transcript bytes", testsupport::readFile(copy / "Transcripts" / "inside.ptx"));
    EXPECT_EQ(1, m_manager->GetCurrentBundle()->GetTranscriptCount());
}

TEST_F(BundleManagerTest, LocatorsOfAPackageStayInsideItsFolder) {
    // Four transcripts with one locator each: an absolute path, a relative path that climbs out of
    // the folder, a URL, and a path inside the folder. The last one spells its type "relative" in
    // lower case and is still accepted.
    const std::string bundleXml =
        "<Bundle GUID=\"99999999-0000-4000-8000-000000000000\" Version=\"5\"><Case><BundleSet>"
        "<BundleTranscript PID=\"1\" GUID=\"t-full\"><Name>A</Name><Locator><Path "
        "Type=\"FULL\">/etc/hostname</Path></Locator></BundleTranscript>"
        "<BundleTranscript PID=\"2\" GUID=\"t-climb\"><Name>B</Name><Locator><Path "
        "Type=\"Relative\">.\\..\\..\\x.ptx</Path></Locator></BundleTranscript>"
        "<BundleTranscript PID=\"3\" GUID=\"t-url\"><Name>C</Name><Locator><Path "
        "Type=\"URL\">http://example.test/x.ptx</Path></Locator></BundleTranscript>"
        "<BundleTranscript PID=\"4\" GUID=\"t-ok\"><Name>D</Name><Locator><Path "
        "Type=\"relative\">.\\Transcripts\\ok.ptx</Path></Locator></BundleTranscript>"
        "</BundleSet></Case></Bundle>";
    const std::string package = (testsupport::testRoot() / "hostile.ptz").string();
    WritePackage(package, {{"bundle.xml", ExternalDoctype("Bundle", "bundle2003_07_25.dtd") + bundleXml},
                           {"Transcripts/ok.ptx", "ok"}});
    // The open succeeds in spite of the first three locators. Such a locator costs its own
    // transcript the path, which comes back empty, but not the whole bundle.
    ASSERT_TRUE(m_manager->LoadBundle(package));
    for (const char* id : {"t-full", "t-climb", "t-url"})
        EXPECT_EQ("", m_manager->GetTranscriptPath(CContentId(0, id))) << id;
    EXPECT_EQ("ok", testsupport::readFile(m_manager->GetTranscriptPath(CContentId(0, "t-ok"))));
}

TEST_F(BundleManagerTest, ResolvesLocatorsOfAWorkingBundle) {
    const std::string folder = m_manager->GetCurrentBundleFolder();
    // The leading ".\" is dropped, the backslashes become slashes, and the rest is put behind the
    // bundle folder.
    EXPECT_EQ(folder + "Transcripts/x.ptx", m_manager->ResolveLocator(".\\Transcripts\\x.ptx", "relative"));
    // In a working bundle a full path is accepted, unlike in the package above. A doubled
    // backslash shrinks to one but is not turned into a slash.
    EXPECT_EQ("/tmp/a\\b.ptx", m_manager->ResolveLocator("/tmp/a\\\\b.ptx", "FULL"));
    // The two backslashes that open a UNC path are kept, while the doubled one further on shrinks
    // to one.
    EXPECT_EQ("\\\\server\\share\\x.ptx", m_manager->ResolveLocator("\\\\server\\share\\\\x.ptx", "UNC"));
    // A locator of another type is returned as it is.
    EXPECT_EQ("plain", m_manager->ResolveLocator("plain", "Other"));
}

TEST_F(BundleManagerTest, ListsLinkedExhibitsInNaturalOrder) {
    // Exhibit 7 is not linked and must be missing from the result. The others sort by number: 1A,
    // 2, 10. As plain text they would come out as 10, 1A, 2.
    MakeWorkingBundle({{"10", true}, {"2", true}, {"7", false}, {"1A", true}});
    std::map<CNumericSortKey, CPubBundleExhibit> exhibits;
    ASSERT_TRUE(m_manager->GetLinkedExhibits(kTranscript, exhibits));
    std::vector<std::string> titles;
    for (const auto& [key, exhibit] : exhibits) titles.push_back(exhibit.m_strExhibitTitle);
    EXPECT_EQ((std::vector<std::string>{"1A", "2", "10"}), titles);

    std::vector<CTranscriptRange> ranges;
    const CPubBundleExhibit& first = exhibits.begin()->second;
    ASSERT_TRUE(m_manager->GetTranscriptLinksForExhibit(CContentId(0, kTranscript),
                                                        CContentId(1, first.m_strGUID), ranges));
    ASSERT_EQ(2u, ranges.size());
    EXPECT_EQ(CTranscriptPoint(1, 1, 0), ranges[0].GetStart());
    EXPECT_EQ(CTranscriptPoint(3, 2, 0), ranges[1].GetEnd());
    EXPECT_FALSE(m_manager->GetLinkedExhibits("nobody", exhibits));
}

TEST_F(BundleManagerTest, LinkListsAndVideoFilesSitBesideTranscripts) {
    const std::string folder = m_manager->GetCurrentBundleFolder();
    // The capital letters matter: the video file's name is the GUID in lower case, while the link
    // file keeps the GUID as written. On a file system that tells the cases apart these are
    // different names.
    const std::string guid = "B0000000-0000-4000-8000-00000000000F";
    CPubBundleTranscript transcript;
    transcript.m_strGUID = guid;
    transcript.m_strLocatorPath = ".\\Transcripts\\" + guid + ".PTX";
    transcript.m_strLocatorType = "Relative";
    ASSERT_TRUE(m_manager->GetCurrentBundle()->AddTranscript(transcript));
    const CContentId id(0, guid);
    EXPECT_EQ(folder + "Video/b0000000-0000-4000-8000-00000000000f.xml",
              m_manager->GetTranscriptVideoFile(id));

    CTranscriptLinkList list;
    // With false a missing list is a failure; with true it is created and written to Links. The
    // order of the two calls matters, because the second leaves a file that the first would find.
    EXPECT_FALSE(m_manager->LoadTranscriptLinkList(id, list, false));
    ASSERT_TRUE(m_manager->LoadTranscriptLinkList(id, list, true));
    EXPECT_TRUE(fs::exists(folder + "Links/" + guid + ".xml"));
    EXPECT_TRUE(m_manager->GetTranscriptLinks(id));
}

TEST_F(BundleManagerTest, AppliesTheControllersEvents) {
    MakeWorkingBundle();
    // A bare event source. It is not handed to the manager anywhere in this test, so the events
    // reach the manager just by being fired.
    struct Controller : CEventProducer {
        const char* GetRegistryName() override { return "Controller"; }
    } controller;
    CPubBundleTranscript record;
    record.m_strGUID = "t2";
    record.m_nPID = 0;
    // For transcripts, event 11 adds the record, 13 replaces it and 9 removes it. A removal needs
    // just the id, so it carries no record.
    CPubBundleTxEvent added(11, CContentId(0, "t2"), &record);
    controller.Fire(&added);
    CPubBundle* bundle = m_manager->GetCurrentBundle();
    CPubBundleTranscript stored;
    ASSERT_TRUE(bundle->GetTranscript(CContentId(0, "t2"), stored));
    record.SetTitle("Renamed");
    CPubBundleTxEvent changed(13, CContentId(0, "t2"), &record);
    controller.Fire(&changed);
    // Read again after the event, since the title was changed in the test's own record and must
    // have reached the bundle through the event.
    ASSERT_TRUE(bundle->GetTranscript(CContentId(0, "t2"), stored));
    EXPECT_EQ("Renamed", stored.m_strTitle);
    CPubBundleTxEvent removed(9, CContentId(0, "t2"), nullptr);
    controller.Fire(&removed);
    EXPECT_FALSE(bundle->GetTranscript(CContentId(0, "t2"), stored));
    CKvoEvent plain(25400, 9);
    controller.Fire(&plain);  // not a transcript event: ignored

    CPubBundleExhibit exhibit;
    // Exhibits are added by event 10, where transcripts use 11; removal is 9 for both.
    CPubBundleDocumentEvent docAdded(10, CContentId(1, exhibit.m_strGUID), &exhibit);
    controller.Fire(&docAdded);
    CPubBundleExhibit storedExhibit;
    EXPECT_TRUE(bundle->GetExhibit(CContentId(1, exhibit.m_strGUID), storedExhibit));
    CPubBundleDocumentEvent docRemoved(9, CContentId(1, exhibit.m_strGUID), nullptr);
    controller.Fire(&docRemoved);
    EXPECT_FALSE(bundle->GetExhibit(CContentId(1, exhibit.m_strGUID), storedExhibit));

    // Cleared first because the events above also changed the bundle. The mark set again below is
    // then due to 25200/41 alone.
    bundle->SetDirty(false);
    controller.Fire(25200, 41);
    EXPECT_TRUE(bundle->IsDirty());
}

TEST_F(BundleManagerTest, SeedsTheUsersIndexFromTheInstalledOne) {
    CPubBundleIndex installed;
    // The installed index has to be written before GetAppBundleIndexPath is first called, because
    // that call makes the user's copy from it.
    installed.SetIndexPath((m_appData / "BundleIndex.xml").string());
    installed.LoadIndex();
    CPubBundleIndexItem demo;
    demo.m_strGUID = "demo-guid";
    // The path starts with the application-data folder. In the user's copy that part is replaced
    // by the projects folder, so the entry names DEMO.ptz there.
    demo.m_strLocatorPath = m_manager->GetApplicationDataFolder() + "DEMO.ptz";
    ASSERT_TRUE(installed.AddIndexItem(demo));

    const std::string path = m_manager->GetAppBundleIndexPath();
    const std::string projects = GetMyDocumentsFolder() + "Zevudezir/Projects/";
    EXPECT_EQ(projects + "BundleIndex.xml", path);
    CPubBundleIndex copy;
    copy.SetIndexPath(path);
    copy.LoadIndex();
    CPubBundleIndexItem found;
    ASSERT_TRUE(copy.FindItemByGUID("demo-guid", found));
    EXPECT_EQ(projects + "DEMO.ptz", found.m_strLocatorPath);
    // A second request returns the same path now that the index exists.
    EXPECT_EQ(path, m_manager->GetAppBundleIndexPath());
}

// EXPECT_EXIT runs the block in a child process, so static destruction can be tried without ending
// the test program. std::exit is what runs the static destructors, and a crash among them would
// keep the child from ending with code 0.
TEST(BundleManagerEnd, AManagerAndDispatcherLeftToTheProcessEndDoNotCrashIt) {
    // A program that ends without the explicit ends leaves both to the exit: neither may reach
    // the other after static destruction has taken it.
    EXPECT_EXIT(
        {
            CBundleManager::GetInstance();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}
