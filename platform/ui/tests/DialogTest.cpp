#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include <QApplication>
#include <QWidget>

#include "platform/clip/Clipboard.h"
#include "platform/ui/Application.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Resources.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/WindowImpl.h"
#include "tools/testsupport/TestEnvironment.h"

namespace gfx = plat::gfx;
namespace ui = plat::ui;
using ui::ControlKind;

namespace {

class DialogTest : public ::testing::Test {
protected:
    void SetUp() override { ui::ensureApplication(); }
};

ui::DialogTemplate sampleTemplate() {
    ui::DialogTemplate t;
    t.caption = "Sample";
    t.width = 200;
    t.height = 100;
    t.controls = {
        {-1, ControlKind::Static, "&Count:", 7, 9, 40, 8, 0},
        {1001, ControlKind::Edit, "", 50, 7, 60, 14, ui::style::kEditNumber},
        {1002, ControlKind::UpDown, "", 0, 0, 10, 14,
         ui::style::kUpDownAutoBuddy | ui::style::kUpDownSetBuddyInt | ui::style::kUpDownAlignRight},
        {1003, ControlKind::Edit, "", 50, 25, 60, 14, ui::style::kEditPassword},
        {1004, ControlKind::CheckBox, "&Remember", 7, 45, 80, 10, 0},
        {1005, ControlKind::ComboBox, "", 100, 45, 90, 60,
         ui::style::kComboDropDownList | ui::style::kComboSort},
        {1, ControlKind::Button, "OK", 86, 79, 50, 14, ui::style::kDefaultButton},
        {2, ControlKind::Button, "Cancel", 143, 79, 50, 14, 0},
    };
    return t;
}

// A dialog that takes a count from 1 to 10.
class CountDialog : public ui::Dialog {
public:
    using ui::Dialog::Dialog;
    int count = 3;

protected:
    void doDataExchange(ui::DataExchange& dx) override {
        ui::ddxInt(dx, 1001, count);
        ui::ddvMinMaxInt(dx, count, 1, 10);
    }
};

// A dialog that lays itself out at any size and says so.
class StretchDialog : public ui::Dialog {
public:
    using ui::Dialog::Dialog;

protected:
    bool isResizable() const override { return true; }
};

}  // namespace

// A dialog laid out from its template has a fixed size, its smallest and largest sizes being its
// size, so that the desktop offers no border or grip to drag (under openbox, a stray handle line
// below its buttons); the program still sizes it, and it stays fixed at the new size. A dialog
// that says it is resizable keeps a size the user may change. Modal and modeless alike.
TEST_F(DialogTest, TemplateDialogsHaveAFixedSizeUnlessTheySayTheyAreResizable) {
    // Whether the window is fixed at its size, and stays so once the program makes it larger.
    const auto check = [](ui::Dialog& d, bool resizable) {
        QWidget* w = ui::widgetOf(&d);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->minimumSize() == w->maximumSize(), !resizable);
        if (!resizable) {
            EXPECT_EQ(w->maximumSize(), w->size());
        }
        const gfx::Rect before = d.windowRect();
        d.moveWindow(gfx::Rect{before.left, before.top, before.right + 30, before.bottom + 20});
        EXPECT_EQ(d.clientRect().width(), 330) << "the program sizes it";
        EXPECT_EQ(d.clientRect().height(), 170);
        EXPECT_EQ(w->minimumSize() == w->maximumSize(), !resizable) << "after the program sized it";
        if (!resizable) {
            EXPECT_EQ(w->maximumSize(), QSize(330, 170));
        }
    };
    for (const bool resizable : {false, true}) {
        SCOPED_TRACE(resizable ? "resizable" : "fixed");
        {
            ui::TestDriver driver;
            std::unique_ptr<ui::Dialog> dlg = resizable ? std::make_unique<StretchDialog>(sampleTemplate(), nullptr)
                                                        : std::make_unique<ui::Dialog>(sampleTemplate(), nullptr);
            driver.onNextDialog([&](ui::Dialog& d) {
                check(d, resizable);
                return ui::IDCANCEL;
            });
            EXPECT_EQ(dlg->doModal(), ui::IDCANCEL);
        }
        std::unique_ptr<ui::Dialog> modeless = resizable ? std::make_unique<StretchDialog>(sampleTemplate(), nullptr)
                                                         : std::make_unique<ui::Dialog>(sampleTemplate(), nullptr);
        ASSERT_TRUE(modeless->createModeless());
        check(*modeless, resizable);
        modeless->destroy();
    }
}

