#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "clipcutter/tests/MediaProbe.h"
#include "display/transcript/TranscriptPageWnd.h"
#include "display/transcript/TranscriptUIWnd.h"
#include "foundation/settings/KvoSettings.h"
#include "platform/media/Player.h"
#include "platform/ui/Application.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/dialogs/FileDialog.h"
#include "shell/app/FolviaApp.h"
#include "shell/app/ViewerMainFrame.h"
#include "shell/app/navpane/TxNavigationPanel.h"
#include "shell/app/navpane/ViewerNavigationPane.h"
#include "shell/app/tests/VideoViewerTestSupport.h"
#include "tools/testsupport/MediaClipFile.h"
#include "tools/testsupport/TestEnvironment.h"
#include "video/mediaclips/ui/MediaClipPane.h"
#include "video/pane/HistoricalVideoPane.h"

namespace fs = std::filesystem;
namespace ui = plat::ui;

namespace {

// The sample bundle's first transcript with a synchronised video in the home folder (drive C):
// its page plays the video, a clip of its lines is made in the clip pane below the player, and
// the pane's Save As cuts it from the player's file behind the progress dialog.
TEST(MediaClipSaveEndToEnd, SaveAsCutsTheClipFromThePlayersFile) {
    ui::ensureApplication();
    if (!plat::media::Player::backendAvailable()) GTEST_SKIP() << "Qt reports no multimedia back end";
    ui::TestDriver driver;
    const fs::path home = std::getenv("HOME");
    std::string error;
    ASSERT_TRUE(testsupport::writeNumberedClip((home / "depo.mpg").string(), testsupport::ClipFormat::Mpeg,
                                               5.0, {}, &error))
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
        ASSERT_FALSE(records.empty());
        const CContentId id(CContentId::kindTranscript, records[0].second);
        // Page index 1, lines 2 to 5, from 1 s to 3 s of the video.
        ASSERT_TRUE(videotest::WriteSync(id, {{1, 2, 1000}, {1, 3, 1700}, {1, 4, 2300}, {1, 5, 3000}}));
        CViewerTranscriptPageWnd* page = videotest::OpenTranscriptPage(*frame, id, records[0].first);
        ASSERT_NE(page, nullptr);
        CViewerTranscriptUIWnd* window = page->GetTranscriptWindow();
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(ui::sendCommand(*window, CViewerTranscriptUIWnd::ID_PLAY_VIDEO));
        auto* navigation = dynamic_cast<CViewerNavigationPane*>(frame->GetNavigationPane());
        ASSERT_NE(navigation, nullptr);
        CViewerTxNavigationPanel* panel = navigation->GetTranscriptsPanel();
        ASSERT_NE(panel, nullptr);
        ASSERT_TRUE(panel->IsVideoOpen());
        auto* clips = dynamic_cast<CMediaClipPane*>(panel->GetClipPane());
        ASSERT_NE(clips, nullptr);

        clips->AddClip(CTranscriptRange(CTranscriptPoint(1, 2, 0), CTranscriptPoint(1, 6, 0)),
                       CTranscriptRange(CTranscriptPoint(2, 3, 0), CTranscriptPoint(2, 7, 0)),
                       "Witness: answer");
        ui::ListView* report = clips->GetReport();
        ASSERT_EQ(report->itemCount(), 1);
        report->setItemState(0, ui::itemstate::kSelected, ui::itemstate::kSelected);

        const std::string target = (home / "saved.mpg").string();
        std::string proposed;
        driver.onNextDialog([&](ui::Dialog& dialog) {
            auto& file = dynamic_cast<ui::FileDialog&>(dialog);
            proposed = file.typedName();
            file.setTypedName(target);
            file.accept();
            return ui::IDOK;
        });
        bool progressShown = false;
        driver.onNextDialog([&](ui::Dialog& dialog) {
            progressShown = true;
            for (int i = 0; i < 600 && !dialog.isEnded(); ++i) ui::runEventsFor(100);
            return ui::IDCANCEL;
        });
        driver.answerNextMessageBox(ui::IDNO);  // not viewed
        // The bar's Save As button.
        EXPECT_TRUE(ui::sendCommand(*clips, CMediaClipPane::ID_SAVE_CLIPS));
        EXPECT_EQ(proposed, "Witness_ answer 2_3");
        EXPECT_TRUE(progressShown);
        ASSERT_EQ(driver.messageBoxes().size(), 1u);
        EXPECT_EQ(driver.messageBoxes()[0].text, "Would you like to view the new video clip?");
        EXPECT_EQ(clips->GetVideoPath(), (home / "depo.mpg").string()) << "the player's file, as a path here";

        // The clip holds the frames of 1 s to 3 s (25 frames a second).
        const cliptest::MediaProbe probe = cliptest::probeMedia(target);
        ASSERT_TRUE(probe.opened) << target;
        ASSERT_FALSE(probe.frameNumbers.empty());
        EXPECT_EQ(probe.frameNumbers.front(), 25);
        EXPECT_EQ(probe.frameNumbers.back(), 74);

        auto* video = dynamic_cast<CHistoricalVideoPane*>(panel->GetVideoPane());
        ASSERT_NE(video, nullptr);
        EXPECT_TRUE(ui::sendCommand(*video, ID_VIDEO_CLOSE));
        ui::processEvents();
        EXPECT_EQ(app.ExitInstance(), 0);
    }
    SetKvoSettingsKey("");
}

}  // namespace
