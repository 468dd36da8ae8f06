#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <chrono>
#include <memory>
#include <vector>

#include "platform/gfx/tests/PixelCount.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/WindowImpl.h"
#include "platform/ui/controls/ControlFactory.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "platform/ui/window/InputDriver.h"
#include "platform/ui/window/WindowActivation.h"
#include "tools/testsupport/TestEnvironment.h"

namespace gfx = plat::gfx;
namespace ui = plat::ui;
using ui::ControlKind;

namespace {

class DialogBehaviourTest : public ::testing::Test {
protected:
    void SetUp() override { ui::ensureApplication(); }
};

// A dialog that writes down the buttons pressed.
class Recording : public ui::Dialog {
public:
    std::vector<int> pressed;
    Recording(ui::DialogTemplate t, ui::Window* parent) : ui::Dialog(std::move(t), parent) {
        onCommand(1003, [this] { pressed.push_back(1003); });
    }
};

ui::DialogTemplate buttonsTemplate(std::uint32_t okStyle, std::uint32_t cancelStyle,
                                   std::uint32_t thirdStyle) {
    ui::DialogTemplate t;
    t.caption = "Buttons";
    t.width = 200;
    t.height = 120;
    t.controls = {
        {1001, ControlKind::Edit, "", 7, 7, 100, 14, 0},
        {1002, ControlKind::Edit, "", 7, 25, 100, 40, ui::style::kEditMultiLine},
        {1, ControlKind::Button, "OK", 7, 95, 50, 14, okStyle},
        {2, ControlKind::Button, "Cancel", 60, 95, 50, 14, cancelStyle},
        {1003, ControlKind::Button, "Apply", 113, 95, 50, 14, thirdStyle},
    };
    return t;
}

bool isDrawnDefault(ui::Dialog& d, int id) {
    const QObject* button = widgetOf(&d)->findChild<QObject*>(QStringLiteral("id%1").arg(id));
    return button != nullptr && button->property("default").toBool();
}

}  // namespace

TEST_F(DialogBehaviourTest, OwnerIsTheTransientParentAndDisablingItLeavesTheDialogEnabled) {
    ui::Window owner;
    ASSERT_TRUE(owner.create(ui::WindowKind::TopLevel, gfx::Rect{100, 100, 500, 400}, "Owner"));
    owner.show();
    ui::TestDriver driver;
    bool checked = false;
    driver.onNextDialog([&](ui::Dialog& d) {
        QWidget* dialog = widgetOf(&d);
        EXPECT_EQ(dialog->windowHandle()->transientParent(), widgetOf(&owner)->windowHandle());
        EXPECT_FALSE(owner.isEnabled());
        EXPECT_TRUE(d.isEnabled());
        checked = true;
        return ui::IDCANCEL;
    });
    ui::Dialog dlg(buttonsTemplate(ui::style::kDefaultButton, 0, 0), &owner);
    dlg.doModal();
    EXPECT_TRUE(checked);
    EXPECT_TRUE(owner.isEnabled());
}

TEST_F(DialogBehaviourTest, EnterPressesTheFocusedPushButtonElsewhereTheDefault) {
    ui::TestDriver driver;
    driver.onNextDialog([](ui::Dialog& d) {
        auto& dialog = static_cast<Recording&>(d);
        ui::InputDriver input;
        d.control(1003).setFocus();
        input.keyDown(d, ui::vk::kReturn);
        EXPECT_EQ(dialog.pressed, (std::vector<int>{1003}));
        EXPECT_FALSE(d.isEnded());
        // A multi-line edit keeps its Enter.
        d.control(1002).setFocus();
        input.typeText(d, "a");
        input.keyDown(d, ui::vk::kReturn);
        EXPECT_EQ(d.itemText(1002), "a\n");
        EXPECT_FALSE(d.isEnded());
        // In a one-line edit Enter presses the default button.
        d.control(1001).setFocus();
        input.keyDown(d, ui::vk::kReturn);
        EXPECT_TRUE(d.isEnded());
        return -1;
    });
    Recording dlg(buttonsTemplate(ui::style::kDefaultButton, 0, 0), nullptr);
    EXPECT_EQ(dlg.doModal(), ui::IDOK);
}

