#include <gtest/gtest.h>

#include <memory>

#include "platform/ui/Application.h"
#include "platform/ui/Resources.h"
#include "platform/ui/frame/Frame.h"
#include "platform/ui/frame/StatusBar.h"
#include "platform/ui/frame/ToolBar.h"
#include "platform/ui/window/Idle.h"
#include "platform/ui/window/InputDriver.h"

namespace gfx = plat::gfx;
namespace ui = plat::ui;

namespace {

constexpr int kWaiting = 33037;  // a command that cannot run yet
constexpr int kOpen = 32869;     // an ordinary command

TEST(CommandPromptTest, UpdateHandlersPromptReplacesTheCommandStringInTheStatusBar) {
    ui::ensureApplication();
    ui::res::addString(kWaiting, "Saves the transcript in another format\nSave As PTF");
    ui::res::addString(kOpen, "Opens a bundle\nOpen");
    ui::Frame frame;
    frame.createFrame(gfx::Rect{0, 0, 600, 400}, "Viewer");
    ui::StatusBar* status = frame.createStatusBar();
    ASSERT_NE(status, nullptr);
    bool available = false;
    frame.onCommand(kWaiting, [] {});
    frame.onUpdate(kWaiting, [&available](ui::CommandUI& state) {
        state.enable(available);
        if (!available) state.setPrompt("Saving as PTF is not available in this version.");
    });
    frame.onCommand(kOpen, [] {});
    auto bar = std::make_unique<ui::ToolBar>(&frame);
    bar->createBar();
    bar->addButton(kWaiting);
    bar->addButton(kOpen);
    ui::ToolBar* tools = frame.addToolBar(std::move(bar));
    frame.show();
    ui::runIdlePass();

    // A menu item or a button under the mouse: the handler's prompt, else the string's.
    frame.showCommandPrompt(kWaiting);
    EXPECT_EQ(status->shownText(0), "Saving as PTF is not available in this version.");
    frame.showCommandPrompt(kOpen);
    EXPECT_EQ(status->shownText(0), "Opens a bundle");
    ui::InputDriver input;
    const gfx::Rect button = tools->control(kWaiting).rect();
    input.hover(*tools, gfx::Point{(button.left + button.right) / 2, (button.top + button.bottom) / 2});
    EXPECT_EQ(status->shownText(0), "Saving as PTF is not available in this version.");
    frame.clearCommandPrompt();
    // Once the command can run, its own string comes back.
    available = true;
    frame.showCommandPrompt(kWaiting);
    EXPECT_EQ(status->shownText(0), "Saves the transcript in another format");
}

}  // namespace
