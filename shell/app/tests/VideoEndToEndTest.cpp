#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QVideoFrame>
#include <QVideoSink>
#include <QVideoWidget>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bundle/manager/BundleManager.h"
#include "controllers/core/OptionsController.h"
#include "controllers/core/VideoLocationDoc.h"
#include "display/transcript/TranscriptPageWnd.h"
#include "display/transcript/TranscriptUIWnd.h"
#include "display/transcript/TxView.h"
#include "foundation/files/XFileSys.h"
#include "foundation/settings/KvoSettings.h"
#include "platform/fs/FileSystem.h"
#include "platform/gfx/Color.h"
#include "platform/media/Player.h"
#include "platform/ui/Application.h"
#include "platform/ui/EventLoop.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/WindowImpl.h"
#include "platform/ui/frame/MenuBar.h"
#include "shell/app/FolviaApp.h"
#include "shell/app/ViewerMainFrame.h"
#include "shell/app/navpane/TxNavigationPanel.h"
#include "shell/app/navpane/ViewerNavigationPane.h"
#include "shell/app/tests/VideoViewerTestSupport.h"
#include "shell/kit/frame/ShellIds.h"
#include "tools/testsupport/PlayedRun.h"
#include "tools/testsupport/QuietPlayer.h"
#include "tools/testsupport/TestEnvironment.h"
#include "transcript/text/TranscriptRange.h"
#include "video/document/HistoricalVideoDocument.h"
#include "video/pane/HistoricalVideoPane.h"
#include "video/player/WmpWrapper.h"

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
            // The line at the position the player window's timer followed last (the position
            // itself moves on between that run and this look, the more so on a loaded machine).
            const auto current = static_cast<std::size_t>(player->GetCurrentIndex());
            const CVideoLocation& reached = locations[current];
            const long followed = player->GetPlayingLocation().m_nPosition;
            EXPECT_GE(followed, reached.m_nPosition) << "not before the video is there";
            ASSERT_LT(current + 1, locations.size());
            EXPECT_LT(followed, locations[current + 1].m_nPosition) << "nor after the next line begins";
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

namespace {

// The viewer started on the sample bundle with the real player (no sound device), the video
// deposition's page open and its video played from the page's bar (Play Video).
class VesseyVideo {
public:
    VesseyVideo() {
        ui::ensureApplication();
        if (!plat::media::Player::backendAvailable()) return;
        EXPECT_TRUE(videotest::RememberSampleVideo(REMEMBER_TOOL, SAMPLE_BUNDLE));
        m_app.SetCommandLine({SAMPLE_BUNDLE});
        if (!m_app.InitInstance()) return;
        videotest::RegisterSilentVideoArea();
        frame = dynamic_cast<CViewerMainFrame*>(m_app.GetMainFrame());
        if (frame == nullptr) return;
        ui::processEvents();
        navigation = dynamic_cast<CViewerNavigationPane*>(frame->GetNavigationPane());
        panel = navigation ? navigation->GetTranscriptsPanel() : nullptr;
        const auto [title, guid] = videotest::VideoDeposition();
        // The sample's folder remembered where this viewer reads the video locations, as the tool
        // did: tests run one after another in one process keep the first one's data folder.
        {
            const std::string appData = CBundleManager::GetInstance()->GetApplicationDataFolder();
            fs::create_directories(plat::fs::hostName(appData));
            CVideoLocationDoc locations(appData + CVideoLocationDoc::kFileName);
            locations.SetLocation(guid, plat::fs::fromHost(fs::path(SAMPLE_BUNDLE).parent_path().string()));
            locations.Save();
        }
        page = videotest::OpenTranscriptPage(*frame, CContentId(CContentId::kindTranscript, guid), title);
    }
    ~VesseyVideo() {
        if (!m_exited && frame != nullptr) m_app.ExitInstance();
        SetKvoSettingsKey("");
    }
    bool Ready() const { return navigation != nullptr && panel != nullptr && page != nullptr; }

