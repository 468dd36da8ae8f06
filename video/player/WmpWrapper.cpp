/*
 * Hosts a media player in a child window and relays calls and events between the player and the
 * window's owner. The factory at the end builds the adapter, hands it the client, then has it
 * create its window and, through a virtual call, the player inside. Commands go straight down to
 * the player; while there is none they are dropped, and queries answer with false, zero or an
 * empty name. Events come back through a small relay object that looks up the client each time, so
 * a missing client is allowed.
 */
#include "video/player/WmpWrapper.h"

#include "devkit/VXLogger.h"
#include "platform/fs/FileSystem.h"
#include "platform/gfx/DC.h"
#include "platform/media/Player.h"

CWmpWrapper::CWmpWrapper() : m_crBackground(plat::gfx::rgb(255, 255, 255)) {}

CWmpWrapper::~CWmpWrapper() = default;

bool CWmpWrapper::Create(const std::string& name, const plat::gfx::Rect& rect, plat::ui::Window* parent,
                         int id) {
    m_nID = id;
    // The steps build on each other, so the first failure returns false and skips the rest; no
    // player is made without a window to hold it.
    if (!setParent(parent)) return false;
    if (!create(plat::ui::WindowKind::Child, rect, name)) return false;
    show();
    // The player is placed in the adapter's own coordinates, so the origin is dropped: {10, 20,
    // 330, 260} becomes {0, 0, 320, 240}.
    const plat::gfx::Rect inside{0, 0, rect.width(), rect.height()};
    return CreatePlayerControl(name, inside, this, 100);
}

void CWmpWrapper::MovePlayer(int x, int y, int width, int height, bool /*repaint*/) {
    // The rectangle takes edges, not a size: x 10 with width 320 gives a right edge of 330.
    moveWindow({x, y, x + width, y + height});
}

void CWmpWrapper::onPaint(plat::gfx::DC& dc) {
    dc.fillRect(clientRect(), m_crBackground);
}

// The player's events, passed on to the adapter's client.
class CWmpMediaPlayer::Events : public plat::media::PlayerClient {
public:
    explicit Events(CWmpMediaPlayer& owner) : m_owner(owner) {}
    void playStateChanged(int state) override {
        if (m_owner.m_pClient) m_owner.m_pClient->PlayStateChanged(state);
    }
    void durationRead(double seconds) override {
        // Stored before the client is told, and also when no client is set.
        m_owner.m_dDuration = seconds;
        if (m_owner.m_pClient) m_owner.m_pClient->DurationRead(seconds);
    }
    void errorDetected(long code, const std::string& description) override {
        if (m_owner.m_pClient) m_owner.m_pClient->ErrorDetected(code, description);
    }
    // Nothing for the user to do: the picture plays on, and the log says why there is no sound.
    void soundUnavailable(const std::string& reason) override {
        VXLogPPWarnF("The video plays without sound: %s", reason.c_str());
    }
    void startRetried(const std::string& reason) override {
        VXLogPPWarnF("The video is started again: %s", reason.c_str());
    }

private:
    CWmpMediaPlayer& m_owner;
};

// The relay only keeps a reference here, and no player exists yet that could send events to the
// half-built adapter. The options wait for CreatePlayerControl.
CWmpMediaPlayer::CWmpMediaPlayer(const plat::media::PlayerOptions& options)
    : m_events(std::make_unique<Events>(*this)), m_options(options) {}

CWmpMediaPlayer::~CWmpMediaPlayer() {
    // The player goes before the window its picture lives in.
    m_player.reset();
}

bool CWmpMediaPlayer::CreatePlayerControl(const std::string& /*name*/, const plat::gfx::Rect& rect,
                                          plat::ui::Window* parent, int /*id*/) {
    // The player gets a plain pointer to the relay, which this object owns and must keep alive as
    // long as the player.
    m_player = std::make_unique<plat::media::Player>(parent, m_events.get(), m_options);
    m_player->move(rect);
    return true;
}