TEST_F(DialogBehaviourTest, OneDefaultButtonPerDialogTheLastMarkedRow) {
    const std::uint32_t def = ui::style::kDefaultButton;
    ui::TestDriver driver;
    driver.onNextDialog([](ui::Dialog& d) {
        auto& dialog = static_cast<Recording&>(d);
        EXPECT_EQ(d.defaultButton(), 1003);
        // Only one is drawn and pressed as the default.
        int defaults = 0;
        for (QObject* child : widgetOf(&d)->children()) {
            if (child->property("default").toBool()) ++defaults;
        }
        EXPECT_EQ(defaults, 1);
        ui::InputDriver input;
        d.control(1001).setFocus();
        input.keyDown(d, ui::vk::kReturn);
        EXPECT_EQ(dialog.pressed, (std::vector<int>{1003}));
        // Making another the default takes it from the one before.
        d.setDefaultButton(2);
        EXPECT_EQ(d.defaultButton(), 2);
        EXPECT_FALSE(isDrawnDefault(d, 1003));
        EXPECT_TRUE(isDrawnDefault(d, 2));
        input.keyDown(d, ui::vk::kReturn);
        EXPECT_EQ(dialog.pressed.size(), 1u);
        EXPECT_TRUE(d.isEnded());
        return -1;
    });
    Recording dlg(buttonsTemplate(def, def, def), nullptr);
    EXPECT_EQ(dlg.doModal(), ui::IDCANCEL);
}

TEST_F(DialogBehaviourTest, DialogDeletedByItsOwnHandlerEndsItsRun) {
    ui::Window owner;
    ASSERT_TRUE(owner.create(ui::WindowKind::TopLevel, gfx::Rect{0, 0, 300, 300}));
    // Through the driver: deleted after or without an answer.
    const struct {
        bool answerFirst;
        int result;
    } cases[] = {{true, ui::IDOK}, {false, ui::IDCANCEL}};
    for (const auto& c : cases) {
        ui::TestDriver driver;
        auto* dlg = new ui::Dialog(buttonsTemplate(ui::style::kDefaultButton, 0, 0), &owner);
        driver.onNextDialog([&](ui::Dialog& d) {
            if (c.answerFirst) d.endDialog(ui::IDOK);
            delete &d;
            return ui::IDNO;
        });
        EXPECT_EQ(dlg->doModal(), c.result);
        EXPECT_TRUE(owner.isEnabled());
    }
    // In the real modal loop: a posted message's handler deletes it.
    class SelfDeleting : public ui::Dialog {
    public:
        using ui::Dialog::Dialog;

    protected:
        bool onInitDialog() override {
            onMessage(0x401, [this](std::uintptr_t, std::intptr_t) -> std::intptr_t {
                delete this;
                return 0;
            });
            postMessage(0x401);
            return ui::Dialog::onInitDialog();
        }
    };
    auto* dlg = new SelfDeleting(buttonsTemplate(ui::style::kDefaultButton, 0, 0), &owner);
    EXPECT_EQ(dlg->doModal(), ui::IDCANCEL);
    EXPECT_TRUE(owner.isEnabled());
}

