/*
 * Checks how CVideoDriveTable maps drive letters to folders and probes files through them. Drives
 * are numbered from A = 0, so 2 is C and 4 is E. The probe tests use real temporary folders;
 * SlowProbe holds back one path so that the answers for a slow and for a hanging drive can be
 * seen. The last test reads the table of the running system.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "tools/testsupport/TestEnvironment.h"
#include "video/player/VideoDriveTable.h"
#include "video/tests/SlowProbe.h"

namespace {

// The type follows from the file system's name alone: vfat, exfat and ntfs count as removable,
// while nfs counts as fixed like ext4.
TEST(VideoDriveTable, FileSystemTypesGiveDriveTypes) {
    struct Case {
        const char* fs;
        CVideoDriveTable::DriveType type;
    };
    for (const Case& c :
         {Case{"iso9660", CVideoDriveTable::kCdRom}, Case{"udf", CVideoDriveTable::kCdRom},
          Case{"tmpfs", CVideoDriveTable::kRamDisk}, Case{"vfat", CVideoDriveTable::kRemovable},
          Case{"exfat", CVideoDriveTable::kRemovable}, Case{"ntfs", CVideoDriveTable::kRemovable},
          Case{"ext4", CVideoDriveTable::kFixed}, Case{"nfs", CVideoDriveTable::kFixed}})
        EXPECT_EQ(CVideoDriveTable::TypeOfFileSystem(c.fs), c.type) << c.fs;
}

// The letter's case does not matter on the way in, and the way back gives a lower-case letter. A
// root may end in a slash or not: both forms join with a single one. A path that begins with a
// slash has no drive and passes through unchanged.
TEST(VideoDriveTable, LetterPathsMeetTheFileSystemThroughTheirRoot) {
    CVideoDriveTable table;
    table.Set(2, "/home/u", CVideoDriveTable::kFixed);
    table.Set(4, "/media/u/DISC/", CVideoDriveTable::kCdRom);
    EXPECT_EQ(table.ToFileSystemPath("c:\\Depo\\a.mpg"), "/home/u/Depo/a.mpg");
    EXPECT_EQ(table.ToFileSystemPath("E:\\a.mpg"), "/media/u/DISC/a.mpg");
    EXPECT_EQ(table.ToFileSystemPath("d:\\a.mpg"), "") << "a letter without a root";
    EXPECT_EQ(table.ToFileSystemPath("/srv/a.mpg"), "/srv/a.mpg");
    EXPECT_EQ(table.ToLetterPath("/home/u/Depo/a.mpg"), "c:\\Depo\\a.mpg");
    // "/home/u" is a prefix of this text too, but a root matches whole folder names only.
    EXPECT_EQ(table.ToLetterPath("/home/user2/a.mpg"), "/home/user2/a.mpg") << "not under /home/u";
    EXPECT_EQ(table.GetType(3), CVideoDriveTable::kNoRoot);
    EXPECT_EQ(CVideoDriveTable::DriveOf("Q:\\"), 16);
    EXPECT_EQ(CVideoDriveTable::DriveOf("/x"), -1);
}

TEST(VideoDriveTable, ARootNoLongerMountedCountsAsMissing) {
    const auto folder = testsupport::makeTempDir("disc");
    testsupport::writeFile(folder / "a.mpg", "video");
    CVideoDriveTable table;
    // D and E share one folder. The last argument asks that D's root be a mount point, which a
    // temporary folder is not, so the same file is missing on D and present on E.
    table.Set(3, folder.string(), CVideoDriveTable::kCdRom, true);
    table.Set(4, folder.string(), CVideoDriveTable::kFixed);
    table.SetProbeWait(testsupport::kHangBound);  // the folder answers; the machine may be loaded
    EXPECT_FALSE(table.FileExists("d:\\a.mpg")) << "the folder is no mount point";
    EXPECT_TRUE(table.FileExists("e:\\a.mpg"));
    EXPECT_FALSE(table.FileExists("e:\\b.mpg"));
    EXPECT_FALSE(table.FileExists("e:\\")) << "a folder is no file";
    // Names are Windows-1252; the file's name on disk is UTF-8.
    testsupport::writeFile(folder / "d\u00e9position.mpg", "video");
    // The hex escape ends before "p", which is no hex digit; a name going on with a letter from a
    // to f would need a split literal. The next check shows that a plain path is converted as well
    // as a letter path.
    EXPECT_TRUE(table.FileExists("e:\\d\xe9position.mpg"));
    EXPECT_TRUE(table.FileExists(folder.string() + "/d\xe9position.mpg"));
}

// A drive slower than the probe wait: the probe is unknown, not absent; the drive is not probed
// again while it has not answered; its answer, once there, is the next probe's.
TEST(VideoDriveTable, ASlowProbeIsUnknownAndItsAnswerComesToTheNextProbe) {
    using Presence = CVideoDriveTable::Presence;
    const auto folder = testsupport::makeTempDir("slow");
    testsupport::writeFile(folder / "a.mpg", "video");
    CVideoDriveTable table;
    table.Set(4, folder.string(), CVideoDriveTable::kFixed);
    // So short a wait lets Probe return while the held thread is still blocked.
    table.SetProbeWait(std::chrono::milliseconds(1));
    for (const auto& [name, answer] :
         {std::pair{"a.mpg", Presence::kPresent}, std::pair{"b.mpg", Presence::kAbsent}}) {
        SCOPED_TRACE(name);
        const std::string path = std::string("e:\\") + name;
        // Takes the path on disk, since the table has turned the letter into its root by the time
        // it probes. Each round needs its own object, because a release cannot be taken back.
        videotest::SlowProbe slow((folder / name).string());
        EXPECT_EQ(table.Probe(path), Presence::kUnknown);
        EXPECT_EQ(table.Probe("e:\\c.mpg"), Presence::kUnknown) << "the drive has not answered yet";
        // FileExists has no third answer: unknown comes out as false, so a caller that must tell
        // slow from missing has to use Probe.
        EXPECT_FALSE(table.FileExists(path));
        slow.Release();
        Presence late = Presence::kUnknown;
        // The probe thread needs some time after the release, so the first calls may still give
        // unknown. The answer is kept from the call that got it.
        EXPECT_TRUE(testsupport::waitUntil([&] {
            late = table.Probe(path);
            return late != Presence::kUnknown;
        }));
        EXPECT_EQ(late, answer);
    }
}

// A drive that has not answered for seconds hangs: it counts as gone, and its probe thread is
// not joined by another.
TEST(VideoDriveTable, ADriveThatHangsCountsAsGone) {
    using Presence = CVideoDriveTable::Presence;
    const auto folder = testsupport::makeTempDir("hung");
    testsupport::writeFile(folder / "a.mpg", "video");
    CVideoDriveTable table;
    table.Set(4, folder.string(), CVideoDriveTable::kFixed);
    table.SetProbeWait(std::chrono::milliseconds(1));
    // Declared after the table and so destroyed before it: the blocked probe is let go while the
    // table still exists.
    videotest::SlowProbe hung((folder / "a.mpg").string());
    EXPECT_EQ(table.Probe("e:\\a.mpg"), Presence::kUnknown);
    // The held path is not released before the test ends, so this answer has to come while the
    // drive is still blocked.
    EXPECT_TRUE(testsupport::waitUntil([&] { return table.Probe("e:\\b.mpg") == Presence::kAbsent; }));
}

// A, drive 0, has no root here.
TEST(VideoDriveTable, CIsTheHomeFolder) {
    const CVideoDriveTable table = CVideoDriveTable::FromSystem();
    EXPECT_EQ(table.GetRoot(2), std::getenv("HOME"));
    EXPECT_EQ(table.GetType(2), CVideoDriveTable::kFixed);
    EXPECT_EQ(table.GetType(0), CVideoDriveTable::kNoRoot);
}

}  // namespace