    // Play Video on the page's bar; the video pane once its player plays.
    CHistoricalVideoPane* Play() {
        CViewerTranscriptUIWnd* window = page->GetTranscriptWindow();
        if (window == nullptr || !ui::sendCommand(*window, CViewerTranscriptUIWnd::ID_PLAY_VIDEO))
            return nullptr;
        auto* pane = dynamic_cast<CHistoricalVideoPane*>(panel->GetVideoPane());
        if (pane == nullptr || pane->GetPlayerWindow() == nullptr) return nullptr;
        CHistoricalVideoWnd* player = pane->GetPlayerWindow();
        if (!WaitFor([player] { return player->GetPlayerState() == CHistoricalVideoWnd::kPlaying; })) {
            ADD_FAILURE() << "the player's state " << player->GetPlayerState() << ", the file "
                          << player->GetCurrentVideoPath() << ", desired " << player->GetVideoFilePath()
                          << ", message boxes " << m_driver.messageBoxes().size();
            return nullptr;
        }
        return pane;
    }
    // The panel in front of the navigation pane, as a click on its caption brings it.
    void BringToFront(int panelNumber) {
        navigation->ActivatePanel(navigation->FindPanel(panelNumber));
        navigation->RecalcLayout();
        ui::processEvents();
    }
    int Exit() {
        m_exited = true;
        return m_app.ExitInstance();
    }

    CViewerMainFrame* frame = nullptr;
    CViewerNavigationPane* navigation = nullptr;
    CViewerTxNavigationPanel* panel = nullptr;
    CViewerTranscriptPageWnd* page = nullptr;

private:
    ui::TestDriver m_driver;
    CFolviaApp m_app;
    bool m_exited = false;
};

QVideoWidget* PictureOf(CHistoricalVideoPane& pane) {
    return ui::widgetOf(pane.GetPlayerWindow())->findChild<QVideoWidget*>();
}

// The screen rectangles of the shown windows of the system that are not the frame's own: the
// picture's, and any other a media window made.
std::vector<QRect> ShownWindowsBesideTheFrame(CViewerMainFrame& frame) {
    const QWindow* own = ui::widgetOf(&frame)->windowHandle();
    std::vector<QRect> shown;
    for (QWindow* window : QGuiApplication::allWindows()) {
        if (window == own || !window->isVisible()) continue;
        shown.emplace_back(window->mapToGlobal(QPoint(0, 0)), window->size());
    }
    return shown;
}

QRect ScreenRect(const plat::gfx::Rect& r) {
    return QRect(r.left, r.top, r.width(), r.height());
}

}  // namespace

// Play, Stop, then File > Exit: the frame closes and its widgets go first (as when the program
// ends), then the objects that owned the player; the program ends cleanly.
TEST(VideoEndToEnd, ExitAfterPlayAndStopEndsCleanly) {
    VesseyVideo viewer;
    if (!plat::media::Player::backendAvailable()) GTEST_SKIP() << "Qt reports no multimedia back end";
    ASSERT_TRUE(viewer.Ready());
    CHistoricalVideoPane* pane = viewer.Play();
    ASSERT_NE(pane, nullptr);
    CHistoricalVideoWnd* player = pane->GetPlayerWindow();
    ASSERT_TRUE(WaitFor([player] { return player->GetCurrentIndex() >= 1; }));
    EXPECT_TRUE(ui::sendCommand(*pane, ID_VIDEO_STOP));
    ASSERT_TRUE(WaitFor([player] { return player->GetPlayerState() == CHistoricalVideoWnd::kStopped; }));

    QPointer<QWidget> picture = PictureOf(*pane);
    ASSERT_FALSE(picture.isNull());
    EXPECT_TRUE(ui::sendCommand(*viewer.frame, ID_APP_EXIT));
    ASSERT_TRUE(WaitFor([&] { return picture.isNull(); })) << "the frame's widgets go with it";
    EXPECT_EQ(viewer.Exit(), 0);
}

