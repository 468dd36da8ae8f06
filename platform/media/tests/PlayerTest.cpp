#include <gtest/gtest.h>

#include <QApplication>
#include <QAudioDevice>
#include <QImage>
#include <QKeyEvent>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QVideoFrame>
#include <QVideoSink>
#include <QVideoWidget>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/media/Player.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowImpl.h"
#include "tools/testsupport/MediaClipFile.h"
#include "tools/testsupport/PlayedRun.h"
#include "tools/testsupport/QuietPlayer.h"
#include "tools/testsupport/TestEnvironment.h"

namespace {

using plat::media::Player;
using testsupport::ClipFormat;

// Keeps what the player reports, in order ("state 2", "duration", "error").
class Recorder : public plat::media::PlayerClient {
public:
    void playStateChanged(int state) override {
        states.push_back(state);
        order.push_back("state " + std::to_string(state));
        if (onState) onState(state);
    }
    void durationRead(double seconds) override {
        durations.push_back(seconds);
        order.push_back("duration");
    }
    void errorDetected(long code, const std::string& text) override {
        errors.push_back(std::to_string(code) + " " + text);
        order.push_back("error");
    }
    void soundUnavailable(const std::string& reason) override { soundProblems.push_back(reason); }
    void startRetried(const std::string& reason) override {
        retries.push_back(reason);
        if (placeAtRetry) retryPlaces.push_back(placeAtRetry());
    }
    // Where the player stands as it is started once more, when set.
    std::function<double()> placeAtRetry;
    // Called with each state told, when set (an owner that acts on what it hears).
    std::function<void(int)> onState;
    std::vector<double> retryPlaces;
    std::vector<std::string> soundProblems, retries;
    std::vector<int> states;
    std::vector<double> durations;
    std::vector<std::string> errors, order;
};

bool waitFor(const std::function<bool()>& condition) {
    return testsupport::waitUntil(condition, [] { plat::ui::runEventsFor(20); });
}

using testsupport::kQuietPlayer;

// The longest step from one picture to the next within a play (microseconds): a few pictures at
// 25 a second, which the back end may drop; one it shows once on its way to a place stands more
// than half a second apart.
constexpr std::int64_t kPlayStep = 200'000;

// The back end the environment named when the tests started, before the player chose one.
const QByteArray kBackendAtStart = qgetenv("QT_MEDIA_BACKEND");

class PlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        plat::ui::ensureApplication();
        if (!Player::backendAvailable()) GTEST_SKIP() << "Qt reports no multimedia back end";
        m_window.create(plat::ui::WindowKind::TopLevel, {0, 0, 320, 240}, "Player");
        m_window.show();
    }
    plat::ui::Window m_window;
};

