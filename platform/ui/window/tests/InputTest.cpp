/*
 * Drives windows with simulated mouse and keyboard input and checks which window hears what, in
 * which order and in whose coordinates. Recorder turns the messages it gets into short text lines,
 * and its take flags decide whether a message stops there or goes on to the parent. The tests play
 * input through an InputDriver or call the window directly, then compare the log with the expected
 * lines, using without() to drop lines that do not matter to the check. Capture, focus and the
 * pointer position are shared by the windows of the program, so the order of the steps within a
 * test matters.
 */
#include <gtest/gtest.h>

#include <QCursor>
#include <QGuiApplication>
#include <QWidget>
#include <string>
#include <vector>

#include "platform/ui/Application.h"
#include "platform/ui/Resources.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowImpl.h"
#include "platform/ui/window/InputDriver.h"

namespace gfx = plat::gfx;
namespace ui = plat::ui;
using ui::MouseButton;

namespace {

class InputTest : public ::testing::Test {
protected:
    void SetUp() override { ui::ensureApplication(); }
};

// A window that writes down every input message it gets.
class Recorder : public ui::Window {
public:
    using ui::Window::Window;
    std::vector<std::string> log;
    // The take flags are the handlers' answers: false declines the message, which then goes on to
    // the parent. Keys and wheel are declined by default, context menus are taken.
    bool takeKeys = false;
    bool takeWheel = false;
    bool takeContextMenu = true;

protected:
    // Anything that is neither left nor right is written as M.
    static std::string name(MouseButton b) {
        return b == MouseButton::Left ? "L" : b == MouseButton::Right ? "R" : "M";
    }
    // The common tail of the mouse lines: point (10,20) with key bits 5 gives " 10,20 k5".
    static std::string at(gfx::Point p, unsigned keys) {
        return " " + std::to_string(p.x) + "," + std::to_string(p.y) + " k" + std::to_string(keys);
    }
    void onMouseDown(MouseButton b, gfx::Point p, unsigned keys) override {
        log.push_back("down " + name(b) + at(p, keys));
    }
    void onMouseUp(MouseButton b, gfx::Point p, unsigned keys) override {
        log.push_back("up " + name(b) + at(p, keys));
        // Unlike the other mouse handlers here, this one also runs the base handling. Logging
        // first keeps the "up" line ahead of whatever that handling logs.
        ui::Window::onMouseUp(b, p, keys);
    }
    void onDoubleClick(MouseButton b, gfx::Point p, unsigned keys) override {
        log.push_back("dbl " + name(b) + at(p, keys));
    }
    void onMouseMove(gfx::Point p, unsigned keys) override { log.push_back("move" + at(p, keys)); }
    void onMouseLeave() override { log.push_back("leave"); }
    bool onMouseWheel(int delta, gfx::Point, unsigned) override {
        log.push_back("wheel " + std::to_string(delta));
        return takeWheel;
    }
    bool onKeyDown(int key) override {
        const unsigned modifiers = ui::keyModifiers();
        // The modifier part is left out when no modifier is down, so a plain A is "key 65" and a
        // shifted Z is "key 90 m4".
        log.push_back("key " + std::to_string(key) + (modifiers ? " m" + std::to_string(modifiers) : ""));
        return takeKeys;
    }
    bool onChar(int ch) override {
        log.push_back("char " + std::to_string(ch));
        return takeKeys;
    }
    void onSetFocus() override { log.push_back("focus"); }
    void onKillFocus() override { log.push_back("unfocus"); }
    bool onContextMenu(gfx::Point screen) override {
        log.push_back("menu " + std::to_string(screen.x) + "," + std::to_string(screen.y));
        return takeContextMenu;
    }
    void onCaptureLost() override { log.push_back("lost"); }
};

// Returns a copy without the lines that start with the prefix and keeps the order of the rest.
// Calls can be nested to drop several kinds of line.
std::vector<std::string> without(const std::vector<std::string>& log, const std::string& prefix) {
    std::vector<std::string> kept;
    for (const std::string& line : log) {
        // Searching backwards from position 0 can match only at the very start, so a prefix found
        // later in a line does not drop it.
        if (line.rfind(prefix, 0) != 0) kept.push_back(line);
    }
    return kept;
}

}  // namespace

