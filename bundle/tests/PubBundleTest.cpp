/*
 * Checks what changing a CPubBundle leaves behind: the returned result, the record handed in, the
 * events, the dirty flag and the files on disk. The tests build records with the small helpers,
 * point a bundle at a path in a temporary folder and then add, update or remove. A successful add
 * writes bundle.xml without a separate save call, so some tests look in the folder or load the
 * file again. Adds also write assigned numbers back into the caller's record, which is why
 * expectations read the same object that was passed in.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "bundle/manager/PubBundleDocumentEvent.h"
#include "bundle/manager/PubBundleEvent.h"
#include "bundle/model/PubBundle.h"
#include "bundle/tests/BundleTestSupport.h"
#include "tools/testsupport/TestEnvironment.h"

namespace fs = std::filesystem;

namespace {

using PubBundleTest = BundleTest;

// The enumerator test relies on A sorting before B, and the removal test names its files after
// both.
const std::string kGuidA = "a1111111-0000-4000-8000-000000000001";
const std::string kGuidB = "b2222222-0000-4000-8000-000000000002";

// A new bundle whose bundle.xml goes into a fresh folder.
std::unique_ptr<CPubBundle> newBundleIn(const fs::path& folder) {
    // Neither folder nor file is created here, so a missing folder first matters when an add tries
    // to save.
    auto bundle = std::make_unique<CPubBundle>();
    bundle->SetXmlFilePath((folder / "bundle.xml").string());
    return bundle;
}

// A pid of 0 asks AddTranscript to choose one. The title takes the first two characters of the
// GUID, so kGuidA gives "Deposition a1".
CPubBundleTranscript transcript(const std::string& guid, int pid, const std::string& path = "",
                                const std::string& type = "Relative") {
    CPubBundleTranscript record;
    record.m_strGUID = guid;
    record.m_nPID = pid;
    record.SetTitle("Deposition " + guid.substr(0, 2));
    record.m_strLocatorPath = path;
    record.m_strLocatorType = type;
    return record;
}

// Leaves the exhibit's number and title and the item's locator id unset, because the tests check
// what AddExhibit puts there.
CPubBundleExhibit exhibitWithItem() {
    CPubBundleExhibit exhibit;
    exhibit.m_strExhibitName = "Ex 1";
    CPubBundleExhibitItem item;
    item.m_strPath = ".\\Exhibits\\e.pex";
    item.m_strPathType = "Relative";
    exhibit.AddExhibitItem(item);
    return exhibit;
}

}  // namespace

TEST_F(PubBundleTest, AssignsPidsAsUnsignedMaximumPlusOne) {
    const fs::path folder = testsupport::makeTempDir("pids");
    auto bundle = newBundleIn(folder);
    CPubBundleTranscript first = transcript(kGuidA, 0);
    ASSERT_TRUE(bundle->AddTranscript(first));
    EXPECT_EQ(1, first.m_nPID);

    auto other = newBundleIn(testsupport::makeTempDir("pids2"));
    CPubBundleTranscript three = transcript("c3", 3), seven = transcript("c7", 7),
                         fresh = transcript("c0", 0), five = transcript("c5", 5),
                         fiveAgain = transcript("c5b", 5);
    // The loop runs over pointers so that the assigned pid lands in the named records; a list of
    // records would hold copies and leave fresh at 0.
    for (CPubBundleTranscript* record : {&three, &seven, &fresh, &five, &fiveAgain})
        ASSERT_TRUE(other->AddTranscript(*record));
    // With 3 and 7 already present, the highest pid is 7 and the 0 becomes 8. Pids given by the
    // caller are kept even when they repeat, so both fives stay 5.
    EXPECT_EQ(8, fresh.m_nPID);
    EXPECT_EQ(5, fiveAgain.m_nPID);
    EXPECT_FALSE(other->AddTranscript(three)) << "a GUID already present";
    EXPECT_TRUE(fs::exists(folder / "bundle.xml"));
}

TEST_F(PubBundleTest, BundleWithoutFileRefusesAdds) {
    // No path is ever set, so both adds must be refused before anything changes, which the clean
    // dirty flag confirms.
    CPubBundle bundle;
    CPubBundleTranscript record = transcript(kGuidA, 0);
    EXPECT_FALSE(bundle.AddTranscript(record));
    CPubBundleExhibit exhibit = exhibitWithItem();
    EXPECT_FALSE(bundle.AddExhibit(exhibit, false));
    EXPECT_FALSE(bundle.IsDirty());
}

TEST_F(PubBundleTest, NumbersExhibitLocatorsPastIdsInTheDocument) {
    auto bundle = newBundleIn(testsupport::makeTempDir("locators"));
    CPubBundleExhibit first = exhibitWithItem(), second = exhibitWithItem();
    ASSERT_TRUE(bundle->AddExhibit(first, false));
    ASSERT_TRUE(bundle->AddExhibit(second, false));
    CPubBundleExhibitItem item;
    ASSERT_TRUE(first.GetExhibitItem(0, item));
    // Item locators and exhibit numbers draw on one running sequence: the first exhibit uses 1 for
    // its item and 2 for itself, the second uses 3 and 4.
    EXPECT_EQ("L-1", item.m_strLocatorId);
    EXPECT_EQ("2", first.m_strExhibitNum);
    ASSERT_TRUE(second.GetExhibitItem(0, item));
    EXPECT_EQ("L-3", item.m_strLocatorId);
    EXPECT_EQ("4", second.m_strExhibitNum);

    // Reopened, the saved document holds L-1 and L-2: a new bundle object starts past them.
    CPubBundle reopened(bundle->GetFilePath());
    ASSERT_TRUE(reopened.IsLoaded());
    EXPECT_EQ(3, reopened.NextLocatorNumber());
}

TEST_F(PubBundleTest, FiresEventsInOrderAfterTheChange) {
    auto bundle = newBundleIn(testsupport::makeTempDir("events"));
    // Subscribing comes before the first change, since the expected list starts with the event of
    // the first add.
    EventRecorder recorder({{25000, 9}, {25000, 11}, {25000, 16}, {25500, 28}, {25300, 11}});
    CPubBundleTranscript record = transcript(kGuidA, 0);
    ASSERT_TRUE(bundle->AddTranscript(record));
    record.SetTitle("Renamed");
    ASSERT_TRUE(bundle->UpdateTranscript(record));
    CPubBundleExhibit exhibit = exhibitWithItem();
    ASSERT_TRUE(bundle->AddExhibit(exhibit, true));
    CPubBundleExhibit quiet = exhibitWithItem();
    ASSERT_TRUE(bundle->AddExhibit(quiet, false));
    ASSERT_TRUE(bundle->RemoveTranscript(CContentId(CContentId::kindTranscript, kGuidA)));
    // Removing the same transcript twice returns false and adds no second 25000/9 to the list.
    EXPECT_FALSE(bundle->RemoveTranscript(CContentId(CContentId::kindTranscript, kGuidA)));
    EXPECT_EQ((std::vector<std::string>{"25000/11", "25000/16", "25300/11", "25500/28", "25000/9"}),
              recorder.m_events);
    EXPECT_EQ("Ex 1", exhibit.m_strExhibitTitle) << "the notified record takes its name as title";
    // Muting silences the events but not the change: the add still succeeds while the count stays
    // at five.
    bundle->m_bMute = 1;
    CPubBundleTranscript muted = transcript(kGuidB, 0);
    ASSERT_TRUE(bundle->AddTranscript(muted));
    EXPECT_EQ(5u, recorder.m_events.size());
}

TEST_F(PubBundleTest, RemovalDeletesOnlyFilesInsideTheBundleFolder) {
    const fs::path root = testsupport::makeTempDir("removal");
    const fs::path folder = root / "bundle";
    for (const char* sub : {"Transcripts", "Links", "Video"}) fs::create_directories(folder / sub);
    const fs::path ptx = folder / "Transcripts" / (kGuidA + ".PTX");
    const fs::path link = folder / "Links" / (kGuidA + ".xml");
    const fs::path video = folder / "Video" / (kGuidA + ".xml");
    // Both this file and the one in root/Links lie beside the bundle folder, not in it, so they
    // must survive the removals.
    const fs::path outside = root / "outside.ptx";
    const fs::path outsideLinks = root / "Links" / (kGuidB + ".xml");
    for (const fs::path& file : {ptx, link, video, outside, outsideLinks}) testsupport::writeFile(file, "x");
    // A read-only transcript file must still be deleted along with its record.
    fs::permissions(ptx, fs::perms::owner_read);

    auto bundle = newBundleIn(folder);
    CPubBundleTranscript inside = transcript(kGuidA, 0, ".\\Transcripts\\" + kGuidA + ".PTX");
    // Two records reach the same outside file by different routes: this one by a full path, the
    // next by a relative path that climbs out of the bundle folder with "..".
    CPubBundleTranscript full = transcript(kGuidB, 0, outside.string(), "FULL");
    CPubBundleTranscript climbing = transcript("c3", 0, ".\\..\\outside.ptx");
    for (CPubBundleTranscript* record : {&inside, &full, &climbing})
        ASSERT_TRUE(bundle->AddTranscript(*record));

    for (const std::string& id : {kGuidA, kGuidB, std::string("c3")})
        EXPECT_TRUE(bundle->RemoveTranscript(CContentId(CContentId::kindTranscript, id)));
    EXPECT_FALSE(fs::exists(ptx));
    EXPECT_FALSE(fs::exists(link));
    EXPECT_FALSE(fs::exists(video));
    EXPECT_TRUE(fs::exists(outside));
    EXPECT_TRUE(fs::exists(outsideLinks));
    EXPECT_TRUE(fs::exists(folder / "bundle.xml"));
}

TEST_F(PubBundleTest, WorkingCopyFolderGoesWithTheBundle) {
    const fs::path folder = testsupport::makeTempDir("working");
    {
        // The inner scope destroys the bundle before the folder is checked, because the working
        // copy is deleted when its bundle goes away.
        auto bundle = newBundleIn(folder);
        bundle->SetWorkingCopy(true);
        CPubBundleTranscript record = transcript(kGuidA, 0);
        ASSERT_TRUE(bundle->AddTranscript(record));
    }
    EXPECT_FALSE(fs::exists(folder));
}

TEST_F(PubBundleTest, FailedSaveIsReported) {
    const fs::path folder = testsupport::makeTempDir("gone");
    // The "missing" subfolder is never created, so the save fails after the record has been taken
    // in. Unlike the refusal of a bundle without a path, this false leaves the bundle dirty and
    // the record retrievable.
    auto bundle = newBundleIn(folder / "missing");
    CPubBundleTranscript record = transcript(kGuidA, 0);
    EXPECT_FALSE(bundle->AddTranscript(record));
    EXPECT_TRUE(bundle->IsDirty());
    CPubBundleTranscript kept;
    EXPECT_TRUE(bundle->GetTranscript(CContentId(0, kGuidA), kept)) << "the change stays in memory";
}

TEST_F(PubBundleTest, EnumeratorsVisitInKeyOrderAndEndWithAnEmptyRecord) {
    auto bundle = newBundleIn(testsupport::makeTempDir("enum"));
    // B is added before A, so getting A first shows that the order comes from the GUID and not
    // from insertion.
    CPubBundleTranscript b = transcript(kGuidB, 0), a = transcript(kGuidA, 0);
    bundle->AddTranscript(b);
    bundle->AddTranscript(a);
    auto& iterator = bundle->GetTranscriptIterator();
    iterator.Reset();
    CPubBundleTranscript out;
    ASSERT_TRUE(iterator.Next(out));
    EXPECT_EQ(kGuidA, out.m_strGUID);
    ASSERT_TRUE(iterator.Next(out));
    EXPECT_EQ(kGuidB, out.m_strGUID);
    // The failing call also clears the record, so a caller cannot mistake the last transcript for
    // another result.
    EXPECT_FALSE(iterator.Next(out));
    EXPECT_TRUE(out.m_strGUID.empty());
}
