#pragma once
#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <string>

// The drive letters under which the player window looks for video files. Paths in the
// synchronisation and in the player keep their letter form ("d:\depo\tape1.mpg"); a letter maps
// to a root folder of this machine and a drive type. C is the user's home folder; D onward are
// the mount points of removable and other disks.
class CVideoDriveTable {
public:
    // Drive types (the system's values).
    enum DriveType : int {
        kUnknown = 0,
        kNoRoot = 1,  // no such drive
        kRemovable = 2,
        kFixed = 3,
        kCdRom = 5,
        kRamDisk = 6,
    };
    static constexpr int kDriveCount = 26;

    CVideoDriveTable();
    virtual ~CVideoDriveTable();
    CVideoDriveTable(const CVideoDriveTable&);
    CVideoDriveTable& operator=(const CVideoDriveTable&);

    // C is the home folder; D onward the mount points below /media/$USER, /run/media/$USER and
    // /mnt in sorted order, typed from the mount table.
    static CVideoDriveTable FromSystem();
    // The type of a file system as the mount table names it.
    static DriveType TypeOfFileSystem(const std::string& fsType);

    // Sets a drive (0 = A). A root that must stay mounted counts as missing once it is not a
    // mount point any more.
    void Set(int drive, const std::string& root, DriveType type, bool mustBeMounted = false);
    int GetType(int drive) const;
    const std::string& GetRoot(int drive) const;

    // The drive number of a path's first character (A or a is 0), or -1 when it is no letter.
    static int DriveOf(const std::string& path);
    // Whether the path has the letter form "X:" followed by anything.
    static bool IsLetterPath(const std::string& path);
    // A letter path's file-system path (the letter's root plus the rest, '\' turned into '/');
    // any other path is returned as it is. Empty for a letter without a root.
    std::string ToFileSystemPath(const std::string& path) const;
    // A file-system path under one of the roots in letter form (the longest root wins); other
    // paths as they are.
    std::string ToLetterPath(const std::string& path) const;

    // What a probe of a path found: the file is there, it is not, or the drive did not answer in
    // time. A drive that has not answered for long counts as gone.
    enum class Presence { kAbsent, kPresent, kUnknown };
    // Whether a regular file exists at the path (letter form or not). A probe that does not answer
    // within the probe wait (a slow or hung drive) is unknown: the user-interface thread never
    // waits long. Its answer, when it comes, is kept for the next probe of the path; while it is
    // outstanding, further probes of that drive are unknown at once, and once it has been out
    // for several seconds the drive counts as gone (absent). A root that is no longer mounted is
    // absent.
    virtual Presence Probe(const std::string& path) const;
    bool FileExists(const std::string& path) const { return Probe(path) == Presence::kPresent; }
    // How long Probe waits for an answer (150 ms unless set; tests whose verdict is
    // not about a hung drive set it out of the way of a loaded machine).
    void SetProbeWait(std::chrono::milliseconds wait) { m_probeWait = wait; }
    // Tests that run the whole program: the probe wait of the tables made from now on.
    static void SetDefaultProbeWaitForTesting(std::chrono::milliseconds wait);
    // Tests of a slow drive: run on the probe's thread before each look at the disk (none when
    // empty).
    static void SetProbeDelayForTesting(std::function<void(const std::string& path)> delay);

private:
    struct Drive {
        std::string root;
        int type = kNoRoot;
        bool mustBeMounted = false;
    };
    std::array<Drive, kDriveCount> m_drives;
    std::chrono::milliseconds m_probeWait;
};
