// Finding the video file of the source to play: where the previous file was found, the folder
// remembered for the transcript, the root of every searchable drive, and the user's choice.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <optional>

#include "bundle/manager/BundleManager.h"
#include "controllers/core/AppManager.h"
#include "controllers/core/VideoLocationDoc.h"
#include "devkit/VXLogger.h"
#include "foundation/text/LogLocation.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "video/player/FindVideoFileDlg.h"
#include "video/player/HistoricalVideoWnd.h"

namespace {

void LogLocated(const std::string& text, const char* file, int line, const char* function) {
    VXLogPPDebug(WithLogLocation(text, file, line, function).c_str());
}
// A macro rather than a function, so that the file, line and function name logged are those of the
// place that uses it.
#define VIDEO_LOG_LOCATED(text) LogLocated((text), __FILE__, __LINE__, __PRETTY_FUNCTION__)

// Accepts both separators, because paths here come in letter form and in file-system form; npos
// when the path has neither.
std::size_t LastSeparator(const std::string& path) {
    return path.find_last_of("\\/");
}

// The name and extension of a path in either form.
std::string FileNameOf(const std::string& path) {
    const std::size_t at = LastSeparator(path);
    return at == std::string::npos ? path : path.substr(at + 1);
}

// The separator that paths of that form use.
char SeparatorFor(const std::string& path) {
    return CVideoDriveTable::IsLetterPath(path) ? '\\' : '/';
}

}  // namespace

// Gives the next searchable drive after the given one, wrapping past Z. From 25 the first step
// gives (25 + 26 + 1) % 26 = 0, so A and B are skipped and C is tried. The last of the 26 steps is
// the starting drive itself, so a sole valid drive is its own successor.
int CHistoricalVideoWnd::NextValidDrive(int drive) const {
    VXLogPPDebug("int CHistoricalVideoWnd::NextValidDrive(int)");
    for (int step = 1; step <= CVideoDriveTable::kDriveCount; ++step) {
        const int d = ((drive % CVideoDriveTable::kDriveCount) + CVideoDriveTable::kDriveCount + step) %
                      CVideoDriveTable::kDriveCount;
        if (d < 2) continue;  // A and B have no root
        if (m_pDrives->GetType(d) == CVideoDriveTable::kNoRoot) continue;
        if (m_strDrives.find(static_cast<char>('A' + d)) == std::string::npos) continue;
        return d;
    }
    // C is the answer when no drive qualifies, so callers always get a usable letter.
    return 2;
}

// Expects the new source beside the file loaded last: with "d:\depo\tape1.mpg" current, a source
// named "x:\old\tape2.mpg" gives "d:\depo\tape2.mpg". The source's own folder is dropped, and
// before any file was loaded the result is the bare name. Needs m_pDocument set.
bool CHistoricalVideoWnd::GetDesiredVideoFilePath() {
    VXLogPPDebug("BOOL CHistoricalVideoWnd::GetDesiredVideoFilePath()");
    const std::size_t at = LastSeparator(m_strCurrentVideoPath);
    const std::string folder =
        at == std::string::npos ? std::string() : m_strCurrentVideoPath.substr(0, at + 1);
    const CVideoSource& source = m_pDocument->GetVideoSource(m_playingLocation);
    m_strDesiredVideoPath = folder + FileNameOf(source.m_strSource);
    m_strMediaLabel = source.m_strMediaLabel;
    VXLogPPDebugF("Desired video path = %s", m_strDesiredVideoPath.c_str());
    return true;
}

std::string CHistoricalVideoWnd::LocationsPath() const {
    std::string folder = m_strLocationsFolder;
    if (folder.empty()) {
        if (CBundleManager* manager = GetBundleManager()) folder = manager->GetApplicationDataFolder();
        if (folder.empty()) folder = RqxGetAppDataFolder();
    }
    return (std::filesystem::path(folder) / CVideoLocationDoc::kFileName).string();
}

// An unknown answer returns false like an absent file, so the search moves on, but the path is
// kept once, in search order, for FoundAmongTheUnanswered.
bool CHistoricalVideoWnd::Present(const std::string& path) {
    const CVideoDriveTable::Presence presence = m_pDrives->Probe(path);
    if (presence == CVideoDriveTable::Presence::kUnknown &&
        std::find(m_unanswered.begin(), m_unanswered.end(), path) == m_unanswered.end()) {
        VXLogPPDebugF("No answer in time for %s", path.c_str());
        m_unanswered.push_back(path);
    }
    return presence == CVideoDriveTable::Presence::kPresent;
}