// A progress dialog over work on the user-interface thread: the work pumps events, and a click
// or key meant for the frame behind must not start a second command meanwhile. The input goes
// through the window system (as the display's does), where blocked windows are decided.
TEST_F(DialogBehaviourTest, ModelessDialogThatKeepsInputHoldsItFromTheOwnerOnlyWhileItShows) {
    class Counting : public ui::Window {
    public:
        int downs = 0;
        int keys = 0;
        void onMouseDown(ui::MouseButton, gfx::Point, unsigned) override { ++downs; }
        bool onKeyDown(int) override {
            ++keys;
            return true;
        }
    };
    Counting owner;
    ASSERT_TRUE(owner.create(ui::WindowKind::TopLevel, gfx::Rect{100, 100, 500, 400}, "Owner"));
    owner.show();
    QWindow* ownerWindow = widgetOf(&owner)->windowHandle();
    ASSERT_NE(ownerWindow, nullptr);
    const auto clickOwner = [&] {
        QTest::mouseClick(ownerWindow, Qt::LeftButton, {}, QPoint(40, 40));
        QTest::keyClick(ownerWindow, Qt::Key_A);
        ui::processEvents();
    };
    for (const bool keeps : {false, true}) {
        owner.downs = owner.keys = 0;
        auto dialog = std::make_unique<ui::Dialog>(buttonsTemplate(0, 0, 0), &owner);
        dialog->setKeepsInput(keeps);
        ASSERT_TRUE(dialog->createModeless());
        dialog->show();
        ui::processEvents();
        clickOwner();
        EXPECT_EQ(owner.downs, keeps ? 0 : 1) << keeps;
        EXPECT_EQ(owner.keys, keeps ? 0 : 1) << keeps;
        // Nothing is greyed: the owner stays enabled; only the user cannot reach it.
        EXPECT_TRUE(owner.isEnabled());
        // Hidden, then gone: the owner hears the user again.
        dialog->hide();
        clickOwner();
        EXPECT_EQ(owner.downs, keeps ? 1 : 2) << keeps;
        dialog->show();
        dialog.reset();
        clickOwner();
        EXPECT_EQ(owner.downs, keeps ? 2 : 3) << keeps;
        EXPECT_EQ(QGuiApplication::modalWindow(), nullptr);
    }
}

// A disabled window hears no keys, also while work under a progress dialog pumps events: a key
// that reached it ran its commands (a wizard's Cancel ended the wizard under its own reading).
// Enabled again, it hears them.
TEST_F(DialogBehaviourTest, ADisabledWindowHearsNoKeys) {
    class Counting : public ui::Window {
    public:
        std::vector<int> keys;
        bool onKeyDown(int key) override {
            keys.push_back(key);
            return true;
        }
    };
    Counting window;
    ASSERT_TRUE(window.create(ui::WindowKind::TopLevel, gfx::Rect{100, 100, 500, 400}, "Window"));
    window.show();
    QWindow* handle = widgetOf(&window)->windowHandle();
    ASSERT_NE(handle, nullptr);
    window.enable(false);
    for (const Qt::Key key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_F2, Qt::Key_A}) QTest::keyClick(handle, key);
    ui::processEvents();
    EXPECT_TRUE(window.keys.empty()) << window.keys.size() << " keys heard";
    window.enable(true);
    QTest::keyClick(handle, Qt::Key_Escape);
    ui::processEvents();
    EXPECT_EQ(window.keys, std::vector<int>{0x1B});
}

// The commands of a frame follow its keyboard focus: after a dialog the keys must be where they
// were, not on the owner's first control (a tree whose item the next Print would then take).
TEST_F(DialogBehaviourTest, ModalRunGivesTheFocusBackToTheControlThatHadIt) {
    ui::Window owner;
    ASSERT_TRUE(owner.create(ui::WindowKind::TopLevel, gfx::Rect{100, 100, 500, 400}, "Owner"));
    ui::ControlRow row;
    row.kind = ui::ControlKind::Edit;
    row.id = 101;
    ui::Control first = ui::createControl(owner, row, gfx::Rect{10, 10, 110, 30});
    row.id = 102;
    ui::Control second = ui::createControl(owner, row, gfx::Rect{10, 40, 110, 60});
    owner.show();
    ui::activateWindow(owner);
    // A dialog that ends itself from its own run (the real modal loop).
    class Ending : public ui::Dialog {
    public:
        using ui::Dialog::Dialog;

    protected:
        bool onInitDialog() override {
            onMessage(0x401, [this](std::uintptr_t, std::intptr_t) -> std::intptr_t {
                endDialog(ui::IDOK);
                return 0;
            });
            postMessage(0x401);
            return ui::Dialog::onInitDialog();
        }
    };
    for (const bool driven : {true, false}) {
        second.setFocus();
        ui::processEvents();
        ASSERT_TRUE(second.hasFocus());
        if (driven) {
            ui::TestDriver driver;
            driver.onNextDialog([](ui::Dialog& d) {
                EXPECT_TRUE(d.isEnabled());
                return ui::IDOK;
            });
            ui::Dialog dlg(buttonsTemplate(ui::style::kDefaultButton, 0, 0), &owner);
            EXPECT_EQ(dlg.doModal(), ui::IDOK);
        } else {
            Ending dlg(buttonsTemplate(ui::style::kDefaultButton, 0, 0), &owner);
            EXPECT_EQ(dlg.doModal(), ui::IDOK);
        }
        // The desktop activates the owner again when the dialog is gone.
        ui::activateWindow(owner);
        ui::processEvents();
        EXPECT_TRUE(second.hasFocus()) << driven;
        EXPECT_FALSE(first.hasFocus()) << driven;
    }
}

