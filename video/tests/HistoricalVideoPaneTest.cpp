/*
 * Checks the video pane as a whole: header tree, player window, command bar and position bar, laid
 * out and wired together. CreatePane builds it in a top-level frame with a scripted player from a
 * factory, so no media is played. The tests then expand or collapse the header, send commands or
 * change the player's state, and look at what the other parts show. The shared options must be
 * restored before a pane is made, because the pane takes its visibility from them.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "controllers/core/OptionsController.h"
#include "foundation/events/EventConsumer.h"
#include "platform/gfx/Image.h"
#include "platform/ui/Application.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/window/Idle.h"
#include "video/VideoServices.h"
#include "video/pane/HistoricalVideoPane.h"
#include "video/tests/VideoPlayerFixture.h"

namespace ui = plat::ui;
namespace gfx = plat::gfx;

namespace {

class HistoricalVideoPaneTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui::ensureApplication();
        // The options object outlives a test, so it is put back to its defaults first.
        // HiddenWhileTheOptionSaysSo would otherwise leave the pane hidden for the tests that run
        // after it.
        CVideoDataOptions* options = RqxGetVideoDataOpts();
        *options = CVideoDataOptions();
        options->Save(false);
        m_frame.create(ui::WindowKind::TopLevel, {0, 0, 400, 700}, "Panel");
        m_frame.show();
    }
    void CreatePane() {
        auto drives = std::make_shared<CVideoDriveTable>();
        // The factory is given the parent window and the client the player serves, and hands
        // ownership of the player back through the base class pointer.
        m_pane = std::make_unique<CHistoricalVideoPane>(drives, [](ui::Window* parent, IWmpClient* client) {
            auto player = std::make_unique<videotest::ScriptedPlayer>();
            player->SetClient(client);
            player->Create("MediaPlayer", {}, parent, CHistoricalVideoWnd::kPlayerId);
            return std::unique_ptr<CWmpWrapper>(std::move(player));
        });
        ASSERT_TRUE(m_pane->Create(&m_frame, 0));
        // The layout test computes from this size, and 400 is also the width passed to the height
        // queries.
        m_pane->moveWindow({0, 0, 400, 600});
    }
    void TearDown() override {
        // The pane is a child of the frame, so it is destroyed while the frame still exists.
        m_pane.reset();
        m_frame.destroy();
    }
    ui::TestDriver m_unplanned;
    ui::Window m_frame;
    std::unique_ptr<CHistoricalVideoPane> m_pane;
    videotest::VideoEventRecorder m_events;
};

TEST_F(HistoricalVideoPaneTest, HeightsFollowTheHeader) {
    // Constructed but without a call to Create, so the header and the bars do not exist and the
    // height query has to cope with that.
    m_pane = std::make_unique<CHistoricalVideoPane>();
    EXPECT_EQ(m_pane->GetDesiredHeight(400, 0), 0) << "no windows yet";
    m_pane.reset();
    CreatePane();
    int layouts = 0;
    m_pane->SetSizeChangedHandler([&layouts] { ++layouts; });
    ASSERT_TRUE(m_pane->IsVideoVisible()) << "the header expands while it is made";
    // The bars are asked for their own height, so the total needs no fixed number for them: 30 for
    // the header, three quarters of 400 for the picture, then the bars. At 401 the picture would
    // be 300.75 high and stays at 300.
    const int bars = m_pane->GetCmdBar()->heightForWidth(400) + m_pane->GetPosBar()->heightForWidth(400);
    EXPECT_GT(bars, 0);
    EXPECT_EQ(m_pane->GetDesiredHeight(400, 0), 30 + 300 + bars);
    EXPECT_EQ(m_pane->GetDesiredHeight(401, 0), 30 + 300 + bars) << "three quarters, rounded down";

    // Collapsing hides the player and both bars and leaves 29, one less than the 30 above the
    // player when expanded. The handler runs once for this change and once for the expansion, so
    // the owner can lay out again.
    m_pane->GetHeader()->expand(m_pane->GetHeader()->GetItem(), ui::TreeView::Expand::Collapse);
    EXPECT_EQ(layouts, 1);
    EXPECT_FALSE(m_pane->IsVideoVisible());
    EXPECT_EQ(m_pane->GetDesiredHeight(400, 0), 29);
    EXPECT_FALSE(m_pane->GetPlayerWindow()->isVisible());
    EXPECT_FALSE(m_pane->GetCmdBar()->isVisible());
    EXPECT_FALSE(m_pane->GetPosBar()->isVisible());

    m_pane->GetHeader()->expand(m_pane->GetHeader()->GetItem(), ui::TreeView::Expand::Expand);
    EXPECT_EQ(layouts, 2);
    EXPECT_TRUE(m_pane->GetPlayerWindow()->isVisible());
    EXPECT_TRUE(m_pane->GetCmdBar()->isVisible());
    // The bars at the bottom, the player between the header and them.
    const int h1 = m_pane->GetPosBar()->heightForWidth(400);
    const int h2 = m_pane->GetCmdBar()->heightForWidth(400);
    const gfx::Rect pos = m_pane->GetPosBar()->windowRect();
    const gfx::Rect player = m_pane->GetPlayerWindow()->windowRect();
    const gfx::Rect pane = m_pane->windowRect();
    EXPECT_EQ(pos.bottom - pane.top, 600);
    EXPECT_EQ(pos.height(), h1);
    EXPECT_EQ(player.top - pane.top, 30);
    // The position bar sits at the very bottom, and this height leaves h2 above it for the command
    // bar.
    EXPECT_EQ(player.height(), 600 - 30 - h1 - h2);
}

TEST_F(HistoricalVideoPaneTest, TheHeaderItem) {
    CreatePane();
    CHistoricalVideoHeader* header = m_pane->GetHeader();
    const ui::TreeItem item = header->GetItem();
    // The blanks around the word are part of the text and must show up in the styled version as
    // well.
    EXPECT_EQ(header->itemText(item), " Video ");
    EXPECT_EQ(header->itemState(item, ui::itemstate::kStateImageMask), ui::itemstate::stateImage(8));
    EXPECT_NE(header->GetNormalStyle(item).find("<b> Video </b></font>"), std::string::npos);
    EXPECT_TRUE(header->itemState(item, ui::itemstate::kExpanded) != 0);
}

TEST_F(HistoricalVideoPaneTest, TheBarsControlsInOrder) {
    CreatePane();
    std::vector<int> ids;
    for (const ui::ToolControl& c : m_pane->GetCmdBar()->controls()) ids.push_back(c.id());
    EXPECT_EQ(ids, (std::vector<int>{ID_VIDEO_PLAY, ID_VIDEO_PAUSE, ID_VIDEO_STOP, ID_VIDEO_VOLUME,
                                     ID_VIDEO_MUTE, ID_VIDEO_FULLSCREEN, ID_VIDEO_CLOSE}));
    // The check concerns buttons, so the volume slider is passed over. A button may lack its icon
    // or its caption but not both, and it needs a tooltip in either case.
    for (const ui::ToolControl& c : m_pane->GetCmdBar()->controls()) {
        if (c.type() != ui::ToolControlType::Button) continue;
        EXPECT_TRUE(!ui::ToolBar::commandIcon(c.iconId()).isNull() || !c.caption().empty())
            << "button " << c.id() << " shows nothing";
        EXPECT_FALSE(c.tooltip().empty());
    }
    const ui::ToolControl volume = m_pane->GetCmdBar()->control(ID_VIDEO_VOLUME);
    EXPECT_EQ(volume.type(), ui::ToolControlType::Slider);
    EXPECT_EQ(volume.rect().width(), 80);
    EXPECT_EQ(volume.rangeMax(), 100);
    const ui::ToolControl close = m_pane->GetCmdBar()->control(ID_VIDEO_CLOSE);
    EXPECT_TRUE(close.isRightAligned());
    EXPECT_GE(close.rect().right, 400 - 8) << "at the right end";
    const ui::ToolControl position = m_pane->GetPosBar()->control(ID_VIDEO_POSITION);
    EXPECT_EQ(position.type(), ui::ToolControlType::Slider);
    EXPECT_GT(position.rect().width(), 300) << "stretched over the bar";
}

TEST_F(HistoricalVideoPaneTest, CommandsRunThroughTheBarsToThePlayer) {
    CreatePane();
    // Close belongs to the command bar: the video closes for every listener.
    EXPECT_TRUE(ui::sendCommand(*m_pane, ID_VIDEO_CLOSE));
    // The recorder is read after the queued events have run, so a close that is delivered late is
    // counted too.
    ui::processEvents();
    EXPECT_EQ(m_events.closes, 1);
    // The playback commands reach the player window; idle, it offers none of them.
    EXPECT_TRUE(ui::queryCommandState(*m_pane, ID_VIDEO_PLAY).claimed);
    EXPECT_FALSE(ui::queryCommandState(*m_pane, ID_VIDEO_PLAY).enabled);
    // Stopping an idle player takes effect at once. No report from the player is awaited, unlike
    // the stop of a playing one in HistoricalVideoWndTest.cpp.
    EXPECT_TRUE(ui::sendCommand(*m_pane, ID_VIDEO_STOP));
    EXPECT_EQ(m_pane->GetPlayerWindow()->GetPlayerState(), CHistoricalVideoWnd::kStopped);
}

// The player changes its state on its own (its timer, the media's events): the bar's buttons
// follow once the events are handled, without input from the user.
TEST_F(HistoricalVideoPaneTest, TheBarsButtonsFollowThePlayersStateWithoutInput) {
    CreatePane();
    CHistoricalVideoWnd* player = m_pane->GetPlayerWindow();
    ui::ToolBar* bar = m_pane->GetCmdBar();
    // Moves the window out of idle, where Play is disabled too, into a state whose buttons differ
    // from those while playing.
    player->OnVideoStop();
    // Until the events settle and nothing more is asked for.
    for (int i = 0; i < 3; ++i) {
        ui::runIdlePass();
        ui::processEvents();
    }
    ASSERT_TRUE(bar->control(ID_VIDEO_PLAY).isEnabled()) << "stopped";
    ASSERT_FALSE(bar->control(ID_VIDEO_PAUSE).isEnabled());
    player->OnVideoPlay();
    ASSERT_EQ(player->GetPlayerState(), CHistoricalVideoWnd::kPlaying);
    // No idle pass is forced here, in contrast to the loop above: the state change itself has to
    // bring about the update of the buttons.
    ui::processEvents();
    EXPECT_FALSE(bar->control(ID_VIDEO_PLAY).isEnabled());
    EXPECT_TRUE(bar->control(ID_VIDEO_PAUSE).isEnabled());
}

TEST_F(HistoricalVideoPaneTest, PaintsTheBandAndTheLineUnderTheHeader) {
    CreatePane();
    m_pane->repaintNow();
    const gfx::Image picture = m_pane->grab();
    // Row 29 is the last of the 30 rows above the player, so the line closes the header band; row
    // 5 lies inside the band.
    EXPECT_EQ(picture.pixel(200, 29), CHistoricalVideoPane::kLineColor);
    EXPECT_EQ(picture.pixel(200, 5), gfx::sysColor(gfx::kColorWindow));
}

TEST_F(HistoricalVideoPaneTest, HiddenWhileTheOptionSaysSo) {
    // Set before CreatePane, as the option is looked at while the pane is made.
    RqxGetVideoDataOpts()->m_bShowVideoPane = false;
    CreatePane();
    EXPECT_FALSE(m_pane->isVisible());
    EXPECT_FALSE(m_pane->GetPlayerWindow()->isVisible());
}

TEST_F(HistoricalVideoPaneTest, PlaysOnlyItsTranscript) {
    CreatePane();
    m_pane->OpenDocument(CContentId(CContentId::kindTranscript, "A"));
    // The id text is compared exactly, upper and lower case included. Opening the document is
    // enough for a match; no playback has been started.
    EXPECT_TRUE(m_pane->IsPlaying("A"));
    EXPECT_FALSE(m_pane->IsPlaying("a"));
    EXPECT_FALSE(m_pane->IsPlaying("B"));
    EXPECT_TRUE(m_pane->HasPlayerWindow());
}

}  // namespace
