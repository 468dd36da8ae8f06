/*
 * Surrounds CHistoricalVideoWnd with a scripted player, temporary drives, a generated document and
 * an event recorder, so that tests can run the window without real media. A test puts files on the
 * drives, opens a document, then calls CreateWindow, whose factory hands the window a
 * ScriptedPlayer and leaves m_player pointing at it. From there the test changes the player's
 * fields, runs the timer handler through Tick, and reads back the player's calls, the drive probes
 * and the recorded events. Tick, AdvanceTo and State use m_wnd, so CreateWindow must come before
 * them.
 */
#pragma once
// A player window over a scripted player adapter, on drives of temporary folders, with a
// synchronisation document generated for the test and a recorder of the video events.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "controllers/core/OptionsController.h"
#include "foundation/events/EventConsumer.h"
#include "platform/ui/Application.h"
#include "platform/ui/TestDriver.h"
#include "tools/testsupport/TestEnvironment.h"
#include "tools/testsupport/VideoSyncFile.h"
#include "video/VideoServices.h"
#include "video/player/HistoricalVideoWnd.h"

namespace videotest {

// An adapter whose player the test moves by hand: positions, durations, states, busy.
class ScriptedPlayer : public CWmpWrapper {
public:
    // Reports success without making a control, so no media back end is needed.
    bool CreatePlayerControl(const std::string&, const plat::gfx::Rect&, plat::ui::Window*, int) override {
        return true;
    }
    bool GetControl() override { return true; }
    void SetEnableContextMenu(bool enable) override { contextMenu = enable; }
    void SetAutoRewind(bool) override {}
    void ShowControls(bool) override {}
    void SetVolume(int percent) override { volume = percent; }
    void SetMute(bool mute) override { muted = mute; }
    bool GetMute() override { return muted; }
    void SetFullScreen(bool on) override { fullScreen = on; }
    bool IsFullScreen() override { return fullScreen; }
    // The three queries read one number: 0 is stopped, 1 is paused, 2 is playing. With another
    // value in state all three answer false, which lets a test pose a player that is in none of
    // them.
    bool IsPlaying() override { return state == 2; }
    bool IsStopped() override { return state == 0; }
    bool IsPaused() override { return state == 1; }
    // Independent of state: Play, Pause and Stop leave busy alone, so a test can combine it with
    // each of them.
    bool IsBusy() override { return busy; }
    bool IsReconnecting() override { return false; }
    long GetPlayState() override { return state; }
    std::string GetFileName() override { return file; }
    // The full path stays in file, while files collects bare names that can be compared without
    // the temporary folder. The duration falls back to 0, as for a file not read yet, until the
    // test sets one; position and state are kept.
    void SetFileName(const std::string& path) override {
        file = path;
        files.push_back(std::filesystem::path(path).filename().string());
        duration = 0;
    }
    double GetDuration() override { return duration; }
    // Logs the target in whole milliseconds with the fraction cut off, so 1.5 s becomes "seek
    // 1500". AdvanceTo writes position directly, which keeps the test's own moves out of calls.
    void SetCurrentPosition(double seconds) override {
        position = seconds;
        calls.push_back("seek " + std::to_string(static_cast<long>(seconds * 1000)));
    }
    double GetCurrentPosition() override { return position; }
    int GetVolume() override { return volume; }
    // Play, Stop and Pause change state and log the call, but send no PlayStateChanged to the
    // client.
    void Play() override {
        state = 2;
        calls.push_back("play");
    }
    void Stop() override {
        state = 0;
        calls.push_back("stop");
    }
    void Pause() override {
        state = 1;
        calls.push_back("pause");
    }
    bool IsControlCreated() override { return true; }

    long state = 0;
    double position = 0;
    double duration = 0;
    bool busy = false;
    bool muted = false;
    bool fullScreen = false;
    bool contextMenu = false;
    int volume = 75;
    std::string file;
    std::vector<std::string> files;
    std::vector<std::string> calls;
};

// A document whose transcripts' synchronisation files the test names.
class TestDocument : public CHistoricalVideoDocument {
public:
    // Given for every content id, so it has to be set before the document is opened.
    std::string path;

protected:
    std::string GetSynchronisationPath(const CContentId&) override { return path; }
};

// The video events as the transcript windows and the panel hear them.
class VideoEventRecorder : public CEventConsumer {
public:
    VideoEventRecorder() { Subscribe(CTzVideoEvent::kCategory, CTzVideoEvent::kCode); }
    const char* GetRegistryName() override { return "VideoEventRecorder"; }
    // Location changes are tested first, so one is never counted as a close. They are stored as
    // copies and stay readable after the event is gone; video events with another message are
    // ignored.
    void OnEvent(CKvoEvent* event) override {
        if (auto* place = dynamic_cast<CTzHistoricalVideoLocationChangeEvent*>(event)) {
            places.push_back(*place);
        } else if (auto* video = dynamic_cast<CTzVideoEvent*>(event);
                   video && video->m_nMessage == CTzVideoEvent::kClose) {
            ++closes;
        }
    }
    std::vector<CTzHistoricalVideoLocationChangeEvent> places;
    int closes = 0;
};

// A drive table over temporary folders that records every probe.
class RecordingDrives : public CVideoDriveTable {
public:
    // Logged before the base class looks, so the path is listed whatever the answer is.
    Presence Probe(const std::string& path) const override {
        probes.push_back(path);
        return CVideoDriveTable::Probe(path);
    }
    // Mutable because Probe is const.
    mutable std::vector<std::string> probes;
};

class VideoPlayerFixture : public ::testing::Test {
protected:
    void SetUp() override {
        plat::ui::ensureApplication();
        // Defaults are put back and saved, so that a test does not start from options an earlier
        // one left behind.
        CVideoDataOptions* options = RqxGetVideoDataOpts();
        ASSERT_NE(options, nullptr);
        *options = CVideoDataOptions();
        options->Save(false);
        m_drives = std::make_shared<RecordingDrives>();
        // The folders answer at once: a probe never counts as hung, however loaded the machine.
        m_drives->SetProbeWait(testsupport::kHangBound);
        m_root = testsupport::makeTempDir("drives");
        for (const char* letter : {"c", "d", "e"}) std::filesystem::create_directories(m_root / letter);
        // The indexes count drive letters from A as 0: 2 is C, 3 is D, 4 is E. Each drive has a
        // different type, and the sources in TwoSources name D:, the CD-ROM.
        m_drives->Set(2, (m_root / "c").string(), CVideoDriveTable::kFixed);
        m_drives->Set(3, (m_root / "d").string(), CVideoDriveTable::kCdRom);
        m_drives->Set(4, (m_root / "e").string(), CVideoDriveTable::kRemovable);
        m_appData = testsupport::makeTempDir("appdata");
        m_frame.create(plat::ui::WindowKind::TopLevel, {0, 0, 320, 240}, "Video");
        m_frame.show();
    }
    void TearDown() override {
        // The window is a child of m_frame, so it goes first. m_player must not be used after
        // this.
        m_wnd.reset();
        m_frame.destroy();
    }

