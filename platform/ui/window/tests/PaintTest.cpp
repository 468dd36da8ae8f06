#include <gtest/gtest.h>

#include <QApplication>
#include <QPalette>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/DC.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowImpl.h"
#include "platform/ui/window/InputDriver.h"
#include "tools/testsupport/TestEnvironment.h"

namespace gfx = plat::gfx;
namespace ui = plat::ui;

namespace {

class PaintTest : public ::testing::Test {
protected:
    void SetUp() override { ui::ensureApplication(); }
};

constexpr gfx::Color kWhite = gfx::rgb(255, 255, 255);
constexpr gfx::Color kBlack = gfx::rgb(0, 0, 0);

// Paints rows of 16 pixels in alternating grey levels (row n: level n % 2 ? 200 : 100) and
// notes the area of every paint.
class Striped : public ui::Window {
public:
    using ui::Window::Window;
    std::vector<gfx::Rect> paints;
    int offset = 0;  // rows scrolled away

protected:
    void onPaint(gfx::DC& dc) override {
        const gfx::Rect box = dc.clipBox();
        paints.push_back(box);
        for (int y = box.top - (box.top % 16); y < box.bottom; y += 16) {
            const int row = (y / 16) + offset;
            const int level = row % 2 != 0 ? 200 : 100;
            dc.fillRect(gfx::Rect{0, y, clientRect().right, y + 16}, gfx::rgb(level, level, level));
        }
    }
};

}  // namespace

TEST_F(PaintTest, WindowDCDrawsOutsidePaintingAndTheUpdateShowsIt) {
    Striped w;
    ASSERT_TRUE(w.create(ui::WindowKind::TopLevel, gfx::Rect{0, 0, 100, 64}));
    w.show();
    w.updateWindow();
    ASSERT_EQ(w.paints.size(), 1u);
    EXPECT_EQ(w.grab().pixel(5, 5), gfx::rgb(100, 100, 100));
    {
        gfx::DC dc = w.windowDC();
        dc.invertRect(gfx::Rect{0, 0, 10, 10});
        // The picture has it at once; the screen at the next update.
        EXPECT_EQ(dc.readPixels(gfx::Rect{5, 5, 6, 6}).pixel(0, 0), gfx::rgb(155, 155, 155));
    }
    w.updateWindow();
    gfx::Image shown = w.grab();
    EXPECT_EQ(shown.pixel(5, 5), gfx::rgb(155, 155, 155));
    EXPECT_EQ(shown.pixel(10, 10), gfx::rgb(100, 100, 100));
    EXPECT_EQ(w.paints.size(), 1u);  // drawing is not painting
    {
        gfx::DC dc = w.windowDC();
        dc.invertRect(gfx::Rect{0, 0, 10, 10});
    }
    w.updateWindow();
    EXPECT_EQ(w.grab().pixel(5, 5), gfx::rgb(100, 100, 100));
    // An invalidated part is painted again, and only that part.
    w.invalidateRect(gfx::Rect{20, 20, 30, 30});
    w.updateWindow();
    ASSERT_EQ(w.paints.size(), 2u);
    EXPECT_EQ(w.paints[1], (gfx::Rect{20, 20, 30, 30}));
}

TEST_F(PaintTest, ScrollingRepaintsOnlyTheUncoveredStrip) {
    Striped w;
    ASSERT_TRUE(w.create(ui::WindowKind::TopLevel, gfx::Rect{0, 0, 100, 64}));
    w.show();
    w.updateWindow();
    w.paints.clear();
    // Content moves up by one 16-pixel row: row 1 (level 200) is now at the top.
    w.offset = 1;
    w.scrollWindow(0, -16);
    w.updateWindow();
    ASSERT_EQ(w.paints.size(), 1u);
    EXPECT_EQ(w.paints[0], (gfx::Rect{0, 48, 100, 64}));
    const gfx::Image shown = w.grab();
    EXPECT_EQ(shown.pixel(50, 0), gfx::rgb(200, 200, 200));
    EXPECT_EQ(shown.pixel(50, 16), gfx::rgb(100, 100, 100));
    EXPECT_EQ(shown.pixel(50, 47), gfx::rgb(200, 200, 200));
    EXPECT_EQ(shown.pixel(50, 48), gfx::rgb(100, 100, 100));  // the new row, painted
    // Sideways: the strip at the left edge.
    w.paints.clear();
    w.scrollWindow(7, 0);
    w.updateWindow();
    ASSERT_EQ(w.paints.size(), 1u);
    EXPECT_EQ(w.paints[0], (gfx::Rect{0, 0, 7, 64}));
}

