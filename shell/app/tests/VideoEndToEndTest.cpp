#include <gtest/gtest.h>

#include <algorithm>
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
#include "tools/testsupport/TestEnvironment.h"
#include "video/pane/HistoricalVideoPane.h"

namespace fs = std::filesystem;
namespace ui = plat::ui;

namespace {

bool WaitFor(const std::function<bool()>& condition) {
    return testsupport::waitUntil(condition, [] { ui::runEventsFor(20); });
}

}  // namespace

// The sample bundle's video deposition, with the video beside the package found as scripts/run
// lets the player find it: Play Video on its page opens the video area of the transcripts panel,
// the video plays and the transcript marks each synchronised line when the video reaches it.
TEST(VideoEndToEnd, PlayVideoPlaysTheSampleDepositionInStepWithItsTranscript) {
    ui::ensureApplication();
    if (!plat::media::Player::backendAvailable()) GTEST_SKIP() << "Qt reports no multimedia back end";
    ui::TestDriver driver;
    ASSERT_TRUE(videotest::RememberSampleVideo(REMEMBER_TOOL, SAMPLE_BUNDLE));
    {
        CFolviaApp app;
        app.SetCommandLine({SAMPLE_BUNDLE});
        ASSERT_TRUE(app.InitInstance());
        videotest::RegisterSilentVideoArea();
        auto* frame = dynamic_cast<CViewerMainFrame*>(app.GetMainFrame());
        ASSERT_NE(frame, nullptr);
        ui::processEvents();

        const auto [title, guid] = videotest::VideoDeposition();
        ASSERT_EQ(title, "Deposition of Harlan Vesey");
        const CContentId id(CContentId::kindTranscript, guid);
        const auto records = videotest::SortedTranscripts();
        const std::string videoGuid = guid;  // a lambda may not capture a structured binding here
        const auto other = std::find_if(records.begin(), records.end(),
                                        [&](const auto& r) { return r.second != videoGuid; });
        ASSERT_NE(other, records.end());

        // Another transcript's page is open too: it must not follow this video.
        CViewerTranscriptPageWnd* otherPage = videotest::OpenTranscriptPage(
            *frame, CContentId(CContentId::kindTranscript, other->second), other->first);
        CViewerTranscriptPageWnd* page = videotest::OpenTranscriptPage(*frame, id, title);
        ASSERT_NE(page, nullptr);
        ASSERT_NE(otherPage, nullptr);
        ASSERT_NE(otherPage->GetTranscriptWindow(), nullptr);
        CViewerTxUI* otherView = otherPage->GetTranscriptWindow()->GetView();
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
        EXPECT_EQ(fs::path(player->GetCurrentVideoPath()),
                  fs::path(SAMPLE_BUNDLE).parent_path() / "Vesey-Deposition.mpg")
            << "found in the folder remembered for the sample";
        // The sample synchronises every examination line: the first on page index 2.
        const std::vector<CVideoLocation>& locations = pane->GetDocument().GetVideoLocations();
        ASSERT_GT(locations.size(), 40u);
        EXPECT_EQ(locations[0].m_nPage, 2);

        // The first line is marked at once; each later line when the video reaches its time.
        CViewerTxUI* view = window->GetView();
        EXPECT_TRUE(view->IsHitBlockShown());
        ASSERT_TRUE(WaitFor([player] { return player->GetPlayerState() == CHistoricalVideoWnd::kPlaying; }));
        for (const long index : {2L, 4L}) {
            SCOPED_TRACE(index);
            ASSERT_TRUE(WaitFor([player, index] { return player->GetCurrentIndex() >= index; }));
            const CVideoLocation& reached = locations[static_cast<std::size_t>(player->GetCurrentIndex())];
            EXPECT_GE(player->GetPlayerCurrentPosition(), reached.m_nPosition)
                << "not before the video is there";
            EXPECT_LT(player->GetPlayerCurrentPosition(), reached.m_nPosition + 1500) << "nor long after";
            ASSERT_TRUE(view->IsHitBlockShown());
            EXPECT_EQ(static_cast<int>(view->GetHitBlock().GetStart().GetPage()), reached.m_nPage);
            EXPECT_EQ(static_cast<int>(view->GetHitBlock().GetStart().GetLine()), reached.m_nLine + 1);
        }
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
