#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "controllers/core/OptionsController.h"
#include "display/transcript/TranscriptPageWnd.h"
#include "display/transcript/TranscriptUIWnd.h"
#include "display/transcript/TxView.h"
#include "foundation/settings/KvoSettings.h"
#include "platform/media/Player.h"
#include "platform/ui/Application.h"
#include "platform/ui/TestDriver.h"
#include "shell/app/FolviaApp.h"
#include "shell/app/ViewerMainFrame.h"
#include "shell/app/navpane/TxNavigationPanel.h"
#include "shell/app/navpane/ViewerNavigationPane.h"
#include "shell/app/tests/VideoViewerTestSupport.h"
#include "tools/testsupport/MediaClipFile.h"
#include "tools/testsupport/TestEnvironment.h"
#include "video/pane/HistoricalVideoPane.h"

namespace fs = std::filesystem;
namespace ui = plat::ui;

namespace {

bool WaitFor(const std::function<bool()>& condition, int milliseconds = 20000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        ui::runEventsFor(20);
    }
    return true;
}

}  // namespace

// The sample bundle's first transcript gets a synchronisation file and a clip in the home
// folder (drive C); Play Video on its page opens the video area of the transcripts panel, the
// clip plays and the transcript marks the synchronised lines as the video reaches them.
TEST(VideoEndToEnd, PlayVideoPlaysTheClipAndTheTranscriptFollows) {
    ui::ensureApplication();
    if (!plat::media::Player::backendAvailable()) GTEST_SKIP() << "Qt reports no multimedia back end";
    ui::TestDriver driver;
    const fs::path home = std::getenv("HOME");
    std::string error;
    ASSERT_TRUE(
        testsupport::writeMediaClip((home / "depo.mpg").string(), testsupport::ClipFormat::Mpeg, 3.0, &error))
        << error;
    {
        CFolviaApp app;
        app.SetCommandLine({SAMPLE_BUNDLE});
        ASSERT_TRUE(app.InitInstance());
        videotest::RegisterSilentVideoArea();
        auto* frame = dynamic_cast<CViewerMainFrame*>(app.GetMainFrame());
        ASSERT_NE(frame, nullptr);
        ui::processEvents();

        const auto records = videotest::SortedTranscripts();
        ASSERT_GE(records.size(), 2u);
        const CContentId id(CContentId::kindTranscript, records[0].second);
        // Its synchronisation: page 1, transcript lines 3 to 6, in the first two seconds.
        ASSERT_TRUE(videotest::WriteSync(id, {{1, 2, 100}, {1, 3, 700}, {1, 4, 1300}, {1, 5, 1900}}));

        // Another transcript's page is open too: it must not follow this video.
        CViewerTranscriptPageWnd* other = videotest::OpenTranscriptPage(
            *frame, CContentId(CContentId::kindTranscript, records[1].second), records[1].first);
        CViewerTranscriptPageWnd* page = videotest::OpenTranscriptPage(*frame, id, records[0].first);
        ASSERT_NE(page, nullptr);
        ASSERT_NE(other, nullptr);
        ASSERT_NE(other->GetTranscriptWindow(), nullptr);
        CViewerTxUI* otherView = other->GetTranscriptWindow()->GetView();
        ASSERT_NE(otherView, nullptr);
        CViewerTranscriptUIWnd* window = page->GetTranscriptWindow();
        ASSERT_NE(window, nullptr);
        ASSERT_NE(window->GetView(), nullptr);

        // Play Video from the transcript's page: no selection, the whole video.
        EXPECT_TRUE(ui::sendCommand(*window, CViewerTranscriptUIWnd::ID_PLAY_VIDEO));
        auto* navigation = dynamic_cast<CViewerNavigationPane*>(frame->GetNavigationPane());
        ASSERT_NE(navigation, nullptr);
        CViewerTxNavigationPanel* panel = navigation->GetTranscriptsPanel();
        ASSERT_NE(panel, nullptr);
        ASSERT_TRUE(panel->IsVideoOpen());
        auto* pane = dynamic_cast<CHistoricalVideoPane*>(panel->GetVideoPane());
        ASSERT_NE(pane, nullptr);
        EXPECT_TRUE(pane->isVisible());
        EXPECT_GT(pane->windowRect().height(), 200) << "the panel gives the video its height";
        // The media-clip pane right below it, expanded: the list and its bar.
        ASSERT_NE(panel->GetClipPane(), nullptr);
        ui::Window* clips = panel->GetClipPane()->GetWindow();
        ASSERT_NE(clips, nullptr);
        EXPECT_TRUE(clips->isVisible());
        EXPECT_EQ(clips->windowRect().top, pane->windowRect().bottom);
        EXPECT_GT(clips->windowRect().height(), 29);
        CHistoricalVideoWnd* player = pane->GetPlayerWindow();
        ASSERT_NE(player, nullptr);
        EXPECT_EQ(player->GetCurrentVideoPath(), "c:\\depo.mpg");

        // The first line is marked at once; later lines as the video reaches them.
        CViewerTxUI* view = window->GetView();
        EXPECT_TRUE(view->IsHitBlockShown());
        ASSERT_TRUE(WaitFor([player] { return player->GetPlayerState() == CHistoricalVideoWnd::kPlaying; }));
        ASSERT_TRUE(WaitFor([player] { return player->GetCurrentIndex() >= 2; }));
        EXPECT_TRUE(view->IsHitBlockShown());
        EXPECT_GE(view->GetHitBlock().GetStart().GetLine(), 4);
        EXPECT_FALSE(otherView->IsHitBlockShown()) << "only the synchronised transcript follows";
        EXPECT_TRUE(driver.messageBoxes().empty());

        // Close: the video area goes, the transcript's mark with it.
        EXPECT_TRUE(ui::sendCommand(*pane, ID_VIDEO_CLOSE));
        ui::processEvents();
        EXPECT_FALSE(panel->IsVideoOpen());
        EXPECT_FALSE(view->IsHitBlockShown());
        EXPECT_EQ(app.ExitInstance(), 0);
    }
    SetKvoSettingsKey("");
}