TEST_F(PaintTest, CaretIsDrawnOverThePictureAndBlinks) {
    Striped w;
    ASSERT_TRUE(w.create(ui::WindowKind::TopLevel, gfx::Rect{0, 0, 100, 64}));
    w.show();
    w.createCaret(2, 14);
    w.setCaretPos(gfx::Point{20, 3});
    EXPECT_FALSE(w.isCaretShown());  // made hidden
    w.showCaret();
    EXPECT_TRUE(w.isCaretShown());
    EXPECT_EQ(w.caretPos(), (gfx::Point{20, 3}));
    w.updateWindow();
    gfx::Image shown = w.grab();
    EXPECT_EQ(shown.pixel(20, 5), gfx::rgb(155, 155, 155));
    EXPECT_EQ(shown.pixel(21, 16), gfx::rgb(55, 55, 55));
    EXPECT_EQ(shown.pixel(22, 5), gfx::rgb(100, 100, 100));
    {
        // Never in the picture: drawing around it does not take it along.
        gfx::DC dc = w.windowDC();
        EXPECT_EQ(dc.readPixels(gfx::Rect{20, 5, 21, 6}).pixel(0, 0), gfx::rgb(100, 100, 100));
    }
    // The blink takes it away and brings it back (waited for, since a loaded machine runs the
    // blink timer late).
    const auto waitFor = [&](bool shown) {
        return testsupport::waitUntil([&] { return w.isCaretShown() == shown; }, [] { ui::runEventsFor(10); });
    };
    ASSERT_GT(QApplication::cursorFlashTime(), 0);
    ASSERT_TRUE(waitFor(false));
    EXPECT_EQ(w.grab().pixel(20, 5), gfx::rgb(100, 100, 100));
    ASSERT_TRUE(waitFor(true));
    EXPECT_EQ(w.grab().pixel(20, 5), gfx::rgb(155, 155, 155));
    // Hiding counts: two hides need two shows.
    w.hideCaret();
    w.hideCaret();
    w.showCaret();
    EXPECT_FALSE(w.isCaretShown());
    w.showCaret();
    EXPECT_TRUE(w.isCaretShown());
    // One caret per program: another window's creation takes it.
    Striped other;
    ASSERT_TRUE(other.create(ui::WindowKind::TopLevel, gfx::Rect{200, 0, 300, 64}));
    other.createCaret(1, 10);
    EXPECT_FALSE(w.isCaretShown());
    w.showCaret();
    EXPECT_FALSE(w.isCaretShown());
    EXPECT_EQ(w.grab().pixel(20, 5), gfx::rgb(100, 100, 100));
}

TEST_F(PaintTest, PopUpNeverTakesTheFocusAndLetsClicksThrough) {
    class Owner : public ui::Window {
    public:
        using ui::Window::Window;
        int clicks = 0;

    protected:
        void onMouseDown(ui::MouseButton, gfx::Point, unsigned) override { ++clicks; }
    };
    class Tip : public ui::Window {
    public:
        using ui::Window::Window;

    protected:
        void onPaint(gfx::DC& dc) override { dc.fillRect(clientRect(), gfx::rgb(255, 255, 224)); }
    };
    Owner owner;
    ASSERT_TRUE(owner.create(ui::WindowKind::TopLevel, gfx::Rect{100, 100, 400, 300}));
    owner.show();
    owner.setFocus();
    Tip tip(&owner);
    ASSERT_TRUE(tip.create(ui::WindowKind::Popup, gfx::Rect{150, 150, 250, 180}));
    tip.show();
    ui::processEvents();
    EXPECT_TRUE(tip.isVisible());
    EXPECT_FALSE(tip.hasFocus());
    EXPECT_TRUE(owner.hasFocus());
    ui::InputDriver input;
    input.click(owner, gfx::Point{60, 60});  // on the tip
    EXPECT_EQ(owner.clicks, 1);
    EXPECT_EQ(ui::windowFromPoint(gfx::Point{160, 160}), &owner);
    // The border over its edge, the owner's painting inside.
    const gfx::Image shown = tip.grab();
    EXPECT_EQ(shown.pixel(0, 10), kBlack);
    EXPECT_EQ(shown.pixel(50, 10), gfx::rgb(255, 255, 224));
    EXPECT_NE(shown.pixel(1, 10), kWhite);
}