void CWmpMediaPlayer::onSize(int width, int height) {
    // The window is created before the player, so a size may arrive with no player to take it;
    // CreatePlayerControl then sets the first rectangle itself.
    if (m_player) m_player->move({0, 0, width, height});
}

bool CWmpMediaPlayer::GetControl() {
    return m_player != nullptr;
}

void CWmpMediaPlayer::SetEnableContextMenu(bool enable) {
    m_bContextMenu = enable;
}

void CWmpMediaPlayer::SetAutoRewind(bool rewind) {
    m_bAutoRewind = rewind;
}

void CWmpMediaPlayer::ShowControls(bool show) {
    m_bShowControls = show;
}

void CWmpMediaPlayer::SetVolume(int percent) {
    // A volume set before the player exists is lost, not kept for later.
    if (m_player) m_player->setVolume(percent);
}

void CWmpMediaPlayer::SetMute(bool mute) {
    if (m_player) m_player->setMuted(mute);
}

bool CWmpMediaPlayer::GetMute() {
    return m_player && m_player->muted();
}

void CWmpMediaPlayer::SetFullScreen(bool fullScreen) {
    if (m_player) m_player->setFullScreen(fullScreen);
}

bool CWmpMediaPlayer::IsFullScreen() {
    return m_player && m_player->isFullScreen();
}

bool CWmpMediaPlayer::IsPlaying() {
    return GetPlayState() == 2;
}

bool CWmpMediaPlayer::IsStopped() {
    return GetPlayState() == 0;
}

bool CWmpMediaPlayer::IsPaused() {
    return GetPlayState() == 1;
}

bool CWmpMediaPlayer::IsBusy() {
    return m_player && m_player->isBusy();
}

bool CWmpMediaPlayer::IsReconnecting() {
    return false;  // local files only
}

long CWmpMediaPlayer::GetPlayState() {
    // No player counts as stopped, so IsStopped is true then, while IsPlaying and IsPaused are
    // false.
    return m_player ? m_player->playState() : 0;
}

std::string CWmpMediaPlayer::GetFileName() {
    // Turns the host path back into the program's own encoding, the reverse of SetFileName.
    return m_player ? plat::fs::fromHost(m_player->file()) : std::string();
}

void CWmpMediaPlayer::SetFileName(const std::string& path) {
    m_dDuration = 0;
    // The player keeps its volume and mute across files. It opens host (UTF-8) paths: a name
    // with an accented letter is the file on disk.
    if (m_player) m_player->setFile(plat::fs::hostName(path));
}

double CWmpMediaPlayer::GetDuration() {
    // Asks the player afresh on each call; the stored length is the answer only while there is no
    // player.
    if (m_player) m_dDuration = m_player->duration();
    return m_dDuration;
}

void CWmpMediaPlayer::SetCurrentPosition(double seconds) {
    if (m_player) m_player->setPosition(seconds);
}

double CWmpMediaPlayer::GetCurrentPosition() {
    return m_player ? m_player->position() : 0.0;
}

int CWmpMediaPlayer::GetVolume() {
    return m_player ? m_player->volume() : 0;
}

void CWmpMediaPlayer::Play() {
    if (m_player) m_player->play();
}

void CWmpMediaPlayer::Stop() {
    if (m_player) m_player->stop();
}

void CWmpMediaPlayer::Pause() {
    if (m_player) m_player->pause();
}

bool CWmpMediaPlayer::IsControlCreated() {
    return m_player != nullptr;
}

std::unique_ptr<CWmpWrapper> CreateWmpPlayer(const std::string& name, const plat::gfx::Rect& rect,
                                             plat::ui::Window* parent, int id, IWmpClient* client,
                                             plat::gfx::Color background,
                                             const plat::media::PlayerOptions& options) {
    auto wrapper = std::make_unique<CWmpMediaPlayer>(options);
    // The client is set before Create so that it can already hear events raised while the player
    // is being made.
    wrapper->SetClient(client);
    // Returning null also destroys the partly created adapter.
    if (!wrapper->Create(name, rect, parent, id)) return nullptr;
    wrapper->SetBackgroundColor(background);
    return wrapper;
}
