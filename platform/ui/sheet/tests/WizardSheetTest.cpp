#include <gtest/gtest.h>

#include <QWidget>

#include <initializer_list>
#include <string>
#include <vector>

#include "platform/gfx/Color.h"
#include "platform/ui/Application.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/WindowImpl.h"
#include "platform/ui/controls/ComboBox.h"
#include "platform/ui/controls/ControlFactory.h"
#include "platform/ui/sheet/WizardSheet.h"
#include "platform/ui/window/InputDriver.h"

namespace ui = plat::ui;
namespace gfx = plat::gfx;

namespace {

using Log = std::vector<std::string>;

// A page that logs what it hears and goes where it is told.
class StepPage : public ui::WizardPage {
public:
    StepPage(int id, Log& log, std::vector<ui::ControlRow> controls = {})
        : ui::WizardPage(pageTemplate(id, std::move(controls)), id), m_log(log) {
        setHeaderTitle("Step " + std::to_string(id));
        setHeaderSubTitle("Subtitle " + std::to_string(id));
    }
    int next = 0;
    bool finish = true;
    ui::WizardPage* moveTo = nullptr;  // Next shows this page itself, as the framework's pages do
    // A control Next hides, as a page closes its view of the file it read.
    int hideOnNext = 0;

protected:
    static ui::DialogTemplate pageTemplate(int id, std::vector<ui::ControlRow> controls) {
        ui::DialogTemplate t;
        t.caption = "Wizard";
        t.width = 317;
        t.height = 143;
        t.controls = controls.empty()
                         ? std::vector<ui::ControlRow>{{1000 + id, ui::ControlKind::Edit, "", 7, 7, 100, 12}}
                         : std::move(controls);
        return t;
    }
    bool onSetActive() override {
        m_log.push_back(std::to_string(templateId()) + ":setActive");
        return true;
    }
    bool onKillActive() override { return true; }
    int onWizardNext() override {
        m_log.push_back(std::to_string(templateId()) + ":next");
        if (hideOnNext != 0) control(hideOnNext).show(false);
        if (moveTo != nullptr) {
            wizard()->setActivePage(moveTo);
            return -1;
        }
        return next;
    }
    int onWizardBack() override {
        m_log.push_back(std::to_string(templateId()) + ":back");
        return 0;
    }
    bool onWizardFinish() override {
        m_log.push_back(std::to_string(templateId()) + ":finish");
        return finish;
    }

private:
    Log& m_log;
};

class WizardSheetTest : public ::testing::Test {
protected:
    void SetUp() override { ui::ensureApplication(); }
    Log log;
    ui::TestDriver driver;
};

}  // namespace

TEST_F(WizardSheetTest, NextBackAndRedirectionFollowThePages) {
    StepPage a(1, log), b(2, log), c(3, log);
    ui::WizardSheet sheet("Import", nullptr);
    sheet.addPage(&a);
    sheet.addPage(&b);
    sheet.addPage(&c);
    ASSERT_TRUE(sheet.create());
    EXPECT_EQ(sheet.activeIndex(), 0);
    EXPECT_FALSE(sheet.control(ui::kIdHelpButton).isVisible());
    sheet.setWizardButtons(ui::kWizbNext);
    EXPECT_FALSE(sheet.control(ui::kIdWizBack).isEnabled());

    a.next = 3;  // straight to the third page
    sheet.pressButton(ui::kIdWizNext);
    EXPECT_EQ(sheet.activeIndex(), 2);
    a.next = -1;
    sheet.setWizardButtons(ui::kWizbBack | ui::kWizbNext);
    sheet.pressButton(ui::kIdWizBack);
    EXPECT_EQ(sheet.activeIndex(), 1);
    sheet.pressButton(ui::kIdWizBack);
    sheet.pressButton(ui::kIdWizNext);  // the first page now stays
    EXPECT_EQ(sheet.activeIndex(), 0);
    EXPECT_EQ(log, (Log{"1:setActive", "1:next", "3:setActive", "3:back", "2:setActive", "2:back",
                        "1:setActive", "1:next"}));
}