TEST_F(DialogBehaviourTest, GroupBoxLineRunsThroughItsTitle) {
    ui::DialogTemplate t;
    t.caption = "Group";
    t.width = 160;
    t.height = 80;
    t.controls = {
        {1010, ControlKind::GroupBox, "Options", 7, 7, 140, 60, 0},
        {1011, ControlKind::RadioButton, "First", 14, 19, 80, 10, ui::style::kGroup},
    };
    ui::TestDriver driver;
    driver.onNextDialog([](ui::Dialog& d) {
        const gfx::Rect box = d.control(1010).rect();
        const gfx::Image shown = d.grab();
        const int textHeight = 13;  // Liberation Sans 11 px: ascent and descent
        const int line = box.top + textHeight / 2;
        // The frame's left side starts at the title's middle, not below it.
        EXPECT_LT(gfx::redOf(shown.pixel(box.left, line + 2)), 200);
        EXPECT_GT(gfx::redOf(shown.pixel(box.left, line - 2)), 200);
        // The top line runs at that height on both sides of the title, and the title's text
        // sits across it.
        EXPECT_LT(gfx::redOf(shown.pixel(box.left + 2, line)), 200);
        EXPECT_LT(gfx::redOf(shown.pixel(box.right - 5, line)), 200);
        EXPECT_GT(gfxtest::darkPixels(
                      shown, gfx::Rect{box.left + 6, box.top, box.left + 50, box.top + textHeight}, 100),
                  20);
        // Nothing runs along the old place under the title.
        const int below = box.top + textHeight + 2;
        EXPECT_GT(gfx::redOf(shown.pixel(box.left + 30, below)), 200);
        // The first radio button lies inside the frame, below its line.
        EXPECT_GT(d.control(1011).rect().top, line + 2);
        return ui::IDCANCEL;
    });
    ui::Dialog dlg(t, nullptr);
    dlg.doModal();
}