TEST_F(DialogTest, PlacesControlsInDialogUnitsOfTheTemplateFont) {
    ui::TestDriver driver;
    ui::Dialog dlg(sampleTemplate(), nullptr);
    driver.onNextDialog([](ui::Dialog& d) {
        // MS Shell Dlg 8 is Liberation Sans of 11 pixels here: 6 by 12 pixels per base unit.
        // Position and size map on their own (x * 6 / 4, y * 12 / 8), halves rounded up as the
        // system rounds: y 79 is pixel 119, not 118.
        EXPECT_EQ(d.baseUnits(), (gfx::Size{6, 12}));
        EXPECT_EQ(d.clientRect(), (gfx::Rect{0, 0, 300, 150}));
        EXPECT_EQ(d.control(1).rect(), (gfx::Rect{129, 119, 204, 140}));
        EXPECT_EQ(d.control(-1).rect(), (gfx::Rect{11, 14, 71, 26}));
        // The up-down takes the right end of its buddy.
        EXPECT_EQ(d.control(1001).rect(), (gfx::Rect{75, 11, 150, 32}));
        EXPECT_EQ(d.control(1002).rect(), (gfx::Rect{150, 11, 165, 32}));
        EXPECT_EQ(d.control(1004).kind(), ControlKind::CheckBox);
        EXPECT_EQ(d.control(-1).text(), "&Count:");
        QWidget* byName = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (byName == nullptr) byName = top->findChild<QWidget*>("id1005");
        }
        EXPECT_NE(byName, nullptr);
        return ui::IDOK;
    });
    EXPECT_EQ(dlg.doModal(), ui::IDOK);
    EXPECT_EQ(driver.dialogCaptions(), (std::vector<std::string>{"Sample"}));
}

TEST_F(DialogTest, ControlKindsKeepTheirInputRules) {
    ui::TestDriver driver;
    ui::Dialog dlg(sampleTemplate(), nullptr);
    driver.onNextDialog([](ui::Dialog& d) {
        ui::Edit digits = d.item<ui::Edit>(1001);
        digits.typeText("12a3");
        EXPECT_EQ(digits.text(), "123");
        ui::Edit password = d.item<ui::Edit>(1003);
        password.typeText("s3cret");
        EXPECT_EQ(password.text(), "s3cret");

        ui::UpDown spin = d.item<ui::UpDown>(1002);
        spin.setRange(0, 200);
        spin.step(1);
        EXPECT_EQ(d.itemText(1001), "124");
        // A number typed into the buddy is the position, held within the range.
        for (const auto& [typed, pos] : {std::pair{"57", 57}, std::pair{"999", 200}}) {
            digits.setText(typed);
            EXPECT_EQ(spin.pos(), pos) << typed;
        }

        ui::ListControl combo = d.item<ui::ListControl>(1005);
        combo.addString("pear");
        combo.addString("Apple");
        EXPECT_EQ(combo.itemText(0), "Apple");
        EXPECT_EQ(combo.findStringExact("PEAR"), 1);

        ui::Button check = d.item<ui::Button>(1004);
        check.click();
        EXPECT_EQ(check.checked(), 1);
        EXPECT_EQ(d.item<ui::Edit>(2).text(), "Cancel");
        return ui::IDCANCEL;
    });
    EXPECT_EQ(dlg.doModal(), ui::IDCANCEL);
}

TEST_F(DialogTest, DataExchangeKeepsTheDialogOpenOnAnOutOfRangeNumber) {
    ui::TestDriver driver;
    CountDialog dlg(sampleTemplate(), nullptr);
    driver.onNextDialog([&driver](ui::Dialog& d) {
        EXPECT_EQ(d.itemText(1001), "3");  // members reach the controls when the dialog opens
        d.setItemText(1001, "42");
        d.control(1).click();
        EXPECT_FALSE(d.isEnded());
        EXPECT_EQ(driver.messageBoxes().size(), 1u);
        d.setItemText(1001, "7");
        d.control(1).click();
        EXPECT_TRUE(d.isEnded());
        return -1;  // not used: the dialog has ended
    });
    EXPECT_EQ(dlg.doModal(), ui::IDOK);
    EXPECT_EQ(dlg.count, 7);
    ASSERT_EQ(driver.messageBoxes().size(), 1u);
    EXPECT_EQ(driver.messageBoxes()[0].text, "Please enter an integer between 1 and 10.");
    EXPECT_EQ(driver.messageBoxes()[0].icon(), plat::msgbox::MB_ICONWARNING);
}

