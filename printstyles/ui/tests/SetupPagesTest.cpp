/*
 * Opens page setup sheets of different kinds and checks how their pages show a stored setup, react
 * to input and write it back. A test fills the setup objects, opens a sheet on one tab, works the
 * controls by id, presses Apply and then reads the same setup objects. Many cases store a value
 * that the page can't show as it stands, to pin down whether it is replaced, when that happens, or
 * whether it survives the commit. Opening another sheet replaces the previous one, while the
 * setups live on within the test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/sheet/SheetTestDriver.h"
#include "printstyles/ui/SetupPages.h"
#include "printstyles/ui/tests/SheetFixture.h"

namespace ui = plat::ui;
using namespace pagesetuptest;

namespace {

// Holds one sheet at a time. Each call of Open replaces the sheet and its driver, so page
// references from an earlier call must not be used afterwards.
class SetupPagesTest : public PageSetupTest {
protected:
    // Shows a sheet of the kind on the page with the tab index.
    CTxPageSetupSheet& Open(int dataType, int tab = 0, bool isSigned = false) {
        sheet = MakeSheet(dataType);
        EXPECT_TRUE(sheet->Show(nullptr, isSigned));
        driver = std::make_unique<ui::SheetDriver>(*sheet);
        // The index counts the tabs of this kind of sheet, not a fixed list of pages: Numbering is
        // tab 3 on a full-size sheet but tab 2 on an image sheet.
        driver->clickTab(tab);
        return *sheet;
    }
    // Pages write to the setup through this button, so tests check stored values only after it,
    // apart from values already corrected on opening.
    void Apply() { driver->press(ui::kIdApplyNow); }
    static std::string Text(ui::Dialog& page, int id) { return page.itemText(id); }
    static int Checked(ui::Dialog& page, int id) { return page.item<ui::Button>(id).checked(); }
    static bool Enabled(ui::Window& page, int id) { return page.control(id).isEnabled(); }
    static bool Visible(ui::Window& page, int id) { return page.control(id).isVisible(); }
    // Gives -1 when no entry is selected, which is how a stored value without an entry shows up.
    static int Selected(ui::Dialog& page, int id) { return page.item<ui::ListControl>(id).curSel(); }
    // Whether the page draws anything but its background where the control sits.
    static bool DrawnAt(ui::Window& page, const plat::gfx::Rect& r) {
        const plat::gfx::Image shot = page.grab();
        const auto background = shot.pixel(r.left, r.top);
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                if (shot.pixel(x, y) != background) return true;
        return false;
    }

    // Members are destroyed in reverse order, so the driver goes before the sheet it refers to.
    std::unique_ptr<CTxPageSetupSheet> sheet;
    std::unique_ptr<ui::SheetDriver> driver;
};

TEST_F(SetupPagesTest, MarginFieldsShowParseAndFollowThePresets) {
    CTxPS& s = FullSize();
    s.m_nLeftMargin = 1250;
    s.m_nRightMargin = 500;
    s.m_nTopMargin = 1000;
    s.m_nBottomMargin = 0;
    auto& page = *Open(setupkind::kFullSize).PagePage();
    EXPECT_EQ(Text(page, 6729), "1.25");
    EXPECT_EQ(Text(page, 6730), "0.5");
    EXPECT_EQ(Text(page, 6731), "1");
    EXPECT_EQ(Text(page, 6732), "0");
    EXPECT_EQ(Text(page, 6733), "Custom");

    // Choosing a preset overwrites the four margin fields at once.
    Pick(page, 6733, 3);  // "FAX"
    for (int id : {6729, 6730, 6731, 6732}) EXPECT_EQ(Text(page, id), "0.5") << id;
    EXPECT_EQ(Text(page, 6733), "FAX");

    // "Bound on left edge" but for the left margin, then 1.2505 typed there.
    TypeInto(page, 6730, "0.75");
    // With right at 0.75 and left still at 0.5 the margins match no preset, so the list falls back
    // to "Custom".
    EXPECT_EQ(Text(page, 6733), "Custom");
    // Presets are matched on the parsed number, not on the text: 1.2505 is cut to 1250, which
    // completes the preset. The text becomes "1.25" only when the page reloads after the commit.
    TypeInto(page, 6729, "1.2505");
    EXPECT_EQ(Text(page, 6733), "Bound on left edge");
    Apply();
    EXPECT_EQ(s.m_nLeftMargin, 1250);
    EXPECT_EQ(s.m_nRightMargin, 750);
    EXPECT_EQ(Text(page, 6729), "1.25");  // reloaded from the setup after the commit
    EXPECT_FALSE(sheet->isApplyEnabled());
}

TEST_F(SetupPagesTest, PagePageHeaderFooterAndCoverControlsByKind) {
    FullSize().m_nPrintHeaderFooter = 0;
    auto& page = *Open(setupkind::kFullSize).PagePage();
    EXPECT_FALSE(Visible(page, 7051));
    // The box is shown as checked although the setup holds 0, and it is hidden, so the user can't
    // clear it. The page counts as modified from the start, and Apply therefore stores 1.
    EXPECT_EQ(Checked(page, 7051), 1);
    EXPECT_FALSE(Visible(page, 7053));
    EXPECT_TRUE(Visible(page, 7070));
    EXPECT_FALSE(Enabled(page, 6912));  // full size: never on each condensed page
    EXPECT_TRUE(page.m_bModified);
    Apply();
    EXPECT_EQ(FullSize().m_nPrintHeaderFooter, 1);

    auto& condensed = *Open(setupkind::kCondensed).PagePage();
    EXPECT_TRUE(Enabled(condensed, 6912));

    auto& image = *Open(setupkind::kImageFull).PagePage();
    for (int id : {7051, 7053, 6767, 6766, 6768, 6912, 6879, 6880, 6965})
        EXPECT_FALSE(Visible(image, id)) << id;
    EXPECT_TRUE(Visible(image, 7070));
    // On image sheets the header and footer controls are hidden without any correction, so opening
    // the page leaves nothing to save.
    EXPECT_FALSE(image.m_bModified);

    auto& errata = *Open(setupkind::kErrata).PagePage();
    EXPECT_EQ(errata.dialogTemplate().height, 264);  // 1559, not 1548
    EXPECT_FALSE(Visible(errata, 6767));
    // The template is chosen from the kind alone, so it can be checked without opening a sheet.
    EXPECT_EQ(CPageSetupPage::TemplateFor(setupkind::kWitness), 1564);
    EXPECT_EQ(CPageSetupPage::TemplateFor(setupkind::kCoverPage), 1560);
}

TEST_F(SetupPagesTest, BorderEdgesKeepTheirStatesWhileDisabled) {
    CTxPS& s = FullSize();
    s.m_nExternalBorder = 2;
    s.m_nBorderTop = 1;
    s.m_nBorderLeft = 0;
    auto& page = *Open(setupkind::kFullSize, 1).BorderPage();
    EXPECT_TRUE(Enabled(page, 6875));
    // Without an external border the edge boxes are only disabled. Their checks stay and are still
    // written, so the stored top edge is 1 after Apply and comes back if a border is chosen again.
    Pick(page, 6745, 0);  // "<None>"
    for (int id : {6873, 6874, 6875, 6876, 6743}) EXPECT_FALSE(Enabled(page, id)) << id;
    EXPECT_EQ(Checked(page, 6875), 1);
    EXPECT_FALSE(Enabled(page, 6740));  // full-size transcript: no internal border
    Apply();
    EXPECT_EQ(s.m_nExternalBorder, 0);
    EXPECT_EQ(s.m_nBorderTop, 1);

    // The internal border depends on the kind: off for a full-size transcript, on for a word index
    // and for condensed images, with a hint text that names where it is drawn.
    auto& wordIndex = *Open(setupkind::kWordIndex, 1).BorderPage();
    EXPECT_TRUE(Enabled(wordIndex, 6740));
    EXPECT_EQ(Text(wordIndex, 6952),
              "The internal border is drawn between condensed pages and between word index columns.");
    auto& image = *Open(setupkind::kImageCondensed, 1).BorderPage();
    EXPECT_TRUE(Enabled(image, 6740));
    EXPECT_EQ(Text(image, 6952), "The internal border is drawn between condensed pages.");
}

TEST_F(SetupPagesTest, TextPageExpandAndQuestionAnswerBolding) {
    CTxPS& s = FullSize();
    // Expansion is stored in quarter points, which is also the list index: 4 shows "1.00 pt",
    // entry 1 is 0.25 and entry 15 is 3.75.
    s.m_nExpandBy = 4;
    s.m_nTextBold = 7;
    s.m_bUseSpacing = false;
    s.m_nDoubleSpacing = 1;
    auto& page = *Open(setupkind::kFullSize, 2).TextPage();
    EXPECT_EQ(Text(page, 6840), "1.00 pt");
    EXPECT_EQ(Checked(page, 6844), 1);
    EXPECT_EQ(page.item<ui::ListControl>(6840).itemText(1), "0.25 pts");
    EXPECT_EQ(page.item<ui::ListControl>(6840).itemText(15), "3.75 pts");
    EXPECT_EQ(Text(page, 6921), "Letters Q and A");
    EXPECT_FALSE(Enabled(page, 6948));
    // Clearing this box also resets the expansion to 0 and disables its list, so the stored 4 is
    // lost on Apply.
    page.control(6844).click();
    EXPECT_EQ(Text(page, 6840), "0");
    EXPECT_FALSE(Enabled(page, 6840));
    Pick(page, 6921, 0);  // "<none>"
    Apply();
    EXPECT_EQ(s.m_nExpandBy, 0);
    EXPECT_EQ(s.m_nTextBold, 3);
    EXPECT_EQ(s.m_nDoubleSpacing, 0);
    EXPECT_EQ(s.m_nFullPageHeight, 0);

    // A value without an entry shows none and is kept.
    s.m_nTextBold = 8;
    s.m_nExpandBy = -2;
    auto& again = *Open(setupkind::kFullSize, 2).TextPage();
    EXPECT_EQ(Selected(again, 6921), -1);
    // A negative expansion is set to 0 in the setup as soon as the page opens, before Apply. The
    // unlisted bold value 8 is left alone.
    EXPECT_EQ(s.m_nExpandBy, 0);
    // An unrelated change gives Apply something to commit, so that the 8 has to survive a write of
    // the page.
    again.control(6801).click();
    Apply();
    EXPECT_EQ(s.m_nTextBold, 8);
}

TEST_F(SetupPagesTest, NumberingPageKindsGroupsAndSizes) {
    CTxPS& s = FullSize();
    // A pitch of 0 is shown as 10, and Apply stores the 10.
    s.m_nLineNumberPitch = 0;
    s.m_nPageNumPos = 2;
    s.m_nPageNumInMargin = 1;
    s.m_nTimeStampMode = 0;
    auto& page = *Open(setupkind::kFullSize, 3).NumberingPage();
    EXPECT_EQ(Text(page, 6927), "10");
    EXPECT_EQ(Text(page, 6749), "In Margin");
    EXPECT_TRUE(Enabled(page, 6868));
    for (int id : {7109, 6807, 7110}) EXPECT_FALSE(Visible(page, id));
    // Position "<None>" is stored as -1. The list beside it is disabled but keeps its selection,
    // so the margin setting is written back as 1.
    Pick(page, 6748, 0);  // "<None>"
    EXPECT_FALSE(Enabled(page, 6749));
    EXPECT_EQ(Selected(page, 6749), 1);
    // The first entry turns time stamps off in two fields: the mode becomes -1 and the separate
    // switch 0.
    Pick(page, 6750, 0);
    Apply();
    EXPECT_EQ(s.m_nPageNumPos, -1);
    EXPECT_EQ(s.m_nPageNumInMargin, 1);
    EXPECT_EQ(s.m_nLineNumberPitch, 10);
    EXPECT_EQ(s.m_nTimeStampMode, -1);
    EXPECT_EQ(s.m_nTimeStampsOn, 0);

    auto& image = *Open(setupkind::kImageFull, 2).NumberingPage();
    EXPECT_EQ(image.item<ui::ListControl>(6749).itemText(0), "In Image");
    EXPECT_EQ(image.item<ui::ListControl>(6749).itemText(1), "In Margin");
    EXPECT_TRUE(Visible(image, 6749));
    for (int id : {6977, 6926, 6930, 6983, 6765, 6751}) EXPECT_FALSE(Visible(image, id)) << id;
    auto& condensedImage = *Open(setupkind::kImageCondensed, 2).NumberingPage();
    EXPECT_FALSE(Visible(condensedImage, 6749));
}

TEST_F(SetupPagesTest, CondensedPageLayoutsAndFullSizedChoices) {
    CTxPS& s = Condensed();
    // There is no layout of 3 columns by 2 rows. The page shows 3 by 3 in its place, counts as
    // modified at once, and Apply stores 3 rows.
    s.m_nTranscriptColumns = 3;
    s.m_nTranscriptRows = 2;
    s.m_nWhichCondensed = 0;
    s.m_nStartFullSized = 4;
    s.m_nPrintPitch = 11;
    auto& page = *Open(setupkind::kCondensed, 4).CondensedPage();
    EXPECT_EQ(Text(page, 6734), "3 columns x 3 rows (9 per page)");
    EXPECT_TRUE(page.m_bModified);
    // This choice replaces the page range: the start is stored as -1 and the end as 0, and the
    // stored start of 4 is dropped.
    page.control(6936).click();  // "All unnumbered pages"
    EXPECT_FALSE(Enabled(page, 6934));
    Pick(page, 6751, 0);  // order numbers: "<None>"
    Apply();
    EXPECT_EQ(s.m_nTranscriptColumns, 3);
    EXPECT_EQ(s.m_nTranscriptRows, 3);
    EXPECT_EQ(s.m_nStartFullSized, -1);
    EXPECT_EQ(s.m_nEndFullSized, 0);
    EXPECT_EQ(s.m_nPageOrderPos, -1);
    EXPECT_EQ(s.m_nCondensedPageNum, 0);
    EXPECT_EQ(s.m_nPrintPitch, 0);
    const std::vector<std::pair<int, int>> layouts = {{2, 1}, {2, 2}, {2, 4}, {2, 7},
                                                      {3, 4}, {4, 1}, {4, 4}, {5, 5}};
    // Index 0 is both the 2 by 1 layout and the answer for the unlisted 2 by 7 and 5 by 5, so a 0
    // does not prove that the layout was found.
    const std::vector<int> expected = {0, 1, 3, 0, 5, 6, 7, 0};
    for (std::size_t i = 0; i < layouts.size(); ++i)
        EXPECT_EQ(CCondensedPage::LayoutIndex(layouts[i].first, layouts[i].second), expected[i]) << i;
}

TEST_F(SetupPagesTest, CondensedImageSheetUsesTheCompactLayout) {
    Condensed().m_nWhichCondensed = 1;
    // The plain template's positions, for comparison.
    auto& plain = *Open(setupkind::kCondensed, 4).CondensedPage();
    // The rectangles are copied because the plain page goes away when the second sheet opens.
    const plat::gfx::Rect font = plain.control(6765).rect();
    const plat::gfx::Rect layout = plain.control(6734).rect();
    const plat::gfx::Rect numbers = plain.control(6748).rect();
    const plat::gfx::Rect unnumbered = plain.control(6936).rect();
    // The distance from the font list to the layout list is the unit of the compact layout. The
    // layout list moves up by all of it, into the hidden font list's place, and the page number
    // list by two thirds.
    const int d = layout.top - font.top;

    auto& page = *Open(setupkind::kImageCondensed, 3).CondensedPage();
    EXPECT_FALSE(Visible(page, 6765));
    EXPECT_FALSE(Visible(page, 6988));
    EXPECT_EQ(page.control(6734).rect().top, font.top);
    // Multiplying first matters in whole numbers: a distance of 20 gives 40 / 3 = 13, while 2 / 3
    // taken first would give 0.
    EXPECT_EQ(page.control(6748).rect().top, numbers.top - d * 2 / 3);
    EXPECT_FALSE(Visible(page, 6936));
    EXPECT_EQ(page.control(6817).rect().top, unnumbered.top);
    // The stored 1 stands for a choice that is hidden on this sheet, so "None" takes its place and
    // Apply rewrites the setup to 2.
    EXPECT_EQ(Checked(page, 6817), 1);  // a stored 1 shows as "None"
    Apply();
    EXPECT_EQ(Condensed().m_nWhichCondensed, 2);
}

TEST_F(SetupPagesTest, AdvancedPageSpacingAndSignatureOptions) {
    CTxPS& s = FullSize();
    s.m_nPrintSigDetails = 1;
    s.m_nPrintUniqueID = 0;
    s.m_bPrintSigImage = true;
    s.m_bPrintSeal = true;
    {
        // Message boxes are collected by this driver, so it is created before the page can raise
        // one.
        ui::TestDriver boxes;
        auto& page = *Open(setupkind::kFullSize, 4, /*signed*/ true).AdvancedPage();
        // Signature details force the identifier box on and lock it, although the setup holds 0.
        // That correction alone marks the page as modified.
        EXPECT_EQ(Checked(page, 6866), 1);
        EXPECT_FALSE(Enabled(page, 6866));
        EXPECT_TRUE(page.m_bModified);
        // This field corrects itself while typing, from 150 to 99. The next one accepts 51 and is
        // only refused on Apply.
        TypeInto(page, 6870, "150");
        EXPECT_EQ(Text(page, 6870), "99");
        TypeInto(page, 6871, "51");
        Apply();  // out of 0..50: the user stays on the page
        EXPECT_EQ(boxes.messageBoxes().size(), 1u);
        EXPECT_EQ(sheet->activeIndex(), 4);
        EXPECT_EQ(s.m_nHdrFtrPadding, FullSize().m_nHdrFtrPadding);
        TypeInto(page, 6871, "5");
        // Unlocking the box does not clear it, so the identifier is later stored as 1 even with
        // the details off.
        page.control(6869).click();  // signature details off frees the identifier box
        EXPECT_TRUE(Enabled(page, 6866));
        page.control(6873).click();
        Apply();
        EXPECT_EQ(s.m_nHdrFtrPadding, 99);
        EXPECT_EQ(s.m_nLineToTextSpaces, 5);
        EXPECT_EQ(s.m_nPrintSigDetails, 0);
        EXPECT_EQ(s.m_nPrintUniqueID, 1);
        EXPECT_TRUE(s.m_bPrintSigImage);
        EXPECT_FALSE(s.m_bPrintSeal);
    }
    // An unsigned transcript's page shows the options off but leaves the stored ones alone.
    s.m_nPrintSigDetails = 1;
    s.m_bPrintSeal = true;
    auto& page = *Open(setupkind::kFullSize, 4, /*signed*/ false).AdvancedPage();
    for (int id : {6869, 6872, 6873}) {
        EXPECT_EQ(Checked(page, id), 0) << id;
        EXPECT_FALSE(Enabled(page, id)) << id;
    }
    // Any other change will do here; it makes the page commit while the three signature options
    // are shown as off.
    page.control(6817).click();
    Apply();
    EXPECT_EQ(s.m_nPrintSigDetails, 1);
    EXPECT_TRUE(s.m_bPrintSigImage);
    EXPECT_TRUE(s.m_bPrintSeal);
}

