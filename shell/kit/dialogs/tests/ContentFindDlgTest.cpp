/*
 * Runs the find dialog twice under a test driver: first over its parent and ended with Find, then
 * placed over a child window and ended with button 2. The handler runs inside doModal, where it
 * records position, size and initial text before it types and clicks; the checks follow after the
 * dialog has ended. The last find text outlives each dialog, so the test clears it at the start
 * and at the end.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/ui/Application.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/Window.h"
#include "shell/kit/dialogs/ContentFindDlg.h"

namespace ui = plat::ui;

// Centred over its parent, or over the window it is placed over; only Find gives the text, and
// the next dialog opens with it.
TEST(ContentFindDlg, OpensCentredOverTheContentAndOnlyFindGivesText) {
    ui::ensureApplication();
    ui::Window parent;
    ASSERT_TRUE(parent.create(ui::WindowKind::TopLevel, plat::gfx::Rect{140, 90, 740, 590}, "Page"));
    parent.show();
    ui::Window content;
    content.setParent(&parent);
    ASSERT_TRUE(content.create(ui::WindowKind::Child, plat::gfx::Rect{300, 200, 600, 480}));
    content.show();
    CContentFindDlg::SetLastFindText("");
    const struct {
        int button;
        int result;
        std::string text;
        ui::Window* over;
    } cases[] = {{CContentFindDlg::kFindButton, CContentFindDlg::kFindButton, "exhibit 4", nullptr},
                 {2, 2, "", &content}};
    std::vector<std::string> opened;
    for (const auto& c : cases) {
        ui::TestDriver driver;
        plat::gfx::Rect placed;
        plat::gfx::Rect client;
        driver.onNextDialog([&](ui::Dialog& d) {
            placed = d.windowRect();
            client = d.clientRect();
            opened.push_back(d.control(CContentFindDlg::kFindEdit).text());
            d.control(CContentFindDlg::kFindEdit).setText("exhibit 4");
            d.control(c.button).click();
            return -1;
        });
        CContentFindDlg dialog(&parent);
        if (c.over != nullptr) dialog.SetPlaceOver(c.over);
        EXPECT_EQ(dialog.doModal(), c.result);
        EXPECT_EQ(dialog.GetFindText(), c.text);
        const plat::gfx::Rect target = (c.over != nullptr ? c.over : &parent)->windowRect();
        // The sum of opposite edges is twice the centre, so 8 lets the centres differ by 4 pixels.
        // Edges at 140 and 740 give 880, a centre of 440.
        EXPECT_LE(std::abs((placed.left + placed.right) - (target.left + target.right)), 8);
        EXPECT_LE(std::abs((placed.top + placed.bottom) - (target.top + target.bottom)), 8);
        // 264 is in dialog units and has to be converted to pixels first.
        EXPECT_EQ(client.width(), dialog.mapDialogRect({0, 0, 264, 52}).width());
    }
    EXPECT_EQ(opened, (std::vector<std::string>{"", "exhibit 4"}));
    CContentFindDlg::SetLastFindText("");
}