TEST_F(WizardSheetTest, ButtonWordShowsFinishInNextsPlaceAndPostedWordsEndWithTheLast) {
    StepPage a(1, log);
    ui::WizardSheet sheet("Import", nullptr);
    sheet.addPage(&a);
    ASSERT_TRUE(sheet.create());
    const ui::Control next = sheet.control(ui::kIdWizNext);
    const ui::Control finish = sheet.control(ui::kIdWizFinish);
    EXPECT_EQ(next.rect(), finish.rect());

    struct Case {
        unsigned flags;
        bool back, nextShown, nextEnabled, finishShown, finishEnabled;
    };
    const Case cases[] = {
        {0, false, true, false, false, false},
        {ui::kWizbBack | ui::kWizbNext, true, true, true, false, false},
        {ui::kWizbFinish, false, false, false, true, true},
        {ui::kWizbDisabledFinish, false, false, false, true, false},
    };
    for (const Case& c : cases) {
        sheet.setWizardButtons(c.flags);
        EXPECT_EQ(sheet.control(ui::kIdWizBack).isEnabled(), c.back) << c.flags;
        EXPECT_EQ(next.isVisible(), c.nextShown) << c.flags;
        EXPECT_EQ(next.isEnabled(), c.nextEnabled) << c.flags;
        EXPECT_EQ(finish.isVisible(), c.finishShown) << c.flags;
        EXPECT_EQ(finish.isEnabled(), c.finishEnabled) << c.flags;
    }

    sheet.postMessage(ui::kMsgSetWizButtons, 0, ui::kWizbNext);
    sheet.postMessage(ui::kMsgSetDefId, ui::kIdWizNext);
    sheet.postMessage(ui::kMsgSetWizButtons, 0, ui::kWizbFinish);
    sheet.postMessage(ui::kMsgSetDefId, ui::kIdWizFinish);
    EXPECT_EQ(sheet.wizardButtons(), static_cast<unsigned>(ui::kWizbDisabledFinish))
        << "posted, not yet delivered";
    ui::processEvents();
    EXPECT_EQ(sheet.wizardButtons(), ui::kWizbFinish);
    EXPECT_EQ(sheet.defaultButton(), ui::kIdWizFinish);

    sheet.pressButton(ui::kIdWizFinish);
    EXPECT_EQ(sheet.result(), ui::kIdWizFinish);
}

TEST_F(WizardSheetTest, RefusedFinishKeepsTheWizardAndHelpGoesToThePage) {
    StepPage a(1, log);
    a.finish = false;
    bool helped = false;
    a.onCommand(ui::kIdHelp, [&] { helped = true; });
    ui::WizardSheet sheet("Import", nullptr);
    sheet.setHasHelp(true);
    sheet.addPage(&a);
    driver.onNextDialog([&](ui::Dialog& d) {
        auto& wizard = static_cast<ui::WizardSheet&>(d);
        wizard.setWizardButtons(ui::kWizbFinish);
        wizard.pressButton(ui::kIdWizFinish);
        EXPECT_FALSE(wizard.isEnded());
        wizard.pressButton(ui::kIdHelpButton);
        wizard.pressButton(ui::IDCANCEL);
        return -1;
    });
    EXPECT_EQ(sheet.doModal(), ui::IDCANCEL);
    EXPECT_TRUE(helped);
}

