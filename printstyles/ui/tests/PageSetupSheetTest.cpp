/*
 * These tests drive whole page-setup sheets the way a user would and check what comes out: tabs
 * and titles, fired events, stored values, placement, help topics and window order. The usual path
 * is to make a sheet with the fixture, show it, press buttons or tabs through a driver, then
 * inspect the recorder's events or the settings store. The notifier test at the end stands apart
 * and checks a use count directly.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/ui/frame/Desktop.h"
#include "platform/ui/sheet/SheetTestDriver.h"
#include "platform/ui/window/InputDriver.h"
#include "platform/ui/window/WindowActivation.h"
#include "printstyles/tests/TestStore.h"
#include "printstyles/ui/SetupPages.h"
#include "printstyles/ui/tests/SheetFixture.h"
#include "shell/kit/frame/HelpFile.h"
#include "shell/kit/help/HtmlHelp.h"

namespace ui = plat::ui;
using namespace pagesetuptest;
using testsupport::SectionStore;
using testsupport::StoredValue;

namespace {

// Separates a missing value from a stored one: an absent name gives nullopt, so comparing the
// result with a StoredValue fails instead of matching some default.
std::optional<StoredValue> Stored(const char* section, const char* name) {
    auto value = SectionStore(section).value(name);
    if (!value) return std::nullopt;
    return testsupport::decode(*value);
}

class PageSetupSheetTest : public PageSetupTest {};

// Every kind: its pages in order, its title, and what a first Apply does (the transcript-like
// kinds count their Page page as modified once shown; image and document sheets do not).
TEST_F(PageSetupSheetTest, SheetsByDataTypeHaveTheirPagesTitlesAndCategory) {
    // One row per data type. The last field says whether Apply, pressed without editing anything,
    // is expected to fire an event.
    struct Case {
        int dataType;
        int contentType;
        std::vector<std::string> tabs;
        std::string title;
        int category;
        bool firstApplyFires;
    };
    const std::vector<Case> cases = {
        {1,
         0,
         {"Page", "Border", "Text", "Numbering", "Advanced"},
         "Page Setup - Full-sized Transcript",
         14100,
         true},
        {2,
         0,
         {"Page", "Border", "Text", "Numbering", "Condensed", "Advanced"},
         "Page Setup - Condensed Transcript",
         14200,
         true},
        {3, 0, {"Page", "Border", "Word Index", "Numbering"}, "Page Setup - Word Index", 14300, true},
        {6, 0, {"Page", "Border"}, "Page Setup - Errata", 14500, true},
        {7, 0, {"Page", "Border"}, "Page Setup - Cover Page", 14600, true},
        {25, 0, {"Page", "Border"}, "Page Setup - Witness certificate", 16000, true},
        {14, 0, {"Page", "Border", "Numbering"}, "Page Setup - Full-sized ", 14100, false},
        {15, 0, {"Page", "Border", "Numbering", "Condensed"}, "Page Setup - Condensed ", 14200, true},
        {16, 1, {"Page", "Border", "Numbering"}, "Page Setup - Full-sized Document", 14100, false},
        {17, 1, {"Page", "Border", "Numbering", "Condensed"}, "Page Setup - Condensed Document", 14200, true},
    };
    for (const Case& c : cases) {
        // Adds the data type to failure messages, since all the rows share the same expectations.
        SCOPED_TRACE(c.dataType);
        EXPECT_EQ(PageSetupCategory(c.dataType), c.category);
        // A new recorder for each row, so the count of one event below cannot include events of an
        // earlier row.
        Recorder recorder(nullptr);
        auto sheet = MakeSheet(c.dataType, false, true, c.contentType);
        ASSERT_TRUE(sheet->Show(nullptr, false));
        ui::SheetDriver driver(*sheet);
        EXPECT_EQ(driver.tabTitles(), c.tabs);
        EXPECT_EQ(sheet->text(), c.title);
        // The condensed image and document sheets count as modified once their Condensed page
        // has been shown.
        if (c.dataType == 15 || c.dataType == 17) driver.clickTab(3);
        driver.press(ui::kIdApplyNow);
        // For the rows that expect no event the check ends here; going on would index into an
        // empty list.
        if (!c.firstApplyFires) {
            EXPECT_TRUE(recorder.events.empty());
            continue;
        }
        ASSERT_EQ(recorder.events.size(), 1u);
        EXPECT_EQ(recorder.events[0].category, c.category);
        EXPECT_EQ(recorder.events[0].code, 13);
        EXPECT_EQ(recorder.events[0].theme, theme);
    }
}

TEST_F(PageSetupSheetTest, EventFlagsCarryPreviewAndHeaderFooterSaving) {
    Recorder recorder(nullptr);
    auto sheet = MakeSheet(setupkind::kWitness, /*preview*/ true, /*fixedHdrFtr*/ false);
    ASSERT_TRUE(sheet->Show(nullptr, false));
    ui::SheetDriver driver(*sheet);
    driver.press(ui::kIdApplyNow);
    // Cancelling after an Apply fires a second event, with code 22 where the Apply had 13. Both
    // are expected to carry the same six flags.
    driver.press(ui::IDCANCEL);
    ASSERT_EQ(recorder.events.size(), 2u);
    const std::array<std::uint8_t, 6> applied{0, 0, 1, 0, 0, 1};
    EXPECT_EQ(recorder.events[0].flags, applied);
    EXPECT_EQ(recorder.events[1].code, 22);
    EXPECT_EQ(recorder.events[1].flags, applied);

    // For contrast, a sheet made with the fixture's default preview and header/footer arguments.
    // Its Apply is expected to leave all six flags at 0.
    Recorder second(nullptr);
    auto fixed = MakeSheet(setupkind::kFullSize);
    ASSERT_TRUE(fixed->Show(nullptr, false));
    ui::SheetDriver(*fixed).press(ui::kIdApplyNow);
    ASSERT_EQ(second.events.size(), 1u);
    EXPECT_EQ(second.events[0].flags, (std::array<std::uint8_t, 6>{0, 0, 0, 0, 0, 0}));
}