TEST_F(InputTest, MouseMessagesCarryClientPointsAndKeyState) {
    Recorder w;
    ASSERT_TRUE(w.create(ui::WindowKind::TopLevel, gfx::Rect{100, 100, 300, 250}));
    w.show();
    ui::InputDriver input;
    const struct {
        MouseButton button;
        const char* name;
        // The bit expected in the key state while this button is down. It has to be gone again in
        // the "up" line.
        unsigned held;
    } buttons[] = {{MouseButton::Left, "L", ui::mk::kLButton},
                   {MouseButton::Right, "R", ui::mk::kRButton},
                   {MouseButton::Middle, "M", ui::mk::kMButton}};
    for (const auto& b : buttons) {
        SCOPED_TRACE(b.name);
        w.log.clear();
        w.takeContextMenu = true;
        input.press(w, gfx::Point{10, 20}, b.button, ui::mk::kShift);
        input.moveTo(w, gfx::Point{15, 25}, ui::mk::kShift | ui::mk::kControl);
        input.release(w, gfx::Point{15, 25}, b.button);
        const std::string held = std::to_string(b.held);
        // For the left button, bit 1, this gives k5 with Shift on the press, k13 with Shift and
        // Control on the move, and k0 on the release.
        const std::vector<std::string> expected = {
            std::string("down ") + b.name + " 10,20 k" + std::to_string(b.held | ui::mk::kShift),
            "move 15,25 k" + std::to_string(b.held | ui::mk::kShift | ui::mk::kControl),
            std::string("up ") + b.name + " 15,25 k0"};
        // Moves to the press point and context menu requests are dropped, so one expected list
        // fits all three buttons.
        EXPECT_EQ(without(without(w.log, "move 10,20"), "menu"), expected);
    }
    // The system's double click: down, up, double click, up.
    w.log.clear();
    input.doubleClick(w, gfx::Point{40, 41});
    // The second press arrives as "dbl" in place of a second "down", not in addition to it.
    EXPECT_EQ(without(w.log, "move"), (std::vector<std::string>{"down L 40,41 k1", "up L 40,41 k0",
                                                                "dbl L 40,41 k1", "up L 40,41 k0"}));
    // Two clicks are two clicks.
    w.log.clear();
    input.click(w, gfx::Point{40, 41});
    input.click(w, gfx::Point{40, 41});
    EXPECT_EQ(without(w.log, "move").size(), 4u);
    // Four lines with two left after dropping "down" means both presses came as "down". Had the
    // second been a double click, three lines would remain.
    EXPECT_TRUE(without(without(w.log, "move"), "down").size() == 2);
}

