/*
 * Checks how controls come into being from rows of data, whether a row sits in a dialog template
 * or is built in code. SwatchBox plays a control kind brought by a library: a maker is registered
 * under its name, and a template row then asks for that name. Dialog tests give TestDriver a
 * callback before doModal, and the callback runs its checks on the live dialog and returns the
 * dialog's result. SwatchBox counts its live objects, so the first test can show that the dialog
 * destroyed the one it owned.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>

#include "platform/gfx/DC.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/controls/ControlFactory.h"

namespace gfx = plat::gfx;
namespace ui = plat::ui;
using ui::ControlKind;

namespace {

class ControlFactoryTest : public ::testing::Test {
protected:
    void SetUp() override { ui::ensureApplication(); }
};

// A picture box drawn by its own window, as a library's control kind.
class SwatchBox : public ui::Window {
public:
    using ui::Window::Window;
    // Must be back at 0 once the dialog and its deferred deletions are done; a box left over shows
    // as 1.
    static int alive;
    SwatchBox(ui::Window* parent) : ui::Window(parent) { ++alive; }
    ~SwatchBox() override { --alive; }

protected:
    void onPaint(gfx::DC& dc) override { dc.fillRect(clientRect(), gfx::rgb(0, 128, 0)); }
};
int SwatchBox::alive = 0;

ui::DialogTemplate templateWithSwatch() {
    ui::DialogTemplate t;
    t.caption = "Swatches";
    t.width = 120;
    t.height = 60;
    t.controls = {
        {1101, ControlKind::Static, "", 10, 10, 20, 16, 0, "SwatchBox"},
        {1102, ControlKind::Static, "placeholder", 40, 10, 40, 16, 0},
        {1, ControlKind::Button, "OK", 60, 40, 50, 14, ui::style::kDefaultButton},
    };
    return t;
}

}  // namespace

TEST_F(ControlFactoryTest, TemplateRowNamesALibraryKindAndTheDialogOwnsItsWindow) {
    ui::registerControlClass("SwatchBox", [](ui::Window& parent, const ui::ControlRow&, const gfx::Rect& r) {
        auto box = std::make_unique<SwatchBox>(&parent);
        box->create(ui::WindowKind::Child, r);
        return ui::adoptControl(std::move(box), 0);
    });
    ui::TestDriver driver;
    driver.onNextDialog([](ui::Dialog& d) {
        const ui::Control swatch = d.control(1101);
        EXPECT_TRUE(swatch.isValid());
        EXPECT_EQ(swatch.kind(), ControlKind::Custom);
        // The template's 10, 10, 20, 16 becomes pixels at 1.5 per unit both ways: left and top 15,
        // width 30 and height 24, hence 45 and 39.
        EXPECT_EQ(swatch.rect(), (gfx::Rect{15, 15, 45, 39}));
        EXPECT_NE(dynamic_cast<SwatchBox*>(ui::windowOfControl(swatch)), nullptr);
        EXPECT_EQ(SwatchBox::alive, 1);
        const gfx::Image shot = d.grab();
        EXPECT_EQ(shot.pixel(30, 30), gfx::rgb(0, 128, 0));
        return ui::IDOK;
    });
    {
        ui::Dialog dlg(templateWithSwatch(), nullptr);
        EXPECT_EQ(dlg.doModal(), ui::IDOK);
    }
    // Qt runs deleteLater deletions from the event loop, and none runs here after doModal, so they
    // are sent by hand before the count is read.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(SwatchBox::alive, 0);
}

TEST_F(ControlFactoryTest, UnknownClassMakesNoControl) {
    ui::Window host;
    host.create(ui::WindowKind::TopLevel, gfx::Rect{0, 0, 100, 100});
    // The kind alone would make a Static; the class name that nobody registered decides, and the
    // result is an invalid control.
    ui::ControlRow row{7, ControlKind::Static, "x", 0, 0, 0, 0, 0, "NoSuchKind"};
    EXPECT_FALSE(ui::createControl(host, row, gfx::Rect{0, 0, 10, 10}).isValid());
    EXPECT_FALSE(host.control(7).isValid());
}

TEST_F(ControlFactoryTest, CodeCreatesTemplateKindsAndTheirNotificationsReachTheParent) {
    ui::Window host;
    host.create(ui::WindowKind::TopLevel, gfx::Rect{0, 0, 200, 100});
    int changes = 0;
    host.onNotify(3001, ui::notify::kEditChange, [&changes] { ++changes; });
    ui::Control edit = ui::createControl(
        host, ui::ControlRow{3001, ControlKind::Edit, "12", 0, 0, 0, 0, ui::style::kEditNumber},
        gfx::Rect{5, 5, 105, 25});
    ASSERT_TRUE(edit.isValid());
    EXPECT_EQ(host.control(3001).text(), "12");
    EXPECT_EQ(edit.rect(), (gfx::Rect{5, 5, 105, 25}));
    // The number style lets the 3 through and drops the a, so "12" becomes "123".
    edit.typeText("3a");
    EXPECT_EQ(edit.text(), "123");
    EXPECT_GE(changes, 1);
}

TEST_F(ControlFactoryTest, WindowTakesThePlaceOfATemplatePlaceholder) {
    ui::TestDriver driver;
    driver.onNextDialog([](ui::Dialog& d) {
        SwatchBox box(&d);
        // Read before the swap, since afterwards id 1102 means the box.
        const gfx::Rect where = d.control(1102).rect();
        EXPECT_TRUE(ui::createInPlaceOf(box, 1102));
        EXPECT_EQ(d.control(1102).rect(), where);
        EXPECT_EQ(ui::windowOfControl(d.control(1102)), &box);
        EXPECT_FALSE(ui::createInPlaceOf(box, 1102));  // created already
        return ui::IDOK;
    });
    ui::Dialog dlg(templateWithSwatch(), nullptr);
    dlg.doModal();
}
