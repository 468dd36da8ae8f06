/*
 * Drives the two display-options pages inside a modal property sheet and checks what they show,
 * what Commit stores and which events it fires. The fixture supplies a settings key and a host
 * window. An action queued on the test driver clicks and types while doModal is blocking. The
 * pages belong to the test and outlive the sheet's modal run, so Commit is called once the sheet
 * has closed, and a consumer built beforehand collects the kinds of the option events.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controllers/core/OptionsController.h"
#include "display/pages/DisplayOptsPages.h"
#include "foundation/events/EventConsumer.h"
#include "platform/reg/Registry.h"
#include "platform/ui/Application.h"
#include "platform/ui/Controls.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/sheet/SheetTestDriver.h"

namespace ui = plat::ui;

namespace {

class RecordingConsumer : public CEventConsumer {
public:
    // Subscribes on construction, so the consumer has to exist before a page commits or it misses
    // the event.
    RecordingConsumer() { Subscribe(COptionsControllerEvent::kCategory, COptionsControllerEvent::kCode); }
    const char* GetRegistryName() override { return "RecordingConsumer"; }
    void OnEvent(CKvoEvent* event) override {
        // The cast gives null for an event of another type, which is then skipped.
        if (auto* options = dynamic_cast<COptionsControllerEvent*>(event)) kinds.push_back(options->m_nKind);
    }
    std::vector<int> kinds;
};

class DisplayOptsPagesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Set before a test touches the options controller or writes a setting, so that both work
        // under this key.
        SetKvoSettingsKey(kOrvikZevudezirSettingsKey);
        ui::ensureApplication();
        ASSERT_TRUE(host.create(ui::WindowKind::TopLevel, plat::gfx::Rect{0, 0, 300, 200}, "Host"));
    }
    void TearDown() override {
        // Keeps options held in memory by the controller from carrying over into the next test.
        RqxDestroyOptionsController();
        SetKvoSettingsKey("");
    }
    // Runs an options sheet holding the page; the action drives it.
    int RunSheet(ui::PropertyPage& page, const std::function<void(ui::SheetDriver&)>& act) {
        ui::TestDriver driver;
        // The handler must be queued before doModal, which does not return until the sheet is
        // closed. The action has to close the sheet itself, as the tests do by pressing IDOK last.
        driver.onNextDialog([&](ui::Dialog& d) {
            ui::SheetDriver sheet(static_cast<ui::PropertySheet&>(d));
            act(sheet);
            return -1;
        });
        ui::PropertySheet sheet("Options", &host);
        sheet.addPage(&page);
        return sheet.doModal();
    }
    // Empties the box first, since typed characters would otherwise join the number already there.
    static void Type(ui::Control box, const std::string& text) {
        box.setText("");
        box.typeText(text);
    }

    ui::Window host;
};

}  // namespace

TEST_F(DisplayOptsPagesTest, LinesBoxIsForcedIntoRangeAndFollowsThePreview) {
    RecordingConsumer consumer;
    CWordIndexDisplayOptsPage page;
    const int result = RunSheet(page, [](ui::SheetDriver& sheet) {
        // Preview off (the default): the radios, the label and the box are disabled.
        for (int id : {25218, 25219, 25220, 25150}) EXPECT_FALSE(sheet.activeControl(id).isEnabled()) << id;
        EXPECT_EQ(sheet.activeControl(25150).text(), "2");

        sheet.activeControl(25212).click();  // preview on, QA pair: the box stays off
        EXPECT_TRUE(sheet.activeControl(25218).isEnabled());
        EXPECT_FALSE(sheet.activeControl(25150).isEnabled());
        sheet.activeControl(25219).click();  // lines above and below
        EXPECT_TRUE(sheet.activeControl(25150).isEnabled());

        // Clicking the radio that is already chosen is enough to run AfterClick. The empty text
        // parses as 0 and so ends at the minimum of 1, just like a typed "0".
        const struct {
            const char* typed;
            int radio;
            const char* shown;
        } cases[] = {{"0", 25219, "1"}, {"25", 25219, "10"}, {"7", 25219, "7"}, {"", 25219, "1"}};
        for (const auto& c : cases) {
            Type(sheet.activeControl(25150), c.typed);
            sheet.activeControl(c.radio).click();
            EXPECT_EQ(sheet.activeControl(25150).text(), c.shown) << c.typed;
        }
        // The clamp must also run on the click that turns preview off, or the disabled box would
        // go on showing 25.
        Type(sheet.activeControl(25150), "25");
        sheet.activeControl(25212).click();  // preview off: the box is disabled whatever the radio
        EXPECT_EQ(sheet.activeControl(25150).text(), "10");
        EXPECT_FALSE(sheet.activeControl(25150).isEnabled());
        EXPECT_EQ(ui::Button(sheet.activeControl(25219)).checked(), 1);
        sheet.activeControl(25212).click();
        EXPECT_TRUE(sheet.activeControl(25150).isEnabled());
        sheet.activeControl(25215).click();  // "Documents" off
        sheet.press(ui::IDOK);
    });
    EXPECT_EQ(result, ui::IDOK);
    page.Commit();
    const CWordIndexDisplayOptions& stored = *RqxGetOptionsController()->GetWordIndexDisplayOptions();
    EXPECT_TRUE(stored.m_bShowPreview);
    EXPECT_FALSE(stored.m_bPreviewByQA);
    // The 10 went from the box into m_nNumLines in the saving exchange, and from there into the
    // stored options in Commit.
    EXPECT_EQ(stored.m_nNumLines, 10);
    EXPECT_FALSE(stored.m_bDocumentWIDisplay);
    EXPECT_TRUE(stored.m_bTranscriptWIDisplay);
    // Several options changed, yet one Commit is expected to fire a single event. Its kind is 7
    // for the word-index options; the transcript options give 8 in the last test.
    EXPECT_EQ(consumer.kinds, std::vector<int>{7});
}

TEST_F(DisplayOptsPagesTest, ConfirmingWithoutAChangeWritesAndFiresNothing) {
    RecordingConsumer consumer;
    CTranscriptDisplayOptsPage transcript;
    CWordIndexDisplayOptsPage wordIndex;
    ui::TestDriver driver;
    driver.onNextDialog([](ui::Dialog& d) {
        ui::SheetDriver sheet(static_cast<ui::PropertySheet&>(d));
        EXPECT_EQ(sheet.tabTitles(), (std::vector<std::string>{"Transcript", "Word Index"}));
        // Switches to the word-index page, so that this page too is shown and confirmed without an
        // edit.
        sheet.clickTab(1);
        sheet.press(ui::IDOK);
        return -1;
    });
    ui::PropertySheet sheet("Options", &host);
    sheet.addPage(&transcript);
    sheet.addPage(&wordIndex);
    ASSERT_EQ(sheet.doModal(), ui::IDOK);
    transcript.Commit();
    wordIndex.Commit();
    EXPECT_TRUE(consumer.kinds.empty());
    // Nothing was written.
    for (const char* section : {"TranscriptDisplay", "WordIndex"}) {
        plat::reg::Key key;
        plat::reg::Key::root(plat::reg::Hive::CurrentUser)
            .open(std::string(kOrvikZevudezirSettingsKey) + "\\Settings\\" + section, plat::reg::kRead, key);
        if (!key.isOpen()) continue;  // no section: nothing written
        std::uint32_t type = 0;
        std::uint32_t size = 0;
        // With no data buffer the query only tells whether the value exists. A section may be
        // present without it, so the test looks for the value itself and expects anything but
        // success.
        EXPECT_NE(key.queryValue(section == std::string("WordIndex") ? "NumLines" : "BoldMode", &type,
                                 nullptr, &size),
                  plat::reg::kSuccess)
            << section;
    }
}

TEST_F(DisplayOptsPagesTest, TranscriptPageShowsOneBoldingRadioAndCommitsTheChange) {
    // Must come before the page is built, because its constructor copies the options. Mode 7 is
    // shown as mode 3, which is radio 25205.
    CTranscriptDisplayOptions().WriteInt("BoldMode", 7);  // a mode the page has no radio for
    RecordingConsumer consumer;
    CTranscriptDisplayOptsPage page;
    std::vector<int> helpTopics;
    SetDisplayOptionsHelpOpener([&](int topic) { helpTopics.push_back(topic); });
    RunSheet(page, [&](ui::SheetDriver& sheet) {
        const int radios[] = {25204, 25205, 25206, 25207, 25208};
        for (int id : radios)
            EXPECT_EQ(ui::Button(sheet.activeControl(id)).checked(), id == 25205 ? 1 : 0) << id;
        EXPECT_EQ(sheet.activeControl(25205).text(), "Questions only");
        sheet.activeControl(25208).click();
        for (int id : radios)
            EXPECT_EQ(ui::Button(sheet.activeControl(id)).checked(), id == 25208 ? 1 : 0) << id;
        sheet.activeControl(25256).click();  // "Include citation" off
        sheet.activeControl(25209).click();  // timestamps on

        // The separators stretch with the page's width (the sheet sizes its pages).
        ui::PropertySheet& owner = *page.sheet();
        // The line's left end stays put and its right end follows the page, so a sheet 40 pixels
        // wider must give a line exactly 40 pixels longer.
        const int before = sheet.activeControl(25199).rect().width();
        const plat::gfx::Rect r = owner.windowRect();
        owner.moveWindow(plat::gfx::Rect{r.left, r.top, r.right + 40, r.bottom});
        EXPECT_EQ(sheet.activeControl(25199).rect().width(), before + 40);

        // Sends the help command straight to the page, whose handler passes kHelpTopic, 104, to
        // the opener set above.
        page.routeCommand(ui::kIdHelp);
        sheet.press(ui::IDOK);
    });
    // The opener holds helpTopics by reference, so it has to be removed before that vector goes
    // out of scope.
    SetDisplayOptionsHelpOpener(nullptr);
    EXPECT_EQ(helpTopics, std::vector<int>{104});
    page.Commit();
    const CTranscriptDisplayOptions& stored = *RqxGetOptionsController()->GetTranscriptDisplayOptions();
    EXPECT_EQ(stored.m_nBoldMode, 2);
    EXPECT_FALSE(stored.m_bIncludeCitation);
    EXPECT_TRUE(stored.m_bShowTimeStamps);
    EXPECT_TRUE(stored.m_bUseReporterSettings);
    EXPECT_EQ(consumer.kinds, std::vector<int>{8});
    // A separate object loaded from the settings shows that the mode was written out and not just
    // held by the controller.
    CTranscriptDisplayOptions reread;
    reread.Load();
    EXPECT_EQ(reread.m_nBoldMode, 2);
}