TEST_F(WizardSheetTest, HeaderShowsPictureAndResizingKeepsButtonsAtTheCorner) {
    StepPage a(1, log);
    ui::WizardSheet sheet("Import", nullptr);
    std::vector<std::uint32_t> pixels(24 * 24, 0x00FF0000);
    sheet.setHeaderBitmap(gfx::Image::fromRgb32(24, 24, pixels));
    sheet.addPage(&a);
    ASSERT_TRUE(sheet.create());
    const gfx::Rect header = sheet.headerRect();
    gfx::Image shot = sheet.grab();
    // White header, the picture at its right, vertically centred.
    EXPECT_EQ(shot.pixel(header.left + 4, header.top + 2), gfx::rgb(255, 255, 255));
    const int pictureX = header.right - 8 - 12;
    const int pictureY = header.top + header.height() / 2;
    EXPECT_EQ(shot.pixel(pictureX, pictureY), gfx::rgb(255, 0, 0));

    // The user may resize a wizard (its pages follow), unlike a dialog of fixed layout.
    for (const ui::Window* window : std::initializer_list<const ui::Window*>{&sheet, &a}) {
        const QWidget* w = ui::widgetOf(window);
        ASSERT_NE(w, nullptr);
        EXPECT_NE(w->minimumSize(), w->maximumSize());
    }

    const gfx::Rect cancel = sheet.control(ui::IDCANCEL).rect();
    const gfx::Rect line = sheet.control(ui::kIdHeaderLine).rect();
    const gfx::Rect before = sheet.clientRect();
    sheet.moveWindow(gfx::Rect{0, 0, before.width() + 100, before.height() + 40});
    ui::processEvents();
    const gfx::Rect after = sheet.clientRect();
    const int dx = after.width() - before.width(), dy = after.height() - before.height();
    ASSERT_GT(dx, 0);
    EXPECT_EQ(sheet.control(ui::IDCANCEL).rect(),
              (gfx::Rect{cancel.left + dx, cancel.top + dy, cancel.right + dx, cancel.bottom + dy}));
    EXPECT_EQ(sheet.control(ui::kIdHeaderLine).rect().width(), line.width() + dx);
}

TEST_F(WizardSheetTest, KeysStartOnThePageAndEnterPressesNextOrFinish) {
    StepPage a(1, log), b(2, log);
    a.moveTo = &b;
    ui::WizardSheet sheet("Import", nullptr);
    sheet.addPage(&a);
    sheet.addPage(&b);
    sheet.setWizardButtons(ui::kWizbNext);
    driver.onNextDialog([&](ui::Dialog& d) {
        auto& wizard = static_cast<ui::WizardSheet&>(d);
        ui::InputDriver input;
        // Typing reaches the first page's first control, not a button of the sheet.
        input.typeText(d, "ab");
        EXPECT_EQ(a.control(1001).text(), "ab");
        // Enter is the default button, Next: the second page shows, the wizard runs on (also
        // when no button is marked as the default: a wizard has no OK to end it).
        wizard.setDefaultButton(0);
        input.keyDown(d, ui::vk::kReturn);
        EXPECT_EQ(wizard.activeIndex(), 1);
        EXPECT_FALSE(wizard.isEnded());
        // The new page's control has the keys again.
        input.typeText(d, "c");
        EXPECT_EQ(b.control(1002).text(), "c");
        // On the last page Finish replaces Next and becomes what Enter presses, also when the
        // focus was on Next.
        wizard.control(ui::kIdWizNext).setFocus();
        wizard.setWizardButtons(ui::kWizbBack | ui::kWizbNext | ui::kWizbFinish);
        EXPECT_EQ(wizard.defaultButton(), ui::kIdWizFinish);
        EXPECT_FALSE(wizard.control(ui::IDCANCEL).hasFocus());
        input.keyDown(d, ui::vk::kReturn);
        EXPECT_TRUE(wizard.isEnded());
        return -1;
    });
    EXPECT_EQ(sheet.doModal(), ui::kIdWizFinish);
    EXPECT_EQ(log, (Log{"1:setActive", "1:next", "2:setActive", "2:finish"}));
}

TEST_F(WizardSheetTest, AWizardWithoutACaptionIsTitledByItsActivePage) {
    StepPage a(1, log), b(2, log);
    b.setTitle("Second Step");
    ui::WizardSheet untitled("", nullptr);
    untitled.addPage(&a);
    untitled.addPage(&b);
    ASSERT_TRUE(untitled.create());
    EXPECT_EQ(untitled.text(), "Wizard");
    untitled.setWizardButtons(ui::kWizbNext);
    untitled.pressButton(ui::kIdWizNext);
    EXPECT_EQ(untitled.text(), "Second Step");

    // A caption of the wizard's own, given or set later, stays.
    StepPage c(3, log), d(4, log);
    d.setTitle("Second Step");
    ui::WizardSheet titled("Import", nullptr);
    titled.addPage(&c);
    titled.addPage(&d);
    ASSERT_TRUE(titled.create());
    EXPECT_EQ(titled.text(), "Import");
    titled.setText("Update");
    titled.setWizardButtons(ui::kWizbNext);
    titled.pressButton(ui::kIdWizNext);
    EXPECT_EQ(titled.text(), "Update");
}