TEST_F(InputTest, DragLeavingTheWindowKeepsTheCaptureAndScrollsOnTimerTicks) {
    // A window that selects by dragging: the press captures and starts the drag timer; each tick
    // reads the pointer and scrolls while it stands below the window.
    class Dragger : public ui::Window {
    public:
        using ui::Window::Window;
        int scrolled = 0;
        std::vector<gfx::Point> moves;

    protected:
        void onMouseDown(MouseButton, gfx::Point, unsigned) override {
            setCapture();
            setTimer(1, 75);
        }
        void onMouseMove(gfx::Point p, unsigned keys) override {
            // Moves count only during a drag, so both the capture and the left button bit are
            // required.
            if (hasCapture() && (keys & ui::mk::kLButton)) moves.push_back(p);
        }
        void onMouseUp(MouseButton, gfx::Point, unsigned) override {
            // A release without the capture ends no drag, so there is nothing to undo.
            if (!hasCapture()) return;
            killTimer(1);
            releaseCapture();
        }
        void onTimer(int) override {
            // If the capture went away without a release, the next tick stops the timer, so it
            // does not run on after the drag.
            if (!hasCapture()) {
                killTimer(1);
                return;
            }
            // The pointer position is in screen coordinates and has to be converted before the
            // comparison. The bottom edge itself already counts as below the window.
            if (screenToClient(ui::cursorPos()).y >= clientRect().bottom) ++scrolled;
        }
    };
    Dragger w;
    Recorder below;
    ASSERT_TRUE(w.create(ui::WindowKind::TopLevel, gfx::Rect{100, 100, 300, 200}));
    ASSERT_TRUE(below.create(ui::WindowKind::TopLevel, gfx::Rect{100, 250, 300, 400}));
    w.show();
    below.show();
    ui::InputDriver input;
    input.press(w, gfx::Point{50, 50});
    ASSERT_TRUE(w.hasCapture());
    EXPECT_EQ(ui::Window::capture(), &w);
    // Out of the window, over another one: the moves still come to the capture.
    input.moveTo(w, gfx::Point{60, 180}, 0);
    // Client (60,180) of w is screen (160,280), which lies inside the second window's rectangle,
    // 100 to 300 across and 250 to 400 down.
    EXPECT_EQ(ui::windowFromPoint(w.clientToScreen(gfx::Point{60, 180})), &below);
    // Ticks are fired by hand, so the count does not depend on the 75 ms interval really passing.
    w.fireTimer(1);
    w.fireTimer(1);
    EXPECT_EQ(w.scrolled, 2);
    // The move was sent with no key bits, yet onMouseMove() records only with the left button bit
    // set, so the button still held from the press is reported with it.
    ASSERT_EQ(w.moves.size(), 1u);
    EXPECT_EQ(w.moves[0], (gfx::Point{60, 180}));
    EXPECT_TRUE(without(below.log, "leave").empty());
    input.release(w, gfx::Point{60, 180});
    EXPECT_FALSE(w.hasCapture());
    EXPECT_FALSE(w.hasTimer(1));
    // A tick asked for after the timer was killed must not scroll any further.
    w.fireTimer(1);
    EXPECT_EQ(w.scrolled, 2);
    EXPECT_TRUE(without(below.log, "leave").empty());
    // Without the capture the next move goes to the window under the pointer.
    input.moveTo(w, gfx::Point{61, 181});
    // Client (61,181) of w is screen (161,281), and minus the second window's origin (100,250)
    // that is (61,31). The key state is 0 since the button was released.
    EXPECT_EQ(without(below.log, "leave"), (std::vector<std::string>{"move 61,31 k0"}));
}

TEST_F(InputTest, CaptureLostIsToldOnlyWhenTakenAway) {
    Recorder a;
    Recorder b;
    ASSERT_TRUE(a.create(ui::WindowKind::TopLevel, gfx::Rect{0, 0, 100, 100}));
    ASSERT_TRUE(b.create(ui::WindowKind::TopLevel, gfx::Rect{200, 0, 300, 100}));
    a.show();
    b.show();
    a.setCapture();
    a.releaseCapture();
    EXPECT_TRUE(a.log.empty());  // given up, not lost
    a.setCapture();
    b.setCapture();
    // A single entry: the earlier release added nothing, and b taking the capture added this one.
    EXPECT_EQ(a.log, (std::vector<std::string>{"lost"}));
    EXPECT_FALSE(a.hasCapture());
    EXPECT_TRUE(b.hasCapture());
    // Hiding the holder counts as taking the capture away, so b is told, and no window holds it
    // afterwards.
    b.hide();
    EXPECT_EQ(b.log, (std::vector<std::string>{"lost"}));
    EXPECT_EQ(ui::Window::capture(), nullptr);
    a.setCapture();
    a.destroy();  // a window that goes holds nothing
    // A pointer left behind here would name a window that no longer exists.
    EXPECT_EQ(ui::Window::capture(), nullptr);
}

TEST_F(InputTest, WheelDeltasArriveAsTurnedAndDeclinedOnesReachTheParent) {
    Recorder parent;
    ASSERT_TRUE(parent.create(ui::WindowKind::TopLevel, gfx::Rect{100, 100, 400, 400}));
    Recorder child(&parent);
    ASSERT_TRUE(child.create(ui::WindowKind::Child, gfx::Rect{10, 10, 200, 200}));
    parent.show();
    parent.takeWheel = true;
    ui::InputDriver input;
    // One notch is 120, so 60 is half a notch and -180 one and a half the other way. The deltas
    // must arrive unrounded, and each is declined by the child and then offered to the parent.
    for (int delta : {120, 60, -180}) input.wheel(child, gfx::Point{20, 20}, delta);
    EXPECT_EQ(without(child.log, "move"), (std::vector<std::string>{"wheel 120", "wheel 60", "wheel -180"}));
    EXPECT_EQ(without(parent.log, "move"), (std::vector<std::string>{"wheel 120", "wheel 60", "wheel -180"}));
    // Once the child takes the wheel, the parent must hear nothing, so its log is cleared before
    // the next turn.
    child.takeWheel = true;
    parent.log.clear();
    input.wheel(child, gfx::Point{20, 20}, 240);
    EXPECT_TRUE(without(parent.log, "move").empty());
}