TEST_F(SetupPagesTest, WordIndexPitchLimitAndNumbering) {
    // Created before the sheet, so that the pitch warning raised by Apply is recorded and can be
    // counted.
    ui::TestDriver boxes;
    CWordIndexPS& s = WordIndex();
    s.m_nWordIndexPitch = 12;
    s.m_nColumnCount = 2;
    s.m_nPageNumbering = 5;
    auto& page = *Open(setupkind::kWordIndex, 2).WordIndexPage();
    EXPECT_EQ(Text(page, 6739), "2 columns");
    EXPECT_EQ(page.item<ui::ListControl>(6739).itemText(0), "1 column");
    EXPECT_EQ(Text(page, 6816), "5");
    // The entry index is one less than the number of columns, so 7 means 8 columns.
    Pick(page, 6739, 7);  // 8 columns
    // The limit for 8 columns is 10, so the pitch of 12 is lowered with a warning and the commit
    // still goes through, unlike a refused field on the Advanced page.
    Apply();
    ASSERT_EQ(boxes.messageBoxes().size(), 1u);
    EXPECT_EQ(boxes.messageBoxes()[0].text,
              "For an 8-column layout, font pitch cannot exceed 10.\nThe pitch will be changed.");
    EXPECT_EQ(boxes.messageBoxes()[0].icon(), 0x30u);
    EXPECT_EQ(s.m_nWordIndexPitch, 10);
    EXPECT_EQ(s.m_nColumnCount, 8);
    EXPECT_EQ(s.m_nPageNumbering, 5);
    EXPECT_EQ(Text(page, 6823), "10");

    Pick(page, 6739, 8);         // 9 columns
    Pick(page, 6823, 1);         // 7
    page.control(6820).click();  // automatic, whatever the number says
    Apply();
    // The count stays at one because 7 is exactly the limit for 9 columns and needs no second
    // warning.
    EXPECT_EQ(boxes.messageBoxes().size(), 1u);
    EXPECT_EQ(s.m_nWordIndexPitch, 7);
    EXPECT_EQ(s.m_nPageNumbering, -1);
    EXPECT_EQ(CWordIndexPage::MaxPitch(9), 7);
    EXPECT_EQ(CWordIndexPage::MaxPitch(7), 12);
    EXPECT_EQ(CWordIndexPage::MaxPitch(11), 6);

    // A pitch of 5 is below the list, so the page shows 6 and Apply stores it.
    s.m_nWordIndexPitch = 5;
    s.m_nColumnCount = 1;
    auto& fresh = *Open(setupkind::kWordIndex, 2).WordIndexPage();
    EXPECT_EQ(Text(fresh, 6823), "6");
    EXPECT_EQ(Text(fresh, 6816), "0");  // automatic shows 0
    Apply();
    EXPECT_EQ(s.m_nWordIndexPitch, 6);
    EXPECT_EQ(s.m_nPageNumbering, -1);
}

