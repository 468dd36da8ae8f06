/*
 * Checks the navigation pane at two levels: the layout function alone, from a table of sizes, and
 * then a live pane with two panel windows. The live tests drive the pane by calls, commands and
 * mouse input, and read the results from the recording client, the panel windows' counters and the
 * painted pixels. The fixture's pane is 200 by 400 with the first panel active, and the
 * coordinates in the tests follow from that size.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/ui/Application.h"
#include "platform/ui/Commands.h"
#include "platform/ui/window/InputDriver.h"
#include "shell/app/NavigationPaneClient.h"
#include "shell/app/navpane/NavigationPane.h"

namespace gfx = plat::gfx;
namespace ui = plat::ui;

namespace {

// It only records. A collapse request therefore leaves the pane at its old width, and a test that
// wants the collapsed look has to resize the pane itself.
struct RecordingClient : INavigationPaneClient {
    std::vector<int> collapses;
    int restores = 0;
    std::vector<void*> activated;
    void CollapsePane(int width) override { collapses.push_back(width); }
    void RestorePane() override { ++restores; }
    void OnPanelActivated(void* panel) override { activated.push_back(panel); }
};

// A panel window that counts the commands it is offered.
class PanelWindow : public ui::Window {
public:
    explicit PanelWindow(ui::Window* parent) : Window(parent) {
        onCommand(32909, [this] { ++sorted; });
    }
    int sorted = 0;
    int dated = 0;
};

// Members are destroyed in reverse order of declaration: the panel windows before their parent
// pane, and the pane before the client whose address it was given.
class NavigationPaneTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui::ensureApplication();
        host.create(ui::WindowKind::TopLevel, gfx::Rect{0, 0, 240, 500}, "Host");
        ASSERT_TRUE(pane.Create(&host, &client));
        for (PanelWindow* w : {&first, &second}) w->create(ui::WindowKind::Child, gfx::Rect{});
        // Only the first window handles 32910, which lets a test tell an inactive panel's handler
        // from one that exists nowhere.
        first.onCommand(32910, [this] { ++first.dated; });
        panels[0] = pane.AddPanel("Transcripts", &first, 0);
        panels[1] = pane.AddPanel("Documents", &second, 1);
        pane.moveWindow(gfx::Rect{0, 0, 200, 400});
        pane.show();
        host.show();
    }
    ui::Window host;
    RecordingClient client;
    CNavigationPane pane{&host};
    PanelWindow first{&pane};
    PanelWindow second{&pane};
    CNavigationPanePanel* panels[2] = {};
};

}  // namespace

TEST(NavPaneLayout, FollowsTheClientRectangle) {
    // The two flags of a panel state are visible and active. With two visible panels at height 400
    // the free height is 400 - 5 - 44 - 31 = 320. If the first is active its window fills 53 to
    // 373, pushing the second caption down to 373. A hidden panel takes no caption, so height 300
    // leaves 300 - 5 - 22 - 31 = 242. Width 31 is still open; width 30 is collapsed and has no
    // client rectangles, though the free height is computed all the same.
    struct Case {
        int width, height;
        std::vector<SNavPanePanelState> panels;
        bool collapsed;
        int freeHeight;
        std::vector<gfx::Rect> captions;
        std::vector<gfx::Rect> clients;
    };
    // Inner rectangle of a W x H client: 5, 5, W-1, H-5; captions from 31; free = H-5-22n-31.
    const std::vector<Case> cases = {
        {200, 400, {{true, true}}, false, 342, {{5, 31, 199, 53}}, {{5, 53, 199, 395}}},
        {200,
         400,
         {{true, true}, {true, false}},
         false,
         320,
         {{5, 31, 199, 53}, {5, 373, 199, 395}},
         {{5, 53, 199, 373}, {}}},
        {200,
         400,
         {{true, false}, {true, true}},
         false,
         320,
         {{5, 31, 199, 53}, {5, 53, 199, 75}},
         {{}, {5, 75, 199, 395}}},
        {200,
         300,
         {{false, false}, {true, true}},
         false,
         242,
         {{}, {5, 31, 199, 53}},
         {{}, {5, 53, 199, 295}}},
        {31, 400, {{true, true}}, false, 342, {{5, 31, 30, 53}}, {{5, 53, 30, 395}}},
        {30, 400, {{true, true}, {true, false}}, true, 320, {{5, 31, 29, 53}, {5, 53, 29, 75}}, {{}, {}}},
    };
    for (const Case& c : cases) {
        const SNavPaneLayout l = ComputeNavPaneLayout(gfx::Rect{0, 0, c.width, c.height}, c.panels);
        // The cases share the same assertion lines, so the trace tells which one failed.
        SCOPED_TRACE(testing::Message()
                     << c.width << " x " << c.height << ", " << c.panels.size() << " panels");
        EXPECT_EQ(l.bCollapsed, c.collapsed);
        EXPECT_EQ(l.outer, (gfx::Rect{4, 4, c.width, c.height - 4}));
        EXPECT_EQ(l.header, (gfx::Rect{5, 5, c.width - 1, 30}));
        // An 18 pixel square fixed to the right edge: 178 to 196 at width 200, 8 to 26 at width
        // 30.
        EXPECT_EQ(l.minimizeButton, (gfx::Rect{c.width - 22, 9, c.width - 4, 27}));
        EXPECT_EQ(l.nFreeHeight, c.freeHeight);
        EXPECT_EQ(l.captions, c.captions);
        EXPECT_EQ(l.clients, c.clients);
    }
}

TEST_F(NavigationPaneTest, ActivationStampsAndHidingFallBackToTheLatestVisiblePanel) {
    EXPECT_EQ(pane.GetActivePanel(), panels[0]);  // the first panel added
    pane.ActivatePanel(panels[1]);
    EXPECT_EQ(pane.GetActivePanel(), panels[1]);
    EXPECT_GT(panels[1]->nStamp, panels[0]->nStamp);
    // AddPanel made the first panel active without telling the client, so this activation is the
    // only one recorded.
    ASSERT_EQ(client.activated.size(), 1u);
    EXPECT_EQ(client.activated[0], panels[1]);
    EXPECT_FALSE(panels[0]->bActive);

    // A third panel activated after the first: hiding it goes back to the second, the one
    // activated most recently among those left.
    PanelWindow third(&pane);
    third.create(ui::WindowKind::Child, gfx::Rect{});
    CNavigationPanePanel* extra = pane.AddPanel("Notes", &third, 2);
    pane.ActivatePanel(panels[0]);
    pane.ActivatePanel(extra);
    // Activation so far ran panels[1], panels[0], extra, so panels[0] carries the latest stamp
    // among the panels left.
    pane.HidePanel(extra);
    EXPECT_EQ(pane.GetActivePanel(), panels[0]);
    EXPECT_EQ(client.activated.size(), 3u);  // hiding tells the client nothing
    EXPECT_FALSE(third.isVisible());
    EXPECT_TRUE(first.isVisible());
    // Two captions are subtracted and not three, because the hidden panel gives up its caption as
    // well: 320 pixels remain.
    EXPECT_EQ(first.windowRect().height(), 400 - 5 - 22 * 2 - 31);

    EXPECT_TRUE(client.collapses.empty());
    pane.HidePanel(panels[0]);
    EXPECT_EQ(pane.GetActivePanel(), panels[1]);
    // This hides the last visible panel. With nothing to fall back to, the pane asks the client to
    // collapse it to 30.
    pane.HidePanel(panels[1]);
    EXPECT_EQ(pane.GetActivePanel(), nullptr);
    EXPECT_EQ(client.collapses, std::vector<int>{30});
}

// Both windows handle 32909, so their separate counters show which one the pane passed the command
// to.
TEST_F(NavigationPaneTest, CommandsReachOnlyTheActivePanelsWindow) {
    ui::sendCommand(pane, 32909);
    EXPECT_EQ(first.sorted, 1);
    EXPECT_EQ(second.sorted, 0);
    pane.ActivatePanel(panels[1]);
    ui::sendCommand(pane, 32909);
    EXPECT_EQ(first.sorted, 1);
    EXPECT_EQ(second.sorted, 1);
    // A command only the inactive panel's window handles is not offered to it.
    EXPECT_FALSE(ui::sendCommand(pane, 32910));
    EXPECT_FALSE(ui::queryCommandState(pane, 32910).enabled);
    EXPECT_EQ(first.dated, 0);
}

TEST_F(NavigationPaneTest, CaptionsAndTheMinimiseButtonFollowTheMouse) {
    // The driver sends real mouse input to the pane, so hit testing is exercised along with the
    // actions.
    ui::InputDriver input;
    // A click on the second caption activates its panel and gives its window the space.
    const gfx::Rect caption = panels[1]->captionRect;
    input.click(pane, gfx::Point{caption.left + 20, caption.top + 5});
    EXPECT_EQ(pane.GetActivePanel(), panels[1]);
    EXPECT_TRUE(second.isVisible());
    EXPECT_FALSE(first.isVisible());
    EXPECT_EQ(input.hover(pane, gfx::Point{200 - 12, 18}), "Minimize Navigation Pane");
    input.click(pane, gfx::Point{200 - 12, 18});
    EXPECT_EQ(client.collapses, std::vector<int>{30});

    // Collapsed at 30 pixels: no panel window, the words upwards, the expand tip and restore.
    pane.moveWindow(gfx::Rect{0, 0, 30, 400});
    EXPECT_TRUE(pane.IsCollapsed());
    EXPECT_FALSE(first.isVisible());
    EXPECT_FALSE(second.isVisible());
    EXPECT_EQ(input.hover(pane, gfx::Point{30 - 12, 18}), "Expand Navigation Pane");
    const gfx::Image shot = pane.grab();
    // Counts dark pixels in a strip 20 wide and 130 high. A loose minimum is used because the
    // exact glyph pixels depend on the font.
    int dark = 0;
    for (int y = 40; y < 170; ++y)
        for (int x = 5; x < 25; ++x) dark += gfx::redOf(shot.pixel(x, y)) < 100 ? 1 : 0;
    EXPECT_GT(dark, 50);  // "Navigation Pane" upwards below (7, 160)
    // The same button now restores, because the pane is collapsed; its distance from the right
    // edge has not changed.
    input.click(pane, gfx::Point{30 - 12, 18});
    EXPECT_EQ(client.restores, 1);
}

TEST_F(NavigationPaneTest, PaintsBandHeaderAndCaptionsInTheirColours) {
    // The sampled rows come from the layout at height 400: the outer rectangle spans 4 to 396, so
    // rows 1 and 398 lie in the margins, and the header spans 5 to 30 with its bottom excluded, so
    // row 30 is just below it.
    gfx::Image shot = pane.grab();
    EXPECT_EQ(shot.pixel(100, 1), gfx::rgb(180, 210, 248));    // top margin of the band
    EXPECT_EQ(shot.pixel(100, 398), gfx::rgb(102, 145, 204));  // bottom margin
    EXPECT_EQ(shot.pixel(100, 4), gfx::rgb(101, 147, 207));    // frame of the outer rectangle
    EXPECT_EQ(shot.pixel(100, 5), gfx::rgb(255, 255, 255));    // the header's white top line
    EXPECT_EQ(shot.pixel(100, 30), gfx::rgb(101, 147, 207));   // the line under the header
    const gfx::Rect caption = panels[1]->captionRect;
    EXPECT_EQ(shot.pixel(caption.left + 50, caption.bottom - 1), gfx::rgb(101, 147, 207));
    // Collapsed: below the header the pale fill.
    pane.moveWindow(gfx::Rect{0, 0, 30, 400});
    // A grab is a snapshot, so the resized pane needs a new one.
    shot = pane.grab();
    EXPECT_EQ(shot.pixel(20, 300), gfx::rgb(227, 239, 255));
}