// Full Screen, then Esc, three times while paused: each time the picture fills the screen, and
// comes back into its pane; Mute, pressed before, shows pressed throughout.
TEST(VideoEndToEnd, FullScreenFillsTheScreenEveryTimeAndMuteShowsTheSound) {
    VesseyVideo viewer;
    if (!plat::media::Player::backendAvailable()) GTEST_SKIP() << "Qt reports no multimedia back end";
    ASSERT_TRUE(viewer.Ready());
    CHistoricalVideoPane* pane = viewer.Play();
    ASSERT_NE(pane, nullptr);
    CHistoricalVideoWnd* player = pane->GetPlayerWindow();
    EXPECT_TRUE(ui::sendCommand(*pane, ID_VIDEO_PAUSE));
    ASSERT_TRUE(WaitFor([player] { return player->GetPlayerState() == CHistoricalVideoWnd::kPaused; }));
    EXPECT_TRUE(ui::sendCommand(*pane, ID_VIDEO_MUTE));
    const auto mutePressed = [pane] { return ui::queryCommandState(*pane, ID_VIDEO_MUTE).checked; };
    EXPECT_TRUE(mutePressed());

    QVideoWidget* picture = PictureOf(*pane);
    ASSERT_NE(picture, nullptr);
    QWidget* frame = ui::widgetOf(viewer.frame);
    const QRect screen = frame->screen()->geometry();
    const QRect inPane = QRect(picture->mapToGlobal(QPoint(0, 0)), picture->size());
    ASSERT_FALSE(inPane.isEmpty());
    for (int entry = 1; entry <= 3; ++entry) {
        SCOPED_TRACE(entry);
        EXPECT_TRUE(ui::sendCommand(*pane, ID_VIDEO_FULLSCREEN));
        EXPECT_TRUE(WaitFor([&] {
            return picture->window() != frame && picture->window()->isFullScreen() &&
                   picture->window()->geometry() == screen &&
                   QRect(picture->mapToGlobal(QPoint(0, 0)), picture->size()) == screen;
        })) << "the picture "
            << picture->width() << "x" << picture->height();
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(picture->window(), &escape);
        EXPECT_TRUE(WaitFor([&] {
            return picture->window() == frame && picture->isVisible() &&
                   QRect(picture->mapToGlobal(QPoint(0, 0)), picture->size()) == inPane;
        }));
        EXPECT_EQ(player->GetPlayerState(), CHistoricalVideoWnd::kPaused);
        EXPECT_TRUE(mutePressed()) << "the sound is still muted";
    }
    EXPECT_TRUE(ui::sendCommand(*pane, ID_VIDEO_MUTE));
    EXPECT_FALSE(mutePressed());
}

// With the Documents panel in front, Play on the page's bar plays the text in step; nothing of
// the video shows outside its pane (no window at a size of its own over the menu bar). Brought
// to the front, the Transcripts panel shows the picture in its pane, during and after playing.
TEST(VideoEndToEnd, PlayWithTheDocumentsPanelInFrontShowsNothingOutsideThePane) {
    VesseyVideo viewer;
    if (!plat::media::Player::backendAvailable()) GTEST_SKIP() << "Qt reports no multimedia back end";
    ASSERT_TRUE(viewer.Ready());
    viewer.BringToFront(1);
    ASSERT_FALSE(viewer.panel->isVisible());
    CHistoricalVideoPane* pane = viewer.Play();
    ASSERT_NE(pane, nullptr);
    CHistoricalVideoWnd* player = pane->GetPlayerWindow();
    ASSERT_TRUE(WaitFor([player] { return player->GetCurrentIndex() >= 1; })) << "the text follows";
    EXPECT_EQ(ShownWindowsBesideTheFrame(*viewer.frame), std::vector<QRect>{});

    viewer.BringToFront(0);
    ASSERT_TRUE(pane->isVisible());
    const auto insideThePane = [&] {
        const QRect area = ScreenRect(player->windowRect());
        const std::vector<QRect> shown = ShownWindowsBesideTheFrame(*viewer.frame);
        return !area.isEmpty() &&
               std::all_of(shown.begin(), shown.end(), [&](const QRect& r) { return area.contains(r); });
    };
    QVideoWidget* picture = PictureOf(*pane);
    ASSERT_NE(picture, nullptr);
    EXPECT_TRUE(WaitFor([&] {
        return picture->isVisible() &&
               QRect(picture->mapToGlobal(QPoint(0, 0)), picture->size()) == ScreenRect(player->windowRect());
    })) << "the picture fills its place in the pane";
    EXPECT_TRUE(insideThePane());
    EXPECT_TRUE(ui::sendCommand(*pane, ID_VIDEO_STOP));
    ASSERT_TRUE(WaitFor([player] { return player->GetPlayerState() == CHistoricalVideoWnd::kStopped; }));
    EXPECT_TRUE(insideThePane()) << "after playing";
}

