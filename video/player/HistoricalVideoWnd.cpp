/*
 * Plays a recording that can span several source files and keeps the player in step with the
 * document's list of video locations. Play sets a range of location indexes, and OnTimer polls the
 * player, turns its position in milliseconds into a location and reports each new one through
 * OnVideoLocationChanged, which also starts the search for a file when the source changes.
 * Commands, timer ticks and player callbacks all work on m_nPlayerState, so each of them checks or
 * sets it before acting. Slow changes are split up: a callback notes what is wanted, and a later
 * tick carries it out when the player is no longer busy.
 */
#include "video/player/HistoricalVideoWnd.h"

#include <cmath>
#include <cstdio>
#include <exception>

#include "controllers/core/OptionsController.h"
#include "devkit/VXLogger.h"
#include "foundation/text/LogLocation.h"
#include "platform/gfx/Color.h"
#include "platform/gfx/DC.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "platform/ui/window/Idle.h"
#include "video/VideoServices.h"

namespace ui = plat::ui;
namespace gfx = plat::gfx;

namespace {

void LogLocated(const std::string& text, const char* file, int line, const char* function) {
    VXLogPPDebug(WithLogLocation(text, file, line, function).c_str());
}
// A macro, so that file, line and function are those of the place that logs and not those of
// LogLocated.
#define VIDEO_LOG_LOCATED(text) LogLocated((text), __FILE__, __LINE__, __PRETTY_FUNCTION__)

constexpr unsigned kIconExclamation = 0x30;

}  // namespace

CHistoricalVideoWnd::CHistoricalVideoWnd(CHistoricalVideoDocument* document,
                                         std::shared_ptr<CVideoDriveTable> drives,
                                         PlayerFactory playerFactory)
    : m_pDocument(document),
      m_pDrives(drives ? std::move(drives)
                       : std::make_shared<CVideoDriveTable>(CVideoDriveTable::FromSystem())),
      m_playerFactory(std::move(playerFactory)) {
    VXLogPPDebug("CHistoricalVideoWnd::CHistoricalVideoWnd(CHistoricalVideoDocument*)");
    VIDEO_LOG_LOCATED("Passed assert-a");
    // There is no player yet, so this call only fills the option fields; Create calls it again to
    // pass mute and volume on to the player.
    SetVideoDataOptions();
    m_strCurrentVideoPath = "?:\\";
    // The question mark is replaced by a drive letter counted from a: a result of 2 from
    // NextValidDrive gives c:\.
    m_strCurrentVideoPath[0] = static_cast<char>('a' + NextValidDrive(0));
    RegisterCommands();
}

CHistoricalVideoWnd::~CHistoricalVideoWnd() {
    VXLogPPDebug("CHistoricalVideoWnd::~CHistoricalVideoWnd()");
    // Called here because, once this destructor has ended, a virtual call no longer reaches this
    // class's onDestroy.
    destroy();
}

bool CHistoricalVideoWnd::Create(ui::Window* parent, int /*id*/) {
    VXLogPPDebug("bool CHistoricalVideoWnd::Create(CWnd*, UINT)");
    CVideoDataOptions* options = RqxGetVideoDataOpts();
    // Without any options the pane counts as visible.
    const bool visible = options == nullptr || options->m_bShowVideoPane;
    if (!setParent(parent) || !create(ui::WindowKind::Child, gfx::Rect{}, "CHistoricalVideoWnd")) {
        VIDEO_LOG_LOCATED("Unable to create CHistoricalVideoWnd");
        return false;
    }
    if (visible) {
        show();
    } else {
        hide();
    }
    // A factory passed to the constructor takes precedence over the Windows Media Player control.
    // Both get this object as parent and as receiver of the player's events.
    if (m_playerFactory) {
        m_pPlayer = m_playerFactory(this, this);
    } else {
        m_pPlayer = CreateWmpPlayer("MediaPlayer", gfx::Rect{}, this, kPlayerId, this, gfx::rgb(0, 0, 0));
    }
    if (!m_pPlayer) {
        VIDEO_LOG_LOCATED("Unable to create CWmpWrapper");
        return false;
    }
    m_pPlayer->SetAutoRewind(false);
    m_pPlayer->ShowControls(false);
    m_pPlayer->SetEnableContextMenu(m_nContextMenu != 0);
    // Repeated now that m_pPlayer exists. The timer and the subscription follow only after this,
    // so the first tick and the first options event find a player that is set up.
    SetVideoDataOptions();
    setTimer(kTimerId, kTimerInterval);
    Subscribe(COptionsControllerEvent::kCategory, COptionsControllerEvent::kCode);
    FireLocationChange(0, 0, 0, 0);
    return true;
}

void CHistoricalVideoWnd::onDestroy() {
    VXLogPPDebug("void CHistoricalVideoWnd::OnDestroy()");
    // Sent while the document and the window are still there; zero highlighted lines tells
    // listeners that no place is being played. The timer goes before the player, so no tick falls
    // between the player's destruction and the reset of the pointer.
    FireLocationChange(0, 0, 0, 0);
    killTimer(kTimerId);
    if (m_pPlayer) {
        m_pPlayer->destroy();
        m_pPlayer.reset();
    }
    ui::Window::onDestroy();
}

