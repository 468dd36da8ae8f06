/*
 * Checks how a combo box paints by reading pixels back from rendered images. The fixture puts a
 * three-entry combo and an edit control in a shown host window. One test moves the focus between
 * the two controls and samples the combo's frame; the other installs a drawing callback, records
 * its calls and compares them with the pixels of the closed box and the open list. Positions in
 * host grabs are the combo's own coordinates plus 10, its left and top offset in the host.
 */
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QCoreApplication>
#include <QImage>
#include <vector>

#include "platform/gfx/DC.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "platform/ui/controls/ComboBox.h"
#include "platform/ui/controls/ControlAccess.h"
#include "platform/ui/controls/ControlFactory.h"

namespace gfx = plat::gfx;
namespace ui = plat::ui;

namespace {

constexpr gfx::Color kCyan = gfx::rgb(0, 255, 255);
constexpr gfx::Color kGrey = gfx::rgb(155, 155, 155);
const std::vector<gfx::Color> kSwatches = {gfx::rgb(255, 0, 0), gfx::rgb(0, 160, 0), gfx::rgb(0, 0, 255)};

class ComboDrawTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui::ensureApplication();
        host.create(ui::WindowKind::TopLevel, gfx::Rect{0, 0, 300, 200}, "Host");
        host.show();
        ui::ControlRow row;
        row.id = 1400;
        row.kind = ui::ControlKind::ComboBox;
        row.style = ui::style::kComboDropDownList;
        combo = ui::ComboBox(ui::createControl(host, row, gfx::Rect{10, 10, 210, 150}));
        ui::ControlRow other;
        other.id = 1401;
        other.kind = ui::ControlKind::Edit;
        edit = ui::createControl(host, other, gfx::Rect{10, 100, 110, 120});
        for (const char* name : {"Red entry", "Green entry", "Blue entry"}) combo.addString(name);
    }
    QComboBox* qcombo() const { return qobject_cast<QComboBox*>(ui::widgetOfControl(combo)); }

    // Declared before the controls, so it is destroyed after them.
    ui::Window host;
    ui::ComboBox combo;
    ui::Control edit;
};

// Counts the pixels of a half-open rectangle whose red is below 110. Pure green and blue count as
// dark too, so the area must leave out such swatches.
int darkPixels(const gfx::Image& image, const gfx::Rect& r) {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) n += gfx::redOf(image.pixel(x, y)) < 110 ? 1 : 0;
    return n;
}

TEST_F(ComboDrawTest, FrameTakesTheColourOfTheFocus) {
    combo.setFrameColors(kCyan, kGrey);
    // The control's rectangle reaches down to 150, but the closed box ends after editHeight(), so
    // its last row is computed from that.
    const int bottom = 10 + combo.editHeight() - 1;
    // Each call grabs afresh and samples the left, right, top and bottom edges; with a width of
    // 200 from x = 10, the right column is 209.
    auto frame = [&] {
        const gfx::Image shot = host.grab();
        return std::vector<gfx::Color>{shot.pixel(10, 15), shot.pixel(209, 15), shot.pixel(100, 10),
                                       shot.pixel(100, bottom)};
    };
    EXPECT_EQ(frame(), std::vector<gfx::Color>(4, kGrey));
    // Keyboard focus needs an active window, and the activation arrives as an event, so events are
    // processed before setFocus().
    qcombo()->window()->activateWindow();
    QCoreApplication::processEvents();
    combo.setFocus();
    ASSERT_TRUE(combo.hasFocus());
    EXPECT_EQ(frame(), std::vector<gfx::Color>(4, kCyan));
    edit.setFocus();
    EXPECT_EQ(frame(), std::vector<gfx::Color>(4, kGrey));
    // Nothing outside the control.
    EXPECT_NE(host.grab().pixel(9, 15), kGrey);
}

// The owner draws a swatch in each entry's colour and no text: the closed box shows the chosen
// entry's swatch over an emptied field, and each row of the dropped list its own.
TEST_F(ComboDrawTest, OwnerDrawsTheChosenEntryAndEveryRowOfTheList) {
    std::vector<ui::ComboItem> drawn;
    combo.setItemHeight(20);
    combo.setItemDrawer([&](gfx::DC& dc, const ui::ComboItem& item) {
        drawn.push_back(item);
        // at() throws for an index outside the three swatches, including -1, which the cast turns
        // into a huge value.
        dc.fillRect(gfx::Rect{item.rect.left + 2, item.rect.top + 2, item.rect.left + 16, item.rect.top + 16},
                    kSwatches.at(static_cast<std::size_t>(item.index)));
    });

    host.grab();
    EXPECT_TRUE(drawn.empty());  // no entry chosen: nothing for the owner to draw

    combo.setCurSel(1);
    const gfx::Image shot = host.grab();
    ASSERT_FALSE(drawn.empty());
    EXPECT_EQ(drawn.back().index, 1);
    EXPECT_TRUE(drawn.back().editPart);
    const gfx::Rect field = drawn.back().rect;
    // Offset 8 falls inside the swatch, which spans 2 to 16; the text check starts at 20 to stay
    // clear of it.
    EXPECT_EQ(shot.pixel(10 + field.left + 8, 10 + field.top + 8), kSwatches[1]);
    // The standard text of the entry is gone from the field.
    EXPECT_EQ(darkPixels(shot, gfx::Rect{10 + field.left + 20, 10 + field.top, 10 + field.right - 4,
                                         10 + field.bottom}),
              0);

    drawn.clear();
    combo.showDropDown(true);
    QAbstractItemView* view = qcombo()->view();
    // Grabbing the viewport paints the rows at once, which runs the callback while the list is
    // open.
    const QImage list = view->viewport()->grab().toImage();
    combo.showDropDown(false);
    std::vector<bool> rows(3, false);
    for (const ui::ComboItem& item : drawn) {
        // The closed box may repaint meanwhile; only list rows count here.
        if (item.editPart) continue;
        rows.at(static_cast<std::size_t>(item.index)) = true;
        EXPECT_EQ(item.rect.height(), 20);
        EXPECT_EQ(item.selected, item.index == 1) << item.index;
    }
    EXPECT_EQ(rows, std::vector<bool>(3, true));
    EXPECT_EQ(combo.itemHeight(), 20);
    for (int row : {0, 2}) {
        const QRect r = view->visualRect(view->model()->index(row, 0));
        const QColor c = list.pixelColor(r.left() + 8, r.top() + 8);
        EXPECT_EQ(gfx::rgb(c.red(), c.green(), c.blue()), kSwatches[static_cast<std::size_t>(row)]) << row;
    }
}

}  // namespace