TEST_F(DialogBehaviourTest, StaticMnemonicsUnderlineAndFocusTheNextControl) {
    ui::DialogTemplate t;
    t.caption = "Statics";
    t.width = 200;
    t.height = 100;
    t.controls = {
        {-1, ControlKind::Static, "&Percent:", 7, 9, 60, 10, 0},
        {1001, ControlKind::Edit, "", 70, 7, 60, 14, 0},
        {-1, ControlKind::Static, "Percent:", 7, 29, 60, 10, 0},
        {1002, ControlKind::Edit, "", 70, 27, 60, 14, 0},
        {-1, ControlKind::Static, "A&&B", 7, 49, 60, 10, 0},
        {-1, ControlKind::Static, "A&B", 7, 69, 60, 10, ui::style::kStaticNoPrefix},
    };
    ui::TestDriver driver;
    driver.onNextDialog([](ui::Dialog& d) {
        const std::vector<ui::Control> controls = d.children();
        const gfx::Image shown = d.grab();
        const gfx::Rect first = controls[0].rect();
        const gfx::Rect second = controls[2].rect();
        // The same text with and without the mnemonic: only the underline under P differs.
        int differing = 0;
        int lowest = -1;
        for (int y = 0; y < first.height(); ++y) {
            for (int x = 0; x < first.width(); ++x) {
                if (shown.pixel(first.left + x, first.top + y) !=
                    shown.pixel(second.left + x, second.top + y)) {
                    ++differing;
                    lowest = std::max(lowest, y);
                }
            }
        }
        EXPECT_GT(differing, 3);
        EXPECT_GE(lowest, 9);  // below the baseline
        // "&&" shows one '&', as the no-prefix static shows its text as it is.
        const gfx::Rect doubled = controls[4].rect();
        const gfx::Rect plain = controls[5].rect();
        int mismatch = 0;
        for (int y = 0; y < doubled.height(); ++y) {
            for (int x = 0; x < doubled.width(); ++x) {
                mismatch += shown.pixel(doubled.left + x, doubled.top + y) !=
                            shown.pixel(plain.left + x, plain.top + y);
            }
        }
        EXPECT_EQ(mismatch, 0);
        EXPECT_EQ(controls[0].text(), "&Percent:");
        // Alt+P gives the focus to the edit after the static.
        d.control(1002).setFocus();
        ui::InputDriver input;
        input.keyDown(d, 'P', ui::InputDriver::kAltKey);
        EXPECT_TRUE(d.control(1001).hasFocus());
        return ui::IDCANCEL;
    });
    ui::Dialog dlg(t, nullptr);
    dlg.doModal();
}

// A dialog is a dialog: its title bar has a close button but neither minimise nor maximise. A
// caption longer than the template is wide shows whole: the dialog widens and its controls keep
// their places to each other, centred; a short caption leaves the template's width.
TEST_F(DialogBehaviourTest, TitleBarsHoldTheCaptionWholeAndNoMinimiseOrMaximise) {
    ui::DialogTemplate prompt;
    prompt.width = 152;
    prompt.height = 63;
    prompt.controls = {
        {1001, ControlKind::Edit, "", 48, 7, 97, 14, 0},
        {1, ControlKind::Button, "OK", 25, 42, 50, 14, ui::style::kDefaultButton},
        {2, ControlKind::Button, "Cancel", 81, 42, 50, 14, 0},
    };
    const std::string longCaption = "Enter Password for Penhallow-Deposition-of-the-expert-witness.ptx";
    int templateWidth = 0, templateMargins = 0, templateOkToCancel = 0;
    for (const std::string& caption : {std::string("Buttons"), longCaption}) {
        SCOPED_TRACE(caption);
        prompt.caption = caption;
        ui::TestDriver driver;
        int width = 0, okToCancel = 0, margins = 0;
        Qt::WindowFlags flags;
        driver.onNextDialog([&](ui::Dialog& d) {
            QWidget* w = widgetOf(&d);
            flags = w->windowFlags();
            width = w->width();
            const gfx::Rect ok = d.control(1).rect(), cancel = d.control(2).rect();
            okToCancel = cancel.left - ok.left;
            margins = (width - cancel.right) - ok.left;
            return ui::IDOK;
        });
        ui::Dialog dialog(prompt, nullptr);
        dialog.doModal();
        EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
        EXPECT_TRUE(flags & Qt::CustomizeWindowHint);
        EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
        EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
        EXPECT_EQ((flags & Qt::WindowType_Mask), Qt::Dialog);
        QFont bold = QApplication::font();
        bold.setBold(true);
        const int text = QFontMetrics(bold).horizontalAdvance(QString::fromStdString(caption));
        if (caption == longCaption) {
            EXPECT_GT(width, text + 40);
            EXPECT_GT(width, templateWidth);
            // The controls moved by half the growth: the difference between the margins on
            // either side stays, and so does the distance between the buttons.
            EXPECT_NEAR(margins, templateMargins, 1);
            EXPECT_EQ(okToCancel, templateOkToCancel);
        } else {
            templateWidth = width;
            templateMargins = margins;
            templateOkToCancel = okToCancel;
        }
    }
}