    // Two sources of three and two lines: a.mpg with page 1 lines 1-3 at 1, 2 and 3 s; b.mpg
    // with page 2 lines 4-5 at 0.5 and 1.5 s.
    static testsupport::SyncDocument TwoSources() {
        testsupport::SyncDocument doc;
        testsupport::SyncSource a;
        a.source = "D:\\Depo\\a.mpg";
        a.mediaLabel = "Tape 1";
        a.lines = {{1, 1, 1000}, {1, 2, 2000}, {1, 3, 3000}};
        testsupport::SyncSource b;
        b.source = "D:\\Depo\\b.mpg";
        b.mediaLabel = "Tape 2";
        b.lines = {{2, 4, 500}, {2, 5, 1500}};
        doc.sources = {a, b};
        return doc;
    }

    // The path is stored before Open so that GetSynchronisationPath can already answer with it. A
    // failed ASSERT here leaves only this helper, not the test that called it.
    void OpenDocument(const testsupport::SyncDocument& sync, const std::string& id = "TX-1") {
        const auto path = testsupport::makeTempDir("sync") / (id + ".xml");
        testsupport::writeFile(path, testsupport::makeVideoSyncXml(sync));
        m_doc.path = path.string();
        ASSERT_TRUE(m_doc.Open(CContentId(CContentId::kindTranscript, id)));
    }

    void PutFile(const std::string& drive, const std::string& relative) {
        testsupport::writeFile(m_root / drive / relative, "video");
    }

    void CreateWindow() {
        m_wnd = std::make_unique<CHistoricalVideoWnd>(
            &m_doc, m_drives, [this](plat::ui::Window* parent, IWmpClient* client) {
                auto player = std::make_unique<ScriptedPlayer>();
                // The raw pointer is taken before ownership moves out with the returned
                // unique_ptr.
                m_player = player.get();
                player->SetClient(client);
                if (!player->Create("MediaPlayer", {}, parent, CHistoricalVideoWnd::kPlayerId))
                    return std::unique_ptr<CWmpWrapper>();
                return std::unique_ptr<CWmpWrapper>(std::move(player));
            });
        // Set before Create, so the window has the test's own folder from the start.
        m_wnd->SetVideoLocationsFolder(m_appData.string());
        ASSERT_TRUE(m_wnd->Create(&m_frame, 0));
        m_wnd->moveWindow({0, 0, 320, 240});
    }

    void Tick(int times = 1) {
        // Calls the handler directly, so a test decides when a tick happens instead of waiting for
        // a real timer.
        for (int i = 0; i < times; ++i) m_wnd->OnTimer(CHistoricalVideoWnd::kTimerId);
    }

    // The player reached a position (seconds) and the window looked at it.
    void AdvanceTo(double seconds) {
        m_player->position = seconds;
        Tick();
    }

    CHistoricalVideoWnd::PlayerState State() const { return m_wnd->GetPlayerState(); }
    // Needs at least one recorded location change, since back() on an empty vector is undefined.
    const CTzHistoricalVideoLocationChangeEvent& LastPlace() const { return m_events.places.back(); }

    // No box or dialog a test did not plan for may wait for a user.
    plat::ui::TestDriver m_unplanned;
    plat::ui::Window m_frame;
    std::shared_ptr<RecordingDrives> m_drives;
    std::filesystem::path m_root;
    std::filesystem::path m_appData;
    TestDocument m_doc;
    VideoEventRecorder m_events;
    // Declared after m_doc and m_events, so it would be destroyed before them even without
    // TearDown; it was given the address of m_doc.
    std::unique_ptr<CHistoricalVideoWnd> m_wnd;
    // Borrowed, never deleted here; null until the factory in CreateWindow has run.
    ScriptedPlayer* m_player = nullptr;
};

}  // namespace videotest
