/*
 * Drives the transcript view with real key and wheel input and checks where it lands, along with
 * its fonts, cursor, document ownership and print settings. Open(n) builds an n-page transcript
 * and shows it in the view, so it comes first in these tests. View() gives the place at the top of
 * the window as a zero-based page index and a pixel offset into that page, while the scroll bar
 * counts in units of which a page takes Units(). The view, its host window, the options and the
 * session manager come from the fixture, and the tests compare them after a call to see side
 * effects.
 */
#include "display/tests/TranscriptFixture.h"
#include "platform/ui/Resources.h"
#include "platform/ui/window/InputDriver.h"
#include "printstyles/HdrFtr.h"
#include "printstyles/TxPS.h"
#include "transcript/auxdata/TXAuxData.h"
#include "transcript/container/TXFile.h"

namespace gfx = plat::gfx;
namespace ui = plat::ui;

TEST_F(TranscriptFixture, CreateLoadsTheTranscriptAndSetsTheScrollRange) {
    Open(3);
    ASSERT_NE(view->GetDocument(), nullptr);
    EXPECT_TRUE(view->IsFullText());  // our writer sets the mark
    EXPECT_FALSE(view->IsDraft());
    EXPECT_EQ(view->GetFirstPageNumber(), 1);
    EXPECT_EQ(view->GetLastPageNumber(), 3);
    EXPECT_EQ(view->GetColumns(), static_cast<int>(std::string("Page 1 line 25").size()) + 2);
    EXPECT_EQ(view->GetAuxData()->m_strTxTitle, "Display test");

    // Fonts and metrics: Courier New 12 at 100 percent, 7 pixels a column.
    EXPECT_EQ(view->GetNormalFont(), (gfx::FontSpec{"Courier New", -12, 400}));
    EXPECT_EQ(view->GetBoldFont(), (gfx::FontSpec{"Courier New", -12, 900}));
    EXPECT_EQ(view->GetCharWidth(), 7);
    // Three columns of 7 pixels lie left of the text: 3 x 7 = 21. The margin grows with the font,
    // as the zoom test checks at 200 percent.
    EXPECT_EQ(view->Layout().TextLeft(), 21);

    // An empty rectangle: the parent's client area below y = 20.
    const gfx::Point origin = host.clientToScreen(gfx::Point{0, 0});
    EXPECT_EQ(view->windowRect().top - origin.y, 20);
    EXPECT_EQ(view->windowRect().height(), host.clientRect().height() - 20);
    EXPECT_TRUE(view->isVisible());

    const int h = view->GetLineHeight();
    ASSERT_GE(view->GetClientSize().cy, 25 * h);  // the last page fits: the maximum is 3 x U
    const ui::ScrollInfo v = view->scrollInfo(ui::ScrollBar::Vertical);
    // The unit per page depends on the page count: 41333 is 124000 / 3 rounded down, which makes
    // the maximum 123999 rather than 124000.
    EXPECT_EQ(Units(), 41333);
    EXPECT_EQ(v.min, 0);
    EXPECT_EQ(v.max, 3 * 41333);
    EXPECT_EQ(v.pos, 0);
    EXPECT_EQ(View(), (std::pair<int, int>{0, 0}));
}

TEST_F(TranscriptFixture, KeysHomeEndPageDownAndLines) {
    Open(3);
    ui::InputDriver input;
    const int h = view->GetLineHeight();
    // Height of one page in pixels at the current zoom: 25 lines plus 8 pixels that belong to no
    // line. Offsets past this value fall on the next page.
    const int pageHeight = 25 * h + 8;
    const int client = view->GetClientSize().cy;

    input.keyDown(*view, ui::vk::kEnd);
    // End goes to the top of the last page, not to its last line, so the position is 2 x Units()
    // and stays below the maximum of 3 x Units(). Index 2 here is page number 3 below.
    EXPECT_EQ(View(), (std::pair<int, int>{2, 0}));
    EXPECT_EQ(view->scrollInfo(ui::ScrollBar::Vertical).pos, 2 * Units());
    int page = 0;
    view->GetCurrentPage(page);
    EXPECT_EQ(page, 3);

    input.keyDown(*view, ui::vk::kHome);
    EXPECT_EQ(View(), (std::pair<int, int>{0, 0}));
    EXPECT_EQ(view->scrollInfo(ui::ScrollBar::Vertical).pos, 0);

    input.keyDown(*view, ui::vk::kNext);  // one window down: into page 2
    ASSERT_GT(client, pageHeight);
    // The window is taller than a page, so moving down by the client height uses up page 1 and
    // leaves client - pageHeight pixels of page 2. With a smaller window the view would still be
    // on page 1 and this sum would be negative, hence the assertion before it.
    EXPECT_EQ(View(), (std::pair<int, int>{1, client - pageHeight}));
    const int pos = view->scrollInfo(ui::ScrollBar::Vertical).pos;
    EXPECT_GT(pos, Units());
    EXPECT_LT(pos, 2 * Units());

    input.keyDown(*view, ui::vk::kDown);
    EXPECT_EQ(View(), (std::pair<int, int>{1, client - pageHeight + h}));
    input.keyDown(*view, ui::vk::kPrior);
    // Page Up takes back exactly one client height, so the single line added by the Down key
    // remains: (client + h) - client = h, on the first page.
    EXPECT_EQ(View(), (std::pair<int, int>{0, h}));
}

