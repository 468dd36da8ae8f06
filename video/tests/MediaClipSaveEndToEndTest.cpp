#include <gtest/gtest.h>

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
#include "tools/testsupport/TestEnvironment.h"
#include "video/mediaclips/CreateClipDialog.h"
#include "video/mediaclips/OfficePresentation.h"
#include "video/mediaclips/ui/MediaClipPane.h"
#include "video/pane/HistoricalVideoPane.h"
#include "video/tests/PrivateDesktop.h"

namespace fs = std::filesystem;
namespace ui = plat::ui;

namespace {

// The sample bundle's video deposition, its video beside the package found as scripts/run lets
// the player find it: its page plays the video, a clip of lines the user selected is made in the
// clip pane below the player, and the pane's Save As cuts it from the player's file behind the
// progress dialog, then writes a presentation of it. The clip holds the frames from the first
// selected line's time to the time the line after the last begins; the presentation links it.
TEST(MediaClipSaveEndToEnd, ClipAndPresentationOfSelectedLinesOfTheSampleVideo) {
    ui::ensureApplication();
    if (!plat::media::Player::backendAvailable()) GTEST_SKIP() << "Qt reports no multimedia back end";
    ui::TestDriver driver;
    const fs::path home = std::getenv("HOME");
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
        ASSERT_FALSE(guid.empty()) << "the sample has a video deposition";
        const CContentId id(CContentId::kindTranscript, guid);
        CViewerTranscriptPageWnd* page = videotest::OpenTranscriptPage(*frame, id, title);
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
        auto* video = dynamic_cast<CHistoricalVideoPane*>(panel->GetVideoPane());
        ASSERT_NE(video, nullptr);

        // Lines 3 to 13 of the first examination page (page index 2), as the user selects them. The
        // clip holds line 13 whole: it ends where line 14 begins.
        const CTranscriptRange selected(CTranscriptPoint(2, 3, 0), CTranscriptPoint(2, 13, 255));
        window->GetView()->SetSelection(selected.GetStart(), selected.GetEnd());
        window->GetView()->OnSelectionChanged(true);  // as the mouse button's release ends it
        ui::processEvents();
        EXPECT_EQ(clips->GetRange().GetStart(), selected.GetStart()) << "the selection reached the clip pane";
        const int startMs = video->GetDocument().GetVideoLocation(2, 3, -1).m_nPosition;
        const int lastLineMs = video->GetDocument().GetVideoLocation(2, 13, -1).m_nPosition;
        const int endMs = video->GetDocument().GetVideoLocation(2, 14, -1).m_nPosition;
        ASSERT_GT(lastLineMs, startMs + 1000);
        ASSERT_GT(endMs, lastLineMs + 200) << "line 13 takes some time";
        // New Clip from the clip pane's bar: the clip dialog takes its description.
        driver.onNextDialog([](ui::Dialog& dialog) {
            dialog.setItemText(CCreateClipDialog::IDC_DESCRIPTION, "Vesey: bay four");
            dialog.routeCommand(ui::IDOK);
            return ui::IDOK;
        });
        clips->OnNewClip();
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
        const auto waitForTheCut = [&](ui::Dialog& dialog) {
            progressShown = true;
            EXPECT_TRUE(testsupport::waitUntil([&] { return dialog.isEnded(); }, [] { ui::runEventsFor(20); }))
                << "the cut did not end";
            return ui::IDCANCEL;
        };
        driver.onNextDialog(waitForTheCut);
        driver.answerNextMessageBox("Would you like to view the new video clip?", ui::IDNO);
        // The bar's Save As button.
        EXPECT_TRUE(ui::sendCommand(*clips, CMediaClipPane::ID_SAVE_CLIPS));
        EXPECT_EQ(proposed, "Vesey_ bay four 3_3");
        EXPECT_TRUE(progressShown);
        EXPECT_EQ(fs::path(clips->GetVideoPath()),
                  fs::path(SAMPLE_BUNDLE).parent_path() / "Vesey-Deposition.mpg")
            << "the player's file";

        // The clip holds the frames from the first selected line's time to the time the line after
        // the last begins (25 a second), give or take the frame a time falls in.
        const cliptest::MediaProbe probe = cliptest::probeMedia(target);
        ASSERT_TRUE(probe.opened) << target;
        ASSERT_FALSE(probe.frameNumbers.empty());
        EXPECT_NEAR(probe.frameNumbers.front(), startMs * 25 / 1000, 1);
        EXPECT_NEAR(probe.frameNumbers.back(), endMs * 25 / 1000 - 1, 1);
        EXPECT_GT(probe.audioPackets, 0) << "with its sound";

        // The same clip as a presentation: its slide links the clip cut beside the deck.
        const std::string deck = (home / "bay four.pptx").string();
        driver.onNextDialog(waitForTheCut);
        PrivateDesktop::installProgram("slides", PrivateDesktop::kPptx);  // the desktop can open it
        driver.answerNextMessageBox("Open new slide in PowerPoint?", ui::IDNO);
        clips->SaveAsPpt(deck);
        ASSERT_TRUE(fs::exists(deck));
        std::string error;
        const auto presentation = office::Presentation::Open(deck, error);
        ASSERT_TRUE(presentation) << error;
        EXPECT_EQ(presentation->SlideCount(), 1);

        EXPECT_TRUE(ui::sendCommand(*video, ID_VIDEO_CLOSE));
        ui::processEvents();
        EXPECT_EQ(app.ExitInstance(), 0);
    }
    SetKvoSettingsKey("");
}

}  // namespace
