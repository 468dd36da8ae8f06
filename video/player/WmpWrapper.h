#pragma once
#include <memory>
#include <string>

#include "platform/gfx/Color.h"
#include "platform/gfx/Geometry.h"
#include "platform/media/Player.h"
#include "platform/ui/Window.h"

// What the owner of a media player adapter hears from it.
class IWmpClient {
public:
    virtual ~IWmpClient() = default;
    // 0 stopped, 1 paused, 2 playing.
    virtual void PlayStateChanged(long state) = 0;
    // The media is open and its length known (seconds); comes before the playing state.
    virtual void DurationRead(double duration) = 0;
    virtual void ErrorDetected(long code, const std::string& description) = 0;
};

// A child window hosting a media player: one set of operations for the player window, and the
// player's events passed on to an IWmpClient. Positions and durations are seconds, the volume
// is a percentage.
class CWmpWrapper : public plat::ui::Window {
public:
    CWmpWrapper();
    ~CWmpWrapper() override;

    // Creates the adapter's own child window, then the player in it at (0, 0) with the
    // rectangle's size; false when either fails.
    bool Create(const std::string& name, const plat::gfx::Rect& rect, plat::ui::Window* parent, int id);
    // Moves the adapter and sizes the player to it.
    void MovePlayer(int x, int y, int width, int height, bool repaint);
    void SetClient(IWmpClient* client) { m_pClient = client; }
    void SetBackgroundColor(plat::gfx::Color color) { m_crBackground = color; }
    plat::gfx::Color GetBackgroundColor() const { return m_crBackground; }
    int GetID() const { return m_nID; }

    virtual bool CreatePlayerControl(const std::string& name, const plat::gfx::Rect& rect,
                                     plat::ui::Window* parent, int id) = 0;
    virtual bool GetControl() = 0;  // whether there is a player to show
    virtual void SetEnableContextMenu(bool enable) = 0;
    virtual void SetAutoRewind(bool rewind) = 0;
    virtual void ShowControls(bool show) = 0;
    virtual void SetVolume(int percent) = 0;
    virtual void SetMute(bool mute) = 0;
    virtual bool GetMute() = 0;
    virtual void SetFullScreen(bool fullScreen) = 0;
    virtual bool IsFullScreen() = 0;
    virtual bool IsPlaying() = 0;
    virtual bool IsStopped() = 0;
    virtual bool IsPaused() = 0;
    virtual bool IsBusy() = 0;
    virtual bool IsReconnecting() = 0;
    virtual long GetPlayState() = 0;
    virtual std::string GetFileName() = 0;
    virtual void SetFileName(const std::string& path) = 0;
    virtual double GetDuration() = 0;
    virtual void SetCurrentPosition(double seconds) = 0;
    virtual double GetCurrentPosition() = 0;
    virtual int GetVolume() = 0;
    virtual void Play() = 0;
    virtual void Stop() = 0;
    virtual void Pause() = 0;
    virtual bool IsControlCreated() = 0;

protected:
    void onPaint(plat::gfx::DC& dc) override;

    IWmpClient* m_pClient = nullptr;
    plat::gfx::Color m_crBackground;
    double m_dDuration = 0;  // last length read; 0 after a new file is set
    int m_nID = 0;
};

// The adapter over the platform's media playback.
class CWmpMediaPlayer : public CWmpWrapper {
public:
    // The player's options: without an audio device it keeps volume and mute and plays silently
    // (tests).
    explicit CWmpMediaPlayer(const plat::media::PlayerOptions& options = {});
    ~CWmpMediaPlayer() override;

    bool CreatePlayerControl(const std::string& name, const plat::gfx::Rect& rect, plat::ui::Window* parent,
                             int id) override;
    bool GetControl() override;
    void SetEnableContextMenu(bool enable) override;
    void SetAutoRewind(bool rewind) override;
    void ShowControls(bool show) override;
    void SetVolume(int percent) override;
    void SetMute(bool mute) override;
    bool GetMute() override;
    void SetFullScreen(bool fullScreen) override;
    bool IsFullScreen() override;
    bool IsPlaying() override;
    bool IsStopped() override;
    bool IsPaused() override;
    bool IsBusy() override;
    bool IsReconnecting() override;
    long GetPlayState() override;
    std::string GetFileName() override;
    void SetFileName(const std::string& path) override;
    double GetDuration() override;
    void SetCurrentPosition(double seconds) override;
    double GetCurrentPosition() override;
    int GetVolume() override;
    void Play() override;
    void Stop() override;
    void Pause() override;
    bool IsControlCreated() override;

    // Stored only: the picture shows neither a context menu nor controls.
    bool GetEnableContextMenu() const { return m_bContextMenu; }
    bool GetShowControls() const { return m_bShowControls; }
    bool GetAutoRewind() const { return m_bAutoRewind; }

protected:
    void onSize(int width, int height) override;

private:
    class Events;
    std::unique_ptr<Events> m_events;
    std::unique_ptr<plat::media::Player> m_player;
    plat::media::PlayerOptions m_options;
    bool m_bContextMenu = true;
    bool m_bShowControls = true;
    bool m_bAutoRewind = false;
};

// Makes the adapter as a child of the parent and sets its client and background; null when it
// cannot be created.
std::unique_ptr<CWmpWrapper> CreateWmpPlayer(const std::string& name, const plat::gfx::Rect& rect,
                                             plat::ui::Window* parent, int id, IWmpClient* client,
                                             plat::gfx::Color background,
                                             const plat::media::PlayerOptions& options = {});