// A window shown again after hiding paints its whole client area, so what changed while it was
// hidden (another tab in front) shows; the corner between two scroll bars gets the face colour.
TEST_F(PaintTest, AWindowComingOutOfHidingIsPaintedWholeAndTheBarCornerIsFilled) {
    class Plain : public ui::Window {
    public:
        using ui::Window::Window;
        gfx::Color colour = gfx::rgb(10, 120, 10);

    protected:
        void onPaint(gfx::DC& dc) override { dc.fillRect(clientRect(), colour); }
    };
    ui::Window top;
    ASSERT_TRUE(top.create(ui::WindowKind::TopLevel, gfx::Rect{0, 0, 300, 200}));
    Plain page(&top);
    ASSERT_TRUE(page.create(ui::WindowKind::Child, gfx::Rect{0, 0, 300, 200}));
    page.setScrollBarStyle(true, true);
    page.setScrollInfo(ui::ScrollBar::Vertical, ui::ScrollInfo{0, 999, 100, 0});
    page.setScrollInfo(ui::ScrollBar::Horizontal, ui::ScrollInfo{0, 999, 100, 0});
    top.show();
    page.updateWindow();
    ASSERT_EQ(page.grab().pixel(20, 20), gfx::rgb(10, 120, 10));

    // Hidden, the page's content changes and it is resized: shown again, all of it is new.
    page.hide();
    page.colour = gfx::rgb(200, 30, 30);
    page.moveWindow(gfx::Rect{0, 0, 280, 190});
    page.show();
    page.updateWindow();
    const gfx::Image shown = page.grab();
    const gfx::Rect client = page.clientRect();
    for (const gfx::Point p : {gfx::Point{2, 2}, gfx::Point{client.right - 2, client.bottom - 2}})
        EXPECT_EQ(shown.pixel(p.x, p.y), gfx::rgb(200, 30, 30)) << p.x << "," << p.y;

    // The corner right of the horizontal bar and below the vertical one.
    const QColor face = QApplication::palette().color(QPalette::Button);
    EXPECT_EQ(shown.pixel(client.right + 2, client.bottom + 2),
              gfx::rgb(face.red(), face.green(), face.blue()));
}

namespace {

// Qt's warnings while installed.
std::vector<std::string>& caughtWarnings() {
    static std::vector<std::string> caught;
    return caught;
}

void catchWarning(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type == QtWarningMsg || type == QtCriticalMsg) caughtWarnings().push_back(text.toStdString());
}

}  // namespace

TEST_F(PaintTest, AClientAreaShrunkToNothingAndGrownAgainPaintsWithoutPainterWarnings) {
    caughtWarnings().clear();
    const QtMessageHandler previous = qInstallMessageHandler(catchWarning);
    ui::Window host;
    ASSERT_TRUE(host.create(ui::WindowKind::TopLevel, gfx::Rect{0, 0, 200, 120}, "Host"));
    Striped child(&host);
    ASSERT_TRUE(child.create(ui::WindowKind::Child, gfx::Rect{0, 0, 120, 80}, ""));
    host.show();
    child.grab();
    // No width, no height, neither, then a real size again: the picture follows each time.
    for (const gfx::Rect& rect : {gfx::Rect{0, 0, 0, 80}, gfx::Rect{0, 0, 120, 0}, gfx::Rect{0, 0, 0, 0},
                                  gfx::Rect{0, 0, 0, 80}, gfx::Rect{0, 0, 100, 60}})
        child.moveWindow(rect);
    {
        // A window DC of a window with no area measures and draws nowhere.
        ui::Window empty(&host);
        ASSERT_TRUE(empty.create(ui::WindowKind::Child, gfx::Rect{0, 0, 0, 0}, ""));
        gfx::DC dc = empty.windowDC();
        EXPECT_GT(dc.dpiY(), 0);
        dc.textOut(0, 0, "nowhere");
    }
    const gfx::Image picture = child.grab();
    qInstallMessageHandler(previous);
    EXPECT_EQ(caughtWarnings(), std::vector<std::string>{});
    ASSERT_EQ(picture.width(), 100);
    EXPECT_EQ(picture.pixel(50, 5), gfx::rgb(100, 100, 100));
    EXPECT_EQ(picture.pixel(50, 20), gfx::rgb(200, 200, 200));
}

namespace {

// Fills its client area with one colour and sizes its one child to fill it, as a frame sizes
// its pane, the pane its panel and the panel its tree.
class Nested : public ui::Window {
public:
    using ui::Window::Window;
    ui::Window* child = nullptr;
    gfx::Color colour = gfx::rgb(40, 120, 200);
    gfx::Size lastSize{0, 0};

protected:
    void onPaint(gfx::DC& dc) override { dc.fillRect(clientRect(), colour); }
    void onSize(int width, int height) override {
        lastSize = gfx::Size{width, height};
        if (child != nullptr) child->moveWindow(gfx::Rect{0, 0, width, height});
    }
};

}  // namespace

