#include "platform/media/Player.h"

#include <QAudioOutput>
#include <QKeyEvent>
#include <QMediaDevices>
#include <QMediaFormat>
#include <QMediaPlayer>
#include <QUrl>
#include <QVideoWidget>
#include <algorithm>

#include "platform/ui/WindowImpl.h"

namespace plat::media {

namespace {

int stateCode(QMediaPlayer::PlaybackState state) {
    switch (state) {
        case QMediaPlayer::PlayingState:
            return 2;
        case QMediaPlayer::PausedState:
            return 1;
        default:
            return 0;
    }
}

// Esc in full screen brings the picture back into its window.
class LeaveFullScreenOnEscape : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* video = qobject_cast<QVideoWidget*>(watched);
        if (video && event->type() == QEvent::KeyPress && video->isFullScreen() &&
            static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            video->setFullScreen(false);
            return true;
        }
        return false;
    }
};

}  // namespace

struct Player::Impl {
    PlayerClient* client = nullptr;
    QMediaPlayer player;
    std::unique_ptr<QAudioOutput> audio;
    std::unique_ptr<QVideoWidget> video;
    std::string file;
    // Playing was asked for before the media was open: reported once its length is known.
    bool playingPending = false;
    int volume = 100;
    bool muted = false;
};

Player::Player(plat::ui::Window* parent, PlayerClient* client, const PlayerOptions& options)
    : m_impl(std::make_unique<Impl>()) {
    Impl& d = *m_impl;
    d.client = client;
    if (!options.noAudioDevice) {
        d.audio = std::make_unique<QAudioOutput>();
        d.player.setAudioOutput(d.audio.get());
    }
    if (QWidget* host = parent ? plat::ui::widgetOf(parent) : nullptr) {
        d.video = std::make_unique<QVideoWidget>(host);
        d.video->setAspectRatioMode(Qt::IgnoreAspectRatio);  // stretched to the window, as before
        d.player.setVideoOutput(d.video.get());
        d.video->installEventFilter(new LeaveFullScreenOnEscape(d.video.get()));
        d.video->show();
    }
    QObject::connect(&d.player, &QMediaPlayer::playbackStateChanged, &d.player,
                     [this](QMediaPlayer::PlaybackState state) {
                         Impl& impl = *m_impl;
                         impl.playingPending = false;
                         if (state == QMediaPlayer::PlayingState && impl.player.duration() <= 0) {
                             impl.playingPending = true;
                             return;
                         }
                         reportState(stateCode(state));
                     });
    QObject::connect(&d.player, &QMediaPlayer::durationChanged, &d.player, [this](qint64 length) {
        Impl& impl = *m_impl;
        if (!impl.playingPending || length <= 0) return;
        impl.playingPending = false;
        reportState(2);
    });
    QObject::connect(&d.player, &QMediaPlayer::errorOccurred, &d.player,
                     [this](QMediaPlayer::Error error, const QString& text) {
                         if (error == QMediaPlayer::NoError) return;
                         Impl& impl = *m_impl;
                         impl.playingPending = false;
                         if (impl.client)
                             impl.client->errorDetected(static_cast<long>(error), text.toStdString());
                         // Media that cannot be played does not stay "playing".
                         impl.player.stop();
                     });
}

// Playing is reported with the media's length first.
void Player::reportState(int state) {
    PlayerClient* client = m_impl->client;
    if (!client) return;
    if (state == 2) client->durationRead(duration());
    client->playStateChanged(state);
}

Player::~Player() {
    Impl& d = *m_impl;
    d.client = nullptr;
    d.player.stop();
    d.player.setVideoOutput(nullptr);
}

bool Player::backendAvailable() {
    // A back end that decodes nothing is no back end.
    return !QMediaFormat().supportedFileFormats(QMediaFormat::Decode).isEmpty();
}

void Player::move(const gfx::Rect& rect) {
    if (m_impl->video) m_impl->video->setGeometry(rect.left, rect.top, rect.width(), rect.height());
}

void Player::setFile(const std::string& path) {
    Impl& d = *m_impl;
    d.file = path;
    d.player.setSource(QUrl::fromLocalFile(QString::fromStdString(path)));
}

const std::string& Player::file() const {
    return m_impl->file;
}

void Player::play() {
    m_impl->player.play();
}

void Player::pause() {
    m_impl->player.pause();
}

void Player::stop() {
    m_impl->player.stop();
}

double Player::position() const {
    return static_cast<double>(m_impl->player.position()) / 1000.0;
}

void Player::setPosition(double seconds) {
    m_impl->player.setPosition(static_cast<qint64>(std::max(0.0, seconds) * 1000.0 + 0.5));
}

double Player::duration() const {
    return static_cast<double>(m_impl->player.duration()) / 1000.0;
}

void Player::setVolume(int percent) {
    Impl& d = *m_impl;
    d.volume = std::clamp(percent, 0, 100);
    if (d.audio) d.audio->setVolume(static_cast<float>(d.volume) / 100.0f);
}

int Player::volume() const {
    return m_impl->volume;
}

void Player::setMuted(bool muted) {
    Impl& d = *m_impl;
    d.muted = muted;
    if (d.audio) d.audio->setMuted(muted);
}

bool Player::muted() const {
    return m_impl->muted;
}

void Player::setFullScreen(bool on) {
    if (m_impl->video) m_impl->video->setFullScreen(on);
}

bool Player::isFullScreen() const {
    return m_impl->video && m_impl->video->isFullScreen();
}

int Player::playState() const {
    if (m_impl->playingPending) return 0;
    return stateCode(m_impl->player.playbackState());
}

bool Player::isBusy() const {
    switch (m_impl->player.mediaStatus()) {
        case QMediaPlayer::LoadingMedia:
        case QMediaPlayer::BufferingMedia:
        case QMediaPlayer::StalledMedia:
            return true;
        default:
            return false;
    }
}

}  // namespace plat::media
