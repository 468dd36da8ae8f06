#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QWidget>
#include <memory>

#include "platform/ui/Application.h"
#include "platform/ui/Menu.h"
#include "platform/ui/Resources.h"
#include "platform/ui/WindowImpl.h"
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

// A grey item or button under the mouse shows why it is grey, in the status bar and in its tip;
// once the command can run, the tip and prompt are the command's own again.
TEST(CommandPromptTest, AGreyItemShowsItsReasonWhenTheMouseRestsOnIt) {
    ui::ensureApplication();
    ui::res::addString(kWaiting, "Saves the transcript in another format\nSave As PTF");
    ui::res::addString(kOpen, "Opens a bundle\nOpen");
    ui::Menu menu;
    ui::Menu& file = menu.appendPopup("&File");
    file.append(kOpen, "Open");
    file.append(kWaiting, "PTF...");
    ui::res::addMenu(7100, menu);
    ui::Frame frame;
    frame.createFrame(gfx::Rect{0, 0, 600, 400}, "Viewer");
    ui::StatusBar* status = frame.createStatusBar();
    ASSERT_TRUE(frame.setMenuBar(std::make_unique<ui::MenuBar>(), 7100));
    bool available = false;
    const std::string reason = "Saving as PTF is not available in this version.";
    frame.onCommand(kWaiting, [] {});
    frame.onUpdate(kWaiting, [&](ui::CommandUI& state) {
        state.enable(available);
        if (!available) state.setPrompt(reason);
    });
    frame.onCommand(kOpen, [] {});
    auto bar = std::make_unique<ui::ToolBar>(&frame);
    bar->createBar();
    bar->addButton(kOpen);
    bar->addButton(kWaiting);
    ui::ToolBar* tools = frame.addToolBar(std::move(bar));
    frame.show();
    ui::runIdlePass();

    // The pop-up as the user opens it, the mouse moved onto the grey item.
    auto* qtBar = widgetOf(&frame)->findChild<QMenuBar*>();
    ASSERT_NE(qtBar, nullptr);
    QMenu* popup = qtBar->actions().front()->menu();
    ASSERT_NE(popup, nullptr);
    popup->popup(QPoint(0, 0));
    ui::processEvents();
    QAction* grey = popup->actions().at(1);
    ASSERT_FALSE(grey->isEnabled());
    const QPoint at = popup->actionGeometry(grey).center();
    QMouseEvent move(QEvent::MouseMove, at, popup->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(popup, &move);
    EXPECT_EQ(status->shownText(0), reason);
    EXPECT_EQ(frame.menuBar()->itemState(kWaiting).reason, reason);
    EXPECT_EQ(grey->toolTip().toStdString(), reason);
    EXPECT_EQ(frame.menuBar()->itemState(kOpen).reason, "");
    popup->hide();
    EXPECT_EQ(tools->control(kWaiting).tooltip(), reason);
    EXPECT_EQ(tools->control(kOpen).tooltip(), "Open");

    available = true;
    frame.menuBar()->openPopup({0});
    ui::runIdlePass();
    EXPECT_EQ(frame.menuBar()->itemState(kWaiting).reason, "");
    EXPECT_EQ(tools->control(kWaiting).tooltip(), "Save As PTF");
}

// The print preview is a window of the frame with a bar of its own: closing it with Escape while
// the mouse rests on a button (no Leave comes) must not leave that button's prompt in the frame.
TEST(CommandPromptTest, ABarHiddenUnderTheMouseTakesItsPromptAlong) {
    ui::ensureApplication();
    ui::res::addString(kOpen, "Opens a bundle\nOpen");
    ui::Frame frame;
    frame.createFrame(gfx::Rect{0, 0, 600, 400}, "Viewer");
    ui::StatusBar* status = frame.createStatusBar();
    frame.onCommand(kOpen, [] {});
    frame.show();
    ui::Window preview;
    preview.setParent(&frame);
    ASSERT_TRUE(preview.create(ui::WindowKind::TopLevel, gfx::Rect{50, 50, 450, 350}, "Preview"));
    ui::ToolBar bar(&preview);
    ASSERT_TRUE(bar.createBar());
    bar.addButton(kOpen);
    bar.moveWindow(gfx::Rect{0, 0, 400, 30});
    preview.show();
    ui::runIdlePass();

    ui::InputDriver input;
    const gfx::Rect button = bar.control(kOpen).rect();
    input.moveTo(bar, gfx::Point{(button.left + button.right) / 2, (button.top + button.bottom) / 2});
    ASSERT_EQ(status->shownText(0), "Opens a bundle");
    preview.hide();
    EXPECT_EQ(status->shownText(0), "");
}

}  // namespace