TEST_F(PlayerTest, GeneratedClipsOpenPlayPauseAndSeek) {
    struct Case {
        ClipFormat format;
        const char* name;
    } cases[] = {{ClipFormat::Mpeg, "clip.mpg"}, {ClipFormat::Wmv, "clip.wmv"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = (testsupport::makeTempDir("media") / c.name).string();
        std::string error;
        ASSERT_TRUE(testsupport::writeMediaClip(path, c.format, 3.0, &error)) << error;

        Recorder client;
        Player player(&m_window, &client, kQuietPlayer);
        player.move({0, 0, 320, 240});
        player.setFile(path);
        EXPECT_EQ(player.file(), path);
        player.setVolume(40);
        player.setMuted(true);
        player.play();
        ASSERT_TRUE(waitFor(
            [&] { return (player.playState() == 2 && !client.states.empty()) || !client.errors.empty(); }));
        ASSERT_TRUE(client.errors.empty()) << client.errors[0];
        // The length comes before the playing state.
        ASSERT_GE(client.order.size(), 2u);
        EXPECT_EQ(client.order[0], "duration");
        EXPECT_EQ(client.order[1], "state 2");
        EXPECT_NEAR(client.durations[0], 3.0, 0.1);
        EXPECT_NEAR(player.duration(), 3.0, 0.1);

        ASSERT_TRUE(waitFor([&] { return player.position() > 0.3; })) << "the position does not advance";
        player.pause();
        ASSERT_TRUE(waitFor([&] { return player.playState() == 1; }));
        EXPECT_EQ(client.states.back(), 1);
        const double paused = player.position();
        plat::ui::runEventsFor(300);
        EXPECT_NEAR(player.position(), paused, 0.05) << "a paused player moves on";

        // Sought while paused, the position is the place asked for, also once the back end has
        // moved to it (an MPEG program stream's picture starts at the key frame after it).
        player.setPosition(2.0);
        EXPECT_DOUBLE_EQ(player.position(), 2.0);
        plat::ui::runEventsFor(300);
        EXPECT_DOUBLE_EQ(player.position(), 2.0);
        player.stop();
        ASSERT_TRUE(waitFor([&] { return player.playState() == 0; }));
        EXPECT_EQ(client.states.back(), 0);
        EXPECT_EQ(player.volume(), 40);
        EXPECT_TRUE(player.muted());
        EXPECT_TRUE(client.errors.empty()) << client.errors[0];
    }
}

// A place sought while the media plays is where it plays on, from the key frame at or before it.
// The FFmpeg back end reports media it plays as loaded, not buffered, which once kept the place
// for a start that never came while the picture played on; and it starts a program stream,
// sought by its bytes, at the key frame after the place (here 0.26 s after it), ASF at the place.
// On a loaded machine the back end shows one picture on its way there (ASF: the key frame 0.7 s
// before the place) and then goes on from the place: the verdict reads where the play went on
// from the pictures received, not the first of them. The clip is long enough that the media is
// sought well before its end however late the test looks.
TEST_F(PlayerTest, APlaceSoughtWhilePlayingIsWhereItPlaysOn) {
    struct Case {
        ClipFormat format;
        const char* name;
        double earliest;  // where the play goes on from, no earlier (seconds)
    } cases[] = {
        {ClipFormat::Mpeg, "clip.mpg", 1.98 - 0.2},  // key frames at 1.98 and 2.46
        {ClipFormat::Wmv, "clip.wmv", 2.2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = (testsupport::makeTempDir("media") / c.name).string();
        std::string error;
        ASSERT_TRUE(testsupport::writeMediaClip(path, c.format, 8.0, &error)) << error;
        qint64 shownUs = -1;  // the start of the picture drawn last
        // From the first picture drawn before 2.8 s once it played past 2.9 s on (the pictures
        // of the play before, posted before the seek, come first), with the position then.
        std::vector<std::int64_t> back;
        double positionBack = -1;
        Recorder client;
        Player player(&m_window, &client, kQuietPlayer);
        player.move({0, 0, 320, 240});
        QVideoSink* sink = plat::ui::widgetOf(&m_window)->findChild<QVideoWidget*>()->videoSink();
        QObject::connect(sink, &QVideoSink::videoFrameChanged, sink, [&](const QVideoFrame& frame) {
            if (frame.startTime() < 0) return;
            if (back.empty() && shownUs > 2'900'000 && frame.startTime() < 2'800'000)
                positionBack = player.position();
            if (!back.empty() || (shownUs > 2'900'000 && frame.startTime() < 2'800'000))
                back.push_back(frame.startTime());
            shownUs = frame.startTime();
        });
        const auto record = [&] {
            std::string text;
            for (std::int64_t us : back) text += " " + std::to_string(us / 1000);
            return text;
        };
        player.setFile(path);
        player.play();
        ASSERT_TRUE(waitFor([&] { return shownUs > 2'900'000 || !client.errors.empty(); }));
        ASSERT_TRUE(client.errors.empty()) << client.errors[0];
        ASSERT_EQ(player.playState(), 2);

        const double before = player.position();
        player.setPosition(2.2);
        // Until the picture has gone back and played on past the place, or the media has stopped.
        ASSERT_TRUE(
            waitFor([&] { return (!back.empty() && back.back() >= 2'500'000) || player.playState() == 0; }));
        ASSERT_FALSE(back.empty()) << "the picture played on";
        const std::int64_t from = testsupport::playedRunStart(back, 2'500'000, kPlayStep);
        ASSERT_GE(from, 0) << "pictures received:" << record();
        EXPECT_GE(from / 1e6, c.earliest - 0.001) << "pictures received:" << record();
        EXPECT_LE(from / 1e6, 2.2 + 0.041)
            << "no later than the frame at the place; pictures received:" << record();
        EXPECT_EQ(player.playState(), 2);
        EXPECT_LT(positionBack, before) << "the position went back behind where it stood when sought";
    }
}

// Playing, the position is not behind the picture the window has received: the owner that looks
// at it after a picture follows that picture. The back end moves its position on from a timer of
// the window thread, and a thread that was busy (here, held up for most of a second on one picture)
// receives the pictures that came meanwhile before that timer has its turn. Sought or stopped
// and started again, the position is the new play's, not that of the pictures before.
TEST_F(PlayerTest, PlayingThePositionIsNotBehindThePictureShown) {
    const std::string path = (testsupport::makeTempDir("media") / "clip.mpg").string();
    std::string error;
    ASSERT_TRUE(testsupport::writeMediaClip(path, ClipFormat::Mpeg, 6.0, &error)) << error;
    Recorder client;
    Player player(&m_window, &client, kQuietPlayer);
    player.move({0, 0, 320, 240});
    qint64 shownMs = -1;
    // After a seek back or a stop, pictures of the play before (from here on) may still come in;
    // the new play's first picture is earlier. -1: every picture is the play's.
    qint64 playBeforeFrom = -1;
    int pictures = 0;
    bool heldUp = false;
    std::vector<std::string> behind;
    QVideoSink* sink = plat::ui::widgetOf(&m_window)->findChild<QVideoWidget*>()->videoSink();
    QObject::connect(sink, &QVideoSink::videoFrameChanged, sink, [&](const QVideoFrame& frame) {
        if (frame.startTime() < 0 || player.playState() != 2) return;
        if (playBeforeFrom >= 0 && frame.startTime() / 1000 >= playBeforeFrom) return;
        playBeforeFrom = -1;
        shownMs = frame.startTime() / 1000;
        ++pictures;
        const qint64 position = std::llround(player.position() * 1000);
        if (position < shownMs && behind.size() < 3)
            behind.push_back(std::to_string(position) + " ms at the picture at " + std::to_string(shownMs) +
                             " ms");
        if (!heldUp && shownMs >= 1000) {
            heldUp = true;
            // The window thread busy, as on a loaded machine; the back end's threads play on.
            std::this_thread::sleep_for(std::chrono::milliseconds(700));
        }
    });
    player.setFile(path);
    player.play();
    ASSERT_TRUE(waitFor([&] { return shownMs >= 2500 || !client.errors.empty(); }));
    ASSERT_TRUE(client.errors.empty()) << client.errors[0];
    EXPECT_EQ(behind, std::vector<std::string>{});
    EXPECT_GT(pictures, 10);

    playBeforeFrom = shownMs;
    player.setPosition(0.5);
    EXPECT_LE(player.position(), 0.5) << "sought back while playing";
    ASSERT_TRUE(waitFor([&] { return (shownMs >= 1000 && shownMs < 2500) || player.playState() != 2; }));
    playBeforeFrom = shownMs;
    player.stop();
    player.play();
    EXPECT_LT(player.position(), 0.5) << "stopped and played again: from the start";
    pictures = 0;
    ASSERT_TRUE(waitFor([&] { return pictures >= 10 || !client.errors.empty(); }));
    EXPECT_EQ(behind, std::vector<std::string>{});
}

// Sought while playing, the back end's position runs on from the seek before the window has
// received a picture of the place: on a loaded machine the pictures come late, and the position
// marked a later line than the one sought while the picture still showed the play before. Until
// the play's first picture is shown the position stands at the place asked for; once the back
// end has played past its first pictures (the window never received them) it follows the back
// end. A picture of the play before, received after the seek, is not taken for the play's: the
// position it set stood ahead of where the play went on.
TEST_F(PlayerTest, SoughtWhilePlayingThePositionWaitsForThePlacesPicture) {
    const std::string path = (testsupport::makeTempDir("media") / "clip.mpg").string();
    std::string error;
    ASSERT_TRUE(testsupport::writeMediaClip(path, ClipFormat::Mpeg, 8.0, &error)) << error;
    enum class Order { PicturesHeldBack, APictureOfThePlayBefore };
    for (Order order : {Order::PicturesHeldBack, Order::APictureOfThePlayBefore}) {
        SCOPED_TRACE(order == Order::PicturesHeldBack ? "pictures held back"
                                                      : "a picture of the play before");
        Recorder client;
        Player player(&m_window, &client, kQuietPlayer);
        player.move({0, 0, 320, 240});
        QVideoFrame lastShown;
        // The position at each picture received after the seek, made before the player (see above).
        std::vector<std::pair<qint64, double>> after;
        bool sought = false;
        QVideoSink* sink = plat::ui::widgetOf(&m_window)->findChild<QVideoWidget*>()->videoSink();
        const auto connection =
            QObject::connect(sink, &QVideoSink::videoFrameChanged, sink, [&](const QVideoFrame& frame) {
                if (frame.startTime() < 0) return;
                if (sought)
                    after.emplace_back(frame.startTime() / 1000, player.position());
                else
                    lastShown = frame;
            });
        const auto record = [&] {
            std::string text;
            for (const auto& [ms, position] : after)
                text += " " + std::to_string(ms) + "@" + std::to_string(std::llround(position * 1000));
            return text;
        };
        player.setFile(path);
        player.play();
        ASSERT_TRUE(waitFor([&] {
            return (lastShown.isValid() && lastShown.startTime() >= 3'000'000) || !client.errors.empty();
        }));
        ASSERT_TRUE(client.errors.empty()) << client.errors[0];
        const double before = player.position();
        QMediaPlayer* backend = player.backendForTesting();
        sought = true;
        // The window is told of no picture from the seek on (the back end's threads decode them at
        // once; held back any later, one of the place could be on its way already) while the back
        // end's position runs on.
        if (order == Order::PicturesHeldBack) sink->blockSignals(true);
        player.setPosition(1.0);
        if (order == Order::PicturesHeldBack) {
            std::vector<std::pair<qint64, double>> ticks;  // the back end's position, the player's
            const auto tick = QObject::connect(backend, &QMediaPlayer::positionChanged, backend,
                                               [&](qint64 ms) { ticks.emplace_back(ms, player.position()); });
            ASSERT_TRUE(waitFor(
                [&] { return player.playState() != 2 || (!ticks.empty() && ticks.back().first > 1'700); }));
            QObject::disconnect(tick);
            sink->blockSignals(false);
            int within = 0;
            for (const auto& [backendMs, position] : ticks) {
                if (backendMs >= 1'000 && backendMs <= 1'400) {
                    ++within;
                    EXPECT_DOUBLE_EQ(position, 1.0)
                        << "no picture of the place is shown yet at " << backendMs;
                }
                if (backendMs > 1'600) {
                    EXPECT_EQ(std::llround(position * 1000), backendMs) << "the back end played on";
                }
            }
            EXPECT_GT(within, 0) << "the back end's position never ran past the place";
            // The player has received none of the pictures so far.
            after.clear();
        } else {
            // Received after the seek's own mark, as a picture the back end had decoded before.
            // (A picture of its own: the sink passes over the one it holds.)
            QVideoFrame late(lastShown.surfaceFormat());
            late.setStartTime(lastShown.startTime() + 400'000);
            QMetaObject::invokeMethod(
                sink, [sink, late] { sink->setVideoFrame(late); }, Qt::QueuedConnection);
        }
        ASSERT_TRUE(waitFor([&] {
            return player.playState() != 2 || std::any_of(after.begin(), after.end(), [](const auto& shown) {
                       return shown.first >= 2'500 && shown.first < 2'900;
                   });
        })) << "pictures received after the seek:"
            << record();
        EXPECT_EQ(player.playState(), 2);
        // The play's pictures, from where it went on: the position at each is not behind it, nor
        // ahead of where the play went on from, and never goes back.
        const auto first = std::find_if(after.begin(), after.end(), [](const auto& shown) {
            return shown.first >= 500 && shown.first < 2'500;
        });
        ASSERT_NE(first, after.end()) << "pictures received after the seek:" << record();
        double previous = 0;
        for (auto it = first; it != after.end() && it->first < 2'500; ++it) {
            EXPECT_GE(it->second * 1000 + 0.5, it->first) << "behind the picture; received:" << record();
            EXPECT_LT(it->second, before) << "ahead of the play; received:" << record();
            EXPECT_GE(it->second, previous) << "went back; received:" << record();
            previous = it->second;
        }
        QObject::disconnect(connection);
    }
}

// A place asked for while the file still opens (the player window seeks to a line's time right
// after it sets the file) is where the video starts, not its beginning. The place the back end is
// sent for it is read from the file (the first time, with the clip module bound on the way): read
// after the back end was told to play, the media played from its beginning meanwhile, a second
// and more on a loaded machine, before it jumped to the place. Every picture received is kept;
// at most one before the place (one the back end shows on its way) is no play from the start.
TEST_F(PlayerTest, APositionSetWhileTheFileOpensIsWherePlayingStarts) {
    const std::string path = (testsupport::makeTempDir("media") / "clip.mpg").string();
    std::string error;
    ASSERT_TRUE(testsupport::writeMediaClip(path, ClipFormat::Mpeg, 4.0, &error)) << error;
    std::vector<std::int64_t> shown;  // made before the player (see above)
    Recorder client;
    Player player(&m_window, &client, kQuietPlayer);
    player.move({0, 0, 320, 240});
    QVideoSink* sink = plat::ui::widgetOf(&m_window)->findChild<QVideoWidget*>()->videoSink();
    QObject::connect(sink, &QVideoSink::videoFrameChanged, sink, [&](const QVideoFrame& frame) {
        if (frame.isValid() && frame.startTime() >= 0) shown.push_back(frame.startTime());
    });
    const auto record = [&] {
        std::string text;
        for (std::int64_t us : shown) text += " " + std::to_string(us / 1000);
        return text;
    };
    player.setFile(path);
    player.setPosition(2.5);
    EXPECT_NEAR(player.position(), 2.5, 0.01) << "the place it will start from";
    player.play();
    // Until the picture plays on past the place (sent just before its key frame at 2.46 s).
    ASSERT_TRUE(waitFor([&] {
        return (!shown.empty() && shown.back() >= 2'700'000) || !client.errors.empty();
    })) << "pictures received:"
        << record();
    ASSERT_TRUE(client.errors.empty()) << client.errors[0];
    const auto before =
        std::count_if(shown.begin(), shown.end(), [](std::int64_t us) { return us < 2'300'000; });
    EXPECT_LE(before, 1) << "it played from its beginning; pictures received:" << record();
    EXPECT_GE(testsupport::playedRunStart(shown, 2'700'000, kPlayStep), 2'300'000)
        << "pictures received:" << record();
    EXPECT_EQ(player.playState(), 2);
    EXPECT_GE(player.position(), 2.4);
}

// A machine without a sound output plays the picture without sound and says so once; the media
// opens (an audio output without a device would keep it from opening).
TEST_F(PlayerTest, WithoutASoundOutputThePicturePlaysAndTheReasonIsTold) {
    if (!QMediaDevices::audioOutputs().isEmpty()) GTEST_SKIP() << "this machine has a sound output";
    const std::string path = (testsupport::makeTempDir("media") / "clip.mpg").string();
    std::string error;
    ASSERT_TRUE(testsupport::writeMediaClip(path, ClipFormat::Mpeg, 3.0, &error)) << error;
    Recorder client;
    plat::media::PlayerOptions withSound = kQuietPlayer;
    withSound.noAudioDevice = false;  // asks for sound
    Player player(&m_window, &client, withSound);
    EXPECT_FALSE(player.hasSound());
    player.setFile(path);
    player.setFile(path);
    EXPECT_EQ(client.soundProblems, std::vector<std::string>{"this machine has no sound output"});
    player.setVolume(30);
    player.play();
    ASSERT_TRUE(waitFor([&] { return player.playState() == 2 || !client.errors.empty(); }));
    ASSERT_TRUE(client.errors.empty()) << client.errors[0];
    ASSERT_TRUE(waitFor([&] { return player.position() > 0.3; })) << "the picture does not move";
    EXPECT_EQ(player.volume(), 30);
}

// Media asked to play that has not played on after a while (its pipeline can stall before the
// first picture, leaving the picture black, or report the media started and stand on its first
// pictures, as seen after a stop) is started once more and then plays, from where it was to
// start; only media that has not played on by the time limit is reported as an error. Here the
// first wait is shorter than any start.
TEST_F(PlayerTest, MediaThatHasNotStartedSoonIsStartedOnceMoreAndPlays) {
    const std::string path = (testsupport::makeTempDir("media") / "clip.mpg").string();
    std::string error;
    ASSERT_TRUE(testsupport::writeMediaClip(path, ClipFormat::Mpeg, 3.0, &error)) << error;
    Recorder client;
    Player player(&m_window, &client, {.noAudioDevice = true, .startRetryMs = 1});
    player.setFile(path);
    player.setPosition(1.0);
    player.play();
    ASSERT_TRUE(waitFor([&] { return !client.retries.empty(); }));
    EXPECT_EQ(client.retries[0].rfind("the video had not started playing after ", 0), 0u)
        << client.retries[0];
    ASSERT_TRUE(waitFor([&] { return player.position() > 1.3 || !client.errors.empty(); }))
        << "the media does not play after its second start";
    EXPECT_TRUE(client.errors.empty()) << client.errors[0];
    EXPECT_EQ(client.retries.size(), 1u);

    // Played again after a stop, the media is watched again from its start: the FFmpeg back end
    // reports it started at once, before it has played on. (The GStreamer one plays on before
    // the first wait ends.)
    if (qgetenv("QT_MEDIA_BACKEND") != "ffmpeg") return;
    player.stop();
    ASSERT_TRUE(waitFor([&] { return player.playState() == 0; }));
    player.play();
    ASSERT_TRUE(waitFor([&] { return client.retries.size() == 2 || !client.errors.empty(); }))
        << "a play after a stop is not watched";
    ASSERT_TRUE(waitFor([&] {
        return (player.playState() == 2 && player.position() > 0.3 && player.position() < 1.0) ||
               !client.errors.empty();
    })) << "the media does not play from its start after a stop";
    EXPECT_TRUE(client.errors.empty()) << client.errors[0];
    EXPECT_EQ(client.retries.size(), 2u);

    // Played again from a paused place, it is started once more from that place (sought from the
    // key frame at or before it: a group of pictures is 0.48 s).
    ASSERT_TRUE(waitFor([&] { return player.position() > 1.2 || !client.errors.empty(); }));
    player.pause();
    ASSERT_TRUE(waitFor([&] { return player.playState() == 1; }));
    const double paused = player.position();
    client.placeAtRetry = [&] { return player.position(); };
    player.play();
    ASSERT_TRUE(waitFor([&] { return client.retries.size() == 3 || !client.errors.empty(); }))
        << "a play from a paused place is not watched";
    ASSERT_EQ(client.retryPlaces.size(), 1u);
    EXPECT_GE(client.retryPlaces[0], paused - 0.7) << "started once more from an earlier place";
    EXPECT_LE(client.retryPlaces[0], paused + 0.001) << "started once more from a later place";
    ASSERT_TRUE(waitFor([&] { return player.position() > paused + 0.2 || !client.errors.empty(); }));
    EXPECT_TRUE(client.errors.empty()) << client.errors[0];
}

// Media started once more starts from the place the play was asked to start from, not from the
// place the back end was sent for it (just before the key frame at or before it): sought again,
// that place would lie a group of pictures earlier (0.48 s here; the sample deposition's first
// line went back to the video's beginning). Here the first wait is shorter than any start.
TEST_F(PlayerTest, MediaStartedOnceMoreStartsFromThePlaceAskedFor) {
    struct Case {
        const char* name;
        bool whilePaused;  // sought while paused after playing, else while the file opens
        double place;
        double keyFrame;  // the key frame at or before the place
    } cases[] = {{"while the file opens", false, 1.0, 0.96}, {"while paused", true, 2.0, 1.92}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = (testsupport::makeTempDir("media") / "clip.mpg").string();
        std::string error;
        ASSERT_TRUE(testsupport::writeMediaClip(path, ClipFormat::Mpeg, 4.0, &error)) << error;
        Recorder client;
        Player player(&m_window, &client, {.noAudioDevice = true, .startRetryMs = 1});
        player.setFile(path);
        if (c.whilePaused) {
            // Played until the back end has moved its own position on: its start is done (the
            // player's position is the first picture's, 0.54 s, before that).
            player.play();
            QMediaPlayer* backend = player.backendForTesting();
            ASSERT_TRUE(waitFor([&] { return backend->position() > 300 || !client.errors.empty(); }));
            player.pause();
            ASSERT_TRUE(waitFor([&] { return player.playState() == 1; }));
        }
        player.setPosition(c.place);
        const std::size_t retriesBefore = client.retries.size();
        client.placeAtRetry = [&] { return player.position(); };
        player.play();
        ASSERT_TRUE(waitFor([&] { return client.retries.size() > retriesBefore || !client.errors.empty(); }));
        // The position from the retry on, until the media has played on: no earlier than the place
        // the back end is sent for the key frame (a few pictures before it), not a group of
        // pictures earlier.
        double lowest = client.retryPlaces.at(0);
        ASSERT_TRUE(waitFor([&] {
            lowest = std::min(lowest, player.position());
            return player.position() > c.place + 0.5 || !client.errors.empty();
        }));
        ASSERT_TRUE(client.errors.empty()) << client.errors[0];
        EXPECT_EQ(client.retries.size(), retriesBefore + 1);
        EXPECT_GE(lowest, c.keyFrame - 0.25) << "started once more from a group of pictures earlier";
        EXPECT_LE(client.retryPlaces[0], c.place + 0.001);
    }
}

// A place set on media that has played and stands stopped, by a stop or at its end, shows its
// picture: the player stands there, still stopped to its owner, and plays on from there. (At the
// media's end the picture stood on its last picture while the player window showed the line it
// had sought; after a stop there was no picture.) Every picture the window receives is kept in
// order: on a loaded machine several arrive between two looks, so the verdicts read the record.
TEST_F(PlayerTest, APlaceSetOnStoppedMediaShowsItsPictureAndPlaysOnFromThere) {
    struct Case {
        const char* name;
        bool toTheEnd;  // played to its end, else stopped while it plays
    } cases[] = {{"played to its end", true}, {"stopped", false}};
    const std::string path = (testsupport::makeTempDir("media") / "clip.mpg").string();
    std::string error;
    ASSERT_TRUE(testsupport::writeNumberedClip(path, ClipFormat::Mpeg, 2.0, {}, &error)) << error;
    struct Shown {
        qint64 us;   // the picture's start, or -1 for none
        int number;  // the number it shows, or -1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Made before the player: the player going shows no picture, which the window receives.
        std::vector<Shown> shown;
        Recorder client;
        Player player(&m_window, &client, kQuietPlayer);
        player.move({0, 0, 320, 240});
        QVideoSink* sink = plat::ui::widgetOf(&m_window)->findChild<QVideoWidget*>()->videoSink();
        QObject::connect(sink, &QVideoSink::videoFrameChanged, sink, [&](const QVideoFrame& frame) {
            const QImage image = frame.toImage().convertToFormat(QImage::Format_Grayscale8);
            if (image.isNull()) {
                shown.push_back({-1, -1});
                return;
            }
            shown.push_back(
                {frame.startTime(), testsupport::readFrameNumber(image.constBits(), image.bytesPerLine())});
        });
        // The first picture received from `from` on that `test` accepts, or none.
        const auto firstFrom = [&](std::size_t from, const std::function<bool(const Shown&)>& test) {
            for (std::size_t i = from; i < shown.size(); ++i)
                if (test(shown[i])) return std::optional<Shown>(shown[i]);
            return std::optional<Shown>();
        };
        const auto record = [&](std::size_t from) {
            std::string text;
            for (std::size_t i = from; i < shown.size(); ++i)
                text += " " + std::to_string(shown[i].us) + "/" + std::to_string(shown[i].number);
            return text;
        };
        player.setFile(path);
        player.play();
        if (c.toTheEnd) {
            ASSERT_TRUE(waitFor([&] { return client.states.size() >= 2 || !client.errors.empty(); }));
        } else {
            ASSERT_TRUE(waitFor(
                [&] { return (!shown.empty() && shown.back().us > 1'800'000) || !client.errors.empty(); }));
            player.stop();
        }
        ASSERT_TRUE(client.errors.empty()) << client.errors[0];
        ASSERT_EQ(client.states.back(), 0);
        ASSERT_EQ(player.playState(), 0);
        const std::size_t told = client.states.size();

        const std::size_t sought = shown.size();
        player.setPosition(1.7);
        const auto atThePlace = [](const Shown& s) {
            return s.us >= 1'700'000 - 40'000 && s.us <= 1'700'000;
        };
        ASSERT_TRUE(waitFor([&] { return firstFrom(sought, atThePlace).has_value(); }))
            << "pictures received:" << record(sought);
        const int still = firstFrom(sought, atThePlace)->number;
        EXPECT_EQ(player.playState(), 0);
        EXPECT_DOUBLE_EQ(player.position(), 1.7);
        EXPECT_EQ(client.states.size(), told) << "the owner heard " << client.states.back();

        // Played, it goes on from that picture: the first new picture follows it.
        const std::size_t played = shown.size();
        player.play();
        ASSERT_TRUE(waitFor([&] {
            const std::optional<Shown> later =
                firstFrom(played, [&](const Shown& s) { return s.number > still + 3; });
            return later.has_value() || !client.errors.empty();
        })) << "pictures received:"
            << record(played);
        EXPECT_TRUE(client.errors.empty()) << client.errors[0];
        const std::optional<Shown> next = firstFrom(played, [](const Shown& s) { return s.number >= 0; });
        ASSERT_TRUE(next.has_value());
        EXPECT_GE(next->number, still) << "it went on from an earlier place:" << record(played);
        EXPECT_LT(next->number, still + 12) << "it went on from a later place:" << record(played);
        EXPECT_EQ(client.states.back(), 2);
        EXPECT_EQ(player.playState(), 2);
    }
}

// The window can receive the last picture of a play to the media's end after the media was
// stopped and sought for a still: the still plays on from its key frame to its place all the same
// (that picture once ended the still on its key frame, a line before its place). The late picture
// is given to the window again once the still plays from its key frame.
TEST_F(PlayerTest, ALatePictureOfThePlayBeforeDoesNotStopAStillShortOfItsPlace) {
    const std::string path = (testsupport::makeTempDir("media") / "clip.mpg").string();
    std::string error;
    ASSERT_TRUE(testsupport::writeNumberedClip(path, ClipFormat::Mpeg, 5.0, {}, &error)) << error;
    std::vector<qint64> shown;  // every picture's start, made before the player (see above)
    QVideoFrame last;           // the last picture of the play
    Recorder client;
    Player player(&m_window, &client, kQuietPlayer);
    player.move({0, 0, 320, 240});
    QVideoSink* sink = plat::ui::widgetOf(&m_window)->findChild<QVideoWidget*>()->videoSink();
    QObject::connect(sink, &QVideoSink::videoFrameChanged, sink, [&](const QVideoFrame& frame) {
        if (!frame.isValid() || frame.startTime() < 0) return;
        shown.push_back(frame.startTime());
        if (frame.startTime() > 4'500'000) last = frame;
    });
    player.setFile(path);
    player.play();
    ASSERT_TRUE(waitFor([&] { return client.states.size() >= 2 || !client.errors.empty(); }));
    ASSERT_TRUE(client.errors.empty()) << client.errors[0];
    ASSERT_EQ(client.states.back(), 0);
    ASSERT_TRUE(last.isValid()) << "no picture of the media's end";

    const std::size_t sought = shown.size();
    player.setPosition(1.7);
    // The still's key frame, then the late picture.
    ASSERT_TRUE(waitFor([&] {
        return std::any_of(shown.begin() + sought, shown.end(),
                           [](qint64 us) { return us >= 1'000'000 && us < 1'660'000; });
    }));
    sink->setVideoFrame(last);
    ASSERT_TRUE(waitFor([&] {
        return std::any_of(shown.begin() + sought, shown.end(),
                           [](qint64 us) { return us >= 1'660'000 && us <= 1'700'000; });
    })) << "the still stopped short of its place";
    EXPECT_EQ(player.playState(), 0);
    EXPECT_DOUBLE_EQ(player.position(), 1.7);
}

// A still stands on the first picture from its place on, whatever order the back end's events
// come in. Each case puts one order that once left it elsewhere: a picture of the play before,
// posted to the window before the still was sought and received on its way (it stood on its key
// frame, a line before the place); the end of the play before, reported once the back end was
// sought for the still and before it drew the key frame (it stood on the key frame); the media's
// end reported on the way from the key frame (it ended the way, and the picture played on); an
// owner that sets the place as it hears a stop (the still was no still, and the owner heard it
// paused); and a picture past the place, posted before the still paused and received once it
// stands (it stood there, a picture past its place).
TEST_F(PlayerTest, AStillStandsOnItsPlaceWhateverOrderTheBackEndsEventsComeIn) {
    enum class Order {
        LatePicture,
        EndsBeforeTheKeyFrame,
        LateEnd,
        PlaceSetOnHearingTheStop,
        PictureAfterItStands
    };
    struct Case {
        const char* name;
        Order order;
    } cases[] = {{"a picture of the play before, received late", Order::LatePicture},
                 {"the media's end, reported again and again before the key frame is drawn",
                  Order::EndsBeforeTheKeyFrame},
                 {"the media's end, reported on the way from the key frame", Order::LateEnd},
                 {"the place set as the stop is heard", Order::PlaceSetOnHearingTheStop},
                 {"a picture past the place, received once it stands", Order::PictureAfterItStands}};
    const std::string path = (testsupport::makeTempDir("media") / "clip.mpg").string();
    std::string error;
    ASSERT_TRUE(testsupport::writeNumberedClip(path, ClipFormat::Mpeg, 5.0, {}, &error)) << error;
    constexpr qint64 kPlaceUs = 1'700'000;  // a key frame before it at 1.5 s
    const auto atThePlace = [](qint64 us) { return us >= kPlaceUs - 40'000 && us <= kPlaceUs; };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<qint64> shown;  // every picture's start, made before the player (see above)
        std::size_t sought = 0;     // the pictures before the place was set
        // The still plays from its key frame only once the back end has drawn it: played before,
        // the back end stood at the play's end still and reported the media's end at once (seen
        // on a loaded machine), which ended the still on its key frame.
        bool playedBeforeTheKeyFrame = false, keyFrameDrawn = false;
        QVideoFrame late;  // a picture of the play past the place
        bool given = false;
        Recorder client;
        Player player(&m_window, &client, kQuietPlayer);
        player.move({0, 0, 320, 240});
        QMediaPlayer* backend = player.backendForTesting();
        QVideoSink* sink = plat::ui::widgetOf(&m_window)->findChild<QVideoWidget*>()->videoSink();
        QObject::connect(sink, &QVideoSink::videoFrameChanged, sink, [&](const QVideoFrame& frame) {
            if (!frame.isValid() || frame.startTime() < 0) return;
            shown.push_back(frame.startTime());
            if (sought > 0 && !keyFrameDrawn) {
                keyFrameDrawn = frame.startTime() >= 1'000'000 && frame.startTime() < kPlaceUs;
                if (!keyFrameDrawn && backend->playbackState() == QMediaPlayer::PlayingState)
                    playedBeforeTheKeyFrame = true;
            }
            if (sought == 0 && frame.startTime() >= kPlaceUs && frame.startTime() < kPlaceUs + 600'000)
                late = frame;
            // The still's picture (the first from the place on), then one posted before it paused.
            if (c.order == Order::PictureAfterItStands && sought > 0 && !given &&
                frame.startTime() >= kPlaceUs) {
                given = true;
                sink->setVideoFrame(late);
            }
        });
        const auto record = [&](std::size_t from) {
            std::string text;
            for (std::size_t i = from; i < shown.size(); ++i) text += " " + std::to_string(shown[i] / 1000);
            return text;
        };
        player.setFile(path);
        player.play();
        ASSERT_TRUE(waitFor(
            [&] { return (!shown.empty() && shown.back() > kPlaceUs + 100'000) || !client.errors.empty(); }));
        ASSERT_TRUE(client.errors.empty()) << client.errors[0];
        ASSERT_TRUE(late.isValid());
        sought = shown.size();
        const std::size_t told = client.states.size();
        QObject::connect(
            backend, &QMediaPlayer::playbackStateChanged, backend, [&](QMediaPlayer::PlaybackState state) {
                if (state == QMediaPlayer::PlayingState && c.order == Order::LateEnd && !given) {
                    given = true;
                    QMetaObject::invokeMethod(
                        backend, [backend] { emit backend->mediaStatusChanged(QMediaPlayer::EndOfMedia); },
                        Qt::QueuedConnection);
                }
            });
        // Right as the back end is sought for the still, its end of the play before, three times.
        QObject::connect(
            backend, &QMediaPlayer::mediaStatusChanged, backend, [&](QMediaPlayer::MediaStatus status) {
                if (c.order != Order::EndsBeforeTheKeyFrame || status != QMediaPlayer::BufferedMedia || given)
                    return;
                given = true;
                for (int i = 0; i < 3; ++i) emit backend->mediaStatusChanged(QMediaPlayer::EndOfMedia);
            });
        if (c.order == Order::PlaceSetOnHearingTheStop) {
            client.onState = [&](int state) {
                if (state == 0) player.setPosition(kPlaceUs / 1e6);
            };
            player.stop();
            client.onState = nullptr;
        } else {
            player.stop();
            if (c.order == Order::LatePicture)
                QMetaObject::invokeMethod(
                    sink, [sink, late] { sink->setVideoFrame(late); }, Qt::QueuedConnection);
            player.setPosition(kPlaceUs / 1e6);
        }
        // Until it stands at its place (paused), or plays on past it, or stops.
        waitFor([&] {
            return (backend->playbackState() == QMediaPlayer::PausedState && shown.size() > sought &&
                    atThePlace(shown.back())) ||
                   backend->playbackState() == QMediaPlayer::StoppedState ||
                   (shown.size() > sought && shown.back() > kPlaceUs + 500'000);
        });
        EXPECT_FALSE(playedBeforeTheKeyFrame) << "pictures received:" << record(sought);
        EXPECT_EQ(backend->playbackState(), QMediaPlayer::PausedState)
            << "pictures received:" << record(sought);
        ASSERT_GT(shown.size(), sought);
        EXPECT_TRUE(atThePlace(shown.back())) << "pictures received:" << record(sought);
        EXPECT_EQ(player.playState(), 0);
        EXPECT_DOUBLE_EQ(player.position(), kPlaceUs / 1e6);
        ASSERT_EQ(client.states.size(), told + 1) << "the owner heard " << client.states.back();
        EXPECT_EQ(client.states.back(), 0);
    }
}

// Media that has not started by the time limit, counted from the play request, is stopped and
// reported once, instead of a black picture without a word. Here the limit is shorter than any
// start and leaves no time to start the media once more.
TEST_F(PlayerTest, MediaThatHasNotStartedByTheTimeLimitIsAnError) {
    const std::string path = (testsupport::makeTempDir("media") / "clip.mpg").string();
    std::string error;
    ASSERT_TRUE(testsupport::writeMediaClip(path, ClipFormat::Mpeg, 2.0, &error)) << error;
    Recorder client;
    Player player(&m_window, &client, {.noAudioDevice = true, .startTimeoutMs = 1});
    player.setFile(path);
    player.play();
    ASSERT_TRUE(waitFor([&] { return !client.errors.empty(); }));
    EXPECT_EQ(client.errors[0].rfind("1 The video did not start playing within ", 0), 0u) << client.errors[0];
    EXPECT_TRUE(client.retries.empty());
    // The back end's error of the start it was stopped in (the GStreamer one reports its pipeline's
    // as it stops) is the same failure: not told again. Played again, its errors are told.
    QMediaPlayer* backend = player.backendForTesting();
    emit backend->errorOccurred(QMediaPlayer::ResourceError, "Internal data stream error.");
    plat::ui::runEventsFor(300);
    EXPECT_EQ(player.playState(), 0);
    EXPECT_EQ(client.errors.size(), 1u);
    player.play();
    emit backend->errorOccurred(QMediaPlayer::ResourceError, "Internal data stream error.");
    ASSERT_EQ(client.errors.size(), 2u);
    EXPECT_EQ(client.errors[1], "1 Internal data stream error.");
}

// The Qt Multimedia back ends this process has loaded, from its memory map: "ffmpeg" for
// .../multimedia/libffmpegmediaplugin.so.
std::vector<std::string> loadedBackends() {
    std::vector<std::string> names;
    std::ifstream maps("/proc/self/maps");
    const std::string folder = "/multimedia/lib", suffix = "mediaplugin.so";
    for (std::string line; std::getline(maps, line);) {
        const std::size_t at = line.rfind(folder);
        if (at == std::string::npos || !line.ends_with(suffix)) continue;
        const std::size_t begin = at + folder.size();
        const std::string name = line.substr(begin, line.size() - suffix.size() - begin);
        if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    }
    return names;
}

// The back end that plays is Qt's FFmpeg one (installed with Qt Multimedia), unless the
// environment named another: a clip plays, and the plug-in loaded into the process says which.
TEST_F(PlayerTest, TheFFmpegBackEndIsChosenUnlessTheEnvironmentNamesOne) {
    const std::string path = (testsupport::makeTempDir("media") / "clip.mpg").string();
    std::string error;
    ASSERT_TRUE(testsupport::writeMediaClip(path, ClipFormat::Mpeg, 2.0, &error)) << error;
    Recorder client;
    Player player(&m_window, &client, kQuietPlayer);
    player.setFile(path);
    player.play();
    // The GStreamer back end can take seconds to start media on a loaded machine.
    ASSERT_TRUE(waitFor([&] { return player.position() > 0.3 || !client.errors.empty(); }))
        << "the clip does not play";
    ASSERT_TRUE(client.errors.empty()) << client.errors[0];
    const std::string expected = kBackendAtStart.isEmpty() ? "ffmpeg" : kBackendAtStart.toStdString();
    EXPECT_EQ(loadedBackends(), std::vector<std::string>{expected});
}

TEST_F(PlayerTest, AFileThatIsNoMediaReportsAnError) {
    const std::string path = (testsupport::makeTempDir("media") / "clip.mpg").string();
    testsupport::writeFile(path, std::string(4096, 'x'));
    Recorder client;
    Player player(&m_window, &client, kQuietPlayer);
    player.setFile(path);
    player.play();
    ASSERT_TRUE(waitFor([&] { return !client.errors.empty(); }));
    EXPECT_EQ(player.playState(), 0);
}

// The window the picture lives in can go before the player (a frame that closes deletes its
// child widgets before the objects that own the players): every call still works, and the
// player goes without touching the picture again.
TEST_F(PlayerTest, ThePicturesWindowMayGoBeforeThePlayer) {
    const std::string path = (testsupport::makeTempDir("media") / "clip.mpg").string();
    std::string error;
    ASSERT_TRUE(testsupport::writeMediaClip(path, ClipFormat::Mpeg, 4.0, &error)) << error;
    Recorder client;
    {
        plat::ui::Window host(&m_window);
        ASSERT_TRUE(host.create(plat::ui::WindowKind::Child, {0, 0, 160, 120}));
        host.show();
        Player player(&host, &client, kQuietPlayer);
        player.move({0, 0, 160, 120});
        player.setFile(path);
        player.play();
        ASSERT_TRUE(waitFor([&] { return player.position() > 0.3 || !client.errors.empty(); }));
        player.stop();
        ASSERT_TRUE(waitFor([&] { return player.playState() == 0; }));
        player.play();
        ASSERT_TRUE(waitFor([&] { return player.position() > 0.3 || !client.errors.empty(); }));
        ASSERT_TRUE(client.errors.empty()) << client.errors[0];

        // The host's widget goes as its Qt parent would delete it, while the media plays.
        delete plat::ui::widgetOf(&host);
        ASSERT_EQ(plat::ui::widgetOf(&m_window)->findChild<QVideoWidget*>(), nullptr);
        plat::ui::processEvents();
        player.move({0, 0, 80, 60});
        player.setFullScreen(true);
        EXPECT_FALSE(player.isFullScreen());
        player.stop();
        ASSERT_TRUE(waitFor([&] { return player.playState() == 0; }));
    }
    EXPECT_TRUE(client.errors.empty()) << client.errors[0];
}

TEST_F(PlayerTest, VolumeIsClampedAndFullScreenToggles) {
    Recorder client;
    Player player(&m_window, &client, kQuietPlayer);
    player.setVolume(150);
    EXPECT_EQ(player.volume(), 100);
    player.setVolume(-3);
    EXPECT_EQ(player.volume(), 0);
    player.setFullScreen(true);
    EXPECT_TRUE(player.isFullScreen());
    player.setFullScreen(false);
    EXPECT_FALSE(player.isFullScreen());
}

TEST_F(PlayerTest, EscapeLeavesFullScreenAndOtherKeysDoNot) {
    Recorder client;
    Player player(&m_window, &client, kQuietPlayer);
    auto* picture = plat::ui::widgetOf(&m_window)->findChild<QVideoWidget*>();
    ASSERT_NE(picture, nullptr);
    player.setFullScreen(true);
    const auto press = [picture](int key) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(picture, &event);
    };
    press(Qt::Key_Space);
    EXPECT_TRUE(player.isFullScreen());
    press(Qt::Key_Escape);
    EXPECT_FALSE(player.isFullScreen());
}

}  // namespace