TEST_F(PageSetupSheetTest, FreshImageSheetAppliesNothingAndOKOnlyHides) {
    Recorder recorder(nullptr);
    // Remembered before the sheet opens, to show at the end that Apply and OK on an untouched
    // sheet left the setup as it was.
    const int left = FullSize().m_nLeftMargin;
    auto sheet = MakeSheet(setupkind::kImageFull);
    ASSERT_TRUE(sheet->Show(nullptr, false));
    ui::SheetDriver driver(*sheet);
    driver.press(ui::kIdApplyNow);
    driver.press(ui::IDOK);
    EXPECT_TRUE(recorder.events.empty());
    // OK hides the window but does not destroy it, so the two checks belong together: no longer
    // visible, still created.
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_TRUE(sheet->isCreated());
    EXPECT_EQ(FullSize().m_nLeftMargin, left);
    // A later Show brings the same window and pages back.
    CPageSetupPage* page = sheet->PagePage();
    ASSERT_TRUE(sheet->Show(nullptr, false));
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_TRUE(ui::isActiveWindow(*sheet));
    EXPECT_FALSE(ui::hasOwnTaskbarEntry(*sheet));  // a window of its owner
    // The same pointer as before shows that the second Show reused the page object and did not
    // build another.
    EXPECT_EQ(sheet->PagePage(), page);
}

TEST_F(PageSetupSheetTest, TwoModifiedPagesWriteBothAndFireOnceAfterTheSecond) {
    // This recorder is given the setup, so each event also holds the margin and border values as
    // they stood when it fired.
    Recorder recorder(&FullSize());
    // The left border starts at 0 so that a single click on its box has to turn it into 1.
    FullSize().m_nExternalBorder = 1;
    FullSize().m_nBorderLeft = 0;
    auto sheet = MakeSheet(setupkind::kFullSize);
    ASSERT_TRUE(sheet->Show(nullptr, false));
    ui::SheetDriver driver(*sheet);
    TypeInto(*sheet->PagePage(), 6729, "2.5");
    driver.clickTab(1);
    sheet->BorderPage()->control(6873).click();
    driver.press(ui::kIdApplyNow);
    // One event for two modified pages. It must already show both edits, 2500 from the typed "2.5"
    // and 1 from the border box, which proves that it fired after the second page was written.
    ASSERT_EQ(recorder.events.size(), 1u);
    EXPECT_EQ(recorder.events[0].code, 13);
    EXPECT_EQ(recorder.events[0].leftMargin, 2500);
    EXPECT_EQ(recorder.events[0].borderLeft, 1);
    EXPECT_FALSE(sheet->isApplyEnabled());
    // The theme manager saved the setups on the event.
    EXPECT_EQ(Stored("TranscriptPrintSetup", "LeftMargin"), StoredValue(2500));
    EXPECT_EQ(Stored("TranscriptPrintSetup", "BorderLeft"), StoredValue(1));
}