TEST_F(TranscriptFixture, ZoomKeepsTheTopPageAndStaysWithinBounds) {
    Open(3);
    EXPECT_EQ(view->GetZoom(), 0);  // no zoom set yet: the fonts are made for 100
    ui::InputDriver input;
    input.keyDown(*view, ui::vk::kNext);
    ASSERT_EQ(View().first, 1);
    // A non-zero offset is needed here. Without it, the drop to offset 0 after the zoom could not
    // be told from a view that had not moved.
    ASSERT_GT(View().second, 0);

    view->SetZoom(200);
    EXPECT_EQ(View(), (std::pair<int, int>{1, 0}));
    EXPECT_EQ(view->scrollInfo(ui::ScrollBar::Vertical).pos, Units());
    EXPECT_EQ(view->GetNormalFont().height, -24);
    EXPECT_GT(view->GetCharWidth(), 7);
    EXPECT_EQ(view->Layout().TextLeft(), 3 * view->GetCharWidth());

    const struct {
        int asked, kept, fontHeight;
    } cases[] = {{5, 10, -1}, {2000, 1000, -120}, {10, 10, -1}, {1000, 1000, -120}, {150, 150, -18}};
    for (const auto& c : cases) {
        view->SetZoom(c.asked);
        EXPECT_EQ(view->GetZoom(), c.kept) << c.asked;
        EXPECT_EQ(view->GetNormalFont().height, c.fontHeight) << c.asked;
    }
}

TEST_F(TranscriptFixture, WheelScrollsTwoLinesANotchAndCarriesTheRest) {
    Open(3);
    ui::InputDriver input;
    const int h = view->GetLineHeight();
    const struct {
        int delta, offset;
    } steps[] = {{-120, 2 * h}, {-60, 3 * h}, {-30, 3 * h}, {-30, 4 * h}, {120, 2 * h}, {240, 0}};
    for (const auto& s : steps) {
        input.wheel(*view, gfx::Point{100, 100}, s.delta);
        EXPECT_EQ(View(), (std::pair<int, int>{0, s.offset})) << s.delta;
    }
}

TEST_F(TranscriptFixture, MarginCursorLeftOfTheText) {
    Open(3);
    const int left = view->Layout().TextLeft();
    EXPECT_EQ(view->cursorAt(gfx::Point{left - 1, 30}), ui::Cursor::resource(IDC_TRANSCRIPT_MARGIN));
    // The boundary column belongs to the text: x = left - 1 shows the margin cursor, x = left the
    // I-beam.
    EXPECT_EQ(view->cursorAt(gfx::Point{left, 30}), ui::Cursor{ui::Cursor::Shape::IBeam});
    const ui::res::CursorResource* cursor = ui::res::findCursor(IDC_TRANSCRIPT_MARGIN);
    ASSERT_NE(cursor, nullptr);
    EXPECT_EQ(cursor->image.alpha(cursor->hotSpot.x, cursor->hotSpot.y), 255);  // the hot spot is drawn
}

TEST_F(TranscriptFixture, SetDocumentSwapsAndHandsTheOldOneBack) {
    Open(3);
    ui::InputDriver input;
    // Leave the top first, so that the later check for {0, 0} proves that the swap resets the
    // scroll position.
    input.keyDown(*view, ui::vk::kEnd);
    const std::string path = WriteTestTranscript("five.ptx", 5, 25, 10);
    CTXFile* other = sessions.OpenSession(path.c_str(), "");
    ASSERT_NE(other, nullptr);
    ASSERT_EQ(sessions.GetSessionCount(), 2u);
    view->SetDocument(other, nullptr);
    EXPECT_EQ(sessions.GetSessionCount(), 1u);  // the first went back to the session manager
    EXPECT_EQ(view->GetDocument(), other);
    EXPECT_EQ(View(), (std::pair<int, int>{0, 0}));
    // Five pages of 24800 make 124000, close to the 123999 of three pages: the total range hardly
    // changes and the unit shrinks as pages are added. The new document starts at page number 10,
    // so its five pages run to 14.
    EXPECT_EQ(Units(), 24800);
    EXPECT_EQ(view->GetFirstPageNumber(), 10);
    EXPECT_EQ(view->GetLastPageNumber(), 14);
    // Destroying the view gives back the document it still holds, which leaves the session manager
    // empty. The test must not use the other pointer after this.
    view->Destroy();
    EXPECT_EQ(sessions.GetSessionCount(), 0u);
    EXPECT_EQ(view->GetDocument(), nullptr);
}

TEST_F(TranscriptFixture, PrintSetupGivesTheDisplayValues) {
    Open(3);
    CHdrFtr lines("Test", "Test", "HdrFtr");
    CTxPS setup(lines, "Test", "Test", "Transcript", false);
    setup.m_nTextBold = 4;
    setup.m_bSpeakerBolding = true;
    setup.m_bSpeakerOnly = false;
    setup.m_nTimeStampMode = -1;
    setup.m_bPrintSigImage = false;
    setup.m_bPrintSeal = true;
    // Some values land in the view and others in the shared options, where the setup's bools are
    // stored as the integers 0 and 1.
    view->ApplyPrintSetup(&setup);
    EXPECT_EQ(view->GetBoldMode(), 4);
    EXPECT_EQ(options->m_bSpeakerBolding, 1);
    EXPECT_EQ(options->m_bSpeakerOnly, 0);
    EXPECT_FALSE(view->GetShowTimestamps());
    EXPECT_EQ(options->m_nPrintSigImage, 0);
    EXPECT_EQ(options->m_nPrintSeal, 1);
    setup.m_nTimeStampMode = 0;  // any mode but -1 shows them
    view->ApplyPrintSetup(&setup);
    EXPECT_TRUE(view->GetShowTimestamps());
}
