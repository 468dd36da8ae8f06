/*
 * Drives the transcript dialogs without a user: each test hands a TestDriver the handler that
 * plays the user, opens the dialog through its public call, then checks the result, the stored
 * settings or the message boxes. The fixture sets up the application, the settings key and the
 * default caption before each test. The security warning tests work on values under that key, so
 * what a row stores must be set or deleted before the next row runs. The centering test needs no
 * handler, as its dialogs are modeless.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "devkit/VXLogger.h"
#include "devkit/tests/LoggerTestSupport.h"
#include "platform/reg/Registry.h"
#include "platform/ui/Application.h"
#include "platform/ui/Controls.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "platform/ui/frame/Desktop.h"
#include "printstyles/ThemeManager.h"
#include "shell/kit/CenterWindow.h"
#include "shell/kit/TranscriptDialogs.h"
#include "tools/make-sample/SampleTranscript.h"
#include "tools/testsupport/TestEnvironment.h"

namespace ui = plat::ui;

namespace {

// Gives each test the application object, the settings key and the caption that message boxes fall
// back to.
class TranscriptDialogsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui::ensureApplication();
        SetKvoSettingsKey(kOrvikZevudezirSettingsKey);
        ui::setDefaultCaption("Orvik Zevudezir");
    }
    void TearDown() override { SetKvoSettingsKey(""); }

    // A transcript enciphered with "ABC123", written by the sample maker.
    static std::string protectedTranscript() {
        const std::string path = (testsupport::makeTempDir("tx") / "Roe Deposition.ptx").string();
        sample::SampleOptions options;
        options.password = "abc123";
        CThemeManager* themes = CThemeManager::GetThemeMgr(0);
        // EXPECT rather than ASSERT, because ASSERT returns from the function without a value and
        // this one gives a string. The test of the pointer below then keeps a null manager from
        // being dereferenced.
        EXPECT_NE(themes, nullptr);
        EXPECT_TRUE(themes && sample::WriteSampleTranscript(path, options, *themes));
        return path;
    }
};

}  // namespace

TEST_F(TranscriptDialogsTest, PasswordPromptRefusesAWrongEntryAndTakesTheRightOne) {
    const std::string path = protectedTranscript();
    // The buffer works both ways: it brings the transcript's path in and, after OK with the right
    // password, holds the password instead.
    char buffer[512] = {};
    std::strcpy(buffer, path.c_str());

    ui::TestDriver driver;
    driver.onNextDialog([&](ui::Dialog& d) {
        EXPECT_EQ(d.text(), "Enter Password for Roe Deposition.ptx");
        ui::Edit edit = d.item<ui::Edit>(IDC_TRANSCRIPT_PASSWORD);
        // 27 characters are typed, of which the edit keeps the first 16.
        edit.typeText("WRONG-PASSWORD-THAT-IS-LONG");
        EXPECT_EQ(edit.text().size(), 16u);  // the edit's limit
        d.routeCommand(ui::IDOK);
        EXPECT_FALSE(d.isEnded());
        EXPECT_EQ(edit.getSel(), std::make_pair(0, 16));  // selected for retyping
        edit.setText("abc123");                           // upper-cased before the check
        d.routeCommand(ui::IDOK);
        EXPECT_TRUE(d.isEnded());
        return d.result();
    });
    EXPECT_TRUE(PromptForTranscriptPassword(nullptr, buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "ABC123");
    // Exactly one box: the wrong entry shows it and the right one adds none.
    ASSERT_EQ(driver.messageBoxes().size(), 1u);
    EXPECT_EQ(driver.messageBoxes()[0].text, "This password is incorrect.");
    EXPECT_EQ(driver.messageBoxes()[0].buttons(), plat::msgbox::MB_OK);
    EXPECT_EQ(driver.messageBoxes()[0].icon(), plat::msgbox::MB_ICONWARNING);
    EXPECT_EQ(driver.messageBoxes()[0].caption, "Orvik Zevudezir");  // the layer's default caption

    // Cancel leaves the path in the buffer.
    std::strcpy(buffer, path.c_str());
    // The right password is entered here too, so the refusal comes from the cancel button alone
    // and not from the text.
    driver.onNextDialog([](ui::Dialog& d) {
        d.item<ui::Edit>(IDC_TRANSCRIPT_PASSWORD).setText("ABC123");
        d.routeCommand(ui::IDCANCEL);
        return d.result();
    });
    EXPECT_FALSE(PromptForTranscriptPassword(nullptr, buffer, sizeof buffer));
    EXPECT_EQ(std::string(buffer), path);
}

// With DontShow set, the warning stays hidden while the count is not above the maximum, and the
// count goes up by one: 25 of 25 is hidden and leaves 26, while 26 of 25 is shown. When it is
// shown and the box is ticked the count ends at 2, whatever it was before. When it is shown and
// the box is left clear the count stays as it was.
TEST_F(TranscriptDialogsTest, SecurityWarningDueTest) {
    struct Case {
        // The max column is written only where maxStored is true. The other rows name 25, the
        // limit that applies when no maximum is stored, as the first two rows show on either side
        // of it.
        std::uint32_t dontShow, count, max;
        bool maxStored;
        bool tick;  // the user's choice when shown
        bool shown;
        std::uint32_t dontShowAfter, countAfter;
    } cases[] = {
        {1, 25, 25, false, true, false, 1, 26}, {1, 26, 25, false, true, true, 1, 2},
        {1, 1, 0, true, true, true, 1, 2},     // a maximum of 0 always shows it
        {0, 7, 25, false, false, true, 0, 7},  // cleared: shown every time, count left alone
        {0, 7, 25, false, true, true, 1, 2},
    };
    for (const Case& c : cases) {
        plat::reg::Key key;
        plat::reg::Key::root(plat::reg::Hive::CurrentUser)
            .create(std::string(kOrvikZevudezirSettingsKey) + "\\OptionalMessaging\\TxSecurityWarning",
                    plat::reg::kAllAccess, key);
        // The key outlives the loop's pass, so the maximum of 0 that the third row stores would
        // otherwise still be there for the rows after it.
        key.deleteValue("DontShowMax");
        key.setValue("DontShow", plat::reg::kTypeDword, &c.dontShow, 4);
        key.setValue("DontShowCount", plat::reg::kTypeDword, &c.count, 4);
        if (c.maxStored) key.setValue("DontShowMax", plat::reg::kTypeDword, &c.max, 4);

        ui::TestDriver driver;
        // The handler alone sets this. In the first row no dialog opens, the handler does not run
        // and it stays false.
        bool shown = false;
        driver.onNextDialog([&](ui::Dialog& d) {
            shown = true;
            // The box must open with the stored choice; only then does the handler put the row's
            // own choice in.
            EXPECT_EQ(d.item<ui::Button>(IDC_TX_SECURITY_DONT_SHOW).checked(), c.dontShow ? 1 : 0);
            d.item<ui::Button>(IDC_TX_SECURITY_DONT_SHOW).setCheck(c.tick ? 1 : 0);
            d.routeCommand(ui::IDOK);
            return d.result();
        });
        CGeneralTxSecurityWarning warning(nullptr);
        warning.SaveDontShow();
        EXPECT_EQ(shown, c.shown) << c.count;
        // No row expects 99, so a query that leaves the value untouched fails the check.
        std::uint32_t value = 99, type = 0, size = 4;
        key.queryValue("DontShow", &type, &value, &size);
        EXPECT_EQ(value, c.dontShowAfter) << c.count;
        // The query gets the size by address and may change it, so it is set back to the buffer's
        // four bytes before the second call.
        size = 4;
        key.queryValue("DontShowCount", &type, &value, &size);
        EXPECT_EQ(value, c.countAfter) << c.count;
    }
}

TEST_F(TranscriptDialogsTest, SecurityWarningLogsWhatItRead) {
    CVXLogger::Reset();  // a fresh logger, whatever earlier tests of this process did with it
    const auto logPath = testsupport::testRoot() / "warning.log";
    CVXLogger::InitLoggerWithLogFileName(logPath.c_str(), CVXLogger::k_nMaxFileSize, 1, false);
    CVXLogger::GetLogger()->SetLogLevel(1);
    ui::TestDriver driver;  // cancels the dialog
    CGeneralTxSecurityWarning warning(nullptr);
    warning.SaveDontShow();
    // The logger is taken down before its file is read, so that the check sees the finished log.
    CVXLogger::Destroy();
    EXPECT_EQ(driver.dialogCaptions(), std::vector<std::string>{"Warning"});
    EXPECT_NE(testsupport::readFile(logPath).find("DontShowMe: 0 Count: 1 Max: 25"), std::string::npos);
}

TEST_F(TranscriptDialogsTest, ErrorListsShowEveryTextBetweenSeparators) {
    // The separator stands between texts and not after the last, while every text, the last
    // included, ends its own line.
    EXPECT_EQ(CBundleErrorDialog::BuildText({"first", "second", "third"}),
              "first\r\n--\r\nsecond\r\n--\r\nthird\r\n");
    EXPECT_EQ(CBundleErrorDialog::BuildText({}), "");

    // SetMessage is given the address of this list, so the list has to live until both dialogs
    // have closed.
    const std::vector<std::string> errors = {"Missing exhibit Ex 10", "Bad link"};
    ui::TestDriver driver;
    driver.onNextDialog([](ui::Dialog& d) {
        EXPECT_EQ(d.text(), "Errors");
        EXPECT_EQ(d.itemText(IDC_BUNDLE_ERRORS_HEADING), "The following error(s) were found:");
        // Looks only for the pieces; the exact line ends and order are checked on BuildText above.
        const std::string text = d.itemText(IDC_BUNDLE_ERRORS_TEXT);
        EXPECT_NE(text.find("Missing exhibit Ex 10"), std::string::npos);
        EXPECT_NE(text.find("--"), std::string::npos);
        EXPECT_NE(text.find("Bad link"), std::string::npos);
        d.routeCommand(ui::IDOK);
        return d.result();
    });
    CMultipleErrorDialog dialog(nullptr);
    dialog.SetMessage(&errors, nullptr, nullptr);
    EXPECT_EQ(dialog.doModal(), ui::IDOK);

    // The bundle form keeps its template's texts unless given others.
    driver.onNextDialog([](ui::Dialog& d) {
        EXPECT_EQ(d.text(), "Bundle Errors");
        EXPECT_EQ(d.itemText(IDC_BUNDLE_ERRORS_HEADING),
                  "The following error(s) were found while importing the bundle:");
        return ui::IDCANCEL;
    });
    CBundleErrorDialog bundleErrors(nullptr);
    bundleErrors.SetMessage(&errors, nullptr, nullptr);
    bundleErrors.doModal();
}

// Places a larger window over a smaller owner at two opposite corners, where plain centring would
// leave the screen, and once over the screen itself.
TEST_F(TranscriptDialogsTest, CenteredWindowStaysOnTheScreen) {
    const plat::gfx::Size screen = ui::screenSize();
    ui::DialogTemplate small;
    small.width = 60;
    small.height = 30;
    ui::Dialog owner(small, nullptr);
    ASSERT_TRUE(owner.createModeless());
    // The owner is 100 by 60 with its centre at (55, 35). A window wider than 110 and taller than
    // 70 would therefore get a negative left and top, which must be raised to 0.
    owner.moveWindow({5, 5, 105, 65});

    ui::DialogTemplate big;
    big.width = 200;
    big.height = 120;
    ui::Dialog window(big, nullptr);
    ASSERT_TRUE(window.createModeless());
    CenterWindowOver(window, &owner);
    plat::gfx::Rect r = window.windowRect();
    // Centred over the small owner near the corner it would start left of and above the screen.
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);

    // Over the screen: centred.
    CenterWindowOver(window, nullptr);
    r = window.windowRect();
    // Uses the size the window really has, not the template's 200 by 120, and the same
    // whole-number halving as the placement.
    EXPECT_EQ(r.left, (screen.cx - r.width()) / 2);
    EXPECT_EQ(r.top, (screen.cy - r.height()) / 2);

    // Owner at the far corner: pulled back so the right and bottom edges stay on screen.
    owner.moveWindow({screen.cx - 100, screen.cy - 60, screen.cx, screen.cy});
    CenterWindowOver(window, &owner);
    r = window.windowRect();
    // The owner's centre is now 50 left of and 30 above the far corner, so a window wider than 100
    // and taller than 60 would reach past both edges.
    EXPECT_EQ(r.right, screen.cx);
    EXPECT_EQ(r.bottom, screen.cy);
}
