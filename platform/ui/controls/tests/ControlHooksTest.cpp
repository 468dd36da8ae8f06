#include <gtest/gtest.h>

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
