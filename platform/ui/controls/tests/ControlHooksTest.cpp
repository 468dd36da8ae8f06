#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/gfx/Color.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/controls/ControlHooks.h"

namespace ui = plat::ui;

namespace {
ui::DialogTemplate tabTemplate() {
    ui::DialogTemplate t;
    t.caption = "Tabs";
    t.width = 200;
    t.height = 100;
    const auto stop = ui::style::kTabStop;
    t.controls = {{-1, ui::ControlKind::Static, "&Name:", 5, 5, 30, 8},
                  {100, ui::ControlKind::Edit, "", 40, 5, 100, 12, stop},
                  {101, ui::ControlKind::ComboBox, "", 40, 20, 100, 60, stop | ui::style::kComboDropDown},
                  {102, ui::ControlKind::CheckBox, "Off", 40, 35, 100, 10, stop | ui::style::kDisabled},
                  {103, ui::ControlKind::Edit, "", 40, 50, 100, 12, stop | ui::style::kHidden},
                  {ui::IDOK, ui::ControlKind::Button, "OK", 40, 70, 50, 14, stop},
                  {ui::IDCANCEL, ui::ControlKind::Button, "Cancel", 100, 70, 50, 14, stop}};
    return t;
}
}  // namespace

TEST(ControlHooks, NextTabStopSkipsControlsThatCannotTakeTheFocus) {
    ui::ensureApplication();
    ui::TestDriver driver;
    ui::Dialog dialog(tabTemplate(), nullptr);
    ASSERT_TRUE(dialog.createModeless());
    EXPECT_EQ(ui::nextTabStop(dialog, 100).id(), 101);
    EXPECT_EQ(ui::nextTabStop(dialog, 101).id(), ui::IDOK);
    EXPECT_EQ(ui::nextTabStop(dialog, ui::IDCANCEL).id(), 100);
    EXPECT_EQ(ui::nextTabStop(dialog, 100, true).id(), ui::IDCANCEL);
    EXPECT_EQ(ui::nextTabStop(dialog, ui::IDOK, true).id(), 101);
    EXPECT_FALSE(ui::nextTabStop(dialog, 999).isValid());
}

TEST(ControlHooks, PostedCommandRunsAfterTheRunningHandler) {
    ui::ensureApplication();
    ui::TestDriver driver;
    ui::Dialog dialog(tabTemplate(), nullptr);
    int heard = 0;
    dialog.onCommand(4000, [&] { ++heard; });
    ASSERT_TRUE(dialog.createModeless());
    ui::postCommand(dialog, 4000);
    EXPECT_EQ(heard, 0);
    ui::processEvents();
    EXPECT_EQ(heard, 1);
}

TEST(ControlHooks, ChildDialogStandsInItsParent) {
    ui::ensureApplication();
    ui::TestDriver driver;
    ui::Dialog parent(tabTemplate(), nullptr);
    ASSERT_TRUE(parent.createModeless());
    ui::DialogTemplate panelTemplate;
    panelTemplate.width = 80;
    panelTemplate.height = 30;
    panelTemplate.titleBar = false;
    panelTemplate.visible = false;
    panelTemplate.controls = {{500, ui::ControlKind::Edit, "inside", 5, 5, 60, 12}};
    ui::Dialog panel(panelTemplate, nullptr);
    ASSERT_TRUE(ui::createChildDialog(panel, parent, {10, 20}));
    EXPECT_TRUE(panel.isVisible());
    EXPECT_EQ(panel.clientToScreen({0, 0}).x - parent.clientToScreen({0, 0}).x, 10);
    EXPECT_EQ(panel.clientToScreen({0, 0}).y - parent.clientToScreen({0, 0}).y, 20);
    EXPECT_EQ(panel.itemText(500), "inside");
}

TEST(ControlHooks, StaticShowsAPicture) {
    ui::ensureApplication();
    ui::TestDriver driver;
    ui::DialogTemplate t;
    t.width = 60;
    t.height = 40;
    t.controls = {{600, ui::ControlKind::Static, "", 5, 5, 20, 20}};
    ui::Dialog dialog(t, nullptr);
    ASSERT_TRUE(dialog.createModeless());
    const std::vector<std::uint32_t> green(16 * 16, 0x0000FF00);
    ui::setStaticPicture(dialog.control(600), plat::gfx::Image::fromRgb32(16, 16, green));
    const plat::gfx::Rect r = dialog.control(600).rect();
    plat::gfx::Image shot = dialog.grab();
    EXPECT_EQ(shot.pixel(r.left + 2, r.top + 2), plat::gfx::rgb(0, 255, 0));
}

TEST(ControlHooks, CaptionHelpButton) {
    ui::ensureApplication();
    ui::TestDriver driver;
    ui::Dialog dialog(tabTemplate(), nullptr);
    ASSERT_TRUE(dialog.createModeless());
    EXPECT_FALSE(ui::hasContextHelpButton(dialog));
    ui::setContextHelpButton(dialog, [] {});
    EXPECT_TRUE(ui::hasContextHelpButton(dialog));
    EXPECT_TRUE(dialog.isVisible());
}
