#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <vector>

#include "platform/msgbox/MessageBox.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "platform/ui/window/WindowActivation.h"
#include "tools/testsupport/TestEnvironment.h"

namespace ui = plat::ui;
namespace mb = plat::msgbox;

// A test program is unattended: a box that the window layer would show on the screen, with no
// modal driver to take it, is answered at once with its default button and recorded; a driver
// still gets every box.
TEST(UnattendedMessageBox, TheDefaultButtonAnswersAndTheBoxIsRecorded) {
    ui::ensureApplication();
    ASSERT_TRUE(mb::isUnattended());
    mb::takeUnattendedBoxes();
    const struct {
        unsigned flags;
        int answer;
    } cases[] = {
        {mb::MB_OK, mb::IDOK},
        {mb::MB_YESNO | ui::MB_DEFBUTTON2, mb::IDNO},
        {mb::MB_YESNOCANCEL | ui::MB_DEFBUTTON3 | mb::MB_ICONWARNING, mb::IDCANCEL},
        {mb::MB_RETRYCANCEL, mb::IDRETRY},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ui::messageBox("Logging failed", "Folvia", c.flags), c.answer) << c.flags;
    const std::vector<mb::UnattendedBox> boxes = mb::takeUnattendedBoxes();
    ASSERT_EQ(boxes.size(), std::size(cases));
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        EXPECT_EQ(boxes[i].text, "Logging failed");
        EXPECT_EQ(boxes[i].caption, "Folvia");
        EXPECT_EQ(boxes[i].flags, cases[i].flags);
        EXPECT_EQ(boxes[i].answer, cases[i].answer);
    }

    ui::TestDriver driver;
    driver.answerNextMessageBox(mb::IDYES);
    EXPECT_EQ(ui::messageBox("Asked", "", mb::MB_YESNO | ui::MB_DEFBUTTON2), mb::IDYES);
    EXPECT_EQ(driver.messageBoxes().size(), 1u);
    EXPECT_TRUE(mb::takeUnattendedBoxes().empty());
}

// A box shown on the screen takes the activation from the window that was active; when it closes,
// that window is active again and its focused control has the focus (and draws its frame).
TEST(ShownMessageBox, TheActiveWindowIsActiveAgainWithItsFocusAfterTheBoxCloses) {
    ui::ensureApplication();
    ui::Window owner;
    ASSERT_TRUE(owner.create(ui::WindowKind::TopLevel, {10, 10, 410, 310}, "Owner"));
    owner.show();
    ui::DialogTemplate t;
    t.caption = "Wizard";
    t.width = 160;
    t.height = 80;
    t.controls = {{1001, ui::ControlKind::Edit, "", 5, 5, 80, 12, ui::style::kTabStop},
                  {1002, ui::ControlKind::Edit, "", 5, 25, 80, 12, ui::style::kTabStop}};
    ui::Dialog wizard(t, &owner);
    ASSERT_TRUE(wizard.createModeless());
    wizard.show();
    ui::activateWindow(wizard);
    wizard.control(1002).setFocus();
    ASSERT_TRUE(ui::isActiveWindow(wizard));
    ASSERT_TRUE(wizard.control(1002).hasFocus());

    mb::setUnattended(false);
    // The box is closed once it has become the active window, or when only a hang would have
    // kept it from becoming so.
    bool sawBoxActive = false;
    const auto end = std::chrono::steady_clock::now() + testsupport::kHangBound;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        QWidget* box = QApplication::activeModalWidget();
        // Once seen it stays seen: a tick after the close finds no box.
        sawBoxActive = sawBoxActive || (box != nullptr && QApplication::activeWindow() == box);
        if (box != nullptr && (sawBoxActive || std::chrono::steady_clock::now() > end)) box->close();
    });
    closer.start(10);
    const int answer = ui::messageBox("The file gives a warning.", "Warning", mb::MB_OK | mb::MB_ICONWARNING);
    closer.stop();
    mb::setUnattended(true);
    EXPECT_EQ(answer, mb::IDOK);
    EXPECT_TRUE(sawBoxActive);
    // The activation comes back through the window system's events.
    EXPECT_TRUE(testsupport::waitUntil(
        [&] { return ui::isActiveWindow(wizard) && wizard.control(1002).hasFocus(); },
        [] { QCoreApplication::processEvents(); }));
    EXPECT_TRUE(ui::isActiveWindow(wizard));
    EXPECT_TRUE(wizard.control(1002).hasFocus());
}

// A short text under the program's long name: the box is as wide as a dialog makes itself for the
// same caption, so that the desktop's title bar shows the caption whole.
TEST(ShownMessageBox, IsWideEnoughToShowItsCaptionWhole) {
    ui::ensureApplication();
    const std::string caption = "Mardane Scrivex Bundle Viewer";
    int dialogWidth = 0;
    {
        ui::DialogTemplate t;
        t.caption = caption;
        t.width = 60;
        t.height = 30;
        t.controls = {{1, ui::ControlKind::Button, "OK", 5, 10, 50, 14, ui::style::kDefaultButton}};
        ui::TestDriver driver;
        driver.onNextDialog([&](ui::Dialog& d) {
            dialogWidth = d.windowRect().width();
            return ui::IDOK;
        });
        ui::Dialog dialog(t, nullptr);
        dialog.doModal();
    }
    ASSERT_GT(dialogWidth, 0);

    mb::setUnattended(false);
    int boxWidth = 0;
    const auto end = std::chrono::steady_clock::now() + testsupport::kHangBound;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        QWidget* box = QApplication::activeModalWidget();
        if (box != nullptr && box->isVisible()) boxWidth = box->width();
        if (box != nullptr && (boxWidth > 0 || std::chrono::steady_clock::now() > end)) box->close();
    });
    closer.start(10);
    ui::messageBox("This password is incorrect.", caption, mb::MB_OK | mb::MB_ICONWARNING);
    mb::setUnattended(true);
    EXPECT_GE(boxWidth, dialogWidth);
}

// A box of fixed size asks the desktop for a caption and a close button only, as a dialog does:
// no minimise, maximise or help button.
TEST(ShownMessageBox, AsksForNoMinimiseOrMaximise) {
    ui::ensureApplication();
    mb::setUnattended(false);
    bool seen = false;
    Qt::WindowFlags flags;
    const auto end = std::chrono::steady_clock::now() + testsupport::kHangBound;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        QWidget* box = QApplication::activeModalWidget();
        if (box != nullptr && box->isVisible() && !seen) {
            seen = true;
            flags = box->windowFlags();
        }
        if (box != nullptr && (seen || std::chrono::steady_clock::now() > end)) box->close();
    });
    closer.start(10);
    ui::messageBox("Enter the password again.", "Password", mb::MB_OKCANCEL | mb::MB_ICONQUESTION);
    closer.stop();
    mb::setUnattended(true);
    ASSERT_TRUE(seen);
    EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Dialog);
    EXPECT_TRUE(flags & Qt::CustomizeWindowHint);
    EXPECT_TRUE(flags & Qt::WindowTitleHint);
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowContextHelpButtonHint);
}
