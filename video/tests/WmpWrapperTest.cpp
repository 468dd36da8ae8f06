/*
 * Checks the player that CreateWmpPlayer returns, first for its settings without playing anything,
 * then by playing a generated two-second clip. The player reports to a ClientRecorder, and the
 * clip test compares that record with what the player's own queries say. Playback goes on through
 * window events, so each wait has to keep running them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/fs/FileSystem.h"
#include "platform/gfx/Image.h"
#include "platform/media/Player.h"
#include "platform/ui/Application.h"
#include "tools/testsupport/MediaClipFile.h"
#include "tools/testsupport/QuietPlayer.h"
#include "tools/testsupport/TestEnvironment.h"
#include "video/player/WmpWrapper.h"

namespace {

// All three callbacks write to one list, so a test can check the order between different kinds of
// event.
class ClientRecorder : public IWmpClient {
public:
    void PlayStateChanged(long state) override { events.push_back("state " + std::to_string(state)); }
    void DurationRead(double duration) override {
        durations.push_back(duration);
        events.push_back("duration");
    }
    void ErrorDetected(long code, const std::string& description) override {
        events.push_back("error " + std::to_string(code) + " " + description);
    }
    std::vector<std::string> events;
    std::vector<double> durations;
};

// Runs window events until the condition holds; false only when the hang bound passed first.
bool waitFor(const std::function<bool()>& condition) {
    // Events run in short slices between checks, because a plain sleep would keep the awaited
    // callbacks from arriving.
    return testsupport::waitUntil(condition, [] { plat::ui::runEventsFor(20); });
}

class WmpWrapperTest : public ::testing::Test {
protected:
    void SetUp() override {
        plat::ui::ensureApplication();
        m_frame.create(plat::ui::WindowKind::TopLevel, {0, 0, 320, 240}, "Video");
        m_frame.show();
    }
    plat::ui::Window m_frame;
    // The player gets this object's address. Each test holds its player in a local variable, so
    // the player is gone before the recorder and the frame.
    ClientRecorder m_client;
};

TEST_F(WmpWrapperTest, FactoryMakesAChildWithThePlayerAndItsBackground) {
    auto player = CreateWmpPlayer("MediaPlayer", {0, 0, 0, 0}, &m_frame, 101, &m_client,
                                  plat::gfx::rgb(0, 0, 0), testsupport::kQuietPlayer);
    ASSERT_NE(player, nullptr);
    EXPECT_TRUE(player->IsControlCreated());
    EXPECT_EQ(player->GetID(), 101);
    EXPECT_EQ(player->parent(), &m_frame);
    EXPECT_EQ(player->GetBackgroundColor(), plat::gfx::rgb(0, 0, 0));
    EXPECT_TRUE(player->IsStopped());
    EXPECT_FALSE(player->IsReconnecting());

    player->SetVolume(75);
    EXPECT_EQ(player->GetVolume(), 75);
    // Muted before the file is set, since the check below is that loading keeps the setting.
    player->SetMute(true);
    player->SetFileName((testsupport::testRoot() / "a.mpg").string());
    EXPECT_TRUE(player->GetMute()) << "a new file must not bring the sound back";
    EXPECT_EQ(player->GetFileName(), (testsupport::testRoot() / "a.mpg").string());

    // The getters for the context menu and the controls are read through the concrete class.
    auto* media = dynamic_cast<CWmpMediaPlayer*>(player.get());
    ASSERT_NE(media, nullptr);
    media->SetEnableContextMenu(false);
    media->ShowControls(false);
    EXPECT_FALSE(media->GetEnableContextMenu());
    EXPECT_FALSE(media->GetShowControls());
}

// The file is named by the program's Windows-1252 text; on disk its name is UTF-8, with an
// accented letter.
TEST_F(WmpWrapperTest, PlaysAClipReportingTheLengthBeforePlaying) {
    if (!plat::media::Player::backendAvailable()) GTEST_SKIP() << "Qt reports no multimedia back end";
    const std::string path = (testsupport::makeTempDir("media") / "d\u00e9position.wmv").string();
    std::string error;
    ASSERT_TRUE(testsupport::writeMediaClip(path, testsupport::ClipFormat::Wmv, 2.0, &error)) << error;
    auto player = CreateWmpPlayer("MediaPlayer", {0, 0, 0, 0}, &m_frame, 101, &m_client,
                                  plat::gfx::rgb(0, 0, 0), testsupport::kQuietPlayer);
    ASSERT_NE(player, nullptr);
    player->MovePlayer(0, 0, 320, 240, true);
    player->SetFileName(plat::fs::fromHost(path));
    EXPECT_EQ(player->GetFileName(), plat::fs::fromHost(path));
    // Unknown until the file is read, or already its own (a file read through a device is read at
    // once).
    const double length = player->GetDuration();
    EXPECT_TRUE(length == 0.0 || std::fabs(length - 2.0) < 0.1) << length;
    player->Play();
    // A recorded event also ends the wait, so an error shows up at once instead of running into
    // the hang bound. The next assertion prints that first event.
    ASSERT_TRUE(waitFor([&] { return player->IsPlaying() || !m_client.events.empty(); }));
    ASSERT_GE(m_client.events.size(), 2u) << (m_client.events.empty() ? "" : m_client.events[0]);
    // The length has to arrive before the playing state, with nothing reported between the two.
    EXPECT_EQ(m_client.events[0], "duration");
    EXPECT_EQ(m_client.events[1], "state 2");
    EXPECT_NEAR(m_client.durations[0], 2.0, 0.1);
    player->Pause();
    ASSERT_TRUE(waitFor([&] { return player->IsPaused(); }));
    // Seeking while paused keeps the position from running on, so it can be compared with 1.0
    // within 0.2 s.
    player->SetCurrentPosition(1.0);
    ASSERT_TRUE(waitFor([&] { return std::fabs(player->GetCurrentPosition() - 1.0) < 0.2; }));
    player->Stop();
    ASSERT_TRUE(waitFor([&] { return player->IsStopped(); }));
    EXPECT_EQ(m_client.events.back(), "state 0");
}

}  // namespace