// When a modal run ends, the window that was active before it is active again, with the focus on
// the control that had it: the owner's caption is not left grey and its control draws its frame.
TEST_F(DialogBehaviourTest, TheActiveWindowIsActiveAgainWithItsFocusAfterAModalRun) {
    ui::DialogTemplate t;
    t.caption = "Wizard";
    t.width = 160;
    t.height = 80;
    t.controls = {{1001, ControlKind::Edit, "", 5, 5, 80, 12, ui::style::kTabStop},
                  {1002, ControlKind::Edit, "", 5, 25, 80, 12, ui::style::kTabStop}};
    ui::Dialog wizard(t, nullptr);
    ASSERT_TRUE(wizard.createModeless());
    wizard.show();
    ui::activateWindow(wizard);
    wizard.control(1002).setFocus();
    ASSERT_TRUE(ui::isActiveWindow(wizard));

    // The warning is ended once it has become the active window, or when only a hang would have
    // kept it from becoming so.
    ui::Dialog warning(t, &wizard);
    bool sawWarningActive = false;
    const auto end = std::chrono::steady_clock::now() + testsupport::kHangBound;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        // Once seen it stays seen: a tick after the end finds the warning gone.
        sawWarningActive = sawWarningActive || ui::isActiveWindow(warning);
        if (sawWarningActive || std::chrono::steady_clock::now() > end) {
            closer.stop();
            warning.endDialog(ui::IDOK);
        }
    });
    closer.start(10);
    EXPECT_EQ(warning.doModal(), ui::IDOK);
    QCoreApplication::processEvents();
    EXPECT_TRUE(sawWarningActive);
    EXPECT_TRUE(ui::isActiveWindow(wizard));
    EXPECT_TRUE(wizard.control(1002).hasFocus());
}

