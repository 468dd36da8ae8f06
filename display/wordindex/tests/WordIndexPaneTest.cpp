/*
 * Checks how the word-index pane paints, scrolls, tracks the mouse and searches. Two tests create
 * a bare pane with an empty list; the others use the fixture's loaded control, send it simulated
 * input, and compare its scroll position, grabbed pictures or recorded requests. Scroll checks
 * rest on a position made of two parts, the first visible entry and a pixel offset into it.
 * Picture checks compare a grab taken before a press with later ones.
 */
#include <gtest/gtest.h>

#include "display/TXOptions.h"
#include "display/wordindex/WordIndexUI.h"
#include "display/wordindex/tests/WordIndexFixture.h"
#include "platform/gfx/Image.h"
#include "platform/msgbox/MessageBox.h"
#include "platform/ui/Input.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/window/InputDriver.h"
#include "search/wordlist/SimpleWordList.h"

namespace gfx = plat::gfx;
namespace ui = plat::ui;
using wordindextest::ControlFixture;

namespace {

// A bare pane that counts activated references.
class Pane : public CWordIndexUI {
public:
    void OnReferenceClicked(bool right, int, int) override { clicks.push_back(right); }
    std::vector<bool> clicks;
};

using PaneTest = ControlFixture<>;

// The pane's scrolled distance in pixels from the top of the list.
int scrolledPixels(CSimpleWordIndexControl& pane) {
    // Adds the heights of the entries above the first visible one to the offset into it. With two
    // entries of 20 and 18 pixels above and an offset of 5, the result is 43.
    int pixels = pane.GetPixelOffset();
    for (int i = 0; i < pane.GetFirstVisible(); ++i) pixels += pane.GetEntryHeight(i);
    return pixels;
}

// Pixels that differ between two pictures inside a rectangle.
int changed(const gfx::Image& a, const gfx::Image& b, const gfx::Rect& r) {
    // The right and bottom edges are exclusive, so a 10 x 4 rectangle gives at most 40. Both
    // pictures must cover the rectangle.
    int count = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) ++count;
    return count;
}

}  // namespace

TEST(WordIndexPane, EmptyListDisablesTheBarAndStaysPut) {
    ui::ensureApplication();
    ui::Window host;
    ASSERT_TRUE(host.create(ui::WindowKind::TopLevel, gfx::Rect{0, 0, 200, 200}, "Host"));
    Pane pane;
    ASSERT_EQ(pane.Create(&host, gfx::Rect{0, 0, 150, 150}, std::make_unique<CWIOptions>(),
                          std::make_shared<CSimpleWordList>(nullptr)),
              1);
    host.show();
    pane.Show(true);
    pane.repaintNow();
    EXPECT_FALSE(pane.isScrollBarEnabled(ui::ScrollBar::Vertical));
    // A maximum no greater than the minimum means there is no range to scroll.
    EXPECT_LE(pane.scrollInfo(ui::ScrollBar::Vertical).max, pane.scrollInfo(ui::ScrollBar::Vertical).min);
    EXPECT_EQ(pane.Update(true), 1);
    // With no entries, the last index would be -1. End, Home and a search must all leave the
    // position at entry 0, offset 0.
    ui::InputDriver input;
    input.keyDown(pane, ui::vk::kEnd);
    input.keyDown(pane, ui::vk::kHome);
    EXPECT_EQ(pane.FindWord("anything"), 1);
    EXPECT_EQ(pane.GetFirstVisible(), 0);
    EXPECT_EQ(pane.GetPixelOffset(), 0);
    ui::TestDriver driver;
    // A search in an empty list stays silent, unlike the search for an absent word in a filled
    // list further down.
    pane.FindWord("zzz");
    EXPECT_TRUE(driver.messageBoxes().empty());
}

TEST(WordIndexPane, CreationWithoutAParentFailsAndKeepsTheObjects) {
    Pane pane;
    // Creation reports 0 without a parent, yet the pane has already taken over the options and the
    // list, so both getters must still return them.
    EXPECT_EQ(pane.Create(nullptr, gfx::Rect{}, std::make_unique<CWIOptions>(),
                          std::make_shared<CSimpleWordList>(nullptr)),
              0);
    EXPECT_NE(pane.GetOptions(), nullptr);
    EXPECT_NE(pane.GetWordList(), nullptr);
}

