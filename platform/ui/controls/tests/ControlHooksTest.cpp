/*
 * Checks free functions that act on a dialog, control or window from outside: moving along the tab
 * stops, posting commands, nesting one dialog in another, and changing how statics, captions and
 * tooltips look. Each test makes its own driver and window, so none depends on another having run.
 * Dialogs are created modeless, which returns at once and lets the test body go on working with
 * them. Visual results are read back as pixels of a grabbed image, tooltips as the text that a
 * simulated hover returns.
 */
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QStringList>
#include <QToolTip>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/gfx/Color.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/controls/ControlHooks.h"
#include "platform/ui/window/InputDriver.h"

namespace ui = plat::ui;

namespace {
// The rows differ in what bars them from the focus: the label has no tab stop, 102 is disabled and
// 103 is hidden. That leaves 100, 101, OK and Cancel as stops, in this order.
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
    // Past the last stop the search wraps to the first one that can take the focus, 100, and not
    // to the label before it.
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
    // Still 0: postCommand only queues the command, and processEvents delivers it.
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
    // Hidden in the template, so the visibility checked below has to come from createChildDialog.
    panelTemplate.visible = false;
    panelTemplate.controls = {{500, ui::ControlKind::Edit, "inside", 5, 5, 60, 12}};
    ui::Dialog panel(panelTemplate, nullptr);
    ASSERT_TRUE(ui::createChildDialog(panel, parent, {10, 20}));
    EXPECT_TRUE(panel.isVisible());
    // Comparing client origins on the screen leaves the parent's own position and frame out of it:
    // {10, 20} counts in pixels from the parent's client corner.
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
    // Qt hides a widget when its window flags change, so the visibility check after this call
    // matters as much as the button.
    ui::setContextHelpButton(dialog, [] {});
    EXPECT_TRUE(ui::hasContextHelpButton(dialog));
    EXPECT_TRUE(dialog.isVisible());
}

// Red, allowing for the smoothing of the glyphs' edges.
bool isRed(plat::gfx::Color c) {
    // Red is the low byte, then green, then blue: rgb(255, 0, 0) is 0x0000FF.
    const int r = c & 0xFF, g = (c >> 8) & 0xFF, b = (c >> 16) & 0xFF;
    // On white, a pixel three quarters covered by a red glyph is about (255, 64, 64) and counts; a
    // half covered one, with 128 in green and blue, does not.
    return r > 180 && g < 90 && b < 90;
}

TEST(ControlHooks, StaticTextInItsColourOverWhatLiesBehind) {
    ui::ensureApplication();
    ui::TestDriver driver;
    ui::DialogTemplate t;
    t.width = 60;
    t.height = 40;
    t.controls = {{600, ui::ControlKind::Static, "MM", 5, 5, 30, 20}};
    ui::Dialog dialog(t, nullptr);
    ASSERT_TRUE(dialog.createModeless());
    const plat::gfx::Rect r = dialog.control(600).rect();
    // Taken before the colour is set, to compare the same corner afterwards.
    const plat::gfx::Color background = dialog.grab().pixel(r.right - 2, r.bottom - 2);
    ui::setStaticTextColor(dialog.control(600), plat::gfx::rgb(255, 0, 0));
    plat::gfx::Image shot = dialog.grab();
    int red = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            if (isRed(shot.pixel(x, y))) ++red;
    EXPECT_GT(red, 10);  // the letters are red
    // No brush: the corner far from the text keeps the dialog's own background.
    EXPECT_EQ(shot.pixel(r.right - 2, r.bottom - 2), background);
}

TEST(ControlHooks, ToolTipsBreakAtTheMaximumWidth) {
    ui::ensureApplication();
    ui::TestDriver driver;
    ui::Window pane;
    ASSERT_TRUE(pane.create(ui::WindowKind::TopLevel, plat::gfx::Rect{100, 100, 300, 300}));
    pane.show();
    std::string text;
    for (int i = 0; i < 30; ++i) text += "bracketed" + std::to_string(i) + " ";
    text += "end\r\nsecond line";
    pane.addToolTip(5, plat::gfx::Rect{0, 0, 100, 100}, text);
    ui::InputDriver input;
    const std::string whole = input.hover(pane, plat::gfx::Point{10, 10});
    EXPECT_EQ(whole, text);  // without a maximum the text is shown as given

    ui::setToolTipMaxWidth(pane, 200);
    const std::string shown = input.hover(pane, plat::gfx::Point{10, 10});
    // The limit is in pixels, so the lines are measured in the font the tooltip is shown in.
    const QFontMetrics metrics(QToolTip::font());
    const QStringList lines = QString::fromStdString(shown).split('\n');
    ASSERT_GT(lines.size(), 3);
    for (const QString& line : lines) EXPECT_LE(metrics.horizontalAdvance(line), 200) << line.toStdString();
    // Only blanks became line breaks; the given line break stays one, without its CR.
    std::string joined = shown;
    for (char& c : joined)
        if (c == '\n') c = ' ';
    std::string expected = text;
    // The given CR LF shrinks to one blank here, because its LF was turned into a blank above and
    // its CR was dropped. A break that split a word or kept the blank beside it would make the two
    // strings differ.
    expected.replace(expected.find("\r\n"), 2, " ");
    EXPECT_EQ(joined, expected);
    EXPECT_EQ(lines.back().toStdString(), "second line");
}