void CHistoricalVideoWnd::onSize(int width, int height) {
    // A size that arrives before Create has made the player is ignored.
    if (m_pPlayer) m_pPlayer->MovePlayer(0, 0, width, height, true);
}

CContentId CHistoricalVideoWnd::EventContentId() const {
    return CContentId(CContentId::kindNone,
                      m_pDocument ? m_pDocument->GetContentId().m_strId : std::string());
}

void CHistoricalVideoWnd::FireLocationChange(int hilites, int page, int line, int offset) {
    CTzHistoricalVideoLocationChangeEvent event(hilites, page, line, offset, EventContentId());
    Fire(&event);
    // The position bar's slider shows the new place.
    ui::requestIdlePass();
}

// Gives a reference into the document or, for a negative index or without a document, to
// m_nullLocation, which is reset on each such call. Callers that keep a location across further
// calls therefore copy it, since two null results are the same object. An index past the end is
// not checked here but handed to the document.
CVideoLocation& CHistoricalVideoWnd::LocationAt(long index) {
    if (index < 0 || m_pDocument == nullptr) {
        m_nullLocation = CVideoLocation();
        return m_nullLocation;
    }
    return m_pDocument->GetVideoLocationByOffset(index);
}

void CHistoricalVideoWnd::SetPlayerState(PlayerState state) {
    VXLogPPDebugF("Setting player current state to %d", static_cast<int>(state));
    m_nPlayerState = state;
    // The bars' buttons follow the state: the player changes it on its own, without the input
    // after which the bars are brought up to date.
    ui::requestIdlePass();
}

void CHistoricalVideoWnd::OnDocumentReopened() {
    // The indexes belong to the former list of locations. With -1, LocationAt answers with the
    // null location until Play sets a new range.
    m_nBegin = m_nEnd = m_nCurrent = -1;
}

// Sets the range to play and moves to its beginning. A page of -1 at both ends asks for the whole
// recording; the character offsets are not used. Nothing happens while the video pane is switched
// off in the options.
void CHistoricalVideoWnd::Play(int startPage, int startLine, int /*startOffset*/, int endPage, int endLine,
                               int /*endOffset*/) {
    VXLogPPDebug("void CHistoricalVideoWnd::Play(long, long, long, long, long, long)");
    if (CVideoDataOptions* options = RqxGetVideoDataOpts(); options != nullptr && !options->m_bShowVideoPane)
        return;
    if (m_pDocument == nullptr) return;
    // Comes first because it overwrites m_playingLocation with the current location, which has to
    // happen before the new beginning is stored there.
    OnVideoPause();
    PlayerState next = kPlaying;
    if (startPage == -1 && endPage == -1) {
        m_nBegin = m_pDocument->GetFirstVideoLocation().m_nIndex;
        m_nEnd = m_pDocument->GetLastVideoLocation().m_nIndex;
    } else {
        m_nBegin = m_pDocument->GetVideoLocation(startPage, startLine, 0).m_nIndex;
        m_nEnd = m_pDocument->GetVideoLocation(endPage, endLine, 0).m_nIndex;
        // Copies, so that the second LocationAt call cannot change the first result when both fall
        // back to m_nullLocation.
        const CVideoLocation begin = LocationAt(m_nBegin);
        const CVideoLocation end = LocationAt(m_nEnd);
        // The asked pages lie wholly outside the locations found for them, so the beginning is
        // shown but nothing is to be played.
        if (startPage > end.m_nPage || endPage < begin.m_nPage) {
            next = kStopped;
        } else if (end.m_nPage == endPage) {
            // m_nEnd is exclusive. If the last wanted location has index 59, the end becomes the
            // one after it, 60, so that 59 itself is still played.
            m_nEnd = m_pDocument->GetNextVideoLocation(end).m_nIndex;
        } else {
            // An empty range on purpose: with begin and end both 40, OnVideoLocationChanged finds
            // 40 >= 40 and moves the end to the recording's last location.
            m_nEnd = m_nBegin;
        }
    }
    m_bRangeChanged = true;
    m_nCurrent = -1;
    m_playingLocation = LocationAt(m_nBegin);
    OnVideoLocationChanged(LocationAt(m_nBegin), next);
}