TEST_F(SetupPagesTest, WordIndexNumberingCarriesTheHiddenKind) {
    CWordIndexPS& s = WordIndex();
    // The list for this setting is hidden on word index sheets, so its stored 1 must pass through
    // Apply unchanged.
    s.m_nPageNumInMargin = 1;
    s.m_nPageNumPos = 4;
    auto& page = *Open(setupkind::kWordIndex, 3).WINumberingPage();
    EXPECT_FALSE(Visible(page, 6749));
    EXPECT_EQ(Text(page, 6748), "Bottom Center");
    Pick(page, 6748, 0);
    Apply();
    EXPECT_EQ(s.m_nPageNumPos, -1);
    EXPECT_EQ(s.m_nPageNumInMargin, 1);
}

}  // namespace

namespace {

// Every font list of the pages offers the installed faces, the setups' own faces among them,
// and shows the setup's face as chosen; the Advanced page's unit reads "½ pts".
TEST_F(SetupPagesTest, FontListsShowTheSetupsFacesAndTheAdvancedUnitReadsOneHalf) {
    FullSize().m_strFullSizedFont = "Courier New";
    FullSize().m_strAlternateFont = "Times New Roman";
    Condensed().m_strCondensedFont = "Times New Roman";
    WordIndex().m_strWordIndexFont = "Arial";
    const struct {
        int kind;
        int tab;
        std::vector<std::pair<int, std::string>> lists;  // control id, face shown
    } cases[] = {
        {setupkind::kFullSize, 2, {{6764, "Courier New"}, {6918, "Times New Roman"}}},
        {setupkind::kFullSize,
         3,
         {{6765, FullSize().m_strTimeStampFont},
          {6926, FullSize().m_strLineNumberFont},
          {6941, FullSize().m_strPageNumberFont}}},
        {setupkind::kCondensed, 4, {{6765, "Times New Roman"}}},
        {setupkind::kWordIndex, 2, {{6822, "Arial"}}},
    };
    for (const auto& c : cases) {
        Open(c.kind, c.tab);
        ui::Dialog* page = nullptr;
        // A kind of sheet may lack some of these pages, and others are not created until their tab
        // is opened, so the current page is the one that exists and is visible.
        for (ui::Dialog* candidate : std::initializer_list<ui::Dialog*>{
                 sheet->TextPage(), sheet->NumberingPage(), sheet->CondensedPage(), sheet->WordIndexPage()})
            if (candidate && candidate->isCreated() && candidate->isVisible()) page = candidate;
        ASSERT_NE(page, nullptr) << c.kind << "/" << c.tab;
        for (const auto& [id, face] : c.lists) {
            SCOPED_TRACE(id);
            ui::ListControl list = page->item<ui::ListControl>(id);
            // A list holding just the setup's face would still show the right text, so the count
            // is checked as well.
            EXPECT_GT(list.count(), 3);
            EXPECT_FALSE(face.empty());
            EXPECT_EQ(Text(*page, id), face);
        }
    }

    auto& advanced = *Open(setupkind::kFullSize, 4).AdvancedPage();
    bool unitShown = false;
    // The escape is a single byte and ends at the space, which is not a hex digit. In UTF-8 the
    // same sign takes two bytes and would not match.
    for (const ui::Control& child : advanced.children()) unitShown |= child.text() == "\xBD pts";
    EXPECT_TRUE(unitShown) << "the one-half sign in Windows-1252";
}

}  // namespace
