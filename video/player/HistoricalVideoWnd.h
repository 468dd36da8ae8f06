#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/events/EventConsumer.h"
#include "foundation/events/EventProducer.h"
#include "platform/ui/Window.h"
#include "platform/ui/frame/ToolBar.h"
#include "video/document/HistoricalVideoDocument.h"
#include "video/player/VideoDriveTable.h"
#include "video/player/WmpWrapper.h"

// Commands of the player's bars, handled by the player window.
enum : int {
    ID_VIDEO_PLAY = 32940,
    ID_VIDEO_PAUSE = 32941,
    ID_VIDEO_STOP = 32942,
    ID_VIDEO_UNMUTED_ICON = 32943,
    ID_VIDEO_FULLSCREEN = 32944,
    ID_VIDEO_CLOSE = 32945,
    ID_VIDEO_MUTE = 32950,
    ID_VIDEO_POSITION = 33032,
    ID_VIDEO_VOLUME = 33033,
};

// Plays a transcript's video in step with the transcript: finds the video file of a range's
// first synchronised line, seeks there and plays, watches the player every 79 ms, tells the
// transcript each newly reached line (17300/37, message 4), rolls over to the recording's next
// file and stops at the end of the range.
//
// The window holds the playing range as indexes into the document (-1 for none), never as
// references, so that reopening the document for another transcript leaves nothing dangling.
class CVideoLocationDoc;

