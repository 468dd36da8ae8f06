/*
 * Tests the main frame base class through a small derived frame: how commands travel between bars,
 * navigation pane and pages, how pages are added, found and closed, and how window placement and
 * pane width are kept. LoadFrame comes before any page, because pages are built on the frame's MDI
 * area. Pages are then handed over to the frame, and the tests keep raw pointers that are good
 * only while the page stays open. Placement is written to the registry when a frame closes and
 * read by the next one, so those tests run several frames one after another in their own scopes.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/events/EventConsumer.h"
#include "foundation/events/KvoEvent.h"
#include "platform/reg/Registry.h"
#include "platform/ui/Application.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/frame/Desktop.h"
#include "platform/ui/window/InputDriver.h"
#include "shell/app/tests/AppTestSupport.h"
#include "shell/kit/frame/FrameFurniture.h"
#include "shell/kit/frame/ShellEvents.h"
#include "shell/kit/frame/ShellIds.h"

namespace gfx = plat::gfx;
namespace reg = plat::reg;
namespace ui = plat::ui;
using apptest::TestFrame;

namespace {

// A content page: its id, kind, whether it agrees to close and why it could not open.
class TestPage : public ui::MdiChild, public ITabPage {
public:
    TestPage(ui::MdiArea* area, std::string id, bool document = false)
        : ui::MdiChild(area), m_id(std::move(id)), m_document(document) {}
    int GetResourceId() const override { return 9001; }
    std::string GetPageTitle() const override { return "Page " + m_id; }
    std::string GetContentIdText() const override { return m_id; }
    bool IsDocument() const override { return m_document; }
    // Counts every request, refused ones included, so that a test can tell a page that was asked
    // once from one that was asked repeatedly or not at all.
    bool CanClose() override {
        ++closeAsked;
        return !refuse;
    }
    void Activate() override { area()->activate(this); }
    // Empty unless a test sets it; a text here makes AddPage reject the page and show the text.
    std::string GetOpenError() const override { return openError; }

    bool refuse = false;
    int closeAsked = 0;
    std::string openError;

private:
    std::string m_id;
    bool m_document;
};

// Behaves exactly like its base and differs in typeid alone, which is what the lookup by class is
// tested with.
class OtherPage : public TestPage {
public:
    using TestPage::TestPage;
};

// The navigation pane: claims its commands, counting what reaches it.
class TestPane : public ui::Window {
public:
    // The pane also claims the link and menu bar commands that should not reach it. A counter that
    // stays at zero then proves that routing passed it by, not that it had no handler.
    explicit TestPane(ui::Window* parent) : ui::Window(parent) {
        onCommand(apptest::kPaneCommand, [this] { ++paneCommands; });
        onCommand(ID_TRANSCRIPT_LINK, [this] { ++linkCommands; });
        onCommand(apptest::kBarCommand, [this] { ++barCommandsHere; });
    }
    int paneCommands = 0;
    int linkCommands = 0;
    int barCommandsHere = 0;
};

class FrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui::ensureApplication();
        // Must be set before a frame is loaded, since LoadFrame reads the stored placement from
        // under this key.
        SetFrameProfileKey("Software\\Tessaly\\Scrivex Bundle Viewer");
        apptest::registerMenu();
        // 9001 is the resource id that TestPage reports.
        ui::res::addString(9001, "Page\nTranscript Page");
    }
    void TearDown() override { SetFrameProfileKey(""); }

    // Creating the key also opens one that already exists with its values intact, so the same
    // helper serves for preparing a value and for reading what a frame stored.
    static reg::Key section() {
        reg::Key key;
        reg::Key::root(reg::Hive::CurrentUser)
            .create("Software\\Tessaly\\Scrivex Bundle Viewer\\PersistentFrameWnd", reg::kAllAccess, key);
        return key;
    }
    // Writes each number as four bytes, lowest first: 300 is 0x12C and becomes 2C 01 00 00. The
    // cast to unsigned gives negative numbers their two's complement bytes, so -100 becomes 9C FF
    // FF FF. The number of values is not checked, which lets a test store a value of the wrong
    // length.
    static void storeRect(const std::vector<std::int32_t>& values) {
        std::string bytes;
        for (std::int32_t v : values)
            for (int i = 0; i < 4; ++i)
                bytes.push_back(static_cast<char>((static_cast<std::uint32_t>(v) >> (8 * i)) & 0xFF));
        section().setValue("FrameRect", reg::kTypeBinary, bytes.data(),
                           static_cast<std::uint32_t>(bytes.size()));
    }

    // The raw pointer is taken before the move, because the frame owns the page afterwards. The
    // check is EXPECT and not ASSERT, since ASSERT cannot be used in a function that returns a
    // value.
    TestPage* addPage(TestFrame& frame, const std::string& id, bool document = false) {
        auto page = std::make_unique<TestPage>(frame.mdiArea(), id, document);
        TestPage* raw = page.get();
        EXPECT_TRUE(frame.AddPage(std::move(page)));
        return raw;
    }
};

}  // namespace

TEST_F(FrameTest, CreationBuildsTheFurniture) {
    TestFrame frame;
    ASSERT_TRUE(frame.LoadFrame("Viewer"));
    ASSERT_NE(frame.statusBar(), nullptr);
    EXPECT_EQ(frame.statusBar()->barId(), ID_MAIN_STATUS_BAR);
    ASSERT_NE(frame.dockPane(), nullptr);
    EXPECT_EQ(frame.dockPane()->id(), ID_NAVIGATION_PANE);
    EXPECT_EQ(frame.dockPane()->width(), 200);
    ASSERT_NE(frame.GetTabClient(), nullptr);
    EXPECT_EQ(frame.GetTabClient()->GetFlags(), 39u);
    EXPECT_EQ(frame.GetTabClient()->GetArea(), frame.mdiArea());
    EXPECT_EQ(frame.GetFrameMenuId(), 129);
    // TestFrame counts title updates without setting a text, so the caption checked next is still
    // the one given to LoadFrame.
    EXPECT_EQ(frame.titleUpdates, 1);
    EXPECT_EQ(frame.text(), "Viewer") << "the frame never rewrites its own title";
    // Commands have their icons, the second and the tenth of the resource too.
    for (int id : {32869, 32987, 33027}) EXPECT_GT(ui::ToolBar::commandIcon(id).width(), 0) << id;
}

TEST_F(FrameTest, RoutingSkipsThePaneForLinkAndAfterTheBars) {
    TestFrame frame;
    auto owned = std::make_unique<TestPane>(&frame);
    TestPane* pane = owned.get();
    // The pane is handed over before LoadFrame, but its window is created afterwards, because a
    // child window needs its parent's window to exist.
    frame.SetNavigationPane(std::move(owned));
    ASSERT_TRUE(frame.LoadFrame("Viewer"));
    pane->create(ui::WindowKind::Child, gfx::Rect{0, 0, 100, 100});
    TestPage* page = addPage(frame, "abc");
    int pageLinks = 0;
    page->onCommand(ID_TRANSCRIPT_LINK, [&pageLinks] { ++pageLinks; });

    // The pane answers its own commands, but "Link" goes past it to the page.
    EXPECT_TRUE(frame.routeCommand(apptest::kPaneCommand));
    EXPECT_EQ(pane->paneCommands, 1);
    EXPECT_TRUE(frame.routeCommand(ID_TRANSCRIPT_LINK));
    EXPECT_EQ(pane->linkCommands, 0);
    EXPECT_EQ(pageLinks, 1);
    // A command the menu bar handles never reaches the pane.
    EXPECT_TRUE(frame.routeCommand(apptest::kBarCommand));
    // The pane has a handler for this command too, so the bar must come earlier on the route. The
    // bar pointer is filled in by CreateMenuBar while the frame loads.
    EXPECT_EQ(frame.bar->handled, 1);
    EXPECT_EQ(pane->barCommandsHere, 0);

    // Catch-all commands and commands nobody claims are disabled; a claimed one is enabled.
    for (int id : {33058, 33017, 33071}) EXPECT_FALSE(ui::queryCommandState(frame, id).enabled) << id;
    // No object in this test has a handler for 45000.
    EXPECT_FALSE(ui::queryCommandState(frame, 45000).enabled);
    EXPECT_TRUE(ui::queryCommandState(frame, apptest::kPaneCommand).enabled);
    // A page that claims a catch-all id earlier on the route enables it.
    page->onUpdate(33017, [](ui::CommandUI& cmd) { cmd.enable(true); });
    // The same id was disabled a few lines above; the page's update handler is asked before the
    // frame's catch-all and settles the state.
    EXPECT_TRUE(ui::queryCommandState(frame, 33017).enabled);
}

TEST_F(FrameTest, CloseAllVisitsEachPageOnceAndLeavesTheRefusingOne) {
    TestFrame frame;
    ASSERT_TRUE(frame.LoadFrame("Viewer"));
    std::vector<TestPage*> pages;
    for (const char* id : {"a", "b", "c", "d"}) pages.push_back(addPage(frame, id));
    // The refusing page stands in the middle. A loop that went back to the start after each closed
    // page would ask it again, and one that stopped at the first refusal would leave the fourth
    // page open.
    pages[2]->refuse = true;
    frame.show();
    ASSERT_TRUE(frame.routeCommand(ID_WINDOW_CLOSE_ALL));
    // Only the refusing page is left, and each page was asked once.
    ASSERT_EQ(frame.mdiArea()->children().size(), 1u);
    // From here on pages[2] is the one pointer that may be dereferenced; the other three belong to
    // closed pages.
    EXPECT_EQ(frame.mdiArea()->children()[0], pages[2]);
    EXPECT_EQ(pages[2]->closeAsked, 1);
    // The frame's own list of pages has to agree with the MDI area's children.
    std::vector<ui::MdiChild*> left = frame.GetPages();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0], pages[2]);
}

TEST_F(FrameTest, CloseAllButThisKeepsTheRightClickedTabAndRefusingPages) {
    TestFrame frame;
    ASSERT_TRUE(frame.LoadFrame("Viewer"));
    std::vector<TestPage*> pages;
    for (const char* id : {"a", "b", "c", "d", "e"}) pages.push_back(addPage(frame, id));
    pages[4]->refuse = true;
    frame.show();

    ui::TestDriver driver;
    // The answer is queued before the click, because the context menu opens and is answered while
    // the click is being handled.
    driver.answerNextMenu(ID_WINDOW_CLOSE_ALL_BUT_THIS);
    ui::InputDriver input;
    // Indexes count from zero, so this is the tab of page "b". The five pixels added below put the
    // click inside the tab and not on its edge.
    const gfx::Rect tab = frame.mdiArea()->tabRect(1);
    input.click(*frame.mdiArea(), gfx::Point{tab.left + 5, tab.top + 5}, ui::MouseButton::Right);
    ASSERT_EQ(driver.menus().size(), 1u);

    std::vector<ui::MdiChild*> left = frame.mdiArea()->children();
    ASSERT_EQ(left.size(), 2u);
    // Of five pages a, c and d close; b stays as the clicked tab and e because it refuses. The
    // search does not depend on the order of the children that are left.
    EXPECT_NE(std::find(left.begin(), left.end(), pages[1]), left.end());
    EXPECT_NE(std::find(left.begin(), left.end(), pages[4]), left.end());
    EXPECT_EQ(pages[4]->closeAsked, 1);
    // The page to be kept is not even asked whether it would close.
    EXPECT_EQ(pages[1]->closeAsked, 0);
}

TEST_F(FrameTest, PagesAreFoundByExactIdClassAndKind) {
    TestFrame frame;
    ASSERT_TRUE(frame.LoadFrame("Viewer"));
    TestPage* transcript = addPage(frame, "abc");
    TestPage* document = addPage(frame, "doc-1", true);
    auto other = std::make_unique<OtherPage>(frame.mdiArea(), "xyz");
    OtherPage* otherRaw = other.get();
    ASSERT_TRUE(frame.AddPage(std::move(other)));
    // The window text comes from GetPageTitle, which puts "Page " before the id.
    EXPECT_EQ(transcript->text(), "Page abc");

    EXPECT_EQ(frame.FindPage(CContentId(0, "abc"), 0), transcript);
    // Ids are compared with regard to case.
    EXPECT_EQ(frame.FindPage(CContentId(0, "ABC"), 0), nullptr);
    EXPECT_EQ(frame.FindPage(CContentId(1, "doc-1"), 1), document);
    // The id is right but the kind is not: 0 finds ordinary pages and 1 finds documents. Kind 2,
    // tried next, matches neither, although the id exists.
    EXPECT_EQ(frame.FindPage(CContentId(1, "doc-1"), 0), nullptr);
    EXPECT_EQ(frame.FindPage(CContentId(0, "abc"), 2), nullptr);
    EXPECT_EQ(frame.FindPageByClass(typeid(TestPage), CContentId(0, "abc")), transcript);
    // An OtherPage is also a TestPage, so a lookup based on dynamic_cast would wrongly find it
    // here.
    EXPECT_EQ(frame.FindPageByClass(typeid(TestPage), CContentId(0, "xyz")), nullptr) << "exact class only";
    EXPECT_EQ(frame.FindPageByClass(typeid(OtherPage), CContentId(0, "xyz")), otherRaw);
    EXPECT_EQ(frame.FindPageByClass(typeid(TestPage), CContentId(0, "ABC")), nullptr);
}

TEST_F(FrameTest, APageThatCouldNotOpenIsClosedAndItsTextShown) {
    TestFrame frame;
    ASSERT_TRUE(frame.LoadFrame("Viewer"));
    // The driver must be in place before AddPage, so that it records the message box instead of
    // leaving it waiting for a user.
    ui::TestDriver driver;
    auto page = std::make_unique<TestPage>(frame.mdiArea(), "bad");
    // Set before the page is handed over, since AddPage asks for it and the page may not be
    // touched after being rejected.
    page->openError = "Could not access content file (file is locked by another user).";
    EXPECT_FALSE(frame.AddPage(std::move(page)));
    ASSERT_EQ(driver.messageBoxes().size(), 1u);
    EXPECT_EQ(driver.messageBoxes()[0].text,
              "Could not access content file (file is locked by another user).");
    EXPECT_TRUE(frame.mdiArea()->children().empty());
    EXPECT_TRUE(frame.GetPages().empty());
}

TEST_F(FrameTest, PlacementRoundTripAndStoredValuesThatAreNotUsed) {
    const gfx::Size screen = ui::screenSize();
    // The screen has to be larger than the rectangle used below, whose right edge is 330 and
    // bottom edge 290.
    ASSERT_GT(screen.cx, 400);
    ASSERT_GT(screen.cy, 300);
    gfx::Rect placed;
    {
        TestFrame frame;
        ASSERT_TRUE(frame.LoadFrame("Viewer"));
        frame.show();
        frame.moveWindow(gfx::Rect{30, 40, 330, 290});
        // The later frame is compared with the rectangle the placement reports, not with the one
        // given to moveWindow. It must be read before close, while the window exists.
        placed = frame.placement().normalRect;
        frame.close();
    }
    reg::Value value;
    ASSERT_EQ(section().getValue("FrameRect", value), reg::kSuccess);
    // Four coordinates of four bytes each.
    EXPECT_EQ(value.data.size(), 16u);
    {
        TestFrame frame;
        ASSERT_TRUE(frame.LoadFrame("Viewer"));
        EXPECT_EQ(frame.m_rectTracked, placed);
        EXPECT_EQ(frame.placement().normalRect, placed);
        EXPECT_EQ(frame.m_nStartMaximized, 0);
    }

    // Each row pairs the stored numbers with the rectangle that LoadPlacement should accept; an
    // empty one means the value was rejected. The first row is 12 - 5 = 7 pixels wide. The second
    // is 105 wide, but just the 5 pixels right of zero are on the screen. The last lies 50 pixels
    // past the right edge and is still loaded, because enough of it is visible.
    const struct {
        std::vector<std::int32_t> values;
        gfx::Rect loaded;
    } cases[] = {
        {{5, 5, 12, 300}, {}},                                           // narrower than 10 on screen
        {{-100, 50, 5, 300}, {}},                                        // 5 pixels visible
        {{1, 2, 3}, {}},                                                 // 12 bytes
        {{10, 10, 200, 200, 7}, {}},                                     // 20 bytes
        {{20, 20, screen.cx + 50, 200}, {20, 20, screen.cx + 50, 200}},  // loaded, not used
    };
    for (const auto& c : cases) {
        storeRect(c.values);
        TestFrame frame;
        // Called without LoadFrame, so what was read can be checked apart from what is later used
        // for the window.
        frame.LoadPlacement(CPersistentFrameWnd::kSection);
        EXPECT_EQ(frame.m_rectTracked, c.loaded) << c.values.size() << " values, first " << c.values[0];
    }
    // The rectangle past the screen is not the initial position.
    storeRect({20, 20, screen.cx + 50, 200});
    TestFrame frame;
    ASSERT_TRUE(frame.LoadFrame("Viewer"));
    // The position chosen instead depends on the screen, so the check merely rules out the stored
    // right edge.
    EXPECT_NE(frame.placement().normalRect.right, screen.cx + 50);
}

// A first start puts the whole frame, title bar included, inside the work area; each later start
// opens it where it was left, however often it restarts.
TEST_F(FrameTest, FirstStartFitsTheWorkAreaAndRestartsKeepThePlace) {
    // Stored placements survive from one test to the next, so a first start has to be arranged by
    // deleting the value.
    section().deleteValue("FrameRect");
    const gfx::Rect area = ui::workArea();
    gfx::Rect first;
    {
        TestFrame frame;
        ASSERT_TRUE(frame.LoadFrame("Viewer"));
        frame.show();
        ui::processEvents();
        // The outer rectangle, with borders and title bar, is measured here, because all of it has
        // to fit.
        first = frame.windowRect();
        EXPECT_GE(first.left, area.left);
        EXPECT_GE(first.top, area.top);
        EXPECT_LE(first.right, area.right);
        EXPECT_LE(first.bottom, area.bottom);
        frame.moveWindow(gfx::Rect{40, 60, 440, 360});
        frame.close();
    }
    gfx::Rect before;
    // Each round stores what it was given by the one before, so a small error in the round trip
    // adds up. If the frame moved down by 30 pixels per restart, its top would go from 60 to 90 to
    // 120.
    for (int start = 0; start < 3; ++start) {
        TestFrame frame;
        ASSERT_TRUE(frame.LoadFrame("Viewer"));
        frame.show();
        ui::processEvents();
        const gfx::Rect now = frame.windowRect();
        EXPECT_EQ(now.left, 40) << "start " << start;
        EXPECT_EQ(now.top, 60) << "start " << start;
        // The first round has no predecessor, so only its position is compared. From the second on
        // the whole rectangle counts, which brings in the size.
        if (start > 0) {
            EXPECT_EQ(now, before) << "start " << start;
        }
        before = now;
        frame.close();
    }
}

TEST_F(FrameTest, AMaximizedFrameStoresItsStateAndTheNormalRectangle) {
    gfx::Rect normal;
    {
        TestFrame frame;
        ASSERT_TRUE(frame.LoadFrame("Viewer"));
        frame.moveWindow(gfx::Rect{50, 60, 450, 360});
        frame.show();
        ui::Placement placement = frame.placement();
        // Just the show command is changed, so the normal rectangle goes back as it was read.
        placement.showCommand = ui::Placement::kShowMaximized;
        frame.setPlacement(placement);
        // Lets the change of state reach the frame, whose m_bMaximized flag is checked below.
        ui::processEvents();
        ASSERT_EQ(frame.placement().showCommand, ui::Placement::kShowMaximized);
        EXPECT_TRUE(frame.m_bMaximized);
        normal = frame.placement().normalRect;
        // A width below the screen's shows that this is the restored rectangle and not the
        // maximized one.
        EXPECT_LT(normal.width(), ui::screenSize().cx);
        frame.close();
    }
    TestFrame frame;
    frame.LoadPlacement(CPersistentFrameWnd::kSection);
    EXPECT_EQ(frame.m_nStartMaximized, 1);
    EXPECT_EQ(frame.m_rectTracked, normal);
}

namespace {
class PanelListener : public CEventConsumer {
public:
    const char* GetRegistryName() override { return "PanelListener"; }
    void OnEvent(CKvoEvent* event) override {
        // The cast is unchecked and relies on the listener being subscribed to the panel
        // activation event alone. A further subscription would need a check of the event's kind
        // first.
        panels.push_back(static_cast<CNavPanelActivatedEvent*>(event)->m_pPanel);
    }
    std::vector<void*> panels;
};
}  // namespace

TEST_F(FrameTest, PaneCollapsesAndRestoresAndPanelActivationIsAnnounced) {
    TestFrame frame;
    // A plain window will do as the pane, because collapsing and restoring act on the dock around
    // it.
    frame.SetNavigationPane(std::make_unique<ui::Window>(&frame));
    ASSERT_TRUE(frame.LoadFrame("Viewer"));
    frame.show();
    ui::DockPane& pane = *frame.dockPane();
    pane.setWidth(240);
    // The new width is laid out before it is read or collapsed, so that 240 is what the frame
    // remembers.
    frame.recalcLayout();
    ASSERT_EQ(pane.width(), 240);
    frame.CollapsePane(24);
    EXPECT_EQ(pane.width(), 24);
    EXPECT_EQ(frame.GetRememberedPaneWidth(), 240);
    frame.RestorePane();
    EXPECT_EQ(pane.width(), 240);
    // Restoring uses up the remembered width, and zero stands for nothing remembered.
    EXPECT_EQ(frame.GetRememberedPaneWidth(), 0);
    // Nothing remembered: 180.
    frame.RestorePane();
    EXPECT_EQ(pane.width(), 240) << "a wider pane stays as it is";
    pane.setWidth(100);
    frame.recalcLayout();
    frame.RestorePane();
    // With nothing remembered, 180 acts as a minimum: the pane of 240 kept its width above, while
    // this one of 100 is widened.
    EXPECT_EQ(pane.width(), 180);

    PanelListener listener;
    listener.Subscribe(25100, 1);
    // The address of a local variable stands in for a panel. It is passed along and compared, not
    // dereferenced by the listener.
    int panel = 0;
    frame.OnPanelActivated(&panel);
    ASSERT_EQ(listener.panels.size(), 1u);
    EXPECT_EQ(listener.panels[0], &panel);
}