// Makes a location the playing one, widens the range if needed, looks for another file if the
// source differs, and tells the listeners. It does not seek within the same file; callers that
// need that call SetPlayerCurrentPosition afterwards. nextState matters only for a change of
// source, where it is handed to the scan.
void CHistoricalVideoWnd::OnVideoLocationChanged(const CVideoLocation& location, PlayerState nextState) {
    VXLogPPDebug("void CHistoricalVideoWnd::OnVideoLocationChanged(CVideoLocation&, PlayerState)");
    // Copied first, since the argument can be a reference from LocationAt, and LocationAt is
    // called again below.
    m_playingLocation = CVideoLocation(location);
    // The range is half open: with begin 40 and end 60, locations 40 to 59 are inside. A move to
    // 75 sets the end to the last location, and the flag makes the position slider take its limits
    // anew at its next update.
    if (m_playingLocation.m_nIndex < LocationAt(m_nBegin).m_nIndex ||
        m_playingLocation.m_nIndex >= LocationAt(m_nEnd).m_nIndex) {
        VIDEO_LOG_LOCATED("Requested location outside of current begin/end - opening range to entire video");
        m_nEnd = m_pDocument ? m_pDocument->GetLastVideoLocation().m_nIndex : -1;
        m_bRangeChanged = true;
    }
    const int currentSource = Current().m_nSourceIndex;
    if (m_playingLocation.m_nSourceIndex != currentSource) {
        VXLogPPDebugF("Source index %d changed to %d. Finding source video file.", currentSource,
                      m_playingLocation.m_nSourceIndex);
        GetDesiredVideoFilePath();
        StartScanningForDesiredVideoFile(nextState);
    }
    VXLogPPDebugF("Sending video location change event: hilites %d, page %d, line %d", m_nHiliteLines,
                  m_playingLocation.m_nPage, m_playingLocation.m_nLine);
    FireLocationChange(m_nHiliteLines, m_playingLocation.m_nPage, m_playingLocation.m_nLine + 1,
                       m_playingLocation.m_nOffset);
}

void CHistoricalVideoWnd::onTimer(int id) {
    OnTimer(id);
}

// Each tick does one kind of work, in a fixed order: show a stored error, go on scanning, carry
// out a pending state change, then follow the playback. The later steps need a player that is not
// busy, so a busy one just makes them wait for the next tick.
void CHistoricalVideoWnd::OnTimer(int id) {
    if (id != kTimerId) {
        VXLogPPDebugF("Unexepected Timer ID = %d", id);
        return;
    }
    if (!m_strErrorMessage.empty()) {
        // Stopped before the box opens, as a further tick would still find the message set and
        // open a second box.
        killTimer(kTimerId);
        // The player's own words say why, below the advice.
        const std::string text =
            m_strErrorReason.empty() ? m_strErrorMessage : m_strErrorMessage + "\n\n" + m_strErrorReason;
        ui::messageBox(text, {}, plat::msgbox::MB_OK | kIconExclamation);
        // The close event destroys this window's pane: nothing of this object is touched after it.
        CTzHistoricalVideoCloseEvent event;
        Fire(&event);
        return;
    }
    if (m_nPlayerState == kScanning) {
        ScanningStep();
        return;
    }
    if (!m_pPlayer || m_pPlayer->IsBusy()) return;
    // Ends the detour begun by OnVideoPause on a stopped player: Play, kWaitForDuration,
    // DurationRead, kChangePending, and here Pause, a seek to the start of the playing location
    // and at last kPaused.
    if (m_nPlayerState == kChangePending) {
        VIDEO_LOG_LOCATED("ChangeState requested");
        if (m_nRequestedState == kStopped) {
            VIDEO_LOG_LOCATED("ChangeState to Stop");
            m_pPlayer->Stop();
        } else if (m_nRequestedState == kPaused) {
            VIDEO_LOG_LOCATED("ChangeState to Pause");
            m_pPlayer->Pause();
        }
        SetPlayerCurrentPosition(LocationAt(m_playingLocation.m_nIndex));
        SetPlayerState(m_nRequestedState);
    }
    m_nElapsed += kTimerInterval;
    if (m_nPlayerState == kWaitForDuration) return;
    if (m_nElapsed < kTimerInterval) return;
    m_nElapsed = 0;
    if (m_nPlayerState != kPlaying) return;

    const long pos = GetPlayerCurrentPosition();
    const long dur = GetPlayerSourceDuration();
    VXLogPPDebugF("Current Player position=%lu, Last saved Player postion=%lu",
                  static_cast<unsigned long>(pos), static_cast<unsigned long>(m_playingLocation.m_nPosition));
    // m_nPosition of the playing location holds the player's position as last seen, not the place
    // where the location begins. If it has not moved and the player is stopped, the file has run
    // out; if it has not moved for another reason, there is nothing to report.
    if (pos == m_playingLocation.m_nPosition) {
        if (m_pPlayer->IsStopped()) {
            VIDEO_LOG_LOCATED("Media player is Stopped - Checking for next video source");
            CheckForNextVideo();
        } else if (!m_pPlayer->IsBusy() && m_pPlayer->IsPlaying()) {
            VXLogPPDebugF("Player not advancing, pos=%lu", static_cast<unsigned long>(pos));
        }
        return;
    }
    VIDEO_LOG_LOCATED("Media player postion has changed");
    // A reference, so that a duration read from the player is kept in the document; -1 marks one
    // not yet known.
    CVideoSource& source = m_pDocument->GetVideoSource(m_playingLocation);
    if (source.m_nDuration == -1) source.m_nDuration = static_cast<int>(dur);
    // The larger value is taken, so a recorded duration that is too short does not end the file
    // early: with 58000 recorded and 60000 from the player, position 59000 still counts as
    // playing. At 60000 the next source is due.
    const long srcdur = std::max<long>(source.m_nDuration, dur);
    VXLogPPDebugF("Player duration=%lu, Video source duration=%lu", static_cast<unsigned long>(dur),
                  static_cast<unsigned long>(srcdur));
    if (pos < srcdur && pos < dur) {
        VIDEO_LOG_LOCATED("Media player position is less than current durations");
        // Copied, because the calls below change the state that the returned reference may depend
        // on.
        const CVideoLocation next = FindNextVideoLocation(Current(), pos);
        if (next.m_nIndex == Current().m_nIndex) {
            VIDEO_LOG_LOCATED("Playing video location has NOT CHANGED");
            m_playingLocation.m_nPosition = static_cast<int>(pos);
        } else {
            VXLogPPDebugF("Current video location has changed: index %d, media position %d", next.m_nIndex,
                          next.m_nPosition);
            if (next.m_nIndex < LocationAt(m_nEnd).m_nIndex) {
                VXLogPPDebugF("Current video location index %d < end video location %d", next.m_nIndex,
                              LocationAt(m_nEnd).m_nIndex);
                // Set before the call, so that OnVideoLocationChanged compares sources against the
                // new current location.
                m_nCurrent = next.m_nIndex;
                OnVideoLocationChanged(next, kPlaying);
            } else {
                OnVideoStop();
            }
            // OnVideoLocationChanged stored the location's own start. If that is 12000 and the
            // player is at 12100, keeping 12000 would make a player that stands still look as if
            // it had moved on the next tick.
            m_playingLocation.m_nPosition = static_cast<int>(pos);
        }
    } else {
        VIDEO_LOG_LOCATED(
            "Media player position is greater than current video source and media player durations");
        CheckForNextVideo();
    }
}

