/*
 * Checks the transcript panel as a whole: which transcript it reports as current, how its sort
 * order survives a change of bundle, and how it shares its height with the video area. Events
 * fired by a test producer drive the panel, and a main frame counts the start and stop notices it
 * receives. Fake panes of fixed height stand in for the video and clip windows and write their
 * calls to one log, so both layout and call order can be checked exactly.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bundle/manager/PubBundleEvent.h"
#include "controllers/core/DisplayOptions.h"
#include "display/tabs/TabPageWnd.h"
#include "foundation/events/EventProducer.h"
#include "platform/ui/frame/Frame.h"
#include "shell/app/navpane/NavVideoArea.h"
#include "shell/app/navpane/TxNavigationPanel.h"
#include "shell/app/navpane/tests/NavFixture.h"
#include "shell/kit/controls/SortByToolBar.h"
#include "video/VideoServices.h"

namespace gfx = plat::gfx;
namespace ui = plat::ui;

namespace {

// Doubles of the video and clip panes: windows of a fixed desired height.
struct PaneLog {
    // Both panes append to the same list, so it also shows the order of calls between them.
    std::vector<std::string> calls;
};

// Holds what both fakes share; the interface is the template argument, so one body serves the
// video and the clip pane.
template <class Interface>
class FakePane : public Interface {
public:
    FakePane(PaneLog& log, int height) : m_log(log), m_height(height), m_window(nullptr) {}
    bool Init(const CContentId& id) override {
        m_id = id.m_strId;
        m_log.calls.push_back("init " + m_id);
        return true;
    }
    bool CreatePaneWindow(ui::Window* parent) override {
        m_window.setParent(parent);
        // The window starts with an empty rectangle, so any height a test reads later was set by
        // the panel's layout.
        return m_window.create(ui::WindowKind::Child, gfx::Rect{});
    }
    ui::Window* GetWindow() override { return &m_window; }
    int GetDesiredHeight(int) override { return m_height; }
    void SetSizeChangedHandler(std::function<void()> handler) override { m_changed = std::move(handler); }

protected:
    PaneLog& m_log;
    int m_height;
    ui::Window m_window;
    std::string m_id;
    std::function<void()> m_changed;
};

class FakeVideo : public FakePane<INavVideoPane> {
public:
    using FakePane::FakePane;
    // Compares with the id of the last Init and does not depend on Play having been called.
    bool IsPlaying(const std::string& idText) override { return idText == m_id; }
    bool HasPlayerWindow() override { return true; }
    void Play(int startPage, int startLine, int endPage, int endLine) override {
        m_log.calls.push_back("play " + std::to_string(startPage) + " " + std::to_string(startLine) + " " +
                              std::to_string(endPage) + " " + std::to_string(endLine));
    }
    std::string GetMediaName() override { return "deposition.mpg"; }
};

class FakeClip : public FakePane<INavClipPane> {
public:
    using FakePane::FakePane;
    void SetMediaName(const std::string& name) override { m_log.calls.push_back("media " + name); }
};

class FakeFactory : public INavVideoAreaFactory {
public:
    explicit FakeFactory(PaneLog& log) : m_log(log) {}
    std::unique_ptr<INavVideoPane> CreateVideoPane() override {
        return std::make_unique<FakeVideo>(m_log, 120);
    }
    std::unique_ptr<INavClipPane> CreateClipPane(const CTranscriptRange&) override {
        return std::make_unique<FakeClip>(m_log, 60);
    }
    PaneLog& m_log;
};

class MainFrame : public ui::Frame {
public:
    // The command 32942 is counted as a stop and the message 3033 as a start, so the tests can
    // check that the panel told the frame.
    MainFrame() {
        onCommand(32942, [this] { ++stops; });
        onMessage(3033, [this](std::uintptr_t, std::intptr_t) -> std::intptr_t {
            ++starts;
            return 0;
        });
    }
    int stops = 0;
    int starts = 0;
};

struct Producer : CEventProducer {
    const char* GetRegistryName() override { return "TestProducer"; }
};

class TxPanelTest : public NavBundleTest {
protected:
    void SetUp() override {
        NavBundleTest::SetUp();
        frame = std::make_unique<MainFrame>();
        frame->createFrame(gfx::Rect{0, 0, 600, 500}, "Viewer");
        // The transcripts are added before the panel exists, so their added events cannot reach
        // it. The opened event at the end of the set-up is what lists them.
        first = AddTranscript("t-1", "Smith 2", Date(2004, 1, 5), true);
        second = AddTranscript("t-2", "Adams", Date(2001, 6, 1));
        third = AddTranscript("t-3", "Brown", Date(2010, 2, 2));
        panel = std::make_unique<CViewerTxNavigationPanel>(&host);
        ASSERT_TRUE(panel->Create(&host));
        // The height of 400 is the base of the layout sums in the video test.
        panel->moveWindow(gfx::Rect{0, 0, 300, 400});
        Fire(kBundleEventOpened);
    }
    void TearDown() override {
        // The factory is registered globally and would otherwise still be there for the next test.
        // The panel then goes before the frame and the host.
        RegisterNavVideoAreaFactory(nullptr);
        panel.reset();
        frame.reset();
        NavBundleTest::TearDown();
    }
    void Fire(int code) {
        CPubBundleEvent event(kBundleEventCategory, code);
        producer.Fire(&event);
    }
    std::vector<std::string> Titles() const {
        std::vector<std::string> titles;
        CTxNavTreeCtrl* tree = panel->GetTree();
        for (ui::TreeItem item = tree->rootItem(); item != nullptr; item = tree->nextSibling(item))
            titles.push_back(tree->itemText(item));
        return titles;
    }
    void Play(const CContentId& id) {
        // The log shows 2 3 4 5 for this event: start page and line, then end page and line. The
        // two zeros do not reach the pane's Play.
        CTzHistoricalVideoPlayEvent play(2, 3, 0, 4, 5, 0, id);
        producer.Fire(&play);
    }
    std::unique_ptr<MainFrame> frame;
    Producer producer;
    std::unique_ptr<CViewerTxNavigationPanel> panel;
    CContentId first, second, third;
};

}  // namespace

// The message carries a pointer to a content id; the panel fills it and returns 1, or returns 0 if
// no transcript item is meant. The first call comes before anything is selected.
TEST_F(TxPanelTest, MessageForTheCurrentTranscriptAnswersOnlyForTranscriptItems) {
    CTxNavTreeCtrl* tree = panel->GetTree();
    CContentId answer;
    EXPECT_EQ(panel->sendMessage(3030, reinterpret_cast<std::uintptr_t>(&answer)), 0);
    tree->selectItem(tree->FindItem(second));
    EXPECT_EQ(panel->sendMessage(3030, reinterpret_cast<std::uintptr_t>(&answer)), 1);
    EXPECT_EQ(answer, second);
    // The exhibits folder under it is no transcript.
    tree->expand(tree->FindItem(second), ui::TreeView::Expand::Expand);
    tree->selectItem(tree->childItem(tree->FindItem(second)));
    EXPECT_EQ(panel->sendMessage(3030, reinterpret_cast<std::uintptr_t>(&answer)), 0);
    // The drop target wins over the selection.
    tree->selectDropTarget(tree->FindItem(third));
    EXPECT_EQ(panel->sendMessage(3030, reinterpret_cast<std::uintptr_t>(&answer)), 1);
    EXPECT_EQ(answer, third);
}

// The names and dates are chosen so that title order (Adams, Brown, Smith 2), date order (Adams,
// Smith 2, Brown) and reverse date order (Brown, Smith 2, Adams) all differ. The last one after
// reopening therefore proves that the chosen order was kept while the tree was empty.
TEST_F(TxPanelTest, ChosenSortOrderIsAppliedAgainWhenABundleOpens) {
    EXPECT_EQ(Titles(), (std::vector<std::string>{"Jun 01, 2001   Adams", "Feb 02, 2010   Brown",
                                                  "Jan 05, 2004   Smith 2 (video)"}));
    EXPECT_TRUE(ui::sendCommand(*panel, 32911));
    EXPECT_EQ(panel->GetNavigationPane()->GetSortBar()->GetButton().caption(), "Sort by Reverse Date");
    Fire(kBundleEventClosing);
    EXPECT_EQ(panel->GetTree()->count(), 0);
    Fire(kBundleEventOpened);
    EXPECT_EQ(Titles(), (std::vector<std::string>{"Feb 02, 2010   Brown", "Jan 05, 2004   Smith 2 (video)",
                                                  "Jun 01, 2001   Adams"}));
}

TEST_F(TxPanelTest, VideoAreaOpensOnPlayAndFollowsTheOptionPagesAndBundle) {
    // Without a video area nothing opens and no message is shown.
    Play(first);
    EXPECT_FALSE(panel->IsVideoOpen());

    PaneLog log;
    RegisterNavVideoAreaFactory(std::make_shared<FakeFactory>(log));
    CVideoDataOptions* options = RqxGetVideoDataOpts();
    ASSERT_NE(options, nullptr);
    // Set in memory only; the later changes call Save, which is what makes the panel react at
    // once.
    options->m_bShowVideoPane = true;
    Play(first);
    ASSERT_TRUE(panel->IsVideoOpen());
    EXPECT_EQ(frame->starts, 1);
    // The two init entries are one for each pane, and both come before the play call, so the panes
    // know their transcript by then.
    EXPECT_EQ(log.calls, (std::vector<std::string>{"init t-1", "init t-1", "play 2 3 4 5"}));
    EXPECT_EQ(panel->GetVideoPane()->GetWindow()->windowRect().height(), 120);
    EXPECT_EQ(panel->GetClipPane()->GetWindow()->windowRect().height(), 60);
    // The tree gets what the panes leave: 400 - 120 - 60 = 220.
    EXPECT_EQ(panel->GetNavigationPane()->windowRect().height(), 400 - 180);

    // "ShowVideoPane" off stops the video and gives the panel back to the tree.
    options->m_bShowVideoPane = false;
    options->Save(true);
    EXPECT_EQ(frame->stops, 1);
    EXPECT_FALSE(panel->GetVideoPane()->GetWindow()->isVisible());
    EXPECT_EQ(panel->GetNavigationPane()->windowRect().height(), 400);
    // The video is still open, only hidden, so switching the option on restores the layout without
    // another play event.
    options->m_bShowVideoPane = true;
    options->Save(true);
    EXPECT_EQ(panel->GetNavigationPane()->windowRect().height(), 400 - 180);

    // The page of another transcript closing keeps the video; the bundle closing closes it.
    CTabPageEvent closed(CTabPageEvent::kDestroyed, second);
    producer.Fire(&closed);
    EXPECT_TRUE(panel->IsVideoOpen());
    Fire(kBundleEventClosing);
    EXPECT_FALSE(panel->IsVideoOpen());
    EXPECT_EQ(panel->GetNavigationPane()->windowRect().height(), 400);

    // The page of the playing transcript closing closes it too.
    Play(first);
    ASSERT_TRUE(panel->IsVideoOpen());
    CTabPageEvent own(CTabPageEvent::kDestroyed, first);
    producer.Fire(&own);
    EXPECT_FALSE(panel->IsVideoOpen());
}