// Play Video on the deposition's page: the picture starts at the key frame at or before the first
// synchronised line's time (the video, an MPEG program stream with a key frame every second,
// once started at the key frame after it and missed the line's first words). Every picture is
// heard from the moment the picture is made: on a loaded machine the back end draws the first
// ones before Play Video returns. The back end shows the video's first picture once before the
// place is sought; the verdict reads where the play that reached the line started.
TEST(VideoEndToEnd, PlayVideoStartsNoLaterThanTheFirstLine) {
    std::vector<std::int64_t> shown;  // every picture's start; outlives the viewer and its picture
    VesseyVideo viewer;
    if (!plat::media::Player::backendAvailable()) GTEST_SKIP() << "Qt reports no multimedia back end";
    ASSERT_TRUE(viewer.Ready());
    RegisterHistoricalVideoArea([&shown](ui::Window* parent, IWmpClient* client) {
        auto player = CreateWmpPlayer("MediaPlayer", {}, parent, CHistoricalVideoWnd::kPlayerId, client,
                                      plat::gfx::rgb(0, 0, 0), testsupport::kQuietPlayer);
        QVideoWidget* picture = ui::widgetOf(parent)->findChild<QVideoWidget*>();
        if (picture)
            QObject::connect(picture->videoSink(), &QVideoSink::videoFrameChanged, picture->videoSink(),
                             [&shown](const QVideoFrame& frame) {
                                 if (frame.startTime() >= 0) shown.push_back(frame.startTime() / 1000);
                             });
        return player;
    });
    CViewerTranscriptUIWnd* window = viewer.page->GetTranscriptWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(ui::sendCommand(*window, CViewerTranscriptUIWnd::ID_PLAY_VIDEO));
    auto* pane = dynamic_cast<CHistoricalVideoPane*>(viewer.panel->GetVideoPane());
    ASSERT_NE(pane, nullptr);
    const long line = pane->GetDocument().GetVideoLocations().at(0).m_nPosition;
    ASSERT_TRUE(WaitFor([&] { return !shown.empty() && shown.back() >= line; }));
    std::string record;
    for (std::int64_t ms : shown) record += " " + std::to_string(ms);
    // The longest step from one picture to the next within a play (ms): a few pictures at 25 a
    // second; the first picture stands a second before the key frame the play starts from.
    const std::int64_t started = testsupport::playedRunStart(shown, line, 200);
    EXPECT_LE(started, line + 40) << "no later than the line; pictures:" << record;
    EXPECT_GE(started, line - 1000 - 200) << "from the key frame before it; pictures:" << record;
    EXPECT_EQ(viewer.Exit(), 0);
}

namespace {

// What the picture showed while the video played: each picture's time, and how many runs of the
// player window's timer (the transcript follows the player's position on it) had begun before it.
struct ShownPicture {
    long ms = 0;
    std::size_t runsBefore = 0;
};

// The transcript's marking as one run of the timer left it: the line marked, and the player's
// position that run followed.
struct Marking {
    int page = -1;
    int line = -1;
    long position = -1;
};

// Records, as each run of a window's timer begins, the marking the run before left.
class MarkingRecorder : public QObject {
public:
    MarkingRecorder(QWidget* timed, std::function<Marking()> marking)
        : m_timed(timed), m_marking(std::move(marking)) {
        m_timed->installEventFilter(this);
    }
    ~MarkingRecorder() override {
        if (m_timed) m_timed->removeEventFilter(this);
    }
    // after[r]: the marking after run r (run 0 is the time before the first).
    std::vector<Marking> after;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_timed && event->type() == QEvent::Timer) after.push_back(m_marking());
        return false;
    }

private:
    QPointer<QWidget> m_timed;
    std::function<Marking()> m_marking;
};

// The locations whose line is spoken at some time within `slack` ms of `ms`: the line spoken at
// `ms - slack`, every one beginning up to `ms + slack`.
std::vector<const CVideoLocation*> LinesSpokenAround(const std::vector<CVideoLocation>& locations, long ms,
                                                     long slack) {
    std::vector<const CVideoLocation*> lines;
    for (std::size_t i = 0; i < locations.size(); ++i) {
        const long begins = locations[i].m_nPosition;
        const long ends = i + 1 < locations.size() ? locations[i + 1].m_nPosition : begins + 60000;
        if (begins <= ms + slack && ends > ms - slack) lines.push_back(&locations[i]);
    }
    return lines;
}