// Walks forward from the given location to the last one that begins at or before the player's
// position. With locations at 1000, 3000 and 5000 and the player at 4000, it accepts 1000 and
// 3000, sees 4000 < 5000 and returns the one at 3000. It never walks back: a position before the
// start returns the start. The result may be the argument itself, so it must not outlive it.
const CVideoLocation& CHistoricalVideoWnd::FindNextVideoLocation(const CVideoLocation& location,
                                                                 long playerPosition) {
    VXLogPPDebugF("Searching for next video location, player location %d", static_cast<int>(playerPosition));
    // The return type is written out to keep the result a reference; a deduced one would be a
    // copy, and the function would return a reference to a temporary.
    auto found = [](const CVideoLocation& result) -> const CVideoLocation& {
        VXLogPPDebugF("RETURNING video location index %d, positiion %d", result.m_nIndex, result.m_nPosition);
        return result;
    };
    // Locations are held by index: the document's vector does not change during the search.
    const CVideoLocation* accepted = &location;
    const CVideoLocation* candidate = &location;
    // The last location of a source has no successor in the same file, so the search never crosses
    // into the next source; that step belongs to CheckForNextVideo.
    if (candidate->m_bSourceEnd) {
        VXLogPPDebugF("Next video index %d is last in current video source %d", candidate->m_nIndex,
                      candidate->m_nSourceIndex);
        return found(*candidate);
    }
    // The guard ends the walk after one step more than there are locations, even if
    // GetNextVideoLocation keeps answering with the same one.
    for (long guard = 0;
         m_pDocument != nullptr && guard <= static_cast<long>(m_pDocument->GetVideoLocations().size());
         ++guard) {
        if (playerPosition < candidate->m_nPosition) return found(*accepted);
        VXLogPPDebugF("Current video location index %d, media position %d", candidate->m_nIndex,
                      candidate->m_nPosition);
        accepted = candidate;
        candidate = &m_pDocument->GetNextVideoLocation(*candidate);
        VXLogPPDebugF("Next video location index %d, media position %d", candidate->m_nIndex,
                      candidate->m_nPosition);
        if (candidate->m_bSourceEnd) {
            VXLogPPDebugF("Next video index %d is last in current video source %d", candidate->m_nIndex,
                          candidate->m_nSourceIndex);
            return found(*candidate);
        }
    }
    return found(*accepted);
}

// Called when the current file has run out. After the last source it stops; otherwise it pauses,
// finds the first location of the next source and lets OnVideoLocationChanged look for that file,
// to go on playing afterwards.
void CHistoricalVideoWnd::CheckForNextVideo() {
    VXLogPPDebug("void CHistoricalVideoWnd::CheckForNextVideo()");
    if (m_pDocument == nullptr) return;
    if (m_pDocument->GetVideoSource(m_playingLocation).m_bLastSource) {
        VIDEO_LOG_LOCATED("At last video source");
        OnVideoStop();
        return;
    }
    VIDEO_LOG_LOCATED("Rolling to next video source");
    OnVideoPause();
    // The first location of the next file: when the file ended before its last lines were
    // reached, the lines after the current one still belong to this file.
    const int source = m_playingLocation.m_nSourceIndex;
    // If source 0 holds locations 0 to 9 and 7 is current, the walk passes 8 and 9 and ends at 10.
    // m_bEnd ends it when the recording has no further source.
    CVideoLocation next = m_pDocument->GetNextVideoLocation(LocationAt(m_playingLocation.m_nIndex));
    while (next.m_nSourceIndex == source && !next.m_bEnd) next = m_pDocument->GetNextVideoLocation(next);
    m_playingLocation = next;
    OnVideoLocationChanged(next, kPlaying);
}

