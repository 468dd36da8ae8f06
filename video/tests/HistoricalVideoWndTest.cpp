/*
 * Checks the states and the timer of CHistoricalVideoWnd, which plays a transcript's video files
 * and moves the transcript along with them. The scripted player records the calls it gets, while a
 * test plays the media's part through DurationRead, PlayStateChanged or ErrorDetected and moves
 * time on with Tick and AdvanceTo. Starting takes two steps: Play opens a file and waits, and the
 * reported duration then releases the state that was asked for. The last two tests use the
 * platform's player on a generated clip and are skipped where there is no back end.
 */
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QVideoWidget>
#include <functional>
#include <utility>

#include "platform/media/Player.h"
#include "tools/testsupport/QuietPlayer.h"
#include "platform/ui/Commands.h"
#include "platform/ui/WindowImpl.h"
#include "tools/testsupport/MediaClipFile.h"
#include "tools/testsupport/TestEnvironment.h"
#include "video/tests/VideoPlayerFixture.h"

using videotest::VideoPlayerFixture;
using State = CHistoricalVideoWnd::PlayerState;

namespace {

class HistoricalVideoWndTest : public VideoPlayerFixture {
protected:
    // The whole video from a.mpg on C, playing.
    void StartPlaying() {
        // The first file has to exist before Play, which otherwise begins a search for it; the
        // second is needed by the tests that roll over.
        PutFile("c", "a.mpg");
        PutFile("c", "b.mpg");
        OpenDocument(TwoSources());
        CreateWindow();
        m_wnd->Play(-1, -1, -1, -1, -1, -1);
        // The window compares the playing position with the player's duration to notice the end of
        // a file, so the scripted value has to agree with the one reported on the next line.
        m_player->duration = 4.0;
        m_wnd->DurationRead(4.0);
        // A fatal failure here leaves only this helper, and the calling test goes on. State() is
        // the fixture's call while State:: names the alias, because look-up in front of :: ignores
        // functions.
        ASSERT_EQ(State(), State::kPlaying);
    }
};

TEST_F(HistoricalVideoWndTest, CreationAndDestructionMoveTheTranscriptToItsTopWithTheTranscriptsIdText) {
    OpenDocument(TwoSources());
    CreateWindow();
    ASSERT_EQ(m_events.places.size(), 1u);
    EXPECT_EQ(LastPlace().m_nPage, 0);
    EXPECT_EQ(LastPlace().m_nLine, 0);
    EXPECT_EQ(LastPlace().m_nContext, 0);
    // Only the windows of this transcript follow: the id text with no kind.
    EXPECT_EQ(LastPlace().m_contentId, CContentId(CContentId::kindNone, "TX-1"));
    EXPECT_TRUE(m_wnd->hasTimer(CHistoricalVideoWnd::kTimerId));
    // The first place came from creating the window and the second comes from destroying it, so
    // the recorder has to outlive m_wnd.
    m_wnd.reset();
    ASSERT_EQ(m_events.places.size(), 2u);
    EXPECT_EQ(LastPlace().m_nPage, 0);
    EXPECT_EQ(LastPlace().m_nLine, 0);
}

TEST_F(HistoricalVideoWndTest, PlayingFindsTheFileSeeksAndReportsTheLineBelowTheTranscriptsNumbering) {
    StartPlaying();
    EXPECT_EQ(m_player->files, std::vector<std::string>{"a.mpg"});
    EXPECT_EQ(m_wnd->GetCurrentVideoPath(), "c:\\a.mpg");
    // Location 0 is at 1000 ms and the player counts in seconds, hence 1.0.
    EXPECT_EQ(m_player->position, 1.0);
    EXPECT_EQ(LastPlace().m_nPage, 1);
    EXPECT_EQ(LastPlace().m_nLine, 2) << "the location's line is one below the transcript's";
}

// The state table's transitions, each reached through the player's events and the commands.
TEST_F(HistoricalVideoWndTest, StateTransitions) {
    StartPlaying();
    // The codes in this test are the player's: 1 paused, 2 playing, 0 stopped. The window follows
    // the first two on its own but ignores the 0 unless it has asked for the stop.
    m_wnd->PlayStateChanged(1);
    EXPECT_EQ(State(), State::kPaused) << "player reports paused";
    m_wnd->PlayStateChanged(2);
    EXPECT_EQ(State(), State::kPlaying) << "player reports playing";
    m_wnd->PlayStateChanged(0);
    EXPECT_EQ(State(), State::kPlaying) << "a stop nobody asked for changes nothing";

    m_wnd->OnVideoPause();
    EXPECT_EQ(State(), State::kPaused) << "pause command";
    m_wnd->OnVideoPlay();
    EXPECT_EQ(State(), State::kPlaying) << "play command from paused";

    m_wnd->OnVideoStop();
    EXPECT_TRUE(m_wnd->IsStopRequested());
    EXPECT_EQ(State(), State::kPlaying) << "the stop waits for the player's event";
    // The request flag separates this 0 from the one ignored above: it lets the event through and
    // is cleared by it.
    m_wnd->PlayStateChanged(0);
    EXPECT_EQ(State(), State::kStopped);
    EXPECT_FALSE(m_wnd->IsStopRequested());

    m_wnd->OnVideoPlay();
    EXPECT_EQ(State(), State::kPlaying) << "play command from stopped";

    // While the player is busy the timer does nothing.
    m_player->busy = true;
    const auto seeks = m_player->calls.size();
    // 2.5 s lies past the second line, so with a player that is not busy this step would have
    // moved the playing location on.
    AdvanceTo(2.5);
    EXPECT_EQ(m_player->calls.size(), seeks);
    EXPECT_EQ(m_wnd->GetPlayingLocation().m_nIndex, 0);
}

TEST_F(HistoricalVideoWndTest, PauseWhileStoppedPlaysForTheDurationThenPausesAtThePlayingLine) {
    StartPlaying();
    m_wnd->OnVideoStop();
    m_wnd->PlayStateChanged(0);
    ASSERT_EQ(State(), State::kStopped);
    // Drops the calls made while starting up, so the lists below show what the pause alone causes.
    m_player->calls.clear();

    // The window reaches a pause from stopped by playing first. The duration report turns the wait
    // into a pending change, and the next tick carries it out. The seek to 1000 comes last, so the
    // picture ends on the playing line however far the player had run meanwhile.
    m_wnd->OnVideoPause();
    EXPECT_EQ(State(), State::kWaitForDuration);
    EXPECT_EQ(m_wnd->GetStateAfterDuration(), State::kPaused);
    EXPECT_EQ(m_player->calls, std::vector<std::string>{"play"});
    m_wnd->DurationRead(4.0);
    EXPECT_EQ(State(), State::kChangePending);
    EXPECT_EQ(m_wnd->GetRequestedState(), State::kPaused);
    Tick();
    EXPECT_EQ(State(), State::kPaused);
    EXPECT_EQ(m_player->calls, (std::vector<std::string>{"play", "pause", "seek 1000"}));
}

TEST_F(HistoricalVideoWndTest, TheWholeVideoPlaysAcrossBothFilesAndStopsAfterTheLast) {
    StartPlaying();
    AdvanceTo(1.0);
    EXPECT_EQ(m_wnd->GetPlayingLocation().m_nIndex, 0) << "the player has not moved";
    AdvanceTo(1.5);
    EXPECT_EQ(m_wnd->GetPlayingLocation().m_nIndex, 0) << "still before the second line";
    AdvanceTo(2.1);
    // The second line passed: the file's last line is reported.
    EXPECT_EQ(m_wnd->GetPlayingLocation().m_nIndex, 2);
    EXPECT_EQ(LastPlace().m_nLine, 4);

    // At the player's duration the window moves on to location 3, the first of the next source, at
    // 500 ms. The new file's duration is not known yet, so the state leaves playing until
    // DurationRead comes.
    AdvanceTo(4.0);  // the end of a.mpg: roll over to b.mpg
    EXPECT_EQ(m_player->files, (std::vector<std::string>{"a.mpg", "b.mpg"}));
    EXPECT_EQ(m_wnd->GetCurrentVideoPath(), "c:\\b.mpg") << "the next file is looked for beside the first";
    EXPECT_EQ(State(), State::kWaitForDuration);
    EXPECT_EQ(LastPlace().m_nPage, 2);
    EXPECT_EQ(LastPlace().m_nLine, 5);
    EXPECT_DOUBLE_EQ(m_player->position, 0.5);
    m_player->duration = 2.0;
    m_wnd->DurationRead(2.0);
    ASSERT_EQ(State(), State::kPlaying);

    AdvanceTo(2.0);  // the end of the last file
    EXPECT_TRUE(m_wnd->IsStopRequested());
    m_wnd->PlayStateChanged(0);
    // Back to the range's first line, stopped there.
    EXPECT_EQ(LastPlace().m_nPage, 1);
    EXPECT_EQ(LastPlace().m_nLine, 2);
    // The range begins in a.mpg while b.mpg is open, so the first file is opened again, its
    // duration awaited and one more tick needed before the state is stopped. Where the range
    // begins in the open file, as in the range test further down, the stop event is enough.
    m_wnd->DurationRead(4.0);
    Tick();
    EXPECT_EQ(State(), State::kStopped);
    EXPECT_EQ(m_player->files, (std::vector<std::string>{"a.mpg", "b.mpg", "a.mpg"}));
    Tick(5);
    EXPECT_EQ(m_player->files.size(), 3u) << "nothing plays after the last file";
}

// The player at a line's very millisecond marks that line, though its place comes in seconds
// (2.01 s is a hair below 2010 ms as a double): the picture there is the line's.
TEST_F(HistoricalVideoWndTest, ThePlayerAtALinesMillisecondMarksThatLine) {
    PutFile("c", "a.mpg");
    testsupport::SyncDocument doc;
    testsupport::SyncSource a;
    a.source = "D:\\Depo\\a.mpg";
    a.mediaLabel = "Tape 1";
    a.lines = {{1, 1, 1000}, {1, 2, 2010}, {1, 3, 4060}, {1, 4, 8190}, {1, 5, 9000}, {1, 6, 9500}};
    doc.sources = {a};
    OpenDocument(doc);
    CreateWindow();
    m_wnd->Play(-1, -1, -1, -1, -1, -1);
    m_player->duration = 10.0;
    m_wnd->DurationRead(10.0);
    ASSERT_EQ(State(), State::kPlaying);
    for (const auto& [ms, index] : {std::pair{2010, 1}, {4060, 2}, {8190, 3}}) {
        SCOPED_TRACE(ms);
        // AdvanceTo takes seconds. Cutting 2.01 * 1000 down to an integer gives 2009, which is
        // before location 1 at 2010 and would leave location 0 marked.
        AdvanceTo(ms / 1000.0);
        EXPECT_EQ(m_wnd->GetPlayingLocation().m_nIndex, index);
        EXPECT_EQ(m_wnd->GetPlayingLocation().m_nPosition, ms);
        EXPECT_EQ(LastPlace().m_nLine, index + 2);
    }
}

// A file that ends before its last lines were reached still rolls over to the next file.
TEST_F(HistoricalVideoWndTest, AFileEndingEarlyRollsOverToTheNextFile) {
    StartPlaying();
    AdvanceTo(1.5);
    ASSERT_EQ(m_wnd->GetCurrentIndex(), 0);
    // Shortens the media so that it ends at 1.6 s, before the second line. The roll-over then has
    // to pass over locations 1 and 2 and go to 3, the first of b.mpg.
    m_player->duration = 1.6;
    AdvanceTo(1.6);
    EXPECT_EQ(m_player->files, (std::vector<std::string>{"a.mpg", "b.mpg"}));
    EXPECT_EQ(m_wnd->GetPlayingLocation().m_nIndex, 3);
    EXPECT_EQ(State(), State::kWaitForDuration);
}

TEST_F(HistoricalVideoWndTest, TheEndOfARangeStopsAndReturnsToItsFirstLine) {
    PutFile("c", "a.mpg");
    OpenDocument(TwoSources());
    CreateWindow();
    // Transcript lines 2 and 3 of page 1 (locations 0 and 1): the end line is played.
    m_wnd->Play(1, 2, -1, 1, 3, -1);
    EXPECT_EQ(m_wnd->GetBeginIndex(), 0);
    EXPECT_EQ(m_wnd->GetEndIndex(), 2);
    m_player->duration = 4.0;
    m_wnd->DurationRead(4.0);
    AdvanceTo(1.9);
    EXPECT_FALSE(m_wnd->IsStopRequested());
    AdvanceTo(2.1);
    EXPECT_TRUE(m_wnd->IsStopRequested()) << "location 2 is the range's end";
    m_wnd->PlayStateChanged(0);
    EXPECT_EQ(State(), State::kStopped);
    EXPECT_EQ(LastPlace().m_nPage, 1);
    EXPECT_EQ(LastPlace().m_nLine, 2);
    EXPECT_DOUBLE_EQ(m_player->position, 1.0);
}

TEST_F(HistoricalVideoWndTest, RangesOutsideTheSynchronisedPages) {
    PutFile("c", "a.mpg");
    PutFile("c", "b.mpg");
    OpenDocument(TwoSources());
    CreateWindow();
    // A start after the last synchronised page: positioned on the end entry, not played on.
    m_wnd->Play(9, 1, -1, 9, 5, -1);
    EXPECT_EQ(m_wnd->GetStateAfterDuration(), State::kStopped);
    m_wnd->DurationRead(2.0);
    Tick();
    EXPECT_EQ(State(), State::kStopped);
    // The end entry repeats the position of the last line, so standing on it means a seek to that
    // line's 1500 ms.
    EXPECT_EQ(m_player->calls.back(), "seek 1500");

    // An end page without synchronised lines plays from the start to the end of the recording.
    m_wnd->Play(1, 2, -1, 5, 1, -1);
    // Transcript page 5 lies after the last synchronised page, so its look-up gives the end entry,
    // which is the last index of the location list.
    EXPECT_EQ(m_wnd->GetEndIndex(), static_cast<long>(m_doc.GetVideoLocations().size()) - 1);
    EXPECT_EQ(m_wnd->GetStateAfterDuration(), State::kPlaying);
}

TEST_F(HistoricalVideoWndTest, PlayDoesNothingWhileThePaneIsHiddenByTheOptions) {
    PutFile("c", "a.mpg");
    OpenDocument(TwoSources());
    RqxGetVideoDataOpts()->m_bShowVideoPane = false;
    CreateWindow();
    EXPECT_FALSE(m_wnd->isVisible());
    // Play gives up before it looks for a file: the player's list stays empty although a.mpg is in
    // place, and the state remains idle.
    m_wnd->Play(-1, -1, -1, -1, -1, -1);
    EXPECT_TRUE(m_player->files.empty());
    EXPECT_EQ(State(), State::kIdle);
}

TEST_F(HistoricalVideoWndTest, AnErrorIsShownOnceOnTheNextTickThenThePlayerCloses) {
    struct Case {
        int drive;
        const char* expected;
    };
    for (const Case& c :
         {Case{2, CHistoricalVideoWnd::kErrorFileMoved}, Case{3, CHistoricalVideoWnd::kErrorDriveOpen}}) {
        SCOPED_TRACE(c.drive);
        // Drive 2 gives the letter c and drive 3 gives d. The drives option is set to the same
        // letter, so the file is found on the drive the case is about.
        const std::string letter(1, static_cast<char>('a' + c.drive));
        PutFile(letter, "a.mpg");
        OpenDocument(TwoSources());
        m_events.closes = 0;
        RqxGetVideoDataOpts()->m_strDrives = c.drive == 2 ? "C" : "D";
        RqxGetVideoDataOpts()->Save(false);
        CreateWindow();
        m_wnd->Play(-1, -1, -1, -1, -1, -1);
        ASSERT_EQ(m_wnd->GetCurrentVideoPath(), letter + ":\\a.mpg");
        // Lives for one case, so its list of message boxes starts empty.
        plat::ui::TestDriver driver;
        // Errors are stored here and shown by the timer, which is why there is no box before Tick.
        // That same tick ends the timer, so the box does not come up a second time.
        m_wnd->ErrorDetected(0x80004005, "first");
        m_wnd->ErrorDetected(0x80070002, "second");
        EXPECT_EQ(m_wnd->GetErrorMessage(), c.expected) << "the second error keeps the first text";
        EXPECT_TRUE(driver.messageBoxes().empty());
        Tick();
        ASSERT_EQ(driver.messageBoxes().size(), 1u);
        EXPECT_EQ(driver.messageBoxes()[0].text, std::string(c.expected) + "\n\nfirst")
            << "with the player's reason";
        EXPECT_EQ(driver.messageBoxes()[0].icon(), 0x30u);
        EXPECT_FALSE(m_wnd->hasTimer(CHistoricalVideoWnd::kTimerId));
        EXPECT_EQ(m_events.closes, 1);
        m_wnd.reset();
        // Takes the file away so that the next case finds a.mpg on its own drive alone.
        std::filesystem::remove(m_root / letter / "a.mpg");
    }
}

TEST_F(HistoricalVideoWndTest, CommandStatesFollowThePlayerState) {
    // One row describes one player state, and the order of the fields is the order of the values
    // in the braces below. The last field covers both the volume and the position slider.
    struct Row {
        const char* name;
        bool play, playChecked, pause, pauseChecked, stop, stopChecked, mute, fullScreen, sliders;
    };
    auto check = [this](const Row& r) {
        SCOPED_TRACE(r.name);
        auto state = [this](int id) { return plat::ui::queryCommandState(*m_wnd, id); };
        EXPECT_EQ(state(ID_VIDEO_PLAY).enabled, r.play);
        EXPECT_EQ(state(ID_VIDEO_PLAY).checked, r.playChecked);
        EXPECT_EQ(state(ID_VIDEO_PAUSE).enabled, r.pause);
        EXPECT_EQ(state(ID_VIDEO_PAUSE).checked, r.pauseChecked);
        EXPECT_EQ(state(ID_VIDEO_STOP).enabled, r.stop);
        EXPECT_EQ(state(ID_VIDEO_STOP).checked, r.stopChecked);
        EXPECT_EQ(state(ID_VIDEO_MUTE).enabled, r.mute);
        EXPECT_EQ(state(ID_VIDEO_FULLSCREEN).enabled, r.fullScreen);
        EXPECT_EQ(state(ID_VIDEO_VOLUME).enabled, r.sliders);
        EXPECT_EQ(state(ID_VIDEO_POSITION).enabled, r.sliders);
    };
    OpenDocument(TwoSources());
    CreateWindow();
    check({"idle", false, false, false, false, false, false, false, false, false});
    plat::ui::TestDriver driver;  // the search's dialog is cancelled
    // a.mpg does not exist yet, so Play ends up searching. Once PutFile has added it, the next
    // tick finds it and the window goes on to wait for the duration.
    m_wnd->Play(-1, -1, -1, -1, -1, -1);
    check({"scanning", false, false, false, false, false, false, false, false, false});
    PutFile("c", "a.mpg");
    Tick();
    check({"waiting", false, false, false, false, false, false, false, false, true});
    m_wnd->DurationRead(4.0);
    // From here on the command of the current state is checked instead of enabled. Mute and full
    // screen are offered while playing or paused, and the sliders from the moment a file is open,
    // so they stay enabled when stopped.
    check({"playing", false, true, true, false, true, false, true, true, true});
    m_wnd->OnVideoPause();
    check({"paused", true, false, false, true, true, false, true, true, true});
    m_wnd->OnVideoStop();
    m_wnd->PlayStateChanged(0);
    check({"stopped", true, false, false, false, false, true, false, false, true});
}

TEST_F(HistoricalVideoWndTest, TheSlidersFollowThePlayerAndTheRange) {
    StartPlaying();
    plat::ui::ToolBar bar(&m_frame);
    ASSERT_TRUE(bar.createBar());
    plat::ui::ToolControl volume = bar.addSlider(ID_VIDEO_VOLUME, 80);
    volume.setRange(0, 100);
    plat::ui::ToolControl position = bar.addSlider(ID_VIDEO_POSITION, 0);
    plat::ui::ToolControl mute = bar.addButton(ID_VIDEO_MUTE);
    // With the window as owner, updateControls asks it for the command states. SetSliders below
    // hands it the two sliders whose range and place it sets while answering.
    bar.setOwner(m_wnd.get());
    m_wnd->SetSliders(volume, position);
    m_player->volume = 40;
    bar.updateControls();
    EXPECT_EQ(volume.pos(), 40);
    EXPECT_EQ(position.rangeMax(), 5) << "five locations after the first";
    // The icon shows the state of the sound: unmuted has an icon of its own, and muted uses the
    // one under the button's command id.
    EXPECT_EQ(mute.iconId(), ID_VIDEO_UNMUTED_ICON);
    m_player->muted = true;
    bar.updateControls();
    EXPECT_EQ(mute.iconId(), ID_VIDEO_MUTE);
    AdvanceTo(2.1);
    bar.updateControls();
    EXPECT_EQ(position.pos(), 2);

    // The user moves the volume slider: the options keep it and their notice sets the player.
    volume.setPos(55);
    // setPos moves the control alone. The command with the slider's notice makes the window read
    // the new place and pass it on.
    EXPECT_TRUE(plat::ui::sendCommand(*m_wnd, ID_VIDEO_VOLUME, plat::ui::notify::kSliderMoved));
    EXPECT_EQ(RqxGetVideoDataOpts()->m_nVolume, 55);
    EXPECT_EQ(m_player->volume, 55);

    // The user moves the position slider: paused on that line.
    position.setPos(3);
    // Location 3 is the first of the second source, so moving the slider there changes the file as
    // well as the place.
    m_wnd->OnVideoPosition();
    EXPECT_EQ(m_wnd->GetPlayingLocation().m_nIndex, 3);
    EXPECT_EQ(LastPlace().m_nPage, 2);
    EXPECT_EQ(m_player->files.back(), "b.mpg");
}

TEST_F(HistoricalVideoWndTest, OptionsChangesReachThePlayer) {
    StartPlaying();
    CVideoDataOptions* options = RqxGetVideoDataOpts();
    // The three fields are changed first and one Save(true) then carries them to the window
    // together; m_nNumLines becomes its number of highlighted lines.
    options->m_nVolume = 30;
    options->m_bMute = true;
    options->m_nNumLines = 3;
    options->Save(true);
    EXPECT_EQ(m_player->volume, 30);
    EXPECT_TRUE(m_player->muted);
    EXPECT_EQ(m_wnd->GetHiliteLines(), 3);

    // The options muted the sound just before, so this toggle turns it on again and writes the new
    // value back.
    m_wnd->OnVideoMute();
    EXPECT_FALSE(m_player->muted);
    EXPECT_FALSE(options->m_bMute) << "the mute is kept in the options";
}

// The panel reopens the document for another transcript before it plays again: the window
// must not hold on to the first transcript's locations.
TEST_F(HistoricalVideoWndTest, ASecondDocumentOpenedWhilePlaying) {
    StartPlaying();
    AdvanceTo(2.1);
    // Index 2 is valid in the first document but lies past the second, which has one line and the
    // end entry. Play must therefore start from the new document's locations and not from the
    // index the window still holds.
    ASSERT_EQ(m_wnd->GetCurrentIndex(), 2);
    testsupport::SyncDocument small;
    testsupport::SyncSource only;
    only.source = "c.mpg";
    only.lines = {{7, 1, 400}};
    small.sources = {only};
    PutFile("c", "c.mpg");
    OpenDocument(small, "TX-2");
    ASSERT_EQ(m_doc.GetVideoLocations().size(), 2u);
    m_wnd->Play(-1, -1, -1, -1, -1, -1);
    EXPECT_EQ(m_player->files.back(), "c.mpg");
    EXPECT_EQ(LastPlace().m_nPage, 7);
    EXPECT_EQ(LastPlace().m_contentId.m_strId, "TX-2");
}

}  // namespace

