#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMouseEvent>
#include <QWidget>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include "platform/ui/Application.h"
#include "platform/ui/EventLoop.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowImpl.h"
#include "tools/testsupport/TestEnvironment.h"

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

// The first termination signal only asks the program to end its own way; a second of the same
// kind, for a program that hangs on its way out, ends it at once. Each signal in a process of
// its own, which raises the signal twice without running its loop in between.
TEST(EventLoop, ASecondTerminationSignalEndsTheProcessAtOnce) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(signal);
        EXPECT_EXIT(
            {
                ui::ensureApplication();
                ui::endOnTerminationSignals();
                ::raise(signal);
                if (ui::terminationSignal() != signal) std::_Exit(2);
                std::fputs("asked to end\n", stderr);
                ::raise(signal);
                std::_Exit(0);
            },
            ::testing::KilledBySignal(signal), "asked to end");
    }
}

TEST(EventLoop, WaitForEventsRunsPostedMessagesButKeepsTheUsersInputQueued) {
    ui::ensureApplication();
    ui::Window window;
    window.create(ui::WindowKind::TopLevel, plat::gfx::Rect{0, 0, 200, 100});
    window.show();
    ui::processEvents();
    bool done = false;
    int clicks = 0;
    window.setMouseFilter([&](const ui::MouseEvent&) {
        ++clicks;
        return true;
    });
    window.onMessage(0x0400 + 1, [&](std::uintptr_t, std::intptr_t) -> std::intptr_t {
        done = true;
        return 0;
    });
    // Already done: no wait at all.
    bool asked = false;
    EXPECT_TRUE(ui::waitForEvents([&] { return asked = true; }, testsupport::kHangBoundMs));
    EXPECT_TRUE(asked);

    QWidget* widget = window.impl().widget.data();
    ASSERT_NE(widget, nullptr);
    QCoreApplication::postEvent(
        widget, new QMouseEvent(QEvent::MouseButtonPress, QPointF(10, 10), QPointF(10, 10), Qt::LeftButton,
                                Qt::LeftButton, Qt::NoModifier));
    window.postMessage(0x0400 + 1);
    EXPECT_TRUE(ui::waitForEvents([&] { return done; }, testsupport::kHangBoundMs));
    EXPECT_EQ(clicks, 0);
    // The time passes when nothing ends the wait.
    const std::uint64_t start = ui::tickCount();
    EXPECT_FALSE(ui::waitForEvents([] { return false; }, 120));
    EXPECT_GE(ui::tickCount() - start, 100u);
    ui::processEvents();
    EXPECT_EQ(clicks, 1);
}

TEST(MessagePoster, PostsFromAnotherThreadToTheInterfaceThreadAndDropsWhatComesAfterTheWindow) {
    ui::ensureApplication();
    auto window = std::make_unique<ui::Window>();
    ASSERT_TRUE(window->create(ui::WindowKind::TopLevel, plat::gfx::Rect{0, 0, 100, 100}, "Poster"));
    std::vector<std::pair<std::uintptr_t, std::thread::id>> received;
    window->onMessage(0x0400 + 2, [&](std::uintptr_t value, std::intptr_t) -> std::intptr_t {
        received.emplace_back(value, std::this_thread::get_id());
        return 0;
    });
    const ui::MessagePoster poster = window->messagePoster();
    std::thread worker([poster] {
        for (std::uintptr_t value = 1; value <= 10; ++value) poster.post(0x0400 + 2, value);
    });
    worker.join();
    // Nothing arrives before the interface thread runs its events; then all, in order, there.
    EXPECT_TRUE(received.empty());
    EXPECT_TRUE(ui::waitForEvents([&] { return received.size() == 10; }, testsupport::kHangBoundMs));
    ASSERT_EQ(received.size(), 10u);
    for (std::size_t i = 0; i < received.size(); ++i) {
        EXPECT_EQ(received[i].first, i + 1);
        EXPECT_EQ(received[i].second, std::this_thread::get_id());
    }

    // Posted while the window exists, delivered after it has gone: dropped.
    std::thread late([poster] { poster.post(0x0400 + 2, 99); });
    late.join();
    window.reset();
    ui::processEvents();
    EXPECT_EQ(received.size(), 10u);
    // A window not created gives an empty poster, which posts nothing.
    ui::Window never;
    never.messagePoster().post(0x0400 + 2, 1);
    ui::processEvents();
    EXPECT_EQ(received.size(), 10u);
}
