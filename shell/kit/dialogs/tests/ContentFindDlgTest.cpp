#include <gtest/gtest.h>

#include "platform/ui/Application.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/Window.h"
#include "shell/kit/dialogs/ContentFindDlg.h"

namespace ui = plat::ui;

TEST(ContentFindDlg, OpensAtItsParentsCornerAndOnlyFindGivesText) {
    ui::ensureApplication();
    ui::Window parent;
    ASSERT_TRUE(parent.create(ui::WindowKind::TopLevel, plat::gfx::Rect{140, 90, 740, 590}, "Page"));
    parent.show();
    const struct {
        int button;
        int result;
        std::string text;
    } cases[] = {{CContentFindDlg::kFindButton, CContentFindDlg::kFindButton, "exhibit 4"}, {2, 2, ""}};
    for (const auto& c : cases) {
        ui::TestDriver driver;
        plat::gfx::Rect placed;
        plat::gfx::Rect client;
        driver.onNextDialog([&](ui::Dialog& d) {
            placed = d.windowRect();
            client = d.clientRect();
            d.control(CContentFindDlg::kFindEdit).setText("exhibit 4");
            d.control(c.button).click();
            return -1;
        });
        CContentFindDlg dialog(&parent);
        EXPECT_EQ(dialog.doModal(), c.result);
        EXPECT_EQ(dialog.GetFindText(), c.text);
        EXPECT_EQ(placed.left, parent.windowRect().left);
        EXPECT_EQ(placed.top, parent.windowRect().top);
        EXPECT_EQ(client.width(), dialog.mapDialogRect({0, 0, 264, 52}).width());
    }
}