// The synchronised line spoken at `ms`, or null before the first.
const CVideoLocation* LineSpokenAt(const std::vector<CVideoLocation>& locations, long ms) {
    const CVideoLocation* spoken = nullptr;
    for (const CVideoLocation& location : locations)
        if (location.m_nPosition <= ms) spoken = &location;
    return spoken;
}

}  // namespace

// Ten seconds of Play Video on the deposition's page: neither the player's position nor the
// picture ever goes back, and the line the transcript marks is the one the picture shows. (The
// back end reports media it has sought "loaded"; the player once took that for a start that never
// came, and at five seconds started the media again from its beginning, while the transcript
// kept the later line marked.)
TEST(VideoEndToEnd, TenSecondsOfPlayNeverGoBackAndTheMarkedLineIsThePictures) {
    std::vector<ShownPicture> shown;  // outlives the viewer and its picture
    VesseyVideo viewer;
    if (!plat::media::Player::backendAvailable()) GTEST_SKIP() << "Qt reports no multimedia back end";
    ASSERT_TRUE(viewer.Ready());
    CViewerTranscriptUIWnd* window = viewer.page->GetTranscriptWindow();
    ASSERT_NE(window, nullptr);
    CViewerTxUI* view = window->GetView();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(ui::sendCommand(*window, CViewerTranscriptUIWnd::ID_PLAY_VIDEO));
    auto* pane = dynamic_cast<CHistoricalVideoPane*>(viewer.panel->GetVideoPane());
    ASSERT_NE(pane, nullptr);
    CHistoricalVideoWnd* player = pane->GetPlayerWindow();
    ASSERT_NE(player, nullptr);
    const std::vector<CVideoLocation>& locations = pane->GetDocument().GetVideoLocations();
    ASSERT_GT(locations.size(), 20u);
    MarkingRecorder markings(ui::widgetOf(player), [view, player] {
        Marking marking;
        if (view->IsHitBlockShown()) {
            marking.page = static_cast<int>(view->GetHitBlock().GetStart().GetPage());
            marking.line = static_cast<int>(view->GetHitBlock().GetStart().GetLine());
        }
        marking.position = player->GetPlayingLocation().m_nPosition;
        return marking;
    });
    QVideoSink* sink = PictureOf(*pane)->videoSink();
    QObject::connect(sink, &QVideoSink::videoFrameChanged, sink, [&](const QVideoFrame& frame) {
        if (frame.startTime() < 0) return;
        shown.push_back(ShownPicture{static_cast<long>(frame.startTime() / 1000), markings.after.size()});
    });

    // The player's position, from the moment the picture shows the first line until it shows the
    // video ten seconds later; it never goes back. (Ten seconds of the video, not of the clock: a
    // loaded machine plays them in more.)
    const long firstLine = locations[0].m_nPosition;
    long lastPosition = -1;
    std::string wentBack;
    ASSERT_TRUE(WaitFor([player] { return player->GetPlayerState() == CHistoricalVideoWnd::kPlaying; }));
    const bool played = WaitFor([&] {
        if (!shown.empty() && shown.back().ms >= firstLine) {
            const long position = player->GetPlayerCurrentPosition();
            if (position < lastPosition && wentBack.empty())
                wentBack = std::to_string(lastPosition) + " ms to " + std::to_string(position) + " ms";
            lastPosition = std::max(lastPosition, position);
        }
        return !shown.empty() && shown.back().ms >= firstLine + 10000;
    });
    EXPECT_TRUE(played) << "the picture reached only " << (shown.empty() ? -1 : shown.back().ms) << " ms";
    EXPECT_EQ(player->GetPlayerState(), CHistoricalVideoWnd::kPlaying);
    EXPECT_EQ(wentBack, "") << "the player's position went back";
    // The run of the timer after the last picture, so that every picture has a marking after it.
    const std::size_t pictures = shown.size();
    const std::size_t runs = shown.empty() ? 0 : shown.back().runsBefore + 2;
    ASSERT_TRUE(WaitFor([&] { return markings.after.size() >= runs; }));

    // The pictures from the first line's on: none earlier than the one before. Each is judged by
    // the marking the next run of the timer made after it came (a loaded machine may hand over a
    // second of pictures at once, before the timer has its turn): that run marks the line spoken
    // at the position it followed, and that position is not behind the picture (a busy window
    // thread receives the pictures of a second at once, before the back end has moved its
    // position on: the player's position is that of the picture shown).
    std::size_t from = 0;
    while (from < shown.size() && shown[from].ms < firstLine) ++from;
    ASSERT_LT(from, pictures);
    int disagreements = 0, judged = 0;
    for (std::size_t i = from; i < pictures; ++i) {
        const ShownPicture& picture = shown[i];
        if (i > from && picture.ms < shown[i - 1].ms) {
            ADD_FAILURE() << "the picture went back from " << shown[i - 1].ms << " ms to " << picture.ms
                          << " ms";
        }
        const Marking& next = markings.after.at(picture.runsBefore + 1);
        ++judged;
        // Before the first line's time the first line stands marked, as Play marked it.
        const CVideoLocation* spoken = LineSpokenAt(locations, next.position);
        if (spoken == nullptr) spoken = &locations[0];
        const bool followsThePosition = next.page == spoken->m_nPage && next.line == spoken->m_nLine + 1;
        const bool notBehindThePicture = next.position >= picture.ms;
        if ((!followsThePosition || !notBehindThePicture) && ++disagreements <= 3) {
            ADD_FAILURE() << "the picture at " << picture.ms << " ms, then page index " << next.page
                          << ", line " << next.line << " marked at the position " << next.position << " ms";
        }
    }
    EXPECT_EQ(disagreements, 0);
    EXPECT_GT(judged, 0);
    EXPECT_EQ(viewer.Exit(), 0);
}