TEST_F(PaneTest, PaintsHeadingsWordsAndReferencesWithTheirHeights) {
    ASSERT_GT(list().GetEntryCount(), 10);
    EXPECT_TRUE(control->isScrollBarEnabled(ui::ScrollBar::Vertical));
    // The range was set while the list held its first load; the next scroll follows the list.
    EXPECT_EQ(control->scrollInfo(ui::ScrollBar::Vertical).max, CSimpleWordList::kFirstLoadEntries - 1);
    // Scrolling one line down refreshes the range to the last index of the full list, for example
    // 119 for 120 entries. The line up afterwards returns to the top, which the picture below
    // depends on.
    control->OnVScroll(ui::sb::kLineDown, 0);
    EXPECT_EQ(control->scrollInfo(ui::ScrollBar::Vertical).max, list().GetEntryCount() - 1);
    control->OnVScroll(ui::sb::kLineUp, 0);
    const WordListEntry* first = list().GetEntry(0);
    ASSERT_EQ(first->kind, WordListEntry::kHeading);
    gfx::DC dc = control->measuringDC();
    // Headings are measured against this font: a text height of 13 would give a heading entry of
    // 15.
    dc.selectFont(gfx::stockFont(gfx::StockFont::AnsiVar));
    EXPECT_EQ(control->GetEntryHeight(0), dc.textMetrics().height + 2);
    // An index past the end has height 0 instead of failing.
    EXPECT_EQ(control->GetEntryHeight(list().GetEntryCount() + 5), 0);

    // The heading's two lines are drawn across the row; the second and tenth words are painted.
    const gfx::Image picture = control->grab();
    EXPECT_LT(gfx::redOf(picture.pixel(150, 0)), 100);
    int dark = 0;
    // Counts dark pixels along the top row of the heading. More than 270 of 280 must be dark, so
    // at most 9 may be light, and the last 20 of the pane's 300 columns are left out.
    for (int x = 0; x < 280; ++x) dark += gfx::redOf(picture.pixel(x, 0)) < 100 ? 1 : 0;
    EXPECT_GT(dark, 270);
    const int second = wordEntry(1);
    const int tenth = wordEntry(9);
    ASSERT_GT(tenth, second);
    // These entries have references, so each must be taller than a single line of text.
    EXPECT_GT(control->GetEntryHeight(second), dc.textMetrics().height);
    EXPECT_GT(control->GetEntryHeight(tenth), dc.textMetrics().height);
}

TEST_F(PaneTest, ScrollingStopsOnceTheLastEntryHasLeftAndComesBackLineByLine) {
    const int count = list().GetEntryCount();
    // The distance is far more than the list holds. The position stops at the entry count, one
    // past the last index, with no offset, and scrolling on from there changes nothing.
    control->ScrollBy(1'000'000);
    EXPECT_EQ(control->GetFirstVisible(), count);
    EXPECT_EQ(control->GetPixelOffset(), 0);
    control->ScrollBy(1000);
    EXPECT_EQ(control->GetFirstVisible(), count);
    control->OnVScroll(ui::sb::kLineUp, 0);
    EXPECT_EQ(control->GetFirstVisible(), count - 1);
    // One line up from the end uncovers just one step of the last entry. If the entry is 40 pixels
    // high and the step is 16, the offset is 24.
    EXPECT_EQ(control->GetEntryHeight(count - 1) - control->GetPixelOffset(), CWordIndexUI::kLineStep);

    ui::InputDriver input;
    input.keyDown(*control, ui::vk::kHome);
    EXPECT_EQ(control->GetFirstVisible(), 0);
    input.keyDown(*control, ui::vk::kEnd);
    // End puts the last entry at the top of the pane, one entry short of where unlimited scrolling
    // stops.
    EXPECT_EQ(control->GetFirstVisible(), count - 1);
    EXPECT_EQ(control->scrollPos(ui::ScrollBar::Vertical), count - 1);
    control->ScrollBy(-1'000'000);
    EXPECT_EQ(control->GetFirstVisible(), 0);
    EXPECT_EQ(control->GetPixelOffset(), 0);
}

TEST_F(PaneTest, OneWheelNotchScrollsTwoLinesAndKeysScrollByLinesAndPages) {
    ui::InputDriver input;
    // A delta of 120 is one wheel notch, and a negative one scrolls down: two lines of 16 pixels
    // make 32.
    input.wheel(*control, gfx::Point{50, 50}, -120);
    EXPECT_EQ(scrolledPixels(*control), 32);
    // The bar counts entries, not pixels, so it stays put while a tall first entry is still partly
    // in view.
    EXPECT_EQ(control->scrollPos(ui::ScrollBar::Vertical), control->GetFirstVisible());
    input.wheel(*control, gfx::Point{50, 50}, 120);
    EXPECT_EQ(scrolledPixels(*control), 0);
    input.keyDown(*control, ui::vk::kDown);
    EXPECT_EQ(scrolledPixels(*control), 16);
    input.keyDown(*control, ui::vk::kNext);
    // A page is the full client height, added to the 16 pixels already scrolled. Page up and line
    // up then undo both steps exactly.
    EXPECT_EQ(scrolledPixels(*control), 16 + control->clientRect().height());
    input.keyDown(*control, ui::vk::kPrior);
    input.keyDown(*control, ui::vk::kUp);
    EXPECT_EQ(scrolledPixels(*control), 0);
}