namespace {

// A page with a pick-only drop-down list and an editable drop-down.
class ComboPage : public StepPage {
public:
    ComboPage(int id, Log& log)
        : StepPage(id, log,
                   {{1100, ui::ControlKind::ComboBox, "", 7, 7, 100, 60,
                     ui::style::kComboDropDownList | ui::style::kTabStop},
                    {1101, ui::ControlKind::ComboBox, "", 7, 27, 100, 60,
                     ui::style::kComboDropDown | ui::style::kTabStop}}) {}
};

}  // namespace

TEST_F(WizardSheetTest, EnterOnADropDownPressesNextAndChoosesInAnOpenList) {
    // The first page hides the control that has the keys as Next leaves it: the keys must not
    // fall through to Cancel, whether the page stays or the drop-down list of the next page
    // comes.
    StepPage a(1, log), c(3, log);
    ComboPage b(2, log);
    a.hideOnNext = 1001;
    a.next = -1;
    b.moveTo = &c;
    ui::WizardSheet sheet("Import", nullptr);
    sheet.addPage(&a);
    sheet.addPage(&b);
    sheet.addPage(&c);
    sheet.setWizardButtons(ui::kWizbNext);
    driver.onNextDialog([&](ui::Dialog& d) {
        auto& wizard = static_cast<ui::WizardSheet&>(d);
        ui::InputDriver input;
        input.keyDown(d, ui::vk::kReturn);
        EXPECT_EQ(wizard.activeIndex(), 0);
        EXPECT_FALSE(wizard.control(ui::IDCANCEL).hasFocus());
        a.moveTo = &b;
        input.keyDown(d, ui::vk::kReturn);
        EXPECT_EQ(wizard.activeIndex(), 1);
        ui::ComboBox list(b.control(1100));
        EXPECT_TRUE(list.hasFocus());
        EXPECT_FALSE(wizard.control(ui::IDCANCEL).hasFocus());
        list.addString("Deposition");
        list.addString("Hearing");
        list.setCurSel(0);
        // While the list is open Enter only chooses the item and closes the list.
        list.showDropDown(true);
        EXPECT_TRUE(list.isDroppedDown());
        input.keyDown(d, ui::vk::kDown);
        input.keyDown(d, ui::vk::kReturn);
        EXPECT_FALSE(list.isDroppedDown());
        EXPECT_EQ(list.curSel(), 1);
        EXPECT_EQ(wizard.activeIndex(), 1);
        // On the closed list, and on the editable drop-down, Enter presses Next.
        for (const int id : {1100, 1101}) {
            wizard.setActivePage(&b);
            b.control(id).setFocus();
            input.keyDown(d, ui::vk::kReturn);
            EXPECT_FALSE(wizard.isEnded()) << id;
            EXPECT_EQ(wizard.activeIndex(), 2) << id;
        }
        return -1;
    });
    EXPECT_EQ(sheet.doModal(), -1);
    EXPECT_EQ(log, (Log{"1:setActive", "1:next", "1:next", "2:setActive", "2:next", "3:setActive", "2:setActive",
                        "2:next", "3:setActive"}));
}

namespace {

// A page that refuses to open after it has set the wizard up for itself, as a page that reads a
// file when it opens does: its button word and default button posted, a button of the wizard
// shown, Next's text changed, the keys given to its own field. It may first send the wizard on
// to another page.
class RefusingPage : public StepPage {
public:
    RefusingPage(int id, Log& log) : StepPage(id, log) {}
    int viewButton = 0;
    ui::WizardPage* sendTo = nullptr;

protected:
    bool onSetActive() override {
        StepPage::onSetActive();
        ui::WizardSheet* sheet = wizard();
        sheet->postMessage(ui::kMsgSetWizButtons, 0, ui::kWizbBack | ui::kWizbFinish);
        sheet->postMessage(ui::kMsgSetDefId, ui::kIdWizFinish);
        sheet->control(viewButton).show();
        sheet->control(ui::kIdWizNext).setText("&Read >");
        control(1000 + templateId()).setFocus();
        if (sendTo != nullptr) sheet->setActivePage(sendTo);
        return false;
    }
};

// A page that hears the wizard put its buttons back.
class StayingPage : public StepPage {
public:
    using StepPage::StepPage;
    std::vector<unsigned> putBack;

protected:
    void onMoveRefused(unsigned buttons) override { putBack.push_back(buttons); }
};

}  // namespace