TEST_F(PageSetupSheetTest, AChangedMarginSurvivesAReloadOfTheStore) {
    {
        // The inner block ends the sheet's life before the theme manager is destroyed below, so no
        // page is left working with a setup of the old manager.
        auto sheet = MakeSheet(setupkind::kCondensed);
        ASSERT_TRUE(sheet->Show(nullptr, false));
        TypeInto(*sheet->PagePage(), 6731, "0.75");
        ui::SheetDriver(*sheet).press(ui::IDOK);
        EXPECT_FALSE(sheet->isVisible());
    }
    CThemeManager::DestroyThemeMgr(false);
    // The fixture's manager and theme pointers belong to the destroyed manager and must be fetched
    // again before Condensed() is used. The reloaded margin is 750, from the typed "0.75" in
    // thousandths of an inch.
    manager = CThemeManager::GetThemeMgr(0);
    theme = manager->GetNoTheme();
    EXPECT_EQ(Condensed().m_nTopMargin, 750);
}

TEST_F(PageSetupSheetTest, CancelAfterApplyFiresOneCancelPerShownPageAndSavesPlacementAndPage) {
    Recorder recorder(nullptr);
    auto sheet = MakeSheet(setupkind::kFullSize);
    ASSERT_TRUE(sheet->Show(nullptr, false));
    ui::SheetDriver driver(*sheet);
    driver.clickTab(2);
    driver.press(ui::kIdApplyNow);
    ASSERT_EQ(recorder.events.size(), 1u);
    // Clears the section between Apply and Cancel, so that whatever is found in it afterwards was
    // written by the Cancel.
    SectionStore("Page Setup Full-Sized A").DeleteSection();
    driver.press(ui::IDCANCEL);
    ASSERT_EQ(recorder.events.size(), 3u);  // the Page and Text pages were shown
    // Index 0 is the Apply event, so the loop starts at 1 and covers the two cancels.
    for (std::size_t i = 1; i < 3; ++i) {
        EXPECT_EQ(recorder.events[i].code, 22);
        EXPECT_EQ(recorder.events[i].category, 14100);
        EXPECT_EQ(recorder.events[i].flags[5], 1);
    }
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_EQ(Stored("Page Setup Full-Sized A", "LastType"), StoredValue(1));
    // Pages are stored by their index from 0, so 2 is the Text page clicked above.
    EXPECT_EQ(Stored("Page Setup Full-Sized A", "FsPage"), StoredValue(2));
    auto right = Stored("Page Setup Full-Sized A", "NormalRight");
    ASSERT_TRUE(right.has_value());
    // A right edge of 0 would make the saved placement useless, because a sheet ignores such a
    // placement when it opens.
    EXPECT_NE(std::get<int>(*right), 0);
}