bool CHistoricalVideoWnd::FindDesiredVideoFile() {
    VXLogPPDebug("BOOL CHistoricalVideoWnd::FindDesiredVideoFile()");
    // Paths left from an earlier search may name another source's file, so they must not survive
    // into this one.
    m_unanswered.clear();
    m_bAskWhenAnswered = false;
    if (Present(m_strDesiredVideoPath)) return true;

    const std::string name = FileNameOf(m_strDesiredVideoPath);
    const std::string guid = m_pDocument ? m_pDocument->GetContentId().m_strId : std::string();
    CVideoLocationDoc locations(LocationsPath());
    std::string folder = locations.GetLocation(guid);
    if (!folder.empty()) {
        // Trailing separators go before one is added: "e:\depo\" becomes "e:\depo", then
        // "e:\depo\tape1.mpg".
        const char separator = SeparatorFor(folder);
        while (folder.size() > 1 && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
        const std::string path = folder + separator + name;
        if (Present(path)) {
            m_strDesiredVideoPath = path;
            return true;
        }
    }
    // Kept in a member because the dialog may open only later, from ScanningStep.
    m_strFileName = name;

    // The loop ends when the rotation is back at its first drive, so each valid drive is tried
    // once, and a single drive makes one pass.
    const int first = NextValidDrive(0);
    int drive = first;
    do {
        const std::string root = std::string(1, static_cast<char>('a' + drive)) + ":\\";
        if (Present(root + name)) {
            m_strDesiredVideoPath = root + name;
            // Remembering the root lets the next search for this transcript succeed at the
            // remembered folder, before the drives are tried.
            locations.SetLocation(guid, root);
            return true;
        }
        drive = NextValidDrive(drive);
    } while (drive != first);

    // A drive that was only slow may hold the file: scanning asks it again, and the user is
    // asked once every such drive has answered without it.
    if (!m_unanswered.empty()) {
        m_bAskWhenAnswered = true;
        return false;
    }
    return AskUserForVideoFile(locations, guid);
}

// On a choice, remembers the folder for the transcript and makes the chosen file the desired path;
// loading it is left to the caller. On a refusal the desired path is not touched.
bool CHistoricalVideoWnd::AskUserForVideoFile(CVideoLocationDoc& locations, const std::string& guid) {
    FoundFile found;
    // The timer still ticks while the dialog is open; this flag makes ScanningStep return at once,
    // so no second dialog opens and the path does not change underneath.
    m_bAsking = true;
    const bool chosen = m_findFileDialog
                            ? m_findFileDialog(m_strMediaLabel, "C:\\", m_strFileName, found)
                            : RunFindVideoFileDialog(m_strMediaLabel, "C:\\", m_strFileName, found);
    m_bAsking = false;
    if (chosen) {
        locations.SetLocation(guid, found.folder);
        m_strDesiredVideoPath = found.fullPath;
        return true;
    }
    plat::ui::messageBox(kCouldNotFind, {}, plat::msgbox::MB_OK);
    return false;
}

bool CHistoricalVideoWnd::RunFindVideoFileDialog(const std::string& mediaLabel,
                                                 const std::string& initialLocation,
                                                 const std::string& fileName, FoundFile& found) {
    CFindVideoFileDlg dialog(mediaLabel, initialLocation, fileName, nullptr, m_pDrives);
    if (dialog.doModal() != plat::ui::IDOK) return false;
    found.folder = dialog.GetFolder();
    found.fullPath = dialog.GetFullPath();
    return true;
}

// Starts the file only to learn its duration; nextState waits in m_nStateAfterDuration until then.
// Returns false without a player or when an exception is thrown, and by then the current path has
// already changed.
bool CHistoricalVideoWnd::LoadDesiredVideoFile(PlayerState nextState) {
    VXLogPPDebug("BOOL CHistoricalVideoWnd::LoadDesiredVideoFile(PlayerState)");
    try {
        m_strCurrentVideoPath = m_strDesiredVideoPath;
        VXLogPPDebugF("Setting filename=%s to play", m_strCurrentVideoPath.c_str());
        if (!m_pPlayer) return false;
        // The player gets the real file-system path, while the members keep the letter form that
        // the drive search works on.
        m_pPlayer->SetFileName(m_pDrives->ToFileSystemPath(m_strCurrentVideoPath));
        // LocationAt returns a reference into the document, so a copy is passed.
        SetPlayerCurrentPosition(CVideoLocation(LocationAt(m_playingLocation.m_nIndex)));
        // A range whose two ends both carry index 0 is stopped instead of played. It still returns
        // true, so the caller does not begin scanning for a file it already has.
        if (LocationAt(m_nBegin).m_nIndex == 0 && LocationAt(m_nEnd).m_nIndex == 0) {
            VIDEO_LOG_LOCATED("Start=End, No Play");
            OnVideoStop();
            return true;
        }
        VIDEO_LOG_LOCATED("Invoking play to wait for duration event");
        // Both states are set before Play, so a player notification arriving during that call
        // already finds them.
        SetPlayerState(kWaitForDuration);
        m_nStateAfterDuration = nextState;
        m_pPlayer->Play();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// Falls back to scanning when the search, the load or an exception fails the attempt. nextState
// applies only to a file found at once; one found later by scanning is loaded with kPlaying.
void CHistoricalVideoWnd::StartScanningForDesiredVideoFile(PlayerState nextState) {
    VXLogPPDebug("void CHistoricalVideoWnd::StartScanningForDesiredVideoFile(PlayerState)");
    bool loaded = false;
    try {
        loaded = FindDesiredVideoFile() && LoadDesiredVideoFile(nextState);
    } catch (const std::exception&) {
        loaded = false;
    }
    if (loaded) return;
    SetPlayerState(kScanning);
    if (m_pPlayer) m_pPlayer->hide();
    invalidate();
}

// True means a file was found, even if loading it then failed. Absent paths are dropped and
// unknown ones stay for the next tick. As Probe reports a drive silent for over five seconds as
// absent, a hung drive cannot keep the list filled forever.
bool CHistoricalVideoWnd::FoundAmongTheUnanswered() {
    for (auto it = m_unanswered.begin(); it != m_unanswered.end();) {
        switch (m_pDrives->Probe(*it)) {
            case CVideoDriveTable::Presence::kPresent:
                // Copied before the clear, which destroys the string the iterator points to.
                m_strDesiredVideoPath = *it;
                m_unanswered.clear();
                m_bAskWhenAnswered = false;
                LoadDesiredVideoFile(kPlaying);
                return true;
            case CVideoDriveTable::Presence::kAbsent:
                it = m_unanswered.erase(it);
                break;
            case CVideoDriveTable::Presence::kUnknown:
                ++it;
                break;
        }
    }
    return false;
}

void CHistoricalVideoWnd::ScanningStep() {
    // The timer goes on while the dialog is open; the dialog's answer decides.
    if (m_bAsking) return;
    if (FoundAmongTheUnanswered()) return;
    if (m_bAskWhenAnswered && m_unanswered.empty()) {
        // Cleared before asking, so that a refusal is not followed by the same question on the
        // next tick.
        m_bAskWhenAnswered = false;
        const std::string guid = m_pDocument ? m_pDocument->GetContentId().m_strId : std::string();
        CVideoLocationDoc locations(LocationsPath());
        // Scanning resumes from this path if the user chooses nothing.
        const std::string scanned = m_strDesiredVideoPath;
        if (AskUserForVideoFile(locations, guid)) {
            LoadDesiredVideoFile(kPlaying);
            return;
        }
        m_strDesiredVideoPath = scanned;
    }
    // A drive that does not answer in time is noted by Present, so the rotation moves on and the
    // path is still asked again.
    if (Present(m_strDesiredVideoPath)) {
        LoadDesiredVideoFile(kPlaying);
        return;
    }
    int drive = CVideoDriveTable::DriveOf(m_strDesiredVideoPath);
    // A path that starts with no letter, such as "/mnt/a/tape1.mpg", counts as Z, so the rotation
    // begins at C.
    if (drive < 0) drive = 25;
    const char letter = static_cast<char>('a' + NextValidDrive(drive));
    if (CVideoDriveTable::IsLetterPath(m_strDesiredVideoPath)) {
        // Only the letter changes: "d:\depo\tape1.mpg" becomes "e:\depo\tape1.mpg" if E is the
        // next valid drive, and the next tick probes it. The same folder is thus looked for on
        // each drive in turn.
        m_strDesiredVideoPath[0] = letter;
    } else {
        // A folder of this machine outside the drives: go on with the drives' roots.
        m_strDesiredVideoPath = std::string(1, letter) + ":\\" + FileNameOf(m_strDesiredVideoPath);
    }
}
