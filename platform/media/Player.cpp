#include "platform/media/Player.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLibraryInfo>
#include <QMediaDevices>
#include <QMediaFormat>
#include <QMediaPlayer>
#include <QPalette>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QVideoFrame>
#include <QVideoSink>
#include <QVideoWidget>
#include <algorithm>
#include <cstdio>
#include <functional>

#include "platform/media/ClipCutModule.h"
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

// Esc or a double click on the full-screen picture, or the full-screen window closed, brings the
// picture back into its window.
class LeaveFullScreen : public QObject {
public:
    // `leave` answers whether the picture was full screen (and is back).
    LeaveFullScreen(QObject* parent, std::function<bool()> leave)
        : QObject(parent), m_leave(std::move(leave)) {}
    bool eventFilter(QObject* /*watched*/, QEvent* event) override {
        const bool escape =
            event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape;
        if (!escape && event->type() != QEvent::MouseButtonDblClick && event->type() != QEvent::Close)
            return false;
        return m_leave();
    }

private:
    std::function<bool()> m_leave;
};

// The picture. Its window may delete it before the player goes (a frame that closes deletes its
// child widgets first): it tells the player while it is still whole, so that the media stops
// drawing into it and nothing deletes it twice.
class Picture : public QVideoWidget {
public:
    using QVideoWidget::QVideoWidget;
    ~Picture() override {
        if (going) going();
    }
    std::function<void()> going;
};

}  // namespace

struct Player::Impl {
    PlayerClient* client = nullptr;
    // The file read through a device (see setFile); it goes after the player.
    std::unique_ptr<QFile> device;
    QMediaPlayer player;
    std::unique_ptr<QAudioOutput> audio;
    // Owned by the player while its window has not deleted it; null once it has gone.
    QPointer<Picture> video;
    // The picture's place in its window, kept while it shows full screen.
    QRect placed;
    // While the picture shows full screen: the window of its own that fills the screen, and the
    // widget it came from (which may go meanwhile).
    QPointer<QWidget> screenWindow;
    QPointer<QWidget> home;
    std::string file;
    // Playing was asked for before the media was open: reported once its length is known.
    bool playingPending = false;
    int volume = 100;
    bool muted = false;
    // Why there is no sound (empty while there is), and whether the client was told.
    std::string soundProblem;
    bool soundReported = false;
    // A position asked for before the media plays, sought once it does.
    qint64 pendingPosition = -1;
    // The media has played since it was set or stopped. Qt's FFmpeg back end reports it loaded
    // (not buffered) again while it plays on.
    bool mediaStarted = false;
    // The media has played since it was set (a stop does not change that).
    bool playedOnce = false;
    // Stopped media stands paused to show the picture at a place set meanwhile (see showStill);
    // to the client it is stopped until it is played, paused or stopped.
    bool still = false;
    // A still is being stopped: the back end's stop is not told to the client, who heard the
    // still as stopped already (the client may set a new still when it hears a stop).
    bool stoppingStill = false;
    // While the still plays on, silent, from the key frame before its place to the picture at it
    // (ms); -1 otherwise.
    qint64 stillPlace = -1;
    // The still waits, paused, for the back end's first picture from the place it was sought: only
    // then has the seek reached the back end's threads (played before, the media still stood at
    // the end of the play before, and the back end reported its end at once).
    bool approachWaits = false;
    // How often the still was set up once more, after an end of the media reported on its way
    // (see mediaStatusChanged and pictureReceived).
    int stillSetUpsAgain = 0;
    // Seeks whose mark has not come through the event queue yet: the pictures received until it
    // has were posted before the back end was sought, and are of the place it left.
    int seeksInFlight = 0;
    // The latest picture (ms) the window has received of the media playing on from where it was
    // last sought or stopped; -1 while none. Stops whose mark has not come through the event queue
    // yet: the pictures received until it has are of the play before.
    qint64 shownMs = -1;
    int stopsInFlight = 0;
    // Sought while the media has a picture, until the window receives the new play's first
    // picture (see kFirstPicturesWithin) or the back end's position has passed them: the place
    // asked for (ms); -1 otherwise. Meanwhile the position is not past that place (the back end's
    // clock runs on from the seek before it has decoded a picture, on a loaded machine for a line
    // and more), and a picture outside them, one of the play before received late, is not taken
    // for the play's (it put the position ahead of where the play went on).
    qint64 awaitedPlace = -1;
    // A position sought while paused: the position until the media plays, stops or changes. The
    // FFmpeg back end starts the picture of an MPEG program stream (sought by its bytes) at the
    // first key frame after the place it reaches, and then reports either the place asked for or
    // that key frame, whichever of its threads comes first.
    qint64 soughtWhilePaused = -1;
    // A place looked up for the back end ahead of its play (see lookUpPlace): the position (ms)
    // and the place; -1 when none is kept.
    qint64 lookedUpFor = -1;
    qint64 lookedUpPlace = 0;
    // Runs from a play request until the media has played on from where the back end was sent
    // (`playedFrom`, ms) by `kPlayedOn`, whatever the back end reports: it can report media
    // started and still stand on its first pictures (seen after a stop), and it reports media
    // that plays on after a seek as loaded. Media that has not played on is started again once,
    // from the place the play was asked to start from (`startFrom`, ms): the place the back end
    // was sent lies before it, and sought again it would lie a group of pictures earlier.
    QTimer startWatch;
    qint64 playedFrom = 0;
    qint64 startFrom = 0;
    int startRetryMs = 5000;
    int startTimeoutMs = 20000;
    bool startRetried = false;
    // The media did not start in time and the client was told: the back end's own error of that
    // start, reported as it is stopped, is not told again (until the media is set or played).
    bool startFailed = false;
};