class CHistoricalVideoWnd : public plat::ui::Window,
                            public IWmpClient,
                            public CEventConsumer,
                            public CEventProducer {
public:
    enum PlayerState : int {
        kIdle = 0,
        kScanning = 1,
        kWaitForDuration = 2,
        kChangePending = 3,
        kPlaying = 4,
        kPaused = 5,
        kStopped = 7,
    };
    static constexpr int kTimerId = 1;
    static constexpr int kTimerInterval = 79;
    static constexpr int kWindowId = 59649;
    static constexpr int kPlayerId = 101;

    // Makes the player adapter as a child of the window, reporting to the client.
    using PlayerFactory =
        std::function<std::unique_ptr<CWmpWrapper>(plat::ui::Window* parent, IWmpClient* client)>;
    // The folder dialog of the file search: answers the full path chosen, or nothing.
    struct FoundFile {
        std::string folder;
        std::string fullPath;
    };
    using FindFileDialog =
        std::function<bool(const std::string& mediaLabel, const std::string& initialLocation,
                           const std::string& fileName, FoundFile& found)>;

    // The drive table is made from the system unless one is given; the player is the platform's
    // media player unless a factory is given.
    explicit CHistoricalVideoWnd(CHistoricalVideoDocument* document,
                                 std::shared_ptr<CVideoDriveTable> drives = {},
                                 PlayerFactory playerFactory = {});
    ~CHistoricalVideoWnd() override;

    const char* GetRegistryName() override { return "CHistoricalVideoWnd"; }

    bool Create(plat::ui::Window* parent, int id);
    void Play(int startPage, int startLine, int startOffset, int endPage, int endLine, int endOffset);
    void OnVideoLocationChanged(const CVideoLocation& location, PlayerState nextState);
    // The document was opened again: the range and the current location no longer apply.
    void OnDocumentReopened();

    void CheckForNextVideo();
    void ProcessVideoStop();
    void SetVideoDataOptions();
    long GetPlayerCurrentPosition();
    long GetPlayerSourceDuration();
    void SetPlayerCurrentPosition(const CVideoLocation& location);
    const CVideoLocation& FindNextVideoLocation(const CVideoLocation& location, long playerPosition);
    std::string GetVideoFilePath() const { return m_strDesiredVideoPath; }

    // Finding the video file.
    bool GetDesiredVideoFilePath();
    bool FindDesiredVideoFile();
    bool LoadDesiredVideoFile(PlayerState nextState);
    void StartScanningForDesiredVideoFile(PlayerState nextState);
    int NextValidDrive(int drive) const;

    // One timer tick (timer 1 calls it every 79 ms; tests call it directly).
    void OnTimer(int id);

    // Commands.
    void OnVideoPlay();
    void OnVideoPause();
    void OnVideoStop();
    void OnVideoMute();
    void OnVideoFullscreen();
    // The sliders' notifications; the bars tell the window which controls are its sliders.
    void SetSliders(const plat::ui::ToolControl& volume, const plat::ui::ToolControl& position);
    int OnVideoVolume();
    int OnVideoPosition();

    // IWmpClient.
    void PlayStateChanged(long state) override;
    void DurationRead(double seconds) override;
    void ErrorDetected(long code, const std::string& description) override;

    void OnEvent(CKvoEvent* event) override;

    // The dialog of the file search (the find-video-file dialog by default).
    void SetFindFileDialog(FindFileDialog dialog) { m_findFileDialog = std::move(dialog); }
    // The folder of "VideoLocations.xml" (the application-data folder by default).
    void SetVideoLocationsFolder(const std::string& folder) { m_strLocationsFolder = folder; }

    // State, for the pane and for tests.
    PlayerState GetPlayerState() const { return m_nPlayerState; }
    PlayerState GetStateAfterDuration() const { return m_nStateAfterDuration; }
    PlayerState GetRequestedState() const { return m_nRequestedState; }
    long GetBeginIndex() const { return m_nBegin; }
    long GetEndIndex() const { return m_nEnd; }
    long GetCurrentIndex() const { return m_nCurrent; }
    const CVideoLocation& GetPlayingLocation() const { return m_playingLocation; }
    const std::string& GetErrorMessage() const { return m_strErrorMessage; }
    const std::string& GetCurrentVideoPath() const { return m_strCurrentVideoPath; }
    const std::string& GetMediaLabel() const { return m_strMediaLabel; }
    const std::string& GetFileName() const { return m_strFileName; }
    int GetHiliteLines() const { return m_nHiliteLines; }
    const std::string& GetDrives() const { return m_strDrives; }
    bool IsStopRequested() const { return m_bStopRequested; }
    CWmpWrapper* GetPlayer() const { return m_pPlayer.get(); }
    const CVideoDriveTable& GetDriveTable() const { return *m_pDrives; }
    // The disk prompt's text for the playing location's source.
    std::string GetDiskPrompt();

    static constexpr const char* kErrorDriveOpen =
        "Windows Media Player has reported an error. Please make sure that the drive is closed. The video "
        "player "
        "will now close.";
    static constexpr const char* kErrorFileMoved =
        "Windows Media Player has reported an error. Please make sure the video has not been moved or "
        "deleted. "
        "The video player will now close.";
    static constexpr const char* kCouldNotFind = "Could not find the video file.";

protected:
    void onPaint(plat::gfx::DC& dc) override;
    void onTimer(int id) override;
    void onDestroy() override;
    void onSize(int width, int height) override;

private:
    void SetPlayerState(PlayerState state);
    // The document's location at an index; the null location for -1.
    CVideoLocation& LocationAt(long index);
    const CVideoLocation& Current() { return LocationAt(m_nCurrent); }
    void FireLocationChange(int hilites, int page, int line, int offset);
    // The transcript the events are about: its id text with no kind, so that only the windows
    // of that transcript follow (they compare the text when the kind is none).
    CContentId EventContentId() const;
    void ScanningStep();
    // Whether the file is at the path; a path whose drive did not answer in time is noted in
    // m_unanswered, to be probed again while scanning.
    bool Present(const std::string& path);
    // The unanswered paths probed again: true when one of them holds the file (it is loaded).
    bool FoundAmongTheUnanswered();
    // The find-video-file dialog for the file name member; true when the user chose a file.
    bool AskUserForVideoFile(CVideoLocationDoc& locations, const std::string& guid);
    bool RunFindVideoFileDialog(const std::string& mediaLabel, const std::string& initialLocation,
                                const std::string& fileName, FoundFile& found);
    void RegisterCommands();
    std::string LocationsPath() const;
    void RememberFolder(const std::string& folder);

    CHistoricalVideoDocument* m_pDocument;
    std::shared_ptr<CVideoDriveTable> m_pDrives;
    PlayerFactory m_playerFactory;
    FindFileDialog m_findFileDialog;
    std::string m_strLocationsFolder;
    std::unique_ptr<CWmpWrapper> m_pPlayer;

    PlayerState m_nPlayerState = kIdle;
    PlayerState m_nStateAfterDuration = kIdle;
    PlayerState m_nRequestedState = kIdle;
    long m_nBegin = -1;
    long m_nEnd = -1;
    long m_nCurrent = -1;
    CVideoLocation m_playingLocation;
    CVideoLocation m_nullLocation;
    std::string m_strErrorMessage;
    std::string m_strErrorReason;  // the player's description of that error
    int m_nHiliteLines = 0;
    std::string m_strDrives = "CDEFGHIJKLMNOPQRSTUVWXYZ";
    int m_nContextMenu = 0;
    std::string m_strCurrentVideoPath;
    std::string m_strMediaLabel;
    std::string m_strFileName;
    std::string m_strDesiredVideoPath;
    // Paths of the search whose drive did not answer in time, in the search's order.
    std::vector<std::string> m_unanswered;
    // The search left the user's choice until the unanswered paths answer; the dialog is open.
    bool m_bAskWhenAnswered = false;
    bool m_bAsking = false;
    int m_nElapsed = 0;
    bool m_bRangeChanged = false;
    bool m_bStopRequested = false;
    plat::ui::ToolControl m_volumeSlider;
    plat::ui::ToolControl m_positionSlider;
};
