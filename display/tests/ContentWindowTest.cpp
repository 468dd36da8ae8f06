/*
 * Tests the transcript window as its host uses it: window numbers and state bits, operations
 * refused with an exception, paging, zooming and scrolling, and a window that has no document.
 * Most tests use a fixture in which Open makes a transcript with the given number of pages and
 * View gives the position as a page counted from 0 and a pixel offset. Catch turns a thrown
 * exception into plain values that a table can be compared with. Calls within a test act on the
 * same view, so later positions depend on earlier calls.
 */
#include <functional>

#include "devkit/VXException.h"
#include "display/tests/TranscriptFixture.h"
#include "platform/ui/window/InputDriver.h"
#include "transcript/container/TranscriptPage.h"

namespace gfx = plat::gfx;
namespace ui = plat::ui;

namespace {

// The values of one caught exception. If nothing was thrown the defaults remain, and type -1
// cannot be taken for the type 0 that the refusals carry.
struct Thrown {
    bool thrown = false;
    int type = -1;
    std::string error;
    std::string details;
    unsigned long line = 0;
};

// Runs the call and copies what a CVXException says. It is thrown as a pointer, so the copy has to
// be made before Delete(), after which e must not be used. Other exception types pass through to
// the caller.
Thrown Catch(const std::function<void()>& call) {
    Thrown out;
    try {
        call();
    } catch (CVXException* e) {
        out = Thrown{true, e->GetType(), e->GetError(), e->GetDetails(), e->GetLineNum()};
        e->Delete();
    }
    return out;
}

// A transcript location that always answers with the point it was made with.
class Location : public ITranscriptLocation {
public:
    explicit Location(CTranscriptPoint point) : m_point(point) {}
    CTranscriptPoint GetPoint() const override { return m_point; }

private:
    CTranscriptPoint m_point;
};

// Ignores its notices: the test only needs an object whose owners can be counted.
class Listener : public IContentWindowListener {
public:
    void OnSelectionSet() override {}
    void OnSelectionCleared() override {}
    void OnPageChanged(int) override {}
};

}  // namespace

TEST_F(TranscriptFixture, WindowNumbersIdentityAndStateWord) {
    CTranscriptUI first(options, &sessions);
    CTranscriptUI second(options, &sessions);
    EXPECT_EQ(first.GetWindowNumber(), 1000);
    EXPECT_EQ(second.GetWindowNumber(), 1001);
    {
        // Lives only inside this block, so its number has been given up before the fourth window
        // is made.
        CTranscriptUI third(options, &sessions);
        EXPECT_EQ(third.GetWindowNumber(), 1002);
    }
    CTranscriptUI fourth(options, &sessions);
    EXPECT_EQ(fourth.GetWindowNumber(), 1003);  // never reused
    EXPECT_EQ(first.GetId().m_nValue, 0);
    EXPECT_EQ(first.GetId().m_nId, -1);

    EXPECT_EQ(first.GetState(), 0);
    first.SetState(7);
    // 7 is 111 in binary, and clearing bit 4 leaves 011, which is 3. Setting bit 8 afterwards
    // gives 3 + 8 = 11, with the lower bits untouched.
    first.SetStateBits(4, false);
    EXPECT_EQ(first.GetState(), 3);
    first.SetStateBits(8, true);
    EXPECT_EQ(first.GetState(), 11);

    auto listener = std::make_shared<Listener>();
    first.SetContext(listener);
    // One reference is held here and one by the window, so the listener is kept alive for as long
    // as it is the context.
    EXPECT_EQ(listener.use_count(), 2);
    first.SetContext(nullptr);
    EXPECT_EQ(listener.use_count(), 1);  // the old one released
}

TEST_F(TranscriptFixture, UnsupportedOperationsThrowTheirTexts) {
    Open(3);
    // The calls go through the base interface, so virtual dispatch has to find the transcript's
    // answers.
    ZrtAx::IZrtAxWindowBase& window = *view;
    const std::string notImplemented = "This method is not implemented for this content type.";
    const struct {
        const char* name;
        std::function<void()> call;
        std::string error;
        std::string details;
        unsigned long line;
    } cases[] = {
        {"PrevReportItem", [&] { window.PrevReportItem(); }, notImplemented, "PrevReportItem()", 1026},
        {"NextReportItem", [&] { window.NextReportItem(); }, notImplemented, "NextReportItem()", 1026},
        {"FitToWidth", [&] { window.FitToWidth(); }, notImplemented, "FitToWidth()", 1031},
        {"FitToHeight", [&] { window.FitToHeight(); }, notImplemented, "FitToHeight()", 1037},
        {"CopyFullDocumentOCR", [&] { window.CopyFullDocumentOCRToClipboard(); },
         "The CopyFullDocumentOCRToClipboard method should not be called for a transcript.",
         "CTranscriptUI::CopyOCRSelectionToClipboard()", 1086},
        {"CopyActiveReportItem", [&] { window.CopyActiveReportItemToClipboardWithCitation(); },
         notImplemented, "CopyActiveReportItemToClipboardWithCitation()", 1026},
        {"CopyFullReport", [&] { window.CopyFullReportToClipboardWithCitation(); }, notImplemented,
         "CopyFullReportToClipboardWithCitation()", 1026},
        {"GetReportItems", [&] { window.GetReportItems(0); }, notImplemented, "GetReportItems()", 1026},
        {"GetActiveReportItem", [&] { window.GetActiveReportItem(0); }, notImplemented,
         "GetActiveReportItem()", 1026},
        {"SetActiveReportItem", [&] { window.SetActiveReportItem(1); }, notImplemented,
         "SetActiveReportItem()", 1026},
        {"PrevPage on the first", [&] { window.PrevPage(); },
         "Cannot move to previous page, current page is 1.", "PrevPage()", 1005},
        {"GoToPage 0", [&] { window.GoToPage(0); }, "", "Enter a number between 1 and 3.", 1127},
        {"GoToPage 4", [&] { window.GoToPage(4); }, "", "Enter a number between 1 and 3.", 1127},
    };
    // The table only stores the calls; they run here in turn on the one view. PrevPage is refused
    // because the view still stands on page 1. The two GoToPage cases leave the error empty and
    // put the valid range into the details.
    for (const auto& c : cases) {
        const Thrown t = Catch(c.call);
        EXPECT_TRUE(t.thrown) << c.name;
        EXPECT_EQ(t.type, 0) << c.name;
        EXPECT_EQ(t.error, c.error) << c.name;
        EXPECT_EQ(t.details, c.details) << c.name;
        EXPECT_EQ(t.line, c.line) << c.name;
    }
    // Operations a transcript answers by doing nothing.
    for (const auto& call : std::vector<std::function<void()>>{
             [&] { window.ScrollToAnnotation(5); }, [&] { window.ScrollToExhibitLink(5); },
             [&] { window.ActualSize(); }, [&] { window.ResetZoom(); }})
        EXPECT_FALSE(Catch(call).thrown);
    // Neither the refused nor the ignored calls may have moved the view from the top of the first
    // page.
    EXPECT_EQ(View(), (std::pair<int, int>{0, 0}));
}

