/*
 * Runs pages in a frame with an MDI area and checks what they announce, when they close, which
 * caption they give, and how the title strip and the icons look as pixels. The fixture builds a
 * new frame for each test, and Page and DocPage play a transcript and a document. Listener turns
 * each event into a string, so the order and number of events can be compared as a list. The
 * painting tests put a strip on a page, repaint it at once and read colours from the grabbed
 * image.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "display/tabs/TabPageWnd.h"
#include "foundation/events/EventConsumer.h"
#include "foundation/events/KvoEvent.h"
#include "platform/gfx/Color.h"
#include "platform/gfx/DC.h"
#include "platform/gfx/Image.h"
#include "platform/ui/Application.h"
#include "platform/ui/Resources.h"
#include "platform/ui/frame/Frame.h"
#include "platform/ui/frame/MdiArea.h"

namespace gfx = plat::gfx;
namespace ui = plat::ui;

namespace {

// A transcript page whose id, title and consent to closing are chosen by the test; it counts its
// activations.
class Page : public CTabPageWnd {
public:
    Page(ui::MdiArea* area, std::string id, std::string title)
        : CTabPageWnd(area), m_id(std::move(id)), m_title(std::move(title)) {}
    // Destroying the window here, and not in the base, lets the event be built while m_id and
    // m_title are alive and virtual calls still reach this class.
    ~Page() override { destroy(); }
    std::string GetTitle() const override { return m_title; }
    std::string GetContentIdText() const override { return m_id; }
    int GetContentKind() const override { return CContentId::kindTranscript; }
    bool CanClose() override { return mayClose; }
    void OnPageActivated() override { ++activations; }

    bool mayClose = true;
    int activations = 0;

private:
    std::string m_id;
    std::string m_title;
};

class DocPage : public Page {
public:
    using Page::Page;
    // This class needs its own call: once ~Page runs, GetContentKind answers as a transcript, and
    // the event would read 22:0:doc-2 instead of 22:1:doc-2.
    ~DocPage() override { destroy(); }
    unsigned GetIconResourceId() const override { return kDocumentIconId; }
    int GetContentKind() const override { return CContentId::kindDocument; }
};

// Records every tab-page event: its code, the payload and the flag.
class Listener : public CEventConsumer {
public:
    Listener() {
        Subscribe(CTabPageEvent::kCategory, CTabPageEvent::kActivated);
        Subscribe(CTabPageEvent::kCategory, CTabPageEvent::kDestroyed);
    }
    const char* GetRegistryName() override { return "Listener"; }
    void OnEvent(CKvoEvent* event) override {
        auto* tab = dynamic_cast<CTabPageEvent*>(event);
        // An event of another type ends the handler here, before the null pointer could be used.
        ASSERT_NE(tab, nullptr);
        EXPECT_EQ(tab->m_bFlag, 1);
        // The form is code:kind:id, so 22:1:doc-2 is the destruction of the document doc-2.
        log.push_back(std::to_string(tab->GetCode()) + ":" + std::to_string(tab->m_contentId.m_nKind) + ":" +
                      tab->m_contentId.m_strId);
    }
    std::vector<std::string> log;
};

class TabPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The order counts: the application first, then the frame window, then the area inside it.
        // If the frame cannot be made, the setup ends and area stays null.
        ui::ensureApplication();
        ASSERT_TRUE(frame.createFrame(gfx::Rect{0, 0, 640, 480}, "Viewer"));
        area = frame.createMdiArea();
        frame.show();
    }
    ui::Frame frame;
    ui::MdiArea* area = nullptr;
};

}  // namespace

TEST_F(TabPageTest, ActivationFiresOnceAndDestructionOnce) {
    // The listener has to subscribe before the first page is loaded, because LoadFrame alone
    // already leads to an activation event.
    Listener listener;
    auto first = std::make_unique<Page>(area, "tx-1", "Smith Deposition");
    ASSERT_TRUE(first->LoadFrame(first->GetIconResourceId()));
    EXPECT_TRUE(first->isMaximized());
    EXPECT_EQ(first->GetHelpId(), 8145u);
    EXPECT_EQ(listener.log, (std::vector<std::string>{"2:0:tx-1"}));

    auto second = std::make_unique<DocPage>(area, "doc-2", "Exhibit 4");
    ASSERT_TRUE(second->LoadFrame(second->GetIconResourceId()));
    EXPECT_TRUE(second->isMaximized());
    EXPECT_EQ(second->GetResourceId(), 8146);
    EXPECT_TRUE(second->IsDocument());
    // Switching away from the first fired nothing for it; the second announced itself.
    EXPECT_EQ(listener.log, (std::vector<std::string>{"2:0:tx-1", "2:1:doc-2"}));
    EXPECT_EQ(first->activations, 1);

    first->Activate();
    EXPECT_EQ(area->activeChild(), first.get());
    EXPECT_EQ(listener.log.back(), "2:0:tx-1");
    // Switching back adds one entry, for the page coming forward; the document left behind adds
    // none.
    EXPECT_EQ(listener.log.size(), 3u);

    listener.log.clear();
    first->close();
    EXPECT_FALSE(first->isCreated());
    first.reset();  // the window is gone already: nothing more is fired
    // Only the first entry and the number of destructions are compared, so an activation of the
    // remaining page after the close does not disturb the check.
    EXPECT_EQ(listener.log.front(), "22:0:tx-1");
    EXPECT_EQ(std::count(listener.log.begin(), listener.log.end(), "22:0:tx-1"), 1);

    // Deleting a page whose window still exists fires its destruction too, also when the page
    // class leaves it to the base.
    listener.log.clear();
    // The window is still open, so ~DocPage destroys it. No other page is left to be activated,
    // and the whole list can be compared.
    second.reset();
    EXPECT_EQ(listener.log, (std::vector<std::string>{"22:1:doc-2"}));
    // Bare has no destructor that calls destroy(), so its window lives until the base destructor
    // runs. Its overrides are out of reach by then, and 22:1:bare-3 can only come from the id
    // remembered earlier.
    class Bare : public CTabPageWnd {
    public:
        using CTabPageWnd::CTabPageWnd;
        std::string GetTitle() const override { return "Bare"; }
        std::string GetContentIdText() const override { return "bare-3"; }
        int GetContentKind() const override { return CContentId::kindDocument; }
    };
    auto bare = std::make_unique<Bare>(area);
    ASSERT_TRUE(bare->LoadFrame(8146));
    // Drops the activation that loading the page has logged.
    listener.log.clear();
    bare.reset();
    EXPECT_EQ(listener.log, (std::vector<std::string>{"22:1:bare-3"}));
}

TEST_F(TabPageTest, RefusingPageStaysOpen) {
    Page page(area, "tx", "Title");
    ASSERT_TRUE(page.LoadFrame(8145));
    page.mayClose = false;
    // close() reaches onClose, which asks CanClose. While the answer is no, the page keeps both
    // its window and its place in the area; the same call succeeds once mayClose is true.
    page.close();
    EXPECT_TRUE(page.isCreated());
    EXPECT_EQ(area->children().size(), 1u);
    page.mayClose = true;
    page.close();
    EXPECT_FALSE(page.isCreated());
}

TEST_F(TabPageTest, CaptionIsTheTitleAndCopiesRespectTheBuffer) {
    Page page(area, "tx", "Smith v. Jones");
    ASSERT_TRUE(page.LoadFrame(8145));
    // The window text and the caption are separate: the page is created with an empty text, while
    // caption() asks GetTitle.
    EXPECT_EQ(page.text(), "");
    EXPECT_EQ(page.caption(), "Smith v. Jones");
    EXPECT_EQ(page.GetWindowTextLength(), 14);

    char buffer[8];
    std::fill(std::begin(buffer), std::end(buffer), 'x');
    char guard = 'g';
    // Room for 6 gives 5 characters and the zero at index 5, so index 6 must still hold its fill
    // character.
    EXPECT_EQ(page.GetWindowText(buffer, 6), 5);
    EXPECT_STREQ(buffer, "Smith");
    EXPECT_EQ(buffer[6], 'x');
    EXPECT_EQ(guard, 'g');
    char whole[32];
    EXPECT_EQ(page.GetWindowText(whole, sizeof whole), 14);
    EXPECT_STREQ(whole, "Smith v. Jones");
    // A size of 1 has room for the zero alone and empties the text; a size of 0 writes nothing and
    // also returns 0.
    EXPECT_EQ(page.GetWindowText(whole, 1), 0);
    EXPECT_STREQ(whole, "");
    EXPECT_EQ(page.GetWindowText(whole, 0), 0);
}

TEST_F(TabPageTest, HeaderPaintsGradientLineAndTitleWithoutMnemonics) {
    Page page(area, "tx", "Title");
    ASSERT_TRUE(page.LoadFrame(8145));
    CTabHeaderWnd header(&page);
    ASSERT_TRUE(header.Create("A&B"));
    // Create gives the strip an empty rectangle, so it needs a size before there is anything to
    // paint.
    header.moveWindow(gfx::Rect{0, 0, 300, 27});
    header.repaintNow();
    const gfx::Image image = header.grab();
    // The gradient runs from the first colour on the top row to the second on the last row
    // above the line (within a step of rounding).
    auto near = [](gfx::Color a, gfx::Color b) {
        return std::abs(gfx::redOf(a) - gfx::redOf(b)) <= 1 &&
               std::abs(gfx::greenOf(a) - gfx::greenOf(b)) <= 1 &&
               std::abs(gfx::blueOf(a) - gfx::blueOf(b)) <= 1;
    };
    // Column 200 lies well to the right of the short title, so no glyph mixes with the gradient
    // colours.
    EXPECT_TRUE(near(image.pixel(200, 0), gfx::rgb(186, 212, 251)));
    EXPECT_TRUE(near(image.pixel(200, 25), gfx::rgb(175, 210, 255)));
    // The first and the last column are read because the line must run across the full width.
    EXPECT_EQ(image.pixel(0, 26), gfx::rgb(101, 147, 207));
    EXPECT_EQ(image.pixel(299, 26), gfx::rgb(101, 147, 207));

    // The title starts 10 pixels in and shows its ampersand: it is as wide as the same text
    // measured in the bold default font, plus room for the '&'.
    auto inkColumns = [&](const gfx::Image& img) {
        int first = -1, last = -1;
        for (int x = 0; x < img.width(); ++x) {
            // Rows 25 and 26 stay out of the search. The line on row 26 has a red value of 101,
            // below the limit of 120, and would count as ink in every column; the gradient stays
            // between 175 and 186.
            for (int y = 1; y < 25; ++y) {
                const gfx::Color c = img.pixel(x, y);
                if (gfx::redOf(c) < 120) {
                    if (first < 0) first = x;
                    last = x;
                    break;
                }
            }
        }
        return std::pair{first, last};
    };
    const auto [first, last] = inkColumns(image);
    // The text rectangle starts at 10; two more columns allow for the blank space at the left of
    // the first letter.
    EXPECT_GE(first, 10);
    EXPECT_LE(first, 12);
    gfx::FontSpec bold = gfx::stockFont(gfx::StockFont::DefaultGui);
    bold.weight = 700;
    gfx::DC measure = gfx::DC::measuring(96, 96);
    measure.selectFont(bold);
    const int withAmpersand = measure.textExtent("A&B").cx;
    const int withoutAmpersand = measure.textExtent("AB").cx;
    // Had the ampersand been taken as a mnemonic, the ink would be about as wide as "AB". At least
    // two pixels more show that it was drawn, and the extent of "A&B" is the upper limit.
    EXPECT_GT(last - first + 1, withoutAmpersand + 1);
    EXPECT_LE(last - first + 1, withAmpersand);
}

TEST_F(TabPageTest, LongTitleIsClippedAtTheRightEdge) {
    Page page(area, "tx", "Title");
    ASSERT_TRUE(page.LoadFrame(8145));
    CTabHeaderWnd header(&page);
    ASSERT_TRUE(header.Create(std::string(80, 'W')));
    header.moveWindow(gfx::Rect{0, 0, 120, 27});
    header.repaintNow();
    const gfx::Image image = header.grab();
    // Glyphs run to the right edge: no "..." gap before it.
    int dark = 0;
    // Two neighbouring columns near the edge are read, since one alone could fall between the
    // strokes of a letter.
    for (int y = 1; y < 25; ++y)
        if (gfx::redOf(image.pixel(118, y)) < 120 || gfx::redOf(image.pixel(117, y)) < 120) ++dark;
    EXPECT_GT(dark, 0);
}

TEST_F(TabPageTest, PageIconsAreOurOwnAndDifferByKind) {
    RegisterTabPageResources();
    const std::optional<gfx::Image> transcript = ui::res::loadBitmap(CTabPageWnd::kTranscriptIconId);
    const std::optional<gfx::Image> document = ui::res::loadBitmap(CTabPageWnd::kDocumentIconId);
    ASSERT_TRUE(transcript && document);
    EXPECT_EQ(transcript->width(), 16);
    int differing = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) differing += transcript->pixel(x, y) != document->pixel(x, y) ? 1 : 0;
    // The short line on row 3 of the transcript icon already gives 5 differing pixels, columns 4
    // to 8, where the document icon is white.
    EXPECT_GT(differing, 4);
}
