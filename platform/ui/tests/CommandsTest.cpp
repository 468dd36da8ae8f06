/*
 * Checks how a command finds its handler by id and notification code, and how its enabled, checked
 * and text state is worked out without running it. Handlers are registered on a target, and
 * sendCommand or queryCommandState then starts at the target it is given. Where several targets
 * are linked, a message that one does not handle moves on to the next. The last test changes the
 * handlers of a target from inside a handler that is still running.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/ui/Commands.h"

using plat::ui::CommandMessage;
using plat::ui::CommandTarget;
using plat::ui::CommandUI;

namespace {

// A target that offers what it does not handle to the next one, as a frame passes commands on.
class Chain : public CommandTarget {
public:
    // The next target is not owned and must outlive this one; null ends the chain.
    explicit Chain(CommandTarget* next = nullptr) : m_next(next) {}
    bool onCmdMsg(CommandMessage& msg) override {
        // Own handlers come first, and the || stops at the first target that takes the message.
        // When none is left the result is false.
        return handleOwn(msg) || (m_next != nullptr && m_next->onCmdMsg(msg));
    }

private:
    CommandTarget* m_next;
};

}  // namespace

TEST(Commands, RouteReachesTheFirstTargetThatHandlesTheCommand) {
    std::vector<std::string> calls;
    Chain app;
    Chain frame(&app);
    app.onCommand(100, [&] { calls.push_back("app 100"); });
    app.onCommand(101, [&] { calls.push_back("app 101"); });
    // Both targets handle 101. The route starts at frame, so the handler of app must stay silent.
    frame.onCommand(101, [&] { calls.push_back("frame 101"); });
    frame.onCommandRange(200, 209, [&](int id) { calls.push_back("frame range " + std::to_string(id)); });

    EXPECT_TRUE(plat::ui::sendCommand(frame, 100));
    EXPECT_TRUE(plat::ui::sendCommand(frame, 101));
    EXPECT_TRUE(plat::ui::sendCommand(frame, 205));
    EXPECT_FALSE(plat::ui::sendCommand(frame, 300));
    EXPECT_EQ(calls, (std::vector<std::string>{"app 100", "frame 101", "frame range 205"}));
}

TEST(Commands, NotificationsAreKeptApartByTheirCode) {
    int changes = 0;
    int clicks = 0;
    CommandTarget target;
    target.onNotify(9095, plat::ui::notify::kEditChange, [&] { ++changes; });
    target.onCommand(9096, [&] { ++clicks; });
    // 9095 is registered only under kEditChange, so a plain command with the same id finds
    // nothing.
    EXPECT_FALSE(plat::ui::sendCommand(target, 9095));
    EXPECT_TRUE(plat::ui::sendCommand(target, 9095, plat::ui::notify::kEditChange));
    EXPECT_FALSE(plat::ui::sendCommand(target, 9096, plat::ui::notify::kEditChange));
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(clicks, 0);
}

TEST(Commands, UpdateHandlerDecidesTheStateAndUnclaimedCommandsAreDisabled) {
    Chain app;
    Chain frame(&app);
    bool executed = false;
    app.onCommand(32771, [&] { executed = true; });  // handled, no update handler
    frame.onUpdate(32772, [](CommandUI& ui) {        // update handler only
        ui.enable(false);
        ui.setCheck(true);
        ui.setText("Sort by Date");
    });
    frame.onUpdate(32773, [](CommandUI& ui) { ui.setCheck(); });

    const CommandUI handled = plat::ui::queryCommandState(frame, 32771);
    // A command handler alone is enough to enable the command, here one found in app by way of
    // frame.
    EXPECT_TRUE(handled.enabled);
    EXPECT_FALSE(executed);  // asking for the state runs no handler

    const CommandUI updated = plat::ui::queryCommandState(frame, 32772);
    EXPECT_FALSE(updated.enabled);
    EXPECT_TRUE(updated.checked);
    EXPECT_EQ(updated.text, "Sort by Date");

    EXPECT_TRUE(plat::ui::queryCommandState(frame, 32773).enabled);  // claimed: enabled unless said otherwise
    const CommandUI unclaimed = plat::ui::queryCommandState(frame, 40000);
    EXPECT_FALSE(unclaimed.enabled);
    // No update handler set a text, which stays distinct from one set to an empty string.
    EXPECT_FALSE(unclaimed.text.has_value());
}

TEST(Commands, HandlerMayRegisterHandlersWhileItRuns) {
    // A menu rebuilt from its own command registers new handlers, its own id included.
    CommandTarget target;
    std::vector<std::string> seen;
    const std::string label(64, 'x');  // too big to sit inside the function object
    target.onCommand(100, [&target, &seen, label] {
        // This replaces the entry of the handler now running. Its captured label is still read
        // below, so the running function must outlive its own entry.
        target.onCommand(100, [] {});
        for (int i = 0; i < 32; ++i) target.onCommandRange(200 + i, 200 + i, [](int) {});
        seen.push_back(label);
    });
    target.onCommandRange(300, 310, [&target, &seen, label](int id) {
        // Here the handler's own entry stays, but 32 more registrations can make the stored
        // handlers move while it runs.
        for (int i = 0; i < 32; ++i) target.onCommandRange(400 + i, 400 + i, [](int) {});
        seen.push_back(label + std::to_string(id));
    });
    EXPECT_TRUE(plat::ui::sendCommand(target, 100));
    EXPECT_TRUE(plat::ui::sendCommand(target, 305));
    EXPECT_EQ(seen, (std::vector<std::string>{label, label + "305"}));
}
