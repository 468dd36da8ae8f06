/*
 * Tests how CTZWizardPage and CTZWizardSheet work together, using a page and a sheet that write
 * their callbacks into one shared log. A test adds pages to a sheet, creates it, presses buttons
 * or calls the page's Enable functions, then compares the log, the active index and the button
 * states. A page's button changes are delivered to the sheet later, so ui::processEvents() stands
 * between such a call and the check of its effect. A page change happens within pressButton itself
 * and can be checked at once.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Application.h"
#include "platform/ui/Resources.h"
#include "platform/ui/TestDriver.h"
#include "wizardlib/framework/TZWizard.h"

namespace ui = plat::ui;
using Log = std::vector<std::string>;

namespace {

// A page that logs its hooks as "501:nextEntry" and the like, and whose answers to the sheet a
// test can change.
class StepPage : public CTZWizardPage {
public:
    StepPage(unsigned id, Log& log) : CTZWizardPage(id, true), m_log(log) {
        const int textId = static_cast<int>(id) * 10;
        // Page 504 is built once per table case and 501 to 503 once per test, so the template is
        // added only when the lookup finds none. Its single edit control gets ten times the page
        // id, for example 5010 on page 501.
        if (!ui::res::findDialog(static_cast<int>(id))) {
            ui::DialogTemplate t;
            t.caption = "Import Wizard";
            t.width = 317;
            t.height = 143;
            t.controls = {{textId, ui::ControlKind::Edit, "", 7, 7, 100, 12}};
            ui::res::addDialog(static_cast<int>(id), t);
        }
        setHeaderTitle("Step " + std::to_string(id));
    }
    // Answers returned by CanLeaveForward and OnBackEntry; a test sets one to false to make the
    // page refuse.
    bool leaveForward = true;
    bool backEntry = true;
    bool OnNextEntry() override {
        m_log.push_back(name() + ":nextEntry");
        return true;
    }
    bool OnBackEntry() override {
        m_log.push_back(name() + ":backEntry");
        return backEntry;
    }
    // Writes nothing to the log, so a refused Next can be recognised by a log that stays empty.
    bool CanLeaveForward() override { return leaveForward; }
    void SetupButtons() override {
        // Page 501 is the first one in these sheets, so it alone turns Back off.
        EnableBack(GetTemplateId() != 501);
        EnableNext(true);
    }
    void DoHelp() override { m_log.push_back(name() + ":help"); }
    void ResetLayout() override {
        m_log.push_back(name() + ":resetLayout");
        CTZWizardPage::ResetLayout();
    }
    std::string name() const { return std::to_string(GetTemplateId()); }

private:
    Log& m_log;
};

// A sheet whose page order a test can override. Each question is logged as "ask:501>" for forward
// or "ask:503<" for back; a null answer leaves the choice to the sheet's own order.
class RedirectingSheet : public CTZWizardSheet {
public:
    RedirectingSheet(bool contextHelp, Log& log) : CTZWizardSheet(nullptr, contextHelp), m_log(log) {}
    // Keyed by the page being left and the direction, true meaning forward. The shared pointers
    // keep the target pages alive as long as the entry exists.
    std::map<std::pair<unsigned, bool>, std::shared_ptr<CTZWizardPage>> redirects;
    std::shared_ptr<CTZWizardPage> GetNextPage(unsigned id, bool forward) override {
        m_log.push_back("ask:" + std::to_string(id) + (forward ? ">" : "<"));
        const auto it = redirects.find({id, forward});
        return it == redirects.end() ? nullptr : it->second;
    }

private:
    Log& m_log;
};

class TZWizardTest : public ::testing::Test {
protected:
    // GoogleTest constructs the fixture's members before it calls SetUp, so the StepPage
    // constructors run ahead of this call.
    void SetUp() override { ui::ensureApplication(); }
    // Must stay declared before the pages: they hold a reference to it, and members are destroyed
    // in reverse order, so the log outlives them.
    Log log;
    ui::TestDriver driver;
    std::shared_ptr<StepPage> first = std::make_shared<StepPage>(501, log);
    std::shared_ptr<StepPage> second = std::make_shared<StepPage>(502, log);
    std::shared_ptr<StepPage> third = std::make_shared<StepPage>(503, log);
};

}  // namespace

TEST_F(TZWizardTest, EnableCallsSetTheButtonWordAndTheDefaultButton) {
    struct Case {
        const char* calls;  // b/B back off/on, n/N next, f/F finish
        unsigned flags;
        int defaultButton;
    };
    // The order of calls matters. "FN" ends with Next alone, because enabling Next drops Finish,
    // while "NF" keeps both bits and makes Finish the default. "Bn" shows that Next stays the
    // default button even when it is disabled.
    const Case cases[] = {
        {"f", PSWIZB_DISABLEDFINISH, ui::kIdWizFinish},
        {"FN", PSWIZB_NEXT, ui::kIdWizNext},
        {"NF", PSWIZB_NEXT | PSWIZB_FINISH, ui::kIdWizFinish},
        {"fF", PSWIZB_FINISH, ui::kIdWizFinish},
        {"Bn", PSWIZB_BACK, ui::kIdWizNext},
        {"BNb", PSWIZB_NEXT, ui::kIdWizNext},
    };
    for (const Case& c : cases) {
        // Sheet and page are new for each case, so no button state carries over. The page lives on
        // the stack and the sheet gets a plain pointer, so the sheet must not delete it.
        RedirectingSheet sheet(false, log);
        StepPage page(504, log);
        sheet.addPage(&page);
        ASSERT_TRUE(sheet.create());
        ui::processEvents();
        page.EnableBack(false);  // the page's own SetupButtons set Back and Next: start from 0
        page.EnableNext(false);
        ui::processEvents();
        EXPECT_EQ(page.GetButtonFlags(), 0u);
        for (const char* k = c.calls; *k; ++k) {
            switch (*k) {
                case 'b':
                    page.EnableBack(false);
                    break;
                case 'B':
                    page.EnableBack(true);
                    break;
                case 'n':
                    page.EnableNext(false);
                    break;
                case 'N':
                    page.EnableNext(true);
                    break;
                case 'f':
                    page.EnableFinish(false);
                    break;
                case 'F':
                    page.EnableFinish(true);
                    break;
            }
        }
        ui::processEvents();
        // The page's own word and the one the sheet received are compared separately, so a change
        // that is stored but not delivered also fails.
        EXPECT_EQ(page.GetButtonFlags(), c.flags) << c.calls;
        EXPECT_EQ(sheet.wizardButtons(), c.flags) << c.calls;
        EXPECT_EQ(sheet.defaultButton(), c.defaultButton) << c.calls;
    }
}

TEST_F(TZWizardTest, CallsInOneHandlerEndInTheLastCallsState) {
    RedirectingSheet sheet(false, log);
    sheet.addPage(first.get());
    ASSERT_TRUE(sheet.create());
    ui::processEvents();
    // The three calls go from NEXT to NEXT | FINISH to NEXT | DISABLEDFINISH. The number 4242 only
    // ties this handler to the routeCommand call below.
    first->onCommand(4242, [&] {
        first->EnableNext(true);
        first->EnableFinish(true);
        first->EnableFinish(false);
        // Nothing has reached the sheet while the handler runs.
        EXPECT_TRUE(sheet.control(ui::kIdWizNext).isVisible());
    });
    first->routeCommand(4242);
    ui::processEvents();
    EXPECT_EQ(sheet.wizardButtons(), PSWIZB_NEXT | PSWIZB_DISABLEDFINISH);
    // Finish, even disabled, takes the place of Next, so Next is hidden although its bit is still
    // set in the word.
    EXPECT_FALSE(sheet.control(ui::kIdWizNext).isVisible());
    EXPECT_TRUE(sheet.control(ui::kIdWizFinish).isVisible());
    EXPECT_FALSE(sheet.control(ui::kIdWizFinish).isEnabled());
    EXPECT_EQ(sheet.defaultButton(), ui::kIdWizFinish);
}

TEST_F(TZWizardTest, RedirectionAndEnteringBackwards) {
    RedirectingSheet sheet(false, log);
    sheet.addPage(first.get());
    sheet.addPage(second.get());
    sheet.addPage(third.get());
    // Next on 501 skips 502 and lands on 503, which has index 2; Back on 503 returns straight to
    // 501.
    sheet.redirects[{501, true}] = third;
    sheet.redirects[{503, false}] = first;
    ASSERT_TRUE(sheet.create());
    ui::processEvents();
    EXPECT_FALSE(sheet.control(ui::kIdWizBack).isEnabled()) << "the first page offers no Back";

    log.clear();
    sheet.pressButton(ui::kIdWizNext);
    EXPECT_EQ(sheet.activeIndex(), 2);
    // The exact log also proves the order: the sheet asks for a redirection first, then the target
    // page is entered. Page 502 must not appear.
    EXPECT_EQ(log, (Log{"ask:501>", "503:nextEntry"}));
    ui::processEvents();
    EXPECT_TRUE(sheet.control(ui::kIdWizBack).isEnabled());

    // Back, redirected to the first page: it is entered backwards, and the flag is cleared.
    log.clear();
    sheet.pressButton(ui::kIdWizBack);
    EXPECT_EQ(sheet.activeIndex(), 0);
    EXPECT_EQ(log, (Log{"ask:503<", "501:backEntry"}));
    EXPECT_FALSE(first->IsEnteredBackwards());

    // A page refusing its backward entry keeps its flag, and the sheet stays.
    sheet.setActivePage(2);
    // The redirection from 503 back to 501 still stands, so this Back asks the first page again
    // and now meets a refusal.
    first->backEntry = false;
    sheet.pressButton(ui::kIdWizBack);
    EXPECT_EQ(sheet.activeIndex(), 2);
    EXPECT_TRUE(first->IsEnteredBackwards());

    // Without a redirection the sheet order holds.
    sheet.redirects.clear();
    log.clear();
    sheet.pressButton(ui::kIdWizBack);
    EXPECT_EQ(sheet.activeIndex(), 1);
    // In sheet order, Back enters 502 through OnNextEntry; in this test OnBackEntry runs only for
    // a redirected Back.
    EXPECT_EQ(log, (Log{"ask:503<", "502:nextEntry"}));

    // A page that cannot be left forward stays, and the sheet is not asked.
    second->leaveForward = false;
    log.clear();
    sheet.pressButton(ui::kIdWizNext);
    EXPECT_EQ(sheet.activeIndex(), 1);
    EXPECT_TRUE(log.empty());

    // The help command reaches the page's DoHelp.
    sheet.pressButton(ui::kIdHelpButton);
    // The log is not cleared before the help button, so this exact match relies on the empty log
    // checked just above.
    EXPECT_EQ(log, (Log{"502:help"}));
}

TEST_F(TZWizardTest, RemoveAllPages) {
    {
        RedirectingSheet sheet(false, log);
        sheet.addPage(first.get());
        ASSERT_TRUE(sheet.create());
        log.clear();
        // With false the call leaves the page in place and does not reset it; with true it resets
        // the layout and empties the sheet.
        sheet.RemoveAllPages(false);
        EXPECT_EQ(sheet.pageCount(), 1);
        EXPECT_TRUE(log.empty());
        sheet.RemoveAllPages(true);
        EXPECT_EQ(sheet.pageCount(), 0);
        EXPECT_EQ(log, (Log{"501:resetLayout"}));
    }
    // This sheet is never created, so ReplacePages has to work on pages that were only added.
    RedirectingSheet sheet(false, log);
    for (auto* p : {first.get(), second.get(), third.get()}) sheet.addPage(p);
    log.clear();
    std::list<std::string> names;
    sheet.ReplacePages(&names);
    EXPECT_EQ(sheet.pageCount(), 0);
    // The pages are reset from the last to the first.
    EXPECT_EQ(log, (Log{"503:resetLayout", "502:resetLayout", "501:resetLayout"}));
}

TEST_F(TZWizardTest, ButtonRowWithAndWithoutContextHelp) {
    for (const bool contextHelp : {false, true}) {
        RedirectingSheet sheet(contextHelp, log);
        sheet.addPage(first.get());
        ASSERT_TRUE(sheet.create());
        const plat::gfx::Rect help = sheet.control(ui::kIdHelpButton).rect();
        const plat::gfx::Rect back = sheet.control(ui::kIdWizBack).rect();
        const plat::gfx::Rect next = sheet.control(ui::kIdWizNext).rect();
        const plat::gfx::Rect cancel = sheet.control(ui::IDCANCEL).rect();
        // Finish and Next share one rectangle. From the right the row reads Cancel, a gap of 10,
        // Next, Back touching it, another gap of 10, then Help.
        EXPECT_EQ(sheet.control(ui::kIdWizFinish).rect(), next);
        EXPECT_EQ(next.right, cancel.left - 10);
        EXPECT_EQ(next.top, cancel.top);
        EXPECT_EQ(back.right, next.left);
        EXPECT_EQ(help.right, back.left - 10);
        EXPECT_EQ(help.width(), next.width());
        // Cancel stands where the framework's Help stood, at the right edge.
        EXPECT_GT(cancel.right, sheet.clientRect().width() - 20);
        // Help keeps its place in the row even when hidden, so the position checks above hold in
        // both rounds.
        EXPECT_EQ(sheet.control(ui::kIdHelpButton).isVisible(), !contextHelp);
        EXPECT_EQ(sheet.hasContextHelpButton(), contextHelp);
        EXPECT_EQ((sheet.GetHeaderFlags() & PSH_WIZARDCONTEXTHELP) != 0, contextHelp);
        EXPECT_EQ((sheet.GetHeaderFlags() & PSH_HASHELP) != 0, !contextHelp);
        // Masking and comparing with the same set requires all four bits; a test for non-zero
        // would pass with just one.
        EXPECT_EQ(sheet.GetHeaderFlags() & (PSH_WIZARD97 | PSH_HEADER | PSH_USEHBMHEADER | PSH_NOAPPLYNOW),
                  PSH_WIZARD97 | PSH_HEADER | PSH_USEHBMHEADER | PSH_NOAPPLYNOW);
        // Empties the sheet before the next round adds the same fixture page to a new one.
        sheet.RemoveAllPages(true);
    }
    const auto picture = ui::res::loadBitmap(IDB_WIZARD_HEADER);
    ASSERT_TRUE(picture.has_value());
    EXPECT_EQ(picture->width(), 24);
    EXPECT_EQ(first->GetPageFlags(), PSP_HASHELP | PSP_USETITLE);
}
