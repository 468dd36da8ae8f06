#include <gtest/gtest.h>

#include "platform/ui/Application.h"
#include "platform/ui/EventLoop.h"
#include "platform/ui/Window.h"

namespace ui = plat::ui;

namespace {

// Closes itself on its first timer tick.
class ClosingWindow : public ui::Window {
public:
    int ticks = 0;

protected:
    void onTimer(int) override {
        ++ticks;
        killTimer(1);
        close();
    }
};

// Ends the loop with a code on its first tick.
class QuittingWindow : public ui::Window {
protected:
    void onTimer(int) override {
        killTimer(1);
        ui::quitEventLoop(7);
    }
};

}  // namespace

TEST(EventLoop, EndsWhenTheLastWindowClosesAndWithTheCodeGivenToQuit) {
    ui::ensureApplication();
    {
        // The loop goes on while a second window is shown, and ends when it closes too.
        ClosingWindow first;
        ClosingWindow second;
        ASSERT_TRUE(first.create(ui::WindowKind::TopLevel, plat::gfx::Rect{0, 0, 200, 100}, "First"));
        ASSERT_TRUE(second.create(ui::WindowKind::TopLevel, plat::gfx::Rect{0, 0, 200, 100}, "Second"));
        first.show();
        second.show();
        first.setTimer(1, 10);
        second.setTimer(1, 80);
        EXPECT_EQ(ui::runEventLoop(), 0);
        EXPECT_EQ(first.ticks, 1);
        EXPECT_EQ(second.ticks, 1);
    }
    QuittingWindow window;
    ASSERT_TRUE(window.create(ui::WindowKind::TopLevel, plat::gfx::Rect{0, 0, 200, 100}, "Main"));
    window.show();
    window.setTimer(1, 10);
    EXPECT_EQ(ui::runEventLoop(), 7);
}