// Completes a stop by going back to the beginning of the range. It is reached from OnVideoStop
// when the player already stands still, and otherwise from PlayStateChanged once the player
// reports the stop.
void CHistoricalVideoWnd::ProcessVideoStop() {
    VXLogPPDebug("void CHistoricalVideoWnd::ProcessVideoStop()");
    m_bStopRequested = false;
    // Set before the location changes: if the beginning lies in another source, the call below
    // starts a scan, whose state must not be overwritten afterwards.
    SetPlayerState(kStopped);
    OnVideoLocationChanged(CVideoLocation(LocationAt(m_nBegin)), kStopped);
    SetPlayerCurrentPosition(CVideoLocation(m_playingLocation));
}

long CHistoricalVideoWnd::GetPlayerCurrentPosition() {
    const double seconds = m_pPlayer ? m_pPlayer->GetCurrentPosition() : 0.0;
    VXLogPPDebugF("Media player current position=%f", seconds);
    // Rounded: the player's whole milliseconds come back through seconds a hair below (2.01 s is
    // 2009.999... ms), and a line beginning at that millisecond would be marked a run late.
    return std::lround(seconds * 1000);
}

long CHistoricalVideoWnd::GetPlayerSourceDuration() {
    // Milliseconds, with fractions cut off: 61.5239 s gives 61523. Without a player the duration
    // is 0.
    const long duration = m_pPlayer ? static_cast<long>(m_pPlayer->GetDuration() * 1000) : 0;
    VXLogPPDebugF("Media player source duration = %d", static_cast<int>(duration));
    return duration;
}

void CHistoricalVideoWnd::SetPlayerCurrentPosition(const CVideoLocation& location) {
    VXLogPPDebug("void CHistoricalVideoWnd::SetPlayerCurrentPosition(CVideoLocation&)");
    // The current index is updated even without a player, so the commands continue from this
    // location.
    m_nCurrent = location.m_nIndex;
    if (!m_pPlayer) return;
    // Divided by 1000.0 to keep the fraction: 2010 ms becomes 2.01 s, where an integer division
    // would give 2.
    const double seconds = location.m_nPosition / 1000.0;
    m_pPlayer->SetCurrentPosition(seconds);
    VXLogPPDebugF("SetCurrentPosition=%f, then GetCurrentPosition=%f", seconds,
                  m_pPlayer->GetCurrentPosition());
}

// Copies the user's options into this window and, once there is one, into the player. Without
// options the fields keep their former values.
void CHistoricalVideoWnd::SetVideoDataOptions() {
    VXLogPPDebug("void CHistoricalVideoWnd::SetVideoDataOptions()");
    CVideoDataOptions* options = RqxGetVideoDataOpts();
    if (options == nullptr) return;
    m_nHiliteLines = options->m_nNumLines;
    m_strDrives = options->m_strDrives;
    m_nContextMenu = options->GetEnableContextMenu(true) ? 1 : 0;
    if (m_pPlayer) {
        m_pPlayer->SetEnableContextMenu(m_nContextMenu != 0);
        m_pPlayer->SetMute(options->m_bMute);
        m_pPlayer->SetVolume(static_cast<int>(options->m_nVolume));
    }
}

void CHistoricalVideoWnd::OnEvent(CKvoEvent* event) {
    // The cast gives null for other kinds of event, so those are ignored, as are option changes
    // that do not concern video.
    auto* options = dynamic_cast<COptionsControllerEvent*>(event);
    if (options != nullptr && options->GetCategory() == COptionsControllerEvent::kCategory &&
        options->GetCode() == COptionsControllerEvent::kCode && options->m_nKind == kOptionsKindVideo) {
        VIDEO_LOG_LOCATED("Video Options changed");
        SetVideoDataOptions();
    }
}

// Commands ---------------------------------------------------------------------------------------