// File > Exit while the picture fills the screen (the user went back to the frame, as with
// Alt+Tab): the program's loop ends, as with the picture in its pane, and its temporary folder
// with the bundle's readable copies goes.
TEST(VideoEndToEnd, ExitWhileThePictureIsFullScreenEndsTheProgram) {
    VesseyVideo viewer;
    if (!plat::media::Player::backendAvailable()) GTEST_SKIP() << "Qt reports no multimedia back end";
    ASSERT_TRUE(viewer.Ready());
    CHistoricalVideoPane* pane = viewer.Play();
    ASSERT_NE(pane, nullptr);
    const std::string run = GetTempFolderPath();
    ASSERT_FALSE(run.empty());
    ASSERT_TRUE(fs::is_directory(plat::fs::hostName(run)));

    QVideoWidget* picture = PictureOf(*pane);
    ASSERT_NE(picture, nullptr);
    QWidget* frame = ui::widgetOf(viewer.frame);
    EXPECT_TRUE(ui::sendCommand(*pane, ID_VIDEO_FULLSCREEN));
    ASSERT_TRUE(WaitFor([&] { return picture->window() != frame && picture->window()->isVisible(); }));
    frame->activateWindow();
    ui::MenuBar* bar = viewer.frame->menuBar();
    ASSERT_NE(bar, nullptr);
    // Chosen from the running loop, as the user chooses it; the loop ends with the last window
    // shown (bounded only against a hang).
    QTimer::singleShot(0, [bar] {
        ASSERT_TRUE(bar->openPopup({0}));
        EXPECT_TRUE(bar->choose(ID_APP_EXIT));
    });
    bool hung = false;
    QTimer hang;
    hang.setSingleShot(true);
    QObject::connect(&hang, &QTimer::timeout, [&hung] {
        hung = true;
        ui::quitEventLoop(1);
    });
    hang.start(60000);
    EXPECT_EQ(ui::runEventLoop(), 0);
    EXPECT_FALSE(hung) << "the program went on after Exit";
    hang.stop();
    EXPECT_EQ(viewer.Exit(), 0);
    EXPECT_FALSE(fs::exists(plat::fs::hostName(run))) << "the temporary folder stayed";
}

