/*
 * Checks that a top-level window and a modeless dialog it owns each become the active window when
 * activated, the owner first and then the dialog.
 */
#include <gtest/gtest.h>

#include "platform/ui/Application.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Window.h"
#include "platform/ui/window/WindowActivation.h"

namespace ui = plat::ui;

TEST(WindowActivation, AnOwnedDialogAndItsOwnerComeToTheFrontInTurn) {
    ui::ensureApplication();
    ui::Window owner;
    ASSERT_TRUE(owner.create(ui::WindowKind::TopLevel, {10, 10, 410, 310}, "Owner"));
    owner.show();
    ui::DialogTemplate t;
    t.caption = "Owned";
    t.width = 100;
    t.height = 60;
    t.controls = {{1001, ui::ControlKind::Edit, "", 5, 5, 80, 12, ui::style::kTabStop}};
    ui::Dialog dialog(t, &owner);
    ASSERT_TRUE(dialog.createModeless());
    dialog.show();

    ui::activateWindow(owner);
    EXPECT_TRUE(ui::isActiveWindow(owner));
    EXPECT_FALSE(ui::isActiveWindow(dialog));
    // Hiding and showing the dialog again means the last activation acts on a dialog that has just
    // come back.
    dialog.hide();
    dialog.show();
    ui::activateWindow(dialog);
    EXPECT_TRUE(ui::isActiveWindow(dialog));
}
