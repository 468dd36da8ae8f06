#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QWidget>
#include <string>
#include <vector>

#include "controllers/core/AppManager.h"
#include "display/transcript/TranscriptPageWnd.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/frame/Desktop.h"
#include "platform/ui/window/WindowActivation.h"
#include "shell/app/ViewerMainFrame.h"
#include "shell/app/tests/SampleViewer.h"
#include "tools/testsupport/TestEnvironment.h"

namespace ui = plat::ui;

namespace {

// Where the user's keys go: an open menu holds them, else the control with the focus.
QWidget* keyTarget() {
    if (QWidget* popup = QApplication::activePopupWidget()) return popup;
    return QApplication::focusWidget();
}

// Types into whatever has the keys once the window is the active one, as the user would.
bool waitUntilActive(ui::Window& window) {
    return ui::waitForEvents([&] { return ui::isActiveWindow(window); }, testsupport::kHangBoundMs);
}

void type(const char* text) {
    ASSERT_NE(keyTarget(), nullptr);
    QTest::keyClicks(keyTarget(), QString::fromLatin1(text));
}

void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    ASSERT_NE(keyTarget(), nullptr);
    QTest::keyClick(keyTarget(), key, modifiers);
}

std::size_t transcriptPages(CViewerMainFrame& frame) {
    std::size_t count = 0;
    for (ui::MdiChild* page : frame.GetPages())
        count += dynamic_cast<CViewerTranscriptPageWnd*>(page) ? 1 : 0;
    return count;
}

}  // namespace

// The protected sample named on the command line: the password prompt takes the password typed
// at once and Enter opens the transcript; the consent dialog that follows carries the program's
// name and Enter accepts it.
TEST(KeyboardEndToEnd, ThePasswordTypedAtThePromptOpensTheProtectedTranscript) {
    std::string consentTitle;
    viewertest::SampleViewer viewer({PROTECTED_SAMPLE}, [&](ui::TestDriver& driver) {
        driver.onNextDialog([](ui::Dialog& prompt) {
            EXPECT_TRUE(waitUntilActive(prompt));
            type("sample");
            press(Qt::Key_Return);
            return -1;
        });
        driver.onNextDialog([&](ui::Dialog& consent) {
            EXPECT_TRUE(waitUntilActive(consent));
            consentTitle = consent.text();
            press(Qt::Key_Return);
            return -1;
        });
    });
    ASSERT_NE(viewer.Frame(), nullptr);
    ui::TestDriver& driver = viewer.Driver();
    EXPECT_EQ(driver.dialogCaptions().size(), 2u);
    EXPECT_EQ(transcriptPages(*viewer.Frame()), 1u);
    EXPECT_TRUE(driver.messageBoxes().empty());
    EXPECT_EQ(consentTitle, RqxGetAppName());
}

// The menus answer their access keys: Alt+F, then P opens File > Print and T its Transcript
// pop-up; Alt+H, then A chooses About.
TEST(KeyboardEndToEnd, MenuItemsOpenWithTheirAccessKeys) {
    viewertest::SampleViewer viewer({SAMPLE_BUNDLE});
    ui::TestDriver& driver = viewer.Driver();
    CViewerMainFrame* frame = viewer.Frame();
    ASSERT_NE(frame, nullptr);
    ui::activateWindow(*frame);
    ASSERT_TRUE(waitUntilActive(*frame));
    frame->GetNavigationPane()->setFocus();
    const auto opened = [] {
        const auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        return menu != nullptr ? menu->title().toStdString() : std::string();
    };
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* menu;
    } steps[] = {
        {Qt::Key_F, Qt::AltModifier, "&File"},
        {Qt::Key_P, Qt::NoModifier, "&Print"},
        {Qt::Key_T, Qt::NoModifier, "&Transcript"},
    };
    for (const auto& step : steps) {
        press(step.key, step.modifiers);
        EXPECT_TRUE(ui::waitForEvents([&] { return opened() == step.menu; }, testsupport::kHangBoundMs))
            << step.menu;
    }
    while (QApplication::activePopupWidget() != nullptr) press(Qt::Key_Escape);

    press(Qt::Key_H, Qt::AltModifier);
    ASSERT_TRUE(ui::waitForEvents([&] { return opened() == "&Help"; }, testsupport::kHangBoundMs));
    press(Qt::Key_A);
    ui::processEvents();
    ASSERT_EQ(driver.dialogCaptions().size(), 1u);
    EXPECT_EQ(driver.dialogCaptions()[0], std::string("About ") + RqxGetAppName());
}