TEST_F(PageSetupSheetTest, RememberedPagesFollowTheKindAndSection) {
    // Leaves a sheet of the given kind on a given page and cancels it, which is what stores the
    // page.
    auto cancelOn = [this](int dataType, int page) {
        auto sheet = MakeSheet(dataType);
        EXPECT_TRUE(sheet->Show(nullptr, false));
        ui::SheetDriver driver(*sheet);
        driver.clickTab(page);
        driver.press(ui::IDCANCEL);
    };
    // Opens a new sheet of the kind and reports which page it starts on.
    auto startOf = [this](int dataType) {
        auto sheet = MakeSheet(dataType);
        EXPECT_TRUE(sheet->Show(nullptr, false));
        return sheet->activeIndex();
    };
    cancelOn(setupkind::kFullSize, 3);
    EXPECT_EQ(startOf(setupkind::kFullSize), 3);
    cancelOn(setupkind::kWordIndex, 2);
    EXPECT_EQ(Stored("Page Setup Full-Sized A", "WIPage"), StoredValue(2));
    // The full-sized sheet was left on page 3, yet it starts on 0: its remembered page counts only
    // while "LastType" still names its own kind.
    EXPECT_EQ(startOf(setupkind::kFullSize), 0);  // "LastType" is the word index's now
    cancelOn(setupkind::kCoverPage, 1);
    EXPECT_EQ(Stored("Page Setup Full-Sized A", "CoverPage"), StoredValue(1));
    EXPECT_EQ(startOf(setupkind::kCoverPage), 1);
    // The condensed kinds keep their own section.
    cancelOn(setupkind::kCondensed, 4);
    EXPECT_EQ(Stored("Page Setup Condensed A", "ConPage"), StoredValue(4));
    EXPECT_EQ(Stored("Page Setup Condensed A", "LastType"), StoredValue(2));
    // Still 7, the cover page, because cancelling the condensed sheet wrote its "LastType" to the
    // other section.
    EXPECT_EQ(Stored("Page Setup Full-Sized A", "LastType"), StoredValue(7));
    EXPECT_EQ(startOf(setupkind::kCondensed), 4);
}

TEST_F(PageSetupSheetTest, PlacementIsRestoredOnlyWithARightAndBottomEdge) {
    SectionStore section("Page Setup Full-Sized A");
    section.WriteInt("ShowCmd", 1);
    section.WriteInt("NormalLeft", 40);
    section.WriteInt("NormalTop", 30);
    // Everything but the right edge is usable, so this value alone must cause the placement to be
    // ignored. Afterwards just this value changes, and a left edge of 40 shows that the placement
    // was restored.
    section.WriteInt("NormalRight", 0);
    section.WriteInt("NormalBottom", 700);
    auto ignored = MakeSheet(setupkind::kErrata);
    ASSERT_TRUE(ignored->Show(nullptr, false));
    EXPECT_NE(ignored->windowRect().left, 40);
    section.WriteInt("NormalRight", 640);
    auto restored = MakeSheet(setupkind::kErrata);
    ASSERT_TRUE(restored->Show(nullptr, false));
    EXPECT_EQ(restored->windowRect().left, 40);
}

TEST_F(PageSetupSheetTest, CaptionHelpOpensTheActivePagesTopic) {
    const std::filesystem::path help = std::filesystem::temp_directory_path() / "pagesetup-help.htm";
    std::ofstream(help) << "help";
    SetHelpFilePath(help.string());
    std::vector<std::string> opened;
    // Replaces the opening of help on the desktop with a function that collects the targets, so
    // the topics can be compared and nothing is launched.
    SetDesktopOpener([&opened](const std::string& target) {
        opened.push_back(target);
        return 0ul;
    });
    auto sheet = MakeSheet(setupkind::kCondensed);
    ASSERT_TRUE(sheet->Show(nullptr, false));
    ui::SheetDriver driver(*sheet);
    driver.pressContextHelp();
    driver.clickTab(4);
    driver.pressContextHelp();
    // The help key where the focus is, on a control of the active page.
    driver.clickTab(2);
    sheet->TextPage()->control(6919).setFocus();
    ui::InputDriver keys;
    keys.keyDown(*sheet->TextPage(), 0x70);
    // The opener holds a reference to the local vector, so it is removed before the assertions,
    // which may leave the test early.
    SetDesktopOpener({});
    ASSERT_EQ(opened.size(), 3u);
    EXPECT_NE(opened[0].find("4004"), std::string::npos) << opened[0];
    EXPECT_NE(opened[1].find("4000"), std::string::npos) << opened[1];
    // Topic 4005 is the Text page's choice for a condensed setup; with a full-sized one it would
    // ask for 4020.
    EXPECT_NE(opened[2].find("4005"), std::string::npos) << opened[2];
}