// A page that refuses to open leaves the wizard on the page it was to leave, showing what it
// showed before Back or Next was pressed: the button word and Enter's button (also against the
// refusing page's words still on their way), the wizard's own buttons and texts, the keys on the
// field that had them; the page that stays hears it with the word. Whether the wizard moves by the
// page's answer or the page makes the other page active itself, forward or back. A page that
// sends the wizard on to a third page before it refuses leaves the wizard there, as that page set
// it up.
TEST_F(WizardSheetTest, APageThatRefusesToOpenLeavesTheWizardAsItWas) {
    StayingPage a(1, log), c(3, log), d(4, log);
    RefusingPage b(2, log);
    ui::WizardSheet sheet("Import", nullptr);
    for (ui::WizardPage* page : std::initializer_list<ui::WizardPage*>{&a, &b, &c, &d}) sheet.addPage(page);
    constexpr int kView = 1019;
    b.viewButton = kView;
    driver.onNextDialog([&](ui::Dialog& dialog) {
        auto& wizard = static_cast<ui::WizardSheet&>(dialog);
        ui::ControlRow view{kView, ui::ControlKind::Button, "&View", 0, 0, 0, 0, ui::style::kHidden};
        ui::createControl(wizard, view, gfx::Rect{0, 0, 60, 20});
        ui::InputDriver input;
        // The keys are where they were: what is typed reaches that field.
        const auto keysOn = [&](ui::WizardPage& page) {
            const std::string before = page.control(1000 + page.templateId()).text();
            input.typeText(dialog, "x");
            return page.control(1000 + page.templateId()).text() == before + "x";
        };
        const auto expectAsBefore = [&](StayingPage& page, unsigned word) {
            ui::processEvents();
            EXPECT_EQ(wizard.activePage(), &page);
            EXPECT_EQ(wizard.wizardButtons(), word);
            EXPECT_EQ(wizard.defaultButton(), ui::kIdWizNext);
            EXPECT_FALSE(wizard.control(kView).isVisible());
            EXPECT_EQ(wizard.control(ui::kIdWizNext).text(), "&Next >");
            EXPECT_TRUE(keysOn(page));
            ASSERT_FALSE(page.putBack.empty());
            EXPECT_EQ(page.putBack.back(), word);
        };
        wizard.setWizardButtons(ui::kWizbNext);
        a.next = 0;
        wizard.pressButton(ui::kIdWizNext);
        {
            SCOPED_TRACE("Next, the sheet moving");
            expectAsBefore(a, ui::kWizbNext);
        }
        a.moveTo = &b;
        wizard.pressButton(ui::kIdWizNext);
        {
            SCOPED_TRACE("Next, the page moving");
            expectAsBefore(a, ui::kWizbNext);
        }
        wizard.setActivePage(&c);
        wizard.setWizardButtons(ui::kWizbBack | ui::kWizbNext);
        c.control(1003).setFocus();
        wizard.pressButton(ui::kIdWizBack);
        {
            SCOPED_TRACE("Back");
            expectAsBefore(c, ui::kWizbBack | ui::kWizbNext);
        }
        // Sent on to the fourth page before refusing: the wizard stands there, as the refusing
        // page left it, and no page hears of a refusal.
        b.sendTo = &d;
        wizard.pressButton(ui::kIdWizBack);
        ui::processEvents();
        EXPECT_EQ(wizard.activePage(), &d);
        EXPECT_EQ(wizard.wizardButtons(), ui::kWizbBack | ui::kWizbFinish);
        EXPECT_TRUE(d.putBack.empty());
        EXPECT_EQ(c.putBack.size(), 1u);
        return -1;
    });
    sheet.doModal();
}