TEST_F(InputTest, KeysAndCharactersADeclinedTabReachingTheParent) {
    Recorder parent;
    ASSERT_TRUE(parent.create(ui::WindowKind::TopLevel, gfx::Rect{100, 100, 400, 400}));
    Recorder child(&parent);
    ASSERT_TRUE(child.create(ui::WindowKind::Child, gfx::Rect{10, 10, 200, 200}));
    Recorder other(&parent);
    ASSERT_TRUE(other.create(ui::WindowKind::Child, gfx::Rect{210, 10, 290, 200}));
    parent.show();
    // Qt gives a widget keyboard focus only in the active window, so the window is activated and
    // the pending events are run before focus changes are checked.
    widgetOf(&parent)->activateWindow();
    ui::processEvents();
    child.setFocus();
    other.setFocus();
    child.setFocus();
    // Each move of the focus tells the window losing it as well as the one gaining it.
    EXPECT_EQ(child.log, (std::vector<std::string>{"focus", "unfocus", "focus"}));
    EXPECT_EQ(other.log, (std::vector<std::string>{"focus", "unfocus"}));
    child.log.clear();

    ui::InputDriver input;
    parent.takeKeys = true;
    input.keyDown(child, ui::vk::kTab);
    // Tab comes both as a key and as a character, and each of the two is declined by the child and
    // then reaches the parent.
    EXPECT_EQ(child.log, (std::vector<std::string>{"key 9", "char 9"}));
    EXPECT_EQ(parent.log, (std::vector<std::string>{"key 9", "char 9"}));
    EXPECT_TRUE(child.hasFocus());  // the parent took Tab, so the focus stayed

    child.log.clear();
    parent.log.clear();
    child.takeKeys = true;
    input.keyDown(child, ui::vk::kNext);
    input.typeText(child, "aZ");
    // Key codes name the key, not the letter typed: "a" is key 65 with character 97. The capital Z
    // needs Shift, hence m4. Code 34 types no character, so it has no "char" line.
    EXPECT_EQ(child.log, (std::vector<std::string>{"key 34", "key 65", "char 97", "key 90 m4", "char 90"}));
    EXPECT_TRUE(parent.log.empty());

    // The modifiers come with the key while it is handled, and only then.
    child.log.clear();
    input.keyDown(child, 'V', ui::InputDriver::kAltKey);
    input.keyDown(child, 'G', ui::mk::kControl | ui::mk::kShift);
    // Neither combination produces a character line. Alt shows as 16, and Control with Shift as
    // 12.
    EXPECT_EQ(child.log, (std::vector<std::string>{"key 86 m16", "key 71 m12"}));
    EXPECT_EQ(ui::keyModifiers(), 0u);

    // Nobody takes Tab: the standard handling moves the focus on.
    child.takeKeys = false;
    parent.takeKeys = false;
    // Qt moves the focus by Tab only to widgets whose focus policy accepts it, so both children
    // need one before the key is sent.
    widgetOf(&child)->setFocusPolicy(Qt::StrongFocus);
    widgetOf(&other)->setFocusPolicy(Qt::StrongFocus);
    input.keyDown(child, ui::vk::kTab);
    EXPECT_TRUE(other.hasFocus());
}