namespace {

// Runs window events until the condition holds; false only when the hang bound passed first.
bool WaitFor(const std::function<bool()>& condition) {
    // The real player's state changes arrive as events, so the second function keeps events
    // running between two checks of the condition. A plain sleep would hold them up.
    return testsupport::waitUntil(condition, [] { plat::ui::runEventsFor(20); });
}

// The window over the platform's media player on a generated clip, its timer running.
TEST_F(HistoricalVideoWndTest, ARealClipPlaysAndTheTranscriptFollows) {
    if (!plat::media::Player::backendAvailable()) GTEST_SKIP() << "Qt reports no multimedia back end";
    std::string error;
    // The clip lasts 3.0 seconds and so reaches beyond the last line at 2500 ms.
    ASSERT_TRUE(testsupport::writeMediaClip((m_root / "c" / "a.mpg").string(), testsupport::ClipFormat::Mpeg,
                                            3.0, &error))
        << error;
    testsupport::SyncDocument sync;
    testsupport::SyncSource a;
    a.source = "a.mpg";
    a.lines = {{1, 1, 100}, {1, 2, 600}, {1, 3, 1100}, {1, 4, 2500}};
    sync.sources = {a};
    OpenDocument(sync);
    // Built here and not through CreateWindow, because the factory has to make the platform's
    // player instead of the scripted one.
    m_wnd = std::make_unique<CHistoricalVideoWnd>(
        &m_doc, m_drives, [](plat::ui::Window* parent, IWmpClient* client) {
            return CreateWmpPlayer("MediaPlayer", {}, parent, CHistoricalVideoWnd::kPlayerId, client,
                                   plat::gfx::rgb(0, 0, 0), testsupport::kQuietPlayer);
        });
    m_wnd->SetVideoLocationsFolder(m_appData.string());
    ASSERT_TRUE(m_wnd->Create(&m_frame, 0));
    m_wnd->moveWindow({0, 0, 320, 240});
    m_wnd->Play(-1, -1, -1, -1, -1, -1);
    ASSERT_TRUE(WaitFor([this] { return State() == State::kPlaying; })) << "state " << State();
    ASSERT_TRUE(WaitFor([this] { return m_wnd->GetCurrentIndex() >= 1; }))
        << "the timer follows the playing position";
    EXPECT_GE(LastPlace().m_nLine, 3);
    m_wnd->OnVideoPause();
    ASSERT_TRUE(WaitFor([this] { return State() == State::kPaused; }));
    const long paused = m_wnd->GetPlayerCurrentPosition();
    // A short fixed wait only to see that nothing moves: a paused player has no event to wait for.
    plat::ui::runEventsFor(300);
    EXPECT_NEAR(m_wnd->GetPlayerCurrentPosition(), paused, 50) << "paused stays";
}

// Paused, Mute and Full Screen stay offered and work. Each of three times the picture fills the
// screen, and comes back into its window, at the window's place and size, by Esc and by a double
// click, and again after the window was resized while the picture filled the screen. The Mute
// button shows the sound's state throughout.
TEST_F(HistoricalVideoWndTest, PausedTheRealPictureGoesFullScreenAndComesBackByEscOrDoubleClick) {
    if (!plat::media::Player::backendAvailable()) GTEST_SKIP() << "Qt reports no multimedia back end";
    std::string error;
    ASSERT_TRUE(testsupport::writeMediaClip((m_root / "c" / "a.mpg").string(), testsupport::ClipFormat::Mpeg,
                                            3.0, &error))
        << error;
    testsupport::SyncDocument sync;
    testsupport::SyncSource a;
    a.source = "a.mpg";
    a.lines = {{1, 1, 100}, {1, 2, 600}};
    sync.sources = {a};
    OpenDocument(sync);
    m_wnd = std::make_unique<CHistoricalVideoWnd>(
        &m_doc, m_drives, [](plat::ui::Window* parent, IWmpClient* client) {
            return CreateWmpPlayer("MediaPlayer", {}, parent, CHistoricalVideoWnd::kPlayerId, client,
                                   plat::gfx::rgb(0, 0, 0), testsupport::kQuietPlayer);
        });
    m_wnd->SetVideoLocationsFolder(m_appData.string());
    ASSERT_TRUE(m_wnd->Create(&m_frame, 0));
    // The rectangle holds left, top, right and bottom, so the window is 250 - 10 = 240 wide and
    // 200 - 20 = 180 high, the size expected below.
    m_wnd->moveWindow({10, 20, 250, 200});
    QWidget* frame = plat::ui::widgetOf(&m_frame);
    // Looked up once, while the picture is still among the frame's children; in full screen it
    // belongs to another top-level window. The same widget is used to the end of the test.
    auto* picture = frame->findChild<QVideoWidget*>();
    ASSERT_NE(picture, nullptr);
    m_wnd->Play(-1, -1, -1, -1, -1, -1);
    ASSERT_TRUE(WaitFor([this] { return State() == State::kPlaying; })) << "state " << State();
    ASSERT_TRUE(plat::ui::sendCommand(*m_wnd, ID_VIDEO_PAUSE));
    ASSERT_TRUE(WaitFor([this] { return State() == State::kPaused; }));

    ASSERT_TRUE(plat::ui::queryCommandState(*m_wnd, ID_VIDEO_MUTE).enabled);
    EXPECT_FALSE(RqxGetVideoDataOpts()->m_bMute);
    ASSERT_TRUE(plat::ui::sendCommand(*m_wnd, ID_VIDEO_MUTE));
    EXPECT_TRUE(RqxGetVideoDataOpts()->m_bMute) << "paused, Mute mutes";
    EXPECT_TRUE(m_wnd->GetPlayer()->GetMute());

    // The picture in its window: where it was before full screen.
    const auto inItsWindow = [&](int width, int height) {
        // Parent window, place and size are checked together, since a picture that is merely
        // visible could still sit in a window of its own or at a wrong place in the frame.
        return !picture->isFullScreen() && !picture->isWindow() && picture->window() == frame &&
               picture->isVisible() && picture->mapTo(frame, QPoint(0, 0)) == QPoint(10, 20) &&
               picture->size() == QSize(width, height);
    };
    ASSERT_TRUE(inItsWindow(240, 180));
    // Full screen, every time: the picture fills the screen of its window.
    const QRect screen = frame->screen()->geometry();
    // In full screen the picture sits in another window than the frame, and both have to cover the
    // screen: a full-screen window with a small picture in it does not count.
    const auto fillsTheScreen = [&] {
        QWidget* window = picture->window();
        return window != frame && window->isFullScreen() && window->isVisible() && picture->isVisible() &&
               window->geometry() == screen && QRect(picture->mapToGlobal(QPoint(0, 0)), picture->size()) == screen;
    };
    const auto enterFullScreen = [&] {
        // The window system's changes take effect while events run, so the result is waited for
        // below. An ASSERT that fails in here leaves only the lambda, and the test goes on.
        ASSERT_TRUE(plat::ui::queryCommandState(*m_wnd, ID_VIDEO_FULLSCREEN).enabled);
        ASSERT_TRUE(plat::ui::sendCommand(*m_wnd, ID_VIDEO_FULLSCREEN));
        ASSERT_TRUE(WaitFor(fillsTheScreen)) << "the picture's window " << picture->window()->geometry().width()
                                             << "x" << picture->window()->geometry().height() << ", the picture "
                                             << picture->width() << "x" << picture->height();
        EXPECT_TRUE(m_wnd->GetPlayer()->IsFullScreen());
    };
    // The Mute button shows the sound's state, full screen and back included.
    const auto muteShown = [&] { return plat::ui::queryCommandState(*m_wnd, ID_VIDEO_MUTE).checked; };
    EXPECT_TRUE(muteShown());
    const auto pressEscape = [picture] {
        // sendEvent delivers at once and takes no ownership, so the event can live on the stack.
        // Sending it straight to the picture makes the key independent of the keyboard focus.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(picture, &press);
    };
    const auto doubleClick = [picture] {
        const QPointF at(picture->width() / 2.0, picture->height() / 2.0);
        QMouseEvent click(QEvent::MouseButtonDblClick, at, picture->mapToGlobal(at), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(picture, &click);
    };

    enterFullScreen();
    pressEscape();
    EXPECT_TRUE(WaitFor([&] { return inItsWindow(240, 180); })) << "Esc";
    EXPECT_FALSE(m_wnd->GetPlayer()->IsFullScreen());
    EXPECT_EQ(State(), State::kPaused);
    EXPECT_TRUE(m_wnd->GetPlayer()->GetMute());
    EXPECT_TRUE(muteShown()) << "muted, after full screen and back";

    enterFullScreen();
    doubleClick();
    EXPECT_TRUE(WaitFor([&] { return inItsWindow(240, 180); })) << "double click";

    // The window changes size behind the full-screen picture: it comes back at the new size.
    enterFullScreen();
    // The new size is 210 - 10 = 200 by 170 - 20 = 150. The full-screen check that follows does
    // not wait, as the resize must leave the picture on the screen alone; the size counts once the
    // picture is back.
    m_wnd->moveWindow({10, 20, 210, 170});
    EXPECT_TRUE(fillsTheScreen());
    pressEscape();
    EXPECT_TRUE(WaitFor([&] { return inItsWindow(200, 150); })) << "after a resize";
    EXPECT_EQ(State(), State::kPaused);
    // The sound has been muted since the first Mute command, so this second one turns it on, and
    // the button has to follow while the player stays paused.
    ASSERT_TRUE(plat::ui::sendCommand(*m_wnd, ID_VIDEO_MUTE));
    EXPECT_FALSE(m_wnd->GetPlayer()->GetMute());
    EXPECT_FALSE(muteShown()) << "unmuted";
}

}  // namespace