void CHistoricalVideoWnd::RegisterCommands() {
    // Each command has an update handler that derives its button from m_nPlayerState. Play, Pause
    // and Stop are all disabled while scanning, waiting for a duration or with a change pending,
    // so the user cannot interrupt those steps.
    onCommand(ID_VIDEO_PLAY, [this] { OnVideoPlay(); });
    onUpdate(ID_VIDEO_PLAY, [this](ui::CommandUI& c) {
        c.enable(m_nPlayerState == kPaused || m_nPlayerState == kStopped);
        c.setCheck(m_nPlayerState == kPlaying);
    });
    onCommand(ID_VIDEO_PAUSE, [this] { OnVideoPause(); });
    onUpdate(ID_VIDEO_PAUSE, [this](ui::CommandUI& c) {
        c.enable(m_nPlayerState == kPlaying);
        c.setCheck(m_nPlayerState == kPaused);
    });
    onCommand(ID_VIDEO_STOP, [this] { OnVideoStop(); });
    onUpdate(ID_VIDEO_STOP, [this](ui::CommandUI& c) {
        c.enable(m_nPlayerState == kPlaying || m_nPlayerState == kPaused);
        c.setCheck(m_nPlayerState == kStopped);
    });
    // Sound and picture size are the player's, not the playback's: they work while paused too.
    const auto playingOrPaused = [this] { return m_nPlayerState == kPlaying || m_nPlayerState == kPaused; };
    onCommand(ID_VIDEO_MUTE, [this] { OnVideoMute(); });
    onUpdate(ID_VIDEO_MUTE, [this, playingOrPaused](ui::CommandUI& c) {
        c.enable(playingOrPaused());
        // The button shows the sound's state: pressed while muted, whatever the picture did since
        // (full screen and back included).
        c.setCheck(m_pPlayer && m_pPlayer->GetMute());
        if (c.control != nullptr && m_pPlayer) {
            const int icon = m_pPlayer->GetMute() ? ID_VIDEO_MUTE : ID_VIDEO_UNMUTED_ICON;
            // The icon is set only when it differs, as this handler runs on every update of the
            // bar.
            if (c.control->iconId() != icon) const_cast<ui::ToolControl*>(c.control)->setIconId(icon);
        }
    });
    onCommand(ID_VIDEO_FULLSCREEN, [this] { OnVideoFullscreen(); });
    onUpdate(ID_VIDEO_FULLSCREEN, [playingOrPaused](ui::CommandUI& c) { c.enable(playingOrPaused()); });

    onNotify(ID_VIDEO_VOLUME, ui::notify::kSliderMoved, [this] { OnVideoVolume(); });
    onUpdate(ID_VIDEO_VOLUME, [this](ui::CommandUI& c) {
        if (m_nPlayerState == kIdle || m_nPlayerState == kScanning) {
            c.enable(false);
            return;
        }
        c.enable();
        // Follows the player's volume, and moves the slider only if it shows something else.
        if (c.control != nullptr && m_pPlayer && c.control->pos() != m_pPlayer->GetVolume())
            const_cast<ui::ToolControl*>(c.control)->setPos(m_pPlayer->GetVolume());
    });
    onNotify(ID_VIDEO_POSITION, ui::notify::kSliderMoved, [this] { OnVideoPosition(); });
    onUpdate(ID_VIDEO_POSITION, [this](ui::CommandUI& c) {
        if (m_nPlayerState == kIdle || m_nPlayerState == kScanning) {
            c.enable(false);
            return;
        }
        c.enable();
        // Checked before the flag is read and cleared, so that a changed range is not lost when an
        // update comes without a control.
        if (c.control == nullptr) return;
        auto* slider = const_cast<ui::ToolControl*>(c.control);
        if (m_bRangeChanged) {
            m_bRangeChanged = false;
            // The slider counts locations, not time: with first index 0 and last 499 its range is
            // 0 to 499. Without a document both terms come from the null location and the result
            // is 0.
            const int upper =
                LocationAt(m_pDocument ? m_pDocument->GetLastVideoLocation().m_nIndex : -1).m_nIndex -
                LocationAt(m_pDocument ? m_pDocument->GetFirstVideoLocation().m_nIndex : -1).m_nIndex;
            VXLogPPDebugF("Updating video position range 0 to %d", upper);
            slider->setRange(0, upper);
        }
        if (slider->pos() != m_playingLocation.m_nIndex) {
            VXLogPPDebugF("Setting video position = %d", m_playingLocation.m_nIndex);
            slider->setPos(m_playingLocation.m_nIndex);
        }
    });
}

void CHistoricalVideoWnd::SetSliders(const ui::ToolControl& volume, const ui::ToolControl& position) {
    m_volumeSlider = volume;
    m_positionSlider = position;
}

void CHistoricalVideoWnd::OnVideoPlay() {
    VXLogPPDebug("void CHistoricalVideoWnd::OnVideoPlay()");
    if (!m_pPlayer) return;
    // Begin and end both at 0 leave nothing to play, so the player is put back to the playing
    // location and stopped.
    if (LocationAt(m_nBegin).m_nIndex == 0 && LocationAt(m_nEnd).m_nIndex == 0) {
        SetPlayerCurrentPosition(LocationAt(m_playingLocation.m_nIndex));
        OnVideoStop();
        return;
    }
    const double p0 = m_pPlayer->GetCurrentPosition() * 1000;
    VXLogPPDebugF("Media player position before invoke of Play()=%f", p0);
    m_pPlayer->Play();
    SetPlayerState(kPlaying);
    double p1 = m_pPlayer->GetCurrentPosition() * 1000;
    VXLogPPDebugF("Media player position after invoke of Play()=%f", p1);
    // Starting can throw the player back to 0. If it stood at 12000 ms before, it is sent to 12.0
    // s again; if it still reads 0 after that, the file is taken as finished.
    if (p1 == 0 && p0 != 0) {
        m_pPlayer->SetCurrentPosition(p0 / 1000.0);
        p1 = m_pPlayer->GetCurrentPosition() * 1000;
        if (p1 == 0) {
            // The file has ended: go on with the recording's next file.
            m_playingLocation =
                m_pDocument->GetVideoSourceEndLocation(m_pDocument->GetVideoSource(m_playingLocation));
            CheckForNextVideo();
        }
    }
}