TEST_F(InputTest, CursorIsAskedPerPointAndTheWaitCursorCoversAll) {
    // A transcript-like window: the margin shows cursor resource 680, a link the hand, text the
    // I-beam.
    class Pointer : public ui::Window {
    public:
        using ui::Window::Window;

    protected:
        // The margin is tested first, so a point such as (10,10) gets the resource cursor although
        // it also lies in the top 20 rows.
        ui::Cursor cursorAt(gfx::Point p) override {
            if (p.x < 30) return ui::Cursor::resource(680);
            if (p.y < 20) return ui::Cursor{ui::Cursor::Shape::Hand};
            return ui::Cursor{ui::Cursor::Shape::IBeam};
        }
    };
    gfx::Image arrow(16, 16);
    arrow.fill(gfx::rgb(0, 0, 0));
    // Registered before the window can be asked for its cursor, since cursorAt() refers to it only
    // by number. The hot spot (15,0) is the top right pixel of the 16 x 16 image.
    ui::res::addCursor(680, ui::res::CursorResource{arrow, gfx::Point{15, 0}});
    Pointer w;
    ASSERT_TRUE(w.create(ui::WindowKind::TopLevel, gfx::Rect{100, 100, 300, 200}));
    w.show();
    ui::InputDriver input;
    QWidget* widget = widgetOf(&w);
    // One point for each branch of cursorAt(): the margin, the top rows and the rest.
    const struct {
        gfx::Point at;
        Qt::CursorShape shape;
    } cases[] = {
        {{10, 50}, Qt::BitmapCursor}, {{50, 10}, Qt::PointingHandCursor}, {{50, 50}, Qt::IBeamCursor}};
    for (const auto& c : cases) {
        input.moveTo(w, c.at);
        EXPECT_EQ(widget->cursor().shape(), c.shape) << c.at.x << "," << c.at.y;
    }
    input.moveTo(w, gfx::Point{10, 60});
    EXPECT_EQ(widget->cursor().hotSpot(), QPoint(15, 0));

    EXPECT_FALSE(ui::isWaitCursorShown());
    {
        ui::WaitCursor wait;
        {
            // Wait cursors nest: when the inner one ends, the outer still keeps the cursor shown,
            // and only the end of the outer one removes the override.
            ui::WaitCursor inner;
            EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        }
        EXPECT_TRUE(ui::isWaitCursorShown());
    }
    EXPECT_FALSE(ui::isWaitCursorShown());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(InputTest, WindowUnderAScreenPointAndThePointerPosition) {
    Recorder top;
    ASSERT_TRUE(top.create(ui::WindowKind::TopLevel, gfx::Rect{100, 100, 400, 300}));
    Recorder child(&top);
    ASSERT_TRUE(child.create(ui::WindowKind::Child, gfx::Rect{50, 50, 150, 150}));
    top.show();
    // A tip over the child lets the mouse through.
    Recorder tip(&top);
    ASSERT_TRUE(tip.create(ui::WindowKind::Popup, gfx::Rect{160, 160, 260, 190}));
    tip.show();
    // The child covers screen 150 to 250 both ways and the tip 160 to 260 by 160 to 190, so
    // (170,170) lies in both, and the tip is passed over.
    EXPECT_EQ(ui::windowFromPoint(gfx::Point{170, 170}), &child);
    EXPECT_EQ(ui::windowFromPoint(gfx::Point{120, 120}), &top);
    EXPECT_EQ(ui::windowFromPoint(gfx::Point{50, 50}), nullptr);

    ui::InputDriver input;
    input.moveToScreen(gfx::Point{170, 175});
    EXPECT_EQ(ui::cursorPos(), (gfx::Point{170, 175}));
    // The child's origin is screen (150,150), so (170,175) becomes (20,25).
    EXPECT_EQ(child.screenToClient(ui::cursorPos()), (gfx::Point{20, 25}));
    // Aimed at the top window, but (70,70) there is screen (170,170), so the click lands on the
    // child at (20,20), through the tip.
    input.click(top, gfx::Point{70, 70});
    EXPECT_EQ(without(child.log, "move"), (std::vector<std::string>{"down L 20,20 k1", "up L 20,20 k0"}));
    EXPECT_TRUE(without(tip.log, "move").empty());
    EXPECT_FALSE(tip.hasFocus());
}

TEST_F(InputTest, MouseFilterSeesAnotherWindowsMouseFirstAndSyntheticClicksPassIt) {
    Recorder display;
    ASSERT_TRUE(display.create(ui::WindowKind::TopLevel, gfx::Rect{100, 100, 300, 300}));
    display.show();
    // The watcher swallows right presses and turns them into a left click at the same point,
    // sent back through the filter (a guard keeps its own messages from being turned again).
    std::vector<std::string> seen;
    bool inHandler = false;
    // The filter runs before the window's own handlers. Returning false lets the message go on to
    // them, returning true ends it there.
    display.setMouseFilter([&](const ui::MouseEvent& e) {
        seen.push_back(std::to_string(static_cast<int>(e.type)) +
                       (e.button == MouseButton::Right ? "R" : "L"));
        if (inHandler || e.type != ui::MouseEvent::Type::Down || e.button != MouseButton::Right) return false;
        inHandler = true;
        // Sent while the right press is still being filtered, so the left click runs through the
        // filter and the handlers before the outer call returns.
        display.sendMouse(
            ui::MouseEvent{ui::MouseEvent::Type::Down, MouseButton::Left, e.point, ui::mk::kLButton});
        display.sendMouse(ui::MouseEvent{ui::MouseEvent::Type::Up, MouseButton::Left, e.point, 0});
        inHandler = false;
        return true;
    });
    ui::InputDriver input;
    input.press(display, gfx::Point{30, 40}, MouseButton::Right);
    EXPECT_EQ(without(display.log, "move"), (std::vector<std::string>{"down L 30,40 k1", "up L 30,40 k0"}));
    // The right press is seen first, then the click made from it. In the window's own log the
    // right press does not appear at all.
    EXPECT_EQ(without(seen, "3"), (std::vector<std::string>{"0R", "0L", "1L"}));
}

TEST_F(InputTest, RightReleaseAsksForAContextMenuThatGoesUpToAWindowTakingIt) {
    Recorder parent;
    ASSERT_TRUE(parent.create(ui::WindowKind::TopLevel, gfx::Rect{100, 100, 400, 400}));
    Recorder child(&parent);
    ASSERT_TRUE(child.create(ui::WindowKind::Child, gfx::Rect{10, 10, 200, 200}));
    parent.show();
    child.takeContextMenu = false;
    ui::InputDriver input;
    input.click(child, gfx::Point{5, 6}, MouseButton::Right);
    // Context menu requests carry screen points: the child's origin is screen (110,110), so client
    // (5,6) becomes (115,116).
    const gfx::Point screen = child.clientToScreen(gfx::Point{5, 6});
    const std::string menu = "menu " + std::to_string(screen.x) + "," + std::to_string(screen.y);
    EXPECT_EQ(without(child.log, "move").back(), menu);
    // The parent hears the request with the same screen point, but not the button messages that
    // led to it.
    EXPECT_EQ(without(parent.log, "move"), (std::vector<std::string>{menu}));
    // Asked for in code (a display telling its owner), with the same walk.
    parent.log.clear();
    // The point is passed on as given, without conversion. The answer is true because the parent
    // took the request after the child declined.
    EXPECT_TRUE(child.contextMenu(gfx::Point{1, 2}));
    EXPECT_EQ(parent.log, (std::vector<std::string>{"menu 1,2"}));
}

TEST_F(InputTest, PrivateMessagesAreSentWithAnAnswerOrPostedAfterTheHandler) {
    Recorder frame;
    ASSERT_TRUE(frame.create(ui::WindowKind::TopLevel, gfx::Rect{0, 0, 100, 100}));
    // 3030 fills the record its first parameter points to and answers whether it could.
    frame.onMessage(3030, [](std::uintptr_t wParam, std::intptr_t) -> std::intptr_t {
        *reinterpret_cast<std::string*>(wParam) = "T-1";
        return 1;
    });
    std::string id;
    // The address of a local can be passed because the handler runs before sendMessage() returns,
    // and the handler's return value is the answer.
    EXPECT_EQ(frame.sendMessage(3030, reinterpret_cast<std::uintptr_t>(&id)), 1);
    EXPECT_EQ(id, "T-1");
    EXPECT_EQ(frame.sendMessage(3033), 0);  // nobody handles it

    std::vector<std::intptr_t> ended;
    frame.onMessage(0x4FF, [&](std::uintptr_t, std::intptr_t lParam) -> std::intptr_t {
        ended.push_back(lParam);
        return 0;
    });
    frame.onMessage(0x400, [&](std::uintptr_t, std::intptr_t) -> std::intptr_t {
        frame.postMessage(0x4FF, 0, 2);
        EXPECT_TRUE(ended.empty());  // not while this handler runs
        return 0;
    });
    frame.sendMessage(0x400);
    // Even after the handler has returned, the posted message waits until events are processed.
    EXPECT_TRUE(ended.empty());
    ui::processEvents();
    EXPECT_EQ(ended, (std::vector<std::intptr_t>{2}));
    // A window gone before delivery gets nothing.
    frame.postMessage(0x4FF, 0, 1);
    frame.destroy();
    ui::processEvents();
    // Still only the entry from the first delivery.
    EXPECT_EQ(ended.size(), 1u);
}