// A size change reaches every level of windows that size their children in their own size
// handler: the innermost window learns its new size and paints what the growth uncovered.
TEST_F(PaintTest, ASizeChangePassedDownManyLevelsReachesAndRepaintsTheInnermostWindow) {
    constexpr int kLevels = 7;
    std::vector<std::unique_ptr<Nested>> levels;
    levels.push_back(std::make_unique<Nested>());
    ASSERT_TRUE(levels[0]->create(ui::WindowKind::TopLevel, gfx::Rect{0, 0, 200, 120}, "Host"));
    for (int i = 1; i < kLevels; ++i) {
        levels.push_back(std::make_unique<Nested>(levels[i - 1].get()));
        ASSERT_TRUE(levels[i]->create(ui::WindowKind::Child, gfx::Rect{0, 0, 200, 120}));
        levels[i - 1]->child = levels[i].get();
        levels[i]->colour = gfx::rgb(40 + 20 * i, 120, 200 - 20 * i);
    }
    levels[0]->show();
    levels[0]->updateWindow();
    levels[0]->moveWindow(gfx::Rect{0, 0, 320, 260});
    const gfx::Rect client = levels[0]->clientRect();
    ASSERT_GT(client.right, 300);
    for (int i = 1; i < kLevels; ++i) {
        Nested& level = *levels[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(level.clientRect(), client);
        EXPECT_EQ(level.lastSize, (gfx::Size{client.right, client.bottom}));
    }
    // Each level lies under the next: what the top shows is the innermost window's colour,
    // in the old area and in what the growth uncovered.
    levels[0]->updateWindow();
    const gfx::Image shown = levels[0]->grab();
    for (const gfx::Point p : {gfx::Point{5, 5}, gfx::Point{client.right - 5, client.bottom - 5},
                               gfx::Point{client.right - 60, 20}, gfx::Point{20, client.bottom - 20}})
        EXPECT_EQ(shown.pixel(p.x, p.y), levels.back()->colour) << p.x << "," << p.y;
}

// Sizing a window keeps the pixels it shows and paints only what is invalid or newly uncovered;
// pixels that were waiting for a paint when the size changed get it, over the background.
TEST_F(PaintTest, ResizesKeepValidPixelsAndPaintWhatWaitedOrWasUncovered) {
    Striped w;
    ASSERT_TRUE(w.create(ui::WindowKind::TopLevel, gfx::Rect{0, 0, 100, 64}));
    w.show();
    w.updateWindow();
    {
        gfx::DC dc = w.windowDC();  // drawn, not painted: only the kept picture holds it
        dc.fillRect(gfx::Rect{0, 0, 10, 10}, gfx::rgb(0, 0, 250));
    }
    w.invalidateRect(gfx::Rect{40, 0, 60, 64});
    w.paints.clear();
    // Sized three times before the next paint: wider, narrower, wider and taller.
    w.moveWindow(gfx::Rect{0, 0, 160, 64});
    w.moveWindow(gfx::Rect{0, 0, 50, 40});
    w.moveWindow(gfx::Rect{0, 0, 140, 96});
    w.updateWindow();
    const gfx::Image shown = w.grab();
    EXPECT_EQ(shown.pixel(5, 5), gfx::rgb(0, 0, 250));
    EXPECT_EQ(shown.pixel(45, 5), gfx::rgb(100, 100, 100));              // invalid when sized
    EXPECT_EQ(shown.pixel(45, 20), gfx::rgb(200, 200, 200));             // invalid when sized
    EXPECT_EQ(shown.pixel(120, 5), gfx::rgb(100, 100, 100));             // uncovered
    EXPECT_EQ(shown.pixel(20, 90), gfx::rgb(200, 200, 200));             // uncovered, row 5
    for (const gfx::Rect& paint : w.paints) EXPECT_GE(paint.right, 40);  // the kept part is not painted

    // A window that paints nothing shows its background everywhere, however often it was sized.
    class Blank : public ui::Window {
    public:
        using ui::Window::Window;

    protected:
        void onPaint(gfx::DC&) override {}
    };
    Blank blank;
    ASSERT_TRUE(blank.create(ui::WindowKind::TopLevel, gfx::Rect{0, 0, 60, 40}));
    blank.moveWindow(gfx::Rect{0, 0, 200, 120});
    blank.moveWindow(gfx::Rect{0, 0, 90, 150});
    blank.show();
    blank.updateWindow();
    const gfx::Image empty = blank.grab();
    const QColor window = QApplication::palette().color(QPalette::Window);
    const gfx::Color background = gfx::rgb(window.red(), window.green(), window.blue());
    for (const gfx::Point p :
         {gfx::Point{1, 1}, gfx::Point{80, 10}, gfx::Point{10, 140}, gfx::Point{89, 149}})
        EXPECT_EQ(empty.pixel(p.x, p.y), background) << p.x << "," << p.y;
}

// A window sized again and again while the frame settles, or while it is hidden, gets its picture
// when it is painted, at the size it is painted at: no picture for a size never painted. What it
// shows after each resize is whole: kept pixels, drawing done between the resizes, and the rest
// painted.
TEST_F(PaintTest, PicturesAreMadeForThePaintedSizeOnlyAndResizedWindowsShowWhole) {
    Striped w;
    ASSERT_TRUE(w.create(ui::WindowKind::TopLevel, gfx::Rect{0, 0, 100, 64}));
    auto* host = static_cast<ui::HostWidget*>(ui::widgetOf(&w));
    ASSERT_NE(host, nullptr);
    const auto pictureSize = [host] { return gfx::Size{host->picture->width(), host->picture->height()}; };
    // Shown, a top-level window's frame takes its share of the window's rectangle.
    const auto clientSize = [&w] { return gfx::Size{w.clientRect().right, w.clientRect().bottom}; };
    for (const gfx::Rect& rect :
         {gfx::Rect{0, 0, 300, 200}, gfx::Rect{0, 0, 40, 30}, gfx::Rect{0, 0, 120, 80}})
        w.moveWindow(rect);
    EXPECT_EQ(pictureSize(), (gfx::Size{0, 0}));  // sized three times, never painted
    w.show();
    w.updateWindow();
    EXPECT_EQ(pictureSize(), clientSize());
    const QImage* first = host->picture.get();
    w.updateWindow();
    w.grab();
    EXPECT_EQ(host->picture.get(), first);  // painting and showing again at one size keep it

    // Drawn on through a DC taken before two resizes: the drawing survives in the new picture
    // where the pixels were valid throughout.
    {
        gfx::DC dc = w.windowDC();
        w.moveWindow(gfx::Rect{0, 0, 200, 100});
        w.moveWindow(gfx::Rect{0, 0, 150, 90});
        dc.fillRect(gfx::Rect{0, 0, 10, 10}, gfx::rgb(0, 0, 250));
    }
    EXPECT_EQ(host->picture.get(), first);  // not yet painted at 150 x 90
    w.updateWindow();
    gfx::Image shown = w.grab();
    EXPECT_EQ(pictureSize(), clientSize());
    const int right = clientSize().cx;
    ASSERT_GT(right, 140);
    ASSERT_GT(clientSize().cy, 84);
    EXPECT_EQ(shown.pixel(5, 5), gfx::rgb(0, 0, 250));
    EXPECT_EQ(shown.pixel(20, 20), gfx::rgb(200, 200, 200));         // kept
    EXPECT_EQ(shown.pixel(right - 2, 5), gfx::rgb(100, 100, 100));   // uncovered by the growth
    EXPECT_EQ(shown.pixel(right - 2, 82), gfx::rgb(200, 200, 200));  // row 5, uncovered
    EXPECT_EQ(shown.pixel(20, 82), gfx::rgb(200, 200, 200));         // row 5, uncovered

    // Hidden, shrunk and grown, then shown: painted whole at the new size, one picture made.
    w.hide();
    w.paints.clear();
    w.moveWindow(gfx::Rect{0, 0, 60, 20});
    w.moveWindow(gfx::Rect{0, 0, 180, 130});
    w.show();
    w.updateWindow();
    shown = w.grab();
    EXPECT_EQ(pictureSize(), clientSize());
    ASSERT_GT(clientSize().cx, 170);
    ASSERT_GT(clientSize().cy, 120);
    EXPECT_FALSE(w.paints.empty());
    for (int y = 2; y < clientSize().cy; y += 16) {
        const int level = (y / 16) % 2 != 0 ? 200 : 100;
        for (const int x : {12, 50, 70, right - 2, right + 2, clientSize().cx - 1})
            EXPECT_EQ(shown.pixel(x, y), gfx::rgb(level, level, level)) << x << "," << y;
    }
}