void CHistoricalVideoWnd::OnVideoPause() {
    VXLogPPDebug("void CHistoricalVideoWnd::OnVideoPause()");
    // Takes the current location but then the player's exact position, so that a pause in the
    // middle of a line is remembered. Without a player the state is left alone.
    m_playingLocation = CVideoLocation(Current());
    if (!m_pPlayer) return;
    m_playingLocation.m_nPosition = static_cast<int>(GetPlayerCurrentPosition());
    if (m_pPlayer->IsStopped()) {
        VIDEO_LOG_LOCATED("Player was Stopped");
        // A stopped player is started in order to reach a paused picture. State and follow-up are
        // set before Play, since PlayStateChanged ignores reports in kWaitForDuration; otherwise
        // the start would be taken for real playing.
        SetPlayerState(kWaitForDuration);
        m_nStateAfterDuration = kPaused;
        m_pPlayer->Play();
    } else {
        VIDEO_LOG_LOCATED("Player was NOT Stopped");
        m_pPlayer->Pause();
        SetPlayerState(kPaused);
    }
}

void CHistoricalVideoWnd::OnVideoStop() {
    VXLogPPDebug("void CHistoricalVideoWnd::OnVideoStop()");
    // Set before Stop, as the player's report may arrive during that call, and PlayStateChanged
    // acts on a stop only with this flag. A player already at rest would report nothing, so the
    // stop is completed here directly.
    m_bStopRequested = true;
    if (!m_pPlayer || m_pPlayer->IsStopped()) {
        ProcessVideoStop();
    } else {
        m_pPlayer->Stop();
    }
    VXLogPPDebugF("Stop at player position=%lu", static_cast<unsigned long>(GetPlayerCurrentPosition()));
}

void CHistoricalVideoWnd::OnVideoMute() {
    VXLogPPDebug("void CHistoricalVideoWnd::OnVideoMute()");
    if (!m_pPlayer) return;
    // Read once before saving: if saving already brings the new option to the player, the last
    // line sets the same value again instead of switching back.
    const bool muted = m_pPlayer->GetMute();
    if (CVideoDataOptions* options = RqxGetVideoDataOpts()) {
        options->m_bMute = !muted;
        options->Save(true);
    }
    m_pPlayer->SetMute(!muted);
}

void CHistoricalVideoWnd::OnVideoFullscreen() {
    VXLogPPDebug("void CHistoricalVideoWnd::OnVideoFullscreen()");
    if (m_pPlayer) m_pPlayer->SetFullScreen(true);
}

int CHistoricalVideoWnd::OnVideoVolume() {
    VXLogPPDebug("void CHistoricalVideoWnd::OnVideoVolume(NMHDR*, LRESULT*)");
    if (m_volumeSlider.isValid() && m_volumeSlider.type() == ui::ToolControlType::Slider) {
        const int volume = m_volumeSlider.pos();
        VXLogPPDebugF("Setting video volume = %d", volume);
        // Only the option is written here; the player receives the volume in SetVideoDataOptions
        // when the change of options is announced.
        if (CVideoDataOptions* options = RqxGetVideoDataOpts()) {
            options->m_nVolume = volume;
            options->Save(true);
        }
    }
    return 1;
}

int CHistoricalVideoWnd::OnVideoPosition() {
    VXLogPPDebug("void CHistoricalVideoWnd::OnVideoPosition(NMHDR*, LRESULT*)");
    if (m_positionSlider.isValid() && m_positionSlider.type() == ui::ToolControlType::Slider && m_pDocument) {
        const int index = m_positionSlider.pos();
        VXLogPPDebugF("Video position changed to %d", index);
        // The pause has to come first, because it replaces m_playingLocation with the old place.
        // Then the new location is set, and last the player is moved to its beginning.
        OnVideoPause();
        OnVideoLocationChanged(CVideoLocation(LocationAt(index)), kPaused);
        SetPlayerCurrentPosition(CVideoLocation(LocationAt(m_playingLocation.m_nIndex)));
    }
    return 1;
}

// Player events ----------------------------------------------------------------------------------

