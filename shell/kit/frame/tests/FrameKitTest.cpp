/*
 * Checks the frame kit from its plain values up to its painted windows. The first tests compare
 * exception texts, tracked rectangles and cloned events directly; the drawing tests paint into
 * memory images and compare pixels. The window tests build real frames, tabs and splitters, feed
 * them mouse input through InputDriver, and use TestDriver to answer and record menus and message
 * boxes. Tests that touch windows or fonts call ensureApplication first, and the furniture tests
 * get it, together with a settings key, from their fixture.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/settings/KvoSettings.h"
#include "platform/gfx/DC.h"
#include "platform/ui/Application.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/frame/Frame.h"
#include "platform/ui/window/InputDriver.h"
#include "shell/kit/frame/ContentExceptions.h"
#include "shell/kit/frame/FrameFurniture.h"
#include "shell/kit/frame/ShellEvents.h"
#include "shell/kit/frame/ShellIds.h"
#include "shell/kit/frame/WindowHelpers.h"

namespace gfx = plat::gfx;
namespace ui = plat::ui;

// Reasons 0, 7 and -1 lie outside the listed ones and must give an empty message, not the text of
// a neighbour.
TEST(ContentExceptions, ReasonsGiveTheirMessagesAndOthersNone) {
    const struct {
        int reason;
        const char* message;
    } cases[] = {
        {1, "Could not open content file."},
        {2, "Could not locate content file on the hard drive or network."},
        {4, "Could not access content file (file is locked by another user)."},
        {6, "Could not open content file (file is damaged)."},
        {0, ""},
        {7, ""},
        {-1, ""},
    };
    for (const auto& c : cases) {
        // The message comes from the reason alone, while the error text is what the constructor
        // was given, so the two are checked apart.
        CPubContentOpenException e(0, 1, c.reason);
        EXPECT_EQ(e.GetMessage(), c.message) << c.reason;
        EXPECT_EQ(e.GetError(), "") << "constructed without an error text";
    }
    // Thrown as the common exception, with its values and text.
    try {
        // The exception is thrown as a pointer and caught through its base class. The cast shows
        // that the derived type survives, and the handler ends the object with Delete because
        // nothing else owns it.
        throw new CPubContentWndException(1, 1, "The page is gone.");
    } catch (CVXException* e) {
        auto* wnd = dynamic_cast<CPubContentWndException*>(e);
        ASSERT_NE(wnd, nullptr);
        EXPECT_EQ(wnd->m_nContentKind, 1);
        EXPECT_EQ(e->GetError(), "The page is gone.");
        EXPECT_EQ(e->GetType(), 0);
        e->Delete();
    }
}

// The start and moved rectangles have no value in common, so an edge taken from the wrong one
// shows up. Mode 10, for example, must give 1, 20, 110, 220: only the left edge comes from the
// moved rectangle.
TEST(SizeTracker, ModesHoldTheirEdges) {
    const gfx::Rect start{10, 20, 110, 220};
    const gfx::Rect moved{1, 2, 3, 4};
    const struct {
        int mode;
        gfx::Rect expected;
    } cases[] = {
        {1, {10, 20, 3, 4}},
        {4, {10, 20, 3, 4}},
        {17, {10, 20, 3, 4}},
        {10, {1, 20, 110, 220}},
        {11, {10, 20, 3, 220}},
        {12, {10, 2, 110, 220}},
        {13, {1, 2, 110, 220}},
        {14, {10, 2, 3, 220}},
        {15, {10, 20, 110, 4}},
        {16, {1, 20, 110, 4}},
        {0, moved},
        {18, moved},
    };
    for (const auto& c : cases) {
        CSizeTracker tracker;
        tracker.m_rectStart = start;
        tracker.m_nMode = c.mode;
        gfx::Rect rect = moved;
        tracker.AdjustRect(0, rect);
        EXPECT_EQ(rect, c.expected) << "mode " << c.mode;
    }
}

namespace {

// Paints on a white image of fixed size with a transparent text background, so that the only
// pixels to differ from white are those of the drawn characters.
gfx::Image textImage(const std::function<void(gfx::DC&)>& draw) {
    gfx::Image image(200, 30);
    image.fill(gfx::rgb(255, 255, 255));
    gfx::DC dc(image);
    dc.setBkMode(gfx::BkMode::Transparent);
    draw(dc);
    return image;
}

// Reads the second image at the coordinates of the first, so it must be at least as large; the
// images compared here all come from textImage and measure 200 by 30.
bool sameImage(const gfx::Image& a, const gfx::Image& b) {
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) return false;
    return true;
}

}  // namespace

// The widths are measured at run time because they depend on the font in use. The check that two
// dots are narrower than three matters, since the case with only two dots rests on it.
TEST(DrawTextEllipsis, CutsTheTextAndDrawsTheDotsThatFit) {
    ui::ensureApplication();
    gfx::Image probe(10, 10);
    gfx::DC measure(probe);
    const int three = measure.textExtent("...").cx;
    const int two = measure.textExtent("..").cx;
    const int whole = measure.textExtent("Deposition").cx;
    ASSERT_LT(two, three);

    // Draws at the same point, 5, 5, as the plain helper below, which lets the two results be
    // compared pixel by pixel.
    const auto drawn = [](const std::string& text, int width, int count = -1) {
        return textImage([&](gfx::DC& dc) { DrawTextEllipsis(dc, 5, 5, text, width, count); });
    };
    const auto plain = [](const std::string& text) {
        return textImage([&](gfx::DC& dc) { dc.textOut(5, 5, text); });
    };
    // A text that fits is drawn as it is; count limits it.
    EXPECT_TRUE(sameImage(drawn("Deposition", whole), plain("Deposition")));
    // The full width leaves ample space for four characters, so the count alone shortens the text
    // and no dots may follow.
    EXPECT_TRUE(sameImage(drawn("Deposition", whole, 4), plain("Depo")));
    // Narrower than "...": no character of the text, only the dots that fit.
    EXPECT_TRUE(sameImage(drawn("Deposition", two), plain("..")));
    // At width 0 not even a single dot fits, and the image stays white.
    EXPECT_TRUE(sameImage(drawn("Deposition", 0), plain("")));
    // Cut: some text, and nothing drawn past the width.
    const gfx::Image cut = drawn("Deposition", whole - 2);
    // If the cut had removed every character, the result would equal three dots drawn alone at the
    // start.
    EXPECT_FALSE(sameImage(cut, plain("...")));
    // Drawing starts at x = 5, so the first column past the allowed width is 5 + whole - 2.
    for (int y = 0; y < cut.height(); ++y)
        for (int x = 5 + whole - 2; x < cut.width(); ++x) ASSERT_EQ(cut.pixel(x, y), gfx::rgb(255, 255, 255));
}

// The parent stands at 50, 50 on the screen, so the child's screen position differs from its
// client position 10, 20. The first call returns false only if the helper converts between the
// two.
TEST(WindowHelpers, MoveWindowIfChangedMovesOnlyOnChange) {
    ui::ensureApplication();
    ui::Window parent;
    parent.create(ui::WindowKind::TopLevel, gfx::Rect{50, 50, 450, 350}, "Parent");
    ui::Window child(&parent);
    // The edges 10, 20, 110, 70 make a size of 100 by 50, the values passed in the first call.
    child.create(ui::WindowKind::Child, gfx::Rect{10, 20, 110, 70});
    parent.show();
    EXPECT_FALSE(MoveWindowIfChanged(child, 10, 20, 100, 50));
    EXPECT_TRUE(MoveWindowIfChanged(child, 10, 20, 100, 60));
    EXPECT_EQ(child.clientRect().height(), 60);
    // Repeating the call that has just moved the child must find nothing left to change.
    EXPECT_FALSE(MoveWindowIfChanged(child, 10, 20, 100, 60));

    EXPECT_EQ(CreateBoldFont().weight, 700);
    gfx::Rect work;
    GetWorkAreaRect(work);
    EXPECT_FALSE(work.isEmpty());
}

// The driver stands in for the user: the queued answer 7 goes to the first box, and the second,
// with none queued, returns 1. Both boxes are recorded in the order they were shown.
TEST(WindowHelpers, FormattedMessageBoxesGoThroughTheSink) {
    ui::ensureApplication();
    ui::TestDriver driver;
    driver.answerNextMessageBox(7);
    EXPECT_EQ(MessageBoxTypeF(4, "Delete %d of %s?", 3, "pages"), 7);
    EXPECT_EQ(MessageBoxF("%s", "Done."), 1);
    ASSERT_EQ(driver.messageBoxes().size(), 2u);
    EXPECT_EQ(driver.messageBoxes()[0].text, "Delete 3 of pages?");
    EXPECT_EQ(driver.messageBoxes()[0].buttons(), 4u);
    EXPECT_EQ(driver.messageBoxes()[1].text, "Done.");
}

// Each key is the category plus the code: 25100 + 1 = 25101, 25100 + 37 = 25137 and 16800 + 1 =
// 16801. The events are cloned through the base class and cast back to read their payload.
TEST(ShellEvents, ClonesCopyTheirPayload) {
    // Serves only as an address to compare; the event carries the pointer and the clone must hold
    // the same one.
    int panel = 0;
    std::unique_ptr<CKvoEvent> activated = CNavPanelActivatedEvent(&panel).Clone();
    EXPECT_EQ(activated->GetKey(), 25101);
    EXPECT_EQ(static_cast<CNavPanelActivatedEvent&>(*activated).m_pPanel, &panel);

    std::unique_ptr<CKvoEvent> action = CNavPaneActionEvent(1, 3).Clone();
    EXPECT_EQ(action->GetKey(), 25137);
    EXPECT_EQ(static_cast<CNavPaneActionEvent&>(*action).m_nPanel, 1);
    EXPECT_EQ(static_cast<CNavPaneActionEvent&>(*action).m_nAction, 3);

    CTranscriptRange range(CTranscriptPoint(2, 3, 0), CTranscriptPoint(4, 1, 0));
    std::unique_ptr<COpenTxEvent> open = std::make_unique<COpenTxEvent>(CContentId(0, "abc"), &range);
    range = CTranscriptRange();  // the event holds its own copy
    std::unique_ptr<CKvoEvent> copy = open->Clone();
    open.reset();  // the copy's range outlives the original
    const auto& tx = static_cast<COpenTxEvent&>(*copy);
    EXPECT_EQ(tx.GetKey(), 16801);
    EXPECT_EQ(tx.m_contentId, CContentId(0, "abc"));
    ASSERT_NE(tx.m_pRange, nullptr);
    EXPECT_EQ(tx.m_pRange->GetStart(), CTranscriptPoint(2, 3, 0));
    EXPECT_EQ(tx.m_pRange->GetEnd(), CTranscriptPoint(4, 1, 0));
    EXPECT_EQ(COpenTxEvent(CContentId(0, "x"), nullptr).Clone().get() != nullptr, true);
    // An event without a range must clone to one whose range is null as well. The temporary clone
    // lives until the end of the whole comparison.
    EXPECT_EQ(static_cast<COpenTxEvent&>(*COpenTxEvent(CContentId(0, "x"), nullptr).Clone()).m_pRange,
              nullptr);
}

// The image starts black, so a pixel that is still black was not painted. The probes at rows 0, 3,
// 36 and 39 check the top and bottom strips, and those in columns 96 to 98 the right part.
TEST(FrameFurniture, BandHasItsStripsAndGradientEnds) {
    ui::ensureApplication();
    gfx::Image image(100, 40);
    image.fill(gfx::rgb(0, 0, 0));
    gfx::DC dc(image);
    CTzPaintManager::Instance().DrawBand(dc, gfx::Rect{0, 0, 100, 40}, 0, 4);
    EXPECT_EQ(image.pixel(50, 0), tzcolors::kBandStart);
    EXPECT_EQ(image.pixel(50, 3), tzcolors::kBandStart);
    EXPECT_EQ(image.pixel(50, 36), tzcolors::kBandEnd);
    EXPECT_EQ(image.pixel(50, 39), tzcolors::kBandEnd);
    EXPECT_EQ(image.pixel(50, 20), gfx::rgb(0, 0, 0)) << "the middle is left alone";
    EXPECT_EQ(image.pixel(0, 20), gfx::rgb(0, 0, 0)) << "no left part";
    // The right part's gradient runs from the start colour at the top to the end colour at the
    // bottom (within a step of the ramp).
    const auto near = [](gfx::Color a, gfx::Color b) {
        // Each of the three colour channels may be off by up to 4, because a ramp drawn in steps
        // need not hit the end colours exactly.
        return std::abs(gfx::redOf(a) - gfx::redOf(b)) <= 4 &&
               std::abs(gfx::greenOf(a) - gfx::greenOf(b)) <= 4 &&
               std::abs(gfx::blueOf(a) - gfx::blueOf(b)) <= 4;
    };
    EXPECT_TRUE(near(image.pixel(97, 0), tzcolors::kBandStart));
    EXPECT_TRUE(near(image.pixel(96, 39), tzcolors::kBandEnd));
    // Halfway down, the red value must lie strictly between 102 and 180, which shows that the
    // colour really changes along the height.
    const gfx::Color middle = image.pixel(98, 20);
    EXPECT_LT(gfx::redOf(middle), 180);
    EXPECT_GT(gfx::redOf(middle), 102);
}

namespace {

class Page : public ui::MdiChild {
public:
    using ui::MdiChild::MdiChild;
};

// Sets the settings key before each test, since the splitter tests store and read column widths.
// It is replaced afterwards so that it does not carry over into later tests.
class FurnitureTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui::ensureApplication();
        SetKvoSettingsKey(kOrvikZevudezirSettingsKey);
    }
    void TearDown() override { SetKvoSettingsKey(""); }
};

}  // namespace

// Covers the painted strip first and the context menu second. A right click on a tab must remember
// that tab's page, show the menu and send the chosen command on to the frame.
TEST_F(FurnitureTest, TabStripIsPaintedAndRightClicksTrackTheTabMenu) {
    ui::Frame frame;
    frame.createFrame(gfx::Rect{0, 0, 600, 400}, "Viewer");
    ui::MdiArea* area = frame.createMdiArea();
    CTzTabWnd tabs;
    tabs.Attach(*area, frame, &frame);
    tabs.SetFlags(39);
    Page first(area);
    first.createChild("First");
    Page second(area);
    second.createChild("Second");
    frame.show();
    int closeAll = 0;
    frame.onCommand(ID_WINDOW_CLOSE_ALL, [&closeAll] { ++closeAll; });

    const gfx::Image strip = area->grab();
    // Most probes are counted back from the right edge, so they follow the width the area really
    // gets inside the frame.
    const int right = area->clientRect().right;
    EXPECT_EQ(strip.pixel(right - 300, 0), tzcolors::kBandStart);
    EXPECT_EQ(strip.pixel(0, 4), tzcolors::kTabFrame);
    EXPECT_EQ(strip.pixel(right - 5, 10), tzcolors::kTabFrame);
    EXPECT_EQ(strip.pixel(right - 60, 31), tzcolors::kTabLine);
    EXPECT_NE(strip.pixel(right - 2, 5), strip.pixel(right - 2, 30)) << "the right edge is a gradient";

    ui::TestDriver driver;
    // The answer is queued before the click, because the menu is shown and answered while the
    // click is being handled.
    driver.answerNextMenu(ID_WINDOW_CLOSE_ALL);
    ui::InputDriver input;
    // Index 1 is the second tab, so the context child must be the second page.
    const gfx::Rect tab = area->tabRect(1);
    input.click(*area, gfx::Point{tab.left + 5, tab.top + 5}, ui::MouseButton::Right);
    EXPECT_EQ(tabs.GetContextChild(), &second);
    ASSERT_EQ(driver.menus().size(), 1u);
    ASSERT_EQ(driver.menus()[0].menu.items.size(), 2u);
    EXPECT_EQ(driver.menus()[0].menu.items[1].id, ID_WINDOW_CLOSE_ALL_BUT_THIS);
    EXPECT_EQ(closeAll, 1);
    // The empty part of the strip: the context tab is cleared and no menu shows.
    input.click(*area, gfx::Point{right - 60, tab.top + 5}, ui::MouseButton::Right);
    EXPECT_EQ(tabs.GetContextChild(), nullptr);
    // The count is still 1 from the click before, so no further menu was shown.
    EXPECT_EQ(driver.menus().size(), 1u);
}

namespace {

// A page of 600 by 300 split into columns of 400 and 200. The window is declared before the
// splitter's owner, and members are destroyed in reverse order, so the splitter goes before the
// window it was created on.
struct SplitPage {
    ui::Window page;
    CTzSplitterWnd* splitter = nullptr;
    std::unique_ptr<CTzSplitterWnd> owned;

    explicit SplitPage(const char* name) {
        page.create(ui::WindowKind::TopLevel, gfx::Rect{0, 0, 600, 300}, "Page");
        owned = std::make_unique<CTzSplitterWnd>(&page, name);
        splitter = owned.get();
        splitter->createStatic(1, 2);
        splitter->moveWindow(gfx::Rect{0, 0, 600, 300});
        splitter->createView(0, 0, std::make_unique<ui::Window>(splitter), gfx::Size{400, 200});
        splitter->createView(0, 1, std::make_unique<ui::Window>(splitter), gfx::Size{200, 200});
        page.show();
    }
    // Returns -1 when nothing has been stored, which no real width can be.
    long stored() {
        long value = -1;
        splitter->ReadLong("Col1Width", value, -1);
        return value;
    }
};

}  // namespace

// Follows one stored value through its life: not written by code, written by a drag, read by a
// second splitter, refused when too large, and used again when a hidden column returns.
TEST_F(FurnitureTest, SplitterStoresTheWidthOnlyAfterAMouseDrag) {
    SplitPage split("Settings\\SplitterTest");
    // Clears whatever an earlier, interrupted run may have left, as the check for -1 below needs
    // an empty section.
    split.splitter->DeleteSection();
    // The first column is 400 wide, so x = 401 falls on the bar.
    EXPECT_EQ(split.page.grab().pixel(401, 150), tzcolors::kBandStart);
    // A move by code stores nothing.
    split.splitter->setColumnInfo(0, 300, 10);
    split.splitter->recalcLayout();
    EXPECT_EQ(split.stored(), -1);
    // The user drags the bar from 300 to 250.
    ui::InputDriver input;
    // The press lands one pixel inside the bar and the release keeps that offset: from 301 to 251
    // is 50 to the left, which takes the first column from 300 to 250.
    input.press(*split.splitter, gfx::Point{301, 150});
    input.moveTo(*split.splitter, gfx::Point{280, 150});
    input.release(*split.splitter, gfx::Point{251, 150});
    const int second = split.splitter->columnInfo(1).current;
    EXPECT_EQ(split.stored(), second);
    // The second column gets what the first and the bar leave of the 600. Col1Width counts columns
    // from 0 and so holds this width, not that of the first column.
    EXPECT_EQ(second, 600 - 250 - split.splitter->barWidth());

    // Another splitter of the same name takes that width for its second column.
    SplitPage again("Settings\\SplitterTest");
    again.splitter->RestoreColumnWidth();
    EXPECT_EQ(again.splitter->columnInfo(1).current, second);
    // A stored width larger than both columns changes nothing.
    again.splitter->WriteInt("Col1Width", 5000);
    // Taken after the oversized value is written, so any difference can only come from the restore
    // that follows.
    const int before = again.splitter->columnInfo(0).current;
    again.splitter->RestoreColumnWidth();
    EXPECT_EQ(again.splitter->columnInfo(0).current, before);
    // Shown again after hiding, the second column gets the stored width back.
    again.splitter->WriteInt("Col1Width", 150);
    again.splitter->hideColumn(1);
    again.splitter->ShowColumn();
    EXPECT_EQ(again.splitter->columnInfo(1).current, 150);
    again.splitter->DeleteSection();
}
