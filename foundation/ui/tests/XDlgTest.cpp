/*
 * Checks that XDlg saves its window placement on Cancel, restores it for the next dialog of the
 * same name, and overrides the template's font. The fixture registers one template under a test
 * settings key. A TestDriver callback, queued before doModal, acts as the user inside the modal
 * loop, and the tests then read the saved values back through CWindowPositions.
 */
#include <gtest/gtest.h>

#include "foundation/settings/KvoSettings.h"
#include "foundation/ui/WindowPositions.h"
#include "foundation/ui/XDlg.h"
#include "platform/ui/Application.h"
#include "platform/ui/Resources.h"
#include "platform/ui/TestDriver.h"

namespace gfx = plat::gfx;
namespace ui = plat::ui;

namespace {

constexpr int kTemplate = 9100;

class XDlgTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui::ensureApplication();
        SetKvoSettingsKey("Software\\Tessaly\\Tests");
        ui::DialogTemplate t;
        t.caption = "Progress";
        t.width = 188;
        t.height = 60;
        t.fontFace = "Times New Roman";
        t.fontPoints = 12;
        t.controls = {
            {-1, ui::ControlKind::Static, "Working", 7, 7, 100, 8, 0},
            {1000, ui::ControlKind::Edit, "", 7, 20, 100, 12, 0},
            {2, ui::ControlKind::Button, "Cancel", 120, 40, 50, 14, 0},
        };
        ui::res::addDialog(kTemplate, t);
    }
    std::uint32_t stored(const char* section, const char* name) {
        CWindowPositions positions(section);
        // Zero stands for "nothing saved" in these tests, so a missing value must not leave this
        // variable uninitialised.
        std::uint32_t value = 0;
        positions.ReadDWord(name, value, 0);
        return value;
    }
};

}  // namespace

TEST_F(XDlgTest, ProgressDialogReopensWhereItWasMovedAndCancelled) {
    ui::TestDriver driver;
    driver.onNextDialog([](ui::Dialog& d) {
        const gfx::Rect r = d.windowRect();
        d.moveWindow(gfx::Rect{120, 80, 120 + r.width(), 80 + r.height()});
        // The click ends the dialog, and the -1 returned afterwards does not replace its result:
        // doModal still gives IDCANCEL.
        d.control(2).click();
        return -1;
    });
    XDlg first("Progress", kTemplate, nullptr);
    EXPECT_EQ(first.doModal(), ui::IDCANCEL);
    EXPECT_EQ(stored("Progress", "NormalLeft"), 120u);
    EXPECT_EQ(stored("Progress", "NormalTop"), 80u);
    EXPECT_EQ(stored("Progress", "ShowCmd"), 1u);

    gfx::Rect reopened;
    driver.onNextDialog([&](ui::Dialog& d) {
        reopened = d.windowRect();
        return ui::IDOK;
    });
    XDlg second("Progress", kTemplate, nullptr);
    second.doModal();
    EXPECT_EQ(reopened.left, 120);
    EXPECT_EQ(reopened.top, 80);
}

TEST_F(XDlgTest, ChildrenGetTheVariablePitchFontWhateverTheTemplateSays) {
    ui::TestDriver driver;
    driver.onNextDialog([](ui::Dialog& d) {
        const gfx::FontSpec ansiVar = gfx::stockFont(gfx::StockFont::AnsiVar);
        EXPECT_EQ(d.font(), ansiVar);
        for (const ui::Control& child : d.children()) EXPECT_EQ(child.font(), ansiVar) << child.id();
        // Without this count the loop above would also pass on a dialog that has no children.
        EXPECT_EQ(d.children().size(), 3u);
        return ui::IDOK;
    });
    XDlg dlg("Fonts", kTemplate, nullptr);
    dlg.doModal();
}

TEST_F(XDlgTest, ClosingOtherwiseOrWithTheFlagClearSavesNothing) {
    {
        XDlg modeless("Elsewhere", kTemplate, nullptr);
        ASSERT_TRUE(modeless.Create());
        modeless.moveWindow(gfx::Rect{50, 60, 300, 200});
    }  // destroyed by its owner: no OK, no Cancel
    // The right edge is probed because a left edge of 0 is a valid position, while a saved right
    // edge here would be 300. The section name is used by no other test, so no other placement can
    // show up.
    EXPECT_EQ(stored("Elsewhere", "NormalRight"), 0u);

    ui::TestDriver driver;
    driver.onNextDialog([](ui::Dialog& d) {
        d.control(2).click();
        return -1;
    });
    XDlg forgetful("Forgetful", kTemplate, nullptr);
    // Cancel would otherwise save, as the first test shows, so the zero below is due to this flag.
    forgetful.m_bRememberPlacement = false;
    forgetful.doModal();
    EXPECT_EQ(stored("Forgetful", "NormalRight"), 0u);

    // An empty name keeps the values directly under the settings key.
    driver.onNextDialog([](ui::Dialog& d) {
        d.control(2).click();
        return -1;
    });
    XDlg unnamed("", kTemplate, nullptr);
    unnamed.doModal();
    // This dialog is never moved, so its exact position is left open and only a nonzero edge is
    // required.
    EXPECT_NE(stored("", "NormalRight"), 0u);
}