// An answer scripted with the text of its box goes to that box only: another box is declined and
// the mismatch is a test fault, as is an answer whose box never came (the faults go to a file of
// this test's here, not to the one that fails the running test).
TEST_F(DialogTest, TestDriverAnswersScriptedForABoxCheckItsText) {
    const char* previous = ::getenv("TESSALY_TEST_FAULTS");
    const std::string kept = previous ? previous : "";
    const auto faults = testsupport::makeTempDir("faults") / "faults.txt";
    ::setenv("TESSALY_TEST_FAULTS", faults.c_str(), 1);
    {
        ui::TestDriver driver;
        driver.answerNextMessageBox("Overwrite the clip file?", plat::msgbox::IDYES);
        driver.answerNextMessageBox("Open new slide?", plat::msgbox::IDYES);
        // The program asks something else first: declined, the script waits for its own box.
        EXPECT_EQ(ui::messageBox("Open new slide?", "", plat::msgbox::MB_YESNO), plat::msgbox::IDNO);
        EXPECT_EQ(ui::messageBox("Keep going?", "", plat::msgbox::MB_OKCANCEL), plat::msgbox::IDCANCEL);
        EXPECT_EQ(ui::messageBox("Overwrite the clip file?", "", plat::msgbox::MB_YESNO), plat::msgbox::IDYES);
        EXPECT_EQ(ui::messageBox("Open new slide?", "", plat::msgbox::MB_YESNO), plat::msgbox::IDYES);
        driver.answerNextMessageBox("Never asked?", plat::msgbox::IDOK);
    }
    ::setenv("TESSALY_TEST_FAULTS", kept.c_str(), 1);
    EXPECT_EQ(testsupport::readFile(faults),
              "the message box \"Open new slide?\" met the answer scripted for \"Overwrite the clip file?\"\n"
              "the message box \"Keep going?\" met the answer scripted for \"Overwrite the clip file?\"\n"
              "an answer was scripted for the message box \"Never asked?\", which never came\n");
}

TEST_F(DialogTest, TestDriverAnswersMessageBoxesFromEveryLibrary) {
    ui::TestDriver driver;
    ui::setDefaultCaption("Viewer");
    driver.answerNextMessageBox(plat::msgbox::IDNO);
    // A library without the window layer reaches the same sink.
    EXPECT_EQ(plat::msgbox::show("Replace it?", "", plat::msgbox::MB_YESNO | plat::msgbox::MB_ICONQUESTION),
              plat::msgbox::IDNO);
    EXPECT_EQ(ui::messageBox("Again?", "Title", plat::msgbox::MB_YESNOCANCEL), plat::msgbox::IDYES);
    ASSERT_EQ(driver.messageBoxes().size(), 2u);
    EXPECT_EQ(driver.messageBoxes()[0].caption, "Viewer");
    EXPECT_EQ(driver.messageBoxes()[0].buttons(), plat::msgbox::MB_YESNO);
    EXPECT_EQ(driver.messageBoxes()[1].caption, "Title");
    // Unanswered, a box gets its default button, which the flags may move off the first.
    const struct {
        unsigned flags;
        int answer;
    } defaults[] = {
        {plat::msgbox::MB_YESNO | ui::MB_DEFBUTTON2, plat::msgbox::IDNO},
        {plat::msgbox::MB_YESNOCANCEL | ui::MB_DEFBUTTON3, plat::msgbox::IDCANCEL},
        {plat::msgbox::MB_OKCANCEL | ui::MB_DEFBUTTON3, plat::msgbox::IDOK},  // no third button
        {plat::msgbox::MB_RETRYCANCEL, plat::msgbox::IDRETRY},
    };
    for (const auto& row : defaults)
        EXPECT_EQ(ui::messageBox("Delete?", {}, row.flags), row.answer) << row.flags;
}