TEST_F(PaneTest, PressShowsTheReferencePressedOnlyWhileThePointerIsOnIt) {
    const gfx::Point on = referencePoint();
    ASSERT_GE(on.y, 0);
    // Taken before the press as the baseline; it stays comparable because nothing scrolls in this
    // test.
    const gfx::Image before = control->grab();
    ui::InputDriver input;
    input.press(*control, on);
    EXPECT_TRUE(control->IsTracking());
    EXPECT_TRUE(control->hasCapture());
    const gfx::Rect pressed = control->GetSelectedRect();
    ASSERT_FALSE(pressed.isEmpty());
    // More than half of the reference's pixels must change: for a 40 x 16 rectangle, over 320 of
    // 640.
    EXPECT_GT(changed(before, control->grab(), pressed), pressed.width() * pressed.height() / 2);

    // Moving off the reference must restore its picture exactly, while the press is still being
    // tracked so that moving back shows it pressed again.
    input.moveTo(*control, gfx::Point{250, 390});
    EXPECT_FALSE(control->IsPressedInside());
    EXPECT_EQ(changed(before, control->grab(), pressed), 0);
    input.moveTo(*control, on);
    EXPECT_TRUE(control->IsPressedInside());
    EXPECT_GT(changed(before, control->grab(), pressed), 0);
    input.moveTo(*control, gfx::Point{250, 390});
    input.release(*control, gfx::Point{250, 390});
    EXPECT_FALSE(control->IsTracking());
    EXPECT_FALSE(control->hasCapture());
    EXPECT_TRUE(request.calls.empty());  // released outside: nothing activated

    // A press on a word's own text selects nothing and ends the walk there.
    const int word = wordEntry(0);
    ASSERT_GE(word, 0);
    int top = 0;
    // The pane is unscrolled, so the heights above the word add up to its top edge in client
    // coordinates. With a single heading of 15 pixels above, the point is (3, 18).
    for (int i = 0; i < word; ++i) top += control->GetEntryHeight(i);
    const gfx::Point onText{3, top + 3};
    EXPECT_FALSE(control->IsReferenceAt(onText));
    input.press(*control, onText);
    EXPECT_FALSE(control->IsTracking());
    EXPECT_FALSE(control->IsSelectionMade());
    input.release(*control, onText);
    EXPECT_TRUE(request.calls.empty());
}

TEST_F(PaneTest, AbsentWordShowsTheEntryBeforeAndAsksOnceWhetherToKeepTelling) {
    const int word = wordEntry(3);
    const std::string text = wordText(word);
    ui::TestDriver driver;
    control->FindWord(text.c_str());
    EXPECT_EQ(control->GetFirstVisible(), word);
    EXPECT_TRUE(driver.messageBoxes().empty());
    EXPECT_EQ(control->GetSelectedWord(), list().GetEntry(word)->word);

    // Just after the word, before the next one: the entry before the next word shows.
    const std::string absent = text + "zzzz";
    // The answer has to be queued before the search, because the box comes up during FindWord.
    driver.answerNextMessageBox(plat::msgbox::IDNO);
    control->FindWord(absent.c_str());
    // An ASSERT, since the next checks read the first box and need it to exist.
    ASSERT_EQ(driver.messageBoxes().size(), 1u);
    EXPECT_EQ(driver.messageBoxes()[0].caption, RqxGetAppName());
    EXPECT_NE(driver.messageBoxes()[0].text.find("Do you want to continue to display this message?"),
              std::string::npos);
    // Steps over headings to the next word. If the word is entry 7, a heading 8 and the next word
    // 9, the pane shows 8; with no heading between, it shows the word itself. This relies on
    // another word following.
    int next = word + 1;
    while (list().GetEntry(next)->kind != WordListEntry::kWord) ++next;
    EXPECT_EQ(control->GetFirstVisible(), next - 1);

    // Reads the options back through a separate object, which proves that answering No was saved
    // and not just kept by the control.
    CWIOptions saved;
    saved.Load(GetRegistrySettingsSection());
    EXPECT_EQ(saved.m_nDisplayExcludeMsg, 0);
    control->FindWord(absent.c_str());
    EXPECT_EQ(driver.messageBoxes().size(), 1u);  // switched off
}