namespace {

// Qt's FFmpeg back end reads and decodes a file on threads of its own. The GStreamer one links a
// file's streams from the window thread, and a window thread busy painting at that moment left
// the picture black or ended the media with "Internal data stream error". The FFmpeg one is used
// where it is installed and the environment (QT_MEDIA_BACKEND) names no back end; it has to be
// named before Qt Multimedia is first used.
void chooseBackend() {
    static const bool chosen = [] {
        if (!qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND")) return false;
        QStringList folders = QCoreApplication::libraryPaths();
        folders.prepend(QLibraryInfo::path(QLibraryInfo::PluginsPath));
        for (const QString& folder : folders) {
            if (QFileInfo::exists(folder + "/multimedia/libffmpegmediaplugin.so")) {
                qputenv("QT_MEDIA_BACKEND", "ffmpeg");
                return true;
            }
        }
        return false;
    }();
    (void)chosen;
}

// Puts the picture in its place in its window. A picture without an area is hidden: the media's
// own window inside it, given no size, would be made at a default size of the window system
// over the top-left corner of the program's window (its menu bar included).
void place(QVideoWidget& video, const QRect& rect) {
    if (rect.isEmpty()) {
        video.hide();
        return;
    }
    video.setGeometry(rect);
    video.show();
}

bool started(QMediaPlayer::MediaStatus status) {
    return status == QMediaPlayer::BufferedMedia || status == QMediaPlayer::BufferingMedia ||
           status == QMediaPlayer::EndOfMedia;
}

// How far media has to play on from where it started before its start is done (ms): more than a
// few pictures, which a stalled back end shows before it stands.
constexpr qint64 kPlayedOn = 250;

// How far past the place the media stands a picture the window receives may lie and still be of
// that place (ms): the window's place lags the pictures by a few at most. The window can receive
// one of the last pictures of a play after the media was stopped and sought elsewhere.
constexpr qint64 kPictureAhead = 1000;

// The new play's first pictures after a seek lie from where the back end was sent to this far past
// the place asked for (ms): the FFmpeg back end starts a program stream at the key frame after the
// place it reaches, a few pictures on.
constexpr qint64 kFirstPicturesWithin = 500;

// How often a still is set up once more when the back end reports the media's end on its way: an
// end of the play before comes once or twice; more are the still's own (a place after the last
// picture).
constexpr int kStillSetUpsAgain = 2;

// TESSALY_PLAYER_TRACE set: the back end's statuses, states and pictures as the player hears them,
// with what the player makes of them, on stderr (times and places only).
bool traced() {
    static const bool on = !qEnvironmentVariableIsEmpty("TESSALY_PLAYER_TRACE");
    return on;
}

}  // namespace

Player::Player(plat::ui::Window* parent, PlayerClient* client, const PlayerOptions& options)
    : m_impl((chooseBackend(), std::make_unique<Impl>())) {
    Impl& d = *m_impl;
    d.client = client;
    if (!options.noAudioDevice) {
        // Without a device an audio output only fails to connect to a sound server: the picture
        // plays without one.
        if (QMediaDevices::audioOutputs().isEmpty()) {
            d.soundProblem = "this machine has no sound output";
        } else {
            d.audio = std::make_unique<QAudioOutput>();
            d.player.setAudioOutput(d.audio.get());
        }
    }
    d.startWatch.setSingleShot(true);
    d.startTimeoutMs = std::max(1, options.startTimeoutMs);
    d.startRetryMs = std::clamp(options.startRetryMs, 1, d.startTimeoutMs);
    QObject::connect(&d.startWatch, &QTimer::timeout, &d.player, [this] { startTimedOut(); });
    QObject::connect(&d.player, &QMediaPlayer::mediaStatusChanged, &d.player,
                     [this](QMediaPlayer::MediaStatus status) {
                         Impl& impl = *m_impl;
                         trace("status", status);
                         if (!started(status)) return;
                         impl.mediaStarted = true;
                         impl.playedOnce = true;
                         if (status == QMediaPlayer::EndOfMedia) {
                             impl.startWatch.stop();
                             // Before the still's key frame is drawn, the media's end is that
                             // of the play before: the back end reports it (and stands stopped)
                             // after it was sought for the still, before the seek has reached its
                             // threads; the key frame tells (see pictureReceived). On the way
                             // from there, the still is set up once more (see
                             // kStillSetUpsAgain).
                             if (impl.approachWaits) return;
                             if (impl.stillPlace >= 0 && impl.stillSetUpsAgain < kStillSetUpsAgain) {
                                 setUpStillAgain();
                                 return;
                             }
                             endStillApproach();
                         }
                         // The place asked for while the media opened, once it plays.
                         if (status != QMediaPlayer::EndOfMedia) seekPending();
                     });
    if (QWidget* host = parent ? plat::ui::widgetOf(parent) : nullptr) {
        d.video = new Picture(host);
        d.video->going = [this] { m_impl->player.setVideoOutput(nullptr); };
        d.video->setAspectRatioMode(Qt::IgnoreAspectRatio);  // stretched to the window, as before
        d.player.setVideoOutput(d.video.data());
        QObject::connect(d.video->videoSink(), &QVideoSink::videoFrameChanged, &d.player,
                         [this](const QVideoFrame& frame) { pictureReceived(frame); });
        d.video->installEventFilter(
            new LeaveFullScreen(d.video.data(), [this] { return leaveFullScreen(); }));
        // Shown once it has a place: see place().
        d.video->hide();
    }
    QObject::connect(&d.player, &QMediaPlayer::playbackStateChanged, &d.player,
                     [this](QMediaPlayer::PlaybackState state) {
                         Impl& impl = *m_impl;
                         trace("state", state);
                         if (state == QMediaPlayer::StoppedState) forgetShownPicture(true);
                         // The GStreamer back end reports media it pauses buffered before it
                         // has paused it.
                         if (state == QMediaPlayer::PausedState && started(impl.player.mediaStatus()) &&
                             impl.player.mediaStatus() != QMediaPlayer::EndOfMedia)
                             seekPending();
                         // A still is stopped media to the client.
                         if (impl.still || impl.stoppingStill) return;
                         impl.playingPending = false;
                         if (state != QMediaPlayer::PausedState) impl.soughtWhilePaused = -1;
                         if (state == QMediaPlayer::StoppedState) impl.mediaStarted = false;
                         if (state == QMediaPlayer::PlayingState && impl.player.duration() <= 0) {
                             impl.playingPending = true;
                             return;
                         }
                         reportState(stateCode(state));
                     });
    QObject::connect(&d.player, &QMediaPlayer::positionChanged, &d.player, [this](qint64 ms) {
        Impl& impl = *m_impl;
        if (impl.startWatch.isActive() && playedOn()) impl.startWatch.stop();
        // Pictures the window never received (dropped on a loaded machine) do not hold the
        // position at the place sought.
        if (impl.awaitedPlace >= 0 && ms > firstPicturesEnd()) impl.awaitedPlace = -1;
    });
    QObject::connect(&d.player, &QMediaPlayer::durationChanged, &d.player, [this](qint64 length) {
        Impl& impl = *m_impl;
        if (!impl.playingPending || length <= 0) return;
        impl.playingPending = false;
        reportState(2);
    });
    QObject::connect(&d.player, &QMediaPlayer::errorOccurred, &d.player,
                     [this](QMediaPlayer::Error error, const QString& text) {
                         Impl& impl = *m_impl;
                         if (error == QMediaPlayer::NoError || impl.startFailed) return;
                         impl.playingPending = false;
                         endStillApproach();
                         if (impl.client)
                             impl.client->errorDetected(static_cast<long>(error), text.toStdString());
                         // Media that cannot be played does not stay "playing".
                         impl.player.stop();
                     });
}

void Player::reportSoundUnavailable() {
    Impl& d = *m_impl;
    if (d.soundProblem.empty() || d.soundReported) return;
    d.soundReported = true;
    if (d.client) d.client->soundUnavailable(d.soundProblem);
}

// A picture the window receives, while a still is on its way: the first from the place on stops
// it there. Not one of the play before the still was sought, which stopped the still on its key
// frame, a line before its place: not one posted before the seek (a picture of a play stopped
// just past the place), nor one far past where the media stands (the last picture of a play to
// the media's end).
void Player::pictureReceived(const QVideoFrame& frame) {
    Impl& d = *m_impl;
    trace("picture", frame.isValid() ? frame.startTime() / 1000 : -1);
    if (frame.startTime() >= 0 && d.seeksInFlight == 0 && d.stopsInFlight == 0) {
        const qint64 ms = frame.startTime() / 1000;
        if (d.awaitedPlace >= 0 && ms >= d.playedFrom && ms <= firstPicturesEnd()) d.awaitedPlace = -1;
        if (d.awaitedPlace < 0 && !d.still && d.player.playbackState() == QMediaPlayer::PlayingState)
            d.shownMs = std::max(d.shownMs, ms);
    }
    if (d.stillPlace < 0 || d.seeksInFlight > 0 || frame.startTime() < 0) return;
    if (frame.startTime() > (d.player.position() + kPictureAhead) * 1000) return;
    if (d.approachWaits) {
        // The paused back end's picture from the place sought: the seek has reached its threads.
        if (frame.startTime() < d.playedFrom * 1000) return;
        d.approachWaits = false;
        // The end of the play before, reported meanwhile, left the back end stopped.
        if (d.player.playbackState() == QMediaPlayer::StoppedState) {
            if (d.stillSetUpsAgain >= kStillSetUpsAgain) {
                endStillApproach();
            } else {
                setUpStillAgain();
            }
            return;
        }
        if (frame.startTime() < d.stillPlace * 1000) {
            d.player.play();
            return;
        }
    }
    if (frame.startTime() < d.stillPlace * 1000) return;
    endStillApproach();
    d.player.pause();
    // Pictures the back end posted before it paused (on a loaded machine, the next one) still
    // come in: the still's picture is shown again after them.
    QMetaObject::invokeMethod(
        &d.player,
        [this, frame] {
            Impl& impl = *m_impl;
            if (impl.still && impl.stillPlace < 0 && impl.video &&
                impl.player.playbackState() == QMediaPlayer::PausedState)
                impl.video->videoSink()->setVideoFrame(frame);
        },
        Qt::QueuedConnection);
}

// The media plays on from where it started (or has reached its end): its position says so, not
// the status the back end reports.
bool Player::playedOn() const {
    const Impl& d = *m_impl;
    if (d.player.mediaStatus() == QMediaPlayer::EndOfMedia) return true;
    return d.pendingPosition < 0 && d.player.position() >= d.playedFrom + kPlayedOn;
}

// Asked to play, the media never played on: started once more, then stopped and reported, so
// that the user hears why the picture stays black or stands.
void Player::startTimedOut() {
    Impl& d = *m_impl;
    if (d.player.playbackState() != QMediaPlayer::PlayingState || playedOn()) return;
    const std::string waited = std::to_string((d.startWatch.interval() + 999) / 1000) + " seconds";
    if (!d.startRetried && d.startRetryMs < d.startTimeoutMs) {
        // A stalled start most often goes on when the media is started once more; the place
        // asked for is still sought once it plays.
        d.startRetried = true;
        const qint64 position = d.pendingPosition >= 0 ? d.pendingPosition : d.startFrom;
        d.player.stop();
        d.pendingPosition = position > 0 ? position : -1;
        // Stopped, the media stands at its start until the place is sought.
        d.playedFrom = 0;
        d.startWatch.start(std::max(1, d.startTimeoutMs - d.startRetryMs));
        if (d.pendingPosition >= 0) lookUpPlace(d.pendingPosition);
        d.player.play();
        if (d.client) d.client->startRetried("the video had not started playing after " + waited);
        return;
    }
    d.playingPending = false;
    d.startFailed = true;
    d.player.stop();
    if (d.client)
        d.client->errorDetected(static_cast<long>(QMediaPlayer::ResourceError),
                                "The video did not start playing within " +
                                    std::to_string((d.startTimeoutMs + 999) / 1000) + " seconds.");
}

void Player::trace(const char* event, std::int64_t value) const {
    if (!traced()) return;
    static QElapsedTimer clock;
    if (!clock.isValid()) clock.start();
    const Impl& d = *m_impl;
    std::fprintf(stderr,
                 "player %6lld ms: %s %lld (status %d, state %d, position %lld, still %d, place %lld, "
                 "pending %lld, from %lld)\n",
                 static_cast<long long>(clock.elapsed()), event, static_cast<long long>(value),
                 static_cast<int>(d.player.mediaStatus()), static_cast<int>(d.player.playbackState()),
                 static_cast<long long>(d.player.position()), d.still ? 1 : 0,
                 static_cast<long long>(d.stillPlace), static_cast<long long>(d.pendingPosition),
                 static_cast<long long>(d.playedFrom));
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
    d.startWatch.stop();
    d.player.stop();
    d.player.setVideoOutput(nullptr);
    if (d.video) {
        d.video->going = nullptr;
        delete d.video.data();
    }
    delete d.screenWindow.data();
}

bool Player::backendAvailable() {
    chooseBackend();
    // A back end that decodes nothing is no back end.
    return !QMediaFormat().supportedFileFormats(QMediaFormat::Decode).isEmpty();
}

void Player::move(const gfx::Rect& rect) {
    Impl& d = *m_impl;
    d.placed = QRect(rect.left, rect.top, rect.width(), rect.height());
    // A full-screen picture keeps the screen; it takes this place when it leaves full screen.
    if (d.video && !isFullScreen()) place(*d.video, d.placed);
}

void Player::setFile(const std::string& path) {
    Impl& d = *m_impl;
    d.file = path;
    d.pendingPosition = -1;
    d.lookedUpFor = -1;
    d.awaitedPlace = -1;
    d.startFailed = false;
    d.soughtWhilePaused = -1;
    d.mediaStarted = false;
    d.playedOnce = false;
    endStillApproach();
    d.still = false;
    d.startWatch.stop();
    reportSoundUnavailable();
    const QString name = QString::fromStdString(path);
    std::unique_ptr<QFile> previous = std::move(d.device);
    // Qt's FFmpeg back end hands the decoding library a percent-encoded path, which names no file
    // when the path holds a letter outside ASCII ("Could not open file"): such a file is read
    // through a device instead.
    const bool ascii = std::all_of(path.begin(), path.end(), [](unsigned char c) { return c < 0x80; });
    if (!ascii && qgetenv("QT_MEDIA_BACKEND") == "ffmpeg") {
        auto device = std::make_unique<QFile>(name);
        if (device->open(QIODevice::ReadOnly)) {
            d.player.setSourceDevice(device.get(), QUrl::fromLocalFile(name));
            d.device = std::move(device);
            return;
        }
    }
    d.player.setSource(QUrl::fromLocalFile(name));
}

const std::string& Player::file() const {
    return m_impl->file;
}

void Player::play() {
    Impl& d = *m_impl;
    trace("play", 0);
    d.startFailed = false;
    // A still on its way to its picture plays already: the client hears it now.
    const bool approaching = endStillApproach() && d.player.playbackState() == QMediaPlayer::PlayingState;
    d.still = false;
    if (approaching) {
        d.soughtWhilePaused = -1;
        reportState(2);
        return;
    }
    const bool playing = d.player.playbackState() == QMediaPlayer::PlayingState;
    if (!playing) {
        d.playedFrom = d.pendingPosition >= 0 ? d.pendingPosition : d.player.position();
        d.startFrom = static_cast<qint64>(position() * 1000.0 + 0.5);
    }
    // The watch runs from the request on, before the back end hears it: the FFmpeg one reports
    // the media buffered from within its play, before any of it has played.
    if (!playing && d.player.mediaStatus() != QMediaPlayer::NoMedia && !d.startWatch.isActive()) {
        d.startRetried = false;
        d.startWatch.start(d.startRetryMs);
    }
    if (!playing && d.pendingPosition >= 0) lookUpPlace(d.pendingPosition);
    d.player.play();
}

void Player::pause() {
    Impl& d = *m_impl;
    trace("pause", 0);
    const bool standing = d.player.playbackState() == QMediaPlayer::PausedState;
    if (d.still && (!endStillApproach() || standing)) {
        // It stands paused already, at the place asked for or on its way there: now the client
        // hears it.
        d.still = false;
        reportState(1);
        return;
    }
    d.still = false;
    d.player.pause();
}

void Player::stop() {
    Impl& d = *m_impl;
    trace("stop", 0);
    d.startWatch.stop();
    d.soughtWhilePaused = -1;
    d.mediaStarted = false;
    endStillApproach();
    // A still was stopped to the client already: its stop is not told again. A client that hears
    // the stop of media that played may set a place, which makes a new still, at once.
    d.stoppingStill = d.still;
    d.still = false;
    d.player.stop();
    d.stoppingStill = false;
}

double Player::position() const {
    const Impl& d = *m_impl;
    // While the media opens, the place it will start from.
    if (d.pendingPosition >= 0) return static_cast<double>(d.pendingPosition) / 1000.0;
    if (d.soughtWhilePaused >= 0) return static_cast<double>(d.soughtWhilePaused) / 1000.0;
    qint64 ms = d.player.position();
    // Playing, not behind the picture the window shows: the back end moves its position on from a
    // timer on the window thread, which a busy thread runs after the pictures that came meanwhile
    // (on a loaded machine a second of them, and the owner followed the place a line behind).
    // Sought, not past the place asked for until the play's first picture is shown.
    if (d.player.playbackState() == QMediaPlayer::PlayingState && !d.still) {
        if (d.awaitedPlace >= 0 && ms <= firstPicturesEnd())
            ms = std::min(ms, d.awaitedPlace);
        else
            ms = std::max(ms, d.shownMs);
    }
    return static_cast<double>(ms) / 1000.0;
}

void Player::setPosition(double seconds) {
    Impl& d = *m_impl;
    const qint64 ms = static_cast<qint64>(std::max(0.0, seconds) * 1000.0 + 0.5);
    trace("place asked", ms);
    // Until the media has played, a seek is lost, or stalls the media with a black picture: the
    // place is kept and sought once the media plays. Media that has played and plays or pauses
    // is sought at once, whatever the back end reports.
    const QMediaPlayer::MediaStatus status = d.player.mediaStatus();
    const QMediaPlayer::PlaybackState state = d.player.playbackState();
    if (d.video && d.playedOnce && (state == QMediaPlayer::StoppedState || d.still)) {
        d.stillSetUpsAgain = 0;
        showStill(ms);
        return;
    }
    const bool opening = status == QMediaPlayer::NoMedia || status == QMediaPlayer::LoadingMedia ||
                         status == QMediaPlayer::LoadedMedia;
    if (opening && !(d.mediaStarted && state != QMediaPlayer::StoppedState)) {
        d.pendingPosition = ms;
        return;
    }
    d.pendingPosition = -1;
    d.soughtWhilePaused = state == QMediaPlayer::PausedState ? ms : -1;
    seekBackend(ms);
}

// The back end starts the picture and the sound at the first key frame it reads after the place
// its seek reaches. In a source sought by its bytes (an MPEG program stream, as most depositions
// are) that place lies inside the group of pictures, so playing would start at the next key
// frame, as much as a second after the line; it is asked for a place just before the key frame
// at or before the position instead (read with the clip module's media libraries).
void Player::seekBackend(std::int64_t ms) {
    Impl& d = *m_impl;
    const qint64 place = d.lookedUpFor == ms ? d.lookedUpPlace : lookUpPlace(ms);
    d.lookedUpFor = -1;
    // Playing goes on from there; started again, from the place asked for.
    d.startFrom = ms;
    d.playedFrom = std::max<qint64>(0, place);
    trace("back end sought", d.playedFrom);
    forgetShownPicture(false);
    d.awaitedPlace = d.video && d.player.hasVideo() ? ms : -1;
    // The back end's pictures reach the window through the event queue: those posted before the
    // seek come in before this mark (one of them once stopped a still on its key frame).
    ++d.seeksInFlight;
    QMetaObject::invokeMethod(
        &d.player, [this] { --m_impl->seeksInFlight; }, Qt::QueuedConnection);
    d.player.setPosition(d.playedFrom);
}

// Where the back end is sent for a position (see seekBackend). The look-up reads the file (and
// binds the clip module the first time): a place pending while the media opens is looked up
// before the back end is told to play, which otherwise played the media from its beginning on
// its own threads while the look-up ran, a second and more on a loaded machine.
std::int64_t Player::lookUpPlace(std::int64_t ms) {
    Impl& d = *m_impl;
    qint64 place = ms;
    if (!d.file.empty())
        if (const ClipCutEntries* media = clipCutModule()) place = media->seekPlace(d.file.c_str(), ms);
    d.lookedUpFor = ms;
    d.lookedUpPlace = place;
    return place;
}

// The media leaves the place its pictures showed (sought elsewhere, or stopped): the pictures it
// shows from now on tell the position. Pictures of a stopped play can still be on their way; a
// stop marks where they end in the event queue (a seek has its own mark).
void Player::forgetShownPicture(bool stopped) {
    Impl& d = *m_impl;
    d.shownMs = -1;
    if (!stopped) return;
    d.awaitedPlace = -1;
    ++d.stopsInFlight;
    QMetaObject::invokeMethod(
        &d.player, [this] { --m_impl->stopsInFlight; }, Qt::QueuedConnection);
}

// Where the new play's first pictures after a seek end (ms; see kFirstPicturesWithin).
std::int64_t Player::firstPicturesEnd() const {
    const Impl& d = *m_impl;
    return std::max(d.awaitedPlace, d.playedFrom) + kFirstPicturesWithin;
}

// The place asked for while the media opened, once it plays or stands paused (it is the place
// until it plays); stopped media keeps it.
void Player::seekPending() {
    Impl& d = *m_impl;
    const QMediaPlayer::PlaybackState state = d.player.playbackState();
    if (d.pendingPosition < 0 || state == QMediaPlayer::StoppedState) return;
    const qint64 position = d.pendingPosition;
    d.pendingPosition = -1;
    seekBackend(position);
    if (state == QMediaPlayer::PausedState) d.soughtWhilePaused = position;
    if (d.still) approachStill(position);
}

// Stopped media that has played shows the picture at a place set while it stands: the media is
// paused there, while the client still hears it stopped. (A stopped back end shows the picture it
// stopped on, or none, until it plays: after the media's end the picture stood on its last line
// while the player stood at a line the client showed.) The FFmpeg back end draws no picture of
// media paused after its end before it is stopped; paused after a stop, it draws the picture
// once it has loaded the media again, and the place is sought then.
void Player::showStill(std::int64_t ms) {
    Impl& d = *m_impl;
    d.still = true;
    d.startWatch.stop();
    if (d.player.playbackState() == QMediaPlayer::StoppedState) {
        d.mediaStarted = false;
        if (d.player.mediaStatus() == QMediaPlayer::EndOfMedia) d.player.stop();
        d.soughtWhilePaused = -1;
        d.pendingPosition = ms;
        d.player.pause();
        return;
    }
    if (d.pendingPosition >= 0) {
        d.pendingPosition = ms;  // it is sought once the media has loaded
        return;
    }
    endStillApproach();
    d.player.pause();
    d.soughtWhilePaused = ms;
    seekBackend(ms);
    approachStill(ms);
}

// Paused, the back end draws the key frame at or before the place sought (the one after it when
// asked for the place itself): once it has, the still plays on from there, without sound, and
// stops at the first picture from its place on, as the video sink receives it.
void Player::approachStill(std::int64_t ms) {
    Impl& d = *m_impl;
    trace("approach", ms);
    if (!d.video || d.playedFrom >= ms) return;
    d.stillPlace = ms;
    d.approachWaits = true;
    if (d.audio) d.audio->setMuted(true);
}

// The back end stands elsewhere than the still on its way expects: the still is set up once
// more, from where the back end stands.
void Player::setUpStillAgain() {
    Impl& d = *m_impl;
    ++d.stillSetUpsAgain;
    const qint64 place = d.stillPlace;
    endStillApproach();
    showStill(place);
}

// The still's picture arrived (or the still ends otherwise): it stands, and its sound is as the
// client set it. Whether the still was on its way.
bool Player::endStillApproach() {
    Impl& d = *m_impl;
    if (d.stillPlace < 0) return false;
    trace("approach ends", d.stillPlace);
    d.stillPlace = -1;
    d.approachWaits = false;
    if (d.audio) d.audio->setMuted(d.muted);
    return true;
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
    // A still on its way to its picture stays silent; it takes the setting when it stands.
    if (d.audio && d.stillPlace < 0) d.audio->setMuted(muted);
}

bool Player::muted() const {
    return m_impl->muted;
}

// Full screen, the picture moves into a window of its own that fills the screen of the program's
// window; the window is shown before the picture moves in. (Turning the picture itself into a
// window made a window of the system for it while the media's own window inside it was moved
// along: every other time that window stayed behind at the picture's old size in the corner of
// the screen, over a grey one.)
void Player::setFullScreen(bool on) {
    Impl& d = *m_impl;
    if (!d.video || on == isFullScreen()) return;
    if (on) {
        d.home = d.video->parentWidget();
        auto* window = new QWidget(nullptr, Qt::Window);
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        window->setPalette(QPalette(Qt::black));
        window->setAutoFillBackground(true);
        window->setWindowTitle(d.home ? d.home->window()->windowTitle() : QString());
        auto* layout = new QVBoxLayout(window);
        layout->setContentsMargins(0, 0, 0, 0);
        window->installEventFilter(new LeaveFullScreen(window, [this] { return leaveFullScreen(); }));
        if (QScreen* screen = d.home ? d.home->window()->screen() : QGuiApplication::primaryScreen())
            window->setGeometry(screen->geometry());
        d.screenWindow = window;
        // The picture's window can go while the picture fills the screen (File > Exit chosen in
        // the frame, reached with Alt+Tab, deletes the frame's widgets): the full-screen window
        // goes with it, so that no window is left showing and the program ends with its frame.
        if (d.home)
            QObject::connect(d.home, &QObject::destroyed, window, [this] {
                m_impl->home.clear();
                leaveFullScreen();
            });
        window->showFullScreen();
        layout->addWidget(d.video);
        d.video->show();
        // The full-screen picture takes the keys, so that Esc reaches it.
        window->activateWindow();
        d.video->setFocus(Qt::OtherFocusReason);
        return;
    }
    QWidget* window = d.screenWindow.data();
    d.screenWindow.clear();
    if (d.home) {
        d.video->setParent(d.home);
        place(*d.video, d.placed);
        d.home->window()->activateWindow();
    } else {
        // Its window went meanwhile: the media plays on without a picture.
        d.video->going = nullptr;
        d.player.setVideoOutput(nullptr);
        delete d.video.data();
    }
    // Left from one of the window's own events: it goes once they return, hearing nothing more.
    for (LeaveFullScreen* filter : window->findChildren<LeaveFullScreen*>(Qt::FindDirectChildrenOnly))
        window->removeEventFilter(filter);
    window->hide();
    window->deleteLater();
}

bool Player::leaveFullScreen() {
    if (!isFullScreen()) return false;
    setFullScreen(false);
    return true;
}

bool Player::isFullScreen() const {
    return m_impl->screenWindow != nullptr;
}

int Player::playState() const {
    if (m_impl->playingPending || m_impl->still) return 0;
    return stateCode(m_impl->player.playbackState());
}

QMediaPlayer* Player::backendForTesting() {
    return &m_impl->player;
}

bool Player::hasSound() const {
    return m_impl->audio != nullptr;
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