TEST_F(DialogTest, RadioGroupsEndAtTheNextGroupAndEditsTakeTheirLimit) {
    ui::DialogTemplate t;
    t.width = 200;
    t.height = 100;
    t.controls = {
        {1101, ControlKind::RadioButton, "A", 7, 7, 40, 10, ui::style::kGroup},
        {1102, ControlKind::RadioButton, "B", 7, 19, 40, 10, 0},
        {1103, ControlKind::RadioButton, "C", 60, 7, 40, 10, ui::style::kGroup},
        {1104, ControlKind::RadioButton, "D", 60, 19, 40, 10, 0},
        {1105, ControlKind::Edit, "", 7, 40, 60, 14, ui::style::kGroup},
    };
    struct Choices : ui::Dialog {
        using ui::Dialog::Dialog;
        int first = 1;
        int second = 0;
        std::string name = "ab";
        void doDataExchange(ui::DataExchange& dx) override {
            ui::ddxRadio(dx, 1101, first);
            ui::ddxRadio(dx, 1103, second);
            ui::ddxText(dx, 1105, name);
            ui::ddvMaxChars(dx, name, 4);
        }
    } dlg(t, nullptr);
    ui::TestDriver driver;
    driver.onNextDialog([](ui::Dialog& d) {
        // Each group keeps its own choice.
        EXPECT_EQ(d.item<ui::Button>(1102).checked(), 1);
        EXPECT_EQ(d.item<ui::Button>(1103).checked(), 1);
        d.control(1104).click();
        EXPECT_EQ(d.item<ui::Button>(1102).checked(), 1);
        // Cleared from code, a group shows no choice; set again, it has its choice back.
        d.item<ui::Button>(1102).setCheck(0);
        EXPECT_EQ(d.item<ui::Button>(1102).checked(), 0);
        EXPECT_EQ(d.item<ui::Button>(1101).checked(), 0);
        d.item<ui::Button>(1102).setCheck(1);
        ui::Edit name = d.item<ui::Edit>(1105);
        name.typeText("cdef");
        EXPECT_EQ(name.text(), "abcd");  // the check's limit holds while typing
        d.routeCommand(ui::IDOK);
        return -1;  // not used: OK has ended the dialog
    });
    EXPECT_EQ(dlg.doModal(), ui::IDOK);
    EXPECT_EQ(dlg.first, 1);
    EXPECT_EQ(dlg.second, 1);
    EXPECT_EQ(dlg.name, "abcd");
}

TEST_F(DialogTest, MultiLineEditsTakeTheirLimitToo) {
    ui::DialogTemplate t;
    t.width = 200;
    t.height = 100;
    t.controls = {{1201, ControlKind::Edit, "", 7, 7, 180, 60, ui::style::kEditMultiLine}};
    ui::Dialog dlg(t, nullptr);
    ASSERT_TRUE(dlg.createModeless());
    ui::Edit notes = dlg.item<ui::Edit>(1201);
    notes.setLimitText(6);
    notes.typeText("abcdefgh");
    EXPECT_EQ(notes.text(), "abcdef");
    notes.setLimitText(8);
    notes.typeText("xyz");
    EXPECT_EQ(notes.text(), "abcdefxy");
}

TEST_F(DialogTest, EditSelectionFromCode) {
    ui::DialogTemplate t;
    t.width = 120;
    t.height = 40;
    t.controls = {{1201, ControlKind::Edit, "", 7, 7, 100, 14, ui::style::kEditPassword}};
    ui::Dialog dlg(t, nullptr);
    ui::TestDriver driver;
    driver.onNextDialog([](ui::Dialog& d) {
        ui::Edit edit = d.item<ui::Edit>(1201);
        edit.setText("SECRET");
        edit.setSel(0, -1);
        EXPECT_EQ(edit.getSel(), std::make_pair(0, 6));
        edit.setSel(2, 4);
        EXPECT_EQ(edit.getSel(), std::make_pair(2, 4));
        edit.setSel(5, 99);  // an end past the text stops at its end
        EXPECT_EQ(edit.getSel(), std::make_pair(5, 6));
        edit.setSel(-1, 0);
        EXPECT_EQ(edit.getSel().first, edit.getSel().second);
        // Typing replaces a whole selection.
        edit.setSel(0, -1);
        edit.typeText("x");
        EXPECT_EQ(edit.text(), "x");
        return ui::IDCANCEL;
    });
    EXPECT_EQ(dlg.doModal(), ui::IDCANCEL);
}

TEST_F(DialogTest, ModalRunSurvivesItsOwnerGoing) {
    auto owner = std::make_unique<ui::Window>();
    ASSERT_TRUE(owner->create(ui::WindowKind::TopLevel, gfx::Rect{0, 0, 300, 200}, "Owner"));
    ui::TestDriver driver;
    ui::Dialog dlg(sampleTemplate(), owner.get());
    driver.onNextDialog([&](ui::Dialog&) {
        owner.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return ui::IDOK;
    });
    EXPECT_EQ(dlg.doModal(), ui::IDOK);
}

