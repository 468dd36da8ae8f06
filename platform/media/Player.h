#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "platform/gfx/Geometry.h"

class QMediaPlayer;
class QVideoFrame;

namespace plat::ui {
class Window;
}

namespace plat::media {

// What a player tells its owner, on the user-interface thread.
class PlayerClient {
public:
    virtual ~PlayerClient() = default;
    // 0 stopped, 1 paused, 2 playing.
    virtual void playStateChanged(int state) = 0;
    // The media is open and its length known (seconds); comes before the playing state.
    virtual void durationRead(double seconds) = 0;
    virtual void errorDetected(long code, const std::string& description) = 0;
    // The sound cannot be played (the machine has no sound output): the picture plays without it.
    // Told once per player, when a file is first set.
    virtual void soundUnavailable(const std::string& reason) { (void)reason; }
    // The media was asked to play and had not started after a while: it is started again.
    virtual void startRetried(const std::string& reason) { (void)reason; }
};

struct PlayerOptions {
    // Plays without any sound device (tests, machines without one); volume and mute are kept.
    bool noAudioDevice = false;
    // Media that was asked to play and has not played on from where it started after the first
    // time is started once more, from the place it was asked to start from (its pipeline can
    // stall before or just after the first picture, which would leave the picture black or
    // standing); when it has not played on by the second, counted from the first request, it is
    // an error. A first time not shorter than the second starts it only once.
    int startRetryMs = 5000;
    int startTimeoutMs = 20000;
};

// A media player with its video picture, as a child of a window of the window layer (or
// without a picture when there is no parent).
class Player {
public:
    Player(plat::ui::Window* parent, PlayerClient* client, const PlayerOptions& options = {});
    ~Player();
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    // Whether the system has a media back end at all.
    static bool backendAvailable();

    // The picture's place in the parent's client area.
    void move(const gfx::Rect& rect);

    // Sets the file without starting it; the duration is 0 until the media is open.
    void setFile(const std::string& path);
    const std::string& file() const;
    void play();
    void pause();
    void stop();

    double position() const;  // seconds
    // On media that has played and stands stopped (also at its end), the picture shows the place
    // asked for: the player stands there, still reported stopped, and plays on from there.
    void setPosition(double seconds);
    double duration() const;  // seconds; 0 while unknown

    void setVolume(int percent);  // clamped to 0..100
    int volume() const;
    void setMuted(bool muted);
    bool muted() const;

    // Full screen, in a window of its own on the screen of the picture's window; Esc, a double
    // click or closing that window leaves it, and the picture takes its place again.
    void setFullScreen(bool on);
    bool isFullScreen() const;

    // 0 stopped, 1 paused, 2 playing.
    int playState() const;
    // Loading, buffering or stalled.
    bool isBusy() const;

    // Whether the sound plays (false without a sound output).
    bool hasSound() const;

    // Tests: the back end's player, so that a test can see its state and report a status to the
    // player late, as the back end's threads can.
    QMediaPlayer* backendForTesting();

private:
    void reportState(int state);
    void reportSoundUnavailable();
    void startTimedOut();
    bool playedOn() const;
    bool leaveFullScreen();
    void seekBackend(std::int64_t ms);
    std::int64_t lookUpPlace(std::int64_t ms);
    void seekPending();
    void showStill(std::int64_t ms);
    void approachStill(std::int64_t ms);
    void setUpStillAgain();
    bool endStillApproach();
    void pictureReceived(const QVideoFrame& frame);
    void forgetShownPicture(bool stopped);
    std::int64_t firstPicturesEnd() const;
    void trace(const char* event, std::int64_t value) const;

    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace plat::media