// Played from the deposition's last lines (selected, Play Video on the page's bar), the recording
// plays to its end: the player stops, the transcript marks the line the play started from again,
// and the picture shows that line too, twice in a row (the picture once stood on the recording's
// last line, "PAGE 4 LINE 23", under the mark of the first). Played again, it goes on from there.
TEST(VideoEndToEnd, AtTheRecordingsEndTheMarkedLineIsThePictures) {
    // What the picture shows; these outlive the viewer and its picture.
    long shownMs = -1;     // the picture drawn last
    long latestMs = -1;    // the latest picture drawn since the play
    long earliestMs = -1;  // the earliest picture drawn since the play
    VesseyVideo viewer;
    if (!plat::media::Player::backendAvailable()) GTEST_SKIP() << "Qt reports no multimedia back end";
    ASSERT_TRUE(viewer.Ready());
    CViewerTranscriptUIWnd* window = viewer.page->GetTranscriptWindow();
    ASSERT_NE(window, nullptr);
    CViewerTxUI* view = window->GetView();
    ASSERT_NE(view, nullptr);
    // The synchronised lines from the third last on; the document's last entry marks its end.
    const auto [title, guid] = videotest::VideoDeposition();
    CHistoricalVideoDocument document;
    ASSERT_TRUE(document.Open(CContentId(CContentId::kindTranscript, guid)));
    const std::vector<CVideoLocation> locations = document.GetVideoLocations();
    ASSERT_GT(locations.size(), 4u);
    ASSERT_TRUE(locations.back().m_bEnd);
    const CVideoLocation first = locations[locations.size() - 4];
    const CVideoLocation last = locations[locations.size() - 2];
    view->SetSelection(CTranscriptRange(CTranscriptPoint(first.m_nPage, first.m_nLine + 1, 0),
                                        CTranscriptPoint(last.m_nPage, last.m_nLine + 1, 1)));
    ASSERT_TRUE(ui::sendCommand(*window, CViewerTranscriptUIWnd::ID_PLAY_VIDEO));
    auto* pane = dynamic_cast<CHistoricalVideoPane*>(viewer.panel->GetVideoPane());
    ASSERT_NE(pane, nullptr);
    CHistoricalVideoWnd* player = pane->GetPlayerWindow();
    ASSERT_NE(player, nullptr);
    QVideoSink* sink = PictureOf(*pane)->videoSink();
    QObject::connect(sink, &QVideoSink::videoFrameChanged, sink, [&](const QVideoFrame& frame) {
        if (!frame.isValid() || frame.startTime() < 0) return;
        shownMs = static_cast<long>(frame.startTime() / 1000);
        latestMs = std::max(latestMs, shownMs);
        earliestMs = earliestMs < 0 ? shownMs : std::min(earliestMs, shownMs);
    });
    const auto marked = [view] {
        if (!view->IsHitBlockShown()) return std::pair<int, int>(-1, -1);
        const CTranscriptPoint start = view->GetHitBlock().GetStart();
        return std::pair<int, int>(static_cast<int>(start.GetPage()), static_cast<int>(start.GetLine()));
    };
    const std::pair<int, int> firstLine(first.m_nPage, first.m_nLine + 1);
    // The picture shows the first line: the line spoken at its time, or one beginning within a
    // picture of it.
    const auto pictureShowsFirst = [&] {
        for (const CVideoLocation* line : LinesSpokenAround(locations, shownMs, 40))
            if (line->m_nIndex == first.m_nIndex) return true;
        return false;
    };
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(WaitFor([player] { return player->GetPlayerState() == CHistoricalVideoWnd::kPlaying; }));
        // To the recording's end, past its last line.
        ASSERT_TRUE(WaitFor([&] { return latestMs > last.m_nPosition + 1000; }))
            << "the picture never reached the recording's end";
        EXPECT_GE(earliestMs, first.m_nPosition - 1000 - 200) << "played from the key frame before the line";
        ASSERT_TRUE(WaitFor([player] { return player->GetPlayerState() == CHistoricalVideoWnd::kStopped; }));
        EXPECT_EQ(marked(), firstLine) << "the play's first line";
        EXPECT_TRUE(WaitFor(pictureShowsFirst))
            << "the picture shows " << shownMs << " ms, the first line begins at " << first.m_nPosition
            << " ms";
        EXPECT_EQ(marked(), firstLine);
        EXPECT_EQ(player->GetPlayerState(), CHistoricalVideoWnd::kStopped);
        EXPECT_EQ(player->GetPlayerCurrentPosition(), first.m_nPosition);

        // Play on the player's bar: from the first line again.
        latestMs = earliestMs = -1;
        EXPECT_TRUE(ui::sendCommand(*pane, ID_VIDEO_PLAY));
    }
    EXPECT_EQ(viewer.Exit(), 0);
}