// The sheet stands over the window it was opened from, as a window of its owner that the
// desktop keeps above it, not as a window of its own behind it; asked again, the open sheet
// comes to the front.
TEST_F(PageSetupSheetTest, TheSheetIsOwnedByItsFrameAndASecondShowBringsItForward) {
    ui::Window frame;
    ASSERT_TRUE(frame.create(ui::WindowKind::TopLevel, {100, 100, 700, 600}, "Frame"));
    frame.show();
    // Covers a transcript kind and a document kind. Each sheet is destroyed at the end of its
    // pass, while the frame that owns it lives on for the next.
    for (const int dataType : {setupkind::kFullSize, setupkind::kDocumentCondensed}) {
        auto sheet = MakeSheet(dataType, false, true, 0, &frame);
        ASSERT_TRUE(sheet->Show(&frame, false));
        EXPECT_FALSE(ui::hasOwnTaskbarEntry(*sheet)) << dataType;
        EXPECT_EQ(ui::desktopOwner(*sheet), &frame) << dataType;
        // The frame is brought forward; the second request brings the sheet back in front.
        ui::activateWindow(frame);
        EXPECT_FALSE(ui::isActiveWindow(*sheet));
        ASSERT_TRUE(sheet->Show(&frame, false));
        EXPECT_TRUE(ui::isActiveWindow(*sheet)) << dataType;
        EXPECT_EQ(ui::desktopOwner(*sheet), &frame) << dataType;
    }
}

// A sheet opened from a modal window (the print preview's Page Setup) belongs to it, so the
// modal run leaves it the keys: Escape cancels it, on each of its pages, and the modal window
// stays.
TEST_F(PageSetupSheetTest, EscapeCancelsASheetOpenedFromAModalWindowOnEveryPage) {
    ui::DialogTemplate preview;
    preview.caption = "Print Preview";
    preview.width = 300;
    preview.height = 200;
    preview.controls = {{ui::IDCANCEL, ui::ControlKind::Button, "Close", 7, 180, 50, 14, 0}};
    // A window that keeps the input from every other window, as a modal run does.
    ui::Dialog modal(preview, nullptr);
    modal.setKeepsInput(true);
    ASSERT_TRUE(modal.createModeless());
    for (const int dataType : {setupkind::kCondensed, setupkind::kDocumentCondensed}) {
        auto sheet = MakeSheet(dataType, true, true, 0, &modal);
        // Indexes 0 to 3 exist on both kinds, as the condensed document sheet has four pages. The
        // same sheet object is shown again after each cancel, so reopening is exercised too.
        for (int index = 0; index < 4; ++index) {
            ASSERT_TRUE(sheet->Show(&modal, false));
            ui::SheetDriver(*sheet).clickTab(index);
            ui::InputDriver keys;
            // 0x1B is the Escape key. It is sent to the sheet, and the modal window has a cancel
            // button of its own, so the check that it stays visible shows that the key went no
            // further.
            keys.keyDown(*sheet, 0x1B);
            EXPECT_FALSE(sheet->isVisible()) << dataType << " page " << index;
            EXPECT_TRUE(modal.isVisible());
        }
    }
}

TEST(PageSetupNotifierTest, CountsItsUsersAndGoesAtZero) {
    // The count is shared by the whole process, so this test relies on no other user holding the
    // notifier when it starts.
    EXPECT_EQ(CurrentPageSetupNotifier(), nullptr);
    CPageSetupNotifier* first = AcquirePageSetupNotifier();
    EXPECT_EQ(AcquirePageSetupNotifier(), first);
    EXPECT_TRUE(first->IsProduced(16000, 13));
    EXPECT_TRUE(first->IsProduced(14400, 22));
    EXPECT_STREQ(first->GetRegistryName(), "PageSetupNotifier");
    ReleasePageSetupNotifier();
    // Two acquires need two releases: after the first the same object is still current, and after
    // the second it is gone.
    EXPECT_EQ(CurrentPageSetupNotifier(), first);
    ReleasePageSetupNotifier();
    EXPECT_EQ(CurrentPageSetupNotifier(), nullptr);
    ReleasePageSetupNotifier();  // a release at zero is harmless
    EXPECT_EQ(CurrentPageSetupNotifier(), nullptr);
}

}  // namespace