TEST_F(DialogTest, ModalRunDisablesTheOwnerAndKeysEndIt) {
    ui::Window owner;
    ASSERT_TRUE(owner.create(ui::WindowKind::TopLevel, gfx::Rect{0, 0, 300, 200}, "Owner"));
    owner.show();
    ui::TestDriver driver;
    ui::Dialog dlg(sampleTemplate(), &owner);
    bool ownerEnabledDuringRun = true;
    driver.onNextDialog([&](ui::Dialog& d) {
        ownerEnabledDuringRun = owner.isEnabled();
        d.close();  // the close box cancels
        return ui::IDOK;
    });
    EXPECT_EQ(dlg.doModal(), ui::IDCANCEL);
    EXPECT_FALSE(ownerEnabledDuringRun);
    EXPECT_TRUE(owner.isEnabled());
    EXPECT_FALSE(dlg.isCreated());
}

TEST_F(DialogTest, TimersFireUntilKilled) {
    struct Ticking : ui::Window {
        int ticks = 0;
        int clockTicks = 0;  // timer 8, the clock a killed timer is watched by
        void onTimer(int id) override {
            if (id == 7) ++ticks;
            if (id == 8) ++clockTicks;
        }
    } window;
    ASSERT_TRUE(window.create(ui::WindowKind::TopLevel, gfx::Rect{0, 0, 50, 50}));
    window.setTimer(7, 10);
    EXPECT_TRUE(testsupport::waitUntil([&] { return window.ticks >= 3; }, [] { ui::processEvents(); }));
    window.killTimer(7);
    const int before = window.ticks;
    // Another timer of the same period ticks three times; the killed one not once.
    window.setTimer(8, 10);
    EXPECT_TRUE(testsupport::waitUntil([&] { return window.clockTicks >= 3; }, [] { ui::processEvents(); }));
    window.killTimer(8);
    EXPECT_EQ(window.ticks, before);
    // A killed timer stays silent when a test steps it; a running one ticks at once.
    window.fireTimer(7);
    EXPECT_EQ(window.ticks, before);
    window.setTimer(7, 60000);
    window.fireTimer(7);
    EXPECT_EQ(window.ticks, before + 1);
}

TEST_F(DialogTest, ResourcesAndAnimationFrames) {
    ui::res::addString(32910, "Sort by Date");
    EXPECT_EQ(ui::res::loadString(32910), "Sort by Date");
    EXPECT_FALSE(ui::res::loadString(1).has_value());
    gfx::Image frame(4, 4);
    ui::res::addAnimation(9754, ui::res::AnimationFrames{{frame, frame, frame}, 10});

    ui::DialogTemplate t;
    t.width = 100;
    t.height = 50;
    t.controls = {{6998, ControlKind::Animation, "", 0, 0, 50, 20, ui::style::kAnimateCenter}};
    ui::Dialog dlg(t, nullptr);
    ASSERT_TRUE(dlg.createModeless());
    ui::Animation animation = dlg.item<ui::Animation>(6998);
    EXPECT_FALSE(animation.open(1));
    ASSERT_TRUE(animation.open(9754));
    ASSERT_TRUE(animation.play(0, -1, 1));
    // Played once and stopped.
    EXPECT_TRUE(testsupport::waitUntil([&] { return !animation.isPlaying(); }, [] { ui::processEvents(); }));
    EXPECT_EQ(animation.currentFrame(), 2);
}

TEST_F(DialogTest, ClipboardTextRoundTripsThroughTheDesktop) {
    plat::clip::Provider& clipboard = plat::clip::provider();
    ASSERT_TRUE(clipboard.open());
    EXPECT_FALSE(clipboard.open());  // taken until closed
    clipboard.empty();
    clipboard.setText("caf\xE9 \x80 5");
    ASSERT_TRUE(clipboard.close());
    EXPECT_EQ(clipboard.text(), "caf\xE9 \x80 5");
}

TEST(Resources, BinariesAreFoundByTypeAndIdOnly) {
    ui::res::addBinary("BINFILE", 8301, std::string("a\0b", 3));
    EXPECT_EQ(ui::res::loadBinary("BINFILE", 8301), std::string("a\0b", 3));
    EXPECT_FALSE(ui::res::loadBinary("BINFILE", 8302).has_value());
    EXPECT_FALSE(ui::res::loadBinary("BININC", 8301).has_value());
    EXPECT_FALSE(ui::res::loadBinary("binfile", 8301).has_value());
}
