/*
 * Drives property sheets as a user would and checks what their pages hear. Each LoggingPage
 * appends its notifications to one log that the pages of a test share, so a single comparison
 * proves both which pages were reached and in what order; the tests clear the log just before the
 * step they examine. Modeless sheets are created and operated directly, while modal ones are
 * operated from a handler that must be registered with the driver before doModal starts. Values
 * typed into controls are checked through the page objects' fields, which they reach by data
 * exchange.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Application.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/WindowImpl.h"
#include "platform/ui/controls/ControlAnchors.h"
#include "platform/ui/frame/Desktop.h"
#include "platform/ui/sheet/PropertySheet.h"
#include "platform/ui/sheet/SheetTestDriver.h"
#include "platform/ui/window/InputDriver.h"
#include "tools/testsupport/TestEnvironment.h"

namespace ui = plat::ui;
using ui::ControlKind;

namespace {

using Log = std::vector<std::string>;

// A page of 285 x 264 dialog units with a number in 1..10 and a check box; it writes every
// notification it hears into the log.
class LoggingPage : public ui::PropertyPage {
public:
    // Keeps a reference to `log`, which must therefore outlive the page. The fixture owns the log
    // and the pages are locals of a test, so the pages go first.
    LoggingPage(const std::string& name, Log& log)
        : ui::PropertyPage(pageTemplate(name)), m_name(name), m_log(log) {
        onCommand(ui::kIdHelp, [this] { m_log.push_back(m_name + ":help"); });
        // Only the check box marks the page as modified. Typing into the number field does not, so
        // a test that needs Apply after typing calls setModified itself.
        onCommand(1002, [this] { setModified(); });
    }
    // Starts within 1..10, so a page nobody has touched passes its own check when it is left or
    // applied.
    int number = 5;
    int ticked = 0;
    bool refuseCancel = false;
    std::unique_ptr<ui::ControlAnchors> anchors;

protected:
    static ui::DialogTemplate pageTemplate(const std::string& caption) {
        ui::DialogTemplate t;
        t.caption = caption;
        t.width = 285;
        t.height = 264;
        // Each row gives id, kind, text, left, top, width and height in dialog units. The last
        // edit runs from 7 to 7 + 271 = 278, which leaves the same margin of 7 at the right edge
        // of 285.
        t.controls = {{-1, ControlKind::Static, "&Lines:", 7, 9, 40, 8},
                      {1001, ControlKind::Edit, "", 50, 7, 40, 12},
                      {1002, ControlKind::CheckBox, "Show", 7, 30, 100, 10},
                      {1003, ControlKind::Edit, "", 7, 50, 271, 12}};
        return t;
    }
    bool onInitDialog() override {
        m_log.push_back(m_name + ":init");
        // Made here and not in the constructor because the anchors refer to controls, which exist
        // only once the page has its window. A page whose window is made again gets a fresh set.
        anchors = std::make_unique<ui::ControlAnchors>(*this);
        // The left edge is tied to the page's left and the right edge to its right, so the field
        // widens by as much as the page does while its top stays put.
        anchors->setAnchor(1003, ui::kAnchorTopLeft, ui::kAnchorTopRight);
        return ui::PropertyPage::onInitDialog();
    }
    void doDataExchange(ui::DataExchange& dx) override {
        // The order matters: the exchange fills `number` from the field first, and the range check
        // then judges the new value. With "42" typed the check against 1..10 fails and the page
        // refuses to be left.
        ui::ddxInt(dx, 1001, number);
        ui::ddvMinMaxInt(dx, number, 1, 10);
        ui::ddxCheck(dx, 1002, ticked);
    }
    bool onSetActive() override {
        m_log.push_back(m_name + ":setActive");
        return ui::PropertyPage::onSetActive();
    }
    bool onKillActive() override {
        // The base class goes first because its answer decides the log entry. A failed check shows
        // up as "-refused", and the same answer is handed on so that the sheet stays on the page.
        const bool ok = ui::PropertyPage::onKillActive();
        m_log.push_back(m_name + ":killActive" + (ok ? "" : "-refused"));
        return ok;
    }
    bool onApply(bool withOK) override {
        m_log.push_back(m_name + ":apply" + (withOK ? "+OK" : ""));
        return ui::PropertyPage::onApply(withOK);
    }
    void onReset() override { m_log.push_back(m_name + ":reset"); }
    bool onQueryCancel() override {
        m_log.push_back(m_name + ":queryCancel");
        return !refuseCancel;
    }

private:
    std::string m_name;
    Log& m_log;
};

// Makes sure the application object exists before a test creates any window, and gives every test
// its own empty log and its own driver.
class PropertySheetTest : public ::testing::Test {
protected:
    void SetUp() override { ui::ensureApplication(); }
    Log log;
    ui::TestDriver driver;  // message boxes of failed checks are answered, never shown
};

TEST_F(PropertySheetTest, ModelessSheetAppliesToShownPagesAndCancelResetsThem) {
    LoggingPage first("First", log), second("Second", log), third("Third", log);
    ui::PropertySheet sheet("Page Setup", nullptr);
    sheet.addPage(&first);
    sheet.addPage(&second);
    sheet.addPage(&third);
    ASSERT_TRUE(sheet.create());
    ui::SheetDriver user(sheet);
    EXPECT_TRUE(sheet.isVisible());
    EXPECT_EQ(user.tabTitles(), (std::vector<std::string>{"First", "Second", "Third"}));
    EXPECT_EQ(sheet.activeIndex(), 0);
    // Only the start page's window is made.
    EXPECT_TRUE(first.isCreated());
    EXPECT_FALSE(second.isCreated());
    EXPECT_EQ(log, (Log{"First:init", "First:setActive"}));
    EXPECT_FALSE(sheet.isApplyEnabled());

    log.clear();
    user.clickTab(1);
    EXPECT_EQ(sheet.activeIndex(), 1);
    EXPECT_EQ(log, (Log{"First:killActive", "Second:init", "Second:setActive"}));
    EXPECT_FALSE(first.isVisible());
    EXPECT_TRUE(second.isVisible());

    // One change enables Apply; Apply reaches both shown pages (not the third) without OK.
    user.activeControl(1002).click();
    // The click runs the page's handler for 1002, which calls setModified; that is how the change
    // reaches the sheet's Apply button.
    EXPECT_TRUE(second.isModified());
    EXPECT_TRUE(sheet.isApplyEnabled());
    log.clear();
    user.press(ui::kIdApplyNow);
    // The active page is asked first, since its refusal would stop everything. Then the pages with
    // a window apply in page order, and the active page is activated again because the sheet stays
    // open.
    EXPECT_EQ(log, (Log{"Second:killActive", "First:apply", "Second:apply", "Second:setActive"}));
    EXPECT_EQ(second.ticked, 1);
    EXPECT_FALSE(sheet.isApplyEnabled());
    EXPECT_FALSE(second.isModified());
    EXPECT_TRUE(sheet.isVisible());

    // OK: the same with OK set; the modeless sheet is hidden, not destroyed.
    log.clear();
    user.press(ui::IDOK);
    // Unlike after Apply, no setActive follows, as the sheet closes.
    EXPECT_EQ(log, (Log{"Second:killActive", "First:apply+OK", "Second:apply+OK"}));
    EXPECT_FALSE(sheet.isVisible());
    EXPECT_TRUE(sheet.isCreated());
    EXPECT_EQ(sheet.result(), ui::IDOK);

    // Shown again, Cancel asks the active page, then resets every shown page.
    sheet.show();
    log.clear();
    // The refusal has to stop the cancel before any page is reset, so the log may hold the
    // question alone.
    second.refuseCancel = true;
    user.press(ui::IDCANCEL);
    EXPECT_EQ(log, (Log{"Second:queryCancel"}));
    EXPECT_TRUE(sheet.isVisible());
    second.refuseCancel = false;
    log.clear();
    user.close();  // the close box is Cancel
    EXPECT_EQ(log, (Log{"Second:queryCancel", "First:reset", "Second:reset"}));
    EXPECT_FALSE(sheet.isVisible());
    EXPECT_EQ(sheet.result(), ui::IDCANCEL);
}

TEST_F(PropertySheetTest, FailedValidationKeepsItsPageOnTabSwitchApplyAndOK) {
    LoggingPage first("First", log), second("Second", log);
    ui::PropertySheet sheet("Options", nullptr);
    sheet.addPage(&first);
    sheet.addPage(&second);
    ASSERT_TRUE(sheet.create());
    ui::SheetDriver user(sheet);
    // Emptied first, so that the field holds just "42" and not the initial 5 as well.
    user.activeControl(1001).setText("");
    user.activeControl(1001).typeText("42");
    // Typing into the number field does not enable Apply, and the loop below needs it enabled to
    // press it and to see that it stays so.
    first.setModified();

    log.clear();
    user.clickTab(1);
    EXPECT_EQ(sheet.activeIndex(), 0);
    EXPECT_EQ(ui::SheetDriver(sheet).tabTitles().size(), 2u);
    // The leaving page is asked before the next one is prepared, so a refusal leaves the second
    // page without a window.
    EXPECT_FALSE(second.isCreated());
    ASSERT_FALSE(driver.messageBoxes().empty());
    EXPECT_EQ(driver.messageBoxes().back().text, "Please enter an integer between 1 and 10.");

    // A single refusal in the log, with no apply entry, shows that neither button stores anything
    // while the active page fails its check.
    for (const int button : {ui::kIdApplyNow, ui::IDOK}) {
        log.clear();
        user.press(button);
        EXPECT_EQ(log, (Log{"First:killActive-refused"})) << button;
        EXPECT_TRUE(sheet.isVisible()) << button;
        EXPECT_TRUE(sheet.isApplyEnabled()) << button;
    }

    // Mended, the page lets the user go.
    user.activeControl(1001).setText("");
    user.activeControl(1001).typeText("7");
    user.clickTab(1);
    EXPECT_EQ(sheet.activeIndex(), 1);
    EXPECT_EQ(first.number, 7);
}

TEST_F(PropertySheetTest, ModalRunThroughTheDriverSwitchesTypesAndEndsWithOK) {
    LoggingPage first("First", log), second("Second", log);
    // The last argument is the index of the start page, so the run opens on the second page.
    ui::PropertySheet sheet("Options", nullptr, 1);
    sheet.addPage(&first);
    sheet.addPage(&second);
    sheet.setNoApplyButton();
    std::vector<std::string> shown;
    // Runs while doModal is waiting. The -1 at its end does not become the result here, because
    // pressing OK has already ended the run with IDOK.
    driver.onNextDialog([&](ui::Dialog& d) {
        ui::SheetDriver user(static_cast<ui::PropertySheet&>(d));
        EXPECT_FALSE(user.hasButton(ui::kIdApplyNow));
        EXPECT_TRUE(user.hasButton(ui::IDOK));
        EXPECT_EQ(sheet.activeIndex(), 1);  // the start page
        user.activeControl(1001).setText("");
        user.activeControl(1001).typeText("3");
        user.clickTab(0);
        user.activeControl(1002).click();
        user.press(ui::IDOK);
        return -1;
    });
    EXPECT_EQ(sheet.doModal(), ui::IDOK);
    // The 3 was taken over when the tab was switched and the tick when OK was pressed. Both live
    // in the page objects, so they can be read after the windows are gone.
    EXPECT_EQ(second.number, 3);
    EXPECT_EQ(first.ticked, 1);
    // The run's window is gone with its pages' windows; the page objects stay.
    EXPECT_FALSE(first.isCreated());
    EXPECT_EQ(sheet.pageCount(), 2);
}

TEST_F(PropertySheetTest, EnterAndEscapeOnAPagePressTheSheetsOKAndCancel) {
    LoggingPage first("First", log);
    ui::PropertySheet sheet("Sheet", nullptr);
    sheet.addPage(&first);
    ASSERT_TRUE(sheet.create());
    ui::SheetDriver user(sheet);
    ui::InputDriver input;
    // The focus lies on a control of the page, not of the sheet, so the key has to find its way
    // from the page to the sheet's button.
    user.activeControl(1003).setFocus();
    log.clear();
    input.keyDown(sheet, ui::vk::kReturn);
    EXPECT_EQ(log, (Log{"First:killActive", "First:apply+OK"}));
    EXPECT_FALSE(sheet.isVisible());
    EXPECT_EQ(sheet.result(), ui::IDOK);

    sheet.show();
    user.activeControl(1003).setFocus();
    log.clear();
    input.keyDown(sheet, ui::vk::kEscape);
    EXPECT_EQ(log, (Log{"First:queryCancel", "First:reset"}));
    EXPECT_FALSE(sheet.isVisible());
    EXPECT_EQ(sheet.result(), ui::IDCANCEL);
}

TEST_F(PropertySheetTest, HelpButtonGivesTheSystemCommandOrTheActivePagesHelpCommand) {
    struct HelpSheet : ui::PropertySheet {
        using ui::PropertySheet::PropertySheet;
        std::vector<int> commands;
        // Notes the command and then passes it on to the base class, so the sheet still acts on it
        // as usual.
        void onSysCommand(int command) override {
            commands.push_back(command);
            ui::PropertySheet::onSysCommand(command);
        }
    };
    LoggingPage first("First", log), second("Second", log);
    HelpSheet plain("Page Setup", nullptr);
    plain.addPage(&first);
    plain.setContextHelpButton();
    ASSERT_TRUE(plain.create());
    ui::SheetDriver(plain).pressContextHelp();
    EXPECT_EQ(plain.commands, (std::vector<int>{0xF180}));
    // Without the routing arguments the press stays a system command, and the page's help handler
    // must not run.
    EXPECT_EQ(std::count(log.begin(), log.end(), "First:help"), 0);

    LoggingPage third("Third", log), fourth("Fourth", log);
    HelpSheet routed("Options", nullptr);
    routed.addPage(&third);
    routed.addPage(&fourth);
    routed.setContextHelpButton(true, true);
    ASSERT_TRUE(routed.create());
    ui::SheetDriver user(routed);
    user.clickTab(1);
    log.clear();
    user.pressContextHelp();
    // Comparing the whole log also proves that the inactive third page heard nothing.
    EXPECT_EQ(log, (Log{"Fourth:help"}));
    // Commands the sheet does not handle reach the active page's table.
    log.clear();
    EXPECT_TRUE(routed.routeCommand(ui::kIdHelp));
    EXPECT_EQ(log, (Log{"Fourth:help"}));
}

TEST_F(PropertySheetTest, PagesAddedAndRemovedKeepIndexesAndTheActivePage) {
    LoggingPage first("First", log), second("Second", log), third("Third", log);
    ui::PropertySheet sheet("Sheet", nullptr);
    sheet.addPage(&first);
    sheet.addPage(&second);
    ASSERT_TRUE(sheet.create());
    sheet.addPage(&third);  // after the window exists
    ui::SheetDriver user(sheet);
    EXPECT_EQ(user.tabTitles(), (std::vector<std::string>{"First", "Second", "Third"}));
    EXPECT_TRUE(sheet.setActivePage(&third));
    EXPECT_EQ(sheet.pageIndex(&third), 2);
    EXPECT_TRUE(third.isVisible());

    // Removing a page before the active one keeps the active page.
    sheet.removePage(&first);
    EXPECT_EQ(sheet.activePage(), &third);
    // The third page stood at index 2; with the page at index 0 gone it moves down to 1 and
    // remains active.
    EXPECT_EQ(sheet.activeIndex(), 1);
    EXPECT_FALSE(first.isCreated());
    EXPECT_EQ(first.sheet(), nullptr);
    // Removing the active page shows the one taking its place.
    sheet.removePage(1);
    EXPECT_EQ(sheet.activePage(), &second);
    EXPECT_TRUE(second.isVisible());
    EXPECT_EQ(user.tabTitles(), (std::vector<std::string>{"Second"}));

    // A page deleted while active leaves the sheet the same way.
    auto fourth = std::make_unique<LoggingPage>("Fourth", log);
    sheet.addPage(fourth.get());
    EXPECT_TRUE(sheet.setActivePage(1));
    fourth.reset();
    EXPECT_EQ(sheet.activePage(), &second);
    EXPECT_TRUE(second.isVisible());
    EXPECT_EQ(user.tabTitles(), (std::vector<std::string>{"Second"}));
}

TEST_F(PropertySheetTest, PagesFillTheSheetAndFollowItsSize) {
    LoggingPage first("First", log);
    ui::PropertySheet sheet("Sheet", nullptr);
    sheet.addPage(&first);
    ASSERT_TRUE(sheet.create());
    // 285 x 264 dialog units of 6 x 12 base units.
    const plat::gfx::Rect area = sheet.pageRect();
    // Horizontal units are quarters of the base width and vertical ones eighths of the base
    // height: 285 * 6 / 4 = 427.5, rounded to 428, and 264 * 12 / 8 = 396.
    EXPECT_EQ(area.width(), 428);
    EXPECT_EQ(area.height(), 396);
    EXPECT_EQ(first.clientRect().width(), 428);
    const plat::gfx::Rect okBefore = sheet.control(ui::IDOK).rect();
    const int editBefore = first.control(1003).rect().width();

    const plat::gfx::Rect r = sheet.windowRect();
    const plat::gfx::Size before{sheet.clientRect().width(), sheet.clientRect().height()};
    sheet.moveWindow({r.left, r.top, r.right + 100, r.bottom + 40});
    // The growth is measured on the client area and not assumed to be the 100 and 40 asked for.
    // All later expectations use the measured values; the two assertions only make sure the sheet
    // really grew.
    const int dx = sheet.clientRect().width() - before.cx;
    const int dy = sheet.clientRect().height() - before.cy;
    ASSERT_GT(dx, 50);
    ASSERT_GT(dy, 20);
    EXPECT_EQ(first.clientRect().width(), 428 + dx);
    EXPECT_EQ(first.clientRect().height(), 396 + dy);
    EXPECT_EQ(first.control(1003).rect().width(), editBefore + dx);
    // The button moves with the bottom-right corner, by the full growth in both directions, while
    // the page takes up the same growth in its size.
    EXPECT_EQ(sheet.control(ui::IDOK).rect().left, okBefore.left + dx);
    EXPECT_EQ(sheet.control(ui::IDOK).rect().top, okBefore.top + dy);
    // Never smaller than its first layout.
    sheet.moveWindow({r.left, r.top, r.left + 50, r.top + 50});
    EXPECT_EQ(sheet.clientRect().width(), before.cx);
}

TEST_F(PropertySheetTest, OwnTaskbarEntryAndPlacementOverAnOwner) {
    ui::Window owner;
    ASSERT_TRUE(owner.create(ui::WindowKind::TopLevel, {100, 100, 700, 600}, "Main"));
    owner.show();
    LoggingPage first("First", log);
    ui::PropertySheet sheet("Page Setup - Errata", &owner);
    sheet.addPage(&first);
    ASSERT_TRUE(sheet.create());
    // Finds the visible window by its title and gives the window it is transient for, nullptr
    // meaning that it has no owner. The value for a missing window is non-null, so the later
    // comparison with nullptr cannot pass just because the window was not found. It is only
    // compared, never dereferenced.
    const auto transientOf = [](const std::string& title) -> QWindow* {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->isVisible() && w->windowTitle() == QString::fromStdString(title) && w->windowHandle())
                return w->windowHandle()->transientParent();
        }
        return reinterpret_cast<QWindow*>(1);  // not found
    };
    EXPECT_NE(transientOf("Page Setup - Errata"), nullptr);  // a dialog of its owner
    EXPECT_EQ(ui::desktopOwner(sheet), &owner);

    ui::setOwnTaskbarEntry(sheet);
    // Hidden and shown again after the change, so that the checks below look at the sheet as it is
    // newly shown, without its owner.
    sheet.hide();
    sheet.show();
    EXPECT_TRUE(ui::hasOwnTaskbarEntry(sheet));
    EXPECT_EQ(transientOf("Page Setup - Errata"), nullptr);
    EXPECT_EQ(ui::desktopOwner(sheet), nullptr);

    // The placement comes back as it was saved, with the pages laid out at its size.
    ui::Placement saved = sheet.placement();
    // Moves the sheet to (40, 30) and makes it 60 wider and 20 taller than it was. The page area
    // must gain the same 60, giving 428 + 60 = 488.
    saved.normalRect = {40, 30, 40 + saved.normalRect.width() + 60, 30 + saved.normalRect.height() + 20};
    sheet.setPlacement(saved);
    EXPECT_EQ(sheet.placement().normalRect, saved.normalRect);
    EXPECT_EQ(sheet.pageRect().width(), 428 + 60);
}

}  // namespace

// The keys start on the start page's first field (its number, after the label), as typed once the
// sheet is the active window; Enter then presses OK.
TEST_F(PropertySheetTest, KeysStartOnTheStartPagesFirstField) {
    LoggingPage first("First", log), second("Second", log);
    ui::PropertySheet sheet("Options", nullptr, 1);
    sheet.addPage(&first);
    sheet.addPage(&second);
    driver.onNextDialog([&](ui::Dialog& d) {
        // Qt reports a focus widget only while one of the application's windows is active, so the
        // test waits for activation, up to a bound, before asking for it.
        EXPECT_TRUE(ui::waitForEvents([&] { return QApplication::activeWindow() == widgetOf(&d); },
                                      testsupport::kHangBoundMs));
        QWidget* focus = QApplication::focusWidget();
        EXPECT_NE(focus, nullptr);
        // EXPECT_NE records a failure but carries on, so the null case needs its own way out.
        // Returning IDCANCEL ends the modal run instead of sending keys to no widget.
        if (focus == nullptr) return ui::IDCANCEL;
        // The field already shows 5 and is not emptied here. Ending with exactly 7 means the typed
        // digit replaced the old text; 57 or 75 would fail the range check and keep the sheet
        // open.
        QTest::keyClicks(focus, QStringLiteral("7"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        return -1;
    });
    EXPECT_EQ(sheet.doModal(), ui::IDOK);
    EXPECT_EQ(second.number, 7);
}