void CHistoricalVideoWnd::PlayStateChanged(long state) {
    VXLogPPDebug("void CHistoricalVideoWnd::PlayStateChanged(long)");
    // While scanning, waiting for a duration or with a change pending, the player's reports are
    // by-products of those steps and must not alter the state.
    if (m_nPlayerState != kPlaying && m_nPlayerState != kPaused && m_nPlayerState != kStopped) return;
    if (state == 2) {
        VIDEO_LOG_LOCATED("Changed to playing");
        SetPlayerState(kPlaying);
    } else if (state == 1) {
        VIDEO_LOG_LOCATED("Changed to paused");
        SetPlayerState(kPaused);
    } else if (state == 0) {
        VIDEO_LOG_LOCATED("Changed to stop");
        // A stop not asked for leaves the state at kPlaying. The next ticks then find an unchanged
        // position and a stopped player, and CheckForNextVideo goes on with the following source.
        if (m_bStopRequested) {
            VIDEO_LOG_LOCATED("and stop was requested");
            ProcessVideoStop();
        } else {
            VIDEO_LOG_LOCATED("and stop was spurious");
        }
    }
}

void CHistoricalVideoWnd::DurationRead(double /*seconds*/) {
    VXLogPPDebug("void CHistoricalVideoWnd::DurationRead(double)");
    if (m_pPlayer) m_pPlayer->show();
    if (m_nPlayerState != kWaitForDuration) return;
    VIDEO_LOG_LOCATED("In WaitForDuration state");
    // Playing can resume at once. Stopping and pausing go through kChangePending instead, so that
    // OnTimer carries them out when the player is no longer busy.
    switch (m_nStateAfterDuration) {
        case kPlaying:
            VIDEO_LOG_LOCATED("Return to playing");
            SetPlayerState(kPlaying);
            break;
        case kStopped:
            VIDEO_LOG_LOCATED("Return to stopped");
            m_nRequestedState = kStopped;
            SetPlayerState(kChangePending);
            break;
        case kPaused:
            VIDEO_LOG_LOCATED("Return to paused");
            m_nRequestedState = kPaused;
            SetPlayerState(kChangePending);
            break;
        default:
            SetPlayerState(kChangePending);
            break;
    }
}

void CHistoricalVideoWnd::ErrorDetected(long code, const std::string& description) {
    VXLogPPDebug("void CHistoricalVideoWnd::ErrorDetected(long, LPCTSTR)");
    // The first error is kept and later ones are dropped. It is only stored here; OnTimer shows it
    // on its next tick, outside the player's callback.
    if (!m_strErrorMessage.empty()) return;
    const int type = m_pDrives->GetType(CVideoDriveTable::DriveOf(m_strCurrentVideoPath));
    // Both conditions must hold: d:\a.mpg on a CD-ROM drive gives the drive message, while a path
    // without a drive letter gives the file message whatever its type.
    const bool removable = CVideoDriveTable::IsLetterPath(m_strCurrentVideoPath) &&
                           (type == CVideoDriveTable::kCdRom || type == CVideoDriveTable::kRamDisk);
    m_strErrorMessage = removable ? kErrorDriveOpen : kErrorFileMoved;
    m_strErrorReason = description;
    // Large enough for the longest code: 14 characters of text, 16 hex digits, two line breaks and
    // the final zero make 33. The description is appended as a string and needs no room here.
    char text[64];
    std::snprintf(text, sizeof text, "Error Code: 0x%lx\n\n", static_cast<unsigned long>(code));
    VIDEO_LOG_LOCATED(std::string(text) + description + "\n\n");
    VXLogPPErrorF("The video %s cannot be played: %s (error 0x%lx)", m_strCurrentVideoPath.c_str(),
                  description.c_str(), static_cast<unsigned long>(code));
}

// Painting ---------------------------------------------------------------------------------------

void CHistoricalVideoWnd::onPaint(gfx::DC& dc) {
    const gfx::Rect client = clientRect();
    if (m_nPlayerState != kScanning) {
        dc.fillRect(client, gfx::sysColor(gfx::kColorWindow));
        return;
    }
    dc.fillRect(client, gfx::rgb(255, 255, 255));
    const std::string text = GetDiskPrompt();
    dc.setTextColor(gfx::rgb(0, 0, 0));
    dc.setBkColor(gfx::rgb(255, 255, 255));
    dc.setBkMode(gfx::BkMode::Opaque);
    const unsigned flags = gfx::dt::kCenter | gfx::dt::kWordBreak | gfx::dt::kNoPrefix;
    gfx::Rect area{client.left + 10, client.top, client.right - 10, client.bottom};
    // Measured on a copy, because kCalcRect changes the rectangle it is given.
    gfx::Rect measure = area;
    const int height = dc.drawText(text, measure, flags | gfx::dt::kCalcRect);
    // Centres the text vertically: an area 200 high and text 40 high leave 160, so 80 is taken off
    // at each side. Text taller than the area gives 0 and starts at the top.
    const int free = std::max(0, area.height() - height);
    area.top += free / 2;
    area.bottom -= free / 2;
    dc.drawText(text, area, flags | gfx::dt::kNoClip);
}

std::string CHistoricalVideoWnd::GetDiskPrompt() {
    // Names the source being looked for, which is that of the playing location. Without a document
    // the quotes stay empty.
    const std::string label =
        m_pDocument ? m_pDocument->GetVideoSource(m_playingLocation).m_strMediaLabel : "";
    return "Please insert the disk labeled \"" + label + "\".";
}
