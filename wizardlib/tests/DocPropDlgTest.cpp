/*
 * Drives the document and pleading property dialogs as a user would and checks what they show and
 * what they leave in their result members. make() builds a dialog from fixed texts, the test
 * registers a callback with the driver, and DoModal() then runs that callback inside the open
 * dialog, so the registration has to come first. Where a callback clicks a closing button itself
 * it returns -1; otherwise it returns IDCANCEL to have the dialog closed. Message box answers are
 * queued the same way, before the dialog runs.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/Color.h"
#include "platform/ui/Application.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/controls/ComboBox.h"
#include "platform/ui/controls/ControlHooks.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "platform/ui/sheet/PropertySheet.h"
#include "shell/kit/frame/HelpFile.h"
#include "shell/kit/help/HtmlHelp.h"
#include "wizardlib/dialogs/DocPropDlg.h"
#include "wizardlib/tests/DialogTestDoubles.h"

namespace ui = plat::ui;
namespace mb = plat::msgbox;

namespace {

// The tests look controls up by number, so these ids must stay equal to the ones the dialogs give
// their controls.
constexpr int kTitle = 4031, kType = 4032, kAuthor = 4033, kRecipient = 4034, kBatesStart = 4035;
constexpr int kBatesEnd = 4036, kDateCheck = 4037, kOcr = 4038, kDate = 4039, kClose = 4063, kGroups = 4064;

class DocPropDlgTest : public ::testing::Test {
protected:
    void SetUp() override { ui::ensureApplication(); }

    // The dialog class is a template parameter so that the pleading dialog is built from the same
    // arguments. The 77 is the id the groups double reports back later. Cache and controller come
    // in as plain pointers and stay the test's property, so declare them before the dialog to have
    // them outlive it.
    template <typename Dialog = CDocPropDlg>
    std::unique_ptr<Dialog> make(int ocr, bool ocrKnown, bool readOnly, bool ocrChangeable,
                                 const OleDateTime& date = OleDateTime::FromFields(2014, 3, 5, 0, 0, 0),
                                 ICharacterCache* cache = nullptr, ICharacterCtlr* controller = nullptr,
                                 bool registerNames = false) {
        return std::make_unique<Dialog>(77, 0, "Letter to counsel", "Letter", "Smith", "Jones", "B001",
                                        "B009", date, ocr, ocrKnown, types, empty, empty, readOnly,
                                        ocrChangeable, groups, cache, controller, registerNames, nullptr);
    }
    ui::TestDriver driver;
    std::vector<std::string> types{"Memo", "Letter"};
    std::vector<std::string> empty;
    // Shared with the dialog, so the calls recorded during DoModal() can still be read after it
    // returns. A test may replace it before make().
    std::shared_ptr<GroupsDouble> groups = std::make_shared<GroupsDouble>(true);
};

}  // namespace

TEST_F(DocPropDlgTest, UnknownOcrIsCheckedAndDisabledAndReportedAsOne) {
    // The OCR value passed is 0 but marked as unknown. The box then shows ticked and locked even
    // though OCR may be changed, and OK reports 1 instead of the 0 that went in.
    auto dlg = make(0, false, false, true);
    driver.onNextDialog([](ui::Dialog& d) {
        EXPECT_EQ(d.item<ui::Button>(kOcr).checked(), 1);
        EXPECT_FALSE(d.control(kOcr).isEnabled());
        EXPECT_EQ(d.itemText(kTitle), "Letter to counsel");
        EXPECT_EQ(d.item<ui::ComboBox>(kType).count(), 2);
        EXPECT_TRUE(d.control(kDate).isEnabled());
        d.control(ui::IDOK).click();
        return -1;
    });
    EXPECT_EQ(dlg->DoModal(), ui::IDOK);
    EXPECT_EQ(dlg->m_ocr, 1);
    EXPECT_EQ(dlg->m_title, "Letter to counsel");
    EXPECT_EQ(dlg->m_batesEnd, "B009");
    EXPECT_EQ(dlg->m_hasDate, 1);
    EXPECT_EQ(dlg->m_date, OleDateTime::FromFields(2014, 3, 5, 0, 0, 0));
}

TEST_F(DocPropDlgTest, RemovingOcrAsksOnceAnsweredYes) {
    auto dlg = make(1, true, false, true);
    // The answers are used in the order they are queued: No for the first question, Yes for the
    // second. Four clicks then give off and back on, off, on, off, with just two questions,
    // because a Yes is remembered for the rest of the dialog.
    driver.answerNextMessageBox(ui::IDNO);
    driver.answerNextMessageBox(ui::IDYES);
    driver.onNextDialog([](ui::Dialog& d) {
        ui::Control ocr = d.control(kOcr);
        EXPECT_TRUE(ocr.isEnabled());
        ocr.click();  // off: asked, No puts it back
        EXPECT_EQ(d.item<ui::Button>(kOcr).checked(), 1);
        ocr.click();  // off: asked, Yes
        EXPECT_EQ(d.item<ui::Button>(kOcr).checked(), 0);
        ocr.click();  // on and off again: not asked
        ocr.click();
        d.control(ui::IDOK).click();
        return -1;
    });
    EXPECT_EQ(dlg->DoModal(), ui::IDOK);
    ASSERT_EQ(driver.messageBoxes().size(), 2u);
    // rfind with position 0 matches at the start of the text or not at all, so this is a test for
    // the beginning of the message.
    EXPECT_EQ(driver.messageBoxes()[0].text.rfind("Removing OCR will remove the document text", 0), 0u);
    EXPECT_EQ(driver.messageBoxes()[0].buttons(), mb::MB_YESNO);
    // The second of the Yes and No buttons is the default, so pressing Enter keeps the document
    // text.
    EXPECT_NE(driver.messageBoxes()[0].flags & ui::MB_DEFBUTTON2, 0u);
    EXPECT_EQ(driver.messageBoxes()[0].icon(), mb::MB_ICONQUESTION);
    EXPECT_EQ(dlg->m_ocr, 0);
}

TEST_F(DocPropDlgTest, ReadOnlyShowsOnlyCloseAndGroups) {
    // OCR is passed as known and changeable here, yet its box must be disabled: read-only wins
    // over both.
    auto dlg = make(1, true, true, true);
    driver.onNextDialog([&](ui::Dialog& d) {
        EXPECT_EQ(d.text(), "Document Properties (Read-Only)");
        for (const int id :
             {kTitle, kType, kAuthor, kRecipient, kBatesStart, kBatesEnd, kDateCheck, kDate, kOcr})
            EXPECT_FALSE(d.control(id).isEnabled()) << id;
        EXPECT_FALSE(d.control(ui::IDOK).isVisible());
        EXPECT_FALSE(d.control(ui::IDCANCEL).isVisible());
        EXPECT_TRUE(d.control(kClose).isVisible());
        EXPECT_TRUE(d.control(kClose).isEnabled());
        EXPECT_TRUE(d.control(kGroups).isVisible());
        EXPECT_TRUE(d.control(kGroups).isEnabled());
        // Groups stays usable in read-only mode and leaves the dialog open, so Close can be
        // clicked after it.
        d.control(kGroups).click();
        d.control(kClose).click();
        return -1;
    });
    // Close ends the dialog as Cancel does, so a caller that acts on IDOK takes nothing over from
    // a read-only document.
    EXPECT_EQ(dlg->DoModal(), ui::IDCANCEL);
    ASSERT_EQ(groups->calls.size(), 1u);
    // The groups dialog gets kind 12 for a document, the id given to make() and the document
    // title. The pleading test below expects kind 19.
    EXPECT_EQ(groups->calls[0], std::make_tuple(12, 77, std::string("Letter to counsel")));
}

TEST_F(DocPropDlgTest, NoGroupsFunctionOrNoGroupsKeepsTheButtonHidden) {
    for (const bool available : {false, true}) {
        // The pass with false has a groups object that reports itself unavailable; the pass with
        // true has no object at all. Both must hide the button.
        groups = available ? nullptr : std::make_shared<GroupsDouble>(false);
        auto dlg = make(1, true, false, true);
        driver.onNextDialog([](ui::Dialog& d) {
            EXPECT_FALSE(d.control(kGroups).isVisible());
            return ui::IDCANCEL;
        });
        dlg->DoModal();
    }
}

TEST_F(DocPropDlgTest, InvalidDateLeavesThePickerOffUntilChecked) {
    // An invalid date stands for a document without one: the date box opens unticked and the
    // picker is off. The picker then follows the box in both directions.
    auto dlg = make(1, true, false, true, OleDateTime(0.0, OleDateTime::invalid));
    driver.onNextDialog([](ui::Dialog& d) {
        EXPECT_EQ(d.item<ui::Button>(kDateCheck).checked(), 0);
        EXPECT_FALSE(d.control(kDate).isEnabled());
        d.control(kDateCheck).click();
        EXPECT_TRUE(d.control(kDate).isEnabled());
        d.control(kDateCheck).click();
        EXPECT_FALSE(d.control(kDate).isEnabled());
        return ui::IDCANCEL;
    });
    dlg->DoModal();
}

TEST_F(DocPropDlgTest, EmptyTitleKeepsTheDialogAndLongTextsAreCut) {
    auto dlg = make(1, true, false, true);
    driver.onNextDialog([](ui::Dialog& d) {
        d.setItemText(kTitle, "");
        // OK with an empty title shows a message and must not end the dialog, so the rest of the
        // callback works on the same open dialog.
        d.control(ui::IDOK).click();
        EXPECT_FALSE(d.isEnded());
        for (const int id : {kTitle, kType, kAuthor, kRecipient, kBatesStart, kBatesEnd}) {
            // Empties the field first, so the length limit is measured from zero and not from the
            // text already there.
            d.setItemText(id, "");
            // Sends 256 characters as typed input against a limit of 255, so one of them must be
            // dropped in each field.
            d.control(id).typeText(std::string(256, 'x'));
            EXPECT_EQ(d.itemText(id).size(), 255u) << id;
        }
        d.control(ui::IDOK).click();
        return -1;
    });
    EXPECT_EQ(dlg->DoModal(), ui::IDOK);
    ASSERT_FALSE(driver.messageBoxes().empty());
    // The message for the empty title is the first in the driver's list, because that OK came
    // before the long texts.
    EXPECT_EQ(driver.messageBoxes()[0].text, "Title is a required field");
    EXPECT_EQ(driver.messageBoxes()[0].buttons(), mb::MB_OK);
    EXPECT_EQ(dlg->m_title.size(), 255u);
}

TEST_F(DocPropDlgTest, NamesFromTheCacheAndRegisteredOnOK) {
    // Both objects are declared before the dialog that points to them and so are destroyed after
    // it.
    CacheDouble cache;
    ControllerDouble controller;
    auto dlg =
        make(1, true, false, true, OleDateTime::FromFields(2014, 3, 5, 0, 0, 0), &cache, &controller, true);
    driver.onNextDialog([](ui::Dialog& d) {
        ui::ComboBox author = d.item<ui::ComboBox>(kAuthor);
        ui::ComboBox recipient = d.item<ui::ComboBox>(kRecipient);
        // The author box sorted without case; the recipient box in the same (sorted) order.
        std::vector<std::string> names;
        for (int i = 0; i < author.count(); ++i) names.push_back(author.itemText(i));
        // The four cache lists merge into five names. Ignoring case puts mary between Carl and
        // Zeta; a plain comparison of characters would put it last.
        EXPECT_EQ(names, (std::vector<std::string>{"Adams", "Bob", "Carl", "mary", "Zeta"}));
        // The number mapped to a name in the cache travels with it as item data through the sort,
        // so Adams, now first, still has 5.
        EXPECT_EQ(author.itemData(0), 5);
        EXPECT_EQ(recipient.count(), 5);
        EXPECT_EQ(recipient.itemText(4), "Zeta");
        // The two names cover both ways of splitting. With a comma the last name comes first;
        // without one the last word is the last name and the rest is the first name, so Mary Ann
        // Jones gives "Mary Ann" and "Jones".
        d.setItemText(kAuthor, "Smith, John");
        d.setItemText(kRecipient, "Mary Ann Jones");
        d.control(ui::IDOK).click();
        return -1;
    });
    EXPECT_EQ(dlg->DoModal(), ui::IDOK);
    ASSERT_EQ(controller.added.size(), 2u);
    EXPECT_EQ(controller.added[0], std::make_tuple(std::string("John"), std::string("Smith"), true, true));
    EXPECT_EQ(controller.added[1],
              std::make_tuple(std::string("Mary Ann"), std::string("Jones"), true, true));
    EXPECT_EQ(dlg->m_author, "Smith, John");
    EXPECT_FALSE(cache.lines.empty());
}

TEST_F(DocPropDlgTest, PleadingDialogTakesTheBatesRowAndItsOwnTopicAndType) {
    const std::filesystem::path help = std::filesystem::temp_directory_path() / "wizard-help.htm";
    std::ofstream(help) << "<html></html>";
    SetHelpFilePath(help.string());
    std::vector<std::string> opened;
    // Collects the help addresses in a local list instead of opening them on the desktop.
    SetDesktopOpener([&](const std::string& url) {
        opened.push_back(url);
        return 0ul;
    });

    plat::gfx::Rect docDate, docOcr, bates;
    {
        // The document dialog is measured first. Its positions are the reference for how far the
        // pleading dialog moves its rows, and its help request gives the first entry in opened.
        auto doc = make(1, true, false, true);
        driver.onNextDialog([&](ui::Dialog& d) {
            docDate = d.control(kDateCheck).rect();
            docOcr = d.control(kOcr).rect();
            bates = d.control(kBatesStart).rect();
            EXPECT_TRUE(ui::hasContextHelpButton(d));
            static_cast<CDocPropDlg&>(d).OnSysCommand(0xF180, 0);
            return ui::IDCANCEL;
        });
        doc->DoModal();
    }
    auto dlg = make<CPleadingPropDlg>(1, true, false, true);
    driver.onNextDialog([&](ui::Dialog& d) {
        EXPECT_EQ(d.text(), "Pleading Properties");
        for (const int id : {kBatesStart, kBatesEnd, 4040, 4041})
            EXPECT_FALSE(d.control(id).isVisible()) << id;
        const plat::gfx::Rect date = d.control(kDateCheck).rect();
        const int shift = docDate.top - date.top;
        // The rows below the hidden Bates row move up by exactly one row, which is the distance
        // between the recipient row and the Bates row in the document dialog.
        EXPECT_EQ(shift, bates.top - d.control(kRecipient).rect().top);
        EXPECT_EQ(d.control(kOcr).rect().top, docOcr.top - shift);
        // In pixels: the check box is drawn in its new place, and the old OCR row is empty.
        plat::gfx::Image shot = d.grab();
        // Takes a pixel near the lower left corner as the background colour, so the counts below
        // hold only while no control is drawn there.
        const plat::gfx::Color background = shot.pixel(2, shot.height() - 2);
        int drawn = 0, left = 0;
        // Both counts run over the columns of the OCR box. drawn covers the rows the date box has
        // moved to and left covers the old OCR rows: some painted pixels are needed in the first,
        // none may remain in the second.
        for (int x = docOcr.left; x < docOcr.right; ++x) {
            for (int y = date.top; y < date.bottom; ++y) drawn += shot.pixel(x, y) != background;
            for (int y = docOcr.top; y < docOcr.bottom; ++y) left += shot.pixel(x, y) != background;
        }
        EXPECT_GT(drawn, 20);
        EXPECT_EQ(left, 0);
        d.control(kGroups).click();
        d.routeCommand(ui::kIdHelp);
        return ui::IDCANCEL;
    });
    dlg->DoModal();
    ASSERT_EQ(groups->calls.size(), 1u);
    EXPECT_EQ(std::get<0>(groups->calls[0]), 19);
    // One address comes from each dialog: topic 3010 from the document dialog, 3011 from the
    // pleading dialog.
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_NE(opened[0].find("#cshid=3010"), std::string::npos) << opened[0];
    EXPECT_NE(opened[1].find("#cshid=3011"), std::string::npos) << opened[1];
    // The opener holds a reference to the local list opened, so it must be replaced before the
    // test returns. The help path is emptied too, as it would otherwise carry over into later
    // tests.
    SetDesktopOpener({});
    SetHelpFilePath("");
}

TEST_F(DocPropDlgTest, ResizingStretchesTheFieldsAndSplitsTheBatesRow) {
    auto dlg = make(1, true, false, true);
    driver.onNextDialog([](ui::Dialog& d) {
        const plat::gfx::Rect title = d.control(kTitle).rect(), start = d.control(kBatesStart).rect();
        const plat::gfx::Rect end = d.control(kBatesEnd).rect(), through = d.control(4041).rect();
        const plat::gfx::Rect ok = d.control(ui::IDOK).rect();
        const plat::gfx::Rect before = d.clientRect();
        const plat::gfx::Rect frame = d.windowRect();
        d.moveWindow(plat::gfx::Rect{frame.left, frame.top, frame.right + 100, frame.bottom + 40});
        // Lets the resize take effect before any control position is read.
        ui::processEvents();
        const int dx = d.clientRect().width() - before.width(),
                  dy = d.clientRect().height() - before.height();
        EXPECT_EQ(dx, 100);
        EXPECT_EQ(d.control(kTitle).rect().right, title.right + dx);
        // The two Bates fields share the extra width. With dx = 100 the start field grows by 50,
        // while the end field moves by 50 on its left and 100 on its right, so it grows by 50 too.
        // The control between them moves by 50 and keeps its place in the gap.
        EXPECT_EQ(d.control(kBatesStart).rect().right, start.right + dx / 2);
        EXPECT_EQ(d.control(kBatesEnd).rect().left, end.left + dx / 2);
        EXPECT_EQ(d.control(kBatesEnd).rect().right, end.right + dx);
        EXPECT_EQ(d.control(4041).rect().left, through.left + dx / 2);
        // The button keeps its distance to the lower right corner: it moves by the full dx and dy.
        EXPECT_EQ(d.control(ui::IDOK).rect().top, ok.top + dy);
        EXPECT_EQ(d.control(ui::IDOK).rect().left, ok.left + dx);
        return ui::IDCANCEL;
    });
    dlg->DoModal();
}