TEST_F(TranscriptFixture, PagingZoomAndLocations) {
    Open(3);
    ZrtAx::IZrtAxWindowBase& window = *view;
    window.NextPage();
    EXPECT_EQ(View(), (std::pair<int, int>{1, 0}));
    window.NextPage();
    EXPECT_EQ(View(), (std::pair<int, int>{2, 0}));
    // The view stands on index 2, the last of three pages. The refused call must leave it there,
    // as the PrevPage below is expected to arrive at index 1.
    const Thrown last = Catch([&] { window.NextPage(); });
    EXPECT_EQ(last.error, "Cannot move to next page, current page is last page.");
    EXPECT_EQ(last.details, "NextPage()");
    EXPECT_EQ(last.line, 1020u);
    window.PrevPage();
    EXPECT_EQ(View(), (std::pair<int, int>{1, 0}));

    int count = 0;
    int current = 0;
    window.GetPageCount(count);
    window.GetCurrentPage(current);
    EXPECT_EQ(count, 3);
    // GetCurrentPage counts from 1 and View from 0, so index 1 is reported as page 2.
    EXPECT_EQ(current, 2);

    window.Zoom(1.5f);
    float factor = 0;
    window.GetZoom(factor);
    EXPECT_FLOAT_EQ(factor, 1.5f);
    // The interface takes a factor while the view keeps a percentage: 1.5 becomes 150.
    EXPECT_EQ(view->GetZoom(), 150);

    // A transcript location puts its line a third down the window; other locations are ignored.
    const int h = view->GetLineHeight();
    // Measured after the zoom, because the expected offsets must use the sizes the view has now.
    const int third = view->GetClientSize().cy / 3;
    window.ScrollTo(std::make_shared<Location>(CTranscriptPoint(2, 20, 0)));
    EXPECT_EQ(View(), (std::pair<int, int>{2, 19 * h - third}));
    window.ScrollTo(std::make_shared<IContentLocation>());
    EXPECT_EQ(View(), (std::pair<int, int>{2, 19 * h - third}));

    window.GoToPage(1);  // line 0 of page 1 a third down: the view starts at its top
    EXPECT_EQ(View(), (std::pair<int, int>{0, 0}));

    // Resize puts the window at (0, 0) of its parent with the rectangle's size.
    window.Resize(gfx::Rect{30, 40, 330, 240});
    // The window rectangle is in screen coordinates, so the host's origin is converted before the
    // two are compared.
    const gfx::Point origin = host.clientToScreen(gfx::Point{0, 0});
    EXPECT_EQ(view->windowRect().left, origin.x);
    EXPECT_EQ(view->windowRect().top, origin.y);
    // Only the differences count: 330 - 30 = 300 and 240 - 40 = 200.
    EXPECT_EQ(view->windowRect().width(), 300);
    EXPECT_EQ(view->windowRect().height(), 200);
    window.Hide();
    EXPECT_FALSE(view->isVisible());
}

TEST_F(TranscriptFixture, GoToAPageNumberNotInTheTranscript) {
    Open(3, 1, TXPAGE_NO_PAGE_NUMBER);  // every page without a page number: none can be found
    const Thrown t = Catch([&] { view->GoToPage(2); });
    EXPECT_TRUE(t.thrown);
    EXPECT_EQ(t.error, "");
    EXPECT_EQ(t.details, "The page you have specified is not present in this transcipt.");
    EXPECT_EQ(t.line, 1134u);
}

TEST(ContentWindowWithoutDocument, AnswersNothing) {
    ui::ensureApplication();
    CTranscriptUI view(std::make_shared<CTXOptions>(), nullptr);
    // Starting from -1 shows that the window writes 0 into both variables rather than leaving them
    // alone.
    int count = -1;
    int page = -1;
    view.GetPageCount(count);
    view.GetCurrentPage(page);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(page, 0);
    // Called without Catch, so an exception here would fail the test.
    view.GoToPage(7);  // without a document nothing, not even the range message
    float factor = -1;
    view.GetZoom(factor);
    EXPECT_EQ(factor, 0.0f);
    EXPECT_FALSE(view.HasSelection());
}