// A dialog starts with the keys where the user types: its first field, or its default button
// when it has none to fill in. The keys are typed into whatever has the focus once the dialog is
// the active window, as the user's keyboard does, and Enter ends the dialog.
TEST_F(DialogBehaviourTest, KeysStartOnTheFirstFieldOrTheDefaultButton) {
    namespace st = ui::style;
    const ui::ControlRow yes{6, ControlKind::Button, "&Yes", 7, 60, 50, 14, 0};
    const ui::ControlRow no{7, ControlKind::Button, "&No", 60, 60, 50, 14, st::kDefaultButton};
    const ui::ControlRow ok{1, ControlKind::Button, "OK", 7, 60, 50, 14, st::kDefaultButton};
    const ui::ControlRow cancel{2, ControlKind::Button, "Cancel", 60, 60, 50, 14, 0};
    struct Case {
        const char* name;
        std::vector<ui::ControlRow> controls;
        const char* prefilled;  // the text of 1001 before the dialog shows
        const char* typed;
        Qt::Key last;  // the key that ends the dialog
        int result;
        const char* textAfter;  // of 1001
    } cases[] = {
        {"a label before its field",
         {{-1, ControlKind::Static, "&Password:", 7, 9, 40, 8, 0},
          {1001, ControlKind::Edit, "", 48, 7, 97, 14, st::kEditPassword},
          ok,
          cancel},
         "",
         "abc123",
         Qt::Key_Return,
         ui::IDOK,
         "abc123"},
        {"a field already filled in: typing replaces it",
         {{-1, ControlKind::Static, "&Number:", 7, 9, 40, 8, 0},
          {1001, ControlKind::Edit, "", 48, 7, 97, 14, st::kEditNumber},
          ok,
          cancel},
         "17",
         "5",
         Qt::Key_Return,
         ui::IDOK,
         "5"},
        {"buttons before the field",
         {cancel, ok, {1001, ControlKind::Edit, "", 48, 7, 97, 14, 0}},
         "",
         "x",
         Qt::Key_Return,
         ui::IDOK,
         "x"},
        // Space presses the button that has the keys, so it tells which one has them.
        {"read-only and disabled fields only: the default button",
         {{1001, ControlKind::Edit, "", 7, 7, 97, 14, st::kEditReadOnly},
          {1002, ControlKind::Edit, "", 7, 25, 97, 14, st::kDisabled},
          yes,
          no},
         "kept",
         "",
         Qt::Key_Space,
         ui::IDNO,
         "kept"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui::DialogTemplate t;
        t.caption = "Keys";
        t.width = 160;
        t.height = 80;
        t.controls = c.controls;
        ui::TestDriver driver;
        std::string text;
        driver.onNextDialog([&](ui::Dialog& d) {
            EXPECT_TRUE(ui::waitForEvents([&] { return QApplication::activeWindow() == widgetOf(&d); },
                                          testsupport::kHangBoundMs));
            QWidget* focus = QApplication::focusWidget();
            EXPECT_NE(focus, nullptr);
            if (focus == nullptr) return ui::IDCANCEL;
            QTest::keyClicks(focus, QString::fromLatin1(c.typed));
            text = d.itemText(1001);
            QTest::keyClick(QApplication::focusWidget(), c.last);
            return -1;
        });
        class Prefilled : public ui::Dialog {
        public:
            Prefilled(ui::DialogTemplate t, std::string text)
                : ui::Dialog(std::move(t), nullptr), m_text(std::move(text)) {
                for (const int id : {ui::IDYES, ui::IDNO}) onCommand(id, [this, id] { endDialog(id); });
            }

        protected:
            bool onInitDialog() override {
                setItemText(1001, m_text);
                return ui::Dialog::onInitDialog();
            }

        private:
            std::string m_text;
        };
        Prefilled dialog(t, c.prefilled);
        EXPECT_EQ(dialog.doModal(), c.result);
        EXPECT_EQ(text, c.textAfter);
    }

    // A group of radio buttons first: the keys start on its chosen button, so that Space there
    // changes nothing.
    class Chosen : public ui::Dialog {
    public:
        using ui::Dialog::Dialog;
        int chosen = 0;

    protected:
        bool onInitDialog() override {
            item<ui::Button>(1002).setCheck(1);
            return ui::Dialog::onInitDialog();
        }
        void onOK() override {
            chosen = item<ui::Button>(1001).checked() ? 1001 : (item<ui::Button>(1002).checked() ? 1002 : 0);
            ui::Dialog::onOK();
        }
    };
    ui::DialogTemplate t;
    t.caption = "Keys";
    t.width = 160;
    t.height = 80;
    t.controls = {{1001, ControlKind::RadioButton, "&All", 7, 7, 60, 10, st::kGroup},
                  {1002, ControlKind::RadioButton, "&Some", 7, 20, 60, 10, 0},
                  ok,
                  cancel};
    ui::TestDriver driver;
    driver.onNextDialog([&](ui::Dialog& d) {
        EXPECT_TRUE(ui::waitForEvents([&] { return QApplication::activeWindow() == widgetOf(&d); },
                                      testsupport::kHangBoundMs));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        return -1;
    });
    Chosen dialog(t, nullptr);
    EXPECT_EQ(dialog.doModal(), ui::IDOK);
    EXPECT_EQ(dialog.chosen, 1002);
}

// A pop-up dialog shows no title bar, but the desktop lists its window by name: the program's,
// not the file name the desktop falls back on for a window without one.
TEST_F(DialogBehaviourTest, APopupWithoutCaptionIsNamedByTheProgram) {
    ui::setDefaultCaption("Viewer Program");
    ui::DialogTemplate t = buttonsTemplate(ui::style::kDefaultButton, 0, 0);
    t.caption.clear();
    t.titleBar = false;
    ui::TestDriver driver;
    QString title;
    Qt::WindowFlags flags;
    driver.onNextDialog([&](ui::Dialog& d) {
        title = widgetOf(&d)->windowHandle()->title();
        flags = widgetOf(&d)->windowFlags();
        return ui::IDOK;
    });
    ui::Dialog dialog(t, nullptr);
    dialog.doModal();
    ui::setDefaultCaption("");
    EXPECT_EQ(title.toStdString(), "Viewer Program");
    EXPECT_TRUE(flags & Qt::FramelessWindowHint);
}
